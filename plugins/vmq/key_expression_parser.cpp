// Reading a key expression into its tree: the words of the text, then the operators by precedence
// (.OR. below .AND. below .NOT. below the comparisons below + - below * / below the signs), every
// node's type checked as it is built. Any word, function or type this program does not compute ends
// the reading with no tree.
#include "plugins/vmq/key_expression_node.h"

#include "platform/text/ascii_text.h"
#include "plugins/vmq/number_text.h"

#include <cctype>
#include <optional>
#include <utility>

namespace vmq {
namespace {

enum class TokenKind { Name, Text, Number, Logical, Symbol, And, Or, Not, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // a name, a text literal's bytes or a symbol
    double number = 0;
    bool logical = false;
};

constexpr std::string_view kSymbols[] = {"==", "<>", "!=", "<=", ">=", "->", "+", "-", "*",
                                         "/",  "=",  "#",  "<",  ">",  "(",  ")", ",", "!"};

bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool isNamePart(char c) { return isNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The words of an expression; false for a byte that starts none of them.
bool tokenize(std::string_view text, std::vector<Token>& tokens) {
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (isWhiteSpace(c)) {
            ++at;
            continue;
        }
        Token token;
        if (c == '"' || c == '\'' || c == '[') {
            const char close = c == '[' ? ']' : c;
            const std::size_t end = text.find(close, at + 1);
            if (end == std::string_view::npos)
                return false;
            token.kind = TokenKind::Text;
            token.text = text.substr(at + 1, end - at - 1);
            at = end + 1;
        } else if (isDigit(c) || (c == '.' && at + 1 < text.size() && isDigit(text[at + 1]))) {
            std::size_t end = at;
            while (end < text.size() && (isDigit(text[end]) || text[end] == '.'))
                ++end;
            std::optional<double> value = parseDouble(text.substr(at, end - at));
            if (!value)
                return false;
            token.kind = TokenKind::Number;
            token.number = *value;
            at = end;
        } else if (c == '.') {
            const std::size_t end = text.find('.', at + 1);
            if (end == std::string_view::npos)
                return false;
            const std::string_view word = text.substr(at + 1, end - at - 1);
            if (equalIgnoringAsciiCase(word, "AND")) {
                token.kind = TokenKind::And;
            } else if (equalIgnoringAsciiCase(word, "OR")) {
                token.kind = TokenKind::Or;
            } else if (equalIgnoringAsciiCase(word, "NOT")) {
                token.kind = TokenKind::Not;
            } else if (word.size() == 1 && std::string_view("TtYyFfNn").find(word[0]) != std::string_view::npos) {
                token.kind = TokenKind::Logical;
                token.logical = std::string_view("TtYy").find(word[0]) != std::string_view::npos;
            } else {
                return false;
            }
            at = end + 1;
        } else if (isNameStart(c)) {
            std::size_t end = at;
            while (end < text.size() && isNamePart(text[end]))
                ++end;
            token.kind = TokenKind::Name;
            token.text = text.substr(at, end - at);
            at = end;
        } else {
            std::string_view symbol;
            for (std::string_view each : kSymbols) {
                if (text.substr(at, each.size()) == each) {
                    symbol = each;
                    break;
                }
            }
            if (symbol.empty())
                return false;
            token.kind = TokenKind::Symbol;
            token.text = symbol;
            at += symbol.size();
        }
        tokens.push_back(std::move(token));
    }
    tokens.push_back(Token{});
    return true;
}

struct FunctionRule {
    std::string_view name;
    Function function;
    std::size_t fewest;
    std::size_t most;
};

constexpr FunctionRule kFunctions[] = {
    {"UPPER", Function::Upper, 1, 1},     {"LOWER", Function::Lower, 1, 1},   {"LEFT", Function::Left, 2, 2},
    {"RIGHT", Function::Right, 2, 2},     {"SUBSTR", Function::Substr, 2, 3}, {"TRIM", Function::Trim, 1, 1},
    {"RTRIM", Function::Trim, 1, 1},      {"LTRIM", Function::Ltrim, 1, 1},   {"ALLTRIM", Function::Alltrim, 1, 1},
    {"PADL", Function::Padl, 2, 3},       {"PADR", Function::Padr, 2, 3},     {"STR", Function::Str, 1, 3},
    {"VAL", Function::Val, 1, 1},         {"DTOS", Function::Dtos, 1, 1},     {"DTOC", Function::Dtoc, 1, 2},
    {"YEAR", Function::Year, 1, 1},       {"MONTH", Function::Month, 1, 1},   {"DAY", Function::Day, 1, 1},
    {"IIF", Function::Iif, 3, 3},         {"EMPTY", Function::Empty, 1, 1},   {"LEN", Function::Len, 1, 1},
    {"DELETED", Function::Deleted, 0, 0}, {"RECNO", Function::Recno, 0, 0},   {"BINTOC", Function::Bintoc, 1, 2},
};
// A function's name may be shortened to this many letters or more.
constexpr std::size_t kShortestFunctionName = 4;

// The function a name calls: its whole name, or the start of exactly one name of at least four letters.
const FunctionRule* functionNamed(std::string_view name) {
    const FunctionRule* found = nullptr;
    for (const FunctionRule& rule : kFunctions) {
        if (equalIgnoringAsciiCase(rule.name, name))
            return &rule;
        if (name.size() >= kShortestFunctionName && name.size() < rule.name.size() &&
            equalIgnoringAsciiCase(rule.name.substr(0, name.size()), name)) {
            if (found != nullptr)
                return nullptr;
            found = &rule;
        }
    }
    return found;
}

// What BINTOC may be asked to give: bytes of a signed integer.
bool isBintocSize(double size) { return size == 1 || size == 2 || size == 4; }

// The field kinds whose values this program reads for a key.
bool isKeyFieldKind(FieldKind kind) {
    switch (kind) {
    case FieldKind::Character:
    case FieldKind::Numeric:
    case FieldKind::Date:
    case FieldKind::Logical:
    case FieldKind::Integer:
    case FieldKind::Double:
    case FieldKind::Currency: return true;
    default: return false;
    }
}

ValueType typeOfField(FieldKind kind) {
    switch (kind) {
    case FieldKind::Character: return ValueType::Character;
    case FieldKind::Date: return ValueType::Date;
    case FieldKind::Logical: return ValueType::Logical;
    default: return ValueType::Numeric;
    }
}

class Parser {
public:
    Parser(std::vector<Token> tokens, const TableLayout& layout, std::string_view alias)
        : tokens_(std::move(tokens)), layout_(layout), alias_(alias) {}

    std::optional<ExpressionNode> whole() {
        std::optional<ExpressionNode> node = disjunction();
        if (!node || peek().kind != TokenKind::End)
            return std::nullopt;
        return node;
    }

private:
    const Token& peek() const { return tokens_[at_]; }
    bool isSymbol(std::string_view symbol) const { return peek().kind == TokenKind::Symbol && peek().text == symbol; }
    bool takeSymbol(std::string_view symbol) {
        if (!isSymbol(symbol))
            return false;
        ++at_;
        return true;
    }

    static ExpressionNode binary(BinaryOperator op, ValueType type, ExpressionNode left, ExpressionNode right) {
        ExpressionNode node;
        node.kind = NodeKind::Binary;
        node.binary = op;
        node.type = type;
        node.arguments.push_back(std::move(left));
        node.arguments.push_back(std::move(right));
        return node;
    }

    // A sign or .NOT. before its operand, whose type it keeps.
    static ExpressionNode unary(NodeKind kind, ExpressionNode operand) {
        ExpressionNode node;
        node.kind = kind;
        node.type = operand.type;
        node.arguments.push_back(std::move(operand));
        return node;
    }

    std::optional<ExpressionNode> disjunction() { return logicalRun(TokenKind::Or); }

    // Operands joined by .OR. (each a run joined by .AND.) or by .AND. (each a negation).
    std::optional<ExpressionNode> logicalRun(TokenKind joiner) {
        const bool any = joiner == TokenKind::Or;
        auto operand = [this, any] { return any ? logicalRun(TokenKind::And) : negation(); };
        std::optional<ExpressionNode> left = operand();
        while (left && peek().kind == joiner) {
            ++at_;
            std::optional<ExpressionNode> right = operand();
            if (!right || left->type != ValueType::Logical || right->type != ValueType::Logical)
                return std::nullopt;
            left = binary(any ? BinaryOperator::Or : BinaryOperator::And, ValueType::Logical, std::move(*left),
                          std::move(*right));
        }
        return left;
    }

    std::optional<ExpressionNode> negation() {
        if (peek().kind == TokenKind::Not || isSymbol("!")) {
            ++at_;
            std::optional<ExpressionNode> operand = negation();
            if (!operand || operand->type != ValueType::Logical)
                return std::nullopt;
            return unary(NodeKind::Not, std::move(*operand));
        }
        return comparison();
    }

    std::optional<BinaryOperator> comparisonOperator() const {
        if (peek().kind != TokenKind::Symbol)
            return std::nullopt;
        const std::string& symbol = peek().text;
        if (symbol == "=")
            return BinaryOperator::Equal;
        if (symbol == "==")
            return BinaryOperator::ExactEqual;
        if (symbol == "<>" || symbol == "#" || symbol == "!=")
            return BinaryOperator::NotEqual;
        if (symbol == "<")
            return BinaryOperator::Less;
        if (symbol == ">")
            return BinaryOperator::Greater;
        if (symbol == "<=")
            return BinaryOperator::LessEqual;
        if (symbol == ">=")
            return BinaryOperator::GreaterEqual;
        return std::nullopt;
    }

    std::optional<ExpressionNode> comparison() {
        std::optional<ExpressionNode> left = sum();
        std::optional<BinaryOperator> op = left ? comparisonOperator() : std::nullopt;
        if (!op)
            return left;
        ++at_;
        std::optional<ExpressionNode> right = sum();
        if (!right || left->type != right->type)
            return std::nullopt;
        const bool equality =
            *op == BinaryOperator::Equal || *op == BinaryOperator::ExactEqual || *op == BinaryOperator::NotEqual;
        if (left->type == ValueType::Logical && !equality)
            return std::nullopt;
        return binary(*op, ValueType::Logical, std::move(*left), std::move(*right));
    }

    // The type of a sum or difference of the two, if they have one: texts join, numbers add, a date
    // moves by days, and two dates give the days between them.
    static std::optional<ValueType> sumType(bool subtract, ValueType left, ValueType right) {
        using enum ValueType;
        if (left == Character && right == Character)
            return Character;
        if (left == Numeric && right == Numeric)
            return Numeric;
        if (left == Date && right == Numeric)
            return Date;
        if (!subtract && left == Numeric && right == Date)
            return Date;
        if (subtract && left == Date && right == Date)
            return Numeric;
        return std::nullopt;
    }

    std::optional<ExpressionNode> sum() {
        std::optional<ExpressionNode> left = product();
        while (left && (isSymbol("+") || isSymbol("-"))) {
            const bool subtract = isSymbol("-");
            ++at_;
            std::optional<ExpressionNode> right = product();
            if (!right)
                return std::nullopt;
            std::optional<ValueType> type = sumType(subtract, left->type, right->type);
            if (!type)
                return std::nullopt;
            left = binary(subtract ? BinaryOperator::Subtract : BinaryOperator::Add, *type, std::move(*left),
                          std::move(*right));
        }
        return left;
    }

    std::optional<ExpressionNode> product() {
        std::optional<ExpressionNode> left = sign();
        while (left && (isSymbol("*") || isSymbol("/"))) {
            const bool divide = isSymbol("/");
            ++at_;
            std::optional<ExpressionNode> right = sign();
            if (!right || left->type != ValueType::Numeric || right->type != ValueType::Numeric)
                return std::nullopt;
            left = binary(divide ? BinaryOperator::Divide : BinaryOperator::Multiply, ValueType::Numeric,
                          std::move(*left), std::move(*right));
        }
        return left;
    }

    std::optional<ExpressionNode> sign() {
        if (isSymbol("-") || isSymbol("+")) {
            const bool negate = isSymbol("-");
            ++at_;
            std::optional<ExpressionNode> operand = sign();
            if (!operand || operand->type != ValueType::Numeric)
                return std::nullopt;
            if (!negate)
                return operand;
            return unary(NodeKind::Negate, std::move(*operand));
        }
        return primary();
    }

    std::optional<ExpressionNode> primary() {
        Token token = peek();
        ExpressionNode node;
        switch (token.kind) {
        case TokenKind::Text:
            ++at_;
            node.type = ValueType::Character;
            node.literal.text = token.text;
            return node;
        case TokenKind::Number:
            ++at_;
            node.type = node.literal.type = ValueType::Numeric;
            node.literal.number = token.number;
            return node;
        case TokenKind::Logical:
            ++at_;
            node.type = node.literal.type = ValueType::Logical;
            node.literal.logical = token.logical;
            return node;
        case TokenKind::Symbol:
            if (takeSymbol("(")) {
                std::optional<ExpressionNode> inner = disjunction();
                if (!inner || !takeSymbol(")"))
                    return std::nullopt;
                return inner;
            }
            return std::nullopt;
        case TokenKind::Name:
            ++at_;
            if (isSymbol("("))
                return call(token.text);
            if (takeSymbol("->")) {
                if (!equalIgnoringAsciiCase(token.text, alias_) && !equalIgnoringAsciiCase(token.text, "FIELD"))
                    return std::nullopt;
                if (peek().kind != TokenKind::Name)
                    return std::nullopt;
                token = peek();
                ++at_;
            }
            return field(token.text);
        default: return std::nullopt;
        }
    }

    std::optional<ExpressionNode> field(std::string_view name) const {
        for (const FieldLayout& each : layout_.fields) {
            if (each.kind == FieldKind::NullFlags || !equalIgnoringAsciiCase(each.name, name))
                continue;
            if (!isKeyFieldKind(each.kind) || each.nullable)
                return std::nullopt;
            ExpressionNode node;
            node.kind = NodeKind::Field;
            node.type = typeOfField(each.kind);
            node.field = each;
            return node;
        }
        return std::nullopt;
    }

    std::optional<ExpressionNode> call(std::string_view name) {
        const FunctionRule* rule = functionNamed(name);
        if (rule == nullptr || !takeSymbol("("))
            return std::nullopt;
        ExpressionNode node;
        node.kind = NodeKind::Call;
        node.function = rule->function;
        if (!takeSymbol(")")) {
            do {
                std::optional<ExpressionNode> argument = disjunction();
                if (!argument)
                    return std::nullopt;
                node.arguments.push_back(std::move(*argument));
            } while (takeSymbol(","));
            if (!takeSymbol(")"))
                return std::nullopt;
        }
        if (node.arguments.size() < rule->fewest || node.arguments.size() > rule->most || !typeCall(node))
            return std::nullopt;
        return node;
    }

    // Checks the arguments' types of a call and sets its own; false when they do not fit.
    static bool typeCall(ExpressionNode& node) {
        using enum ValueType;
        const std::vector<ExpressionNode>& arguments = node.arguments;
        auto is = [&arguments](std::size_t at, ValueType type) {
            return at >= arguments.size() || arguments[at].type == type;
        };
        switch (node.function) {
        case Function::Upper:
        case Function::Lower:
        case Function::Trim:
        case Function::Ltrim:
        case Function::Alltrim: node.type = Character; return is(0, Character);
        case Function::Left:
        case Function::Right:
        case Function::Substr: node.type = Character; return is(0, Character) && is(1, Numeric) && is(2, Numeric);
        case Function::Padl:
        case Function::Padr: node.type = Character; return is(0, Character) && is(1, Numeric) && is(2, Character);
        case Function::Str: node.type = Character; return is(0, Numeric) && is(1, Numeric) && is(2, Numeric);
        case Function::Val: node.type = Numeric; return is(0, Character);
        case Function::Dtos: node.type = Character; return is(0, Date);
        case Function::Dtoc: node.type = Character; return is(0, Date) && is(1, Numeric);
        case Function::Year:
        case Function::Month:
        case Function::Day: node.type = Numeric; return is(0, Date);
        case Function::Iif: node.type = arguments[1].type; return is(0, Logical) && is(2, arguments[1].type);
        case Function::Empty: node.type = Logical; return true;
        case Function::Len: node.type = Numeric; return is(0, Character);
        case Function::Deleted: node.type = Logical; return true;
        case Function::Recno: node.type = Numeric; return true;
        case Function::Bintoc:
            // The size decides the key's length, so it must be written out.
            node.type = Character;
            return is(0, Numeric) &&
                   (arguments.size() == 1 || (arguments[1].kind == NodeKind::Literal && arguments[1].type == Numeric &&
                                              isBintocSize(arguments[1].literal.number)));
        }
        return false;
    }

    std::vector<Token> tokens_;
    std::size_t at_ = 0;
    const TableLayout& layout_;
    std::string_view alias_;
};

}  // namespace

std::unique_ptr<KeyExpression> KeyExpression::parse(std::string_view text, const TableLayout& layout,
                                                    std::string_view alias) {
    std::vector<Token> tokens;
    if (!tokenize(text, tokens))
        return nullptr;
    Parser parser(std::move(tokens), layout, alias);
    std::optional<ExpressionNode> root = parser.whole();
    if (!root)
        return nullptr;
    return std::make_unique<KeyExpression>(std::make_unique<ExpressionNode>(std::move(*root)));
}

KeyExpression::KeyExpression(std::unique_ptr<ExpressionNode> root)
    : root_(std::move(root)), joined_(isJoinedText(*root_)) {}

KeyExpression::~KeyExpression() = default;

ValueType KeyExpression::type() const { return root_->type; }

bool KeyExpression::isIntegerField() const {
    return root_->kind == NodeKind::Field && root_->field.kind == FieldKind::Integer;
}

bool KeyExpression::evaluate(const RecordView& record, KeyValue& value) const {
    return evaluateNode(*root_, record, value);
}

bool KeyExpression::joinedText(const RecordView& record, std::string& text) const {
    if (!joined_)
        return false;
    text.clear();
    joinText(*root_, record, text);
    return true;
}

}  // namespace vmq
