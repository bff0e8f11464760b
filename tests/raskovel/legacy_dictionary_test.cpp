// Length-prefixed texts, structure file names and their place in the data set's folder.
#include "raskovel/legacy_dictionary.h"
#include "raskovel/structure_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PascalCase {
    std::string field;  // the whole field, length byte first
    // Counts the text bytes after the length byte, so a field takes capacity + 1 bytes: 5 for the
    // six-byte fields below.
    int capacity;
    std::string expected;  // the whole field after the conversion
};

// The text moves one byte left over its length byte, and the terminator lands where the last
// character stood: 3, ABCxy becomes ABC, 0, xy. An empty text only has its first byte set to zero.
TEST(PascalToCString, ConvertsInPlaceWithinTheField) {
    // Each literal is split after its length byte because a hex escape takes in every hex digit
    // that follows, and A, B and C are hex digits. The explicit size 6 keeps embedded zeros in the
    // string.
    const PascalCase cases[] = {
        {std::string("\x03"
                     "ABCxy",
                     6),
         5, std::string("ABC\0xy", 6)},
        {std::string("\x00"
                     "ABCxy",
                     6),
         5, std::string("\0ABCxy", 6)},
        {std::string("\x80"
                     "ABCxy",
                     6),
         5, std::string("\0ABCxy", 6)},  // 128 or more: empty
        {std::string("\xFF"
                     "ABCxy",
                     6),
         5, std::string("\0ABCxy", 6)},
        {std::string("\x05"
                     "ABCDE",
                     6),
         5, std::string("ABCDE\0", 6)},  // a full field
        {std::string("\x7F"
                     "ABCDE",
                     6),
         5, std::string("ABCDE\0", 6)},  // beyond the field: cut to it
    };
    for (const PascalCase& c : cases) {
        std::string field = c.field + "#";  // the byte after the field must stay
        pascalToCString(field.data(), c.capacity);
        // String equality does not stop at a zero, so the bytes left behind the terminator and the
        // guard byte are compared too.
        EXPECT_EQ(field, c.expected + "#")
            << "length byte " << static_cast<int>(static_cast<unsigned char>(c.field[0]));
    }
}

// The base name keeps at most eight characters, counted after the drive or folder: CUSTOMERS is
// cut to CUSTOMER, while ORDERS12 just fits. The dot in DATA.OLD belongs to the folder, so X
// counts as having no extension.
TEST(StructureFileName, CutsTheBaseAndReplacesTheExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"CUSTOMERS.DAT", "CUSTOMER.N5X"},  {"A.DAT", "A.N5X"},
        {"  LINES.DAT", "LINES.N5X"},       {"NOEXT", "NOEXT.N5X"},
        {"C:ORDERS.DAT", "C:ORDERS.N5X"},   {"C:\\DATA\\ORDERS12.DAT", "C:\\DATA\\ORDERS12.N5X"},
        {"DATA.OLD\\X", "DATA.OLD\\X.N5X"}, {"ABCDEFGHIJ", "ABCDEFGH.N5X"},
    };
    for (const auto& [entry, expected] : cases) {
        EXPECT_EQ(structureFileName(entry), expected) << entry;
    }
}

TEST(FolderRelativeName, KeepsNamesInsideTheFolder) {
    const std::pair<const char*, const char*> inside[] = {
        {"A.N5X", "A.N5X"},          {"C:A.N5X", "A.N5X"},  {"SUB\\A.N5X", "SUB/A.N5X"}, {"C:SUB\\A.N5X", "SUB/A.N5X"},
        {"SUB\\..\\A.N5X", "A.N5X"}, {".\\A.N5X", "A.N5X"},
    };
    for (const auto& [name, expected] : inside) {
        std::string relative;
        EXPECT_TRUE(folderRelativeName(name, relative)) << name;
        EXPECT_EQ(relative, expected) << name;
    }
    // Rooted names, with or without a drive, must be refused, as must the empty name.
    // SUB\..\..\A.N5X goes down one level and up two, so it ends above the folder.
    const char* outside[] = {"\\A.N5X", "/A.N5X", "C:\\A.N5X", "..\\A.N5X", "../A.N5X", "SUB\\..\\..\\A.N5X", ""};
    for (const char* name : outside) {
        std::string relative;
        EXPECT_FALSE(folderRelativeName(name, relative)) << name;
    }
}

}  // namespace
