// Delimited lines: splitting and counting stay in bounds, and every set of values that the check
// passes reads back as written.
#include "quillmox/ascii/delimited_record.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const DelimitedFormat format{static_cast<char>(data[0]), static_cast<char>(data[1])};
    const std::size_t fieldCount = 1 + data[2] % 8;
    const bool enclosed = (data[3] & 1) != 0 && format.delimiter != 0;
    std::string_view line(reinterpret_cast<const char*>(data) + 4, size - 4);

    std::size_t count = countDelimitedValues(line, format);
    if (count == 0 || count > line.size() + 1) std::abort();
    std::vector<std::string> values = splitDelimited(line, fieldCount, format);
    if (values.size() != fieldCount) std::abort();
    for (const std::string& value : values)
        if (value.size() > kMaxValueLength) std::abort();

    std::string written;
    bool roundTrips = true;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) written += format.separator;
        appendDelimitedValue(written, values[i], enclosed, format);
        roundTrips = roundTrips && delimitedValueRoundTrips(values[i], enclosed, format);
    }
    if (!roundTrips) return 0;
    if (countDelimitedValues(written, format) != fieldCount) std::abort();
    std::vector<std::string> back = splitDelimited(written, fieldCount, format);
    for (std::size_t i = 0; i < values.size(); ++i)
        if (back[i] != trimBlanks(values[i])) std::abort();
    return 0;
}
