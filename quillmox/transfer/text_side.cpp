#include "quillmox/transfer/text_side.h"

TextSide::TextSide(const char* fileName, const AsciiOptions& options, AsciiTable::Access access)
    : layout_(options.layout),
      decimalComma_(options.decimalComma != 0),
      fileName_(fileName),
      text_(fileName, options, access) {}

std::string TextSide::fieldName() {
    const char* name = text_.fieldName();
    return name ? name : "";
}

bool TextSide::linkAttributes(FieldAttributes& out) {
    FieldDescriptor descriptor{};
    if (!text_.describeKnown(descriptor))
        return false;
    out = attributesOf(descriptor);
    return true;
}

bool TextSide::getText(std::string_view& value) {
    const char* text = text_.fieldText();
    value = text ? text : "";
    return text != nullptr;
}

std::int32_t TextSide::newTableCodePage() {
    // A table can be marked with Windows ANSI, which a UTF-8 text's values go into.
    const std::int32_t codePage = text_.textCodePage();
    return codePage == kCodePageUtf8 ? kCodePageWindowsAnsi : codePage;
}

bool TextSide::prepareForRecords(bool replacing) {
    // Another run into the same text file would put its new content in place of this one's, and
    // the records of one of them would be lost.
    if (!lockOutput(lock_, fileName_))
        return false;
    if (text_.holdRecords(replacing))
        return true;
    lock_.release();
    return false;
}

bool TextSide::release() {
    const bool released = text_.finishWrites();
    lock_.release();
    return released;
}
