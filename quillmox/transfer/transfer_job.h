// One import-export run: the opened input and output sides and the field links that say which value
// goes into which output field. Each side is a table when a file-access driver serves the file, else
// a text file (side.h). When the output file is empty, the job first gives it the input's field
// structure (a fixed-length text output keeps its own layout), and so it does for a delimited text
// output that is to be written as a new one.
#pragma once

#include "platform/win/win_types.h"
#include "quillmox/ascii/ascii_options.h"
#include "quillmox/side/side.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

enum class LinkKind : std::int16_t {
    SystemDate = 0,
    SystemTime = 1,
    StaticText = 2,
    InputField = 3,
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

// What the job does with the fields of a delimited text output that already holds text.
enum class TextOutputFields {
    Kept,       // the fields its text gives (its names line, or FIELD_1...)
    FromInput,  // the input's, as an empty output gets them: the text is to be written as a new one
};

class TransferJob {
public:
    // Empty library names mean text files. The options are read by the text sides.
    TransferJob(const char* inputName, const char* inputLibrary, const AsciiOptions& inputOptions,
                const char* outputName, const char* outputLibrary, const AsciiOptions& outputOptions, bool maintainKeys,
                TextOutputFields textOutputFields = TextOutputFields::Kept);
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

    // The input's and the output's names, as the job was given them.
    const std::string& inputName() const { return inputName_; }
    const std::string& outputName() const { return outputName_; }
    // The two sides.
    Side& input() { return *input_; }
    Side& output() { return *output_; }
    const Side& input() const { return *input_; }
    const Side& output() const { return *output_; }

    // Copies the input's fields, in order, into the empty output and writes its header; true when
    // the header was written and read back.
    bool buildOutputStructure();
    // When the job gave the empty output the input's structure: for each output field, in order,
    // the name of the input field it was made from, whatever name the output gave it (a table cuts
    // long names and makes them unique). Empty when the output kept a structure of its own, or
    // when its fields no longer pair with the input's one for one.
    const std::vector<std::string>& outputFieldSources() const { return outputSources_; }

    // Both sides are tables, whose binary values can pass from field to field.
    bool copiesBinaryValues() const { return input_->isTable() && output_->isTable(); }
    // Copy as stored, decided here for the whole run. A link copies stored bytes when it takes an
    // input field into an output field of the same type, length and decimals, and both tables are
    // served by one driver that copies its values so: the value's bytes go across as the input
    // stores them, with the null flag of a nullable field, memos byte for byte; nothing is
    // re-encoded or judged. (A table made from the input's structure has such a field for every
    // input field; two tables of one layout too.)
    bool copiesAsStored(const FieldLink& link) const;
    // A copy into an output the job made from the input's structure keeps even the numbers of
    // autoincrement fields; one into an output of its own is numbered by it, as any new records.
    bool keepsNumbers() const { return madeOutput_; }
    // Every output field takes the stored bytes of the input field at its own place, the two tables
    // holding as many fields: each output record is the input record as it is stored, which a copy
    // by blocks of records may rely on.
    bool copiesRecordsAsStored();
    // The current input field's binary value into the current output field; bytes is scratch.
    bool copyBinaryValue(std::string& bytes);
    // A file of the output that is also one of the input's (the same file under two names: letters
    // of another case, a link, a hard link): its names on the two sides, output first; empty when
    // the sides share none.
    std::pair<std::string, std::string> sharedFile() const;
    // Holds both sides for the run: the input for reading, the output for writing. False, after the
    // side's message, when one cannot be held.
    bool holdSides();
    // Puts the records appended on disk and lets go of both sides; false, after the side's message,
    // when that fails.
    bool releaseSides();
    // Whether a run of the job went as far as the records (its meter opened), so that the output no
    // longer holds only what the job made of it; runTransfer tells it.
    bool reachedRecords() const { return reachedRecords_; }
    void reachRecords() { reachedRecords_ = true; }
    // The longest field name and picture over both sides.
    int maxFieldNameLength() const;
    int maxPictureLength() const;

private:
    // Copies the input's fields into the empty output, and opens a table output again on them.
    void giveOutputTheInputStructure();
    // Tells the sides the code page of the values they exchange.
    void shareCodePage();
    // The first link whose source text and output field name both match (ignoring case).
    std::list<FieldLink>::const_iterator findLink(const char* sourceText, const char* targetName) const;

    std::string inputName_;
    // What the output table is opened from again once it has the input's structure.
    std::string outputName_;
    std::string outputLibrary_;
    bool maintainKeys_ = false;
    std::list<FieldLink> links_;
    std::vector<std::string> outputSources_;
    bool madeOutput_ = false;  // the output was given the input's structure
    bool reachedRecords_ = false;
    std::unique_ptr<Side> input_;
    std::unique_ptr<Side> output_;
};

// Told at Convert, before anything is written, when a file of the output is one of the input's.
constexpr const char* kTextFileOfBothSides =
    "The output's file %s is the input's file %s; writing it would change the input. Nothing has been written.";
// Told at Convert, before any question, when the input holds no record.
constexpr const char* kTextInputHoldsNoRecords = "%s holds no records: there is nothing to transfer.";

// Told after a Cancel on the meter: the records written so far, of the input's, and the output's
// name; a text output being replaced when the run was interrupted (interruptRun) is left as it was.
constexpr const char* kTextCancelledKept = "Cancelled: %s of %s records written to %s; they are kept.";
constexpr const char* kTextCancelledLeftAsItWas = "Cancelled: %s is left as it was.";

// Runs the job: the Date Format dialog when an output field is a date, the erase question, then every
// input record into a new output record under the meter. True when every record was transferred and
// "Reconfigure Successful" was shown. owner is the Match Fields dialog.
bool runTransfer(TransferJob& job, HWND owner);
// The user interrupts the run under way (Ctrl+C), which then stops as at a Cancel on its meter,
// pressed next: a text output being replaced keeps its old records, its new ones forgotten.
void interruptRun();
