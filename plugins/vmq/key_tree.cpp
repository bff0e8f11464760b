#include "plugins/vmq/key_tree.h"

#include "contract/driver_contract.h"
#include "plugins/vmq/file_access.h"

#include <algorithm>
#include <cstring>

namespace vmq {
namespace {

constexpr int kMaxDepth = 32;              // far beyond any real tree; stops a corrupt file that loops
constexpr std::size_t kCachedPages = 512;  // decoded pages kept
constexpr std::size_t kWaitingPages = 64;  // changed pages kept before they are written out
constexpr std::uint32_t kNewPage = 0;      // store(): a page of its own for a node that had none

std::uint64_t offsetOf(std::uint32_t page) { return static_cast<std::uint64_t>(page) * kKeyPageSize; }

}  // namespace

KeyTree::~KeyTree() {
    if (file_ >= 0 && changed_)
        commit(recordCount_);
    closeFile(file_);
}

bool KeyTree::fail(std::int16_t code) {
    error_ = code;
    return false;
}

void KeyTree::open(const char* fileName, std::int16_t keyLength, std::int16_t keyKind, bool create) {
    error_ = 0;
    keyFile_ = false;
    if (fileName == nullptr || keyLength < 1 || keyLength > static_cast<std::int16_t>(kMaxKeyLength)) {
        fail(kKeyErrorReading);
        return;
    }
    keyLength_ = static_cast<std::uint16_t>(keyLength);
    keyKind_ = keyKind;
    file_ = openFile(fileName, create ? OpenMode::Create : OpenMode::ReadWrite);
    if (file_ < 0) {
        fail(kKeyErrorReading);
        return;
    }
    if (create) {
        keyFile_ = true;
        clear();
        return;
    }
    const std::int64_t size = sizeOf(file_);
    std::vector<unsigned char> page(kKeyPageSize);
    if (size < 0 ||
        (size >= static_cast<std::int64_t>(kKeyPageSize) && !readExactly(file_, page.data(), kKeyPageSize, 0))) {
        fail(kKeyErrorReading);
        return;
    }
    // The half of the header written last that is whole.
    KeyHeader header;
    HeaderPage kind = HeaderPage::foreign;
    for (std::size_t half = 0; half < 2 && size >= static_cast<std::int64_t>(kKeyPageSize); ++half) {
        KeyHeader read;
        const HeaderPage each = decodeHeader(page.data() + half * kKeyHeaderSize, read);
        if (each == HeaderPage::sound && (kind != HeaderPage::sound || read.generation > header.generation)) {
            header = read;
            kind = each;
        } else if (kind != HeaderPage::sound && each != HeaderPage::foreign &&
                   (kind == HeaderPage::foreign || each == HeaderPage::otherVersion)) {
            kind = each;
        }
    }
    keyFile_ = kind != HeaderPage::foreign || isKeyFileAt(fileName);
    if (kind == HeaderPage::foreign || kind == HeaderPage::otherVersion ||
        (kind == HeaderPage::sound && (header.keyLength != keyLength_ || header.keyKind != keyKind_))) {
        fail(kKeyWrongVersion);
        return;
    }
    const std::uint64_t pages = static_cast<std::uint64_t>(size) / kKeyPageSize;
    if (kind == HeaderPage::damaged || header.pageCount > pages || header.root < 1 || header.root >= header.pageCount) {
        fail(kKeyErrorReading);
        return;
    }
    generation_ = header.generation;
    root_ = header.root;
    pageCount_ = header.pageCount;
    entryCount_ = header.entryCount;
    recordCount_ = header.recordCount;
    if (!checkTree())
        return;
    // Pages past the tree's, which a stop left, are free too.
    for (std::uint64_t extra = pageCount_; extra < std::min<std::uint64_t>(pages, UINT32_MAX); ++extra)
        free_.push_back(static_cast<std::uint32_t>(extra));
    pageCount_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(pages, UINT32_MAX));
}

bool KeyTree::isKeyFileAt(const char* fileName) {
    const int file = fileName != nullptr ? openFile(fileName, OpenMode::Read) : -1;
    if (file < 0)
        return false;
    // The header page holds the mark in one of its halves; one not on the disk yet (a stop or a
    // power cut before it) is zeros, and then the file is one of ours when a page after it is a page
    // of a tree, or all of it is zeros: a key file cut to be made again. Another program's file
    // begins with bytes of its own.
    const std::int64_t size = sizeOf(file);
    std::vector<unsigned char> page(kKeyPageSize);
    const auto zeros = [&page] {
        return std::all_of(page.begin(), page.end(), [](unsigned char c) { return c == 0; });
    };
    bool ours = size >= 0;
    for (std::uint64_t number = 0; ours && number * kKeyPageSize < static_cast<std::uint64_t>(size); ++number) {
        const std::int64_t got = readAt(file, page.data(), kKeyPageSize, number * kKeyPageSize);
        if (got < 0) {
            ours = false;
            break;
        }
        std::fill(page.begin() + got, page.end(), 0);
        if (number == 0 && (hasKeyFileMark(page.data()) || hasKeyFileMark(page.data() + kKeyHeaderSize)))
            break;
        if (number > 0 && got == static_cast<std::int64_t>(kKeyPageSize) &&
            isNodePage(page.data(), static_cast<std::uint32_t>(number)))
            break;
        ours = zeros();
    }
    closeFile(file);
    return ours;
}

bool KeyTree::checkTree() {
    std::vector<bool> reached(pageCount_, false);
    std::uint32_t entries = 0;
    std::vector<unsigned char> page(kKeyPageSize);
    struct Visit {
        std::uint32_t page;
        int depth;
        std::optional<KeyEntry> low;   // every entry of the subtree is at or after it
        std::optional<KeyEntry> high;  // and before it
    };
    std::vector<Visit> toVisit{{root_, 0, std::nullopt, std::nullopt}};
    while (!toVisit.empty()) {
        const Visit visit = std::move(toVisit.back());
        toVisit.pop_back();
        KeyNode node;
        if (visit.depth > kMaxDepth || reached[visit.page] ||
            !readExactly(file_, page.data(), kKeyPageSize, offsetOf(visit.page)) ||
            !decodeNode(page.data(), keyLength_, visit.page, pageCount_, node))
            return fail(kKeyErrorReading);
        reached[visit.page] = true;
        for (std::size_t i = 0; i < node.entries.size(); ++i) {
            const KeyEntry& entry = node.entries[i];
            if ((i > 0 && compareEntries(node.entries[i - 1], entry, keyKind_) >= 0) ||
                (visit.low && compareEntries(entry, *visit.low, keyKind_) < 0) ||
                (visit.high && compareEntries(entry, *visit.high, keyKind_) >= 0))
                return fail(kKeyErrorReading);
        }
        if (node.leaf) {
            entries += static_cast<std::uint32_t>(node.entries.size());
            continue;
        }
        for (std::size_t i = 0; i < node.children.size(); ++i)
            toVisit.push_back({node.children[i], visit.depth + 1, i == 0 ? visit.low : node.entries[i - 1],
                               i == node.entries.size() ? visit.high : node.entries[i]});
    }
    if (entries != entryCount_)
        return fail(kKeyErrorReading);
    for (std::uint32_t number = 1; number < pageCount_; ++number)
        if (!reached[number])
            free_.push_back(number);
    return true;
}

const KeyNode* KeyTree::node(std::uint32_t number) {
    if (const auto found = cache_.find(number); found != cache_.end())
        return &found->second;
    std::vector<unsigned char> page(kKeyPageSize);
    KeyNode decoded;
    if (file_ < 0 || number == 0 || number >= pageCount_ ||
        !readExactly(file_, page.data(), kKeyPageSize, offsetOf(number)) ||
        !decodeNode(page.data(), keyLength_, number, pageCount_, decoded)) {
        fail(kKeyErrorReading);
        return nullptr;
    }
    return &cache_.emplace(number, std::move(decoded)).first->second;
}

std::uint32_t KeyTree::takePage() {
    if (!free_.empty()) {
        const std::uint32_t page = free_.back();
        free_.pop_back();
        return page;
    }
    return pageCount_ == UINT32_MAX ? kNewPage : pageCount_++;
}

std::uint32_t KeyTree::store(std::uint32_t number, KeyNode stored) {
    changed_ = true;
    if (number == kNewPage || fresh_.count(number) == 0) {
        const std::uint32_t page = takePage();
        if (page == kNewPage) {
            fail(kKeyErrorReading);
            return kNewPage;
        }
        if (number != kNewPage)
            after_.push_back(number);
        fresh_.insert(page);
        number = page;
    }
    cache_[number] = std::move(stored);
    dirty_.insert(number);
    return number;
}

bool KeyTree::writeOut() {
    std::vector<unsigned char> page(kKeyPageSize);
    for (const std::uint32_t number : dirty_) {
        encodeNode(cache_.at(number), keyLength_, number, page.data());
        if (!writeAt(file_, page.data(), kKeyPageSize, offsetOf(number)))
            return fail(kKeyErrorReading);
    }
    dirty_.clear();
    return true;
}

bool KeyTree::writeHeader() {
    KeyHeader header;
    header.keyLength = keyLength_;
    header.keyKind = static_cast<std::uint16_t>(keyKind_);
    header.root = root_;
    header.pageCount = pageCount_;
    header.recordCount = recordCount_;
    header.entryCount = entryCount_;
    header.generation = generation_ + 1;
    // The other half than the last one written: should this write not end whole, that one stands.
    std::vector<unsigned char> half(kKeyHeaderSize);
    encodeHeader(header, half.data());
    if (!writeAt(file_, half.data(), kKeyHeaderSize, std::uint64_t{header.generation % 2} * kKeyHeaderSize))
        return fail(kKeyErrorReading);
    generation_ = header.generation;
    return true;
}

void KeyTree::forgetCache() {
    if (cache_.size() > kCachedPages || dirty_.size() > kWaitingPages) {
        if (writeOut())
            cache_.clear();
    }
}

bool KeyTree::commit(std::uint32_t count) {
    if (file_ < 0)
        return fail(kKeyErrorReading);
    if (!changed_ && count == recordCount_)
        return true;
    // The pages first, then the header that names them.
    const std::uint32_t kept = recordCount_;
    recordCount_ = count;
    if (!writeOut() || !writeHeader()) {
        recordCount_ = kept;
        return false;
    }
    free_.insert(free_.end(), after_.begin(), after_.end());
    after_.clear();
    fresh_.clear();
    changed_ = false;
    return true;
}

KeyEntry KeyTree::entryOf(const char* text, std::uint32_t record) const {
    KeyEntry entry;
    entry.key.assign(keyLength_, '\0');
    if (text != nullptr)
        std::memcpy(entry.key.data(), text, strnlen(text, keyLength_));
    entry.record = record;
    return entry;
}

void KeyTree::copyKey(const KeyEntry& entry, char* text) const {
    if (text == nullptr)
        return;
    std::memcpy(text, entry.key.data(), entry.key.size());
    text[entry.key.size()] = 0;
}

std::size_t KeyTree::childFor(const KeyNode& inner, const KeyEntry& entry) const {
    const std::int16_t kind = keyKind_;
    return static_cast<std::size_t>(
        std::upper_bound(inner.entries.begin(), inner.entries.end(), entry,
                         [kind](const KeyEntry& a, const KeyEntry& b) { return compareEntries(a, b, kind) < 0; }) -
        inner.entries.begin());
}

bool KeyTree::insertInto(std::uint32_t page, const KeyEntry& entry, int depth, std::uint32_t& stored, Split& split) {
    const KeyNode* found = depth > kMaxDepth ? nullptr : node(page);
    if (found == nullptr)
        return fail(kKeyErrorReading);
    KeyNode changed = *found;
    const std::int16_t kind = keyKind_;
    auto before = [kind](const KeyEntry& a, const KeyEntry& b) { return compareEntries(a, b, kind) < 0; };
    stored = page;
    if (changed.leaf) {
        auto at = std::lower_bound(changed.entries.begin(), changed.entries.end(), entry, before);
        if (at != changed.entries.end() && compareEntries(*at, entry, kind) == 0)
            return true;
        changed.entries.insert(at, entry);
        ++entryCount_;
        if (changed.entries.size() > nodeCapacity(true, keyLength_)) {
            KeyNode right;
            const std::size_t middle = changed.entries.size() / 2;
            right.entries.assign(changed.entries.begin() + static_cast<std::ptrdiff_t>(middle), changed.entries.end());
            changed.entries.resize(middle);
            split = {true, right.entries.front(), store(kNewPage, std::move(right))};
        }
        stored = store(page, std::move(changed));
        return stored != kNewPage && (!split.happened || split.page != kNewPage);
    }
    const std::size_t child = childFor(changed, entry);
    std::uint32_t childStored = 0;
    Split below;
    if (!insertInto(changed.children[child], entry, depth + 1, childStored, below))
        return false;
    if (!below.happened && childStored == changed.children[child])
        return true;
    changed.children[child] = childStored;
    if (below.happened) {
        changed.entries.insert(changed.entries.begin() + static_cast<std::ptrdiff_t>(child), below.separator);
        changed.children.insert(changed.children.begin() + static_cast<std::ptrdiff_t>(child) + 1, below.page);
    }
    if (changed.entries.size() > nodeCapacity(false, keyLength_)) {
        const std::size_t middle = changed.entries.size() / 2;
        KeyNode right;
        right.leaf = false;
        right.entries.assign(changed.entries.begin() + static_cast<std::ptrdiff_t>(middle) + 1, changed.entries.end());
        right.children.assign(changed.children.begin() + static_cast<std::ptrdiff_t>(middle) + 1,
                              changed.children.end());
        const KeyEntry separator = changed.entries[middle];
        changed.entries.resize(middle);
        changed.children.resize(middle + 1);
        split = {true, separator, store(kNewPage, std::move(right))};
    }
    stored = store(page, std::move(changed));
    return stored != kNewPage && (!split.happened || split.page != kNewPage);
}

bool KeyTree::add(const KeyEntry& entry) {
    if (file_ < 0)
        return fail(kKeyErrorReading);
    forgetCache();
    KeyEntry existing;
    if (!duplicates_ && search(entry.key, existing) == 1)
        return false;
    std::uint32_t stored = 0;
    Split split;
    if (!insertInto(root_, entry, 0, stored, split))
        return false;
    root_ = stored;
    if (split.happened) {
        KeyNode root;
        root.leaf = false;
        root.entries.push_back(split.separator);
        root.children = {stored, split.page};
        root_ = store(kNewPage, std::move(root));
    }
    return root_ != kNewPage;
}

bool KeyTree::removeFrom(std::uint32_t page, const KeyEntry& entry, int depth, std::uint32_t& stored, bool& removed) {
    const KeyNode* found = depth > kMaxDepth ? nullptr : node(page);
    if (found == nullptr)
        return fail(kKeyErrorReading);
    stored = page;
    const std::int16_t kind = keyKind_;
    if (found->leaf) {
        const auto at = std::find_if(found->entries.begin(), found->entries.end(),
                                     [&](const KeyEntry& e) { return compareEntries(e, entry, kind) == 0; });
        removed = at != found->entries.end();
        if (!removed)
            return true;
        KeyNode changed = *found;
        changed.entries.erase(changed.entries.begin() + (at - found->entries.begin()));
        --entryCount_;
        stored = store(page, std::move(changed));
        return stored != kNewPage;
    }
    const std::size_t child = childFor(*found, entry);
    const std::uint32_t childPage = found->children[child];
    std::uint32_t childStored = 0;
    if (!removeFrom(childPage, entry, depth + 1, childStored, removed))
        return false;
    if (!removed || childStored == childPage)
        return true;
    KeyNode changed = *node(page);
    changed.children[child] = childStored;
    stored = store(page, std::move(changed));
    return stored != kNewPage;
}

bool KeyTree::remove(const KeyEntry& entry) {
    if (file_ < 0)
        return fail(kKeyErrorReading);
    forgetCache();
    std::uint32_t stored = 0;
    bool removed = false;
    if (!removeFrom(root_, entry, 0, stored, removed))
        return false;
    root_ = stored;
    return removed;
}

bool KeyTree::clear() {
    if (file_ < 0 || !truncateTo(file_, 0))
        return fail(kKeyErrorReading);
    cache_.clear();
    dirty_.clear();
    fresh_.clear();
    free_.clear();
    after_.clear();
    cursor_.reset();
    pageCount_ = 1;
    entryCount_ = 0;
    generation_ = 0;
    changed_ = false;
    // The empty root goes before the header: until the header is whole, the file is not a key file
    // of ours and is made again from its table's records when next opened.
    root_ = store(kNewPage, KeyNode{});
    return root_ != kNewPage && commit(0);
}

bool KeyTree::firstFrom(std::uint32_t page, const KeyEntry* target, bool strictly, int depth, KeyEntry& found) {
    const KeyNode* at = depth > kMaxDepth ? nullptr : node(page);
    if (at == nullptr)
        return fail(kKeyErrorReading);
    const std::int16_t kind = keyKind_;
    if (at->leaf) {
        for (const KeyEntry& entry : at->entries) {
            const int c = target != nullptr ? compareEntries(entry, *target, kind) : 1;
            if (strictly ? c > 0 : c >= 0) {
                found = entry;
                return true;
            }
        }
        return false;
    }
    const std::size_t child = target != nullptr ? childFor(*at, *target) : 0;
    // Pages stay where they are while nothing is stored, so the node's children can be walked.
    const std::vector<std::uint32_t> children = at->children;
    for (std::size_t i = child; i < children.size(); ++i) {
        if (firstFrom(children[i], target, strictly, depth + 1, found))
            return true;
        if (error_ != 0)
            return false;
    }
    return false;
}

bool KeyTree::lastFrom(std::uint32_t page, const KeyEntry* target, int depth, KeyEntry& found) {
    const KeyNode* at = depth > kMaxDepth ? nullptr : node(page);
    if (at == nullptr)
        return fail(kKeyErrorReading);
    const std::int16_t kind = keyKind_;
    if (at->leaf) {
        for (auto entry = at->entries.rbegin(); entry != at->entries.rend(); ++entry) {
            if (target == nullptr || compareEntries(*entry, *target, kind) < 0) {
                found = *entry;
                return true;
            }
        }
        return false;
    }
    const std::size_t child = target != nullptr ? childFor(*at, *target) : at->children.size() - 1;
    const std::vector<std::uint32_t> children = at->children;
    for (std::size_t i = child + 1; i-- > 0;) {
        if (lastFrom(children[i], target, depth + 1, found))
            return true;
        if (error_ != 0)
            return false;
    }
    return false;
}

bool KeyTree::position(const KeyEntry& entry, KeyEntry& found) {
    cursor_ = entry;
    found = entry;
    return true;
}

bool KeyTree::first(KeyEntry& found) {
    KeyEntry entry;
    forgetCache();
    return file_ >= 0 && firstFrom(root_, nullptr, false, 0, entry) && position(entry, found);
}

bool KeyTree::last(KeyEntry& found) {
    KeyEntry entry;
    forgetCache();
    return file_ >= 0 && lastFrom(root_, nullptr, 0, entry) && position(entry, found);
}

bool KeyTree::next(KeyEntry& found) {
    KeyEntry entry;
    forgetCache();
    return file_ >= 0 && cursor_ && firstFrom(root_, &*cursor_, true, 0, entry) && position(entry, found);
}

bool KeyTree::previous(KeyEntry& found) {
    KeyEntry entry;
    forgetCache();
    return file_ >= 0 && cursor_ && lastFrom(root_, &*cursor_, 0, entry) && position(entry, found);
}

int KeyTree::search(const std::string& key, KeyEntry& found) {
    const KeyEntry target{key, 0};
    KeyEntry entry;
    forgetCache();
    if (file_ < 0 || !firstFrom(root_, &target, false, 0, entry))
        return 0;
    position(entry, found);
    return compareKeyTexts(entry.key, key, keyKind_) == 0 ? 1 : 2;
}

bool KeyTree::searchExact(const KeyEntry& entry) {
    KeyEntry found;
    forgetCache();
    if (file_ < 0 || !firstFrom(root_, &entry, false, 0, found) || compareEntries(found, entry, keyKind_) != 0)
        return false;
    cursor_ = found;
    return true;
}

}  // namespace vmq
