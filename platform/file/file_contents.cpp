/*
 * Keeps recently read blocks and not yet written data of open files in memory. Writes are held as
 * pieces, merged where they touch, and a flush puts out the pieces of all files together, in the
 * order of each piece's latest write. This holds only for files with a change watch; the others
 * are read and written directly. contentsFor finds the live object of a file and drops what it has
 * cached once the watch has counted a foreign change. A failed flush leaves its error in the
 * objects concerned, for their next operation to report.
 */
#include "platform/file/file_contents.h"

#include "platform/file/change_watch.h"
#include "platform/file/descriptor_io.h"
#include "platform/file/file_layer_lock.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

struct Registry {
    std::vector<FileContents*> all;  // every live FileContents, each owned by the handles on it
    // The bytes in the pieces of all files together; zero means that nothing waits for a flush.
    std::size_t joinedBytes = 0;
    std::uint64_t nextOrder = 1;
    std::uint64_t lastMark = 0;
    // When the first write since the last flush was joined; later writes do not move it.
    std::chrono::nanoseconds oldest{0};
};

Registry& registry() {
    static Registry* instance = [] {
        auto* created = new Registry;  // never destroyed: files may be closed during exit
        std::atexit([] {
            // The flush takes this lock again through collectChanges, so it has to be one its
            // holder can take twice.
            FileLayerGuard guard(fileLayerLock());
            flushJoinedWrites();
        });
        return created;
    }();
    return *instance;
}

std::uint64_t endOf(std::uint64_t offset, std::size_t size) { return offset + size; }

// The time, to a few milliseconds, at the cost of a memory read.
std::chrono::nanoseconds coarseNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

// The count is taken right after the watch is made, as the starting point for later comparisons.
// The registry keeps a bare pointer, which the destructor must take out again.
FileContents::FileContents(std::string path, dev_t device, ino_t inode)
    : path_(std::move(path)), device_(device), inode_(inode) {
    registry().all.push_back(this);
    watch_ = watchFile(path_);
    seen_ = changeCount(watch_);
    renewMark();
}

void FileContents::renewMark() { mark_ = freshChangeMark(); }

// One counter serves all files, so a mark kept from an earlier object never equals one of a later
// object.
std::uint64_t freshChangeMark() { return ++registry().lastMark; }

std::uint64_t FileContents::mark() {
    // Without a watch a change would go unnoticed, so every question gets a new mark, as if the
    // content had changed.
    if (!watched()) renewMark();
    return mark_;
}

FileContents::~FileContents() {
    // The flush finds the pieces through the registry, so it must come before the removal from it,
    // and the descriptor of the last write must still be open.
    if (dirty()) flushJoinedWrites();
    auto& all = registry().all;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    releaseWatch(watch_);
}

bool FileContents::changedSinceSeen() const { return !watched() || changeCount(watch_) != seen_; }

void FileContents::markSeen() { seen_ = changeCount(watch_); }

// A lastUse of 0 marks a block as empty while its buffer stays for reuse. Joined pieces are not
// touched, so a caller that must not lose them flushes first.
void FileContents::forget() {
    for (Block& block : blocks_) block.lastUse = 0;
    sizeKnown_ = false;
    renewMark();
}

int FileContents::takeError() {
    const int error = error_;
    error_ = 0;
    return error;
}

std::int64_t FileContents::diskSize(int descriptor) {
    if (sizeKnown_) return static_cast<std::int64_t>(diskSize_);
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) return -1;
    diskSize_ = static_cast<std::uint64_t>(info.st_size);
    // The size is remembered only when a watch can tell that it has changed.
    sizeKnown_ = watched();
    return info.st_size;
}

// The pieces are sorted by offset and never overlap, so the last one reaches furthest.
std::uint64_t FileContents::joinedEnd() const {
    return joined_.empty() ? 0 : endOf(joined_.back().offset, joined_.back().bytes.size());
}

// Returns the cached block that holds offset, or loads it over the least recently used one; an
// empty block, with lastUse 0, goes first. With blocks of 4096 bytes, offset 5000 belongs to the
// block starting at 4096. A block cut short by the end of the file is no hit past its length, so
// it is read anew after the file has grown.
const FileContents::Block* FileContents::blockAt(int descriptor, std::uint64_t offset) {
    const std::uint64_t start = offset - offset % kReadAheadBlock;
    Block* chosen = &blocks_[0];
    for (Block& block : blocks_) {
        if (block.lastUse != 0 && block.start == start && offset - start < block.length) {
            block.lastUse = ++uses_;
            return &block;
        }
        if (block.lastUse < chosen->lastUse) chosen = &block;
    }
    chosen->bytes.resize(kReadAheadBlock);
    const std::int64_t got = readAllAt(descriptor, chosen->bytes.data(), kReadAheadBlock, start);
    if (got < 0) {
        // The failed read may have overwritten part of the old bytes, so the block no longer
        // counts as filled.
        chosen->lastUse = 0;
        return nullptr;
    }
    chosen->start = start;
    chosen->length = static_cast<std::size_t>(got);
    chosen->lastUse = ++uses_;
    return chosen;
}

std::int64_t FileContents::readDisk(int descriptor, char* out, std::size_t size, std::uint64_t offset) {
    // A read longer than a block goes past the cache and so does not push out its blocks.
    if (size > kReadAheadBlock) return readAllAt(descriptor, out, size, offset);
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t at = offset + done;
        const Block* block = blockAt(descriptor, at);
        if (!block) return -1;
        const auto inBlock = static_cast<std::size_t>(at - block->start);
        // The block was just loaded and still ends before this position, so the file ends here.
        if (inBlock >= block->length) break;
        const std::size_t taken = std::min(size - done, block->length - inBlock);
        std::memcpy(out + done, block->bytes.data() + inBlock, taken);
        done += taken;
    }
    return static_cast<std::int64_t>(done);
}

// The same file opened under another path has an object of its own, whose joined writes this one
// cannot see until they are on disk. One flush writes them all, so the search stops there.
void FileContents::flushOthersOfFile() {
    if (!anyJoinedWrites()) return;
    for (const FileContents* other : registry().all) {
        if (other != this && other->dirty() && other->device_ == device_ && other->inode_ == inode_) {
            flushJoinedWrites();
            return;
        }
    }
}

std::int64_t FileContents::read(int descriptor, void* buffer, std::size_t size, std::uint64_t offset) {
    if (int error = takeError()) {
        errno = error;
        return -1;
    }
    if (!watched()) return readAllAt(descriptor, buffer, size, offset);
    flushOthersOfFile();
    const std::int64_t disk = diskSize(descriptor);
    if (disk < 0) return -1;
    const std::uint64_t end = std::max(static_cast<std::uint64_t>(disk), joinedEnd());
    if (offset >= end || size == 0) return 0;
    const auto available = static_cast<std::size_t>(std::min<std::uint64_t>(size, end - offset));
    auto* out = static_cast<char*>(buffer);
    // With 100 bytes on disk and a piece at 120 to 129, a read of 50 at 90 has 40 available: 10
    // from disk, 20 zeros and 10 from the piece.
    const auto fromDisk = offset < static_cast<std::uint64_t>(disk)
                              ? static_cast<std::size_t>(std::min<std::uint64_t>(available, disk - offset))
                              : 0;
    const std::int64_t got = fromDisk ? readDisk(descriptor, out, fromDisk, offset) : 0;
    if (got < 0) return -1;
    if (joined_.empty()) return got;
    // Past the end on disk the joined writes are all there is; a gap between them reads as zeros,
    // as a gap left by a write past the end does.
    std::memset(out + got, 0, available - static_cast<std::size_t>(got));
    // The pieces are newer than the disk, so they are laid over its bytes last.
    for (const Joined& piece : joined_) {
        const std::uint64_t from = std::max(offset, piece.offset);
        const std::uint64_t to = std::min(offset + available, endOf(piece.offset, piece.bytes.size()));
        if (from < to) std::memcpy(out + (from - offset), piece.bytes.data() + (from - piece.offset), to - from);
    }
    return static_cast<std::int64_t>(available);
}

// Adds a write of at least one byte to the pieces, keeping them sorted and with a gap between
// neighbours.
void FileContents::join(const char* bytes, std::size_t size, std::uint64_t offset) {
    Registry& r = registry();
    // This must be tested before the new bytes are counted.
    if (r.joinedBytes == 0) r.oldest = coarseNow();
    renewMark();
    const std::uint64_t end = endOf(offset, size);
    // The common cases first: a write inside a piece (a count rewritten), and one that goes on from
    // the end of the last piece (an append).
    for (Joined& piece : joined_) {
        const std::uint64_t pieceEnd = endOf(piece.offset, piece.bytes.size());
        if (offset >= piece.offset && end <= pieceEnd) {
            std::memcpy(piece.bytes.data() + (offset - piece.offset), bytes, size);
            // The whole piece moves to the end of the flush order, behind writes made to other
            // files since.
            piece.order = r.nextOrder++;
            return;
        }
    }
    // With 50 bytes at 100, a write of 20 at 140 cuts the piece to 40 bytes and then extends it to
    // 60, so the total grows by 10.
    if (!joined_.empty() && offset >= joined_.back().offset &&
        offset <= endOf(joined_.back().offset, joined_.back().bytes.size())) {
        Joined& last = joined_.back();
        const std::size_t before = last.bytes.size();
        last.bytes.resize(static_cast<std::size_t>(offset - last.offset));  // the bytes it writes over
        last.bytes.insert(last.bytes.end(), bytes, bytes + size);
        r.joinedBytes += last.bytes.size() - before;
        last.order = r.nextOrder++;
        return;
    }
    // The pieces the write overlaps or touches.
    auto first = std::find_if(joined_.begin(), joined_.end(),
                              [&](const Joined& piece) { return endOf(piece.offset, piece.bytes.size()) >= offset; });
    // A piece that starts exactly at the end still belongs to the range. Pieces 0 to 9 and 20 to
    // 29 become one when 10 to 19 is written.
    auto last = std::find_if(first, joined_.end(), [&](const Joined& piece) { return piece.offset > end; });
    if (first == last) {
        joined_.insert(first, Joined{offset, std::vector<char>(bytes, bytes + size), r.nextOrder++});
        r.joinedBytes += size;
        return;
    }
    Joined& kept = *first;
    const std::uint64_t start = std::min(offset, kept.offset);
    const std::uint64_t stop = std::max(end, endOf((last - 1)->offset, (last - 1)->bytes.size()));
    // Only the growth is added to the total: two pieces of 10 bytes merged into 30 add 10.
    std::size_t before = 0;
    for (auto it = first; it != last; ++it) before += it->bytes.size();
    // Shifts the old bytes to their place after the new start; the write itself covers the zeros
    // put before them.
    if (start < kept.offset) kept.bytes.insert(kept.bytes.begin(), static_cast<std::size_t>(kept.offset - start), 0);
    kept.offset = start;
    kept.bytes.resize(static_cast<std::size_t>(stop - start));
    for (auto it = first + 1; it != last; ++it)
        std::memcpy(kept.bytes.data() + (it->offset - start), it->bytes.data(), it->bytes.size());
    // Copied after the older pieces so that the new bytes win where they overlap.
    std::memcpy(kept.bytes.data() + (offset - start), bytes, size);
    kept.order = r.nextOrder++;
    joined_.erase(first + 1, last);
    r.joinedBytes += kept.bytes.size() - before;
}

bool FileContents::write(int descriptor, const void* buffer, std::size_t size, std::uint64_t offset) {
    if (int error = takeError()) {
        errno = error;
        return false;
    }
    if (!watched()) return writeAllAt(descriptor, buffer, size, offset);
    if (size == 0) return true;
    flushOldJoinedWrites();
    join(static_cast<const char*>(buffer), size, offset);
    // A flush writes all pieces of this file through the latest writer's descriptor, which must
    // stay open until then.
    writer_ = descriptor;
    // The byte limit counts all files together, the piece limit this file alone.
    if (registry().joinedBytes < kJoinedWriteLimit && joined_.size() <= kJoinedExtentLimit) return true;
    flushJoinedWrites();
    if (int error = takeError()) {
        errno = error;
        return false;
    }
    return true;
}

std::int64_t FileContents::size(int descriptor) {
    if (int error = takeError()) {
        errno = error;
        return -1;
    }
    flushOthersOfFile();
    const std::int64_t disk = diskSize(descriptor);
    if (disk < 0) return -1;
    return static_cast<std::int64_t>(std::max(static_cast<std::uint64_t>(disk), joinedEnd()));
}

bool FileContents::truncate(int descriptor, std::uint64_t size) {
    // A piece written after the cut could make the file longer again, so the pieces go out first.
    if (anyJoinedWrites()) flushJoinedWrites();
    if (int error = takeError()) {
        errno = error;
        return false;
    }
    int rc;
    do {
        rc = ::ftruncate(descriptor, static_cast<off_t>(size));
    } while (rc != 0 && errno == EINTR);
    // Otherwise the truncation would count as another program's change.
    if (watched()) absorbOwnWrites({watch_});
    forget();
    return rc == 0;
}

// Brings the cached size and blocks up to date with a piece just written, since the flush has its
// change events absorbed and nothing else would tell that they are stale.
void FileContents::wroteOut(const Joined& piece) {
    const std::uint64_t end = endOf(piece.offset, piece.bytes.size());
    if (sizeKnown_) diskSize_ = std::max(diskSize_, end);
    for (Block& block : blocks_) {
        if (block.lastUse == 0) continue;
        const std::uint64_t from = std::max(block.start, piece.offset);
        const std::uint64_t to = std::min(endOf(block.start, block.length), end);
        if (from < to)
            std::memcpy(block.bytes.data() + (from - block.start), piece.bytes.data() + (from - piece.offset), to - from);
    }
}

std::shared_ptr<FileContents> contentsFor(const std::string& path, dev_t device, ino_t inode) {
    for (FileContents* known : registry().all) {
        if (!known->sameFile(path, device, inode)) continue;
        collectChanges();
        if (known->changedSinceSeen()) {
            // The pieces are flushed before the cache is dropped, and the count is taken last
            // because the flush collects further changes.
            if (known->dirty()) flushJoinedWrites();
            known->forget();
            known->markSeen();
        }
        return known->shared_from_this();
    }
    return std::make_shared<FileContents>(path, device, inode);
}

bool anyJoinedWrites() { return registry().joinedBytes != 0; }

void flushOldJoinedWrites() {
    // No timer runs here; the age is looked at only when this is called, as write does before it
    // joins.
    Registry& r = registry();
    if (r.joinedBytes != 0 && coarseNow() - r.oldest >= kJoinedWriteAge) flushJoinedWrites();
}

bool flushJoinedWrites() {
    Registry& r = registry();
    if (r.joinedBytes == 0) return true;
    // Changes other programs made before these writes still count.
    collectChanges();
    struct Pending {
        std::uint64_t order;
        FileContents* owner;
        std::size_t index;
    };
    std::vector<Pending> pending;
    std::vector<FileContents*> owners;
    for (FileContents* contents : r.all) {
        if (!contents->dirty()) continue;
        owners.push_back(contents);
        for (std::size_t i = 0; i < contents->joined_.size(); ++i)
            pending.push_back({contents->joined_[i].order, contents, i});
    }
    // Sorting across files keeps the order of writes between them, for example a table before its
    // index if it was written first.
    std::sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) { return a.order < b.order; });
    int failure = 0;
    for (const Pending& each : pending) {
        FileContents& owner = *each.owner;
        const FileContents::Joined& piece = owner.joined_[each.index];
        // After the first failure no later piece is written, so nothing reaches the disk ahead of
        // an earlier write that failed. The owners of the remaining pieces get the same error.
        if (failure == 0 && !writeAllAt(owner.writer_, piece.bytes.data(), piece.bytes.size(), piece.offset)) {
            // An error of 0 would read as none.
            failure = errno != 0 ? errno : EIO;
            owner.forget();  // part of the piece may be on disk
        }
        if (failure == 0)
            owner.wroteOut(piece);
        else if (owner.error_ == 0)
            owner.error_ = failure;
    }
    std::vector<int> watches;
    for (FileContents* owner : owners) {
        // Pieces that were not written are dropped too and not tried again; the error is what
        // remains of them.
        owner->joined_.clear();
        watches.push_back(owner->watch_);
    }
    r.joinedBytes = 0;
    // Comes after the last write, so that the events of all of them are in the queue and are not
    // counted as foreign changes.
    absorbOwnWrites(watches);
    return failure == 0;
}
