/*
 * Decodes memo file headers, finds a memo's bytes by its block number, and reads or appends memos
 * in three block layouts. A header is first turned into a MemoFormat, which the other calls take
 * as given: locateMemo uses it to make a byte range out of a block number, and readMemoText reads
 * that range. appendMemoText writes a memo behind everything the file holds and then moves the
 * next free block on, both in the header and in the caller's MemoFormat. The caller owns the
 * descriptor, and results are status codes with 0 for success.
 */
#include "plugins/vmq/memo_file.h"

#include "contract/driver_contract.h"
#include "platform/text/ascii_text.h"
#include "plugins/vmq/byte_order.h"
#include "plugins/vmq/file_access.h"
#include "plugins/vmq/file_names.h"
#include "plugins/vmq/host.h"
#include "plugins/vmq/status_text.h"
#include "plugins/vmq/vmq_format.h"
#include "plugins/vmq/vmq_status.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vmq {

bool isFoxMemoName(const std::string& name) { return equalIgnoringAsciiCase(extensionOf(name), ".fpt"); }

void putReferenceDigits(char* reference, std::uint64_t block) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*llu", static_cast<int>(kMemoReferenceWidth),
                  static_cast<unsigned long long>(block));
    // The format pads a short number with zeros but does not cut a long one, so the copy starts
    // kMemoReferenceWidth characters before the end. With a width of 10, block 42 gives 0000000042
    // and 12345678901 gives 2345678901.
    std::memcpy(reference, digits + std::strlen(digits) - kMemoReferenceWidth, kMemoReferenceWidth);
}

bool readReferenceDigits(const char* reference, std::size_t width, ReferenceBytes bytes, std::uint64_t& block) {
    block = 0;
    // Digits in one run, blanks (and, stored, zero bytes) before and after them.
    bool digits = false;
    // Set by the first blank behind a digit; a digit met after that starts a second run, so "1 2"
    // is invalid while " 12 " reads as 12.
    bool after = false;
    for (std::size_t i = 0; i < width; ++i) {
        const char c = reference[i];
        if (c >= '0' && c <= '9') {
            if (after) {
                block = 0;
                return false;
            }
            digits = true;
            block = block * 10 + static_cast<std::uint64_t>(c - '0');
        } else if (c == 0 && bytes == ReferenceBytes::HandedIn) {
            // What lies behind the zero byte is not looked at, so even bytes that would be invalid
            // there do no harm.
            break;
        } else if (c == ' ' || c == 0) {
            // Blanks ahead of the first digit leave this false, since no digit has been seen yet.
            after = digits;
        } else {
            block = 0;
            return false;
        }
    }
    // A reference with no digits at all is valid and gives block 0, the same as one of zeros: no
    // memo.
    return true;
}

std::int16_t readMemoFormat(int file, bool fox, MemoFormat& format) {
    // Zeroed first, because a file shorter than the whole header is accepted below and the bytes
    // it lacks must read as 0.
    unsigned char header[kMemoHeaderSize] = {};
    std::int64_t got = readAt(file, header, sizeof header, 0);
    if (got < 0)
        return kStatusReadFault;
    if (got < static_cast<std::int64_t>(kDbase4BlockSizeOffset) + 2)
        return refuse(kDriverBadMemoFormat, "it is shorter than a memo file's header");
    if (fox) {
        format.kind = MemoKind::Fox;
        format.nextFree = getBig32(header);
        format.blockSize = getBig16(header + kFoxBlockSizeOffset);
    } else {
        format.nextFree = getLittle32(header);
        std::uint32_t size = getLittle16(header + kDbase4BlockSizeOffset);
        // Either sign is enough: the dBASE III version byte, or no block size where dBASE IV keeps
        // one. The block size is then the fixed one, whatever the header holds.
        bool dbase3 = header[kDbase3VersionOffset] == kDbase3 || size == 0;
        format.kind = dbase3 ? MemoKind::Dbase3 : MemoKind::Dbase4;
        format.blockSize = dbase3 ? kDbase3BlockSize : size;
    }
    // Only a FoxPro header can still give 0 here, as a dBASE size of 0 was taken as dBASE III.
    // Later code divides by the block size and relies on this refusal.
    return format.blockSize == 0 ? refuse(kDriverBadMemoFormat, "its header gives a block size of 0") : kDriverOk;
}

std::int16_t readWritableMemoFormat(int file, bool fox, MemoFormat& format) {
    if (std::int16_t status = readMemoFormat(file, fox, format); status != 0)
        return status;
    const std::int64_t size = sizeOf(file);
    if (size < 0)
        return kStatusReadFault;
    // A memo file cut short keeps a next free block a little past its end (at most the longest memo
    // and the block after it); the first bytes of a text or a picture read as one lie far past it.
    const std::uint64_t blocks = (static_cast<std::uint64_t>(size) + format.blockSize - 1) / format.blockSize;
    // Blocks are counted rounded up: 1000 bytes in blocks of 64 make 16. The reach adds one block
    // and the blocks of the longest memo text, so a next free block equal to it still passes.
    const std::uint64_t reach = blocks + 1 + (kMemoTextLimit + format.blockSize - 1) / format.blockSize;
    if (format.nextFree > reach)
        return refuse(kDriverBadMemoFormat, "it is not a memo file: its header gives block " +
                                                std::to_string(format.nextFree) +
                                                " as the next free one, and it holds " + std::to_string(blocks) +
                                                " blocks of " + std::to_string(format.blockSize) + " bytes");
    return kDriverOk;
}

std::int16_t writeNewMemoFile(int file, MemoKind kind, std::uint32_t blockSize) {
    unsigned char header[kMemoHeaderSize] = {};
    switch (kind) {
    case MemoKind::Fox: {
        // The first block free is the first past the header.
        const std::uint32_t size = blockSize != 0 ? blockSize : kFoxBlockSize;
        // Rounded up, so the first memo cannot start inside the header: blocks at least as large
        // as the header give 1, smaller ones give more.
        putBig32(header, (kMemoHeaderSize + size - 1) / size);
        putBig16(header + kFoxBlockSizeOffset, static_cast<std::uint16_t>(size));
        break;
    }
    case MemoKind::Dbase4: {
        // The default also keeps the kind readable, for a block size of 0 in the header would make
        // readMemoFormat take the file for dBASE III.
        const std::uint32_t size = blockSize != 0 ? blockSize : kDbase3BlockSize;
        putLittle32(header, (kMemoHeaderSize + size - 1) / size);
        putLittle16(header + kDbase4BlockSizeOffset, static_cast<std::uint16_t>(size));
        break;
    }
    case MemoKind::Dbase3:
        // The blockSize argument is not used for this kind; the version byte alone tells
        // readMemoFormat to use the fixed size.
        putLittle32(header, 1);
        header[kDbase3VersionOffset] = kDbase3;
        break;
    }
    // The header goes over the old one before the old texts are cut off, so that a stop between
    // the two leaves a memo file whose header is whole.
    const std::int64_t size = sizeOf(file);
    // The truncation is tried only once the header is written, and only on a file that was longer
    // than the header.
    if (size < 0 || !writeAt(file, header, sizeof header, 0) ||
        (static_cast<std::uint64_t>(size) > sizeof header && !truncateTo(file, sizeof header)))
        return kStatusWriteFault;
    return 0;
}

std::int16_t locateMemo(int file, const MemoFormat& format, std::uint64_t block, std::uint64_t& start,
                        std::uint64_t& length, std::uint32_t* blockType) {
    std::int64_t size = sizeOf(file);
    if (size < 0)
        return kStatusReadFault;
    // A block number of ten digits times a block size of 16 bits stays far below the 64-bit limit,
    // so the product cannot wrap.
    std::uint64_t offset = block * format.blockSize;
    // Block 0 would be the header itself, and a block starting at or past the file's end has no
    // bytes to read.
    if (block == 0 || offset >= static_cast<std::uint64_t>(size))
        return kDriverBadMemoPointer;
    std::uint64_t available = static_cast<std::uint64_t>(size) - offset;
    if (blockType != nullptr)
        *blockType = kMemoBlockText;
    start = offset;
    length = available;
    bool terminated = true;  // the text ends at 0x1A
    unsigned char head[8] = {};
    // False when fewer than 8 bytes are left or they cannot be read. A FoxPro memo fails then,
    // while a dBASE one is still searched for its 0x1A.
    bool headed = available >= sizeof head && readExactly(file, head, sizeof head, offset);
    if (format.kind == MemoKind::Fox) {
        if (!headed)
            return kDriverMemoTooShort;
        // A FoxPro length counts the text alone, without the block's header.
        length = getBig32(head + 4);
        start = offset + kFoxBlockHeaderSize;
        terminated = false;
        if (blockType != nullptr)
            *blockType = getBig32(head);
    } else if (format.kind == MemoKind::Dbase4 && headed && std::memcmp(head, kDbase4BlockMark, 4) == 0) {
        // A dBASE IV length counts its own header too: a total of 108 with a header of 8 is a text
        // of 100 bytes. A total below the header's size would wrap in the subtraction, hence the
        // refusal. A block without the mark is read as text up to 0x1A.
        std::uint32_t total = getLittle32(head + 4);
        if (total < kDbase4BlockHeaderSize)
            return kDriverBadMemoFormat;
        length = total - kDbase4BlockHeaderSize;
        start = offset + kDbase4BlockHeaderSize;
        terminated = false;
    }
    if (!terminated && start + length > static_cast<std::uint64_t>(size))
        return kDriverMemoTooShort;
    if (terminated) {
        // A dBASE III memo runs to its 0x1A: its length is found by looking for it, as far as the
        // longest memo read.
        const std::uint64_t scope = std::min(available, kMemoTextLimit + 1);
        std::uint64_t scanned = 0;
        unsigned char chunk[kMemoScanChunk];
        // The length starts as the whole scope, so a memo without a 0x1A runs to the file's end or
        // one byte past the limit. That extra byte lets readMemoText see that the memo was too
        // long.
        for (length = scope; scanned < scope;) {
            const std::int64_t got =
                readAt(file, chunk, std::min<std::uint64_t>(sizeof chunk, scope - scanned), start + scanned);
            // A read of 0 bytes inside the scope means the file ends before the size taken above.
            if (got <= 0)
                return got < 0 ? kStatusReadFault : kDriverMemoTooShort;
            if (const void* end = std::memchr(chunk, kEndOfFile, static_cast<std::size_t>(got))) {
                length = scanned + static_cast<std::uint64_t>(static_cast<const unsigned char*>(end) - chunk);
                break;
            }
            scanned += static_cast<std::uint64_t>(got);
        }
    }
    return 0;
}

std::int16_t readMemoText(int file, const MemoFormat& format, std::uint64_t block, char*& text, std::size_t capacity) {
    // The caller's buffer holds an empty text if the memo cannot be located. The buffer needs at
    // least one byte.
    text[0] = 0;
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    if (std::int16_t status = locateMemo(file, format, block, start, length); status != 0)
        return status;
    if (length > kMemoTextLimit) {
        noteValue(kValueCutAtLimit);
        length = kMemoTextLimit;
    }
    // Equality is already too long, since the closing zero needs a byte: a capacity of 100 holds
    // 99 bytes of text.
    if (length >= capacity) {
        // Longer than the engine's buffer: the host gives room for the whole memo, or the memo is
        // read as far as the buffer goes.
        char* room = host() != nullptr ? host()->memoTextRoom(hostContext(), text, length) : nullptr;
        if (room != nullptr) {
            // This moves the caller's own pointer, so the caller must go on with text and not with
            // the buffer it passed.
            text = room;
            capacity = static_cast<std::size_t>(length) + 1;
        } else {
            noteValue(kValueCutAtLimit);
            length = capacity - 1;
        }
    }
    if (!readExactly(file, text, static_cast<std::size_t>(length), start))
        return kStatusReadFault;
    text[length] = 0;
    return 0;
}

std::int16_t appendMemoText(int file, MemoFormat& format, const char* text, std::size_t size, std::uint32_t& block,
                            std::uint32_t blockType) {
    std::int64_t fileBytes = sizeOf(file);
    if (fileBytes < 0)
        return kStatusReadFault;
    std::uint64_t blockSize = format.blockSize;
    // The furthest of three places wins, so a next free block that lags behind cannot lead to
    // overwriting. With blocks of 64, a file of 1000 bytes and a next free block of 10, the memo
    // starts at block 16.
    std::uint64_t first =
        std::max<std::uint64_t>({format.nextFree, (static_cast<std::uint64_t>(fileBytes) + blockSize - 1) / blockSize,
                                 (kMemoHeaderSize + blockSize - 1) / blockSize});
    std::vector<unsigned char> bytes;
    if (format.kind == MemoKind::Fox) {
        bytes.resize(kFoxBlockHeaderSize);
        putBig32(bytes.data(), blockType);
        putBig32(bytes.data() + 4, static_cast<std::uint32_t>(size));
    } else if (format.kind == MemoKind::Dbase4) {
        bytes.assign(kDbase4BlockMark, kDbase4BlockMark + 4);
        bytes.resize(kDbase4BlockHeaderSize);
        // The header is counted in, as locateMemo takes it off again.
        putLittle32(bytes.data() + 4, static_cast<std::uint32_t>(size + kDbase4BlockHeaderSize));
    }
    bytes.insert(bytes.end(), text, text + size);
    if (format.kind == MemoKind::Dbase3) {
        // A dBASE III memo ends at its first 0x1A: the text keeps none of its own.
        const auto kept = std::remove(bytes.begin(), bytes.end(), kEndOfFile);
        if (kept != bytes.end())
            noteValue(kValueMemoBytesLost);
        bytes.erase(kept, bytes.end());
        bytes.insert(bytes.end(), {kEndOfFile, kEndOfFile});
    }
    std::uint64_t blocks = (bytes.size() + blockSize - 1) / blockSize;
    // Zeros fill the last block, so the file ends on a block boundary: 108 bytes in blocks of 64
    // take 2 blocks, 128 bytes.
    bytes.resize(blocks * blockSize, 0);
    // Checked before the first write, so a refusal leaves the file untouched. The sum is the next
    // free block, which the header keeps in 32 bits.
    if (first + blocks > UINT32_MAX)
        return kDriverBadMemoPointer;
    if (!writeAt(file, bytes.data(), bytes.size(), first * blockSize))
        return kStatusWriteFault;
    unsigned char next[4];
    std::uint32_t nextFree = static_cast<std::uint32_t>(first + blocks);
    if (format.kind == MemoKind::Fox)
        putBig32(next, nextFree);
    else
        putLittle32(next, nextFree);
    // The next free block is at the start of the header in all three kinds; only the byte order
    // differs.
    if (!writeAt(file, next, sizeof next, 0))
        return kStatusWriteFault;
    // Set only after both writes succeeded. If the header write failed, a later append still
    // starts behind this memo, because the file's size counts as well.
    format.nextFree = nextFree;
    block = static_cast<std::uint32_t>(first);
    return 0;
}

}  // namespace vmq
