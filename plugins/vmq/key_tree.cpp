#include "plugins/vmq/key_tree.h"

#include "contract/driver_contract.h"
#include "plugins/vmq/file_access.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vmq {
namespace {

constexpr int kMaxDepth = 32;  // far beyond any real tree; stops a corrupt file that loops

}  // namespace

KeyTree::~KeyTree() { closeFile(file_); }

bool KeyTree::fail(std::int16_t code) {
    error_ = code;
    return false;
}

void KeyTree::open(const char* fileName, std::int16_t keyLength, std::int16_t keyKind, bool create) {
    error_ = 0;
    if (fileName == nullptr || keyLength < 1 || keyLength > static_cast<std::int16_t>(kMaxKeyLength)) {
        fail(kKeyErrorReading);
        return;
    }
    header_ = KeyHeader{kKeyFileVersion, static_cast<std::uint16_t>(keyLength), static_cast<std::uint16_t>(keyKind), 1};
    file_ = openFile(fileName, create ? OpenMode::Create : OpenMode::ReadWrite);
    if (file_ < 0) {
        fail(kKeyErrorReading);
        return;
    }
    if (create) {
        pageCount_ = 1;
        std::uint32_t root = 0;
        if (!storeHeader() || !newPage(root) || !storeNode(root, KeyNode{}))
            fail(kKeyErrorReading);
        return;
    }
    std::int64_t size = sizeOf(file_);
    std::vector<unsigned char> page(kKeyPageSize);
    KeyHeader found;
    if (size < static_cast<std::int64_t>(kKeyPageSize) || !readExactly(file_, page.data(), kKeyPageSize, 0)) {
        fail(size >= 0 && size < static_cast<std::int64_t>(kKeyPageSize) ? kKeyWrongVersion : kKeyErrorReading);
        return;
    }
    if (!decodeHeader(page.data(), found) || found.version != kKeyFileVersion || found.keyLength != header_.keyLength ||
        found.keyKind != header_.keyKind) {
        fail(kKeyWrongVersion);
        return;
    }
    pageCount_ = static_cast<std::uint32_t>(std::min<std::int64_t>(size / kKeyPageSize, UINT32_MAX));
    if (size % kKeyPageSize != 0 || found.root < 1 || found.root >= pageCount_) {
        fail(kKeyErrorReading);
        return;
    }
    header_ = found;
}

KeyEntry KeyTree::entryOf(const char* text, std::uint32_t record) const {
    KeyEntry entry;
    entry.key.assign(header_.keyLength, '\0');
    if (text != nullptr)
        std::memcpy(entry.key.data(), text, strnlen(text, header_.keyLength));
    entry.record = record;
    return entry;
}

void KeyTree::copyKey(const KeyEntry& entry, char* text) const {
    if (text == nullptr)
        return;
    std::memcpy(text, entry.key.data(), entry.key.size());
    text[entry.key.size()] = 0;
}

bool KeyTree::readPage(std::uint32_t number, unsigned char* page) {
    if (file_ < 0 || number >= pageCount_)
        return fail(kKeyErrorReading);
    if (!readExactly(file_, page, kKeyPageSize, static_cast<std::uint64_t>(number) * kKeyPageSize))
        return fail(kKeyErrorReading);
    return true;
}

bool KeyTree::loadNode(std::uint32_t number, KeyNode& node) {
    std::vector<unsigned char> page(kKeyPageSize);
    if (number == 0 || !readPage(number, page.data()))
        return fail(kKeyErrorReading);
    if (!decodeNode(page.data(), header_.keyLength, pageCount_, node))
        return fail(kKeyErrorReading);
    return true;
}

bool KeyTree::storeNode(std::uint32_t number, const KeyNode& node) {
    std::vector<unsigned char> page(kKeyPageSize);
    encodeNode(node, header_.keyLength, page.data());
    if (!writeAt(file_, page.data(), kKeyPageSize, static_cast<std::uint64_t>(number) * kKeyPageSize))
        return fail(kKeyErrorReading);
    return true;
}

bool KeyTree::storeHeader() {
    std::vector<unsigned char> page(kKeyPageSize);
    encodeHeader(header_, page.data());
    if (!writeAt(file_, page.data(), kKeyPageSize, 0))
        return fail(kKeyErrorReading);
    return true;
}

bool KeyTree::newPage(std::uint32_t& number) {
    if (pageCount_ == UINT32_MAX)
        return fail(kKeyErrorReading);
    number = pageCount_++;
    return true;
}

bool KeyTree::insertInto(std::uint32_t page, const KeyEntry& entry, int depth, Split& split) {
    KeyNode node;
    if (depth > kMaxDepth || !loadNode(page, node))
        return fail(kKeyErrorReading);
    std::int16_t kind = static_cast<std::int16_t>(header_.keyKind);
    auto before = [kind](const KeyEntry& a, const KeyEntry& b) { return compareEntries(a, b, kind) < 0; };
    if (node.leaf) {
        auto at = std::lower_bound(node.entries.begin(), node.entries.end(), entry, before);
        if (at != node.entries.end() && compareEntries(*at, entry, kind) == 0)
            return true;
        node.entries.insert(at, entry);
        if (node.entries.size() <= nodeCapacity(true, header_.keyLength))
            return storeNode(page, node);
        KeyNode right;
        std::size_t middle = node.entries.size() / 2;
        right.entries.assign(node.entries.begin() + static_cast<std::ptrdiff_t>(middle), node.entries.end());
        node.entries.resize(middle);
        if (!newPage(split.page))
            return false;
        right.nextLeaf = node.nextLeaf;
        right.previousLeaf = page;
        if (!storeNode(split.page, right))
            return false;
        if (node.nextLeaf != 0) {
            KeyNode neighbour;
            if (!loadNode(node.nextLeaf, neighbour) || !neighbour.leaf)
                return fail(kKeyErrorReading);
            neighbour.previousLeaf = split.page;
            if (!storeNode(node.nextLeaf, neighbour))
                return false;
        }
        node.nextLeaf = split.page;
        split.happened = true;
        split.separator = right.entries.front();
        return storeNode(page, node);
    }
    std::size_t child = static_cast<std::size_t>(
        std::upper_bound(node.entries.begin(), node.entries.end(), entry, before) - node.entries.begin());
    Split below;
    if (!insertInto(node.children[child], entry, depth + 1, below))
        return false;
    if (!below.happened)
        return true;
    node.entries.insert(node.entries.begin() + static_cast<std::ptrdiff_t>(child), below.separator);
    node.children.insert(node.children.begin() + static_cast<std::ptrdiff_t>(child) + 1, below.page);
    if (node.entries.size() <= nodeCapacity(false, header_.keyLength))
        return storeNode(page, node);
    std::size_t middle = node.entries.size() / 2;
    KeyNode right;
    right.leaf = false;
    right.entries.assign(node.entries.begin() + static_cast<std::ptrdiff_t>(middle) + 1, node.entries.end());
    right.children.assign(node.children.begin() + static_cast<std::ptrdiff_t>(middle) + 1, node.children.end());
    split.separator = node.entries[middle];
    node.entries.resize(middle);
    node.children.resize(middle + 1);
    if (!newPage(split.page) || !storeNode(split.page, right))
        return false;
    split.happened = true;
    return storeNode(page, node);
}

bool KeyTree::add(const KeyEntry& entry) {
    if (file_ < 0)
        return fail(kKeyErrorReading);
    KeyEntry existing;
    if (!duplicates_ && search(entry.key, existing) == 1)
        return false;
    Split split;
    if (!insertInto(header_.root, entry, 0, split))
        return false;
    if (!split.happened)
        return true;
    KeyNode root;
    root.leaf = false;
    root.entries.push_back(split.separator);
    root.children = {header_.root, split.page};
    std::uint32_t page = 0;
    if (!newPage(page) || !storeNode(page, root))
        return false;
    header_.root = page;
    return storeHeader();
}

bool KeyTree::leafFor(const KeyEntry& target, std::uint32_t& page, KeyNode& node) {
    std::int16_t kind = static_cast<std::int16_t>(header_.keyKind);
    page = header_.root;
    for (int depth = 0; depth <= kMaxDepth; ++depth) {
        if (!loadNode(page, node))
            return false;
        if (node.leaf)
            return true;
        std::size_t child = 0;
        while (child < node.entries.size() && compareEntries(node.entries[child], target, kind) <= 0)
            ++child;
        page = node.children[child];
    }
    return fail(kKeyErrorReading);
}

bool KeyTree::edgeLeaf(bool leftmost, std::uint32_t& page, KeyNode& node) {
    page = header_.root;
    for (int depth = 0; depth <= kMaxDepth; ++depth) {
        if (!loadNode(page, node))
            return false;
        if (node.leaf)
            return true;
        page = leftmost ? node.children.front() : node.children.back();
    }
    return fail(kKeyErrorReading);
}

bool KeyTree::nonEmptyLeaf(KeyNode& node, bool forward) {
    for (std::uint32_t steps = 0; node.entries.empty(); ++steps) {
        std::uint32_t link = forward ? node.nextLeaf : node.previousLeaf;
        if (link == 0 || steps > pageCount_)
            return false;
        if (!loadNode(link, node) || !node.leaf)
            return fail(kKeyErrorReading);
    }
    return true;
}

bool KeyTree::seekAtOrAfter(const KeyEntry& target, bool strictlyAfter, KeyEntry& found) {
    std::int16_t kind = static_cast<std::int16_t>(header_.keyKind);
    std::uint32_t page = 0;
    KeyNode node;
    if (!leafFor(target, page, node))
        return false;
    auto at = std::find_if(node.entries.begin(), node.entries.end(), [&](const KeyEntry& e) {
        int c = compareEntries(e, target, kind);
        return strictlyAfter ? c > 0 : c >= 0;
    });
    if (at != node.entries.end()) {
        found = *at;
        return true;
    }
    if (node.nextLeaf == 0)
        return false;
    if (!loadNode(node.nextLeaf, node) || !node.leaf || !nonEmptyLeaf(node, true))
        return false;
    found = node.entries.front();
    return true;
}

bool KeyTree::seekBefore(const KeyEntry& target, KeyEntry& found) {
    std::int16_t kind = static_cast<std::int16_t>(header_.keyKind);
    std::uint32_t page = 0;
    KeyNode node;
    if (!leafFor(target, page, node))
        return false;
    auto at = std::find_if(node.entries.begin(), node.entries.end(),
                           [&](const KeyEntry& e) { return compareEntries(e, target, kind) >= 0; });
    if (at != node.entries.begin()) {
        found = *(at - 1);
        return true;
    }
    if (node.previousLeaf == 0)
        return false;
    if (!loadNode(node.previousLeaf, node) || !node.leaf || !nonEmptyLeaf(node, false))
        return false;
    found = node.entries.back();
    return true;
}

bool KeyTree::position(const KeyEntry& entry, KeyEntry& found) {
    cursor_ = entry;
    found = entry;
    return true;
}

bool KeyTree::remove(const KeyEntry& entry) {
    std::uint32_t page = 0;
    KeyNode node;
    if (!leafFor(entry, page, node))
        return false;
    std::int16_t kind = static_cast<std::int16_t>(header_.keyKind);
    auto at = std::find_if(node.entries.begin(), node.entries.end(),
                           [&](const KeyEntry& e) { return compareEntries(e, entry, kind) == 0; });
    if (at == node.entries.end())
        return false;
    node.entries.erase(at);
    return storeNode(page, node);
}

bool KeyTree::clear() {
    if (file_ < 0 || !truncateTo(file_, 0))
        return fail(kKeyErrorReading);
    pageCount_ = 1;
    header_.root = 1;
    cursor_.reset();
    // The empty root goes before the header: until the header is whole, the file is not a key file
    // of ours and is made again from its table's records when next opened.
    std::uint32_t root = 0;
    return newPage(root) && storeNode(root, KeyNode{}) && storeHeader();
}

bool KeyTree::first(KeyEntry& found) {
    std::uint32_t page = 0;
    KeyNode node;
    if (!edgeLeaf(true, page, node) || !nonEmptyLeaf(node, true))
        return false;
    return position(node.entries.front(), found);
}

bool KeyTree::last(KeyEntry& found) {
    std::uint32_t page = 0;
    KeyNode node;
    if (!edgeLeaf(false, page, node) || !nonEmptyLeaf(node, false))
        return false;
    return position(node.entries.back(), found);
}

bool KeyTree::next(KeyEntry& found) {
    KeyEntry entry;
    if (!cursor_ || !seekAtOrAfter(*cursor_, true, entry))
        return false;
    return position(entry, found);
}

bool KeyTree::previous(KeyEntry& found) {
    KeyEntry entry;
    if (!cursor_ || !seekBefore(*cursor_, entry))
        return false;
    return position(entry, found);
}

int KeyTree::search(const std::string& key, KeyEntry& found) {
    KeyEntry target{key, 0};
    KeyEntry entry;
    if (!seekAtOrAfter(target, false, entry))
        return 0;
    position(entry, found);
    return compareKeyTexts(entry.key, key, static_cast<std::int16_t>(header_.keyKind)) == 0 ? 1 : 2;
}

bool KeyTree::searchExact(const KeyEntry& entry) {
    KeyEntry found;
    if (!seekAtOrAfter(entry, false, found) ||
        compareEntries(found, entry, static_cast<std::int16_t>(header_.keyKind)) != 0) {
        return false;
    }
    cursor_ = found;
    return true;
}

}  // namespace vmq
