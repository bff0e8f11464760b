/*
 * Translates between the 512 bytes of an index page and a CdxPage, which keeps its keys at full
 * length side by side, with record numbers and children in parallel arrays. Decoding checks every
 * count and width against the page before it copies, and encoding refuses a page whose entries do
 * not fit. Both settle the common head first and then part ways for leaves and interior pages.
 * Leaf encoding rests on packingFor for the widths and cdxCountsOf for the bytes each key can
 * leave out. The order of the entries is not checked here.
 */
#include "plugins/vmq/cdx_page.h"

#include "plugins/vmq/byte_order.h"
#include "plugins/vmq/cdx_format.h"

#include <algorithm>
#include <cstring>

namespace vmq {
namespace {

// Gives 0 for 0 and 4 for 10, the number of bits up to the highest one set.
std::uint32_t bitWidth(std::uint64_t value) {
    std::uint32_t bits = 0;
    while (value != 0) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

bool decodeLeaf(const unsigned char* bytes, char filler, std::uint32_t count, CdxPage& page) {
    const std::uint32_t keyLength = page.keyLength;
    const std::uint32_t recordMask = getLittle32(bytes + kCdxRecordMaskOffset);
    const std::uint32_t duplicateMask = bytes[kCdxDuplicateMaskOffset];
    const std::uint32_t trailMask = bytes[kCdxTrailMaskOffset];
    const std::uint32_t recordBits = bytes[kCdxRecordBitsOffset];
    const std::uint32_t duplicateBits = bytes[kCdxDuplicateBitsOffset];
    const std::uint32_t entryBytes = bytes[kCdxEntryBytesOffset];
    // These bounds keep a packed entry within 64 bits and the shifts below defined. They also keep
    // the entries on the page: at 3 bytes each, 162 fit in the 488 bytes of room.
    if (entryBytes == 0 || entryBytes > kCdxMaxEntryBytes || recordBits > 32 || recordBits + duplicateBits >= 64 ||
        recordBits + duplicateBits + bytes[kCdxTrailBitsOffset] > entryBytes * 8 || count * entryBytes > kCdxLeafRoom)
        return false;
    // Keys are stored from the end of the page down towards the packed entries.
    std::uint32_t keysStart = kCdxPageSize;
    const std::uint32_t entriesEnd = kCdxLeafEntriesOffset + count * entryBytes;
    page.keys.resize(std::size_t{count} * keyLength);
    page.records.resize(count);
    for (std::uint32_t at = 0; at < count; ++at) {
        std::uint64_t packed = 0;
        for (std::uint32_t byte = entryBytes; byte-- > 0;)
            packed = packed << 8 | bytes[kCdxLeafEntriesOffset + at * entryBytes + byte];
        page.records[at] = static_cast<std::uint32_t>(packed & recordMask);
        const auto duplicate = static_cast<std::uint32_t>(packed >> recordBits & duplicateMask);
        const auto trail = static_cast<std::uint32_t>(packed >> (recordBits + duplicateBits) & trailMask);
        // The first key has no predecessor, so a shared prefix there would be copied from before
        // the buffer. The sum is checked so that the subtraction below cannot wrap.
        if (duplicate + trail > keyLength || (at == 0 && duplicate != 0))
            return false;
        const std::uint32_t stored = keyLength - duplicate - trail;
        // keysStart never falls below entriesEnd, so this difference cannot wrap, and stored key
        // bytes never overlap the packed entries.
        if (stored > keysStart - entriesEnd)
            return false;
        keysStart -= stored;
        char* key = page.keys.data() + std::size_t{at} * keyLength;
        // The key before is already expanded in page.keys, so its prefix can be copied directly.
        // With length 10, "SMYTHE" after "SMITH" has duplicate 2, trail 4 and the 4 stored bytes
        // "YTHE".
        if (duplicate > 0)
            std::memcpy(key, key - keyLength, duplicate);
        std::memcpy(key + duplicate, bytes + keysStart, stored);
        std::memset(key + duplicate + stored, filler, trail);
    }
    return true;
}

bool decodeInterior(const unsigned char* bytes, std::uint32_t count, CdxPage& page) {
    const std::uint32_t keyLength = page.keyLength;
    // An interior page without entries would lead to no child, so it is refused, while an empty
    // leaf is allowed.
    if (count == 0 || count > cdxInteriorCapacity(keyLength))
        return false;
    for (std::uint32_t at = 0; at < count; ++at) {
        const unsigned char* entry =
            bytes + kCdxInteriorEntriesOffset + std::size_t{at} * (keyLength + kCdxInteriorNumbersSize);
        page.add({reinterpret_cast<const char*>(entry), keyLength}, getBig32(entry + keyLength),
                 getBig32(entry + keyLength + 4));
    }
    return true;
}

bool encodeLeaf(const CdxPage& page, char filler, unsigned char* bytes) {
    const std::uint32_t keyLength = page.keyLength;
    const std::uint32_t greatest =
        page.records.empty() ? 0 : *std::max_element(page.records.begin(), page.records.end());
    // The widths come from the greatest record number on this page alone. A leaf filled with a
    // greater number in mind still fits, because entryBytes never shrinks as that number grows.
    const CdxPacking packing = packingFor(keyLength, greatest);
    const std::uint64_t used = kCdxLeafEntriesOffset + std::uint64_t{packing.entryBytes} * page.size();
    const std::uint32_t countMask = (1u << packing.countBits) - 1;
    const std::uint32_t recordMask = packing.recordBits >= 32
                                         ? 0xFFFFFFFFu
                                         : static_cast<std::uint32_t>((std::uint64_t{1} << packing.recordBits) - 1);
    putLittle32(bytes + kCdxRecordMaskOffset, recordMask);
    bytes[kCdxDuplicateMaskOffset] = static_cast<unsigned char>(countMask);
    bytes[kCdxTrailMaskOffset] = static_cast<unsigned char>(countMask);
    bytes[kCdxRecordBitsOffset] = static_cast<unsigned char>(packing.recordBits);
    bytes[kCdxDuplicateBitsOffset] = static_cast<unsigned char>(packing.countBits);
    bytes[kCdxTrailBitsOffset] = static_cast<unsigned char>(packing.countBits);
    bytes[kCdxEntryBytesOffset] = static_cast<unsigned char>(packing.entryBytes);
    std::uint32_t keysStart = kCdxPageSize;
    std::string_view previous;
    // Ready counts are used only when there is one for each entry; otherwise they are worked out
    // from the keys. Whoever changes a key without changing the number of entries must therefore
    // renew or clear the counts.
    const bool counted = page.counts.size() == page.size();
    for (std::size_t at = 0; at < page.size(); ++at) {
        const std::string_view key = page.key(at);
        const std::uint16_t counts = counted ? page.counts[at] : cdxCountsOf(previous, key, filler);
        const std::uint32_t duplicate = counts & 0xFFu;
        const std::uint32_t trail = counts >> 8u;
        const std::uint32_t stored = cdxStoredBytes(keyLength, counts);
        // Room for all packed entries is set aside before the first key is placed. Passing this
        // test also shows that used lies within the page, so the entry bytes written below do too.
        if (keysStart < used + stored)
            return false;
        keysStart -= stored;
        std::memcpy(bytes + keysStart, key.data() + duplicate, stored);
        // The record number takes the lowest bits, then duplicate, then trail. With 16 record bits
        // and 4 count bits, record 5, duplicate 2 and trail 4 give 0x420005, stored as 05 00 42.
        const std::uint64_t packed = page.records[at] | std::uint64_t{duplicate} << packing.recordBits |
                                     std::uint64_t{trail} << (packing.recordBits + packing.countBits);
        for (std::uint32_t byte = 0; byte < packing.entryBytes; ++byte)
            bytes[kCdxLeafEntriesOffset + at * packing.entryBytes + byte] =
                static_cast<unsigned char>(packed >> (8 * byte));
        previous = key;
    }
    if (used > keysStart)
        return false;
    putLittle16(bytes + kCdxFreeSpaceOffset, static_cast<std::uint16_t>(keysStart - used));
    return true;
}

}  // namespace

// The key must be exactly keyLength bytes, as keys are found by position. leaf must be set
// beforehand, since it decides whether the child is kept. counts is not extended.
void CdxPage::add(std::string_view key, std::uint32_t record, std::uint32_t child) {
    keys.insert(keys.end(), key.begin(), key.end());
    records.push_back(record);
    if (!leaf)
        children.push_back(child);
}

void CdxPage::clear() {
    keys.clear();
    records.clear();
    children.clear();
    counts.clear();
}

// Finds the first entry not below the given one, or size() when all are below. Entries before low
// are known to be smaller and those from high on are not, which holds only if the page is already
// in compareCdxEntries order.
std::size_t CdxPage::lowerBound(std::string_view key, std::uint32_t record) const {
    std::size_t low = 0;
    std::size_t high = size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (compareCdxEntries(this->key(middle), records[middle], key, record) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

CdxPacking packingFor(std::uint32_t keyLength, std::uint32_t greatestRecord) {
    CdxPacking packing;
    packing.countBits = bitWidth(keyLength);
    const std::uint32_t recordBits = std::max<std::uint32_t>(bitWidth(greatestRecord), 1);
    // Bits left over from rounding up to whole bytes go to the record number. For key length 10
    // and greatest record 1000, 10 + 2 * 4 bits need 3 bytes, leaving 16 record bits; record 65536
    // needs 17, so entries grow to 4 bytes with 24. The cap at 32 matches what decodeLeaf accepts.
    packing.entryBytes = std::max(kCdxMinEntryBytes, (recordBits + 2 * packing.countBits + 7) / 8);
    packing.recordBits = std::min<std::uint32_t>(packing.entryBytes * 8 - 2 * packing.countBits, 32);
    return packing;
}

// Trailing filler is counted first and the shared prefix stops before it, so the two never
// overlap. A key "AB" with two blanks, following itself, gives trail 2 and shared 2 (0x0202) and
// stores nothing. The shared count is in the low byte, the trail in the high one.
std::uint16_t cdxCountsOf(std::string_view previous, std::string_view key, char filler) {
    std::size_t end = key.size();
    while (end > 0 && key[end - 1] == filler)
        --end;
    std::size_t shared = 0;
    const std::size_t most = std::min(previous.size(), end);
    while (shared < most && previous[shared] == key[shared])
        ++shared;
    return static_cast<std::uint16_t>(shared | (key.size() - end) << 8u);
}

// Key length 10 allows 500 / 18 = 27 entries, and the longest key, 240, still allows 2, so an
// interior page can always branch.
std::uint32_t cdxInteriorCapacity(std::uint32_t keyLength) {
    return (kCdxPageSize - kCdxInteriorEntriesOffset) / (keyLength + kCdxInteriorNumbersSize);
}

bool decodeCdxPage(const unsigned char* bytes, std::uint32_t keyLength, char filler, CdxPage& page) {
    const std::uint16_t attributes = getLittle16(bytes + kCdxAttributesOffset);
    if ((attributes & ~(kCdxRootPage | kCdxLeafPage)) != 0 || keyLength == 0 || keyLength > kCdxMaxKeyLength)
        return false;
    // decodeInterior appends, so entries of an earlier use must go first. A refusal after this
    // point leaves the page partly filled.
    page.clear();
    page.keyLength = keyLength;
    page.leaf = (attributes & kCdxLeafPage) != 0;
    page.root = (attributes & kCdxRootPage) != 0;
    page.left = getLittle32(bytes + kCdxLeftOffset);
    page.right = getLittle32(bytes + kCdxRightOffset);
    const std::uint32_t count = getLittle16(bytes + kCdxKeyCountOffset);
    return page.leaf ? decodeLeaf(bytes, filler, count, page) : decodeInterior(bytes, count, page);
}

bool encodeCdxPage(const CdxPage& page, char filler, unsigned char* bytes) {
    // Clearing keeps old buffer contents out of the gaps on the page. When encoding returns false,
    // the buffer may hold part of a page and is not to be written.
    std::memset(bytes, 0, kCdxPageSize);
    putLittle16(bytes + kCdxAttributesOffset,
                static_cast<std::uint16_t>((page.leaf ? kCdxLeafPage : 0) | (page.root ? kCdxRootPage : 0)));
    putLittle16(bytes + kCdxKeyCountOffset, static_cast<std::uint16_t>(page.size()));
    putLittle32(bytes + kCdxLeftOffset, page.left);
    putLittle32(bytes + kCdxRightOffset, page.right);
    if (page.leaf)
        return encodeLeaf(page, filler, bytes);
    const std::uint32_t keyLength = page.keyLength;
    // Checked before copying, because one entry too many would run past the end of the buffer.
    if (page.size() > cdxInteriorCapacity(keyLength))
        return false;
    for (std::size_t at = 0; at < page.size(); ++at) {
        unsigned char* entry = bytes + kCdxInteriorEntriesOffset + at * (keyLength + kCdxInteriorNumbersSize);
        std::memcpy(entry, page.key(at).data(), keyLength);
        putBig32(entry + keyLength, page.records[at]);
        putBig32(entry + keyLength + 4, page.children[at]);
    }
    return true;
}

}  // namespace vmq
