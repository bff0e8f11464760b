// The two side files beside a text file: the structure file (".asf"), one line "NAME LENGTH TYPE"
// per field of a fixed-length file, and the format file (".asd"), the three delimited-format
// choices last saved for the file.
//
// Readers test that the side file exists first and never create one. Opening failures show
// "Cannot Open File: %s." with the side file's name.
#pragma once

#include "quillmox/ascii/ascii_options.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr const char* kStructureFileExtension = ".asf";
constexpr const char* kFormatFileExtension = ".asd";

// Reading limits of a structure line and its words; longer ones are cut to them.
constexpr std::size_t kStructureLineLimit = 199;
constexpr std::size_t kStructureNameLimit = 99;
constexpr std::size_t kStructureLengthWordLimit = 19;
constexpr std::size_t kStructureTypeWordLimit = 29;

// The kinds of fixed-length field, by their type words: C, CHAR or CHARACTER; N, NUM, NUMERIC, F or
// FLOAT; D or DATE; L or LOGICAL, in any letter case. An empty word is a character field. Any other
// word is a character field when it holds kCharacterTypeMark, else a numeric one.
enum class FixedFieldType { character, numeric, date, logical };
constexpr std::string_view kCharacterTypeMark = "CHAR";

enum class SideFileStatus {
    missing,     // no such side file
    unreadable,  // it exists but cannot be opened; the message has been shown
    read,
};

struct StructureLine {
    std::string name;
    std::string lengthWord;
    std::string typeWord;
};

struct FormatChoices {
    std::int16_t characterFieldsOnly = 0;
    char separator = ',';
    char delimiter = '"';  // 0: none
    std::int16_t firstLineNames = 0;
    std::int32_t codePage = kCodePageWindowsAnsi;
    std::int16_t decimalComma = 0;
};

// The text file's name with everything from its last "." removed, followed by the extension.
std::string sideFileName(const char* textFileName, const char* extension);

// The words of one structure line (at most kStructureLineLimit characters of it are looked at).
StructureLine parseStructureLine(std::string_view line);
// The length word as a decimal number, blanks and a plus sign around it allowed: its leading digits;
// 0 when it has none or they make more than a 16-bit length.
std::uint16_t structureLength(std::string_view lengthWord);
FixedFieldType fixedFieldType(std::string_view typeWord);

SideFileStatus readStructureFile(const char* textFileName, std::vector<StructureLine>& lines);
// Replaces the structure file's contents with one line per entry: the name, the length word as a
// number, the type word. False (after its message) when it cannot be opened or written.
bool writeStructureFile(const char* textFileName, const std::vector<StructureLine>& lines);

// The choices in a format file's bytes (as read in text mode). An item the bytes end before keeps
// the value already in choices. After the three items of the format, a file may hold three more: the
// header line flag as one digit, the text's code page as a number, and a comma when its numbers have
// a decimal comma; they are written only when one differs from its default (no header line,
// kCodePageWindowsAnsi, a decimal point), so that a file without them reads as before. A code page
// that is none of the three known ones reads as the default.
void parseFormatText(std::string_view bytes, FormatChoices& choices);
SideFileStatus readFormatFile(const char* textFileName, FormatChoices& choices);
bool writeFormatFile(const char* textFileName, const FormatChoices& choices);
