// The current record's field texts in one block, asked of the driver once per record when it
// exports GetMeasuredRecordTexts (and, for a caller that takes them where they lie, GetRecordTextViews);
// field by field through ProcessFieldRead otherwise.
#include "quillmox/table/data_table.h"

#include <cstring>

const std::vector<std::string_view>* DataTable::recordTexts() {
    const std::vector<std::string_view>* texts = record_.texts(getMeasuredRecordTexts_, fields_);
    return texts && fields_.allTextsInRecord() ? texts : nullptr;
}

const std::vector<std::string_view>* DataTable::recordValues() {
    const std::vector<std::string_view>* values = record_.values(getRecordTextViews_, getMeasuredRecordTexts_, fields_);
    return values && fields_.allTextsInRecord() ? values : nullptr;
}

bool DataTable::fieldText(std::string_view& value) {
    const FieldDescriptor* field = fields_.field();
    if (field && TableFields::textInRecord(*field)) {
        if (const std::vector<std::string_view>* texts = record_.texts(getMeasuredRecordTexts_, fields_)) {
            const int position = fields_.currentPosition();
            if (position >= 0) {
                value = (*texts)[static_cast<std::size_t>(position)];
                return true;
            }
        }
    }
    // Each field's text asked of the driver is kept apart from the others', so that all the texts
    // of one record hold together, as the texts of the record's block do.
    std::string& copy = record_.textCopy(fields_.currentPosition(), fields_.order().size());
    copy.resize(fieldTextSize());
    const bool read = getFieldText(copy.data());
    copy.resize(read ? std::strlen(copy.c_str()) : 0);
    value = copy;
    return read;
}
