// The optional exports of a driver, looked for by name without a message when the driver lacks them:
// a table's code page, a record's texts in one call (copied or where they lie), the driver's own words for what went wrong, whether it may change a table (and
// the production index it keeps of it, data_table_index.cpp), its binary values, whether it stored
// the overflow mark for a value, its copy as stored, value by value (memos with their block types) and
// record by record, and its key files' record counts.
#include "quillmox/table/data_table.h"

#include "platform/library/library.h"

void DataTable::bindOptionalExports() {
    const HINSTANCE library = driver_.instance();
    getTableCodePage_ = reinterpret_cast<GetTableCodePageFn>(GetProcAddress(library, kGetTableCodePageName));
    getMeasuredRecordTexts_ =
        reinterpret_cast<GetMeasuredRecordTextsFn>(GetProcAddress(library, kGetMeasuredRecordTextsName));
    getRecordTextViews_ = reinterpret_cast<GetRecordTextViewsFn>(GetProcAddress(library, kGetRecordTextViewsName));
    setNewTableCodePage_ = reinterpret_cast<SetNewTableCodePageFn>(GetProcAddress(library, kSetNewTableCodePageName));
    messages_.useDriverWords(reinterpret_cast<GetStatusTextFn>(GetProcAddress(library, kGetStatusTextName)));
    checkTableChange_ = reinterpret_cast<CheckTableChangeFn>(GetProcAddress(library, kCheckTableChangeName));
    readBinaryValue_ = reinterpret_cast<ReadBinaryValueFn>(GetProcAddress(library, kReadBinaryValueName));
    writeBinaryValue_ = reinterpret_cast<WriteBinaryValueFn>(GetProcAddress(library, kWriteBinaryValueName));
    readStoredMemo_ = reinterpret_cast<ReadStoredMemoFn>(GetProcAddress(library, kReadStoredMemoName));
    writeStoredMemo_ = reinterpret_cast<WriteStoredMemoFn>(GetProcAddress(library, kWriteStoredMemoName));
    writeFieldText_ = reinterpret_cast<WriteFieldTextFn>(GetProcAddress(library, kWriteFieldTextName));
    copyStoredValue_ = reinterpret_cast<CopyStoredValueFn>(GetProcAddress(library, kCopyStoredValueName));
    writeHeaderLike_ = reinterpret_cast<WriteHeaderLikeFn>(GetProcAddress(library, kWriteHeaderLikeName));
    storesRecordsAlike_ = reinterpret_cast<StoresRecordsAlikeFn>(GetProcAddress(library, kStoresRecordsAlikeName));
    readStoredRecords_ = reinterpret_cast<ReadStoredRecordsFn>(GetProcAddress(library, kReadStoredRecordsName));
    appendStoredRecords_ = reinterpret_cast<AppendStoredRecordsFn>(GetProcAddress(library, kAppendStoredRecordsName));
    getTableIndexWork_ = reinterpret_cast<GetTableIndexWorkFn>(GetProcAddress(library, kGetTableIndexWorkName));
    rebuildTableIndex_ = reinterpret_cast<RebuildTableIndexFn>(GetProcAddress(library, kRebuildTableIndexName));
    closeTableIndex_ = reinterpret_cast<CloseTableIndexFn>(GetProcAddress(library, kCloseTableIndexName));
    keys_.useDriverCounts(reinterpret_cast<SetKeyRecordCountFn>(GetProcAddress(library, kSetKeyRecordCountName)),
                          reinterpret_cast<GetKeyRecordCountFn>(GetProcAddress(library, kGetKeyRecordCountName)),
                          reinterpret_cast<IsKeyFileFn>(GetProcAddress(library, kIsKeyFileName)));
}

std::int32_t DataTable::tableCodePage() {
    if (!usable_ || !getTableCodePage_ || !files_.openDataFile(OF_READ))
        return 0;
    const std::int32_t codePage = getTableCodePage_(files_.dataFile(), dataFileName_.c_str());
    files_.closeDataFile();
    return codePage;
}

void DataTable::setNewTableCodePage(std::int32_t codePage) {
    if (setNewTableCodePage_)
        setNewTableCodePage_(codePage);
}

bool DataTable::mayChangeUnder(UINT id) {
    // A key file would be written over another program's file of its name.
    if (const KeyFile* foreign = keys_.foreign()) {
        messages_.reportForeignKeyFile(foreign->fileName.data(), foreign->keyFieldName.c_str(), id);
        return false;
    }
    // So would the memos, over a file under the memo file's name that is no memo file.
    if (files_.memoUnsound()) {
        messages_.reportUnsoundMemoFile(files_.memoFileName(), id);
        return false;
    }
    if (!checkTableChange_ || !record_.made() || changeAllowed_)
        return true;
    const bool wasOpen = files_.dataOpen();
    if (!wasOpen && !files_.openDataFile(OF_READ))
        return false;
    const std::int16_t status = checkTableChange_(files_.dataFile());
    indexHeld_ = true;
    if (status != 0) {
        if (!wasOpen)
            files_.closeDataFile();
        messages_.reportDriverStatus(id, status);
        return false;
    }
    changeAllowed_ = bringIndexUpToDate(id);
    if (!wasOpen)
        files_.closeDataFile();
    return changeAllowed_;
}
