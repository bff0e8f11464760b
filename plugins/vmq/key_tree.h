// One open key file (see key_node.h for its pages). The file stays open from CreateIndex to
// DeleteIndex.
//
// The tree on disk is the one the header names, and no page it reaches is written over: a change
// writes the pages it touches to pages of their own (the ones no committed tree reaches, else new
// ones at the end), with the pages above them up to a new root, and a commit writes those pages and
// then the header that names the new root, with the records of the table the file now holds the
// keys of. So a stop or a power cut at any moment leaves the old tree whole, or the new one. Pages
// written since the last commit are changed in place; those the commit left behind are taken for
// the next changes once a later commit no longer needs them. Opening checks every page the header
// reaches (its check sum, its number, the order of its entries) and counts the entries, and takes
// every page it does not reach as free.
//
// The cursor is the entry last positioned on, kept as a value, so it stays meaningful while
// entries are added and removed around it. Removing an entry never merges pages; a page left empty
// is passed over when walking. Pages read are kept decoded, a few hundred at most.
#pragma once

#include "plugins/vmq/key_node.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vmq {

class KeyTree {
public:
    KeyTree() = default;
    KeyTree(const KeyTree&) = delete;
    KeyTree& operator=(const KeyTree&) = delete;
    // Commits what changed (with the record count last set) and closes the file.
    ~KeyTree();

    // Opens an existing key file (create false) or makes a new empty one; error() tells the outcome:
    // 2123 for a file of another version, key length or key kind, 2122 for one that cannot be read
    // or does not hold together.
    void open(const char* fileName, std::int16_t keyLength, std::int16_t keyKind, bool create);
    // Whether the file opened is one of this driver's key files, of any version (isKeyFileAt).
    bool isKeyFile() const { return keyFile_; }
    // Whether the named file is one of this driver's key files at all (a mark of its own, a first
    // root of its own before its header, or nothing: a key file cut to be made again); false for
    // another program's file, which is no key file of any version.
    static bool isKeyFileAt(const char* fileName);

    std::int16_t error() const { return error_; }
    void setError(std::int16_t value) { error_ = value; }
    void setDuplicates(bool allowed) { duplicates_ = allowed; }
    // The records of its table the file holds the keys of, as its header says.
    std::uint32_t recordCount() const { return recordCount_; }
    // Commits the tree as holding the keys of count records; false on an error.
    bool commit(std::uint32_t count);

    // The entry of a key text: its first key-length bytes up to a zero, zero-filled.
    KeyEntry entryOf(const char* text, std::uint32_t record) const;
    void copyKey(const KeyEntry& entry, char* text) const;

    // Adds an entry (true when it was there already); false on an error or, with duplicates not
    // allowed, for a key that is there with another record number.
    bool add(const KeyEntry& entry);
    // Removes exactly that key and record number; false when there is no such entry.
    bool remove(const KeyEntry& entry);
    // Empties the file: a new empty root, then the header, with a record count of 0.
    bool clear();
    bool first(KeyEntry& found);
    bool last(KeyEntry& found);
    bool next(KeyEntry& found);
    bool previous(KeyEntry& found);
    // The first entry whose key is not below the given one: 1 when its key is equal, 2 when greater,
    // 0 when there is none (the cursor then stays).
    int search(const std::string& key, KeyEntry& found);
    bool searchExact(const KeyEntry& entry);

private:
    struct Split {
        bool happened = false;
        KeyEntry separator;
        std::uint32_t page = 0;
    };

    bool fail(std::int16_t code);
    // Reads every page the header reaches once, checking it and counting its entries; the pages it
    // does not reach are free.
    bool checkTree();
    const KeyNode* node(std::uint32_t number);
    // Keeps the node as the page's new content: in place for a page written since the last commit,
    // else on a page of its own, whose number it gives (the old one is left for after the commit).
    std::uint32_t store(std::uint32_t number, KeyNode node);
    std::uint32_t takePage();
    bool writeOut();
    bool writeHeader();
    void forgetCache();
    // The child of an inner node whose subtree holds the entry, or would.
    std::size_t childFor(const KeyNode& inner, const KeyEntry& entry) const;
    bool insertInto(std::uint32_t page, const KeyEntry& entry, int depth, std::uint32_t& stored, Split& split);
    bool removeFrom(std::uint32_t page, const KeyEntry& entry, int depth, std::uint32_t& stored, bool& removed);
    // The first entry at or after target (strictly after when strictly) in the subtree of page,
    // and the last before it.
    bool firstFrom(std::uint32_t page, const KeyEntry* target, bool strictly, int depth, KeyEntry& found);
    bool lastFrom(std::uint32_t page, const KeyEntry* target, int depth, KeyEntry& found);
    bool position(const KeyEntry& entry, KeyEntry& found);

    int file_ = -1;
    std::int16_t error_ = 0;
    bool keyFile_ = false;
    bool duplicates_ = true;
    std::uint16_t keyLength_ = 0;
    std::int16_t keyKind_ = 0;
    std::uint32_t root_ = 1;
    std::uint32_t pageCount_ = 0;  // pages the file holds, the header's included
    std::uint32_t entryCount_ = 0;
    std::uint32_t recordCount_ = 0;
    std::uint32_t generation_ = 0;      // of the header half written last
    bool changed_ = false;              // since the last commit
    std::set<std::uint32_t> fresh_;     // pages written since the last commit: changed in place
    std::vector<std::uint32_t> free_;   // pages no committed tree reaches
    std::vector<std::uint32_t> after_;  // pages the last commit reaches and the next does not
    std::map<std::uint32_t, KeyNode> cache_;
    std::set<std::uint32_t> dirty_;  // cached pages not written out yet
    std::optional<KeyEntry> cursor_;
};

}  // namespace vmq
