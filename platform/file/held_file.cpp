#include "platform/file/held_file.h"

#include "platform/file/descriptor_io.h"
#include "platform/path/path_name.h"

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
    // The file's size as the last commit left it: bytes below it (a header's count) wait for the
    // next commit, bytes from it on (new records, memo blocks) go out at every write-back.
    std::uint64_t committedSize = 0;
    // The waiting bytes below committedSize as the last write-back left them: what the files
    // commit, should a later write-back fail.
    std::vector<Span> committable;
    bool unsynced = false;         // written since the last commit
    std::uint64_t writtenOut = 0;  // the disk was asked to write the file up to here
    // What the program's own writes left on disk, to tell another program's change of an output.
    std::uint64_t leftSize = 0;
    timespec leftModified{};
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

// After the program's own writes: the file as they left it.
void noteOwnChange(HeldFile& file) {
    noteDiskChange(file);
    file.leftSize = file.diskSize;
    file.leftModified = file.modified;
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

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
        return fail(file, kHeldFileTakenAway);
    if (static_cast<std::uint64_t>(info.st_size) != file.diskSize || !sameTime(info.st_mtim, file.modified)) {
        noteDiskChange(file);
        changed(file);
    }
    return true;
}

// Before a write-back: the file is still the one held and, written by the program, as its own
// writes left it: another program's change of it is never written over.
bool mayWriteBack(HeldFile& file) {
    if (!checkIdentity(file))
        return false;
    struct stat info {};
    if (file.writable &&
        (fstat(file.descriptor, &info) != 0 || static_cast<std::uint64_t>(info.st_size) != file.leftSize ||
         !sameTime(info.st_mtim, file.leftModified)))
        return fail(file, kHeldFileChangedByAnother);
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
        saved.bytes.resize(std::min(to, file.diskSize) - from);
        const std::int64_t got = readAllAt(file.descriptor, saved.bytes.data(), saved.bytes.size(), from);
        if (got != static_cast<std::int64_t>(saved.bytes.size())) {
            if (got >= 0)
                errno = EIO;
            return false;
        }
    }
    return writeAllAt(file.descriptor, span.bytes.data() + (from - span.offset), to - from, from);
}

// Writes of a write-back go from the last held file to the first (a table holds its data file
// before the memo file its records refer to), each from its end back to its start.
std::vector<HeldFile*> filesWaiting() {
    std::vector<HeldFile*> files;
    for (auto each = held.rbegin(); each != held.rend(); ++each)
        if (!(*each)->waiting.empty()) {
            files.push_back(each->get());
            std::sort((*each)->waiting.begin(), (*each)->waiting.end(),
                      [](const Span& a, const Span& b) { return a.offset > b.offset; });
        }
    return files;
}

// Writes the file's waiting bytes from its committed size on; false (errno set) when a write fails.
bool writeBeyondCounts(HeldFile& file) {
    for (const Span& span : file.waiting)
        if (!writeSpanPart(file, span, std::clamp(file.committedSize, span.offset, span.end()), span.end()))
            return false;
    return true;
}

// Puts back what the writes since the file's last write-back overwrote and cuts it to its size
// then.
void setBack(HeldFile& file) {
    for (auto saved = file.overwritten.rbegin(); saved != file.overwritten.rend(); ++saved)
        writeAllAt(file.descriptor, saved->bytes.data(), saved->bytes.size(), saved->offset);
    file.overwritten.clear();
    struct stat info {};
    if (fstat(file.descriptor, &info) == 0 && static_cast<std::uint64_t>(info.st_size) > file.diskSize)
        truncateDescriptor(file.descriptor, file.diskSize);
}

void keepSpareRoom(HeldFile& file, Span& span) {
    if (span.bytes.capacity() > file.spare.capacity()) {
        file.spare = std::move(span.bytes);
        file.spare.clear();
    }
}

// The waiting bytes below the committed size, alone: those written out are dropped, the room of the
// largest kept for the next write-back.
void keepOnlyCommittable(HeldFile& file) {
    for (Span& span : file.waiting)
        if (span.offset >= file.committedSize)
            keepSpareRoom(file, span);
    std::erase_if(file.waiting, [&](const Span& span) { return span.offset >= file.committedSize; });
    file.waitingBytes = 0;
    for (Span& span : file.waiting) {
        if (span.end() > file.committedSize)
            span.bytes.resize(file.committedSize - span.offset);
        file.waitingBytes += span.bytes.size();
    }
    file.committable = file.waiting;
}

bool syncWhenAsked(HeldFile& file) { return !outputsSynced() || syncDescriptor(file.descriptor); }

// Every held file's bytes past its committed size go out: new records, memo blocks. Counts (bytes
// below it) keep waiting, so that a kill or a power cut at any moment finds each file as its last
// commit left it. One that fails sets every file back to what the write-back found.
bool writePast(const std::vector<HeldFile*>& files) {
    bool written = true;
    for (HeldFile* file : files)
        written = written && writeBeyondCounts(*file);
    if (!written) {
        const int error = errno == 0 ? EIO : errno;
        for (HeldFile* file : files)
            setBack(*file);
        errno = error;
        return false;
    }
    for (HeldFile* file : files) {
        file->overwritten.clear();
        file->unsynced = true;
        noteOwnChange(*file);
        keepOnlyCommittable(*file);
        // The disk starts on the new bytes now, so that the commit's sync has little to wait for.
        if (outputsSynced() && file->diskSize >= file->writtenOut + kWriteOutStep) {
            startWritingOut(file->descriptor, file->writtenOut, file->diskSize - file->writtenOut);
            file->writtenOut = file->diskSize;
        }
    }
    return true;
}

// Writes the file's waiting bytes below its committed size from its end back to its start, each
// span on the disk before the next: what a count counts (a record over the old end-of-file mark)
// before the count at the start. False (errno set) when a write or a sync fails.
bool writeCounts(HeldFile& file) {
    for (const Span& span : file.waiting) {
        const std::uint64_t middle = std::clamp(file.committedSize, span.offset, span.end());
        if (!writeSpanPart(file, span, span.offset, middle) || (middle > span.offset && !syncWhenAsked(file)))
            return false;
    }
    return true;
}

// Cuts the file back to what its last commit left: the bytes written past it since are counted by
// nothing.
void cutToCommitted(HeldFile& file) {
    setBack(file);
    struct stat info {};
    if (fstat(file.descriptor, &info) == 0 && static_cast<std::uint64_t>(info.st_size) > file.committedSize)
        truncateDescriptor(file.descriptor, file.committedSize);
}

// What was written is on the disk, then each file's counts are written and on the disk before the
// next file's, so that every state a power cut can leave counts no more than what is on the disk: a
// memo file's next free block before the count of the records that use its blocks, that count
// after the records. A file whose counts cannot be written, and each after it, keeps the counts it
// had and is cut back to what they count.
bool commitCounts(const std::vector<HeldFile*>& files) {
    bool synced = true;
    std::vector<std::string> folders;
    for (const auto& each : held) {
        if (!each->unsynced)
            continue;
        synced = synced && syncWhenAsked(*each);
        // A file made for the run (a new table's memo file) keeps its name after a power cut.
        if (std::string folder = folderOrCurrent(folderOf(each->path));
            std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    }
    for (const std::string& folder : folders)
        synced = synced && (!outputsSynced() || syncFolder(folder.c_str()));
    for (auto file = files.begin(); file != files.end(); ++file) {
        if (synced && writeCounts(**file)) {
            (*file)->overwritten.clear();
            continue;
        }
        const int error = errno == 0 ? EIO : errno;
        for (auto rest = file; rest != files.end(); ++rest)
            cutToCommitted(**rest);
        errno = error;
        return false;
    }
    return true;
}

// After a commit: what every file holds is what its counts count.
void committed() {
    for (const auto& file : held) {
        if (!file->writable || file->failure != 0)
            continue;
        for (Span& span : file->waiting)
            keepSpareRoom(*file, span);
        file->waiting.clear();
        file->waitingBytes = 0;
        file->committable.clear();
        file->unsynced = false;
        noteOwnChange(*file);
        file->committedSize = file->diskSize;
    }
}

// Breaks every file the run writes, whole till now, with error.
void breakAll(int error) {
    for (const auto& file : held)
        if (file->writable && file->failure == 0)
            fail(*file, error);
}

// Whether every file may be written back; else the one another program changed breaks with its
// error (in errno), and the others with ECANCELED.
bool filesUnchanged(const std::vector<HeldFile*>& files) {
    for (HeldFile* file : files) {
        if (!mayWriteBack(*file)) {
            const int error = file->failure;
            breakAll(ECANCELED);
            errno = error;
            return false;
        }
    }
    return true;
}

// After the bytes past the files' committed sizes could not all be written (and were set back):
// the counts of the last write-back that went through, which count what the disk holds, are
// committed, and every file the run writes breaks with error.
bool failedWriteBack(const std::vector<HeldFile*>& files, int error) {
    for (HeldFile* file : files)
        file->waiting = file->committable;
    commitCounts(filesWaiting());
    committed();
    breakAll(error);
    errno = error;
    return false;
}

// Writes what waits of every held file and its counts: the end of a run, or of a held file.
bool commitAll() {
    const std::vector<HeldFile*> files = filesWaiting();
    if (!filesUnchanged(files))
        return false;
    if (!writePast(files))
        return failedWriteBack(files, errno);
    const bool done = commitCounts(files);
    const int error = errno == 0 ? EIO : errno;
    committed();
    if (!done) {
        breakAll(error);
        errno = error;
    }
    return done;
}

// Writes the bytes past every held file's committed size out, its counts kept waiting; one that
// fails commits the counts of the last write-back that went through and breaks the hold. Counts
// waiting beyond half the buffer's limit are committed.
bool writeBackAll() {
    const std::vector<HeldFile*> files = filesWaiting();
    if (!filesUnchanged(files))
        return false;
    if (!writePast(files))
        return failedWriteBack(files, errno);
    std::size_t waiting = 0;
    for (HeldFile* file : files)
        waiting += file->waitingBytes;
    return waiting <= kWriteBackLimit / 2 || commitAll();
}

// Takes one write into the file's write-back buffer, after writing back what waits when the buffer
// would outgrow its limit or the write would join two spans or need one too many; false when that
// write-back fails.
bool keep(HeldFile& file, const char* data, std::size_t size, std::uint64_t offset) {
    const std::uint64_t end = offset + size;
    const auto touching = [&](const Span& span) { return span.touches(offset, end); };
    const auto found = [&] { return std::count_if(file.waiting.begin(), file.waiting.end(), touching); };
    const auto roomless = [&] { return found() == 0 && file.waiting.size() == kSpanLimit; };
    if ((file.waitingBytes + size > kWriteBackLimit || found() > 1 || roomless()) && !writeBackAll())
        return false;
    // Counts still waiting that the write would join, or that leave it no span: all of it goes.
    if ((found() > 1 || roomless()) && !commitAll())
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
    file->committedSize = file->writtenOut = file->leftSize = file->diskSize;
    file->leftModified = file->modified;
    // What the file holds as the run starts (a new table's header, what emptying it left) is on the
    // disk before any new bytes go past it.
    if (file->writable && outputsSynced() && !syncDescriptor(descriptor)) {
        record->nErrCode = dosErrorForErrno(errno);
        close(descriptor);
        return HFILE_ERROR;
    }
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
    if (!file->waiting.empty() || file->unsynced)
        commitAll();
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
    const bool whole = file->failure == 0 && ((file->waiting.empty() && !file->unsynced) || commitAll());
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
    if (!usable(*file, true) || ((!file->waiting.empty() || file->unsynced) && !commitAll()))
        return false;
    if (!truncateDescriptor(descriptor, size))
        return fail(*file, errno);
    noteOwnChange(*file);
    file->committedSize = std::min(file->committedSize, file->diskSize);
    file->writtenOut = std::min(file->writtenOut, file->diskSize);
    changed(*file);
    return true;
}
