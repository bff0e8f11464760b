/*
 * Open production indexes live in a map by data file path, and a one-entry memory of the last held
 * table spares asking the system for that path again within a run. A change goes through
 * indexForChange, which opens the index if need be and has its stale tags made anew before the
 * table is touched; settleTableIndex follows the change and closeTableIndex ends the work. The map
 * owns the indexes, so the pointers handed out hold only until closeTableIndex.
 */
#include "plugins/vmq/table_index.h"

#include "platform/path/path_name.h"
#include "plugins/vmq/file_access.h"
#include "plugins/vmq/file_names.h"
#include "plugins/vmq/host.h"
#include "plugins/vmq/status_text.h"
#include "plugins/vmq/vmq_format.h"
#include "plugins/vmq/vmq_status.h"

#include <map>
#include <memory>

namespace vmq {
namespace {

// By the data file's path.
std::map<std::string, std::unique_ptr<TableIndex>>& openIndexes() {
    static std::map<std::string, std::unique_ptr<TableIndex>> indexes;
    return indexes;
}

bool exists(const std::string& path) { return !findIgnoringCase(folderOf(path), nameOf(path)).empty(); }

// 0 stands for no run, and is also the answer without a host.
std::uint64_t runNumber() { return host() != nullptr ? host()->runNumber(hostContext()) : 0; }

bool withinRun() { return runNumber() != 0; }

// The table a descriptor was last found to be, while the host holds it for a run: it keeps its
// descriptor to the run's end, so that a run asks the system for its path once.
struct HeldTable {
    // 0 until a table is remembered, which isHeld never accepts.
    std::uint64_t run = 0;
    int file = -1;
    std::string name;
    // Borrowed from openIndexes; null while no index is known for the table.
    TableIndex* index = nullptr;
};
HeldTable& heldTable() {
    static HeldTable last;
    return last;
}

bool isHeld(int file) {
    const HeldTable& last = heldTable();
    // The run must match as well as the descriptor, since a later run may get the same number for
    // another file.
    return last.file == file && last.run != 0 && last.run == runNumber() && fileVersion(file) != 0;
}

// The path of the table open on file, which names its index between calls.
std::string tableName(int file) {
    if (isHeld(file))
        return heldTable().name;
    std::string name = nameOfDescriptor(file);
    // The null index matters: it drops the pointer of the table remembered before, which would
    // otherwise be taken for this one's.
    if (runNumber() != 0 && fileVersion(file) != 0)
        heldTable() = {runNumber(), file, name, nullptr};
    return name;
}

// The open index of the table of that path, or null; remembered for a held file.
TableIndex* indexNamed(int file, const std::string& name) {
    auto found = openIndexes().find(name);
    TableIndex* index = found == openIndexes().end() ? nullptr : found->second.get();
    // A null result is stored too, so the next call searches the map again.
    if (isHeld(file))
        heldTable().index = index;
    return index;
}

std::string tagList(const TableIndex& index) {
    std::string names;
    for (std::size_t at = 0; at < index.stale.size(); ++at) {
        // With three stale tags A, B and C, the second gets a comma and the last " and ", giving
        // "tags A, B and C"; a single one gives "tag A".
        if (at > 0)
            names += at + 1 == index.stale.size() ? " and " : ", ";
        names += index.index.file().tags()[index.stale[at]].name;
    }
    return (index.stale.size() == 1 ? "tag " : "tags ") + names;
}

std::string recordWords(std::uint32_t count) { return std::to_string(count) + (count == 1 ? " record" : " records"); }

}  // namespace

TableIndex* openTableIndex(int file) {
    if (isHeld(file) && heldTable().index != nullptr)
        return heldTable().index;
    return indexNamed(file, tableName(file));
}

std::int16_t tableIndexFor(int file, const TableLayout& layout, const TableCounts& counts, TableIndex*& index) {
    index = nullptr;
    if ((counts.flags & kTableHasIndex) == 0 || counts.empty)
        return 0;
    if (isHeld(file) && heldTable().index != nullptr) {
        index = heldTable().index;
        return 0;
    }
    // Must come before indexNamed: it fills the held entry in which indexNamed then stores the
    // index.
    const std::string dataName = tableName(file);
    if ((index = indexNamed(file, dataName)) != nullptr)
        return 0;
    static const std::string unchanged = "; to keep the index right, the table was not changed";
    // dBASE keeps its production index in an .mdx, which this program does not write.
    const std::string mdx = companionFileName(dataName, "mdx");
    const std::string cdx = companionFileName(dataName, "cdx");
    // A FoxPro table ignores an .mdx beside it. For other versions an .mdx is refused even if a
    // .cdx exists too; with neither there, the next refusal names the .mdx.
    if (!isFoxVersion(counts.version) && exists(mdx))
        return refuse(kStatusAccessDenied, "it keeps the production index " + nameOf(mdx) +
                                               ", which this program cannot bring up to date" + unchanged);
    if (!exists(cdx))
        return refuse(kStatusAccessDenied, "it keeps the production index " +
                                               nameOf(isFoxVersion(counts.version) ? cdx : mdx) +
                                               ", which is not there" + unchanged);
    auto opened = std::make_unique<TableIndex>();
    opened->dataName = dataName;
    opened->indexName = nameOf(cdx);
    opened->file = openFile(cdx.c_str(), OpenMode::ReadWrite);
    if (opened->file < 0)
        return refuse(kStatusAccessDenied, "it keeps the production index " + opened->indexName +
                                               ", which cannot be opened for writing" + unchanged);
    if (std::int16_t status =
            opened->index.open(opened->file, opened->indexName, layout, withoutExtension(nameOf(dataName)));
        status != 0) {
        // The descriptor is a plain number that TableIndex does not close, so it is closed here by
        // hand.
        closeFile(opened->file);
        return status;
    }
    // Stale tags are only noted here; rebuildStaleTags does the work, so merely opening the index
    // rewrites no tag.
    opened->stale = opened->index.staleTags(file, counts.present);
    // Taken before the move empties opened; the object itself stays where it is.
    index = opened.get();
    openIndexes()[dataName] = std::move(opened);
    if (isHeld(file))
        heldTable().index = index;
    return 0;
}

std::int16_t indexForChange(int file, const TableLayout& layout, const TableCounts& counts, bool appending,
                            TableIndex*& index) {
    if (std::int16_t status = tableIndexFor(file, layout, counts, index); status != 0 || index == nullptr)
        return status;
    // Refused only after the index was opened, so that one that cannot be used gives its own
    // reason first. The index stays open in the map.
    if (!appending)
        return refuse(kStatusAccessDenied, "it keeps the production index " + index->indexName +
                                               ", whose keys this program brings up to date only for records it "
                                               "appends; to keep the index right, the table was not changed");
    return rebuildStaleTags(*index, file, counts.present, nullptr);
}

std::int16_t rebuildStaleTags(TableIndex& index, int file, std::uint32_t count, const ProductionIndex::Step& step) {
    if (index.stale.empty())
        return 0;
    // On this failure, as on a failed flush, stale is left filled, so the next change tries again.
    if (!index.index.rebuild(index.stale, file, count, step))
        return refuse(kStatusAccessDenied, "its production index " + index.indexName + " does not agree with its " +
                                               recordWords(count) + " and was not made anew; to keep the index " +
                                               "right, the table was not changed");
    if (!index.index.flush())
        return notWritten(index);
    // The warning must precede the clear, since tagList and the singular or plural wording read
    // stale.
    warn("The index " + tagList(index) + " of " + index.indexName + " did not agree with the table's " +
         recordWords(count) + "; " + (index.stale.size() == 1 ? "it has" : "they have") + " been made anew.");
    index.stale.clear();
    return 0;
}

std::int16_t notWritten(const TableIndex& index) {
    return refuse(kStatusWriteFault, "its production index " + index.indexName +
                                         " could not be written; it is made anew from the records when the table is "
                                         "next changed");
}

std::int16_t settleTableIndex(TableIndex& index) {
    // Within a run nothing is flushed and 0 is returned, so a write fault shows up only at
    // closeTableIndex.
    if (withinRun() || index.index.flush())
        return 0;
    return notWritten(index);
}

std::int16_t closeTableIndex(TableIndex& index) {
    // The status is worked out first, while the file is open and the names needed for the words
    // still exist. A failed flush does not stop the close.
    const std::int16_t status = index.index.flush() ? std::int16_t{0} : notWritten(index);
    closeFile(index.file);
    // Without this, a later call in the same run would be handed a pointer to the destroyed index.
    if (heldTable().index == &index)
        heldTable().index = nullptr;
    // Destroys index itself, so neither this function nor its caller may use the reference
    // afterwards.
    openIndexes().erase(index.dataName);
    return status;
}

}  // namespace vmq
