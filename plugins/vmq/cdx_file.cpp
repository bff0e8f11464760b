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

CdxEntry separatorOf(const CdxPage& page, std::uint32_t offset) {
    return {page.entries.back().key, page.entries.back().record, offset};
}

}  // namespace

// What a walk of one tree gathers: the pages of each level in order, the entries' count, the last
// entry met (every later one must come after it) and the pages read.
struct CdxFile::Walk {
    std::uint32_t keyLength = 0;
    char filler = ' ';
    std::size_t owner = 0;
    std::vector<std::vector<std::uint32_t>> levels;
    std::optional<std::size_t> leafDepth;
    std::optional<CdxEntry> last;
    CdxTreeFigures figures;
    std::map<std::uint32_t, Cached> pages;
};

bool CdxFile::isPagePlace(std::uint32_t offset) const {
    return offset % kCdxPageSize == 0 && offset >= kCdxHeaderSize && offset + std::uint64_t{kCdxPageSize} <= diskSize_;
}

bool CdxFile::walk(Walk& walk, std::uint32_t offset, std::size_t depth) {
    if (depth > kDeepestTree || !isPagePlace(offset) || reached_.count(offset) != 0 || walk.pages.count(offset) != 0)
        return false;
    unsigned char bytes[kCdxPageSize];
    Cached& cached = walk.pages[offset];
    cached.tag = walk.owner;
    CdxPage& page = cached.page;
    if (!readExactly(file_, bytes, sizeof bytes, offset) || !decodeCdxPage(bytes, walk.keyLength, walk.filler, page))
        return false;
    if (walk.levels.size() <= depth)
        walk.levels.resize(depth + 1);
    walk.levels[depth].push_back(offset);
    if (page.leaf) {
        // Every leaf lies at the same depth, and only the root may be empty.
        if (walk.leafDepth.value_or(depth) != depth || (page.entries.empty() && depth > 0))
            return false;
        walk.leafDepth = depth;
        for (const CdxEntry& entry : page.entries) {
            if (walk.last && compareCdxEntries(*walk.last, entry) >= 0)
                return false;
            walk.last = entry;
            walk.figures.greatestRecord = std::max(walk.figures.greatestRecord, entry.record);
        }
        walk.figures.entries += static_cast<std::uint32_t>(page.entries.size());
        return true;
    }
    // The entry for each child is the last entry below it, so what follows comes after it.
    const std::vector<CdxEntry> entries = page.entries;
    for (const CdxEntry& entry : entries) {
        if (!this->walk(walk, entry.child, depth + 1) || !walk.last || compareCdxEntries(*walk.last, entry) > 0)
            return false;
        walk.last = entry;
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
    for (const auto& [offset, cached] : names.pages)
        reached_.insert(offset);
    for (const auto& [offset, cached] : names.pages) {
        for (const CdxEntry& entry : cached.page.entries) {
            CdxTag tag;
            tag.name = withoutTrailing(entry.key, std::string(" \0", 2));
            if (!readHeader(entry.record, tag, problem))
                return false;
            if (reached_.count(entry.record) != 0 || reached_.count(entry.record + kCdxPageSize) != 0) {
                problem = "the header of its tag " + tag.name + " lies where another part of it is";
                return false;
            }
            reached_.insert(entry.record);
            reached_.insert(entry.record + kCdxPageSize);
            tags_.push_back(std::move(tag));
        }
    }
    // The directory's walk went through its pages in order, and so the tags are in name order.
    std::sort(tags_.begin(), tags_.end(), [](const CdxTag& a, const CdxTag& b) { return a.name < b.name; });
    known_.assign(tags_.size(), false);
    return true;
}

std::optional<CdxTreeFigures> CdxFile::load(std::size_t tag) {
    forget(tag);
    Walk tree;
    tree.keyLength = tags_[tag].keyLength;
    tree.filler = tags_[tag].filler;
    tree.owner = tag;
    if (!walk(tree, tags_[tag].root, 0))
        return std::nullopt;
    // The pages of each level link to their neighbours in order, the first and last to none.
    for (const std::vector<std::uint32_t>& level : tree.levels) {
        for (std::size_t at = 0; at < level.size(); ++at) {
            const CdxPage& page = tree.pages.at(level[at]).page;
            if (page.left != (at == 0 ? kCdxNoPage : level[at - 1]) ||
                page.right != (at + 1 == level.size() ? kCdxNoPage : level[at + 1]))
                return std::nullopt;
        }
    }
    for (auto& [offset, cached] : tree.pages) {
        reached_.insert(offset);
        cache_.emplace(offset, std::move(cached));
    }
    known_[tag] = true;
    return tree.figures;
}

std::vector<CdxEntry> CdxFile::entries(std::size_t tag) const {
    std::vector<CdxEntry> all;
    std::uint32_t offset = tags_[tag].root;
    while (!page(offset).leaf)
        offset = page(offset).entries.front().child;
    for (; offset != kCdxNoPage; offset = page(offset).right)
        all.insert(all.end(), page(offset).entries.begin(), page(offset).entries.end());
    return all;
}

bool CdxFile::holds(std::size_t tag, const std::string& key) {
    const CdxEntry target{key, 0, 0};
    std::uint32_t offset = tags_[tag].root;
    for (;;) {
        const CdxPage& here = page(offset);
        auto at = std::lower_bound(here.entries.begin(), here.entries.end(), target,
                                   [](const CdxEntry& a, const CdxEntry& b) { return compareCdxEntries(a, b) < 0; });
        if (here.leaf)
            return at != here.entries.end() && at->key == key;
        if (at == here.entries.end())
            return false;
        offset = at->child;
    }
}

void CdxFile::insert(std::size_t tag, const CdxEntry& entry) {
    std::vector<Step> path;
    std::uint32_t offset = tags_[tag].root;
    auto before = [](const CdxEntry& a, const CdxEntry& b) { return compareCdxEntries(a, b) < 0; };
    for (;;) {
        CdxPage& here = page(offset);
        auto at = std::lower_bound(here.entries.begin(), here.entries.end(), entry, before);
        if (here.leaf) {
            path.push_back({offset, static_cast<std::size_t>(at - here.entries.begin())});
            here.entries.insert(at, CdxEntry{entry.key, entry.record, 0});
            touch(offset);
            break;
        }
        // Past the last entry of the page: into its last child, whose entry then grows.
        if (at == here.entries.end())
            --at;
        path.push_back({offset, static_cast<std::size_t>(at - here.entries.begin())});
        offset = at->child;
    }
    mendSeparators(path);
    if (!fits(tag, page(path.back().page)))
        split(tag, path, path.size() - 1);
}

void CdxFile::mendSeparators(const std::vector<Step>& path) {
    for (std::size_t level = path.size() - 1; level-- > 0;) {
        CdxPage& parent = page(path[level].page);
        CdxEntry& entry = parent.entries[path[level].index];
        const CdxPage& child = page(entry.child);
        if (child.entries.empty())
            continue;
        const CdxEntry& last = child.entries.back();
        if (entry.key != last.key || entry.record != last.record) {
            entry.key = last.key;
            entry.record = last.record;
            touch(path[level].page);
        }
    }
}

bool CdxFile::fits(std::size_t tag, const CdxPage& page) const {
    const CdxTag& each = tags_[tag];
    return page.leaf ? cdxLeafBytes(page.entries, each.keyLength, each.filler) <= kCdxLeafRoom
                     : page.entries.size() <= cdxInteriorCapacity(each.keyLength);
}

std::size_t CdxFile::splitPoint(std::size_t tag, const CdxPage& page, const Step& step) const {
    const std::size_t count = page.entries.size();
    // Entries that come in order fill each page: only the newest goes to the new page.
    if (page.right == kCdxNoPage && step.index + 1 == count)
        return count - 1;
    std::size_t at = count / 2;
    if (!page.leaf)
        return at;
    const CdxTag& each = tags_[tag];
    auto fitsPart = [&](std::size_t from, std::size_t to) {
        const std::vector<CdxEntry> part(page.entries.begin() + static_cast<std::ptrdiff_t>(from),
                                         page.entries.begin() + static_cast<std::ptrdiff_t>(to));
        return cdxLeafBytes(part, each.keyLength, each.filler) <= kCdxLeafRoom;
    };
    while (at > 1 && !fitsPart(0, at))
        --at;
    while (at + 1 < count && !fitsPart(at, count))
        ++at;
    return at;
}

void CdxFile::split(std::size_t tag, std::vector<Step>& path, std::size_t level) {
    const Step step = path[level];
    const std::size_t at = splitPoint(tag, page(step.page), step);
    const std::uint32_t added = newPage();
    Cached& right = cache_[added];
    right.tag = tag;
    CdxPage& left = page(step.page);
    right.page.leaf = left.leaf;
    right.page.entries.assign(std::make_move_iterator(left.entries.begin() + static_cast<std::ptrdiff_t>(at)),
                              std::make_move_iterator(left.entries.end()));
    left.entries.resize(at);
    right.page.left = step.page;
    right.page.right = left.right;
    if (left.right != kCdxNoPage) {
        page(left.right).left = added;
        touch(left.right);
    }
    left.right = added;
    touch(step.page);
    touch(added);
    if (level == 0) {
        // The root splits: a new root above the two halves, and the tree is a level deeper.
        left.root = false;
        const std::uint32_t root = newPage();
        Cached& top = cache_[root];
        top.tag = tag;
        top.page.leaf = false;
        top.page.root = true;
        top.page.left = top.page.right = kCdxNoPage;
        top.page.entries = {separatorOf(page(step.page), step.page), separatorOf(page(added), added)};
        touch(root);
        setRoot(tag, root);
        return;
    }
    Step& above = path[level - 1];
    CdxPage& parent = page(above.page);
    parent.entries[above.index] = separatorOf(page(step.page), step.page);
    parent.entries.insert(parent.entries.begin() + static_cast<std::ptrdiff_t>(above.index + 1),
                          separatorOf(page(added), added));
    if (step.index >= at)
        ++above.index;
    touch(above.page);
    if (!fits(tag, parent))
        split(tag, path, level - 1);
}

void CdxFile::setRoot(std::size_t tag, std::uint32_t root) {
    tags_[tag].root = root;
    rootsChanged_.insert(tag);
}

bool CdxFile::allKnown() const {
    return std::all_of(known_.begin(), known_.end(), [](bool known) { return known; });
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
    if (spareFound_) {
        if (!spare_.empty()) {
            const std::uint32_t offset = *spare_.begin();
            spare_.erase(spare_.begin());
            reached_.insert(offset);
            fresh_.insert(offset);
            return offset;
        }
    }
    const auto offset = static_cast<std::uint32_t>(size_);
    size_ += kCdxPageSize;
    reached_.insert(offset);
    fresh_.insert(offset);
    return offset;
}

void CdxFile::forget(std::size_t tag) {
    for (auto at = cache_.begin(); at != cache_.end();) {
        if (at->second.tag != tag) {
            ++at;
            continue;
        }
        reached_.erase(at->first);
        dirty_.erase(at->first);
        fresh_.erase(at->first);
        if (spareFound_)
            spare_.insert(at->first);
        at = cache_.erase(at);
    }
    known_[tag] = false;
}

void CdxFile::empty(std::size_t tag) {
    forget(tag);
    // The root keeps its place where it may, so that emptying writes one page.
    std::uint32_t root = tags_[tag].root;
    if (root % kCdxPageSize == 0 && root >= kCdxHeaderSize && root < size_ && reached_.count(root) == 0) {
        spare_.erase(root);
        reached_.insert(root);
    } else {
        root = newPage();
        setRoot(tag, root);
    }
    Cached& cached = cache_[root];
    cached.tag = tag;
    cached.page = CdxPage{true, true, kCdxNoPage, kCdxNoPage, {}};
    touch(root);
    known_[tag] = true;
}

void CdxFile::rebuild(std::size_t tag, const std::vector<CdxEntry>& entries) {
    if (entries.empty()) {
        empty(tag);
        return;
    }
    forget(tag);
    known_[tag] = true;
    const CdxTag& each = tags_[tag];
    // Leaves are filled as far as the packing of the greatest record lets every one of them.
    std::uint32_t greatest = 0;
    for (const CdxEntry& entry : entries)
        greatest = std::max(greatest, entry.record);
    const std::uint32_t entryBytes = packingFor(each.keyLength, greatest).entryBytes;
    std::vector<std::uint32_t> level;
    std::uint32_t used = 0;
    const std::string* previous = nullptr;
    for (const CdxEntry& entry : entries) {
        std::uint32_t trail = 0;
        while (trail < each.keyLength && entry.key[each.keyLength - 1 - trail] == each.filler)
            ++trail;
        std::uint32_t shared = 0;
        if (previous != nullptr)
            while (shared < each.keyLength - trail && (*previous)[shared] == entry.key[shared])
                ++shared;
        std::uint32_t cost = entryBytes + each.keyLength - trail - shared;
        if (level.empty() || used + cost > kCdxLeafRoom) {
            level.push_back(newPage());
            cache_[level.back()].tag = tag;
            cost = entryBytes + each.keyLength - trail;
            used = 0;
        }
        page(level.back()).entries.push_back({entry.key, entry.record, 0});
        used += cost;
        previous = &entry.key;
    }
    bool leaves = true;
    for (;;) {
        for (std::size_t at = 0; at < level.size(); ++at) {
            CdxPage& here = page(level[at]);
            here.leaf = leaves;
            here.left = at == 0 ? kCdxNoPage : level[at - 1];
            here.right = at + 1 == level.size() ? kCdxNoPage : level[at + 1];
            touch(level[at]);
        }
        if (level.size() == 1)
            break;
        std::vector<std::uint32_t> above;
        const std::uint32_t capacity = cdxInteriorCapacity(each.keyLength);
        for (std::size_t at = 0; at < level.size(); ++at) {
            if (at % capacity == 0) {
                above.push_back(newPage());
                cache_[above.back()].tag = tag;
            }
            page(above.back()).entries.push_back(separatorOf(page(level[at]), level[at]));
        }
        level = std::move(above);
        leaves = false;
    }
    page(level.front()).root = true;
    setRoot(tag, level.front());
}

bool CdxFile::writePages(const std::vector<std::uint32_t>& offsets) {
    std::vector<unsigned char> run;
    std::size_t at = 0;
    while (at < offsets.size()) {
        // Pages next to each other go in one write.
        std::size_t end = at + 1;
        while (end < offsets.size() && offsets[end] == offsets[end - 1] + kCdxPageSize)
            ++end;
        run.assign((end - at) * kCdxPageSize, 0);
        for (std::size_t each = at; each < end; ++each) {
            const Cached& cached = cache_.at(offsets[each]);
            const CdxTag& tag = tags_[cached.tag];
            encodeCdxPage(cached.page, tag.keyLength, tag.filler, run.data() + (each - at) * kCdxPageSize);
        }
        if (!writeAt(file_, run.data(), run.size(), offsets[at]))
            return false;
        at = end;
    }
    return true;
}

bool CdxFile::flush() {
    if (!changed())
        return true;
    std::vector<std::uint32_t> fresh;
    std::vector<std::uint32_t> changedPages;
    for (std::uint32_t offset : dirty_)
        (fresh_.count(offset) != 0 ? fresh : changedPages).push_back(offset);
    if (!writePages(fresh) || !writePages(changedPages))
        return false;
    for (std::size_t tag : rootsChanged_) {
        unsigned char root[4];
        putLittle32(root, tags_[tag].root);
        if (!writeAt(file_, root, sizeof root, tags_[tag].header + kCdxRootOffset))
            return false;
    }
    unsigned char counter[4];
    putLittle32(counter, ++changeCounter_);
    if (!writeAt(file_, counter, sizeof counter, kCdxChangeCounterOffset))
        return false;
    dirty_.clear();
    fresh_.clear();
    rootsChanged_.clear();
    const std::int64_t size = sizeOf(file_);
    if (size < 0)
        return false;
    diskSize_ = static_cast<std::uint64_t>(size);
    // Pages nothing reaches at the end of the file are cut off.
    findSpare();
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
