// A table's structural compound index (.cdx), kept right as records are appended and the table is
// emptied. Every tag holds one entry for each record its FOR condition keeps, deleted ones too; a
// unique tag one for each distinct key, the first record's; a candidate tag refuses a second record
// with a key it holds.
//
// Opening reads every tag and refuses, before anything is written, an index this program cannot
// keep: a tag whose expressions use what it cannot compute (key_expression.h), whose keys have
// another length than its expression gives, or that sorts by another collation than machine order.
// A tag whose tree does not hold together (every page is read and checked: entries in order, each
// interior entry the last below it, the neighbours' links), or whose number of entries is not the
// number the records give (a run stopped between the records and their keys), is stale and is made
// anew from the records. Since the pages a change writes go to the file in an order in which every
// part of it written alone leaves the tree broken or short of entries, that finds every tag a stop
// left behind.
#pragma once

#include "plugins/vmq/cdx_file.h"
#include "plugins/vmq/key_expression.h"
#include "plugins/vmq/table_layout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vmq {

class ProductionIndex {
public:
    // The keys one record gives each tag: none (taken false) for a tag whose FOR condition leaves it
    // out, or a unique tag that holds its key already. Kept from record to record, so that their
    // room is had once.
    struct RecordKeys {
        std::vector<std::string> keys;
        std::vector<bool> taken;
    };
    // Called for each record read while tags are made anew; false stops the work.
    using Step = std::function<bool()>;

    // Reads the index open on indexFile (named indexName, as the user is told) of the table of
    // layout, whose records the data file holds. 0, or a status with words naming the index file,
    // the tag and what stands in the way.
    std::int16_t open(int indexFile, const std::string& indexName, const TableLayout& layout, const std::string& alias);

    const CdxFile& file() const { return file_; }
    // The tags whose trees do not hold together, hold entries for records past count, or hold
    // another number of entries than the records give (count records of the data file).
    std::vector<std::size_t> staleTags(int dataFile, std::uint32_t count);
    // Makes the tags anew from the records; false when a read fails or step stops it (the tags are
    // then left as they were).
    bool rebuild(const std::vector<std::size_t>& tags, int dataFile, std::uint32_t count, const Step& step);

    // The keys of a record about to be stored; 0, or a status with words when a tag refuses it.
    std::int16_t keysOf(const RecordView& record, RecordKeys& keys);
    // Adds the keys of a record now stored.
    void add(const RecordKeys& keys, std::uint32_t record);
    // Leaves every tag empty and writes them at once, before records come that would have their
    // numbers: an index left behind those records could not be told from a right one. False when
    // the write fails.
    bool empty();
    // Writes what changed; false when a write fails.
    bool flush() { return file_.flush(); }

private:
    struct Tag {
        std::unique_ptr<KeyExpression> key;
        std::unique_ptr<KeyExpression> condition;  // null for a tag of every record
        std::optional<CdxTreeFigures> figures;     // nothing when its tree does not hold together
    };

    std::string words(std::size_t tag, const std::string& what) const;
    // The key a record gives a tag, into key, and whether its condition keeps the record (kept);
    // false when it cannot be computed.
    bool keyOf(std::size_t tag, const RecordView& record, bool& kept, std::string& key) const;
    // Every record's entries for each of the tags, in order, each tag's rules applied.
    bool entriesOf(const std::vector<std::size_t>& tags, int dataFile, std::uint32_t count, const Step& step,
                   std::vector<std::vector<CdxEntry>>& entries) const;

    CdxFile file_;
    mutable KeyValue value_;  // room for the values computed, had once
    std::string name_;
    TableLayout layout_;
    std::vector<Tag> tags_;
};

}  // namespace vmq
