// One open key file (see key_node.h for its pages). The file stays open from CreateIndex to
// DeleteIndex. The cursor is the entry last positioned on, kept as a value, so it stays meaningful
// while entries are added and removed around it. Removing an entry never merges pages; a page left
// empty is skipped when walking.
#pragma once

#include "plugins/vmq/key_node.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vmq {

class KeyTree {
public:
    KeyTree() = default;
    KeyTree(const KeyTree&) = delete;
    KeyTree& operator=(const KeyTree&) = delete;
    ~KeyTree();

    // Opens an existing key file (create false) or makes a new empty one; error() tells the outcome:
    // 2123 for a file of another version, key length or key kind, 2122 for one that cannot be read.
    void open(const char* fileName, std::int16_t keyLength, std::int16_t keyKind, bool create);

    std::int16_t error() const { return error_; }
    void setError(std::int16_t value) { error_ = value; }
    void setDuplicates(bool allowed) { duplicates_ = allowed; }

    // The entry of a key text: its first key-length bytes up to a zero, zero-filled.
    KeyEntry entryOf(const char* text, std::uint32_t record) const;
    void copyKey(const KeyEntry& entry, char* text) const;

    // Adds an entry (true when it was there already); false on an error or, with duplicates not
    // allowed, for a key that is there with another record number.
    bool add(const KeyEntry& entry);
    // Removes exactly that key and record number; false when there is no such entry.
    bool remove(const KeyEntry& entry);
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

    bool readPage(std::uint32_t number, unsigned char* page);
    bool loadNode(std::uint32_t number, KeyNode& node);
    bool storeNode(std::uint32_t number, const KeyNode& node);
    bool storeHeader();
    bool newPage(std::uint32_t& number);
    bool insertInto(std::uint32_t page, const KeyEntry& entry, int depth, Split& split);
    bool leafFor(const KeyEntry& target, std::uint32_t& page, KeyNode& node);
    bool edgeLeaf(bool leftmost, std::uint32_t& page, KeyNode& node);
    // Walks the leaf chain from node in one direction to the first leaf with entries.
    bool nonEmptyLeaf(KeyNode& node, bool forward);
    bool seekAtOrAfter(const KeyEntry& target, bool strictlyAfter, KeyEntry& found);
    bool seekBefore(const KeyEntry& target, KeyEntry& found);
    bool fail(std::int16_t code);
    bool position(const KeyEntry& entry, KeyEntry& found);

    int file_ = -1;
    std::int16_t error_ = 0;
    bool duplicates_ = true;
    KeyHeader header_;
    std::uint32_t pageCount_ = 0;
    std::optional<KeyEntry> cursor_;
};

}  // namespace vmq
