// What the program knows of the bytes of a file it has open, shared by every descriptor it has on
// that file under one name.
//
// A watched file (see change_watch.h) keeps a few blocks read ahead and its size while its watch shows
// no change, and joins the program's own writes: they are kept, merged where they touch, and written
// out together later, so a run of appends costs a few writes instead of two for every record. Every
// read sees the joined writes. The joined writes of all files are written out, oldest last change
// first, so that what is on disk after a stop in the middle is what a program writing them one by
// one would have left (a record before the count that takes it in); that happens
//   - when more than kJoinedWriteLimit bytes are waiting, or a file has kJoinedExtentLimit separate
//     pieces waiting,
//   - when the oldest waiting write is kJoinedWriteAge old (looked at by the next call),
//   - when the file is changed by another program, emptied, truncated or closed for good, when any
//     file is opened anew, created or deleted, and when the program waits for its user or exits,
//   - at flushFileWrites().
// A joined write that fails is reported by the next call on that file, and by flushFileWrites();
// what came after it in the order is not written. A file that is not watched is read and written
// directly, every time.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

constexpr std::size_t kJoinedWriteLimit = 256 * 1024;
constexpr std::size_t kJoinedExtentLimit = 64;
constexpr std::chrono::milliseconds kJoinedWriteAge{50};
constexpr std::size_t kReadAheadBlock = 64 * 1024;
constexpr std::size_t kReadAheadBlocks = 4;  // so that a header and the records walked both stay

// Every call below expects the file layer's lock (file_layer_lock.h) held.

class FileContents : public std::enable_shared_from_this<FileContents> {
public:
    FileContents(std::string path, dev_t device, ino_t inode);
    ~FileContents();
    FileContents(const FileContents&) = delete;
    FileContents& operator=(const FileContents&) = delete;

    const std::string& path() const { return path_; }
    bool sameFile(const std::string& path, dev_t device, ino_t inode) const {
        return device_ == device && inode_ == inode && path_ == path;
    }
    dev_t device() const { return device_; }
    ino_t inode() const { return inode_; }
    bool watched() const { return watch_ >= 0; }
    // Whether the watch has counted a change since markSeen (collectChanges must have run); always
    // true for a file that is not watched.
    bool changedSinceSeen() const;
    void markSeen();
    // Drops the blocks and the size: the file changed.
    void forget();
    // A number that stays the same while what reads return stays the same (no change seen, no
    // write, no truncation), drawn from one count for all files, so that no two states of any files
    // share it; a new one at every question for a file that is not watched.
    std::uint64_t mark();

    std::int64_t read(int descriptor, void* buffer, std::size_t size, std::uint64_t offset);
    bool write(int descriptor, const void* buffer, std::size_t size, std::uint64_t offset);
    std::int64_t size(int descriptor);
    bool truncate(int descriptor, std::uint64_t size);

    bool dirty() const { return !joined_.empty(); }
    // The error of a joined write of this file that failed, once; 0 when there was none.
    int takeError();

private:
    friend bool flushJoinedWrites();
    struct Joined {
        std::uint64_t offset;
        std::vector<char> bytes;
        std::uint64_t order;  // when it was last written to
    };

    std::int64_t diskSize(int descriptor);
    std::int64_t readDisk(int descriptor, char* out, std::size_t size, std::uint64_t offset);
    std::uint64_t joinedEnd() const;
    void join(const char* bytes, std::size_t size, std::uint64_t offset);
    // A joined piece just written out: the blocks and the size follow it.
    void wroteOut(const Joined& piece);
    // Writes out another name's joined writes to the same file before this one is read.
    void flushOthersOfFile();

    std::string path_;
    dev_t device_;
    ino_t inode_;
    int watch_ = -1;
    std::uint64_t seen_ = 0;

    struct Block {
        std::vector<char> bytes;
        std::uint64_t start = 0;
        std::size_t length = 0;  // short at the end of the file
        std::uint64_t lastUse = 0;  // 0: holds nothing
    };
    // The block holding offset, read when it is not held; null when the read fails.
    const Block* blockAt(int descriptor, std::uint64_t offset);

    Block blocks_[kReadAheadBlocks];
    std::uint64_t uses_ = 0;
    std::uint64_t diskSize_ = 0;
    bool sizeKnown_ = false;

    std::vector<Joined> joined_;  // by offset, none touching another
    int writer_ = -1;  // the descriptor joined writes go out through
    int error_ = 0;
    std::uint64_t mark_ = 0;
    void renewMark();
};

// The contents for a file just opened under path (absolute), shared with the program's other
// descriptors on it; brought up to date with the file's changes.
std::shared_ptr<FileContents> contentsFor(const std::string& path, dev_t device, ino_t inode);

// A change mark no file state has had.
std::uint64_t freshChangeMark();

// Writes out every file's joined writes; false when any failed (each failure is also left for the
// next call on its file).
bool flushJoinedWrites();
// Writes them out when the oldest is kJoinedWriteAge old.
void flushOldJoinedWrites();
// Whether any file has joined writes waiting.
bool anyJoinedWrites();
