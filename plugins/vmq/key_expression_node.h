// The parsed form of a key expression (key_expression.h): a tree whose nodes know their result type,
// checked when it was built, so that evaluating it never meets a type it does not expect.
#pragma once

#include "plugins/vmq/key_expression.h"
#include "plugins/vmq/table_layout.h"

#include <vector>

namespace vmq {

enum class NodeKind { Field, Literal, Negate, Not, Binary, Call };

enum class BinaryOperator {
    Add,
    Subtract,
    Multiply,
    Divide,
    Equal,
    ExactEqual,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    And,
    Or,
};

enum class Function {
    Upper,
    Lower,
    Left,
    Right,
    Substr,
    Trim,
    Ltrim,
    Alltrim,
    Padl,
    Padr,
    Str,
    Val,
    Dtos,
    Dtoc,
    Year,
    Month,
    Day,
    Iif,
    Empty,
    Len,
    Deleted,
    Recno,
    Bintoc,
};

struct ExpressionNode {
    NodeKind kind = NodeKind::Literal;
    ValueType type = ValueType::Character;
    BinaryOperator binary = BinaryOperator::Add;
    Function function = Function::Upper;
    KeyValue literal;
    FieldLayout field;
    std::vector<ExpressionNode> arguments;
};

// Evaluates one node over a record; false when the value cannot be had.
bool evaluateNode(const ExpressionNode& node, const RecordView& record, KeyValue& value);
// Whether a node is text joined from character fields, DTOS of date fields and literals; and that
// text of a record, appended.
bool isJoinedText(const ExpressionNode& node);
void joinText(const ExpressionNode& node, const RecordView& record, std::string& text);

}  // namespace vmq
