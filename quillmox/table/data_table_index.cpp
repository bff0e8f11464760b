// The production index a driver keeps of a table (a structural compound index): made to agree with
// the records before the table changes, and written by the driver once the records are.
#include "quillmox/table/data_table.h"

#include "common/messages.h"
#include "common/progress_meter.h"
#include "platform/file/open_file.h"
#include "platform/resources/resources.h"
#include "platform/ui/window_core.h"

namespace {

// The re-index meter's step: Cancel stops the work.
std::int32_t stepIndexMeter(void* meter) {
    return meter == nullptr || !stepMeter(static_cast<ProgressMeter*>(meter)) ? 1 : 0;
}

}  // namespace

bool DataTable::bringIndexUpToDate(UINT id) {
    if (!getTableIndexWork_ || !rebuildTableIndex_)
        return true;
    const std::uint32_t records = getTableIndexWork_(files_.dataFile());
    if (records == 0)
        return true;
    char title[kTableTextSize] = {};
    LoadString(0, kTextReIndexing, title, sizeof title);
    ProgressMeter* meter = openMeter(nullptr, programInstance, 0, records, title);
    const std::int16_t status = rebuildTableIndex_(files_.dataFile(), stepIndexMeter, meter);
    if (meter)
        closeMeter(meter, kCloseMeterFreeRecord);
    if (status != 0) {
        messages_.reportDriverStatus(id, status);
        return false;
    }
    // The user learns which tags were made anew.
    if (const std::string words = messages_.driverWords(0); !words.empty())
        MessageBox(0, words.c_str(), title, kTableInformationStyle);
    return true;
}

bool DataTable::closeTableIndex() {
    if (!indexHeld_ || !closeTableIndex_)
        return true;
    indexHeld_ = false;
    // The next change asks the driver again, which opens the index again.
    changeAllowed_ = false;
    // Opened without a word: a table that keeps no index the driver holds needs nothing, and one
    // another program took away has no index to write.
    OFSTRUCT record;
    const HFILE data = files_.dataOpen() ? files_.dataFile() : OpenFile(dataFileName_.c_str(), &record, OF_READ);
    if (data == HFILE_ERROR)
        return true;
    const std::int16_t status = closeTableIndex_(data);
    if (!files_.dataOpen())
        _lclose(data);
    if (status == 0)
        return true;
    messages_.reportDriverStatus(kNameWriteRecord, status);
    return false;
}
