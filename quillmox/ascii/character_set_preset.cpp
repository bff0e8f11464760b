/*
 * Tells a text file's character set from its first bytes. A byte order mark decides first, then
 * whether the bytes beyond ASCII form UTF-8 characters. When neither tells anything, the result is
 * 0 and presetCharacterSet goes by the locale; an empty or unreadable file ends there too.
 */
#include "quillmox/ascii/character_set_preset.h"

#include "platform/file/descriptor_io.h"
#include "platform/file/file_system.h"
#include "platform/file/open_file.h"
#include "quillmox/ascii/ascii_options.h"
#include "quillmox/ascii/code_page_converter.h"
#include "quillmox/ascii/text_file.h"
#include "quillmox/ascii/utf16_text.h"

#include <fcntl.h>
#include <langinfo.h>

#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kLongestUtf8Character = 4;

// nl_langinfo answers for the locale set with setlocale, which is "C" until the program sets one.
bool localeIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

std::int32_t characterSetOfMark(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark))
        return kCodePageUtf8;
    if (bytes.starts_with(kUtf16LittleMark) || bytes.starts_with(kUtf16BigMark))
        return kCodePageUtf16;
    return 0;
}

std::int32_t characterSetOfBytes(std::string_view bytes, bool whole) {
    // The mark goes first: the bytes FF FE are no UTF-8 and would come out below as Windows ANSI.
    if (const std::int32_t marked = characterSetOfMark(bytes))
        return marked;
    bool beyondAscii = false;
    for (std::size_t at = 0; at < bytes.size();) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        beyondAscii = true;
        const std::size_t length = utf8CharacterBytes(bytes.substr(at));
        if (length == 1) {
            // A character the end of the bytes looked at cut off is no fault of the file's.
            return !whole && bytes.size() - at < kLongestUtf8Character ? kCodePageUtf8 : kCodePageWindowsAnsi;
        }
        at += length;
    }
    // Plain ASCII reads the same either way, so 0 leaves the choice to the caller.
    return beyondAscii ? kCodePageUtf8 : 0;
}

std::int32_t characterSetOfMark(const char* fileName) {
    // Room for the UTF-8 mark, the longest of the three.
    char start[kByteOrderMark.size()] = {};
    const int file = openDescriptor(fileName, O_RDONLY, FileKind::regular);
    if (file < 0)
        return 0;
    const std::int64_t got = readAllAt(file, start, sizeof start, 0);
    closeDescriptor(file);
    return got > 0 ? characterSetOfMark(std::string_view(start, static_cast<std::size_t>(got))) : 0;
}

std::int32_t presetCharacterSet(const char* fileName) {
    std::int32_t told = 0;
    const int file = openDescriptor(fileName, O_RDONLY, FileKind::regular);
    if (file >= 0) {
        const std::unique_ptr<char[]> bytes(new char[kPresetScanLength]);
        const std::int64_t got = readAllAt(file, bytes.get(), kPresetScanLength, 0);
        closeDescriptor(file);
        // A full buffer counts as cut off, even when the file ends exactly there.
        if (got > 0)
            told = characterSetOfBytes(std::string_view(bytes.get(), static_cast<std::size_t>(got)),
                                       static_cast<std::size_t>(got) < kPresetScanLength);
    }
    if (told != 0)
        return told;
    return localeIsUtf8() ? kCodePageUtf8 : kCodePageWindowsAnsi;
}
