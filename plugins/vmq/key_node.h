// Pages of a key file. A key file is a B+ tree of fixed-size pages:
//   page 0   header, in two halves written in turn, so that a header not written whole leaves the
//            one before: each the mark "VMQKEY", version, key length, key kind, root page, the pages
//            the tree was written with, the records of its table it holds the keys of, its entries
//            and the number of its writing (the greater wins);
//   page 1+  nodes: a leaf holds entries (key bytes, record number) in order; an inner node holds
//            child pages and, between them, the first entry of each child but the first.
// Every page ends in a check sum of the rest, and a node page names its own number, so that a page
// not written whole, or one a tree does not own, is known. Pages are never rewritten while the
// header on disk reaches them (key_tree.h), so leaves carry no links to their neighbours.
// Entries are ordered by key (by kind: text by bytes, integer by the leading decimal number, real by
// value) and then by record number, so equal keys stay apart and every entry is unique.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vmq {

constexpr std::uint32_t kKeyPageSize = 4096;
constexpr char kKeyFileMark[6] = {'V', 'M', 'Q', 'K', 'E', 'Y'};
// 2: keys of date fields ordered as dates; 3: pages copied on write and checked, the header with the
// table's record count.
constexpr std::uint16_t kKeyFileVersion = 3;
constexpr std::uint32_t kKeyNodeHeaderSize = 12;  // leaf flag, entry count, first child, own number
constexpr std::uint32_t kKeyPageCheckSize = 4;    // the check sum in a page's last bytes
constexpr std::uint32_t kMaxKeyLength = 254;
constexpr std::uint32_t kKeyHeaderSize = kKeyPageSize / 2;  // each of the header's two halves

struct KeyEntry {
    std::string key;  // exactly the key length, zero-filled
    std::uint32_t record = 0;
};

struct KeyNode {
    bool leaf = true;
    std::vector<KeyEntry> entries;
    std::vector<std::uint32_t> children;  // inner nodes: entries.size() + 1 pages
};

struct KeyHeader {
    std::uint16_t version = kKeyFileVersion;
    std::uint16_t keyLength = 0;
    std::uint16_t keyKind = 0;
    std::uint32_t root = 1;
    std::uint32_t pageCount = 2;    // the pages, the header's included, the tree was written with
    std::uint32_t recordCount = 0;  // the records of the table the file holds the keys of
    std::uint32_t entryCount = 0;
    std::uint32_t generation = 0;  // the number of the header's writing; its half is generation % 2
};

// Entries that fit one page.
std::uint32_t nodeCapacity(bool leaf, std::uint32_t keyLength);
// One half of the header page, kKeyHeaderSize bytes.
void encodeHeader(const KeyHeader& header, unsigned char* half);
// What a half of the header page holds: no key file of this driver (no mark), one of another
// version, one not whole (its check sum), or a header that decodes.
enum class HeaderPage { foreign, otherVersion, damaged, sound };
HeaderPage decodeHeader(const unsigned char* half, KeyHeader& header);
void encodeNode(const KeyNode& node, std::uint32_t keyLength, std::uint32_t number, unsigned char* page);
// False for a page that does not hold together: not page number's, a check sum that does not
// match, counts past the page, child pages out of range.
bool decodeNode(const unsigned char* page, std::uint32_t keyLength, std::uint32_t number, std::uint32_t pageCount,
                KeyNode& node);

// Whether the page is a node page of a key file, page number of it (its check sum and number),
// whatever its key length.
bool isNodePage(const unsigned char* page, std::uint32_t number);
// Whether a half of the header page carries the key file mark, of any version.
bool hasKeyFileMark(const unsigned char* half);

// Negative, zero or positive as a is before, equal to or after b, keys by kind then record numbers.
int compareEntries(const KeyEntry& a, const KeyEntry& b, std::int16_t kind);
// The key part alone.
int compareKeyTexts(const std::string& a, const std::string& b, std::int16_t kind);

}  // namespace vmq
