// Text tables and their side files from arbitrary bytes: a text file, a structure file and a format
// file are written from the input, then opened, read to the end and appended to.
//
// Input: options byte (bit 0 fixed length, bit 1 character fields only, bit 2 with a structure file,
// bit 3 a header line, bits 4 and 5 the text's character set, bits 6 and 7 the values' code page),
// separator, delimiter, the structure file's share of the rest (of 256), then the bytes.
#include "quillmox/ascii/ascii_table.h"
#include "quillmox/ascii/code_page_converter.h"
#include "quillmox/ascii/delimited_record.h"
#include "quillmox/ascii/side_files.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const ScratchFolder& folder() {
    static const ScratchFolder scratch;
    return scratch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const std::string text = folder().file("in.txt");
    std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    std::size_t structureSize = rest.size() * data[3] / 256;
    std::string_view structure = rest.substr(0, structureSize);
    std::string_view body = rest.substr(structureSize);

    writeFile(text, body);
    ::unlink(sideFileName(text.c_str(), kStructureFileExtension).c_str());
    if (data[0] & 4)
        writeFile(sideFileName(text.c_str(), kStructureFileExtension), structure);
    writeFile(sideFileName(text.c_str(), kFormatFileExtension), structure);

    FormatChoices choices;
    readFormatFile(text.c_str(), choices);
    std::vector<StructureLine> lines;
    readStructureFile(text.c_str(), lines);
    for (const StructureLine& line : lines) {
        if (line.name.size() > kStructureNameLimit || line.lengthWord.size() > kStructureLengthWordLimit ||
            line.typeWord.size() > kStructureTypeWordLimit)
            std::abort();
    }

    const std::int32_t codePages[] = {kCodePageWindowsAnsi, kCodePageDos, kCodePageUtf8, 437};
    AsciiOptions options{static_cast<std::int16_t>(data[0] & 1),
                         static_cast<std::int16_t>((data[0] >> 1) & 1),
                         static_cast<char>(data[1]),
                         static_cast<char>(data[2]),
                         static_cast<std::int16_t>((data[0] >> 3) & 1),
                         codePages[(data[0] >> 4) & 3]};
    AsciiTable table(text.c_str(), options);
    const std::int32_t valueCodePage = codePages[(data[0] >> 6) & 3];
    table.useValueCodePage(valueCodePage);
    // A value's length in the characters of its code page, as the fields' lengths count them.
    const bool sameCodePage = valueCodePage == table.textCodePage();
    auto length = [&](const char* value) {
        return valueCodePage == kCodePageUtf8 ? utf8Length(value) : std::strlen(value);
    };
    std::uint32_t records = 0;
    for (bool more = table.firstRecord(); more; more = table.nextRecord()) {
        if (++records > table.recordCount())
            std::abort();
        for (bool field = table.firstField(); field; field = table.nextField()) {
            char name[kAsciiMaxFieldNameLength + 1];
            char picture[kAsciiMaxPictureLength + 1];
            FieldDescriptor descriptor{};
            descriptor.name = name;
            descriptor.picture = picture;
            table.getFieldDescriptor(&descriptor);
            const char* value = table.fieldText();
            if (value == nullptr)
                std::abort();
            if (std::strlen(value) > kUtf8MostBytes * kMaxValueLength)
                std::abort();
            if (!sameCodePage)
                continue;
            std::size_t limit = options.layout == kLayoutFixedLength ? descriptor.length : kMaxValueLength;
            if (length(value) > limit)
                std::abort();
            // A delimited value never exceeds the length measured for its field.
            if (options.layout == kLayoutDelimited && length(value) > descriptor.length)
                std::abort();
        }
    }
    if (table.fieldCount() > 0 && records != table.recordCount())
        std::abort();
    table.writeRecord();
    return 0;
}
