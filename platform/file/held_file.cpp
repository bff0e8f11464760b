#include "platform/file/held_file.h"

#include "platform/file/descriptor_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A write away from the extent of at most this many bytes waits as a piece of its own (a header's
// record count and date), up to kPieceLimit pieces a file.
constexpr std::size_t kPieceSize = 512;
constexpr std::size_t kPieceLimit = 16;

// Bytes of a file from an offset on.
struct Span {
    std::uint64_t offset = 0;
    std::vector<char> bytes;

    bool empty() const { return bytes.empty(); }
    std::uint64_t end() const { return offset + bytes.size(); }
    bool overlaps(std::uint64_t from, std::uint64_t to) const { return !empty() && from < end() && to > offset; }
    // Whether [from, to) overlaps these bytes or lies right next to them.
    bool touches(std::uint64_t from, std::uint64_t to) const { return !empty() && from <= end() && to >= offset; }
    bool covers(std::uint64_t from, std::uint64_t to) const { return !empty() && from >= offset && to <= end(); }
    // Takes size bytes at from into these, which must be empty or touch them.
    void merge(const char* data, std::size_t size, std::uint64_t from) {
        if (empty())
            offset = from;
        if (from < offset) {
            bytes.insert(bytes.begin(), offset - from, 0);
            offset = from;
        }
        // The part past the end is appended (the usual case, an append), the rest copied over.
        const auto inside = static_cast<std::size_t>(std::min<std::uint64_t>(size, end() - from));
        if (inside > 0)
            std::memcpy(bytes.data() + (from - offset), data, inside);
        bytes.insert(bytes.end(), data + inside, data + size);
    }
    // Copies what these bytes hold of [from, from + size) into out, which starts at from.
    void copyInto(char* out, std::size_t size, std::uint64_t from) const {
        if (!overlaps(from, from + size))
            return;
        const std::uint64_t first = std::max(from, offset);
        const std::uint64_t last = std::min(from + size, end());
        std::memcpy(out + (first - from), bytes.data() + (first - offset), last - first);
    }
};

struct HeldFile {
    int descriptor = -1;
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    bool writable = false;
    std::uint64_t diskSize = 0;  // as last seen on disk
    timespec modified{};
    Span first;  // the read block at offset 0, empty until it is read
    Span last;   // the read block last read elsewhere
    Span extent;
    std::vector<Span> pieces;
    int failure = 0;
    std::uint64_t version = 0;  // heldFileVersion
    // During a write-back: the size before it and what the disk held where it wrote.
    std::uint64_t sizeBefore = 0;
    std::vector<Span> overwritten;
};

std::vector<std::unique_ptr<HeldFile>> held;
std::uint64_t versionsGiven = 0;

// What reads through the file may read differently from now on.
void changed(HeldFile& file) { file.version = ++versionsGiven; }

HeldFile* find(int descriptor) {
    for (const auto& file : held)
        if (file->descriptor == descriptor)
            return file.get();
    return nullptr;
}

bool fail(HeldFile& file, int error) {
    changed(file);
    if (file.failure == 0)
        file.failure = error;
    errno = file.failure;
    return false;
}

// Whether the held file is whole (and, for writing, open for writing); else errno is set.
bool usable(const HeldFile& file, bool forWriting) {
    errno = file.failure != 0 ? file.failure : EBADF;
    return file.failure == 0 && (file.writable || !forWriting);
}

bool waiting(const HeldFile& file) { return !file.extent.empty() || !file.pieces.empty(); }

// After the file changed on disk: its blocks are read again, and its size and time taken as now.
void noteDiskChange(HeldFile& file) {
    file.first.bytes.clear();
    file.last.bytes.clear();
    struct stat info {};
    if (fstat(file.descriptor, &info) == 0) {
        file.diskSize = static_cast<std::uint64_t>(info.st_size);
        file.modified = info.st_mtim;
    }
}

std::uint64_t logicalSize(const HeldFile& file) {
    std::uint64_t size = file.extent.empty() ? file.diskSize : std::max(file.diskSize, file.extent.end());
    for (const Span& piece : file.pieces)
        size = std::max(size, piece.end());
    return size;
}

// Whether the name still leads to the file held, no shorter than it was; a file grown or changed in
// place has its blocks read again.
bool checkIdentity(HeldFile& file) {
    struct stat info {};
    if (stat(file.path.c_str(), &info) != 0 || info.st_dev != file.device || info.st_ino != file.inode ||
        static_cast<std::uint64_t>(info.st_size) < file.diskSize)
        return fail(file, ESTALE);
    if (static_cast<std::uint64_t>(info.st_size) != file.diskSize || info.st_mtim.tv_sec != file.modified.tv_sec ||
        info.st_mtim.tv_nsec != file.modified.tv_nsec) {
        noteDiskChange(file);
        changed(file);
    }
    return true;
}

bool loadBlock(HeldFile& file, Span& block, std::uint64_t start) {
    if (!checkIdentity(file))
        return false;
    block.bytes.resize(kReadBlockSize);
    const std::int64_t got = readAllAt(file.descriptor, block.bytes.data(), kReadBlockSize, start);
    if (got < 0)
        return fail(file, errno);
    block.bytes.resize(static_cast<std::size_t>(got));
    block.offset = start;
    return true;
}

// Reads what the disk holds at offset through the read blocks: the count read, or -1.
std::int64_t readDisk(HeldFile& file, char* out, std::size_t size, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t at = offset + done;
        const std::uint64_t start = at - at % kReadBlockSize;
        Span& block = start == 0 ? file.first : file.last;
        if (!block.covers(at, at + 1) && !loadBlock(file, block, start))
            return -1;
        if (at >= block.end())
            break;
        const std::size_t part = std::min<std::uint64_t>(size - done, block.end() - at);
        std::memcpy(out + done, block.bytes.data() + (at - start), part);
        done += part;
    }
    return static_cast<std::int64_t>(done);
}

// Writes span out, after keeping what it overwrites of the file as it was, for setBack.
bool writeOut(HeldFile& file, const Span& span) {
    const std::uint64_t keptEnd = std::min(span.end(), file.sizeBefore);
    if (span.offset < keptEnd) {
        Span& saved = file.overwritten.emplace_back();
        saved.offset = span.offset;
        saved.bytes.resize(keptEnd - span.offset);
        const std::int64_t got = readAllAt(file.descriptor, saved.bytes.data(), saved.bytes.size(), saved.offset);
        if (got != static_cast<std::int64_t>(saved.bytes.size())) {
            if (got >= 0)
                errno = EIO;
            return false;
        }
    }
    return writeAllAt(file.descriptor, span.bytes.data(), span.bytes.size(), span.offset);
}

// Puts a file back as it was before a write-back that failed: the bytes it overwrote, the pieces
// (the counts) before the extent, and its old size.
void setBack(HeldFile& file) {
    for (auto saved = file.overwritten.rbegin(); saved != file.overwritten.rend(); ++saved)
        writeAllAt(file.descriptor, saved->bytes.data(), saved->bytes.size(), saved->offset);
    truncateDescriptor(file.descriptor, file.sizeBefore);
}

bool writeBackAll() {
    std::vector<HeldFile*> files;
    for (const auto& file : held) {
        if (waiting(*file)) {
            file->sizeBefore = file->diskSize;
            file->overwritten.clear();
            files.push_back(file.get());
        }
    }
    // Every file's extent first (the records), then every file's pieces (the counts that take them in).
    bool written = true;
    for (HeldFile* file : files)
        written = written && (file->extent.empty() || writeOut(*file, file->extent));
    for (HeldFile* file : files)
        for (const Span& piece : file->pieces)
            written = written && writeOut(*file, piece);
    const int error = written || errno == 0 ? EIO : errno;
    for (HeldFile* file : files) {
        if (!written) {
            setBack(*file);
            fail(*file, error);
        }
        file->extent.bytes.clear();  // keeps its room for the next write-back
        file->pieces.clear();
        noteDiskChange(*file);
    }
    if (!written)
        errno = error;
    return written;
}

// The piece a small write away from the extent goes into, a new one when it touches none; null when
// the write is none such, touches two pieces, or the file has all the pieces it may have.
Span* pieceFor(HeldFile& file, std::uint64_t offset, std::uint64_t end) {
    if (end - offset > kPieceSize || file.extent.overlaps(offset, end) || end >= logicalSize(file))
        return nullptr;
    Span* found = nullptr;
    for (Span& piece : file.pieces) {
        if (!piece.touches(offset, end))
            continue;
        if (found != nullptr)
            return nullptr;
        found = &piece;
    }
    return found != nullptr || file.pieces.size() == kPieceLimit ? found : &file.pieces.emplace_back();
}

// Keeps one write among the file's waiting writes; false when a write-back it needs fails.
bool keep(HeldFile& file, const char* data, std::size_t size, std::uint64_t offset) {
    const std::uint64_t end = offset + size;
    const bool onPiece = std::any_of(file.pieces.begin(), file.pieces.end(),
                                     [&](const Span& piece) { return piece.overlaps(offset, end); });
    changed(file);
    // The extent is written back before it would outgrow its limit, rather than as soon as it
    // reaches it, so that the piece that counts its last record goes with it.
    if (!onPiece && file.extent.touches(offset, end) && file.extent.bytes.size() + size <= kWriteBackLimit) {
        file.extent.merge(data, size, offset);
        return true;
    }
    if (Span* piece = pieceFor(file, offset, end)) {
        piece->merge(data, size, offset);
        return true;
    }
    // Anything else starts a new extent, once what waits is on disk; a write as long as the limit
    // goes out at once.
    if ((!file.extent.empty() || onPiece || file.pieces.size() == kPieceLimit) && !writeBackAll())
        return false;
    file.extent.merge(data, size, offset);
    return size < kWriteBackLimit || writeBackAll();
}

}  // namespace

HFILE holdFile(OFSTRUCT* record, UINT access) {
    const HFILE descriptor = OpenFile(nullptr, record, OF_REOPEN | access);
    if (descriptor == HFILE_ERROR)
        return HFILE_ERROR;
    struct stat info {};
    if (fstat(descriptor, &info) != 0) {
        record->nErrCode = dosErrorForErrno(errno);
        close(descriptor);
        return HFILE_ERROR;
    }
    auto file = std::make_unique<HeldFile>();
    file->descriptor = descriptor;
    file->path = record->szPathName;
    file->device = info.st_dev;
    file->inode = info.st_ino;
    file->writable = access != OF_READ;
    file->diskSize = static_cast<std::uint64_t>(info.st_size);
    file->modified = info.st_mtim;
    if (file->writable)
        file->extent.bytes.reserve(kWriteBackLimit);
    changed(*file);
    held.push_back(std::move(file));
    return descriptor;
}

bool releaseHeldFile(HFILE descriptor) {
    const auto file =
        std::find_if(held.begin(), held.end(), [&](const auto& each) { return each->descriptor == descriptor; });
    if (file == held.end()) {
        errno = EBADF;
        return false;
    }
    if (waiting(**file))
        writeBackAll();
    const int failure = (*file)->failure == EBADF ? 0 : (*file)->failure;  // closed before, and written then
    close(descriptor);
    held.erase(file);
    errno = failure;
    return failure == 0;
}

bool closeHeldFile(HFILE descriptor) {
    HeldFile& file = *find(descriptor);
    const bool whole = file.failure == 0 && (!waiting(file) || writeBackAll());
    fail(file, EBADF);
    return whole;
}

bool isHeldFile(int descriptor) { return find(descriptor) != nullptr; }

int heldFileFailure(int descriptor) {
    const HeldFile* file = find(descriptor);
    return file != nullptr ? file->failure : 0;
}

std::uint64_t heldFileVersion(int descriptor) {
    const HeldFile* file = find(descriptor);
    return file != nullptr ? file->version : 0;
}

// The positioned calls of open_file.h: on a held file through its buffers, on any other straight on
// the descriptor.

std::int64_t readFileAt(int descriptor, void* buffer, std::size_t size, std::uint64_t offset) {
    HeldFile* file = find(descriptor);
    if (file == nullptr)
        return readAllAt(descriptor, buffer, size, offset);
    if (!usable(*file, false))
        return -1;
    // The usual read: nothing waits, and a block read before holds the bytes.
    const Span& block = offset < kReadBlockSize ? file->first : file->last;
    if (!waiting(*file) && block.covers(offset, offset + size)) {
        std::memcpy(buffer, block.bytes.data() + (offset - block.offset), size);
        return static_cast<std::int64_t>(size);
    }
    const std::uint64_t logical = logicalSize(*file);
    if (offset >= logical)
        return 0;
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, logical - offset));
    auto* out = static_cast<char*>(buffer);
    std::size_t got = 0;
    // Bytes the extent holds whole (a record read back while it waits) are not read from disk.
    if (offset < file->diskSize && !file->extent.covers(offset, offset + wanted)) {
        const std::int64_t read = readDisk(
            *file, out, static_cast<std::size_t>(std::min<std::uint64_t>(wanted, file->diskSize - offset)), offset);
        if (read < 0)
            return -1;
        got = static_cast<std::size_t>(read);
    }
    // What the disk does not hold and no waiting write covers reads as zeros, as a hole does.
    std::memset(out + got, 0, wanted - got);
    file->extent.copyInto(out, wanted, offset);
    for (const Span& piece : file->pieces)
        piece.copyInto(out, wanted, offset);
    return static_cast<std::int64_t>(wanted);
}

bool writeFileAt(int descriptor, const void* buffer, std::size_t size, std::uint64_t offset) {
    HeldFile* file = find(descriptor);
    if (file == nullptr)
        return writeAllAt(descriptor, buffer, size, offset);
    return usable(*file, true) && (size == 0 || keep(*file, static_cast<const char*>(buffer), size, offset));
}

std::int64_t fileSizeOf(int descriptor) {
    const HeldFile* file = find(descriptor);
    struct stat info {};
    if (file == nullptr)
        return fstat(descriptor, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
    return usable(*file, false) ? static_cast<std::int64_t>(logicalSize(*file)) : -1;
}

bool truncateFileTo(int descriptor, std::uint64_t size) {
    HeldFile* file = find(descriptor);
    if (file == nullptr)
        return truncateDescriptor(descriptor, size);
    if (!usable(*file, true) || (waiting(*file) && !writeBackAll()))
        return false;
    if (!truncateDescriptor(descriptor, size))
        return fail(*file, errno);
    noteDiskChange(*file);
    changed(*file);
    return true;
}
