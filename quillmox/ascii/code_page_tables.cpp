/*
 * Builds, for a single-byte code page, a table of what iconv makes of each high byte in UTF-8, and
 * keeps a second descriptor open for the way back. CodePageTables::of builds the tables on the
 * first request and hands out the same ones afterwards. The way back is filled as characters are
 * asked for: lookUp has convertOne ask iconv and stores the answer, so these const methods do
 * write to the tables. appendUtf8 and decodeUtf8 turn a character's number into UTF-8 and back.
 */
#include "quillmox/ascii/code_page_tables.h"

#include "quillmox/ascii/ascii_options.h"
#include "quillmox/ascii/code_page_converter.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <string>

namespace {

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

constexpr std::int32_t kCodePageLatin1 = 28591;
constexpr std::int32_t kCodePageMacintosh = 10000;
constexpr unsigned kFirstHighByte = 0x80;
constexpr std::uint32_t kFirstSurrogate = 0xD800;
constexpr std::uint32_t kLastSurrogate = 0xDFFF;
constexpr std::uint32_t kLastCharacter = 0x10FFFF;

// What iconv makes of the bytes, each byte given room for what a table holds: false when it
// refuses them (errno EILSEQ: no such character, or EINVAL: the start of a longer one), or when it
// holds part of its result back until the end.
bool convertAlone(iconv_t cd, std::string_view in, std::string& out) {
    // Drops whatever state an earlier call left, such as one that ended in a refusal.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.resize(in.size() * kEncodedCharacterRoom + kEncodedCharacterRoom);
    // iconv takes a pointer to non-const input, though it only reads the bytes.
    char* input = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* output = out.data();
    std::size_t outLeft = out.size();
    // errno stays as iconv set it, for build to tell the refusals apart. The output still has its
    // full room then, so it holds a result only when true is returned.
    if (iconv(cd, &input, &inLeft, &output, &outLeft) == static_cast<std::size_t>(-1))
        return false;
    const std::size_t made = out.size() - outLeft;
    // What the end of the text brings out was held back for what might have followed.
    iconv(cd, nullptr, nullptr, &output, &outLeft);
    if (out.size() - outLeft != made) {
        // iconv itself reports no error here; with EINVAL build turns the code page down, as it
        // does for the start of a longer character.
        errno = EINVAL;
        return false;
    }
    out.resize(made);
    return true;
}

}  // namespace

std::string iconvName(std::int32_t codePage) {
    switch (codePage) {
    case kCodePageUtf8: return "UTF-8";
    case kCodePageLatin1: return "ISO-8859-1";
    case kCodePageMacintosh: return "MACINTOSH";
    default: return "CP" + std::to_string(codePage);
    }
}

// For 0x20AC the lead is 0xE0 | 2, the next byte 0x80 | 0x02 and the last 0x80 | 0x2C: E2 82 AC.
// The last byte is made alike for each longer form, after the branches.
void appendUtf8(std::string& out, std::uint32_t character) {
    if (character < 0x80) {
        out += static_cast<char>(character);
        return;
    }
    if (character < 0x800) {
        out += static_cast<char>(0xC0 | character >> 6);
    } else if (character < 0x10000) {
        out += static_cast<char>(0xE0 | character >> 12);
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | character >> 18);
        out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (character & 0x3F));
}

Utf8Decoded decodeUtf8(std::string_view text) {
    const std::size_t bytes = utf8CharacterBytes(text);
    if (bytes == 1)
        return {1, 0};
    // Indexed by the character's length in bytes: the bits of the lead byte that belong to its
    // value.
    constexpr unsigned kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
    constexpr unsigned kContinuationBits = 0x3F;
    constexpr unsigned kBitsPerContinuation = 6;
    // E2 82 AC starts as 2, becomes 0x82 with the second byte and 0x20AC with the third.
    std::uint32_t character = static_cast<unsigned char>(text[0]) & kLeadBits[bytes];
    for (std::size_t i = 1; i < bytes; ++i)
        character = character << kBitsPerContinuation | (static_cast<unsigned char>(text[i]) & kContinuationBits);
    // The fewest bytes a character of each length stands for: a longer form is none.
    constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // E0 80 80 gives 0, below the 0x800 that three bytes start at, and F4 90 80 80 gives 0x110000,
    // past the last character. The length is still returned, so that a caller replaces the whole
    // sequence at once.
    if (character < kLeast[bytes] || (character >= kFirstSurrogate && character <= kLastSurrogate) ||
        character > kLastCharacter)
        return {bytes, 0};
    return {bytes, character};
}

const CodePageTables* CodePageTables::of(std::int32_t codePage) {
    // Built once for each code page asked for; one without tables is remembered as none.
    static std::map<std::int32_t, std::unique_ptr<CodePageTables>> built;
    const auto found = built.find(codePage);
    // A null entry counts as found, so a code page without tables is not tried again.
    if (found != built.end())
        return found->second.get();
    // The constructor is private, which std::make_unique could not call.
    std::unique_ptr<CodePageTables> tables(new CodePageTables);
    if (!tables->build(codePage))
        tables.reset();
    return built.emplace(codePage, std::move(tables)).first->second.get();
}

CodePageTables::~CodePageTables() {
    if (toCodePage_ != nullptr)
        iconv_close(static_cast<iconv_t>(toCodePage_));
}

bool CodePageTables::build(std::int32_t codePage) {
    if (codePage == kCodePageUtf8)
        return false;
    const std::string name = iconvName(codePage);
    const iconv_t toUtf8 = iconv_open("UTF-8", name.c_str());
    if (toUtf8 == kNoDescriptor)
        return false;
    // Closes the descriptor on every return below; it is needed only while the table is built.
    const std::unique_ptr<void, int (*)(iconv_t)> closing(toUtf8, iconv_close);
    // ASCII's bytes stay as they are.
    std::string ascii;
    for (unsigned byte = 1; byte < kFirstHighByte; ++byte)
        ascii += static_cast<char>(byte);
    std::string converted;
    // Callers leave bytes below 0x80 unconverted, which is right only for a code page that gives 1
    // to 0x7F back unchanged.
    if (!convertAlone(toUtf8, ascii, converted) || converted != ascii)
        return false;
    for (unsigned byte = kFirstHighByte; byte < utf8_.size(); ++byte) {
        const char in = static_cast<char>(byte);
        if (!convertAlone(toUtf8, std::string_view(&in, 1), converted)) {
            // A byte of no character; any other refusal is the start of a longer one.
            if (errno == EILSEQ)
                continue;
            return false;
        }
        if (converted.empty() || converted.size() > kEncodedCharacterRoom)
            return false;
        EncodedCharacter& character = utf8_[byte];
        character.size = static_cast<std::uint8_t>(converted.size());
        converted.copy(character.bytes.data(), converted.size());
        // convertToUtf8 sizes its room by this, so it must cover the longest entry.
        longestUtf8_ = std::max(longestUtf8_, converted.size());
    }
    toCodePage_ = iconv_open(name.c_str(), "UTF-8");
    if (toCodePage_ == kNoDescriptor) {
        // The destructor closes whatever is not null, and iconv_open's failure value is no
        // descriptor to close.
        toCodePage_ = nullptr;
        return false;
    }
    return true;
}

// A refusal, an empty result and one too long for an entry each leave size 0, which reads as a
// character the code page lacks.
EncodedCharacter CodePageTables::convertOne(std::uint32_t character) const {
    std::string in;
    appendUtf8(in, character);
    EncodedCharacter bytes;
    std::string converted;
    if (convertAlone(static_cast<iconv_t>(toCodePage_), in, converted) && !converted.empty() &&
        converted.size() <= kEncodedCharacterRoom) {
        bytes.size = static_cast<std::uint8_t>(converted.size());
        converted.copy(bytes.bytes.data(), converted.size());
    }
    return bytes;
}

const EncodedCharacter& CodePageTables::lookUp(std::uint32_t character) const {
    if (character < kLowCharacters) {
        Reverse& low = low_[character];
        low.bytes = convertOne(character);
        // Tells a character already asked for from one not yet looked up; size 0 alone could mean
        // either.
        low.known = true;
        return low.bytes;
    }
    const auto found = high_.find(character);
    if (found != high_.end())
        return found->second;
    // An unordered_map keeps its elements in place when it grows, so references returned earlier
    // stay valid.
    return high_.emplace(character, convertOne(character)).first->second;
}
