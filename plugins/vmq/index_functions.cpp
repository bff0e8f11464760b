// The production index exports of the driver (table_index.h): the work a table's index needs before
// the table changes, that work under the program's meter, and the index written at the end.
#include "plugins/vmq/vmq_driver.h"

#include "plugins/vmq/status_text.h"
#include "plugins/vmq/table_index.h"
#include "plugins/vmq/vmq_status.h"

using namespace vmq;

std::uint32_t GetTableIndexWork(std::int16_t file) {
    TableIndex* index = openTableIndex(file);
    if (index == nullptr || index->stale.empty())
        return 0;
    TableCounts counts;
    return readTableCounts(file, counts) == 0 ? counts.present : 0;
}

std::int16_t RebuildTableIndex(std::int16_t file, TableIndexStepFn step, void* stepContext) {
    clearStatusText();
    TableIndex* index = openTableIndex(file);
    if (index == nullptr)
        return 0;
    TableCounts counts;
    if (std::int16_t status = readTableCounts(file, counts); status != 0)
        return status;
    const ProductionIndex::Step each = [step, stepContext] { return step == nullptr || step(stepContext) != 0; };
    return rebuildStaleTags(*index, file, counts.present, each);
}

std::int16_t CloseTableIndex(std::int16_t file) {
    TableIndex* index = openTableIndex(file);
    return index == nullptr ? std::int16_t{0} : closeTableIndex(*index);
}
