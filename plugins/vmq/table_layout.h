// A table's layout: where each field lies in the stored record and in the record buffer the engine
// holds. The two differ where the text form is wider than the stored form: a date (8 stored, 10 in the
// buffer, room for 12/31/1993) and a memo reference (always 10 digits in the buffer, whatever the
// file stores). The header value the engine keeps for a table is a handle to its layout.
//
// After the fields' texts the buffer holds the record as it is stored (its stored image), and a bit
// for each field that says whether the image holds the field's value: set by a read for every field
// (but an autoincrement one, which a new record does not take), by CopyStoredValue for the field it
// copies, and cleared by the engine's blank record. A write stores the image's bytes for each field
// whose bit is set and whose text is still what those bytes read as, so that a value read, or copied
// from another table, is stored as it was: zero bytes, nulls, milliseconds and all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vmq {

enum class FieldKind {
    Character,
    Numeric,
    Date,
    Logical,
    Memo,
    BinaryMemo,
    Integer,    // Visual FoxPro I; level 7 I and +
    Double,     // Visual FoxPro B; level 7 O
    Currency,   // Visual FoxPro Y
    DateTime,   // Visual FoxPro T; level 7 @
    VarChar,    // Visual FoxPro V and Q: shorter values hold their length in the last byte
    Blob,       // G, P, W, dBASE B: the empty text; the buffer holds the memo reference as 10 digits
    NullFlags,  // Visual FoxPro _NullFlags: never shown to the engine
    Other,      // a type the driver does not know: its stored bytes are its text
};

// How a field's stored bytes become its text, as its type flags tell.
enum class TextKind {
    Character,
    Numeric,
    Date,
    Logical,
    Integer,
    Double,
    Currency,
    DateTime,
    VarChar,
    Blob,
    Unknown,  // a type the driver does not know: the stored bytes, noted
    Untouched
};
struct FieldLayout {
    std::string name;
    char typeLetter = 'C';
    FieldKind kind = FieldKind::Other;
    std::uint32_t typeFlags = 0;
    TextKind textKind = TextKind::Untouched;  // textKindOf(typeFlags)
    std::uint32_t fileOffset = 0;
    std::uint32_t fileWidth = 0;
    std::uint32_t bufferOffset = 0;
    std::uint32_t bufferWidth = 0;  // the length the engine is told
    std::uint8_t decimals = 0;
    bool keyed = false;
    bool nullable = false;               // Visual FoxPro: has a null bit
    std::uint32_t nullBit = 0;           // its bit in _NullFlags
    std::uint32_t lengthBit = 0;         // a VarChar's bit in _NullFlags: set when the value is shorter
    bool autoIncrement = false;          // Visual FoxPro I, level 7 +: numbered by the table at each append
    bool sortable = false;               // level 7's binary form: big-endian, the sign bit inverted (I, +, O, @)
    std::uint32_t descriptorOffset = 0;  // where its descriptor lies in the header

    bool operator==(const FieldLayout&) const = default;
};

// Fields next to each other in the stored record and in the buffer whose bytes pass between the two
// as they are (but for a zero byte, stored as a blank): character, numeric and logical fields and a
// date's digits. roomAfter is the buffer's room after the last field's bytes, a date's two blanks.
struct TextRun {
    std::uint32_t fileOffset = 0;
    std::uint32_t bufferOffset = 0;
    std::uint32_t width = 0;
    std::uint32_t roomAfter = 0;

    bool operator==(const TextRun&) const = default;
};

struct TableLayout {
    std::uint8_t version = 0;
    bool visualFox = false;
    bool level7 = false;
    std::uint8_t flags = 0;           // header byte 28
    std::uint8_t languageDriver = 0;  // header byte 29
    const FieldLayout* nullFlags() const;
    // The header bytes after the first 32, up to the first record: a table emptied keeps them.
    std::vector<unsigned char> descriptorBytes;
    std::uint32_t headerLength = 0;  // the first record starts here
    std::uint32_t fileRecordLength = 0;
    std::uint32_t textRecordLength = 0;    // the deleted mark and the fields' texts
    std::uint32_t bufferRecordLength = 0;  // the texts, the stored image and its bits
    std::uint32_t imageOffset() const { return textRecordLength; }
    std::uint32_t storedBitsOffset() const { return textRecordLength + fileRecordLength; }
    std::vector<FieldLayout> fields;
    // The whole record as runs of text bytes when every field is one of those kinds and none may
    // hold a null; else empty, and the record is converted field by field.
    std::vector<TextRun> textRuns;
    // The stored bits of a record as read or written, a bit for each field: every field's image is
    // its value but an autoincrement field's, which the table numbers.
    std::vector<unsigned char> storedBits;

    bool operator==(const TableLayout&) const = default;
};

// Registers a layout and returns its handle (1 and up); an equal layout keeps its handle.
std::uint32_t registerLayout(const TableLayout& layout);
// The layout of a handle, or null.
const TableLayout* findLayout(std::uint32_t handle);

}  // namespace vmq
