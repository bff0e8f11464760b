// A side of a transfer that is a text file, delimited or fixed-length as its options say.
#pragma once

#include "platform/file/write_lock.h"
#include "quillmox/ascii/ascii_table.h"
#include "quillmox/transfer/side.h"

#include <string>

// Passes the calls of a transfer on to one AsciiTable and answers for itself where a text has
// nothing to do or cannot do it: there is no stored header, no binary value and no code page mark.
// The layout taken from the options decides whether the fields can be replaced and whether values
// are cut.
class TextSide final : public Side {
public:
    // Opens the file; one that cannot be opened shows its message (AsciiTable).
    TextSide(const char* fileName, const AsciiOptions& options, AsciiTable::Access access);

    bool isTable() const override { return false; }

    bool firstField() override { return text_.firstField(); }
    bool nextField() override { return text_.nextField(); }
    std::string fieldName() override;
    bool selectField(const char* name) override { return text_.selectField(name); }
    int fieldPlace(const char* name) override { return text_.fieldPosition(name); }
    bool selectPlace(int place) override { return text_.selectFieldAt(place); }
    bool describeField(FieldDescriptor& descriptor) override { return text_.getFieldDescriptor(descriptor); }
    // Fills out only when text_ can describe the field; on false, out keeps what it held.
    bool linkAttributes(FieldAttributes& out) override;
    int longestFieldName() const override { return text_.maxFieldNameLength(); }
    int longestPicture() const override { return text_.maxPictureLength(); }

    std::uint32_t recordCount() override { return text_.recordCount(); }
    bool firstRecord() override { return text_.firstRecord(); }
    bool nextRecord() override { return text_.nextRecord(); }
    // text_ counts one lower than a side does: its record 0 is reported as 1, its 41 as 42.
    std::uint32_t recordNumber() const override { return text_.recordNumber() + 1; }
    // A missing text sets value to an empty view and answers false, so an empty field and a
    // failure differ only in the result.
    bool getText(std::string_view& value) override;
    bool putText(const char* text) override { return text_.putFieldText(text); }
    // The view does not own its characters, so the caller keeps them unchanged for as long as
    // text_ may read them.
    bool lendText(std::string_view text) override { return text_.lendFieldText(text); }
    bool takesValuesAsLent() const override { return true; }
    void lendTexts(const std::vector<std::string_view>& texts, const std::vector<int>& places) override {
        text_.lendFieldTexts(texts, places);
    }
    // Never null, and it points at a list that text_ owns, so it must not be used after this side
    // is gone.
    const std::vector<std::string_view>* getRecordTexts() override { return &text_.recordTexts(); }
    std::optional<bool> putStoredMark() const override { return false; }
    bool appendRecord() override { return text_.writeRecord(); }
    bool writeHeading() override { return text_.writeNamesWhenNone(); }
    // Refuses and leaves bytes as they were; the caller must not take them for this field's value.
    bool getBytes(std::string&) override { return false; }
    bool putBytes(const std::string&) override { return false; }

    bool addField(const FieldDescriptor& descriptor) override { return text_.addField(descriptor); }
    // Succeeds without writing, so that a caller that stops on false goes on; a names line is the
    // work of writeHeading.
    bool writeHeader() override { return true; }
    bool readHeader() override { return true; }
    void reopen() override {}
    bool decimalComma() const override { return decimalComma_; }
    void keepValuesWhole(int place) override { text_.keepValuesWhole(place); }
    bool keepsItsLayout() const override { return layout_ == kLayoutFixedLength; }
    bool forgetFields() override {
        // The fields of a fixed-length text are its layout, so they are refused before text_ is
        // touched.
        if (keepsItsLayout())
            return false;
        text_.forgetFields();
        return true;
    }
    // Not the same test as keepsItsLayout: a layout that is neither delimited nor fixed-length
    // would cut values without keeping its layout.
    bool cutsValues() const override { return layout_ != kLayoutDelimited; }

    std::int32_t codePage() override { return text_.textCodePage(); }
    void useValueCodePage(std::int32_t codePage) override { text_.setValueCodePage(codePage); }
    std::int32_t newTableCodePage() override;
    void markNewTable(Side&) override {}

    bool mayChange() override { return true; }
    bool prepareForRecords(bool replacing) override;
    // Nothing to hold here: the lock and the hold on the records are taken in prepareForRecords.
    bool hold(bool) override { return true; }
    bool broken() const override { return text_.cutShort(); }
    // Finishes the writes before it drops the lock, and drops it even when they fail; the result
    // tells of the writes alone.
    bool release() override;

private:
    // Copied out of the options, so these answers do not depend on the caller's options object
    // after construction.
    const std::int16_t layout_;
    const bool decimalComma_;
    const std::string fileName_;
    AsciiTable text_;
    WriteLock lock_;
};
