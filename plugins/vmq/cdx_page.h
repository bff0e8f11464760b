// The pages of a compound index's trees (cdx_format.h), decoded into entries and encoded back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vmq {

// A key as its tag holds it, exactly the key length, with the record number it stands for.
struct CdxEntry {
    std::string key;
    std::uint32_t record = 0;
};

// Negative, zero or positive as the first entry comes before, is or comes after the second: by key
// bytes, then by record number. Inline: merging and checking trees compares entries by the million.
inline int compareCdxEntries(std::string_view key, std::uint32_t record, std::string_view otherKey,
                             std::uint32_t otherRecord) {
    if (const int order = key.compare(otherKey); order != 0)
        return order < 0 ? -1 : 1;
    return record < otherRecord ? -1 : record > otherRecord ? 1 : 0;
}

// A page's entries, their keys side by side (each the tag's key length) so that a page is searched
// without going elsewhere in memory. An interior page holds, for each child page, the last entry
// below it and the child.
struct CdxPage {
    bool leaf = true;
    bool root = false;
    std::uint32_t left = 0;  // kCdxNoPage for none
    std::uint32_t right = 0;
    std::uint32_t keyLength = 0;
    std::vector<char> keys;
    std::vector<std::uint32_t> records;
    std::vector<std::uint32_t> children;  // interior pages
    // Leaves: each entry's duplicate and trailing byte counts (cdxCountsOf) where whoever filled the
    // page had them, so that encoding need not find them again; else empty.
    std::vector<std::uint16_t> counts;

    std::size_t size() const { return records.size(); }
    std::string_view key(std::size_t at) const { return {keys.data() + at * keyLength, keyLength}; }
    void add(std::string_view key, std::uint32_t record, std::uint32_t child = 0);
    void clear();
    // The place of the first entry not before this one.
    std::size_t lowerBound(std::string_view key, std::uint32_t record) const;
};

// How a leaf packs each entry's record number and its duplicate and trailing byte counts.
struct CdxPacking {
    std::uint32_t countBits = 0;  // of each count
    std::uint32_t recordBits = 0;
    std::uint32_t entryBytes = 0;
};
// The narrowest packing that holds the key length and the greatest record number.
CdxPacking packingFor(std::uint32_t keyLength, std::uint32_t greatestRecord);

// How a key is stored in a leaf after the key before it (empty for the first): without the bytes it
// shares with that key (duplicate, the low byte) and its trailing fillers (trail, the high byte),
// never more together than the key.
std::uint16_t cdxCountsOf(std::string_view previous, std::string_view key, char filler);
// The bytes a key so stored takes.
constexpr std::uint32_t cdxStoredBytes(std::uint32_t keyLength, std::uint16_t counts) {
    return keyLength - (counts & 0xFFu) - (counts >> 8u);
}
// The entries of an interior page of keys of this length.
std::uint32_t cdxInteriorCapacity(std::uint32_t keyLength);

// Decodes a page of a tree whose keys have keyLength bytes and are filled out with filler; false for
// one that does not hold together (counts, sizes or packing past the page).
bool decodeCdxPage(const unsigned char* bytes, std::uint32_t keyLength, char filler, CdxPage& page);
// Encodes a page into kCdxPageSize bytes; false, the bytes not to be written, when its entries do
// not fit.
bool encodeCdxPage(const CdxPage& page, char filler, unsigned char* bytes);

}  // namespace vmq
