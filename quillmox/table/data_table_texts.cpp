// The current record's field texts in one block, asked of the driver once per record when it
// exports GetRecordTexts; field by field through ProcessFieldRead otherwise.
#include "quillmox/table/data_table.h"

#include <cstring>

bool DataTable::loadRecordTexts() {
    if (!driver_->hasRecordTexts() || !recordBuffer_)
        return false;
    // Every text fits its field's length with the conversion's room to spare, and a terminator.
    const std::size_t room = std::size_t{recordLength_} + std::size_t{numberOfFields_} * (kFieldTextSlack + 1) + 1;
    if (recordTexts_.size() < room)
        recordTexts_.resize(room);
    const std::uint32_t used = driver_->GetRecordTexts(recordBuffer_.get(), &recordLength_, &driverHeader_,
                                                       recordTexts_.data(), static_cast<std::uint32_t>(room));
    // Each text, up to its zero; the views keep their room from record to record.
    buildFieldOrder();
    std::size_t count = 0;
    for (std::uint32_t at = 0; at < used && count <= fieldOrder_.size(); ++count) {
        const std::size_t length = std::strlen(recordTexts_.data() + at);
        if (count < textViews_.size())
            textViews_[count] = std::string_view(recordTexts_.data() + at, length);
        else
            textViews_.emplace_back(recordTexts_.data() + at, length);
        at += static_cast<std::uint32_t>(length) + 1;
    }
    textsValid_ = used != 0 && count == fieldOrder_.size();
    textViews_.resize(count);
    return textsValid_;
}

const std::vector<std::string_view>* DataTable::recordTexts() {
    if (!recordAsRead_ || !(textsValid_ || loadRecordTexts()) || !allTextsGiven_)
        return nullptr;
    return &textViews_;
}

bool DataTable::fieldText(std::string_view& value) {
    const FieldDescriptor* field = currentField_ ? currentField_->descriptor : nullptr;
    if (field && givesRecordText(*field) && recordAsRead_ && (textsValid_ || loadRecordTexts())) {
        // The field selectFieldAt chose is the usual one.
        const int position = chosenPosition_ < fieldOrder_.size() && fieldOrder_[chosenPosition_] == currentField_
                                 ? static_cast<int>(chosenPosition_)
                                 : currentFieldPosition();
        if (position >= 0) {
            value = textViews_[static_cast<std::size_t>(position)];
            return true;
        }
    }
    fieldTextCopy_.resize(fieldTextSize());
    const bool read = getFieldText(fieldTextCopy_.data());
    fieldTextCopy_.resize(read ? std::strlen(fieldTextCopy_.c_str()) : 0);
    value = fieldTextCopy_;
    return read;
}
