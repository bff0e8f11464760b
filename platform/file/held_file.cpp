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

// A file's waiting writes lie in a few separate spans (in practice two: the appended bytes and the
// header); a write that would need more writes them back first.
constexpr std::size_t kSpanLimit = 16;

// Bytes of a file from an offset on.
struct Span {
    std::uint64_t offset = 0;
    std::vector<char> bytes;

    std::uint64_t end() const { return offset + bytes.size(); }
    // Whether [from, to) overlaps these bytes or lies right next to them.
    bool touches(std::uint64_t from, std::uint64_t to) const { return from <= end() && to >= offset; }
    bool covers(std::uint64_t from, std::uint64_t to) const { return !bytes.empty() && from >= offset && to <= end(); }
    // Takes size bytes at from into these, which must be empty or touch them.
    void merge(const char* data, std::size_t size, std::uint64_t from) {
        if (bytes.empty())
            offset = from;
        if (from < offset) {
            bytes.insert(bytes.begin(), offset - from, 0);
            offset = from;
        }
        // The part past the end is appended (the usual case, an append), the rest copied over.
        const auto inside = static_cast<std::size_t>(std::min<std::uint64_t>(size, end() - from));
        if (inside > 0)  // an empty vector's data() may be null, which memcpy may not be given
            std::memcpy(bytes.data() + (from - offset), data, inside);
        bytes.insert(bytes.end(), data + inside, data + size);
    }
    // Copies what these bytes hold of [from, from + size) into out, which starts at from.
    void copyInto(char* out, std::size_t size, std::uint64_t from) const {
        const std::uint64_t first = std::max(from, offset);
        const std::uint64_t last = std::min(from + size, end());
        if (first < last)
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
    // The write-back buffer: spans that neither overlap nor touch one another, and their bytes.
    std::vector<Span> waiting;
    std::size_t waitingBytes = 0;
    std::vector<char> spare;  // the largest span's room, kept for the next write-back
    int failure = 0;
    std::uint64_t version = 0;      // heldFileVersion
    std::vector<Span> overwritten;  // during a write-back: what the disk held where it wrote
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
    std::uint64_t size = file.diskSize;
    for (const Span& span : file.waiting)
        size = std::max(size, span.end());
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

// Reads what the disk holds at offset through the read blocks, one identity check for each block
// read: the count read, or -1.
std::int64_t readDisk(HeldFile& file, char* out, std::size_t size, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t at = offset + done;
        const std::uint64_t start = at - at % kReadBlockSize;
        Span& block = start == 0 ? file.first : file.last;
        if (!block.covers(at, at + 1)) {
            if (!checkIdentity(file))
                return -1;
            // No more room than the file has bytes there: a small file's block is small.
            const auto wanted = static_cast<std::size_t>(
                std::min<std::uint64_t>(kReadBlockSize, std::max(file.diskSize, at + 1) - start));
            block.bytes.resize(wanted);
            const std::int64_t got = readAllAt(file.descriptor, block.bytes.data(), wanted, start);
            if (got < 0) {
                fail(file, errno);
                return -1;
            }
            block.bytes.resize(static_cast<std::size_t>(got));
            block.offset = start;
        }
        if (at >= block.end())
            break;
        const std::size_t part = std::min<std::uint64_t>(size - done, block.end() - at);
        std::memcpy(out + done, block.bytes.data() + (at - start), part);
        done += part;
    }
    return static_cast<std::int64_t>(done);
}

// Writes [from, to) of a waiting span; bytes the disk held there are kept first, for a set-back.
bool writeSpanPart(HeldFile& file, const Span& span, std::uint64_t from, std::uint64_t to) {
    if (from >= to)
        return true;
    if (from < file.diskSize) {
        Span& saved = file.overwritten.emplace_back();
        saved.offset = from;
        saved.bytes.resize(to - from);
        const std::int64_t got = readAllAt(file.descriptor, saved.bytes.data(), saved.bytes.size(), from);
        if (got != static_cast<std::int64_t>(saved.bytes.size())) {
            if (got >= 0)
                errno = EIO;
            return false;
        }
    }
    return writeAllAt(file.descriptor, span.bytes.data() + (from - span.offset), to - from, from);
}

// Writes every held file's waiting writes out: first all bytes past each file's end (new records
// and memo blocks), then all bytes within it (a header's count, a memo file's next free block), so
// that a count reaches the disk only after what it counts. The files go from the last held to the
// first: a table holds its data file before the memo file its records refer to, so the memo file's
// next free block goes before the count of the records that use its blocks. Within a file the bytes
// go from its end back to its start, so the header, at the start, goes after the first new record's
// bytes within the old end (over the end mark) whatever order they were written in. One that fails
// sets every file back to what it was: the bytes it overwrote put back, the file cut to its old size.
// When another program deleted, replaced or cut short one of the files since, none is written: the
// writes would go to a file no name leads to, or leave zeros where it was cut. That file breaks with
// ESTALE, the others with ECANCELED.
bool writeBackAll() {
    std::vector<HeldFile*> files;
    for (const auto& file : held)
        if (!file->waiting.empty()) {
            files.push_back(file.get());
            std::sort(file->waiting.begin(), file->waiting.end(),
                      [](const Span& a, const Span& b) { return a.offset > b.offset; });
        }
    const bool whole = std::all_of(files.begin(), files.end(), [](HeldFile* file) { return checkIdentity(*file); });
    bool written = whole;
    for (const bool past : {true, false})
        for (auto each = files.rbegin(); each != files.rend(); ++each)
            for (const Span& span : (*each)->waiting) {
                HeldFile& file = **each;
                const std::uint64_t middle = std::clamp(file.diskSize, span.offset, span.end());
                written = written && (past ? writeSpanPart(file, span, middle, span.end())
                                           : writeSpanPart(file, span, span.offset, middle));
            }
    const int error = !whole ? ECANCELED : written || errno == 0 ? EIO : errno;
    for (HeldFile* file : files) {
        if (!written) {
            for (auto saved = file->overwritten.rbegin(); saved != file->overwritten.rend(); ++saved)
                writeAllAt(file->descriptor, saved->bytes.data(), saved->bytes.size(), saved->offset);
            if (whole)
                truncateDescriptor(file->descriptor, file->diskSize);
            fail(*file, error);
        }
        auto largest = std::max_element(file->waiting.begin(), file->waiting.end(), [](const Span& a, const Span& b) {
            return a.bytes.capacity() < b.bytes.capacity();
        });
        file->spare = std::move(largest->bytes);
        file->spare.clear();
        file->waiting.clear();
        file->waitingBytes = 0;
        file->overwritten.clear();
        noteDiskChange(*file);
    }
    if (!written)
        errno = whole ? error : ESTALE;
    return written;
}

// Takes one write into the file's write-back buffer, after writing back what waits when the buffer
// would outgrow its limit or the write would join two spans or need one too many; false when that
// write-back fails.
bool keep(HeldFile& file, const char* data, std::size_t size, std::uint64_t offset) {
    const std::uint64_t end = offset + size;
    const auto touching = [&](const Span& span) { return span.touches(offset, end); };
    const auto found = std::count_if(file.waiting.begin(), file.waiting.end(), touching);
    if ((file.waitingBytes + size > kWriteBackLimit || found > 1 ||
         (found == 0 && file.waiting.size() == kSpanLimit)) &&
        !writeBackAll())
        return false;
    changed(file);
    auto span = std::find_if(file.waiting.begin(), file.waiting.end(), touching);
    if (span == file.waiting.end()) {
        span = file.waiting.insert(file.waiting.end(), Span{});
        span->bytes = std::move(file.spare);
    }
    const std::size_t before = span->bytes.size();
    span->merge(data, size, offset);
    file.waitingBytes += span->bytes.size() - before;
    // A write larger than the buffer alone goes out at once rather than waiting whole in memory.
    return file.waitingBytes <= kWriteBackLimit || writeBackAll();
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
        file->spare.reserve(kWriteBackLimit);
    changed(*file);
    held.push_back(std::move(file));
    return descriptor;
}

bool releaseHeldFile(HFILE descriptor) {
    const HeldFile* file = find(descriptor);
    if (file == nullptr) {
        errno = EBADF;
        return false;
    }
    if (!file->waiting.empty())
        writeBackAll();
    const int failure = file->failure == EBADF ? 0 : file->failure;  // closed before, and written then
    close(descriptor);
    std::erase_if(held, [&](const auto& each) { return each.get() == file; });
    errno = failure;
    return failure == 0;
}

bool closeHeldFile(HFILE descriptor) {
    HeldFile* file = find(descriptor);
    if (file == nullptr) {
        errno = EBADF;
        return false;
    }
    const bool whole = file->failure == 0 && (file->waiting.empty() || writeBackAll());
    fail(*file, EBADF);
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
    if (file->waiting.empty() && block.covers(offset, offset + size)) {
        std::memcpy(buffer, block.bytes.data() + (offset - block.offset), size);
        return static_cast<std::int64_t>(size);
    }
    const std::uint64_t logical = logicalSize(*file);
    if (offset >= logical)
        return 0;
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, logical - offset));
    auto* out = static_cast<char*>(buffer);
    std::size_t got = 0;
    if (offset < file->diskSize) {
        const std::int64_t read = readDisk(
            *file, out, static_cast<std::size_t>(std::min<std::uint64_t>(wanted, file->diskSize - offset)), offset);
        if (read < 0)
            return -1;
        got = static_cast<std::size_t>(read);
    }
    // What the disk does not hold and no waiting write covers reads as zeros, as a hole does.
    std::memset(out + got, 0, wanted - got);
    for (const Span& span : file->waiting)
        span.copyInto(out, wanted, offset);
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
    if (!usable(*file, true) || (!file->waiting.empty() && !writeBackAll()))
        return false;
    if (!truncateDescriptor(descriptor, size))
        return fail(*file, errno);
    noteDiskChange(*file);
    changed(*file);
    return true;
}
