// Pages of a key file. A key file is a B+ tree of fixed-size pages:
//   page 0   header: mark "VMQKEY", version, key length, key kind, root page;
//   page 1+  nodes: a leaf holds entries (key bytes, record number) in order and links to its
//            neighbours; an inner node holds child pages and, between them, the first entry of each
//            child but the first.
// Entries are ordered by key (by kind: text by bytes, integer by the leading decimal number, real by
// value) and then by record number, so equal keys stay apart and every entry is unique.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vmq {

constexpr std::uint32_t kKeyPageSize = 4096;
constexpr char kKeyFileMark[6] = {'V', 'M', 'Q', 'K', 'E', 'Y'};
constexpr std::uint16_t kKeyFileVersion = 2;  // 2: keys of date fields ordered as dates
constexpr std::uint32_t kKeyNodeHeaderSize = 12;
constexpr std::uint32_t kMaxKeyLength = 254;

struct KeyEntry {
    std::string key;  // exactly the key length, zero-filled
    std::uint32_t record = 0;
};

struct KeyNode {
    bool leaf = true;
    std::uint32_t nextLeaf = 0;  // leaves: 0 for none
    std::uint32_t previousLeaf = 0;
    std::vector<KeyEntry> entries;
    std::vector<std::uint32_t> children;  // inner nodes: entries.size() + 1 pages
};

struct KeyHeader {
    std::uint16_t version = kKeyFileVersion;
    std::uint16_t keyLength = 0;
    std::uint16_t keyKind = 0;
    std::uint32_t root = 1;
};

// Entries that fit one page.
std::uint32_t nodeCapacity(bool leaf, std::uint32_t keyLength);
void encodeHeader(const KeyHeader& header, unsigned char* page);
// False when the page has no key file mark; version and sizes are then not looked at.
bool decodeHeader(const unsigned char* page, KeyHeader& header);
void encodeNode(const KeyNode& node, std::uint32_t keyLength, unsigned char* page);
// False for a page that does not hold together (counts past the page, child pages out of range).
bool decodeNode(const unsigned char* page, std::uint32_t keyLength, std::uint32_t pageCount, KeyNode& node);

// Negative, zero or positive as a is before, equal to or after b, keys by kind then record numbers.
int compareEntries(const KeyEntry& a, const KeyEntry& b, std::int16_t kind);
// The key part alone.
int compareKeyTexts(const std::string& a, const std::string& b, std::int16_t kind);

}  // namespace vmq
