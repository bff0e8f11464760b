// One compound index file (cdx_format.h) open for bringing its tags up to date: its tag directory
// and tag headers read at open, each tag's tree read whole when asked and checked to hold together,
// entries added, tags emptied and made anew. Changes stay in memory until flush writes them.
//
// Entries added wait in the order they came and go into the tree at the next flush, all at once:
// each leaf they fall into takes them, splitting into as many leaves as they need, and the pages
// above the leaves are made anew. A flush writes the new pages first, then the leaves it changes in
// place, and last the tags' roots, so that a stop at any moment leaves each tag as it was, or as it
// is to be, or visibly broken or short of entries (which load finds): before the root is written the
// pages above the leaves are the old ones, which do not agree with a leaf that split or whose last
// entry changed. A tag made anew goes wholly into new pages, its root written last. Emptying a tag
// writes its root as an empty leaf in its place, and is to be flushed before entries are added.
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
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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
    // entries out of order, an interior entry that is not the last below it, links between
    // neighbours that do not agree with the order of the pages).
    std::optional<CdxTreeFigures> load(std::size_t tag);
    // The entries of the tag (known: loaded, emptied or made anew), with those waiting, in order.
    std::vector<CdxEntry> entries(std::size_t tag) const;
    // Whether the tag (known) holds an entry of this key, or one waits; of a tag whose keys are
    // looked for (watchKeys) while entries wait.
    bool holds(std::size_t tag, std::string_view key) const;
    void watchKeys(std::size_t tag) { trees_[tag].watched = true; }
    // Adds an entry to the tag (known), to go into its tree at the next flush.
    void insert(std::size_t tag, std::string_view key, std::uint32_t record);
    // Leaves the tag with no entries: its root an empty leaf.
    void empty(std::size_t tag);
    // Makes the tag's tree anew from its entries, which are in order.
    void rebuild(std::size_t tag, const std::vector<CdxEntry>& entries);
    // Writes what changed; false when a write fails.
    bool flush();
    bool changed() const;

private:
    struct Tree {
        bool known = false;  // loaded, emptied or made anew: every page of it is in pages
        std::unordered_map<std::uint32_t, CdxPage> pages;
        std::vector<std::uint32_t> retired;  // pages on disk the next flush leaves behind
        std::set<std::uint32_t> changed;     // pages to write
        // Entries waiting for the next flush, keys side by side.
        std::vector<char> waitingKeys;
        std::vector<std::uint32_t> waitingRecords;
        bool watched = false;
        std::unordered_set<std::string> waitingSet;  // of a watched tag
    };
    struct Walk;

    bool readHeader(std::uint32_t offset, CdxTag& tag, std::string& problem) const;
    bool walk(Walk& walk, std::uint32_t page, std::size_t depth);
    bool isPagePlace(std::uint32_t offset) const;
    std::uint32_t newPage();
    void findSpare();
    bool allKnown() const;
    // Lets go of the tag's pages: those on disk are left behind at the next flush.
    void retire(std::size_t tag);
    // Puts the waiting entries into the tag's leaves and makes the pages above them anew.
    void merge(std::size_t tag);
    // Puts entries, in order, into the leaf first and as many new leaves after it as they need, each
    // filled in turn and linked to its neighbours, the packing of every one wide enough for the
    // greatest record number; finish links the last to next and gives the leaves in order.
    class LeafFiller {
    public:
        LeafFiller(CdxFile& file, std::size_t tag, std::uint32_t first, std::uint32_t greatest);
        void add(std::string_view key, std::uint32_t record);
        std::vector<std::uint32_t> finish(std::uint32_t next);

    private:
        CdxFile& file_;
        std::size_t tag_;
        std::uint32_t keyLength_;
        char filler_;
        std::uint32_t entryBytes_;
        std::vector<std::uint32_t> leaves_;
        CdxPage* leaf_ = nullptr;
        std::uint32_t used_ = 0;
    };
    // Makes the pages above the leaves anew and sets the root.
    void buildAbove(std::size_t tag, const std::vector<std::uint32_t>& leaves);
    bool writePages(const std::vector<std::pair<std::size_t, std::uint32_t>>& pages);

    int file_ = -1;
    std::vector<unsigned char> image_;  // the file's whole pages as open read them, until the trees are
    std::uint64_t diskSize_ = 0;        // of the file on disk
    std::uint64_t size_ = 0;            // as it will be after a flush
    std::uint32_t changeCounter_ = 0;
    bool reuseUnreached_ = false;
    bool spareFound_ = false;
    std::vector<CdxTag> tags_;
    std::vector<Tree> trees_;
    std::vector<std::uint32_t> diskRoots_;  // each tag's root as its header on disk holds it
    std::set<std::uint32_t> reached_;       // pages of the directory, the headers and the trees on disk or to be
    std::set<std::uint32_t> spare_;         // pages nothing reaches, taken before the file grows
    std::set<std::uint32_t> fresh_;         // pages no tree on disk reaches yet
};

}  // namespace vmq
