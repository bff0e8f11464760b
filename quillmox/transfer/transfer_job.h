// One import-export run: the opened input and output sides and the field links that say which value
// goes into which output field. Each side is a DataTable when a file-access driver serves the file,
// else an AsciiTable; the job hides the difference. When the output file is empty, the job first
// gives it the input's field structure (a fixed-length text output keeps its own layout).
#pragma once

#include "quillmox/ascii/ascii_options.h"
#include "quillmox/driver/driver_abi.h"
#include "platform/file/write_lock.h"
#include "platform/win/win_types.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class AsciiTable;
class DataTable;

enum class LinkKind : std::int16_t {
    SystemDate = 0,
    SystemTime = 1,
    StaticText = 2,
    InputField = 3,
};

// The numeric members of a field descriptor.
struct FieldAttributes {
    std::int32_t number = 0;
    std::uint32_t type = 0;
    std::uint16_t length = 0;
    std::uint8_t decimals = 0;
    std::uint16_t keyFlag = 0;
};

struct FieldLink {
    FieldAttributes target;
    FieldAttributes source;
    std::string sourceText;  // the input field's name, the constant, or the special entry's text
    std::string targetName;
    LinkKind kind = LinkKind::InputField;
};

// The made-up source lengths of the clock links.
constexpr std::uint16_t kSystemDateSourceLength = 10;
constexpr std::uint16_t kSystemTimeSourceLength = 6;

// Shown when another program holds a lock on the output table at the start of a run.
constexpr const char* kOutputInUseText = "The file %s is in use by another program. Nothing has been written.";

class TransferJob {
public:
    // Empty library names mean text files. The options are read by the text sides.
    TransferJob(const char* inputName, const char* inputLibrary, const AsciiOptions& inputOptions,
                const char* outputName, const char* outputLibrary, const AsciiOptions& outputOptions,
                bool maintainKeys);
    ~TransferJob();
    TransferJob(const TransferJob&) = delete;
    TransferJob& operator=(const TransferJob&) = delete;

    // The new link goes to the front: the run visits links newest first.
    void addLink(const char* sourceText, const char* targetName, LinkKind kind);
    // Removes the first link whose source text and output field name both match (ignoring case).
    void removeLink(const char* sourceText, const char* targetName);
    bool isStaticTextLink(const char* sourceText, const char* targetName) const;
    bool hasLinks() const { return !links_.empty(); }
    const std::list<FieldLink>& links() const { return links_; }

    // Field walks and names of the two sides; false or an empty text when a side has no table.
    bool firstInputField();
    bool nextInputField();
    bool firstOutputField();
    bool nextOutputField();
    std::string inputFieldName();
    std::string outputFieldName();

    // Copies the input's fields, in order, into the empty output and writes its header; true when
    // the header was written and read back.
    bool buildOutputStructure();
    // When the job gave the empty output the input's structure: for each output field, in order,
    // the name of the input field it was made from, whatever name the output gave it (a table cuts
    // long names and makes them unique). Empty when the output kept a structure of its own, or
    // when its fields no longer pair with the input's one for one.
    const std::vector<std::string>& outputFieldSources() const { return outputSources_; }

    // The side operations of the run. Every one returns false, 0 or nothing when the side has no
    // table. Field names are matched ignoring case on a table, exactly on a text file.
    bool selectInputField(const char* name);
    bool selectOutputField(const char* name);
    // The place of the field selectInputField(name) (selectOutputField(name)) selects, or -1;
    // selectInputPlace (selectOutputPlace) selects it again without looking for the name, and
    // fails as the select by name does when there is no such field.
    int inputFieldPlace(const char* name);
    int outputFieldPlace(const char* name);
    bool selectInputPlace(int place);
    bool selectOutputPlace(int place);
    // The current field's attributes; false when there is no current field.
    bool inputFieldAttributes(FieldAttributes& out);
    bool outputFieldAttributes(FieldAttributes& out);
    bool firstInputRecord();
    bool nextInputRecord();
    // The current input field's value, whole; false (value empty) when it cannot be read.
    bool getInputText(std::string& value);
    bool putOutputText(const char* text);
    // The current output field's value as the output now holds it.
    bool getOutputText(std::string& value);
    // Gives every output field the empty value, so that a field no link fills is written empty.
    void clearOutputRecord();
    // Appends the values put as one output record. A table's append reports its own failure and
    // counts as done, as the run goes on either way.
    bool appendOutputRecord();
    // Readies the output for the run's records: a table is locked for writing (refused, with
    // kOutputInUseText, when another program holds a lock on it) and its records are erased at once
    // when replacing; a text file's records are held aside until finishOutput, which then puts them
    // after its records or in place of them. False, after the output's message, when that fails.
    bool prepareOutput(bool replacing);
    // False, after the output table's message, when its driver must not change it.
    bool outputMayChange();
    // Holds the tables of both sides open for the run (DataTable::holdFiles): the input for
    // reading, the output for writing. False, after the table's message, when one cannot be opened.
    bool holdSides();
    // Whether the input table broke during the run (another program deleted, replaced or cut it
    // short); its message has been shown.
    bool inputBroken() const;
    // Puts the records appended on disk and lets go of both sides; false, after the output's error
    // message, when that fails.
    bool finishOutput();
    std::uint32_t inputRecordCount();
    std::uint32_t outputRecordCount();
    bool eraseOutputRecords();
    bool addOutputField(const FieldDescriptor& descriptor);
    bool writeOutputHeader();
    bool readOutputHeader();
    // The longest field name and picture over every table of both sides.
    int longestFieldName() const;
    int longestPicture() const;

    // What the output does with values: a table or fixed-length text file holds at most each field's
    // length; a delimited text file holds any value whole.
    bool inputIsTable() const { return inputTable_ != nullptr; }
    // Both sides are tables, whose binary values can pass from field to field.
    bool copiesBinaryValues() const { return inputTable_ != nullptr && outputTable_ != nullptr; }
    // The current input field's binary value into the current output field; bytes is scratch.
    bool copyBinaryValue(std::string& bytes);
    bool outputCutsValues() const;

private:
    // Copies the input's fields into the empty output, and opens a table output again on them.
    void giveOutputTheInputStructure();
    // Tells the text sides the code page of the values they exchange.
    void shareCodePage();
    // The attributes of the field the side's cursor is on, through its descriptor.
    bool currentAttributes(bool input, FieldAttributes& out);
    std::unique_ptr<DataTable> openTable(const std::string& library, const std::string& name, bool maintainKeys);

    std::list<FieldLink> links_;
    std::vector<std::string> outputSources_;
    std::string inputName_, inputLibrary_, outputName_, outputLibrary_;
    bool maintainKeys_ = false;
    AsciiOptions outputOptions_;
    std::unique_ptr<DataTable> inputTable_;
    std::unique_ptr<DataTable> outputTable_;
    std::unique_ptr<AsciiTable> outputText_;
    std::unique_ptr<AsciiTable> inputText_;
    // Held on an output table from prepareOutput to finishOutput (or to a prepareOutput that fails).
    WriteLock outputLock_;
};

// Runs the job: the Date Format dialog when an output field is a date, the erase question, then every
// input record into a new output record under the meter. True when every record was transferred and
// "Reconfigure Successful" was shown. owner is the Match Fields dialog.
bool runTransfer(TransferJob& job, HWND owner);
