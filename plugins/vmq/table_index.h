// The production indexes of the tables the driver changes. A table whose header declares one (byte
// 28) has it opened at the first call that would change the table (CheckTableChange, or the change
// itself) and kept, its changes in memory, until CloseTableIndex writes them; outside a transfer run
// each change writes them at once. Within a run they go to the file after the records they index,
// which the program writes back before it closes the index, so that a stop leaves the index either
// right or short of the last records' keys, which the next open finds and makes good.
//
// A FoxPro structural index (.cdx) is kept as production_index.h tells. A dBASE production index
// (.mdx), one that is missing, and one that cannot be opened for writing are refused, naming the
// file, and the table is not changed.
#pragma once

#include "plugins/vmq/production_index.h"
#include "plugins/vmq/table_header.h"
#include "plugins/vmq/table_layout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vmq {

struct TableIndex {
    std::string dataName;   // the data file's path, which names the table between calls
    std::string indexName;  // the index file's name, as the user is told
    int file = -1;          // the index file, opened through the host
    ProductionIndex index;
    std::vector<std::size_t> stale;    // tags to make anew from the records before the table changes
    ProductionIndex::RecordKeys keys;  // of the record being appended
};

// The production index of the table open on file, with its layout and counts; null (and 0) when
// the table declares none. 0, or a refusal with words, for one the driver cannot keep.
std::int16_t tableIndexFor(int file, const TableLayout& layout, const TableCounts& counts, TableIndex*& index);
// The index to bring up to date for a change of the table open on file: an appended record, or the
// table emptied (appending); any other change (a record rewritten, marked deleted or not) of a table
// with a production index is refused, since it may change keys. Tags found stale are made anew first
// when the program has not had it done. Null (and 0) for a table without a production index.
std::int16_t indexForChange(int file, const TableLayout& layout, const TableCounts& counts, bool appending,
                            TableIndex*& index);
// The open index of the table on file, or null.
TableIndex* openTableIndex(int file);
// Makes the stale tags anew from the table's count records, calling step after each record, and
// writes them at once (they hold for records already on disk). 0, with words for the user saying so;
// or a status with words when step stops it (the tags stay stale), a read fails or the index cannot
// be written.
std::int16_t rebuildStaleTags(TableIndex& index, int file, std::uint32_t count, const ProductionIndex::Step& step);
// A write fault with words saying that the index could not be written.
std::int16_t notWritten(const TableIndex& index);
// After a change: writes the index at once outside a run. 0, or a write fault with words.
std::int16_t settleTableIndex(TableIndex& index);
// Writes what the index holds and lets it go. 0, or a write fault with words.
std::int16_t closeTableIndex(TableIndex& index);

}  // namespace vmq
