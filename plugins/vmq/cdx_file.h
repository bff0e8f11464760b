// One compound index file (cdx_format.h) open for bringing its tags up to date: its tag directory
// and tag headers read at open, each tag's tree read whole when asked and checked to hold together,
// entries added with pages split as the format does and the tree grown at its root, tags emptied and
// built anew. Changes stay in memory until flush writes them: new pages first, then the pages they
// change, then the tags' roots, so that a stop at any moment leaves each tag as it was, or as it is
// to be, or visibly broken or short of keys (which load tells).
//
// Pages no tree reaches are taken for new pages before the file grows, and a tail of them is cut
// off, but only while the file keeps no free list of its own: a list another program keeps is left
// alone, and the file grows.
#pragma once

#include "plugins/vmq/cdx_page.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vmq {

struct CdxTag {
    std::string name;  // without its filling blanks
    std::uint32_t header = 0;
    std::uint32_t root = 0;
    std::uint32_t keyLength = 0;
    std::uint8_t options = 0;
    bool descending = false;
    std::string keyExpression;
    std::string forExpression;
    std::string collation;  // the name of an order other than machine order; empty for machine order
    char filler = ' ';      // set by the caller from the key's type before the tree is read
};

// What reading a tag's tree found.
struct CdxTreeFigures {
    std::uint32_t entries = 0;
    std::uint32_t greatestRecord = 0;
};

class CdxFile {
public:
    // Reads the headers of the index file open on file (a host descriptor, which stays the
    // caller's); false, with words naming what is wrong, for a file that is no compound index or
    // whose directory or tag headers do not hold together.
    bool open(int file, std::string& problem);

    const std::vector<CdxTag>& tags() const { return tags_; }
    void setFiller(std::size_t tag, char filler) { tags_[tag].filler = filler; }

    // Reads the tree of a tag; nothing when it does not hold together (a page that cannot be read,
    // entries out of order, links between neighbours or to the pages below that do not agree).
    std::optional<CdxTreeFigures> load(std::size_t tag);
    // The entries of the tag (loaded), in order.
    std::vector<CdxEntry> entries(std::size_t tag) const;
    // Whether the tag (loaded) holds an entry of this key.
    bool holds(std::size_t tag, const std::string& key);
    // Adds an entry to the tag (loaded).
    void insert(std::size_t tag, const CdxEntry& entry);
    // Leaves the tag with no entries: its root an empty leaf.
    void empty(std::size_t tag);
    // Makes the tag's tree anew from its entries, which are in order.
    void rebuild(std::size_t tag, const std::vector<CdxEntry>& entries);
    // Writes what changed; false when a write fails.
    bool flush();
    bool changed() const { return !dirty_.empty() || !rootsChanged_.empty(); }

private:
    struct Cached {
        CdxPage page;
        std::size_t tag = 0;
    };
    struct Step {
        std::uint32_t page = 0;
        std::size_t index = 0;  // of the child taken, or in a leaf of the entry added
    };
    struct Walk;

    bool readHeader(std::uint32_t offset, CdxTag& tag, std::string& problem) const;
    bool walk(Walk& walk, std::uint32_t page, std::size_t depth);
    bool isPagePlace(std::uint32_t offset) const;
    std::uint32_t newPage();
    // Finds the pages nothing reaches, once every tag's pages are known.
    void findSpare();
    void forget(std::size_t tag);
    bool allKnown() const;
    CdxPage& page(std::uint32_t offset) { return cache_.at(offset).page; }
    const CdxPage& page(std::uint32_t offset) const { return cache_.at(offset).page; }
    void touch(std::uint32_t offset) { dirty_.insert(offset); }
    bool fits(std::size_t tag, const CdxPage& page) const;
    // Puts the last entry below each page of the path into its parent's entry for it.
    void mendSeparators(const std::vector<Step>& path);
    // Splits the overflowing page of the path at level, and what then overflows above it.
    void split(std::size_t tag, std::vector<Step>& path, std::size_t level);
    std::size_t splitPoint(std::size_t tag, const CdxPage& page, const Step& step) const;
    void setRoot(std::size_t tag, std::uint32_t root);
    bool writePages(const std::vector<std::uint32_t>& offsets);

    int file_ = -1;
    std::uint64_t diskSize_ = 0;  // of the file on disk
    std::uint64_t size_ = 0;      // as it will be after a flush
    std::uint32_t changeCounter_ = 0;
    bool reuseUnreached_ = false;
    bool spareFound_ = false;
    std::vector<CdxTag> tags_;
    std::vector<bool> known_;          // the tag's pages are all known: loaded, emptied or rebuilt
    std::set<std::uint32_t> reached_;  // pages of the directory, the headers and the known trees
    std::set<std::uint32_t> spare_;    // pages nothing reaches, taken before the file grows
    std::map<std::uint32_t, Cached> cache_;
    std::set<std::uint32_t> dirty_;
    std::set<std::uint32_t> fresh_;  // pages no tree on disk reaches yet
    std::set<std::size_t> rootsChanged_;
};

}  // namespace vmq
