// The memo functions of the driver, for memo texts and the binary values kept in memo blocks. A memo
// reference is 10 decimal digits, the number of the memo's first block; all '0' is no memo. The memo
// file's kind comes from its name (.fpt or .dbt), found through the descriptor when the call does not
// name the file; a new .dbt takes its kind from the table beside it, and so does one of 0 bytes, which
// is taken as new.
#include "plugins/vmq/vmq_driver.h"

#include "plugins/vmq/file_access.h"
#include "plugins/vmq/file_names.h"
#include "plugins/vmq/memo_file.h"
#include "plugins/vmq/status_text.h"
#include "plugins/vmq/vmq_format.h"
#include "plugins/vmq/vmq_status.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace vmq;

namespace {

// The block number of a reference the engine hands in: true with 0 for blanks or zeros, false for
// anything else.
bool referenceBlock(const char* reference, std::uint64_t& block) {
    return readReferenceDigits(reference, kMemoReferenceWidth, ReferenceBytes::HandedIn, block);
}

void putReference(char* reference, std::uint32_t block) {
    putReferenceDigits(reference, block);
    reference[kMemoReferenceWidth] = '\0';
}

// The kind of a new .dbt: dBASE IV's for the table beside it that is dBASE IV or level 7 with memos
// (an emptied table keeps its version), else dBASE III's.
MemoKind dbtKindFor(const std::string& memoName) {
    const std::string folder = folderOf(memoName);
    const std::string table = findIgnoringCase(folder, withoutExtension(nameOf(memoName)) + ".dbf");
    if (table.empty())
        return MemoKind::Dbase3;
    const std::uint8_t version = firstByteOf(joinPath(folder, table));
    return version == kDbase4Memo || version == kLevel7Memo ? MemoKind::Dbase4 : MemoKind::Dbase3;
}

// The format of a memo file about to be written: one of 0 bytes (a stop between making it and
// writing its header) is taken as new and given its header first.
std::int16_t writableMemoFormat(std::int16_t memoFile, MemoFormat& format) {
    const std::string name = nameOfDescriptor(memoFile);
    const bool fox = isFoxMemoName(name);
    if (sizeOf(memoFile) == 0) {
        if (std::int16_t status = writeNewMemoFile(memoFile, fox ? MemoKind::Fox : dbtKindFor(name)); status != 0)
            return status;
    }
    return readWritableMemoFormat(memoFile, fox, format);
}

}  // namespace

std::int16_t RemoveMemo(std::int16_t memoFile, const char* reference, const std::uint32_t* recordLength) { return 0; }

std::int16_t ReadMemo(std::int16_t memoFile, char* text, char* reference, std::uint32_t recordLength) {
    if (text == nullptr || reference == nullptr)
        return kDriverBadMemoPointer;
    text[0] = 0;
    std::uint64_t block = 0;
    if (!referenceBlock(reference, block))
        return kDriverBadMemoPointer;
    if (block == 0)
        return 0;
    MemoFormat format;
    if (std::int16_t status = readMemoFormat(memoFile, isFoxMemoName(nameOfDescriptor(memoFile)), format); status != 0)
        return status;
    return readMemoText(memoFile, format, block, text, kMemoTextSize);  // text may move to the host's room
}

std::int16_t WriteMemo(std::int16_t memoFile, char* text, char* reference, std::uint32_t recordLength) {
    if (text == nullptr || reference == nullptr)
        return kDriverBadMemoPointer;
    // The engine's memo texts are terminated; they may be longer than kMemoTextSize.
    std::size_t size = std::strlen(text);
    if (size == 0) {
        putReference(reference, 0);
        return 0;
    }
    MemoFormat format;
    if (std::int16_t status = writableMemoFormat(memoFile, format); status != 0)
        return status;
    std::uint32_t block = 0;
    if (std::int16_t status = appendMemoText(memoFile, format, text, size, block); status != 0)
        return status;
    putReference(reference, block);
    return 0;
}

std::int64_t ReadBinaryValue(std::int16_t memoFile, const char* field, std::uint32_t type, char* bytes,
                             std::uint64_t size) {
    std::uint32_t blockType = kMemoBlockText;
    return ReadStoredMemo(memoFile, field, type, bytes, size, &blockType);
}

std::int64_t ReadStoredMemo(std::int16_t memoFile, const char* field, std::uint32_t type, char* bytes,
                            std::uint64_t size, std::uint32_t* blockType) {
    if (blockType != nullptr)
        *blockType = kMemoBlockText;
    std::uint64_t block = 0;
    if (field == nullptr || (bytes == nullptr && size > 0) || !referenceBlock(field, block))
        return -kDriverBadMemoPointer;
    if (block == 0)
        return 0;
    MemoFormat format;
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    std::int16_t status = readMemoFormat(memoFile, isFoxMemoName(nameOfDescriptor(memoFile)), format);
    if (status == 0)
        status = locateMemo(memoFile, format, block, start, length, blockType);
    if (status == 0 && size > 0 &&
        !readExactly(memoFile, bytes, static_cast<std::size_t>(std::min(size, length)), start))
        status = kStatusReadFault;
    if (status != 0)
        return -status;
    return static_cast<std::int64_t>(length);
}

std::int16_t WriteBinaryValue(std::int16_t memoFile, const char* bytes, std::uint64_t length, char* field,
                              std::uint32_t type) {
    return WriteStoredMemo(memoFile, bytes, length, field, type, kMemoBlockText);
}

std::int16_t WriteStoredMemo(std::int16_t memoFile, const char* bytes, std::uint64_t length, char* field,
                             std::uint32_t type, std::uint32_t blockType) {
    if (field == nullptr || (bytes == nullptr && length > 0))
        return kDriverBadMemoPointer;
    char reference[kMemoReferenceWidth + 1];
    std::uint32_t block = 0;
    if (length > 0) {
        MemoFormat format;
        if (std::int16_t status = writableMemoFormat(memoFile, format); status != 0)
            return status;
        if (std::int16_t status =
                appendMemoText(memoFile, format, bytes, static_cast<std::size_t>(length), block, blockType);
            status != 0)
            return status;
    }
    putReference(reference, block);
    std::memcpy(field, reference, kMemoReferenceWidth);
    return 0;
}

std::int16_t MemoFileReadHeader(std::int16_t memoFile, const char* memoFileName) {
    clearStatusText();
    std::string name = memoFileName != nullptr ? memoFileName : nameOfDescriptor(memoFile);
    // A memo file of 0 bytes is one not given its header yet: the first memo written gives it one.
    if (sizeOf(memoFile) == 0)
        return kDriverOk;
    MemoFormat format;
    return readWritableMemoFormat(memoFile, isFoxMemoName(name), format);
}

std::int16_t MemoFileWriteHeader(std::int16_t memoFile, const char* memoFileName) {
    std::string name = memoFileName != nullptr ? memoFileName : nameOfDescriptor(memoFile);
    // A memo file emptied keeps its block size (a FoxPro file's 32 or 512, a dBASE IV file's); one
    // that is no memo file (another program's under its name) is left as it is.
    const bool fox = isFoxMemoName(name);
    MemoFormat kept;
    if (sizeOf(memoFile) > 0) {
        if (std::int16_t status = readWritableMemoFormat(memoFile, fox, kept); status != 0)
            return status;
    }
    return writeNewMemoFile(memoFile, fox ? MemoKind::Fox : dbtKindFor(name), kept.blockSize);
}
