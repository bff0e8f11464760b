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
constexpr UINT kAccessMask = 0x0003;

struct Bytes {
    std::uint64_t offset = 0;
    std::vector<char> bytes;

    bool empty() const { return bytes.empty(); }
    std::uint64_t end() const { return offset + bytes.size(); }
    // Whether [offset, end) overlaps these bytes or lies right next to them.
    bool touches(std::uint64_t from, std::uint64_t to) const { return !empty() && from <= end() && to >= offset; }
    bool overlaps(std::uint64_t from, std::uint64_t to) const { return !empty() && from < end() && to > offset; }
    // Takes size bytes at from into these, which must be empty or touch them.
    void merge(const char* data, std::size_t size, std::uint64_t from) {
        if (empty()) {
            offset = from;
            bytes.assign(data, data + size);
            return;
        }
        if (from < offset) {
            bytes.insert(bytes.begin(), offset - from, 0);
            offset = from;
        }
        // The part past the end is appended (the usual case, an append), the rest copied over.
        const std::size_t inside = from + size > end() ? end() - from : size;
        bytes.insert(bytes.end(), data + inside, data + size);
        std::memcpy(bytes.data() + (from - offset), data, inside);
    }
    // Copies the part of these bytes that lies in [from, from + size) into out (which starts at from).
    void copyInto(char* out, std::size_t size, std::uint64_t from) const {
        if (!overlaps(from, from + size)) return;
        const std::uint64_t first = std::max(from, offset);
        const std::uint64_t last = std::min(from + size, end());
        std::memcpy(out + (first - from), bytes.data() + (first - offset), last - first);
    }
};

struct ReadBlock {
    std::vector<char> bytes;
    std::uint64_t start = 0;
    std::size_t length = 0;  // short at the end of the file
    bool valid = false;
};

struct HeldFile {
    int descriptor = -1;
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    bool writable = false;
    std::uint64_t diskSize = 0;  // as last seen on disk or written there
    timespec modified{};
    ReadBlock first;  // the block at offset 0
    ReadBlock last;  // the block last read elsewhere
    Bytes extent;
    std::vector<Bytes> pieces;
    std::uint64_t dirtySince = 0;  // 0: nothing waits
    int failure = 0;
    std::uint64_t version = 0;  // heldFileVersion
    // During a write-back: the size before it and the bytes the extent overwrote.
    std::uint64_t sizeBefore = 0;
    Bytes overwritten;
};

std::vector<std::unique_ptr<HeldFile>> held;
std::uint64_t dirtyCount = 0;
std::uint64_t versionsGiven = 0;

// What reads through the file may read differently from now on.
void changed(HeldFile& file) { file.version = ++versionsGiven; }

HeldFile* find(int descriptor) {
    for (const auto& file : held)
        if (file->descriptor == descriptor) return file.get();
    return nullptr;
}

bool fail(HeldFile& file, int error) {
    changed(file);
    if (file.failure == 0) file.failure = error;
    errno = file.failure;
    return false;
}

void noteModified(HeldFile& file) {
    struct stat info {};
    if (fstat(file.descriptor, &info) == 0) file.modified = info.st_mtim;
}

std::uint64_t logicalSize(const HeldFile& file) {
    std::uint64_t size = file.extent.empty() ? file.diskSize : std::max(file.diskSize, file.extent.end());
    for (const Bytes& piece : file.pieces) size = std::max(size, piece.end());
    return size;
}

// Whether the name still leads to the file held, no shorter than it was; a file grown or changed in
// place has its first block read again.
bool checkIdentity(HeldFile& file) {
    struct stat info {};
    if (stat(file.path.c_str(), &info) != 0 || info.st_dev != file.device || info.st_ino != file.inode ||
        static_cast<std::uint64_t>(info.st_size) < file.diskSize) {
        return fail(file, ESTALE);
    }
    if (static_cast<std::uint64_t>(info.st_size) != file.diskSize || info.st_mtim.tv_sec != file.modified.tv_sec ||
        info.st_mtim.tv_nsec != file.modified.tv_nsec) {
        file.first.valid = false;
        file.last.valid = false;
        file.diskSize = static_cast<std::uint64_t>(info.st_size);
        file.modified = info.st_mtim;
        changed(file);
    }
    return true;
}

bool loadBlock(HeldFile& file, ReadBlock& block, std::uint64_t start) {
    if (!checkIdentity(file)) return false;
    block.bytes.resize(kReadBlockSize);
    const std::int64_t got = readAllAt(file.descriptor, block.bytes.data(), kReadBlockSize, start);
    if (got < 0) return fail(file, errno);
    block.start = start;
    block.length = static_cast<std::size_t>(got);
    block.valid = true;
    return true;
}

// Reads what the disk holds at offset through the read blocks: the count read, or -1.
std::int64_t readDisk(HeldFile& file, char* out, std::size_t size, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t at = offset + done;
        const std::uint64_t start = at - at % kReadBlockSize;
        ReadBlock& block = start == 0 ? file.first : file.last;
        const bool inBlock = block.valid && block.start == start && at < block.start + block.length;
        if (!inBlock && !loadBlock(file, block, start)) return -1;
        if (at >= block.start + block.length) break;
        const std::size_t part = std::min<std::uint64_t>(size - done, block.start + block.length - at);
        std::memcpy(out + done, block.bytes.data() + (at - block.start), part);
        done += part;
    }
    return static_cast<std::int64_t>(done);
}

void forgetBlocks(HeldFile& file) {
    file.first.valid = false;
    file.last.valid = false;
}

std::vector<HeldFile*> filesWaiting() {
    std::vector<HeldFile*> waiting;
    for (const auto& file : held)
        if (file->dirtySince != 0) waiting.push_back(file.get());
    std::sort(waiting.begin(), waiting.end(),
              [](const HeldFile* a, const HeldFile* b) { return a->dirtySince < b->dirtySince; });
    return waiting;
}

void dropWaiting(HeldFile& file) {
    // The extent keeps its room for the next write-back.
    file.extent.bytes.clear();
    file.pieces.clear();
    file.dirtySince = 0;
}

// Puts a file whose extent went out (in part or whole) back as it was before the write-back.
void setBack(HeldFile& file) {
    if (!file.overwritten.empty())
        writeAllAt(file.descriptor, file.overwritten.bytes.data(), file.overwritten.bytes.size(), file.overwritten.offset);
    int rc;
    do {
        rc = ftruncate(file.descriptor, static_cast<off_t>(file.sizeBefore));
    } while (rc != 0 && errno == EINTR);
    file.diskSize = file.sizeBefore;
}

// A failed write-back: the files from the one that failed on are set back, and all are broken.
bool writeBackFailed(const std::vector<HeldFile*>& files, std::size_t firstSetBack, bool extentsOnly) {
    const int error = errno != 0 ? errno : EIO;
    for (std::size_t i = 0; i < files.size(); ++i) {
        HeldFile& file = *files[i];
        const bool extentWent = extentsOnly ? i <= firstSetBack : i >= firstSetBack;
        if (extentWent && !file.extent.empty()) setBack(file);
        dropWaiting(file);
        forgetBlocks(file);
        noteModified(file);
        fail(file, error);
    }
    errno = error;
    return false;
}

bool writeBackAll() {
    const std::vector<HeldFile*> files = filesWaiting();
    for (HeldFile* file : files) {
        file->sizeBefore = file->diskSize;
        file->overwritten = Bytes{};
    }
    // Every file's extent first (the records), then every file's pieces (the counts that take them in).
    for (std::size_t i = 0; i < files.size(); ++i) {
        HeldFile& file = *files[i];
        const Bytes& extent = file.extent;
        if (extent.empty()) continue;
        const std::uint64_t keptEnd = std::min(extent.end(), file.sizeBefore);
        if (extent.offset < keptEnd) {
            file.overwritten.offset = extent.offset;
            file.overwritten.bytes.resize(keptEnd - extent.offset);
            if (readAllAt(file.descriptor, file.overwritten.bytes.data(), file.overwritten.bytes.size(),
                          extent.offset) != static_cast<std::int64_t>(file.overwritten.bytes.size())) {
                file.overwritten = Bytes{};
                return writeBackFailed(files, i, true);
            }
        }
        if (!writeAllAt(file.descriptor, extent.bytes.data(), extent.bytes.size(), extent.offset))
            return writeBackFailed(files, i, true);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (const Bytes& piece : files[i]->pieces)
            if (!writeAllAt(files[i]->descriptor, piece.bytes.data(), piece.bytes.size(), piece.offset))
                return writeBackFailed(files, i, false);
    }
    for (HeldFile* file : files) {
        file->diskSize = logicalSize(*file);
        dropWaiting(*file);
        forgetBlocks(*file);
        noteModified(*file);
    }
    return true;
}

void markDirty(HeldFile& file) {
    if (file.dirtySince == 0) file.dirtySince = ++dirtyCount;
    changed(file);
}

// Keeps one write among the file's waiting writes; false when a write-back it needs fails.
bool keep(HeldFile& file, const char* data, std::size_t size, std::uint64_t offset) {
    const std::uint64_t end = offset + size;
    auto overlapsPiece = [&] {
        return std::any_of(file.pieces.begin(), file.pieces.end(),
                           [&](const Bytes& piece) { return piece.overlaps(offset, end); });
    };
    // The extent is written back before it would outgrow its limit, rather than as soon as it
    // reaches it, so that the piece that counts its last record goes with it.
    if (file.extent.touches(offset, end) && !overlapsPiece() && file.extent.bytes.size() + size <= kWriteBackLimit) {
        file.extent.merge(data, size, offset);
        markDirty(file);
        return true;
    }
    if (size <= kPieceSize && !file.extent.overlaps(offset, end) && end < logicalSize(file)) {
        std::vector<Bytes*> touched;
        for (Bytes& piece : file.pieces)
            if (piece.touches(offset, end)) touched.push_back(&piece);
        if (touched.size() == 1) {
            touched.front()->merge(data, size, offset);
            markDirty(file);
            return true;
        }
        if (touched.empty() && file.pieces.size() < kPieceLimit) {
            file.pieces.emplace_back().merge(data, size, offset);
            markDirty(file);
            return true;
        }
    }
    // Anything else starts a new extent, once what waits is on disk; a write as long as the limit
    // goes out at once.
    if (!file.extent.empty() || overlapsPiece() || file.pieces.size() >= kPieceLimit) {
        if (!writeBackAll()) return false;
    }
    file.extent.merge(data, size, offset);
    markDirty(file);
    return size < kWriteBackLimit || writeBackAll();
}

}  // namespace

HFILE holdFile(OFSTRUCT* record, UINT access) {
    const HFILE descriptor = OpenFile(nullptr, record, OF_REOPEN | access);
    if (descriptor == HFILE_ERROR) return HFILE_ERROR;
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
    file->writable = (access & kAccessMask) != OF_READ;
    file->diskSize = static_cast<std::uint64_t>(info.st_size);
    file->modified = info.st_mtim;
    if (file->writable) file->extent.bytes.reserve(kWriteBackLimit);
    changed(*file);
    held.push_back(std::move(file));
    return descriptor;
}

bool releaseHeldFile(HFILE descriptor) {
    HeldFile* file = find(descriptor);
    if (file == nullptr) {
        errno = EBADF;
        return false;
    }
    bool written = file->dirtySince == 0 || writeBackAll();
    const int failure = file->failure;
    close(descriptor);
    held.erase(std::find_if(held.begin(), held.end(), [&](const auto& each) { return each.get() == file; }));
    if (failure != 0) {
        errno = failure;
        written = false;
    }
    return written;
}

bool writeBackHeldFiles() {
    if (!writeBackAll()) return false;
    for (const auto& file : held)
        if (file->failure != 0) {
            errno = file->failure;
            return false;
        }
    return true;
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

std::int64_t readHeldFile(int descriptor, void* buffer, std::size_t size, std::uint64_t offset) {
    HeldFile& file = *find(descriptor);
    if (file.failure != 0) {
        fail(file, file.failure);
        return -1;
    }
    // The usual read: nothing waits, and the bytes lie in a block already read.
    if (file.dirtySince == 0) {
        const ReadBlock& block = offset < kReadBlockSize ? file.first : file.last;
        if (block.valid && offset >= block.start && offset + size <= block.start + block.length) {
            std::memcpy(buffer, block.bytes.data() + (offset - block.start), size);
            return static_cast<std::int64_t>(size);
        }
    }
    const std::uint64_t logical = logicalSize(file);
    if (offset >= logical || size == 0) return 0;
    const std::size_t wanted = std::min<std::uint64_t>(size, logical - offset);
    auto* out = static_cast<char*>(buffer);
    if (file.extent.offset <= offset && offset + wanted <= file.extent.end() && !file.extent.empty()) {
        file.extent.copyInto(out, wanted, offset);
    } else {
        const std::int64_t got = readDisk(file, out, wanted, offset);
        if (got < 0) return -1;
        // Bytes past the end of the disk that no waiting write covers read as zeros, as a hole does.
        std::memset(out + got, 0, wanted - static_cast<std::size_t>(got));
        file.extent.copyInto(out, wanted, offset);
    }
    for (const Bytes& piece : file.pieces) piece.copyInto(out, wanted, offset);
    return static_cast<std::int64_t>(wanted);
}

bool writeHeldFile(int descriptor, const void* buffer, std::size_t size, std::uint64_t offset) {
    HeldFile& file = *find(descriptor);
    if (file.failure != 0) return fail(file, file.failure);
    if (!file.writable) {
        errno = EBADF;
        return false;
    }
    return size == 0 || keep(file, static_cast<const char*>(buffer), size, offset);
}

std::int64_t heldFileSize(int descriptor) {
    HeldFile& file = *find(descriptor);
    if (file.failure != 0) {
        fail(file, file.failure);
        return -1;
    }
    return static_cast<std::int64_t>(logicalSize(file));
}

bool truncateHeldFile(int descriptor, std::uint64_t size) {
    HeldFile& file = *find(descriptor);
    if (file.failure != 0) return fail(file, file.failure);
    if (!file.writable) {
        errno = EBADF;
        return false;
    }
    if (file.dirtySince != 0 && !writeBackAll()) return false;
    int rc;
    do {
        rc = ftruncate(descriptor, static_cast<off_t>(size));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return fail(file, errno);
    file.diskSize = size;
    forgetBlocks(file);
    noteModified(file);
    changed(file);
    return true;
}
