/*
 * Converts text between code pages through one iconv descriptor, which convertBetween opens and
 * which stays in use for each text until the next call or destruction. A null descriptor means
 * texts pass unchanged, and so do pure ASCII texts. Other texts are converted into the scratch
 * string and swapped back. The UTF-8 helpers at the end count and cut by the same character widths
 * the conversion uses to skip bad input.
 */
#include "quillmox/ascii/code_page_converter.h"

#include "quillmox/ascii/ascii_options.h"
#include "quillmox/ascii/delimited_record.h"
#include "quillmox/driver/driver_abi.h"
#include "quillmox/driver/value_notes.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace {

// iconv_open reports failure as -1, whereas descriptor_ marks none with null, so the two must not
// be mixed.
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

constexpr std::int32_t kCodePageLatin1 = 28591;
constexpr std::int32_t kCodePageMacintosh = 10000;

// iconv's name of a Windows code page number; a table may be in any of them.
std::string iconvName(std::int32_t codePage) {
    switch (codePage) {
    case kCodePageUtf8: return "UTF-8";
    case kCodePageLatin1: return "ISO-8859-1";
    case kCodePageMacintosh: return "MACINTOSH";
    default: return "CP" + std::to_string(codePage);
    }
}

bool continuesCharacter(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::size_t utf8CharacterBytes(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 1;
    // Checked before the loop, which would otherwise read past the end of a character cut short.
    if (length > text.size())
        return 1;
    // E2 82 41 gives 1, not 3, so the 41 after the broken start is still read as a character of
    // its own.
    for (std::size_t i = 1; i < length; ++i)
        if (!continuesCharacter(static_cast<unsigned char>(text[i])))
            return 1;
    return length;
}

namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

CodePageConverter::~CodePageConverter() { close(); }

void CodePageConverter::close() {
    if (descriptor_ != nullptr)
        iconv_close(static_cast<iconv_t>(descriptor_));
    descriptor_ = nullptr;
}

void CodePageConverter::convertBetween(std::int32_t from, std::int32_t to) {
    // Closing first leaves no old conversion in force when the pages are equal or the opening
    // fails.
    close();
    if (from == to)
        return;
    // iconv_open takes the target first, then the source.
    iconv_t opened = iconv_open(iconvName(to).c_str(), iconvName(from).c_str());
    // Without the system's conversion tables the bytes pass as they are.
    if (opened != kNoDescriptor)
        descriptor_ = opened;
    fromUtf8_ = from == kCodePageUtf8;
}

bool CodePageConverter::changes(std::string_view text) const { return descriptor_ != nullptr && !isAscii(text); }

void CodePageConverter::convertText(std::string& text, std::string& scratch) {
    if (!changes(text))
        return;
    const auto cd = static_cast<iconv_t>(descriptor_);
    // Returns the descriptor to its initial state, as an earlier text may have left it in another.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    scratch.resize(text.size() * 3 + 4);  // a byte of 1252 or 850 takes at most three in UTF-8
    char* in = text.data();
    std::size_t inLeft = text.size();
    char* out = scratch.data();
    std::size_t outLeft = scratch.size();
    bool lacking = false;
    // Doubles the room for the converted bytes, keeping those converted so far.
    const auto grow = [&] {
        // Taken before the resize, which may move the buffer and leave out dangling.
        const std::size_t used = static_cast<std::size_t>(out - scratch.data());
        scratch.resize(scratch.size() * 2);
        out = scratch.data() + used;
        outLeft = scratch.size() - used;
    };
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1))
            break;
        // iconv has advanced both pointers past what it converted, so the next call resumes there.
        if (errno == E2BIG) {
            grow();
            continue;
        }
        // A character the target lacks, or bytes that are none: one "?" for them.
        const std::size_t skipped = fromUtf8_ ? utf8CharacterBytes(std::string_view(in, inLeft)) : 1;
        in += skipped;
        inLeft -= skipped;
        if (outLeft == 0)
            grow();
        *out++ = kLackingCharacter;
        --outLeft;
        lacking = true;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    scratch.resize(static_cast<std::size_t>(out - scratch.data()));
    // The caller's scratch receives the old text's buffer, whose room a later call can reuse.
    text.swap(scratch);
    if (lacking)
        noteValueChange(kValueCharacterLacking);
}

std::size_t utf8Length(std::string_view text) {
    std::size_t characters = 0;
    // Each step is at least one byte, so the loop ends even on invalid text.
    for (std::size_t at = 0; at < text.size(); at += utf8CharacterBytes(text.substr(at)))
        ++characters;
    return characters;
}

// For "aé€", a count of 2 gives 1 + 2 = 3 bytes; a count past the end gives the whole size.
std::size_t utf8Prefix(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t characters = 0; at < text.size() && characters < count; ++characters)
        at += utf8CharacterBytes(text.substr(at));
    return at;
}
