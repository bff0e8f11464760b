/*
 * Converts a text in place from one code page to another. convertBetween picks the way once, by
 * the pair of code pages: a byte map, the tables into or out of UTF-8, or an iconv descriptor; the
 * mode it leaves tells convertText which of the private conversions to run. The table ways start
 * at the first byte beyond ASCII, and the ways that may change the length write into scratch and
 * swap it with the text. The free functions at the start and the end step through UTF-8 by one
 * shared rule of how many bytes a character takes.
 */
#include "quillmox/ascii/code_page_converter.h"

#include "contract/driver_contract.h"
#include "quillmox/ascii/ascii_options.h"
#include "quillmox/ascii/delimited_record.h"
#include "quillmox/driver/value_notes.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>

namespace {

// iconv_open fails with this value and not with null, which leaves null free to mean that
// descriptor_ holds nothing to close.
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

constexpr std::uint64_t kEveryByteHigh = 0x8080808080808080;
constexpr unsigned char kFirstHighByte = 0x80;
// Outside 0 to 255, so it is no byte's value; the map's entries are 16 bits wide to hold it beside
// them.
constexpr std::int16_t kLacking = -1;

bool continuesCharacter(unsigned char c) { return (c & 0xC0) == 0x80; }

bool isHigh(char c) { return static_cast<unsigned char>(c) >= kFirstHighByte; }

}  // namespace

// Masks eight bytes at a time down to their top bits. In "abcdé" followed by more text the byte
// 0xC3 is at 4: the lowest bit left is bit 39, and 39 / 8 gives 4.
std::size_t asciiPrefix(std::string_view text) {
    const char* const bytes = text.data();
    const std::size_t size = text.size();
    std::uint64_t word;
    // The first high byte of a word, which is little-endian here, is its lowest high bit's.
    const auto firstHigh = [](std::uint64_t high) { return static_cast<std::size_t>(std::countr_zero(high)) / 8; };
    if (std::endian::native == std::endian::little && size >= sizeof word) {
        std::size_t at = 0;
        for (; at + sizeof word <= size; at += sizeof word) {
            std::memcpy(&word, bytes + at, sizeof word);
            if (const std::uint64_t high = word & kEveryByteHigh; high != 0)
                return at + firstHigh(high);
        }
        // The last bytes, as the word that ends with them.
        if (at < size) {
            // This word overlaps bytes already found to be ASCII, which cannot give a false hit.
            // With 11 bytes the loop ends at 8 and the word covers 3 to 10. It needs the text to
            // hold at least one whole word, which the outer condition ensures.
            std::memcpy(&word, bytes + size - sizeof word, sizeof word);
            if (const std::uint64_t high = word & kEveryByteHigh; high != 0)
                return size - sizeof word + firstHigh(high);
        }
        return size;
    }
    // Texts shorter than a word, and any text on a big-endian machine, are looked at byte by byte.
    std::size_t at = 0;
    while (at < size && !isHigh(bytes[at]))
        ++at;
    return at;
}

std::size_t utf8CharacterBytes(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 1;
    // A character cut off by the end of the text counts as one byte, which also keeps the loop
    // below from reading past the end.
    if (length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i)
        if (!continuesCharacter(static_cast<unsigned char>(text[i])))
            return 1;
    return length;
}

CodePageConverter::~CodePageConverter() { close(); }

void CodePageConverter::close() {
    if (descriptor_ != nullptr)
        iconv_close(static_cast<iconv_t>(descriptor_));
    // Cleared so that the destructor, or another convertBetween, does not close the same
    // descriptor twice.
    descriptor_ = nullptr;
    mode_ = Mode::none;
}

void CodePageConverter::convertBetween(std::int32_t from, std::int32_t to) {
    // Closing comes first, as it also sets the mode to none: each return below that sets no mode
    // leaves a converter that changes nothing.
    close();
    if (from == to)
        return;
    fromUtf8_ = from == kCodePageUtf8;
    from_ = CodePageTables::of(from);
    to_ = CodePageTables::of(to);
    // When a byte cannot be mapped to a single byte, neither side is UTF-8, which has no tables,
    // so the choice falls through to iconv.
    if (from_ && to_ && mapBytes()) {
        mode_ = Mode::singleToSingle;
        return;
    }
    if (from_ && to == kCodePageUtf8) {
        mode_ = Mode::singleToUtf8;
        return;
    }
    if (fromUtf8_ && to_) {
        mode_ = Mode::utf8ToSingle;
        return;
    }
    // iconv_open takes the target's name first, then the source's.
    iconv_t opened = iconv_open(iconvName(to).c_str(), iconvName(from).c_str());
    // Without the system's conversion tables the bytes pass as they are.
    if (opened == kNoDescriptor)
        return;
    descriptor_ = opened;
    mode_ = Mode::byIconv;
}

// Goes from each high byte through its character in UTF-8 to the target's byte. The entries below
// 0x80 are not filled, since convertSingleBytes passes over those bytes.
bool CodePageConverter::mapBytes() {
    for (unsigned byte = kFirstHighByte; byte < byteMap_.size(); ++byte) {
        // Set before anything is looked up, so that no entry of an earlier pair of code pages
        // stays behind.
        byteMap_[byte] = kLacking;
        const EncodedCharacter& utf8 = from_->utf8Of(static_cast<unsigned char>(byte));
        if (utf8.size == 0)
            continue;
        const std::string_view text(utf8.bytes.data(), utf8.size);
        const Utf8Decoded character = decodeUtf8(text);
        // The byte stands for more than the one character decoded, which a map of single bytes
        // cannot express.
        if (character.bytes != text.size())
            return false;
        const EncodedCharacter& target = to_->bytesOf(character.character);
        if (target.size > 1)
            return false;
        // Without the cast a signed char would turn 0xFF into -1, which is kLacking.
        if (target.size == 1)
            byteMap_[byte] = static_cast<unsigned char>(target.bytes[0]);
    }
    return true;
}

void CodePageConverter::convertText(std::string& text, std::string& scratch) {
    const std::size_t start = asciiPrefix(text);
    if (start == text.size())
        return;
    bool lacking = false;
    switch (mode_) {
    case Mode::none: return;
    case Mode::singleToSingle: lacking = convertSingleBytes(text, start); break;
    case Mode::singleToUtf8: lacking = convertToUtf8(text, start, scratch); break;
    case Mode::utf8ToSingle: lacking = convertFromUtf8(text, start, scratch); break;
    case Mode::byIconv: lacking = convertByIconv(text, scratch); break;
    }
    // Noted once for the text, however many characters became "?".
    if (lacking)
        noteValueChange(kValueCharacterLacking);
}

// One byte replaces one byte, so the text keeps its length and needs no scratch.
bool CodePageConverter::convertSingleBytes(std::string& text, std::size_t start) const {
    bool lacking = false;
    for (std::size_t at = start; at < text.size(); ++at) {
        if (!isHigh(text[at]))
            continue;
        const std::int16_t mapped = byteMap_[static_cast<unsigned char>(text[at])];
        lacking = lacking || mapped == kLacking;
        text[at] = mapped == kLacking ? kLackingCharacter : static_cast<char>(mapped);
    }
    return lacking;
}

bool CodePageConverter::convertToUtf8(std::string& text, std::size_t start, std::string& scratch) const {
    // Room for every byte's longest character, and past it for the last copy, which copies a
    // table's entry whole.
    scratch.resize(start + (text.size() - start) * from_->longestUtf8() + kEncodedCharacterRoom);
    std::memcpy(scratch.data(), text.data(), start);
    char* out = scratch.data() + start;
    bool lacking = false;
    for (std::size_t at = start; at < text.size(); ++at) {
        const char c = text[at];
        // putEncoded stands before the "||" because it writes the character: the other way round,
        // nothing more would be written after the first lacking one.
        if (isHigh(c))
            lacking = putEncoded(out, from_->utf8Of(static_cast<unsigned char>(c))) || lacking;
        else
            *out++ = c;
    }
    scratch.resize(static_cast<std::size_t>(out - scratch.data()));
    // The text takes the new bytes, and scratch gets the old buffer, whose room the next
    // conversion can use again.
    text.swap(scratch);
    return lacking;
}

bool CodePageConverter::convertFromUtf8(std::string& text, std::size_t start, std::string& scratch) const {
    // A character of two bytes or more in UTF-8 is mostly one in the code page: room for the text,
    // made more where a character needs it, as a copy takes a table's entry whole.
    scratch.resize(text.size() + kEncodedCharacterRoom);
    std::memcpy(scratch.data(), text.data(), start);
    char* out = scratch.data() + start;
    bool lacking = false;
    const std::string_view in(text);
    for (std::size_t at = start; at < in.size();) {
        const char c = in[at];
        if (!isHigh(c)) {
            *out++ = c;
            ++at;
            continue;
        }
        // Growing may move the buffer, so the place reached is kept as an offset and out is set
        // anew from it.
        const std::size_t used = static_cast<std::size_t>(out - scratch.data());
        if (used + kEncodedCharacterRoom > scratch.size()) {
            scratch.resize(2 * scratch.size());
            out = scratch.data() + used;
        }
        // Bytes that make no character are one "?", as many as utf8CharacterBytes takes.
        const Utf8Decoded character = decodeUtf8(in.substr(at));
        // At least 1 even for bytes that make no character, so the loop moves on with every pass.
        at += character.bytes;
        if (character.character == 0) {
            *out++ = kLackingCharacter;
            lacking = true;
        } else {
            lacking = putEncoded(out, to_->bytesOf(character.character)) || lacking;
        }
    }
    scratch.resize(static_cast<std::size_t>(out - scratch.data()));
    text.swap(scratch);
    return lacking;
}

bool CodePageConverter::convertByIconv(std::string& text, std::string& scratch) {
    const auto cd = static_cast<iconv_t>(descriptor_);
    // Puts the descriptor, which serves one text after another, back into its initial state, so
    // that nothing left from the last text affects this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    scratch.resize(text.size() * 3 + 4);  // a byte of 1252 or 850 takes at most three in UTF-8
    char* in = text.data();
    std::size_t inLeft = text.size();
    char* out = scratch.data();
    std::size_t outLeft = scratch.size();
    bool lacking = false;
    // Doubles the room for the converted bytes, keeping those converted so far.
    const auto grow = [&] {
        const std::size_t used = static_cast<std::size_t>(out - scratch.data());
        scratch.resize(scratch.size() * 2);
        out = scratch.data() + used;
        outLeft = scratch.size() - used;
    };
    while (inLeft > 0) {
        // iconv moves in and out past what it has converted and lowers both counts, so the next
        // call resumes where this one stopped.
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1))
            break;
        // Only the room ran out: the input not yet converted is still at in, and the same call is
        // made again with more room.
        if (errno == E2BIG) {
            grow();
            continue;
        }
        // A character the target lacks, or bytes that are none: one "?" for them.
        const std::size_t skipped = fromUtf8_ ? utf8CharacterBytes(std::string_view(in, inLeft)) : 1;
        in += skipped;
        inLeft -= skipped;
        // iconv may have filled the room to its last byte before it refused the character, and the
        // "?" needs one.
        if (outLeft == 0)
            grow();
        *out++ = kLackingCharacter;
        --outLeft;
        lacking = true;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    scratch.resize(static_cast<std::size_t>(out - scratch.data()));
    text.swap(scratch);
    return lacking;
}

std::size_t utf8Length(std::string_view text) {
    // Mostly all of it is ASCII, as many characters as bytes.
    std::size_t at = asciiPrefix(text);
    std::size_t characters = at;
    // Each pass counts one character, whatever its bytes. For "aé" the prefix gives 1, then the
    // two bytes of "é" make it 2.
    for (; at < text.size(); ++characters)
        at += isHigh(text[at]) ? utf8CharacterBytes(text.substr(at)) : 1;
    return characters;
}

// Steps over whole characters, so a cut at the result splits none: "aéb" with a count of 2 gives 3
// bytes. A count beyond the text's characters gives its whole size.
std::size_t utf8Prefix(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t characters = 0; at < text.size() && characters < count; ++characters)
        at += utf8CharacterBytes(text.substr(at));
    return at;
}
