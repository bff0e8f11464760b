// The key and FOR expressions of an index tag, computed over a stored record as the xBase languages
// compute them. What is understood:
//   field names, also after the table's own alias or FIELD and "->";
//   string literals in "", '' or [], numbers, .T. .F. .Y. .N.;
//   + - * /, unary - and +, = == <> # != < > <= >=, .AND. .OR. .NOT. and !, parentheses;
//   UPPER LOWER LEFT RIGHT SUBSTR TRIM RTRIM LTRIM ALLTRIM PADL PADR STR VAL DTOS DTOC YEAR MONTH DAY
//   IIF EMPTY LEN DELETED RECNO BINTOC, also shortened to their first four letters or more.
// Anything else (another function, a field of another table, a memo or date-time field, a field that
// may hold a null, a type that does not fit an operator) makes the expression one this program
// cannot compute, which parse tells before anything is written.
//
// Texts compare as with SET EXACT OFF: a comparison ends with the right-hand text, the left one
// taken as filled out with blanks; == asks for the very same bytes. DTOC gives MM/DD/YY, the
// languages' default; UPPER and LOWER change the letters A to Z only.
#pragma once

#include "plugins/vmq/table_layout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vmq {

enum class ValueType { Character, Numeric, Date, Logical };

struct KeyValue {
    ValueType type = ValueType::Character;
    std::string text;
    double number = 0;
    std::int64_t day = 0;  // a Julian day number; 0 for an empty date
    bool logical = false;
    bool integer = false;  // the number of an integer field itself: its key may take four bytes
};

// One stored record as the table file holds it: its deleted mark, then its fields.
struct RecordView {
    const TableLayout* layout = nullptr;
    const unsigned char* bytes = nullptr;
    std::uint32_t number = 0;
};

struct ExpressionNode;

class KeyExpression {
public:
    // The expression of text over the fields of layout; alias is the name the table goes by (its
    // file name without the extension). Null when the text has anything this program cannot compute.
    static std::unique_ptr<KeyExpression> parse(std::string_view text, const TableLayout& layout,
                                                std::string_view alias);
    explicit KeyExpression(std::unique_ptr<ExpressionNode> root);
    KeyExpression(const KeyExpression&) = delete;
    KeyExpression& operator=(const KeyExpression&) = delete;
    ~KeyExpression();

    ValueType type() const;
    // Whether the expression is an integer field alone, whose keys may take four bytes.
    bool isIntegerField() const;
    // The value for a record; false when it has none (a division by zero, a number too large for
    // BINTOC).
    bool evaluate(const RecordView& record, KeyValue& value) const;
    // The value of a text expression of character fields, DTOS of date fields and literals joined
    // by +, the commonest keys, into text straight from the record's bytes, as evaluate gives it;
    // false, text untouched, for an expression of another shape.
    bool joinedText(const RecordView& record, std::string& text) const;

private:
    std::unique_ptr<ExpressionNode> root_;
    bool joined_ = false;
};

}  // namespace vmq
