#include "quillmox/app/command_line.h"

#include "quillmox/ascii/ascii_options.h"

#include <cstdlib>

namespace {

constexpr const char* kOptionEnd = "--";
constexpr int kHighestCentury = 99;

struct DateOrderWord {
    const char* word;
    DateOrderChoice order;
};
constexpr DateOrderWord kDateOrderWords[] = {
    {"system", DateOrderChoice::System},
    {"mdy", DateOrderChoice::MonthDayYear},
    {"dmy", DateOrderChoice::DayMonthYear},
    {"ymd", DateOrderChoice::YearMonthDay},
};

struct NamedCharacter {
    const char* word;
    char character;
};
constexpr NamedCharacter kSeparatorWords[] = {
    {"comma", ','}, {"semicolon", ';'}, {"tab", '\t'}, {"dot", '.'}, {"pipe", '|'}};
constexpr NamedCharacter kDelimiterWords[] = {{"quote", '"'}, {"none", '\0'}};

struct CharacterSetWord {
    const char* word;
    int codePage;
};
constexpr CharacterSetWord kCharacterSetWords[] = {
    {"ansi", kCodePageWindowsAnsi}, {"dos", kCodePageDos}, {"utf8", kCodePageUtf8}, {"utf16", kCodePageUtf16}};

// A named character, or one character typed as it is.
template <std::size_t N>
std::optional<char> characterOf(const std::string& value, const NamedCharacter (&names)[N]) {
    for (const NamedCharacter& name : names) {
        if (value == name.word)
            return name.character;
    }
    if (value.size() == 1)
        return value[0];
    return std::nullopt;
}

bool isOption(const std::string& word) { return word.size() > 2 && word.compare(0, 2, "--") == 0; }

// The short forms of --help and --version. No other word of one dash is an option: it is a name.
constexpr const char* kShortHelp = "-h";
constexpr const char* kShortVersion = "-V";
bool isShortOption(const std::string& word) { return word == kShortHelp || word == kShortVersion; }

// The names the program in windows takes: the input's and the output's.
constexpr std::size_t kWindowsNames = 2;

std::optional<int> centuryOf(const std::string& text) {
    if (text.empty() || text.size() > 2)
        return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    const int century = std::atoi(text.c_str());
    return century <= kHighestCentury ? std::optional<int>(century) : std::nullopt;
}

StartRequest refused(std::string reason) {
    StartRequest request;
    request.error = std::move(reason);
    return request;
}

StartRequest readConversion(const std::vector<std::string>& words) {
    StartRequest request;
    request.kind = StartKind::Convert;
    ConversionRequest& conversion = request.conversion;
    std::vector<std::string> names;
    bool existingGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (optionsEnded || !isOption(word)) {
            if (word == kOptionEnd && !optionsEnded) {
                optionsEnded = true;
                continue;
            }
            names.push_back(word);
            continue;
        }
        if (word == "--append" || word == "--replace") {
            const ExistingRecords existing = word == "--append" ? ExistingRecords::Append : ExistingRecords::Replace;
            if (existingGiven && conversion.existing != existing)
                return refused("--append and --replace exclude each other");
            conversion.existing = existing;
            existingGiven = true;
        } else if (word == "--strict") {
            conversion.strict = true;
        } else if (word == "--dry-run") {
            conversion.dryRun = true;
        } else if (word == "--no-sync") {
            conversion.synced = false;
        } else if (word == "--header" || word == "--no-header") {
            conversion.text.headerLine = word == "--header";
        } else if (word == "--decimal-comma") {
            conversion.text.decimalComma = true;
        } else if (word == "--separator" || word == "--delimiter" || word == "--charset") {
            if (i + 1 >= words.size())
                return refused(word + " needs a value");
            const std::string& value = words[++i];
            if (word == "--separator") {
                conversion.text.separator = characterOf(value, kSeparatorWords);
                if (!conversion.text.separator || *conversion.text.separator == '\0') {
                    return refused("--separator takes comma, semicolon, tab, dot, pipe or one character, not \"" +
                                   value + "\"");
                }
            } else if (word == "--delimiter") {
                conversion.text.delimiter = characterOf(value, kDelimiterWords);
                if (!conversion.text.delimiter) {
                    return refused("--delimiter takes quote, none or one character, not \"" + value + "\"");
                }
            } else {
                for (const CharacterSetWord& set : kCharacterSetWords) {
                    if (value == set.word)
                        conversion.text.codePage = set.codePage;
                }
                if (!conversion.text.codePage)
                    return refused("--charset takes ansi, dos, utf8 or utf16, not \"" + value + "\"");
            }
        } else if (word == "--date-order" || word == "--century") {
            if (i + 1 >= words.size())
                return refused(word + " needs a value");
            const std::string& value = words[++i];
            if (word == "--century") {
                conversion.century = centuryOf(value);
                if (!conversion.century)
                    return refused("--century takes a number from 0 to 99, not \"" + value + "\"");
                continue;
            }
            bool known = false;
            for (const DateOrderWord& order : kDateOrderWords) {
                if (value == order.word) {
                    conversion.dateOrder = order.order;
                    known = true;
                }
            }
            if (!known)
                return refused("--date-order takes mdy, dmy, ymd or system, not \"" + value + "\"");
        } else {
            return refused("unknown option " + word);
        }
    }
    if (names.size() != 2)
        return refused("--convert takes an input and an output file name");
    if (names[0].empty() || names[1].empty())
        return refused("a file name cannot be empty");
    conversion.inputName = names[0];
    conversion.outputName = names[1];
    return request;
}

}  // namespace

StartRequest readCommandLine(const std::vector<std::string>& words) {
    StartRequest request;
    if (words.empty() || !(isOption(words[0]) || isShortOption(words[0]))) {
        request.names.assign(words.begin() + (!words.empty() && words[0] == kOptionEnd ? 1 : 0), words.end());
        if (request.names.size() > kWindowsNames)
            return refused("at most an input and an output file name can be given, not " +
                           std::to_string(request.names.size()) + " names");
        return request;
    }
    const std::string& first = words[0];
    const bool help = first == "--help" || first == kShortHelp;
    if (help || first == "--version" || first == kShortVersion) {
        if (words.size() > 1)
            return refused(first + " takes nothing after it");
        request.kind = help ? StartKind::Help : StartKind::Version;
        return request;
    }
    if (first == "--convert")
        return readConversion(words);
    return refused("unknown option " + first);
}

std::string usageText(const char* programName) {
    const std::string name = programName;
    return "Usage: " + name +
           " [INPUT [OUTPUT]]\n"
           "       " +
           name +
           " --convert INPUT OUTPUT [--append | --replace] [--strict] [--dry-run] [--no-sync]\n"
           "                [--date-order mdy|dmy|ymd|system] [--century NN]\n"
           "                [--header | --no-header] [--separator S] [--delimiter D]\n"
           "                [--charset ansi|dos|utf8|utf16] [--decimal-comma]\n"
           "       " +
           name +
           " --help | -h | --version | -V\n"
           "\n"
           "Copies records between xBase tables and text files.\n"
           "\n"
           "In windows: with no names the Input File choice opens at once; with INPUT alone, INPUT\n"
           "is taken and the Output File choice opens; with INPUT and OUTPUT both accepted, Match\n"
           "Fields opens by itself.\n"
           "\n"
           "  --convert INPUT OUTPUT  convert without windows, as Convert in Match Fields does with\n"
           "                          the fields of equal names linked; a text file keeps its saved\n"
           "                          layout, or takes the ASCII File Format Options defaults\n"
           "  --append                add the records after those OUTPUT already holds\n"
           "  --replace               erase the records OUTPUT holds, then convert; a text OUTPUT\n"
           "                          is written as a new one would be, its fields those of INPUT\n"
           "  --strict                end with 3 when the transfer changed values (cut them, found\n"
           "                          no number or no date, ...), as its report tells\n"
           "  --dry-run               do everything but write: open both files, link the fields,\n"
           "                          read every record and tell what would change, leaving every\n"
           "                          file as it was (outputs, the files beside them, settings)\n"
           "  --no-sync               do not wait for the disk to hold OUTPUT before it counts its\n"
           "                          records or takes its name: quicker, for files a script can\n"
           "                          make again; a power cut may leave them incomplete\n"
           "  --date-order ORDER      the order of the dates INPUT holds: mdy, dmy, ymd, or system\n"
           "                          (WIN.INI's iDate, else the locale's) (default: system)\n"
           "  --century NN            the century of two-digit years (default: the one in effect,\n"
           "                          as the Date Format dialog shows it)\n"
           "  --header, --no-header   a delimited text's first line holds the field names, or not\n"
           "  --separator S           what separates a delimited text's values: comma, semicolon,\n"
           "                          tab, dot, pipe or one character\n"
           "  --delimiter D           what encloses them: quote, none or one character\n"
           "  --charset SET           the text's character set: ansi (Windows 1252), dos (code\n"
           "                          page 850), utf8 or utf16 (a byte order mark tells it\n"
           "                          whatever is chosen)\n"
           "  --decimal-comma         the text's numbers have a comma before their decimals\n"
           "                          (1.234,56), as it is read and as it is written\n"
           "                          The text options apply to each side that is a text file; one\n"
           "                          left out keeps the file's saved layout or the dialog's preset.\n"
           "  -h, --help              show this text\n"
           "  -V, --version           show the version\n"
           "\n"
           "A conversion's messages and report go to standard error, with a progress line when it\n"
           "is a terminal. Exit status: 0 when every record was transferred, 1 when the transfer\n"
           "failed or was interrupted, 2 for a command line that cannot be run, 3 with --strict\n"
           "when every record was transferred and values were changed.\n";
}
