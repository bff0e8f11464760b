// One side of a transfer: the file the records come from, or the file they go into. A table served by
// a file-access driver (DataTable) and a text file (AsciiTable) answer the same operations, so that
// the job and the run are written once for both; where only one kind has something to do, the other
// passes, as each operation says. The operations keep the names the two have in common.
//
// A side that did not open (a driver that did not load, a text file that cannot be read) has no
// fields and no records: its walks and selects are false, its names empty, its counts 0.
#pragma once

#include "contract/driver_contract.h"
#include "platform/win/win_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The numeric members of a field descriptor.
struct FieldAttributes {
    std::int32_t number = 0;
    std::uint32_t type = 0;
    std::uint16_t length = 0;
    std::uint8_t decimals = 0;
    std::uint16_t keyFlag = 0;
};

// The numeric members of a descriptor.
FieldAttributes attributesOf(const FieldDescriptor& descriptor);

// Shown when another program holds a lock on the output at the start of a run.
constexpr const char* kOutputInUseText = "The file %s is in use by another program. Nothing has been written.";

class WriteLock;
// Takes the output's write lock for the run; false, after telling the user the file is in use, when
// another program holds it.
bool lockOutput(WriteLock& lock, const std::string& fileName);
// Tells the user the file is in use by another program (kOutputInUseText).
void tellOutputInUse(const std::string& fileName);

// What a run tells of its sides is shown under the program's caption with this style.
constexpr UINT kRunWarningStyle = MB_SYSTEMMODAL | MB_ICONEXCLAMATION;
void showRunWarning(HWND owner, const std::string& text);
// The same with the information icon, as the run's "Reconfigure Successful" is shown.
constexpr UINT kRunInformationStyle = MB_SYSTEMMODAL | MB_ICONINFORMATION;
void showRunInformation(HWND owner, const std::string& text);

class Side {
public:
    Side() = default;
    virtual ~Side() = default;
    Side(const Side&) = delete;
    Side& operator=(const Side&) = delete;

    // A table rather than a text file: its dates come in the driver's text form, and its binary
    // values can pass to another table's binary fields.
    virtual bool isTable() const = 0;
    // Every file of the side, by name: a table's data file, its memo file, its key files (and its
    // production index, the driver's); a text file's own. A run writes none of an output's files that
    // is also one of its input's.
    virtual std::vector<std::string> fileNames() const = 0;

    // Fields. Names are matched ignoring case on a table, exactly on a text file.
    virtual bool firstField() = 0;
    virtual bool nextField() = 0;
    virtual std::string fieldName() const = 0;
    // The names of all fields, in order; the cursor is left on the last.
    std::vector<std::string> fieldNames();
    virtual bool selectField(const char* name) = 0;
    // The position (0 first) of the field selectField(name) selects, or -1; selectFieldAt selects it
    // again without looking for the name, and fails as the select by name does when there is no such
    // field.
    virtual int fieldPosition(const char* name) const = 0;
    virtual bool selectFieldAt(int position) = 0;
    // The current field's descriptor, its name and picture into the caller's buffers of
    // maxFieldNameLength() + 1 and maxPictureLength() + 1 bytes; a text file leaves the decimals as
    // they are. False when there is no current field.
    virtual bool getFieldDescriptor(FieldDescriptor* descriptor) = 0;
    virtual int maxFieldNameLength() const = 0;
    virtual int maxPictureLength() const = 0;
    // The current field's attributes, through its descriptor; false when there is no current field.
    bool fieldAttributes(FieldAttributes& out);
    // The attributes a link keeps of its input field: fieldAttributes', but a text file's length as
    // far as it is known without reading the file through (its first record's), since no run needs
    // the length of a text's field and measuring it would read every record once more.
    virtual bool linkAttributes(FieldAttributes& out) { return fieldAttributes(out); }

    // Records.
    virtual std::uint32_t recordCount() = 0;
    virtual bool firstRecord() = 0;
    virtual bool nextRecord() = 0;
    // The number of the current record as the file counts its records, from 1: a table's record
    // number (deleted records counted), a text file's record in the order of its records.
    virtual std::uint32_t fileRecordNumber() const = 0;
    // The current field's value, whole, followed by a zero byte: it holds until the side's record or
    // one of its values changes. False (value empty) when it cannot be read.
    virtual bool fieldText(std::string_view& value) = 0;
    virtual bool putFieldText(const char* text) = 0;
    // As putFieldText, for a text without zero bytes that is followed by one: a text file keeps the
    // text where it is rather than a copy of it, until appendRecord, so it must stay as it is till
    // then.
    virtual bool lendFieldText(std::string_view text) = 0;
    // Whether the side takes what it is lent as it is, noting nothing and storing no overflow mark of
    // its own, until appendRecord (a text file), so that a run may lend a record's values in one
    // call; a table stores and checks each value as it is put.
    virtual bool keepsLentTexts() const { return false; }
    // Lends each text to the field at the position beside it, as selectFieldAt and lendFieldText
    // do; a position of no field lends nothing. A side that keepsLentTexts takes texts that are not
    // followed by a zero byte too (recordValues').
    virtual void lendFieldTexts(const std::vector<std::string_view>& texts, const std::vector<int>& positions);
    // The values of every field of the current record, in field order, each as fieldText gives it:
    // one call for a record where a run would ask field by field. They hold as fieldText's do. Null
    // when the side cannot give them so (a table with memo fields, a driver without
    // GetMeasuredRecordTexts).
    virtual const std::vector<std::string_view>* recordTexts() = 0;
    // The same values for a caller that takes each as the view it is: a value need not be followed
    // by a zero byte (a table's may be a view of its record's bytes where they lie, and is then
    // followed by the record's next bytes). They hold as recordTexts' do.
    virtual const std::vector<std::string_view>* recordValues() { return recordTexts(); }
    // Whether the last putFieldText stored the side's overflow mark for a text that was not the mark, as
    // the side tells it (a text file never makes the mark itself); nothing when it cannot tell, and
    // the field must be read back to see.
    virtual std::optional<bool> putStoredMark() const = 0;
    // Gives every field the empty value, so that a field no link fills is written empty.
    void clearRecord();
    // Appends the values put as one record; false, after the side's message, when it cannot.
    virtual bool appendRecord() = 0;
    // Writes what a file holds before its records, for a run that carries none: a text file's line
    // of field names. A table has its header already.
    virtual bool writeHeading() { return true; }
    // The bytes of the current binary field (kFieldBinaryValue) of a table, empty for none and,
    // counted, for one that cannot be read; false for another field, and always on a text file.
    virtual bool getFieldBytes(std::string& bytes) = 0;
    // Gives the current binary field of a table those bytes, written with the record; false as
    // getFieldBytes.
    virtual bool putFieldBytes(const std::string& bytes) = 0;
    // Copy as stored: whether this side and other are tables of one driver, whose values can pass
    // from one to the other as they are stored.
    virtual bool storesAlike(const Side& other) const { return false; }
    // The current field of from, as it stores its value, into this side's current field (memos byte
    // for byte); an autoincrement field keeps its number only with keepsNumbers. False, nothing
    // changed, when the two do not store their values alike.
    virtual bool copyStoredValue(Side& from, bool keepsNumbers) { return false; }
    // Records moved as stored, a block at a time, while the run holds both sides: whether the records
    // of input, walked in their order, may go into this side as they are stored (two tables of one
    // driver that stores them alike, without memos or key files to keep). readStoredRecords reads
    // the records from number first on, as many as fit in bytes, and gives those not deleted as the
    // table stores them, each storedLength bytes, their number in copied (how many were read; 0 at
    // the end; -1 when they cannot be read, told by nothing), the last read becoming the current record;
    // appendStoredRecords appends count of them read from from (false after the side's message).
    virtual bool movesRecordsAsStoredFrom(const Side& input) const { return false; }
    virtual std::int32_t readStoredRecords(std::uint32_t first, std::vector<char>& bytes, std::uint32_t& storedLength,
                                           std::uint32_t& copied) {
        return -1;
    }
    virtual bool appendStoredRecords(Side& from, const char* bytes, std::uint32_t count) { return false; }

    // The structure. A new field goes after the current one; a table writes its fields as its header
    // and reads it back, which a text file has no need of; the job then opens the table again, as a
    // table works with the structure it read when it opened.
    virtual bool addField(const FieldDescriptor& descriptor) = 0;
    virtual bool writeHeader() = 0;
    // writeHeader for fields made from source's: a table made from a table of its driver takes that
    // table's descriptors and code page as they are stored.
    virtual bool writeHeaderLike(Side& source) { return writeHeader(); }
    virtual bool readHeader() = 0;
    // The values of the field at the position are written as they are, without the trim of a
    // character value: a memo's, whose blanks and line ends around it are its text. A table stores
    // every value as it is given.
    virtual void keepValuesWhole(int position) {}
    // Whether the side's numbers are written with a decimal comma (a text file's choice); a table's
    // never are.
    virtual bool decimalComma() const { return false; }
    // A fixed-length text file's fields are those of its structure file, whatever the file holds.
    virtual bool keepsItsLayout() const = 0;
    // A delimited text file drops the fields its text gave, to take new ones as an empty file does;
    // false for a side that keeps its structure.
    virtual bool forgetFields() { return false; }
    // A table or a fixed-length text file holds at most each field's length; a delimited text file
    // holds any value whole.
    virtual bool cutsValues() const = 0;

    // Code pages. Values pass from side to side in the code page of the output when it is a table,
    // else in the input's (codePage: a table's own, Windows ANSI when it does not say; a text
    // file's). A text file converts between its text and that code page (useValueCodePage); a
    // table's values are in its own already.
    virtual std::int32_t codePage() = 0;
    virtual void useValueCodePage(std::int32_t codePage) = 0;
    // What a new table made from this side's values is marked with: a table's own code page (0 when
    // it does not say: the driver's choice), a text's, or Windows ANSI for a UTF-8 text.
    virtual std::int32_t newTableCodePage() = 0;
    // Marks the next new table with the code page of source's values (newTableCodePage); a text
    // file has no mark.
    virtual void markNewTable(Side& source) = 0;

    // The run.
    // False, after the table's message, when its driver must not change it; a text file may change.
    virtual bool mayChange() = 0;
    // Locks the output for writing for the run (refused, with kOutputInUseText, when another program
    // holds a lock on it), before anything of it is read for writing: a text file opened before is
    // opened again on the file the lock holds (another run may have put a new file in its place)
    // and read from there. False, after the side's message, when it cannot be locked.
    virtual bool lockForWriting() = 0;
    // Readies the locked side for the run's records: a table's records are erased at once when
    // replacing; a text file's records are held aside until release, which then puts them after its
    // records or in place of them. False, after the side's message, when that fails, and the lock is
    // let go of.
    virtual bool prepareForRecords(bool replacing) = 0;
    // Holds a table's files open for the run (held_file.h), for reading only or for writing too; a
    // text file is open already. False, after the table's message, when it cannot.
    virtual bool holdFiles(bool forWriting) = 0;
    // Whether the side broke during the run: a held table another program deleted, replaced or cut
    // short, a text file it cut short (one replaced or deleted is read to its end still, as it was
    // opened). Its message has been shown.
    virtual bool broken() const = 0;
    // Puts what waits on disk and lets go of what the run held; false, after the side's message,
    // when that fails.
    virtual bool release() = 0;
    // Lets go of what the run held without putting a text file's held records in its place, which
    // is left as it was; a table's records are in it already, and are released as release() does.
    virtual bool releaseLeavingItAsItWas() = 0;
};
