#include "plugins/vmq/cdx_page.h"

#include "plugins/vmq/byte_order.h"
#include "plugins/vmq/cdx_format.h"

#include <algorithm>
#include <cstring>

namespace vmq {
namespace {

std::uint32_t bitWidth(std::uint64_t value) {
    std::uint32_t bits = 0;
    while (value != 0) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

std::uint32_t trailingFillers(const std::string& key, char filler) {
    std::uint32_t count = 0;
    for (auto at = key.rbegin(); at != key.rend() && *at == filler; ++at)
        ++count;
    return count;
}

std::uint32_t sharedBytes(const std::string& a, const std::string& b) {
    std::uint32_t count = 0;
    while (count < a.size() && count < b.size() && a[count] == b[count])
        ++count;
    return count;
}

// The counts of one leaf entry: the bytes it shares with the key before it and its trailing fillers,
// never more together than the key.
struct Counts {
    std::uint32_t duplicate = 0;
    std::uint32_t trail = 0;
};
Counts countsOf(const std::string* previous, const std::string& key, char filler) {
    Counts counts;
    counts.trail = trailingFillers(key, filler);
    const auto keyLength = static_cast<std::uint32_t>(key.size());
    if (previous != nullptr)
        counts.duplicate = std::min(sharedBytes(*previous, key), keyLength - counts.trail);
    return counts;
}

std::uint32_t greatestRecord(const std::vector<CdxEntry>& entries) {
    std::uint32_t greatest = 0;
    for (const CdxEntry& entry : entries)
        greatest = std::max(greatest, entry.record);
    return greatest;
}

bool decodeLeaf(const unsigned char* bytes, std::uint32_t keyLength, char filler, std::uint32_t count, CdxPage& page) {
    const std::uint32_t recordMask = getLittle32(bytes + kCdxRecordMaskOffset);
    const std::uint32_t duplicateMask = bytes[kCdxDuplicateMaskOffset];
    const std::uint32_t trailMask = bytes[kCdxTrailMaskOffset];
    const std::uint32_t recordBits = bytes[kCdxRecordBitsOffset];
    const std::uint32_t duplicateBits = bytes[kCdxDuplicateBitsOffset];
    const std::uint32_t entryBytes = bytes[kCdxEntryBytesOffset];
    if (entryBytes == 0 || entryBytes > kCdxMaxEntryBytes || recordBits > 32 ||
        recordBits + duplicateBits + bytes[kCdxTrailBitsOffset] > entryBytes * 8 || count * entryBytes > kCdxLeafRoom)
        return false;
    // Keys are stored from the end of the page down towards the packed entries.
    std::uint32_t keysStart = kCdxPageSize;
    const std::uint32_t entriesEnd = kCdxLeafEntriesOffset + count * entryBytes;
    page.entries.resize(count);
    for (std::uint32_t at = 0; at < count; ++at) {
        std::uint64_t packed = 0;
        for (std::uint32_t byte = entryBytes; byte-- > 0;)
            packed = packed << 8 | bytes[kCdxLeafEntriesOffset + at * entryBytes + byte];
        CdxEntry& entry = page.entries[at];
        entry.record = static_cast<std::uint32_t>(packed & recordMask);
        const auto duplicate = static_cast<std::uint32_t>(packed >> recordBits & duplicateMask);
        const auto trail = static_cast<std::uint32_t>(packed >> (recordBits + duplicateBits) & trailMask);
        if (duplicate + trail > keyLength || (at == 0 && duplicate != 0))
            return false;
        const std::uint32_t stored = keyLength - duplicate - trail;
        if (stored > keysStart - entriesEnd)
            return false;
        keysStart -= stored;
        entry.key.reserve(keyLength);
        if (at > 0)
            entry.key.assign(page.entries[at - 1].key, 0, duplicate);
        entry.key.append(reinterpret_cast<const char*>(bytes + keysStart), stored);
        entry.key.append(trail, filler);
    }
    return true;
}

bool decodeInterior(const unsigned char* bytes, std::uint32_t keyLength, std::uint32_t count, CdxPage& page) {
    if (count == 0 || count > cdxInteriorCapacity(keyLength))
        return false;
    page.entries.resize(count);
    for (std::uint32_t at = 0; at < count; ++at) {
        const unsigned char* entry =
            bytes + kCdxInteriorEntriesOffset + std::size_t{at} * (keyLength + kCdxInteriorNumbersSize);
        page.entries[at].key.assign(reinterpret_cast<const char*>(entry), keyLength);
        page.entries[at].record = getBig32(entry + keyLength);
        page.entries[at].child = getBig32(entry + keyLength + 4);
    }
    return true;
}

void encodeLeaf(const CdxPage& page, std::uint32_t keyLength, char filler, unsigned char* bytes) {
    const CdxPacking packing = packingFor(keyLength, greatestRecord(page.entries));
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
    const std::string* previous = nullptr;
    for (std::size_t at = 0; at < page.entries.size(); ++at) {
        const CdxEntry& entry = page.entries[at];
        const Counts counts = countsOf(previous, entry.key, filler);
        const std::uint32_t stored = keyLength - counts.duplicate - counts.trail;
        keysStart -= stored;
        std::memcpy(bytes + keysStart, entry.key.data() + counts.duplicate, stored);
        const std::uint64_t packed = entry.record | std::uint64_t{counts.duplicate} << packing.recordBits |
                                     std::uint64_t{counts.trail} << (packing.recordBits + packing.countBits);
        for (std::uint32_t byte = 0; byte < packing.entryBytes; ++byte)
            bytes[kCdxLeafEntriesOffset + at * packing.entryBytes + byte] =
                static_cast<unsigned char>(packed >> (8 * byte));
        previous = &entry.key;
    }
    const std::uint32_t used =
        kCdxLeafEntriesOffset + static_cast<std::uint32_t>(page.entries.size()) * packing.entryBytes;
    putLittle16(bytes + kCdxFreeSpaceOffset, static_cast<std::uint16_t>(keysStart - used));
}

}  // namespace

int compareCdxEntries(const CdxEntry& a, const CdxEntry& b) {
    if (int order = a.key.compare(b.key); order != 0)
        return order < 0 ? -1 : 1;
    return a.record < b.record ? -1 : a.record > b.record ? 1 : 0;
}

CdxPacking packingFor(std::uint32_t keyLength, std::uint32_t greatestRecord) {
    CdxPacking packing;
    packing.countBits = bitWidth(keyLength);
    const std::uint32_t recordBits = std::max<std::uint32_t>(bitWidth(greatestRecord), 1);
    packing.entryBytes = std::max(kCdxMinEntryBytes, (recordBits + 2 * packing.countBits + 7) / 8);
    packing.recordBits = std::min<std::uint32_t>(packing.entryBytes * 8 - 2 * packing.countBits, 32);
    return packing;
}

std::uint32_t cdxInteriorCapacity(std::uint32_t keyLength) {
    return (kCdxPageSize - kCdxInteriorEntriesOffset) / (keyLength + kCdxInteriorNumbersSize);
}

std::uint32_t cdxLeafBytes(const std::vector<CdxEntry>& entries, std::uint32_t keyLength, char filler) {
    const CdxPacking packing = packingFor(keyLength, greatestRecord(entries));
    std::uint32_t bytes = 0;
    const std::string* previous = nullptr;
    for (const CdxEntry& entry : entries) {
        const Counts counts = countsOf(previous, entry.key, filler);
        bytes += packing.entryBytes + keyLength - counts.duplicate - counts.trail;
        previous = &entry.key;
    }
    return bytes;
}

bool decodeCdxPage(const unsigned char* bytes, std::uint32_t keyLength, char filler, CdxPage& page) {
    const std::uint16_t attributes = getLittle16(bytes + kCdxAttributesOffset);
    if ((attributes & ~(kCdxRootPage | kCdxLeafPage)) != 0 || keyLength == 0 || keyLength > kCdxMaxKeyLength)
        return false;
    page.leaf = (attributes & kCdxLeafPage) != 0;
    page.root = (attributes & kCdxRootPage) != 0;
    page.left = getLittle32(bytes + kCdxLeftOffset);
    page.right = getLittle32(bytes + kCdxRightOffset);
    const std::uint32_t count = getLittle16(bytes + kCdxKeyCountOffset);
    return page.leaf ? decodeLeaf(bytes, keyLength, filler, count, page)
                     : decodeInterior(bytes, keyLength, count, page);
}

void encodeCdxPage(const CdxPage& page, std::uint32_t keyLength, char filler, unsigned char* bytes) {
    std::memset(bytes, 0, kCdxPageSize);
    putLittle16(bytes + kCdxAttributesOffset,
                static_cast<std::uint16_t>((page.leaf ? kCdxLeafPage : 0) | (page.root ? kCdxRootPage : 0)));
    putLittle16(bytes + kCdxKeyCountOffset, static_cast<std::uint16_t>(page.entries.size()));
    putLittle32(bytes + kCdxLeftOffset, page.left);
    putLittle32(bytes + kCdxRightOffset, page.right);
    if (page.leaf) {
        encodeLeaf(page, keyLength, filler, bytes);
        return;
    }
    for (std::size_t at = 0; at < page.entries.size(); ++at) {
        unsigned char* entry = bytes + kCdxInteriorEntriesOffset + at * (keyLength + kCdxInteriorNumbersSize);
        std::memcpy(entry, page.entries[at].key.data(), keyLength);
        putBig32(entry + keyLength, page.entries[at].record);
        putBig32(entry + keyLength + 4, page.entries[at].child);
    }
}

}  // namespace vmq
