#include "quillmox/ascii/side_files.h"

#include "platform/file/file_system.h"
#include "platform/text/ascii_text.h"
#include "quillmox/ascii/delimited_record.h"
#include "quillmox/ascii/file_messages.h"
#include "quillmox/ascii/text_file.h"

#include <cerrno>
#include <strings.h>
#include <sys/stat.h>

namespace {

// Enough of one format-file line to find its items in.
constexpr std::size_t kFormatLineLimit = 64;
constexpr std::size_t kFormatItemCount = 3;
constexpr char kDecimalCommaMark = ',';  // after the code page: the text's numbers have a decimal comma

bool exists(const std::string& name) {
    struct stat status {};
    return statusOf(name, status);
}

// Opens an existing side file for reading; unreadable after the message when it cannot be opened.
SideFileStatus openForReading(const std::string& name, TextFile& file) {
    if (!exists(name))
        return SideFileStatus::missing;
    if (!file.open(name.c_str(), TextFile::Mode::readOnly)) {
        showCannotOpen(name.c_str());
        return SideFileStatus::unreadable;
    }
    return SideFileStatus::read;
}

// Replaces the side file's contents as a text output's are replaced (TextFile::setAside), so that a full
// disk or a stop leaves the old contents or the whole new ones; a write that fails is shown. A side
// file that holds these contents already is left as it is: a conversion from a script saves its
// layout every time, and a file replaced costs the disk more than one read.
bool replaceContents(const std::string& name, const std::string& contents) {
    std::string held;
    if (readWholeFile(name, held) && held == withLineEnds(contents))
        return true;
    TextFile file;
    if (!file.open(name.c_str(), TextFile::Mode::readWrite)) {
        showCannotOpen(name.c_str());
        return false;
    }
    if (!file.setAside(true) || !file.append(contents) || !file.release()) {
        showWriteError(name.c_str(), errno);
        return false;
    }
    return true;
}

}  // namespace

std::string sideFileName(const char* textFileName, const char* extension) {
    std::string name(textFileName);
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name + extension;
}

StructureLine parseStructureLine(std::string_view line) {
    line = line.substr(0, kStructureLineLimit);
    StructureLine result;
    std::string* words[] = {&result.name, &result.lengthWord, &result.typeWord};
    const std::size_t limits[] = {kStructureNameLimit, kStructureLengthWordLimit, kStructureTypeWordLimit};
    std::size_t position = 0;
    for (std::size_t i = 0; i < 3; ++i)
        words[i]->assign(nextWord(line, position).substr(0, limits[i]));
    return result;
}

std::uint16_t structureLength(std::string_view lengthWord) {
    lengthWord = trimBlanks(lengthWord);
    if (!lengthWord.empty() && lengthWord.front() == '+')
        lengthWord = trimBlanks(lengthWord.substr(1));
    std::uint32_t value = 0;
    for (char c : lengthWord) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > UINT16_MAX)
            return 0;
    }
    return static_cast<std::uint16_t>(value);
}

FixedFieldType fixedFieldType(std::string_view typeWord) {
    static const struct {
        const char* word;
        FixedFieldType type;
    } kTypeWords[] = {
        {"", FixedFieldType::character},      {"C", FixedFieldType::character},
        {"CHAR", FixedFieldType::character},  {"CHARACTER", FixedFieldType::character},
        {"N", FixedFieldType::numeric},       {"NUM", FixedFieldType::numeric},
        {"NUMERIC", FixedFieldType::numeric}, {"F", FixedFieldType::numeric},
        {"FLOAT", FixedFieldType::numeric},   {"D", FixedFieldType::date},
        {"DATE", FixedFieldType::date},       {"L", FixedFieldType::logical},
        {"LOGICAL", FixedFieldType::logical},
    };
    for (const auto& entry : kTypeWords)
        if (strcasecmp(std::string(typeWord).c_str(), entry.word) == 0)
            return entry.type;
    // Any other word: a character field when it holds CHAR (in capitals, anywhere), else a number.
    return typeWord.find(kCharacterTypeMark) != std::string_view::npos ? FixedFieldType::character
                                                                       : FixedFieldType::numeric;
}

SideFileStatus readStructureFile(const char* textFileName, std::vector<StructureLine>& lines) {
    TextFile file;
    SideFileStatus status = openForReading(sideFileName(textFileName, kStructureFileExtension), file);
    if (status != SideFileStatus::read)
        return status;
    std::string line;
    while (file.readLine(line, kStructureLineLimit))
        lines.push_back(parseStructureLine(line));
    return status;
}

bool writeStructureFile(const char* textFileName, const std::vector<StructureLine>& lines) {
    std::string contents;
    for (const StructureLine& line : lines) {
        contents += line.name;
        contents += ' ';
        contents += std::to_string(structureLength(line.lengthWord));
        contents += ' ';
        contents += line.typeWord;
        contents += '\n';
    }
    return replaceContents(sideFileName(textFileName, kStructureFileExtension), contents);
}

void parseFormatText(std::string_view bytes, FormatChoices& choices) {
    std::size_t position = 0;
    auto nextItem = [&]() -> int {
        while (position < bytes.size() && isWhiteSpace(bytes[position]))
            ++position;
        return position < bytes.size() ? static_cast<unsigned char>(bytes[position++]) : -1;
    };
    // The number is written as one digit; reading one keeps a digit separator from joining it.
    int first = nextItem();
    if (first < 0)
        return;
    if (first >= '0' && first <= '9') {
        choices.characterFieldsOnly = first != '0' ? 1 : 0;
    } else {
        --position;
    }
    // The separator follows the digit at once; a Tab there is the separator, not white space.
    int separator = position < bytes.size() && bytes[position] == '\t' ? bytes[position++] : nextItem();
    if (separator < 0)
        return;
    choices.separator = static_cast<char>(separator);
    int delimiter = nextItem();
    if (delimiter < 0)
        return;
    choices.delimiter = static_cast<char>(delimiter);
    int header = nextItem();
    if (header < '0' || header > '9')
        return;
    choices.firstLineNames = header != '0' ? 1 : 0;
    std::int32_t codePage = 0;
    for (; position < bytes.size() && bytes[position] >= '0' && bytes[position] <= '9' && codePage < kCodePageUtf8;
         ++position)
        codePage = codePage * 10 + (bytes[position] - '0');
    choices.codePage = isKnownCodePage(codePage) ? codePage : kCodePageWindowsAnsi;
    choices.decimalComma = nextItem() == kDecimalCommaMark ? 1 : 0;
}

SideFileStatus readFormatFile(const char* textFileName, FormatChoices& choices) {
    TextFile file;
    SideFileStatus status = openForReading(sideFileName(textFileName, kFormatFileExtension), file);
    if (status != SideFileStatus::read)
        return status;
    // Collect enough of the file to hold the three items; line ends read as white space.
    std::string bytes;
    std::string line;
    std::size_t items = 0;
    while (items < kFormatItemCount && file.readLine(line, kFormatLineLimit)) {
        for (char c : line)
            items += isWhiteSpace(c) ? 0 : 1;
        bytes += line;
        bytes += '\n';
    }
    parseFormatText(bytes, choices);
    return status;
}

bool writeFormatFile(const char* textFileName, const FormatChoices& choices) {
    std::string contents;
    contents += choices.characterFieldsOnly != 0 ? '1' : '0';
    contents += choices.separator;
    contents += choices.delimiter;
    if (choices.firstLineNames != 0 || choices.codePage != kCodePageWindowsAnsi || choices.decimalComma != 0) {
        contents += choices.firstLineNames != 0 ? '1' : '0';
        contents += std::to_string(choices.codePage);
        if (choices.decimalComma != 0)
            contents += kDecimalCommaMark;
    }
    return replaceContents(sideFileName(textFileName, kFormatFileExtension), contents);
}
