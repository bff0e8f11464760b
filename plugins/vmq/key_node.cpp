#include "plugins/vmq/key_node.h"

#include "contract/driver_contract.h"
#include "plugins/vmq/byte_order.h"
#include "plugins/vmq/date_text.h"
#include "plugins/vmq/number_text.h"
#include "plugins/vmq/vmq_format.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace vmq {

namespace {

// CRC-32 (the polynomial of zip files), a table of it made once.
std::uint32_t checkSum(const unsigned char* bytes, std::size_t size) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> values{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            values[n] = c;
        }
        return values;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The check sum of a page (or half page) of size bytes is in its last bytes.
void seal(unsigned char* page, std::uint32_t size = kKeyPageSize) {
    putLittle32(page + size - kKeyPageCheckSize, checkSum(page, size - kKeyPageCheckSize));
}
bool sealed(const unsigned char* page, std::uint32_t size = kKeyPageSize) {
    return getLittle32(page + size - kKeyPageCheckSize) == checkSum(page, size - kKeyPageCheckSize);
}

}  // namespace

std::uint32_t nodeCapacity(bool leaf, std::uint32_t keyLength) {
    return (kKeyPageSize - kKeyNodeHeaderSize - kKeyPageCheckSize) / (keyLength + (leaf ? 4 : 8));
}

void encodeHeader(const KeyHeader& header, unsigned char* half) {
    std::memset(half, 0, kKeyHeaderSize);
    std::memcpy(half, kKeyFileMark, sizeof kKeyFileMark);
    putLittle16(half + 6, header.version);
    putLittle16(half + 8, header.keyLength);
    putLittle16(half + 10, header.keyKind);
    putLittle32(half + 12, header.root);
    putLittle32(half + 16, header.pageCount);
    putLittle32(half + 20, header.recordCount);
    putLittle32(half + 24, header.entryCount);
    putLittle32(half + 28, header.generation);
    seal(half, kKeyHeaderSize);
}

HeaderPage decodeHeader(const unsigned char* half, KeyHeader& header) {
    if (!hasKeyFileMark(half))
        return HeaderPage::foreign;
    header.version = getLittle16(half + 6);
    if (header.version != kKeyFileVersion)
        return HeaderPage::otherVersion;
    if (!sealed(half, kKeyHeaderSize))
        return HeaderPage::damaged;
    header.keyLength = getLittle16(half + 8);
    header.keyKind = getLittle16(half + 10);
    header.root = getLittle32(half + 12);
    header.pageCount = getLittle32(half + 16);
    header.recordCount = getLittle32(half + 20);
    header.entryCount = getLittle32(half + 24);
    header.generation = getLittle32(half + 28);
    return HeaderPage::sound;
}

// Node page: leaf flag, entry count (16-bit), first child (inner nodes), the page's own number, then
// entries (key, record number, and for inner nodes the child after the entry), the check sum last.
void encodeNode(const KeyNode& node, std::uint32_t keyLength, std::uint32_t number, unsigned char* page) {
    std::memset(page, 0, kKeyPageSize);
    page[0] = node.leaf ? 1 : 0;
    putLittle16(page + 2, static_cast<std::uint16_t>(node.entries.size()));
    putLittle32(page + 4, node.leaf ? 0 : node.children.front());
    putLittle32(page + 8, number);
    unsigned char* at = page + kKeyNodeHeaderSize;
    for (std::size_t i = 0; i < node.entries.size(); ++i) {
        std::memcpy(at, node.entries[i].key.data(), keyLength);
        putLittle32(at + keyLength, node.entries[i].record);
        at += keyLength + 4;
        if (!node.leaf) {
            putLittle32(at, node.children[i + 1]);
            at += 4;
        }
    }
    seal(page);
}

bool isNodePage(const unsigned char* page, std::uint32_t number) {
    return page[0] <= 1 && getLittle32(page + 8) == number && sealed(page);
}

bool hasKeyFileMark(const unsigned char* half) { return std::memcmp(half, kKeyFileMark, sizeof kKeyFileMark) == 0; }

bool decodeNode(const unsigned char* page, std::uint32_t keyLength, std::uint32_t number, std::uint32_t pageCount,
                KeyNode& node) {
    node = KeyNode{};
    if (!isNodePage(page, number))
        return false;
    node.leaf = page[0] == 1;
    std::uint32_t count = getLittle16(page + 2);
    if (count > nodeCapacity(node.leaf, keyLength))
        return false;
    auto validPage = [pageCount](std::uint32_t child) { return child >= 1 && child < pageCount; };
    if (!node.leaf) {
        const std::uint32_t first = getLittle32(page + 4);
        if (!validPage(first) || count == 0)
            return false;
        node.children.push_back(first);
    }
    const unsigned char* at = page + kKeyNodeHeaderSize;
    node.entries.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        node.entries[i].key.assign(reinterpret_cast<const char*>(at), keyLength);
        node.entries[i].record = getLittle32(at + keyLength);
        at += keyLength + 4;
        if (!node.leaf) {
            std::uint32_t child = getLittle32(at);
            if (!validPage(child))
                return false;
            node.children.push_back(child);
            at += 4;
        }
    }
    return true;
}

namespace {

// The decimal number a key starts with, blanks before it skipped; nothing when it starts with no
// digit. The fraction's trailing zeros change nothing in the comparison, and a zero has no sign.
std::optional<DecimalText> keyDecimal(const std::string& key, bool withFraction) {
    std::string_view text(key);
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    std::size_t end = 0;
    std::optional<DecimalText> number = leadingDecimal(text, end);
    if (!number)
        return std::nullopt;
    if (!withFraction)
        number->fraction = {};
    number->fraction = number->fraction.substr(0, number->fraction.find_last_not_of('0') + 1);
    if (number->whole.empty() && number->fraction.empty())
        number->negative = false;
    return number;
}

int compareMagnitude(const DecimalText& a, const DecimalText& b) {
    if (a.whole.size() != b.whole.size())
        return a.whole.size() < b.whole.size() ? -1 : 1;
    if (int c = a.whole.compare(b.whole); c != 0)
        return c < 0 ? -1 : 1;
    if (int c = a.fraction.compare(b.fraction); c != 0)
        return c < 0 ? -1 : 1;
    return 0;
}

int compareDecimals(const std::string& a, const std::string& b, bool withFraction) {
    const std::optional<DecimalText> x = keyDecimal(a, withFraction);
    const std::optional<DecimalText> y = keyDecimal(b, withFraction);
    if (!x || !y)
        return x.has_value() == y.has_value() ? 0 : (x ? 1 : -1);
    if (x->negative != y->negative)
        return x->negative ? -1 : 1;
    int magnitude = compareMagnitude(*x, *y);
    return x->negative ? -magnitude : magnitude;
}

// The date a key of a date field holds (its text in the system date order), as YYYYMMDD; 0 for a
// key that is no date.
std::int64_t keyDate(const std::string& key) {
    CivilDate date;
    const std::string_view text(key.data(), strnlen(key.data(), key.size()));
    return parseDateText(text, date) && text.size() != kDateWidth ? date.year * 10000 + date.month * 100 + date.day : 0;
}

}  // namespace

int compareKeyTexts(const std::string& a, const std::string& b, std::int16_t kind) {
    // Dates take the integer kind; they are ordered as dates, not by their leading number.
    if (kind == kKeyInteger) {
        const std::int64_t x = keyDate(a);
        const std::int64_t y = keyDate(b);
        if (x != 0 && y != 0 && x != y)
            return x < y ? -1 : 1;
    }
    if (kind == kKeyInteger || kind == kKeyReal) {
        if (int c = compareDecimals(a, b, kind == kKeyReal); c != 0)
            return c;
    }
    int c = std::memcmp(a.data(), b.data(), a.size() < b.size() ? a.size() : b.size());
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareEntries(const KeyEntry& a, const KeyEntry& b, std::int16_t kind) {
    if (int c = compareKeyTexts(a.key, b.key, kind); c != 0)
        return c;
    if (a.record != b.record)
        return a.record < b.record ? -1 : 1;
    return 0;
}

}  // namespace vmq
