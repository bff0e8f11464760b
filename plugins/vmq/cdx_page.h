// The pages of a compound index's trees (cdx_format.h), decoded into entries and encoded back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vmq {

// A key as its tag holds it, exactly the key length, with the record number it stands for; in an
// interior page, the last entry below the child page.
struct CdxEntry {
    std::string key;
    std::uint32_t record = 0;
    std::uint32_t child = 0;  // interior pages: the page below
};

// Entries are ordered by key bytes, then by record number.
int compareCdxEntries(const CdxEntry& a, const CdxEntry& b);

struct CdxPage {
    bool leaf = true;
    bool root = false;
    std::uint32_t left = 0;  // kCdxNoPage for none
    std::uint32_t right = 0;
    std::vector<CdxEntry> entries;
};

// How a leaf packs each entry's record number and its duplicate and trailing byte counts.
struct CdxPacking {
    std::uint32_t countBits = 0;  // of each count
    std::uint32_t recordBits = 0;
    std::uint32_t entryBytes = 0;
};
// The narrowest packing that holds the key length and the greatest record number.
CdxPacking packingFor(std::uint32_t keyLength, std::uint32_t greatestRecord);

// Decodes a page of a tree whose keys have keyLength bytes and are filled out with filler; false for
// one that does not hold together (counts, sizes or packing past the page).
bool decodeCdxPage(const unsigned char* bytes, std::uint32_t keyLength, char filler, CdxPage& page);
// The bytes a leaf's entries take after its fixed part, so that it fits when they are at most
// kCdxLeafRoom; an interior page fits cdxInteriorCapacity entries.
std::uint32_t cdxLeafBytes(const std::vector<CdxEntry>& entries, std::uint32_t keyLength, char filler);
std::uint32_t cdxInteriorCapacity(std::uint32_t keyLength);
// Encodes a page that fits into kCdxPageSize bytes.
void encodeCdxPage(const CdxPage& page, std::uint32_t keyLength, char filler, unsigned char* bytes);

}  // namespace vmq
