#include "plugins/vmq/cdx_file.h"

#include "plugins/vmq/byte_order.h"
#include "plugins/vmq/cdx_format.h"
#include "plugins/vmq/file_access.h"

#include <algorithm>
#include <cstring>

namespace vmq {
namespace {

// Deeper than any tree of 512-byte pages over 2^32 records: a deeper walk goes round in a circle.
constexpr std::size_t kDeepestTree = 32;

std::string textOf(const unsigned char* bytes, std::size_t size) {
    const auto* text = reinterpret_cast<const char*>(bytes);
    return {text, strnlen(text, size)};
}

std::string withoutTrailing(std::string text, std::string_view what) {
    const std::size_t end = text.find_last_not_of(what);
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

CdxPage emptyLeaf(std::uint32_t keyLength) {
    CdxPage page;
    page.keyLength = keyLength;
    page.left = page.right = kCdxNoPage;
    return page;
}

}  // namespace

// What a walk of one tree gathers: the pages of each level in order, the last entry met (every later
// one must come after it), the figures and the pages read.
struct CdxFile::Walk {
    std::uint32_t keyLength = 0;
    char filler = ' ';
    std::vector<std::vector<std::uint32_t>> levels;
    std::optional<std::size_t> leafDepth;
    bool any = false;
    std::string lastKey;
    std::uint32_t lastRecord = 0;
    CdxTreeFigures figures;
    std::unordered_map<std::uint32_t, CdxPage> pages;

    bool after(std::string_view key, std::uint32_t record) const {
        return !any || compareCdxEntries(lastKey, lastRecord, key, record) < 0;
    }
    void met(std::string_view key, std::uint32_t record) {
        any = true;
        lastKey.assign(key);
        lastRecord = record;
    }
};

bool CdxFile::isPagePlace(std::uint32_t offset) const {
    return offset % kCdxPageSize == 0 && offset >= kCdxHeaderSize &&
           offset + std::uint64_t{kCdxPageSize} <= image_.size();
}

bool CdxFile::walk(Walk& walk, std::uint32_t offset, std::size_t depth) {
    if (depth > kDeepestTree || !isPagePlace(offset) || reached_.count(offset) != 0 || walk.pages.count(offset) != 0)
        return false;
    CdxPage& page = walk.pages[offset];
    if (!decodeCdxPage(image_.data() + offset, walk.keyLength, walk.filler, page))
        return false;
    if (walk.levels.size() <= depth)
        walk.levels.resize(depth + 1);
    walk.levels[depth].push_back(offset);
    if (page.leaf) {
        // Every leaf lies at the same depth, and only the root may be empty.
        if (walk.leafDepth.value_or(depth) != depth || (page.size() == 0 && depth > 0))
            return false;
        walk.leafDepth = depth;
        for (std::size_t at = 0; at < page.size(); ++at) {
            if (at == 0
                    ? !walk.after(page.key(0), page.records[0])
                    : compareCdxEntries(page.key(at - 1), page.records[at - 1], page.key(at), page.records[at]) >= 0)
                return false;
            walk.figures.greatestRecord = std::max(walk.figures.greatestRecord, page.records[at]);
        }
        if (page.size() > 0)
            walk.met(page.key(page.size() - 1), page.records[page.size() - 1]);
        walk.figures.entries += static_cast<std::uint32_t>(page.size());
        return true;
    }
    // The entry for each child is not before the last entry below it, and what follows comes after it.
    const CdxPage interior = page;
    for (std::size_t at = 0; at < interior.size(); ++at) {
        if (!this->walk(walk, interior.children[at], depth + 1) || !walk.any ||
            compareCdxEntries(walk.lastKey, walk.lastRecord, interior.key(at), interior.records[at]) > 0)
            return false;
        walk.met(interior.key(at), interior.records[at]);
    }
    return true;
}

bool CdxFile::readHeader(std::uint32_t offset, CdxTag& tag, std::string& problem) const {
    unsigned char bytes[kCdxHeaderSize];
    if (offset % kCdxPageSize != 0 || !readExactly(file_, bytes, sizeof bytes, offset)) {
        problem = "the header of its tag " + tag.name + " cannot be read";
        return false;
    }
    tag.header = offset;
    tag.root = getLittle32(bytes + kCdxRootOffset);
    tag.keyLength = getLittle16(bytes + kCdxKeyLengthOffset);
    tag.options = bytes[kCdxOptionsOffset];
    tag.descending = getLittle16(bytes + kCdxDescendingOffset) != 0;
    const std::uint16_t headerLength = getLittle16(bytes + kCdxHeaderLengthOffset);
    const std::uint16_t pageLength = getLittle16(bytes + kCdxPageLengthOffset);
    if ((tag.options & (kCdxCompact | kCdxCompound)) != (kCdxCompact | kCdxCompound) ||
        (headerLength != 0 && headerLength != kCdxHeaderSize) || (pageLength != 0 && pageLength != kCdxPageSize)) {
        problem = "its tag " + tag.name + " is kept in a form other than the compact pages of 512 bytes";
        return false;
    }
    if (tag.keyLength == 0 || tag.keyLength > kCdxMaxKeyLength) {
        problem = "its tag " + tag.name + " has keys of " + std::to_string(tag.keyLength) + " bytes";
        return false;
    }
    const unsigned char* pool = bytes + kCdxExpressionPoolOffset;
    const std::uint32_t keyAt = getLittle16(bytes + kCdxKeyPositionOffset);
    const std::uint32_t keyLength = getLittle16(bytes + kCdxKeyExpressionLengthOffset);
    const std::uint32_t forAt = getLittle16(bytes + kCdxForPositionOffset);
    const std::uint32_t forLength = getLittle16(bytes + kCdxForLengthOffset);
    if (keyAt + keyLength > kCdxExpressionPoolSize || forAt + forLength > kCdxExpressionPoolSize) {
        problem = "the expressions of its tag " + tag.name + " cannot be read";
        return false;
    }
    tag.keyExpression = textOf(pool + keyAt, keyLength);
    tag.forExpression = (tag.options & kCdxHasFor) != 0 ? textOf(pool + forAt, forLength) : std::string();
    const std::string collation = withoutTrailing(textOf(bytes + kCdxCollationOffset, kCdxCollationSize), " ");
    tag.collation = collation == kCdxMachineCollation ? std::string() : collation;
    return true;
}

bool CdxFile::open(int file, std::string& problem) {
    file_ = file;
    const std::int64_t size = sizeOf(file);
    unsigned char header[kCdxHeaderSize];
    if (size < 0 || !readExactly(file, header, sizeof header, 0)) {
        problem = "it is shorter than the header of a compound index";
        return false;
    }
    diskSize_ = static_cast<std::uint64_t>(size);
    size_ = (diskSize_ + kCdxPageSize - 1) / kCdxPageSize * kCdxPageSize;
    // The trees are read from one read of the whole file.
    image_.resize(diskSize_ / kCdxPageSize * kCdxPageSize);
    if (!image_.empty() && !readExactly(file, image_.data(), image_.size(), 0)) {
        problem = "it cannot be read";
        return false;
    }
    changeCounter_ = getLittle32(header + kCdxChangeCounterOffset);
    const std::uint32_t freeList = getLittle32(header + kCdxFreeListOffset);
    reuseUnreached_ = freeList == 0 || freeList == kCdxNoPage;
    CdxTag directory;
    directory.name = "directory";
    if (!readHeader(0, directory, problem))
        return false;
    if (directory.keyLength != kCdxTagNameLength) {
        problem = "it is no compound index";
        return false;
    }
    reached_ = {0, kCdxPageSize};
    Walk names;
    names.keyLength = kCdxTagNameLength;
    names.filler = kCdxCharacterFiller;
    if (!walk(names, directory.root, 0)) {
        problem = "its tag directory does not hold together";
        return false;
    }
    for (const auto& [offset, page] : names.pages)
        reached_.insert(offset);
    for (const auto& [offset, page] : names.pages) {
        for (std::size_t at = 0; page.leaf && at < page.size(); ++at) {
            CdxTag tag;
            tag.name = withoutTrailing(std::string(page.key(at)), std::string(" \0", 2));
            const std::uint32_t tagHeader = page.records[at];
            if (!readHeader(tagHeader, tag, problem))
                return false;
            if (reached_.count(tagHeader) != 0 || reached_.count(tagHeader + kCdxPageSize) != 0) {
                problem = "the header of its tag " + tag.name + " lies where another part of it is";
                return false;
            }
            reached_.insert(tagHeader);
            reached_.insert(tagHeader + kCdxPageSize);
            tags_.push_back(std::move(tag));
        }
    }
    std::sort(tags_.begin(), tags_.end(), [](const CdxTag& a, const CdxTag& b) { return a.name < b.name; });
    trees_.assign(tags_.size(), Tree{});
    for (const CdxTag& tag : tags_)
        diskRoots_.push_back(tag.root);
    return true;
}

std::optional<CdxTreeFigures> CdxFile::load(std::size_t tag) {
    Walk tree;
    tree.keyLength = tags_[tag].keyLength;
    tree.filler = tags_[tag].filler;
    if (trees_[tag].known || !walk(tree, tags_[tag].root, 0))
        return std::nullopt;
    // The pages of each level link to their neighbours in order, the first and last to none.
    for (const std::vector<std::uint32_t>& level : tree.levels) {
        for (std::size_t at = 0; at < level.size(); ++at) {
            const CdxPage& page = tree.pages.at(level[at]);
            if (page.left != (at == 0 ? kCdxNoPage : level[at - 1]) ||
                page.right != (at + 1 == level.size() ? kCdxNoPage : level[at + 1]))
                return std::nullopt;
        }
    }
    for (const auto& [offset, page] : tree.pages)
        reached_.insert(offset);
    trees_[tag].pages = std::move(tree.pages);
    trees_[tag].known = true;
    // Once every tree is read, the file's bytes are let go.
    if (allKnown())
        std::vector<unsigned char>().swap(image_);
    return tree.figures;
}

std::vector<CdxEntry> CdxFile::entries(std::size_t tag) const {
    const Tree& tree = trees_[tag];
    std::vector<CdxEntry> all;
    std::uint32_t offset = tags_[tag].root;
    while (!tree.pages.at(offset).leaf)
        offset = tree.pages.at(offset).children.front();
    for (; offset != kCdxNoPage; offset = tree.pages.at(offset).right) {
        const CdxPage& page = tree.pages.at(offset);
        for (std::size_t at = 0; at < page.size(); ++at)
            all.push_back({std::string(page.key(at)), page.records[at]});
    }
    const std::uint32_t keyLength = tags_[tag].keyLength;
    for (std::size_t at = 0; at < tree.waitingRecords.size(); ++at)
        all.push_back({std::string(tree.waitingKeys.data() + at * keyLength, keyLength), tree.waitingRecords[at]});
    std::sort(all.begin(), all.end(), [](const CdxEntry& a, const CdxEntry& b) {
        return compareCdxEntries(a.key, a.record, b.key, b.record) < 0;
    });
    return all;
}

bool CdxFile::holds(std::size_t tag, std::string_view key) const {
    const Tree& tree = trees_[tag];
    if (tree.waitingSet.count(std::string(key)) != 0)
        return true;
    std::uint32_t offset = tags_[tag].root;
    for (;;) {
        const CdxPage& page = tree.pages.at(offset);
        const std::size_t at = page.lowerBound(key, 0);
        if (page.leaf)
            return at < page.size() && page.key(at) == key;
        if (at == page.size())
            return false;
        offset = page.children[at];
    }
}

void CdxFile::insert(std::size_t tag, std::string_view key, std::uint32_t record) {
    Tree& tree = trees_[tag];
    tree.waitingKeys.insert(tree.waitingKeys.end(), key.begin(), key.end());
    tree.waitingRecords.push_back(record);
    if (tree.watched)
        tree.waitingSet.emplace(key);
}

bool CdxFile::allKnown() const {
    return std::all_of(trees_.begin(), trees_.end(), [](const Tree& tree) { return tree.known; });
}

void CdxFile::findSpare() {
    if (spareFound_ || !reuseUnreached_ || !allKnown())
        return;
    for (std::uint64_t offset = kCdxHeaderSize; offset + kCdxPageSize <= diskSize_; offset += kCdxPageSize)
        if (reached_.count(static_cast<std::uint32_t>(offset)) == 0)
            spare_.insert(static_cast<std::uint32_t>(offset));
    spareFound_ = true;
}

std::uint32_t CdxFile::newPage() {
    findSpare();
    std::uint32_t offset = 0;
    if (!spare_.empty()) {
        offset = *spare_.begin();
        spare_.erase(spare_.begin());
    } else {
        offset = static_cast<std::uint32_t>(size_);
        size_ += kCdxPageSize;
    }
    reached_.insert(offset);
    fresh_.insert(offset);
    return offset;
}

void CdxFile::retire(std::size_t tag) {
    Tree& tree = trees_[tag];
    for (const auto& [offset, page] : tree.pages) {
        // A page never written is free at once; one on disk once the next flush has left it.
        if (fresh_.erase(offset) != 0) {
            reached_.erase(offset);
            if (spareFound_)
                spare_.insert(offset);
        } else {
            tree.retired.push_back(offset);
        }
    }
    tree.pages.clear();
    tree.changed.clear();
    tree.waitingKeys.clear();
    tree.waitingRecords.clear();
    tree.waitingSet.clear();
}

void CdxFile::empty(std::size_t tag) {
    retire(tag);
    Tree& tree = trees_[tag];
    // The root keeps its place where it may, so that emptying writes one page.
    std::uint32_t root = tags_[tag].root;
    if (auto kept = std::find(tree.retired.begin(), tree.retired.end(), root); kept != tree.retired.end()) {
        tree.retired.erase(kept);
    } else {
        root = newPage();
        tags_[tag].root = root;
    }
    CdxPage& page = tree.pages[root] = emptyLeaf(tags_[tag].keyLength);
    page.root = true;
    tree.changed.insert(root);
    tree.known = true;
}

void CdxFile::rebuild(std::size_t tag, const std::vector<CdxEntry>& entries) {
    retire(tag);
    Tree& tree = trees_[tag];
    tree.known = true;
    std::uint32_t greatest = 0;
    for (const CdxEntry& entry : entries)
        greatest = std::max(greatest, entry.record);
    const std::uint32_t first = newPage();
    tree.pages[first] = emptyLeaf(tags_[tag].keyLength);
    LeafFiller filler(*this, tag, first, greatest);
    for (const CdxEntry& entry : entries)
        filler.add(entry.key, entry.record);
    buildAbove(tag, filler.finish(kCdxNoPage));
}

CdxFile::LeafFiller::LeafFiller(CdxFile& file, std::size_t tag, std::uint32_t first, std::uint32_t greatest)
    : file_(file),
      tag_(tag),
      keyLength_(file.tags_[tag].keyLength),
      filler_(file.tags_[tag].filler),
      entryBytes_(packingFor(keyLength_, greatest).entryBytes),
      leaves_{first} {
    Tree& tree = file_.trees_[tag_];
    leaf_ = &tree.pages.at(first);
    const std::uint32_t left = leaf_->left;
    // The page keeps the room it has.
    leaf_->clear();
    leaf_->keyLength = keyLength_;
    leaf_->leaf = true;
    leaf_->root = false;
    leaf_->left = left;
}

void CdxFile::LeafFiller::add(std::string_view key, std::uint32_t record) {
    std::uint16_t counts =
        cdxCountsOf(leaf_->size() == 0 ? std::string_view() : leaf_->key(leaf_->size() - 1), key, filler_);
    std::uint32_t cost = entryBytes_ + cdxStoredBytes(keyLength_, counts);
    if (leaf_->size() > 0 && used_ + cost > kCdxLeafRoom) {
        Tree& tree = file_.trees_[tag_];
        const std::uint32_t added = file_.newPage();
        leaf_->right = added;
        CdxPage& page = tree.pages[added] = emptyLeaf(keyLength_);
        page.keys.reserve(leaf_->keys.size());
        page.records.reserve(leaf_->records.size());
        page.left = leaves_.back();
        leaves_.push_back(added);
        leaf_ = &page;
        counts = cdxCountsOf({}, key, filler_);
        cost = entryBytes_ + cdxStoredBytes(keyLength_, counts);
        used_ = 0;
    }
    leaf_->add(key, record);
    leaf_->counts.push_back(counts);
    used_ += cost;
}

std::vector<std::uint32_t> CdxFile::LeafFiller::finish(std::uint32_t next) {
    Tree& tree = file_.trees_[tag_];
    leaf_->right = next;
    if (next != kCdxNoPage) {
        tree.pages.at(next).left = leaves_.back();
        tree.changed.insert(next);
    }
    tree.changed.insert(leaves_.begin(), leaves_.end());
    return leaves_;
}

void CdxFile::buildAbove(std::size_t tag, const std::vector<std::uint32_t>& leaves) {
    Tree& tree = trees_[tag];
    // The pages above the leaves are made anew: the old ones are left behind.
    for (auto at = tree.pages.begin(); at != tree.pages.end();) {
        if (at->second.leaf) {
            ++at;
            continue;
        }
        if (fresh_.erase(at->first) != 0) {
            reached_.erase(at->first);
            if (spareFound_)
                spare_.insert(at->first);
        } else {
            tree.retired.push_back(at->first);
        }
        tree.changed.erase(at->first);
        at = tree.pages.erase(at);
    }
    const bool single = leaves.size() == 1;
    for (std::uint32_t offset : leaves) {
        CdxPage& leaf = tree.pages.at(offset);
        if (leaf.root != single) {
            leaf.root = single;
            tree.changed.insert(offset);
        }
    }
    const std::uint32_t keyLength = tags_[tag].keyLength;
    const std::uint32_t capacity = cdxInteriorCapacity(keyLength);
    std::vector<std::uint32_t> level = leaves;
    while (level.size() > 1) {
        std::vector<std::uint32_t> above;
        for (std::size_t at = 0; at < level.size(); ++at) {
            if (at % capacity == 0) {
                const std::uint32_t added = newPage();
                CdxPage& page = tree.pages[added] = emptyLeaf(keyLength);
                page.leaf = false;
                page.left = above.empty() ? kCdxNoPage : above.back();
                if (!above.empty())
                    tree.pages.at(above.back()).right = added;
                above.push_back(added);
                tree.changed.insert(added);
            }
            const CdxPage& child = tree.pages.at(level[at]);
            tree.pages.at(above.back()).add(child.key(child.size() - 1), child.records[child.size() - 1], level[at]);
        }
        level = std::move(above);
    }
    tree.pages.at(level.front()).root = true;
    tags_[tag].root = level.front();
}

void CdxFile::merge(std::size_t tag) {
    Tree& tree = trees_[tag];
    const std::uint32_t keyLength = tags_[tag].keyLength;
    const std::size_t count = tree.waitingRecords.size();
    auto waitingKey = [&](std::size_t at) {
        return std::string_view(tree.waitingKeys.data() + at * keyLength, keyLength);
    };
    // The waiting entries in order: by their first eight key bytes as one number, most keys told
    // apart by it alone, then by the rest and the record number.
    struct Sorted {
        std::uint64_t prefix;
        std::uint32_t at;
    };
    const std::size_t prefixLength = std::min<std::size_t>(keyLength, 8);
    std::vector<Sorted> sorted(count);
    for (std::size_t at = 0; at < count; ++at) {
        unsigned char prefix[8] = {};
        std::memcpy(prefix, waitingKey(at).data(), prefixLength);
        sorted[at] = {getBig64(prefix), static_cast<std::uint32_t>(at)};
    }
    // By the prefix a byte at a time from the last (a pass whose byte is the same everywhere is left
    // out), then each run of one prefix by the rest.
    std::vector<Sorted> other(count);
    for (int shift = 0; shift < 64; shift += 8) {
        std::size_t counts[257] = {};
        for (const Sorted& each : sorted)
            ++counts[(each.prefix >> shift & 0xFF) + 1];
        if (std::any_of(std::begin(counts), std::end(counts), [count](std::size_t n) { return n == count; }))
            continue;
        for (std::size_t byte = 1; byte < 257; ++byte)
            counts[byte] += counts[byte - 1];
        for (const Sorted& each : sorted)
            other[counts[each.prefix >> shift & 0xFF]++] = each;
        sorted.swap(other);
    }
    for (std::size_t run = 0; run < count;) {
        std::size_t end = run + 1;
        while (end < count && sorted[end].prefix == sorted[run].prefix)
            ++end;
        if (end - run > 1)
            std::sort(sorted.begin() + static_cast<std::ptrdiff_t>(run),
                      sorted.begin() + static_cast<std::ptrdiff_t>(end), [&](const Sorted& a, const Sorted& b) {
                          return compareCdxEntries(waitingKey(a.at).substr(prefixLength), tree.waitingRecords[a.at],
                                                   waitingKey(b.at).substr(prefixLength),
                                                   tree.waitingRecords[b.at]) < 0;
                      });
        run = end;
    }
    std::uint32_t offset = tags_[tag].root;
    while (!tree.pages.at(offset).leaf)
        offset = tree.pages.at(offset).children.front();
    std::vector<std::uint32_t> leaves;
    std::size_t next = 0;
    CdxPage held = emptyLeaf(keyLength);
    while (offset != kCdxNoPage) {
        CdxPage& leaf = tree.pages.at(offset);
        const std::uint32_t right = leaf.right;
        // A leaf takes the entries up to its last one; the last leaf takes all that are left.
        std::size_t end = next;
        while (end < count &&
               (right == kCdxNoPage ||
                (leaf.size() > 0 && compareCdxEntries(waitingKey(sorted[end].at), tree.waitingRecords[sorted[end].at],
                                                      leaf.key(leaf.size() - 1), leaf.records[leaf.size() - 1]) < 0)))
            ++end;
        if (end == next) {
            leaves.push_back(offset);
            offset = right;
            continue;
        }
        // The leaf's entries and those it takes, in order, go into it and as many new leaves after
        // it as they need, each filled in turn.
        held.keys.swap(leaf.keys);
        held.records.swap(leaf.records);
        std::uint32_t greatest = 0;
        for (std::uint32_t record : held.records)
            greatest = std::max(greatest, record);
        for (std::size_t at = next; at < end; ++at)
            greatest = std::max(greatest, tree.waitingRecords[sorted[at].at]);
        LeafFiller filler(*this, tag, offset, greatest);
        std::size_t kept = 0;
        while (kept < held.size() || next < end) {
            if (next == end || (kept < held.size() &&
                                compareCdxEntries(held.key(kept), held.records[kept], waitingKey(sorted[next].at),
                                                  tree.waitingRecords[sorted[next].at]) < 0)) {
                filler.add(held.key(kept), held.records[kept]);
                ++kept;
            } else {
                filler.add(waitingKey(sorted[next].at), tree.waitingRecords[sorted[next].at]);
                ++next;
            }
        }
        const std::vector<std::uint32_t> filled = filler.finish(right);
        leaves.insert(leaves.end(), filled.begin(), filled.end());
        offset = right;
    }
    tree.waitingKeys.clear();
    tree.waitingRecords.clear();
    tree.waitingSet.clear();
    buildAbove(tag, leaves);
}

bool CdxFile::changed() const {
    for (std::size_t tag = 0; tag < trees_.size(); ++tag) {
        const Tree& tree = trees_[tag];
        if (!tree.changed.empty() || !tree.waitingRecords.empty() || tags_[tag].root != diskRoots_[tag])
            return true;
    }
    return false;
}

bool CdxFile::writePages(const std::vector<std::pair<std::size_t, std::uint32_t>>& pages) {
    std::vector<unsigned char> run;
    std::size_t at = 0;
    while (at < pages.size()) {
        // Pages next to each other go in one write.
        std::size_t end = at + 1;
        while (end < pages.size() && pages[end].second == pages[end - 1].second + kCdxPageSize)
            ++end;
        run.assign((end - at) * kCdxPageSize, 0);
        for (std::size_t each = at; each < end; ++each) {
            const auto [tag, offset] = pages[each];
            if (!encodeCdxPage(trees_[tag].pages.at(offset), tags_[tag].filler,
                               run.data() + (each - at) * kCdxPageSize))
                return false;
        }
        if (!writeAt(file_, run.data(), run.size(), pages[at].second))
            return false;
        at = end;
    }
    return true;
}

bool CdxFile::flush() {
    if (!changed())
        return true;
    std::vector<std::pair<std::size_t, std::uint32_t>> fresh;
    std::vector<std::pair<std::size_t, std::uint32_t>> inPlace;
    for (std::size_t tag = 0; tag < trees_.size(); ++tag) {
        if (!trees_[tag].waitingRecords.empty())
            merge(tag);
        for (std::uint32_t offset : trees_[tag].changed)
            (fresh_.count(offset) != 0 ? fresh : inPlace).emplace_back(tag, offset);
    }
    auto byOffset = [](const auto& a, const auto& b) { return a.second < b.second; };
    std::sort(fresh.begin(), fresh.end(), byOffset);
    std::sort(inPlace.begin(), inPlace.end(), byOffset);
    if (!writePages(fresh) || !writePages(inPlace))
        return false;
    for (std::size_t tag = 0; tag < tags_.size(); ++tag) {
        if (tags_[tag].root == diskRoots_[tag])
            continue;
        unsigned char root[4];
        putLittle32(root, tags_[tag].root);
        if (!writeAt(file_, root, sizeof root, tags_[tag].header + kCdxRootOffset))
            return false;
        diskRoots_[tag] = tags_[tag].root;
    }
    unsigned char counter[4];
    putLittle32(counter, ++changeCounter_);
    if (!writeAt(file_, counter, sizeof counter, kCdxChangeCounterOffset))
        return false;
    fresh_.clear();
    const std::int64_t size = sizeOf(file_);
    if (size < 0)
        return false;
    diskSize_ = static_cast<std::uint64_t>(size);
    findSpare();
    for (Tree& tree : trees_) {
        tree.changed.clear();
        for (std::uint32_t offset : tree.retired) {
            reached_.erase(offset);
            if (spareFound_)
                spare_.insert(offset);
        }
        tree.retired.clear();
    }
    // Pages nothing reaches at the end of the file are cut off.
    if (spareFound_) {
        while (size_ > kCdxHeaderSize && spare_.count(static_cast<std::uint32_t>(size_ - kCdxPageSize)) != 0) {
            spare_.erase(static_cast<std::uint32_t>(size_ - kCdxPageSize));
            size_ -= kCdxPageSize;
        }
        if (size_ < diskSize_) {
            if (!truncateTo(file_, size_))
                return false;
            diskSize_ = size_;
        }
    }
    return true;
}

}  // namespace vmq
