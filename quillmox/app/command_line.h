// Quillmox's command line: the two names of the windows' start, help, the version, or a conversion
// without windows with its options (docs/quillmox.md).
#pragma once

#include <optional>
#include <string>
#include <vector>

constexpr int kExitUsage = 2;          // a command line that cannot be run
constexpr int kExitValuesChanged = 3;  // --strict: every record was transferred, and values changed

enum class StartKind { Windows, Help, Version, Convert };

// What the conversion does with the records an output already holds.
enum class ExistingRecords { Refuse, Append, Replace };

// The date order a conversion chooses in the Date Format dialog: a button of "DATEDLG".
enum class DateOrderChoice { System, MonthDayYear, DayMonthYear, YearMonthDay };

// The layout a conversion gives its text sides in ASCII File Format Options; each choice left out
// keeps what the dialog presets (the file's saved layout, or its defaults).
struct TextChoices {
    std::optional<bool> headerLine;  // "Fir&st line holds field names"
    bool decimalComma = false;       // ticks "Decimal comma"; else it stays as saved
    std::optional<char> separator;   // ',' '.' '\t' or another character
    std::optional<char> delimiter;   // '"', 0 for none, or another character
    std::optional<int> codePage;     // kCodePageWindowsAnsi, kCodePageDos or kCodePageUtf8
    bool delimited() const { return headerLine || separator || delimiter; }
};

struct ConversionRequest {
    std::string inputName;
    std::string outputName;
    ExistingRecords existing = ExistingRecords::Refuse;
    DateOrderChoice dateOrder = DateOrderChoice::System;
    std::optional<int> century;  // none: the one in effect, which the dialog shows
    TextChoices text;            // for every side that is a text file
    bool strict = false;         // a run that changed values ends with kExitValuesChanged
    bool dryRun = false;         // everything but the writes: no file is changed
    bool synced = true;          // the outputs are synced to the disk (off: --no-sync)
};

struct StartRequest {
    StartKind kind = StartKind::Windows;
    std::vector<std::string> names;  // Windows: the words after the program's name
    ConversionRequest conversion;    // Convert
    std::string error;               // not empty: the command line is refused with this reason
};

// Reads the words after the program's name. A first word that starts with "--", or is -h or -V, is
// an option (a name that starts so is given after "--" or with a folder, as ./--name); otherwise
// the words are names, at most two.
StartRequest readCommandLine(const std::vector<std::string>& words);

// The text of --help.
std::string usageText(const char* programName);
