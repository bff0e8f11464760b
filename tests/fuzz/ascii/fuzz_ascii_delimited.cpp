// Delimited records: reading stays in bounds and always ends, and every record written without a
// noted change reads back as written.
#include "platform/text/ascii_text.h"
#include "quillmox/ascii/delimited_record.h"
#include "quillmox/driver/value_notes.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The context is the counter given to the scope below; only the number of notes matters, not what
// they say.
void countNote(void* context, std::int32_t) { ++*static_cast<int*>(context); }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const DelimitedFormat format{static_cast<char>(data[0]), static_cast<char>(data[1])};
    // Gives 1 to 8 fields: a byte of 7 makes 8, and 8 makes 1 again.
    const std::size_t fieldCount = 1 + data[2] % 8;
    const bool enclosed = (data[3] & 1) != 0 && format.delimiter != 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);

    int notes = 0;
    ValueNoteScope scope(countNote, &notes);
    TextSource source(text);
    std::vector<std::string> values(fieldCount);
    std::size_t records = 0;
    while (readDelimitedRecord(source, format, values)) {
        // A record must use up at least one byte, so more records than bytes means the reader no
        // longer advances. Aborting turns that endless loop into a reported failure.
        if (++records > text.size())
            std::abort();
        if (values.size() != fieldCount)
            std::abort();
        for (const std::string& value : values)
            if (value.size() > kMaxValueLength)
                std::abort();

        // The options dialog refuses these formats.
        if (format.separator == format.delimiter || isLineEnd(format.separator) || isLineEnd(format.delimiter))
            continue;
        // Notes made while reading are dropped, so the test below sees only those from writing.
        notes = 0;
        std::string written;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                written += format.separator;
            appendDelimitedValue(written, values[i], enclosed, format);
        }
        // A note means writing had to change a value, so the record need not read back the same.
        if (notes != 0)
            continue;
        if (countDelimitedValues(written, format) != fieldCount)
            std::abort();
        std::vector<std::string> back = splitDelimited(written, fieldCount, format);
        // Blanks around a value are not expected to survive, so the comparison is with the trimmed
        // value.
        for (std::size_t i = 0; i < values.size(); ++i)
            if (back[i] != trimBlanks(values[i]))
                std::abort();
    }
    return 0;
}
