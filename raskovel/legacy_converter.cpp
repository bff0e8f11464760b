#include "raskovel/legacy_converter.h"

#include "common/messages.h"
#include "common/progress_meter.h"
#include "platform/file/file_system.h"
#include "platform/file/name_match.h"
#include "platform/file/open_file.h"
#include "platform/path/path_name.h"
#include "raskovel/converter_texts.h"
#include "raskovel/legacy_dictionary.h"
#include "raskovel/legacy_formats.h"
#include "raskovel/raw_file.h"
#include "raskovel/structure_file.h"
#include "raskovel/structure_file_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Reads a legacy file whole; refuses one too long for the legacy format.
bool readLegacyFile(RawFile& file, std::vector<std::uint8_t>& buffer) {
    if (file.openFailed()) {
        return false;
    }
    if (file.length() >= kLegacyFileLimit) {
        showConverterMessage(kTextFileTooLong, file.fileName());
        return false;
    }
    return file.readAll(buffer);
}

bool checkDictionary(DictionaryFault fault, const std::string& fileName) {
    switch (fault) {
    case DictionaryFault::None: return true;
    case DictionaryFault::EntryCount: showConverterMessage(kTextBadEntryCount, fileName); return false;
    case DictionaryFault::TooShort: showConverterMessage(kTextDictionaryTooShort, fileName); return false;
    }
    return false;
}

void reportSkippedRecords(std::size_t skipped) {
    if (skipped == 1) {
        messageBox(0, kTextRecordSkipped, kConverterMessageStyle);
    } else if (skipped > 1) {
        showConverterMessage(kTextRecordsSkipped, std::to_string(skipped));
    }
}

// One entry's structure file while it is written; the first failing write is reported and ends
// the writing of that file, and so is a failure the system reports when it is closed.
struct StructureOutput {
    std::string path;  // as the messages name it
    StructureFile file;
    bool failed = false;

    void write(const void* data, std::size_t count) {
        if (!file.isOpen() || failed) {
            return;
        }
        if (!file.write(data, count)) {
            fail();
        }
    }
    void close() {
        if (file.isOpen() && !file.close() && !failed) {
            fail();
        }
    }
    void fail() {
        failed = true;
        showConverterMessage(kTextCannotWrite, path);
    }
};

void showSystemError(int error) {
    OFSTRUCT record;
    record.nErrCode = dosErrorForErrno(error);
    dosErrorMessage(0, &record);
}

// Opens the structure file of an entry beneath the folder, or shows why it is not written and
// leaves output closed.
void createStructureFile(const TableEntry& entry, int folderDescriptor, const std::string& folder,
                         std::vector<std::string>& usedNames, StructureOutput& output) {
    std::string relative;
    if (!folderRelativeName(structureFileName(entry.name.c_str()), relative)) {
        showConverterMessage(kTextEntryOutsideFolder, entry.name);
        return;
    }
    if (std::find(usedNames.begin(), usedNames.end(), relative) != usedNames.end()) {
        showConverterMessage(kTextEntrySharesFile, entry.name);
        return;
    }
    usedNames.push_back(relative);
    output.path = joinPath(folder, relative);
    if (output.path.size() >= static_cast<std::size_t>(kPathBufferSize)) {
        showConverterMessage(kTextNameTooLong, output.path);
        return;
    }
    switch (output.file.open(folderDescriptor, relative)) {
    case StructureFile::Opened::yes: break;
    case StructureFile::Opened::outsideFolder: showConverterMessage(kTextEntryOutsideFolder, entry.name); return;
    case StructureFile::Opened::isLink: showConverterMessage(kTextEntryIsLink, entry.name); return;
    case StructureFile::Opened::failed:
        // A file being created is missing only where a folder on its way is: "Path not found".
        showSystemError(errno == ENOENT ? ENOTDIR : errno);
        return;
    }
    const std::uint32_t header = static_cast<std::uint32_t>(static_cast<std::int32_t>(entry.headerWord));
    const std::uint8_t bytes[kStructureHeaderSize] = {
        static_cast<std::uint8_t>(header), static_cast<std::uint8_t>(header >> 8),
        static_cast<std::uint8_t>(header >> 16), static_cast<std::uint8_t>(header >> 24)};
    output.write(bytes, sizeof bytes);
}

// The legacy file of the data set: the base path with the extension as written when that file exists,
// else the file of that name in the data set's folder whatever the letter case (legacy files copied
// from their old file system come in either case), else the name as written, for its open error.
std::string legacyFileName(const std::string& basePath, const char* extension) {
    const std::string written = basePath + extension;
    const std::string found = findFileIgnoringCase(folderOf(written), nameOf(written));
    return found.empty() ? written : found;
}

}  // namespace

void LegacyConverter::convert(const std::string& basePath, HWND ownerWindow) {
    const std::string dictionaryName = legacyFileName(basePath, kDictionaryExtension);
    const std::string fieldFileName = legacyFileName(basePath, kFieldFileExtension);
    if (fieldFileName.size() >= static_cast<std::size_t>(kPathBufferSize)) {
        showConverterMessage(kTextNameTooLong, fieldFileName);
        return;
    }

    ProgressMeter meter;
    openMeter(&meter, programInstance, ownerWindow, kConvertingSteps, kConvertingTitle);
    std::size_t skipped = 0;
    {
        RawFile dictionaryFile(dictionaryName);
        stepMeter(&meter);
        RawFile fieldFile(fieldFileName);
        stepMeter(&meter);
        if (!dictionaryFile.openFailed() && !fieldFile.openFailed()) {
            std::vector<std::uint8_t> dictionary;
            std::vector<std::uint8_t> fields;
            const bool dictionaryRead = readLegacyFile(dictionaryFile, dictionary);
            stepMeter(&meter);
            const bool fieldsRead = readLegacyFile(fieldFile, fields);
            stepMeter(&meter);
            std::vector<TableEntry> entries;
            int count = 0;
            if (dictionaryRead && fieldsRead &&
                checkDictionary(readDictionary(dictionary, entries, count), dictionaryName)) {
                skipped = writeStructureFiles(entries, fields, folderOf(basePath));
                stepMeter(&meter);
            }
        }
    }
    closeMeter(&meter, 0);
    reportSkippedRecords(skipped);
}

std::size_t LegacyConverter::writeStructureFiles(const std::vector<TableEntry>& entries,
                                                 std::vector<std::uint8_t>& fields, const std::string& folder) {
    // Every structure file is placed beneath this one open of the folder.
    const int folderDescriptor = openFolder(folder);
    if (folderDescriptor < 0) {
        showSystemError(errno);
        return 0;
    }
    std::vector<StructureOutput> outputs(entries.size());
    std::vector<std::string> usedNames;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        createStructureFile(entries[k], folderDescriptor, folder, usedNames, outputs[k]);
    }

    std::size_t skipped = 0;
    const std::size_t records = fieldRecordCount(fields.size());
    for (std::size_t i = 0; i < records; ++i) {
        std::uint8_t* record = fields.data() + i * kFieldRecordSize;
        const int entryNumber = recordEntryNumber(record);
        if (entryNumber < 1 || static_cast<std::size_t>(entryNumber) > entries.size()) {
            ++skipped;
            continue;
        }
        convertFieldRecord(record);
        outputs[static_cast<std::size_t>(entryNumber - 1)].write(record, kFieldRecordSize);
    }
    for (StructureOutput& output : outputs) {
        output.close();
    }
    closeDescriptor(folderDescriptor);
    return skipped;
}
