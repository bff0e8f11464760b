// A text file opened as a table: every line is one record, its values laid out delimited or in fixed
// lengths as the AsciiOptions say. The transfer engine reads and writes it with the same operations
// it uses on a DataTable.
//
// The file stays open, read and written in text mode (text_file.h), until the table is destroyed. A
// file that cannot be opened shows "Cannot Open File: %s." once; the table then has no fields and no
// records. A delimited record is a line, or several when an enclosed value holds line ends; a value
// keeps at most kMaxValueLength characters in a delimited record and its field's length in a
// fixed-length one. A delimited file's first line may hold the field names instead of a record.
// Values are converted between the text's character set and the code page the table's user works
// in (useValueCodePage). What reading or writing changes in a value is noted (value_notes.h). The
// table is one side of a transfer (quillmox/side/side.h): it answers the side's operations itself.
#pragma once

#include "contract/driver_contract.h"
#include "platform/file/write_lock.h"
#include "quillmox/ascii/ascii_options.h"
#include "quillmox/ascii/code_page_converter.h"
#include "quillmox/ascii/delimited_record.h"
#include "quillmox/ascii/text_file.h"
#include "quillmox/side/side.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr int kAsciiMaxFieldNameLength = 254;
constexpr int kAsciiMaxPictureLength = 254;
constexpr const char* kSingleFieldName = "FIELD1";  // the one field of a fixed-length file without a structure file
constexpr std::size_t kSingleFieldLimit = 2047;     // the most characters of the first line FIELD1 takes
constexpr const char* kCharacterPictureFormat = "%dX";
constexpr const char* kNumericPictureFormat = "%d#";
// Times an output's lock is taken again when the file under its name was replaced between the lock
// and the open, before the file is told in use.
constexpr int kOutputLockAttempts = 3;

struct AsciiField {
    std::string name;
    std::int32_t number = 0;
    bool numeric = false;
    bool whole = false;  // a memo's values: written as they are, without the trim of a character value
    std::uint16_t length = 0;
    std::optional<std::string> value;  // none until the field is first given one
    std::string_view lent;             // the value lent by lendFieldText until writeRecord; null data() when none
};

class AsciiTable final : public Side {
public:
    // Whether the table is only read (an input, a preview: the file must exist, and may be one the
    // user may not write) or also written (an output: created when missing, not emptied).
    enum class Access { readOnly, readWrite };

    // Opens the file and builds its fields: from the structure file for the fixed-length layout, from
    // the first record for the delimited one (named from it when it holds the names). Nothing more of
    // the file is read before it is needed. Values are taken and given in Windows ANSI until
    // useValueCodePage.
    AsciiTable(const char* fileName, const AsciiOptions& options, Access access = Access::readWrite);

    bool isTable() const override { return false; }

    // Goes to the start, recordNumber 0, and reads one record. False without fields or records.
    bool firstRecord() override;
    // Reads the following record and advances recordNumber; false at the end of the file. An input
    // that another program cut short since it was opened ends there, named once (kTextCutShort).
    bool nextRecord() override;
    // Whether another program cut the file short during the run (one replaced or deleted is read to
    // its end still, as it was opened).
    bool broken() const override { return file_.cutShort(); }
    // Appends the current values as one record, formatted straight into the file's waiting text:
    // fixed-length values filled with blanks to their field's
    // length (after a character value, before a numeric one) and cut to it; delimited values trimmed and
    // enclosed as the options say, or where they need it (appendDelimitedValue). What the format cannot
    // hold is written as it allows and noted. A field without a value is written empty. Into a file
    // without its names line yet, the names line goes first. False without fields, or when the file
    // cannot be written (after the error message, the file as it was before the records still
    // waiting to be written out).
    bool writeRecord();
    bool appendRecord() override { return writeRecord(); }
    // The line of field names of a delimited file whose first line holds them, when the file has
    // none yet: a run that carries no record writes it all the same. True when there is nothing to
    // write.
    bool writeNamesWhenNone();
    bool writeHeading() override { return writeNamesWhenNone(); }
    // The values of the field at the position are written whole, without the trim of a character
    // value (a memo's).
    void keepValuesWhole(int position) override {
        if (position >= 0 && static_cast<std::size_t>(position) < fields_.size())
            fields_[static_cast<std::size_t>(position)].whole = true;
    }
    // Sets the records written from now on aside (see TextFile::setAside), to go after the file's
    // records, or in place of them when replacing; false, after the error message, when they
    // cannot be set aside.
    bool setRecordsAside(bool replacing);
    // Writes out the records waiting, or releases the records set aside; false, after the error
    // message, when that fails (and after kTextLeftAsItWas when records were set aside).
    bool finishWrites();
    // Empties the file; false after "Cannot Open File: %s." when it cannot be opened again.
    bool eraseAllRecords();

    bool firstField() override;
    // False, cursor unchanged, at the last field.
    bool nextField() override;
    // The first field of exactly this name; else the cursor goes to the first field and false.
    bool selectField(const char* name) override;
    // The position (0 first) of the field selectField(name) selects, or -1. selectFieldAt selects
    // the field at the position; else, as selectField, the cursor goes to the first field and false.
    int fieldPosition(const char* name) const override;
    bool selectFieldAt(int position) override {
        const bool found = position >= 0 && static_cast<std::size_t>(position) < fields_.size();
        cursor_ = found ? static_cast<std::size_t>(position) : 0;
        return found;
    }
    // The current field's name; empty without fields.
    std::string fieldName() const override;
    // The number of fields; leaves the cursor on the last field.
    int fieldCount();
    // The number of records, counted when first asked for (survey).
    std::uint32_t recordCount() override {
        if (!counted_)
            survey(false);
        return recordCount_;
    }
    std::uint32_t recordNumber() const { return recordNumber_; }
    // The records counted from 1.
    std::uint32_t fileRecordNumber() const override { return recordNumber_ + 1; }

    // Copies the current value, cut to size - 1 characters; false when out is null or size 0, or the
    // field has no value.
    bool getFieldText(char* out, std::size_t size) const;
    // The current value, as read or put (or lent followed by a zero byte); null when the field has
    // none.
    const char* fieldText() const;
    // The current value, the empty text for none; false then.
    bool fieldText(std::string_view& value) override {
        const AsciiField* field = currentField();
        const bool has = field != nullptr && hasValue(*field);
        value = has ? valueOf(*field) : std::string_view("");
        return has;
    }
    // The values of every field, in order, as fieldText gives them (the empty text for none), until
    // a value changes.
    const std::vector<std::string_view>* recordTexts() override;
    // The current field's value := a copy of the text (up to its first zero byte). False without
    // fields or when memory runs out.
    bool putFieldText(const char* text) override;
    // The current field's value := the text, which holds no zero byte and is followed by one, where it
    // is: the table keeps no copy of it, and the caller keeps it as it is until the next writeRecord,
    // after which the field has no value. False without fields.
    bool lendFieldText(std::string_view text) override {
        AsciiField* field = currentField();
        if (field == nullptr || text.data() == nullptr)
            return false;
        field->lent = text;
        return true;
    }
    // What it is lent it takes as it is: it notes nothing, and stores no overflow mark of its own.
    bool keepsLentTexts() const override { return true; }
    // lendFieldText of each text to the field at the position beside it, which need not be followed
    // by a zero byte; a position of no field lends nothing.
    void lendFieldTexts(const std::vector<std::string_view>& texts, const std::vector<int>& positions) override {
        const std::size_t count = std::min(texts.size(), positions.size());
        const std::size_t fields = fields_.size();
        AsciiField* const field = fields_.data();
        for (std::size_t i = 0; i < count; ++i) {
            const auto position = static_cast<std::size_t>(positions[i]);
            if (position < fields && texts[i].data())
                field[position].lent = texts[i];
        }
    }

    // Name (at most kAsciiMaxFieldNameLength characters into the caller's name buffer), number, type
    // (1 character "%dX", 2 numeric "%d#"), length, key flag 0 and picture of the current field;
    // decimals untouched. False without fields. A delimited file's lengths are measured when first
    // asked for (survey).
    bool getFieldDescriptor(FieldDescriptor* descriptor) override;
    // The same without reading the file through: a delimited file's lengths as far as they are known
    // (those of its first record until they are measured). The name and picture are left out when
    // their buffers are null.
    bool describeKnown(FieldDescriptor& descriptor) const;
    // A link keeps the length known so far, since no run needs the length of a text's field and
    // measuring it would read every record once more.
    bool linkAttributes(FieldAttributes& out) override;
    // Appends a field after the cursor and moves the cursor onto it: character when the type is
    // exactly kFieldCharacter, else numeric, of the length given (the file's values measure it no
    // more).
    bool addField(const FieldDescriptor& descriptor) override;
    // A text file has no header to write or read.
    bool writeHeader() override { return true; }
    bool readHeader() override { return true; }
    // A delimited file drops the fields the file's text gave, so that the table takes others as a
    // new file does; its records still count, until they are replaced. A fixed-length file keeps its
    // layout: false.
    bool forgetFields() override;
    bool keepsItsLayout() const override { return options_.layout == kLayoutFixedLength; }
    bool cutsValues() const override { return options_.layout != kLayoutDelimited; }
    bool decimalComma() const override { return options_.decimalComma != 0; }
    // A text holds no overflow mark of its own and no binary values.
    std::optional<bool> putStoredMark() const override { return false; }
    bool getFieldBytes(std::string&) override { return false; }
    bool putFieldBytes(const std::string&) override { return false; }

    // The code page of the file's text: the one chosen, or UTF-8 when the file starts with a byte
    // order mark or is in UTF-16 (read and written as UTF-8).
    std::int32_t textCodePage() const { return textCodePage_; }
    std::int32_t codePage() override { return textCodePage_; }
    // The code page of the values the table is given and gives (0: Windows ANSI): from now on values
    // and field names are converted between it and the text's (code_page_converter.h).
    void useValueCodePage(std::int32_t codePage) override;
    // A table can be marked with Windows ANSI, which a UTF-8 text's values go into.
    std::int32_t newTableCodePage() override {
        return textCodePage_ == kCodePageUtf8 ? kCodePageWindowsAnsi : textCodePage_;
    }
    void markNewTable(Side&) override {}

    int maxFieldNameLength() const override { return kAsciiMaxFieldNameLength; }
    int maxPictureLength() const override { return kAsciiMaxPictureLength; }

    std::vector<std::string> fileNames() const override { return {fileName_}; }
    // As a side of a run: a text file may always change, and is open already.
    bool mayChange() override { return true; }
    bool holdFiles(bool) override { return true; }
    // Locks the file for writing: another run into the same text file would put its new content in
    // place of this one's, and the records of one of them would be lost. The file is then opened
    // again from its name, so that what is read for writing (where its text ends, its records) is
    // the file the lock holds, and that one is the file the run replaces at its end.
    bool lockForWriting() override;
    // Sets the run's records aside (setRecordsAside).
    bool prepareForRecords(bool replacing) override;
    // finishWrites, and the lock let go of.
    bool release() override;
    // The records set aside forgotten, the file left as it was, and the lock let go of.
    bool releaseLeavingItAsItWas() override;

    // The text of the fixed-length line last read as a record, as far as its fields reach and
    // kSingleFieldLimit characters more.
    const std::string& lineText() const { return line_; }

private:
    // Reads the file through once, keeping no value, for what opening leaves to be known when it
    // is first asked for: the number of records and, with measuring, the lengths of a delimited
    // file's fields (those of their longest values). The reading goes on afterwards from where it
    // stood; what the pass meets is noted nowhere, as the reading of the records notes it.
    void survey(bool measuring);
    // The encoding the file's text is kept in (a byte order mark's, else the one chosen), and its
    // code page.
    void takeTextEncoding();
    void countLines();
    void countDelimitedRecords();
    void measureDelimitedFields();
    // Raises the field's length to the length of a value.
    void widen(std::size_t field, std::size_t length);
    void buildFixedFields();
    // The fields from the first record, named from it when it holds the names.
    void buildDelimitedFields();
    AsciiField* currentField() { return cursor_ < fields_.size() ? &fields_[cursor_] : nullptr; }
    const AsciiField* currentField() const { return cursor_ < fields_.size() ? &fields_[cursor_] : nullptr; }
    static bool hasValue(const AsciiField& field) { return field.lent.data() != nullptr || field.value; }
    // The field's value: lent or its own, empty when it has none.
    static std::string_view valueOf(const AsciiField& field) {
        if (field.lent.data())
            return field.lent;
        return field.value ? std::string_view(*field.value) : std::string_view();
    }
    bool readRecord();
    // The field's value for the record being written: the one lent, whose loan ends with it, or the
    // field's own.
    static std::string_view takeValue(AsciiField& field) {
        if (!field.lent.data())
            return field.value ? std::string_view(*field.value) : std::string_view();
        const std::string_view value = field.lent;
        field.lent = {};
        field.value.reset();
        return value;
    }
    // The value in the text's code page (converted_ when it changes).
    std::string_view converted(std::string_view value);
    // The current values written into the line.
    void putFixedLengthValues(std::string& line);
    void putDelimitedValues(std::string& line);
    template <bool ToUtf8>
    void putDelimitedLine(std::string& line, const DelimitedFormat& delimitedFormat, const CodePageTables* utf8);
    // At the end of the records: names the file, once, when another program cut it short.
    void noteCutShort();
    // The result of a write, its error shown (once).
    bool wrote(bool written);
    void appendField(std::string name, bool numeric, std::uint16_t length);
    DelimitedFormat format() const { return {options_.separator, options_.delimiter}; }
    // True when the file's first line holds the field names rather than a record.
    bool holdsNames() const { return options_.layout == kLayoutDelimited && options_.firstLineNames != 0; }
    // The length of a text of the file's: its characters.
    std::size_t textLength(std::string_view text) const;
    // A field name from a value of the names line: trimmed, cut to kAsciiMaxFieldNameLength, made
    // unique among the fields so far; a generated one for an empty value.
    std::string namedField(std::string_view text) const;
    // The name, or, when a field has it already, the name with "_2", "_3", ... after it.
    std::string uniqueName(std::string name) const;
    // Appends the line of the field names; false when it cannot be written.
    bool writeNamesLine();
    // Past the empty lines before the line of names, and past that line.
    void skipNamesLine();
    void skipEmptyLines();

    std::string fileName_;
    TextFile file_;
    bool opened_ = false;
    bool cutShortShown_ = false;
    bool writeErrorShown_ = false;
    std::vector<AsciiField> fields_;
    std::vector<std::string> values_;  // the values of the names line and of records read to measure
    std::vector<std::string*> slots_;  // the fields' values, which a record is read into
    std::size_t lineLimit_ = 0;        // the characters of a fixed-length line its fields can take
    bool namesLinePresent_ = false;    // the file starts with the names line
    std::int32_t textCodePage_ = kCodePageWindowsAnsi;
    std::vector<std::string_view> texts_;  // recordTexts
    std::vector<std::string> namesRead_;   // the field names as the names line gave them
    CodePageConverter reading_;            // the text's code page to the values'
    CodePageConverter writing_;            // the values' code page to the text's
    std::string converted_;                // a value in the text's code page, being written
    std::size_t lineRoom_ = 0;             // the room the last delimited record took
    std::string scratch_;
    std::size_t cursor_ = 0;  // fields_.size() when there are no fields
    std::uint32_t recordCount_ = 0;
    bool counted_ = false;   // recordCount_ holds the records'
    bool measured_ = false;  // the delimited fields have their lengths
    std::uint32_t recordNumber_ = 0;
    AsciiOptions options_;
    std::string line_;
    WriteLock lock_;
};

// While one lives, the text tables made take generated field names and numbers from counters of
// their own starting at 1, and the program's shared counters (the next FIELD_n of the files a
// transfer opens) stay as they were.
class PrivateFieldCounters {
public:
    PrivateFieldCounters();
    ~PrivateFieldCounters();
    PrivateFieldCounters(const PrivateFieldCounters&) = delete;
    PrivateFieldCounters& operator=(const PrivateFieldCounters&) = delete;

private:
    std::int32_t names_;
    std::int32_t numbers_;
};
