// The current record's field texts in one block, asked of the driver once per record when it
// exports GetMeasuredRecordTexts or GetRecordTexts; field by field through ProcessFieldRead otherwise.
#include "quillmox/table/data_table.h"

#include <cstring>

bool DataTable::loadRecordTexts() {
    if (!driver_->hasRecordTexts() || !recordBuffer_)
        return false;
    // Every text fits its field's length with the conversion's room to spare, and a terminator.
    const std::size_t room = std::size_t{recordLength_} + std::size_t{numberOfFields_} * (kFieldTextSlack + 1) + 1;
    if (recordTexts_.size() < room)
        recordTexts_.resize(room);
    buildFieldOrder();
    const std::size_t fields = fieldOrder_.size();
    textViews_.resize(fields);
    const char* const texts = recordTexts_.data();
    // Each text, up to its zero, as the driver measured it or measured here; the views keep their
    // room from record to record. The texts must be exactly one for each field.
    std::size_t at = 0;
    std::size_t given = 0;
    std::uint32_t used = 0;
    if (driver_->measuresRecordTexts()) {
        textLengths_.resize(fields);
        used = driver_->GetMeasuredRecordTexts(recordBuffer_.get(), &recordLength_, &driverHeader_, recordTexts_.data(),
                                               static_cast<std::uint32_t>(room), textLengths_.data(),
                                               static_cast<std::uint32_t>(fields));
        for (; used != 0 && given < fields; ++given) {
            textViews_[given] = std::string_view(texts + at, textLengths_[given]);
            at += std::size_t{textLengths_[given]} + 1;
        }
    } else {
        used = driver_->GetRecordTexts(recordBuffer_.get(), &recordLength_, &driverHeader_, recordTexts_.data(),
                                       static_cast<std::uint32_t>(room));
        for (; given < fields && at < used; ++given) {
            textViews_[given] = std::string_view(texts + at, std::strlen(texts + at));
            at += textViews_[given].size() + 1;
        }
    }
    textsValid_ = used != 0 && given == fields && at == used;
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
        const int position = currentFieldPosition();
        if (position >= 0) {
            value = textViews_[static_cast<std::size_t>(position)];
            return true;
        }
    }
    // Each field's text asked of the driver is kept apart from the others', so that all the texts
    // of one record hold together, as the texts of the record's block do.
    const int position = currentFieldPosition();
    fieldTextCopies_.resize(fieldOrder_.size() + 1);
    std::string& copy = fieldTextCopies_[position >= 0 ? static_cast<std::size_t>(position) : fieldOrder_.size()];
    copy.resize(fieldTextSize());
    const bool read = getFieldText(copy.data());
    copy.resize(read ? std::strlen(copy.c_str()) : 0);
    value = copy;
    return read;
}
