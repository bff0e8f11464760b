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
    // Where each text begins, and after the last one where the texts end.
    textStarts_.clear();
    for (std::uint32_t at = 0; at < used; at += static_cast<std::uint32_t>(std::strlen(recordTexts_.data() + at)) + 1)
        textStarts_.push_back(at);
    textStarts_.push_back(used);
    buildFieldOrder();
    textsValid_ = used != 0 && textStarts_.size() == fieldOrder_.size() + 1;
    return textsValid_;
}

bool DataTable::recordTexts(std::vector<std::string_view>& texts) {
    texts.clear();
    if (!recordAsRead_ || !(textsValid_ || loadRecordTexts()))
        return false;
    if (!allTextsGiven_)
        return false;
    for (std::size_t at = 0; at + 1 < textStarts_.size(); ++at)
        texts.emplace_back(recordTexts_.data() + textStarts_[at], textStarts_[at + 1] - textStarts_[at] - 1);
    return true;
}

bool DataTable::fieldText(std::string_view& value) {
    const FieldDescriptor* field = currentField_ ? currentField_->descriptor : nullptr;
    if (field && givesRecordText(*field) && recordAsRead_ && (textsValid_ || loadRecordTexts())) {
        // The field selectFieldAt chose is the usual one.
        const int position = chosenPosition_ < fieldOrder_.size() && fieldOrder_[chosenPosition_] == currentField_
                                 ? static_cast<int>(chosenPosition_)
                                 : currentFieldPosition();
        if (position >= 0) {
            const std::size_t at = static_cast<std::size_t>(position);
            value = std::string_view(recordTexts_.data() + textStarts_[at], textStarts_[at + 1] - textStarts_[at] - 1);
            return true;
        }
    }
    fieldTextCopy_.resize(fieldTextSize());
    const bool read = getFieldText(fieldTextCopy_.data());
    fieldTextCopy_.resize(read ? std::strlen(fieldTextCopy_.c_str()) : 0);
    value = fieldTextCopy_;
    return read;
}
