#include "quillmox/ascii/text_file.h"

#include "platform/file/descriptor_io.h"
#include "platform/file/open_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kReadBufferSize = 64 * 1024;

// An unnamed temporary file in the folder, open for reading and writing; -1 when none can be made.
int temporaryFile(const std::string& folder) {
    int made = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (made >= 0) return made;
    std::string pattern = folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + ".held-XXXXXX";
    made = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (made >= 0) ::unlink(pattern.c_str());
    return made;
}

}  // namespace

TextFile::~TextFile() { close(); }

bool TextFile::open(const char* fileName, Mode mode) {
    close();
    if (std::strlen(fileName) >= static_cast<std::size_t>(kPathBufferSize)) {
        errno = ENAMETOOLONG;
        return false;
    }
    // Non-blocking, so that opening a FIFO does not wait; only regular files are taken.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
    case Mode::readOnly: flags |= O_RDONLY; break;
    case Mode::readWrite: flags |= O_RDWR | O_CREAT; break;
    case Mode::emptied: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    do {
        descriptor_ = ::open(fileName, flags, 0666);
    } while (descriptor_ < 0 && errno == EINTR);
    if (descriptor_ < 0) return false;
    struct stat status;
    if (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
        int error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        close();
        errno = error;
        return false;
    }
    buffer_.resize(kReadBufferSize);
    name_ = fileName;
    writable_ = mode != Mode::readOnly;
    endKnown_ = mode == Mode::emptied;
    textEnd_ = 0;
    lastLineOpen_ = false;
    tailDropped_ = mode == Mode::emptied;
    rewind();
    return true;
}

void TextFile::close() {
    if (holding())
        drop();
    else
        flush();
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
}

void TextFile::rewind() {
    bufferOffset_ = 0;
    bufferPosition_ = 0;
    bufferLength_ = 0;
    atEnd_ = false;
    failed_ = false;
    lastRaw_ = '\n';
}

bool TextFile::fillBuffer() {
    if (!flush()) {
        failed_ = true;
        return false;
    }
    bufferOffset_ += static_cast<std::int64_t>(bufferLength_);
    bufferPosition_ = 0;
    bufferLength_ = 0;
    ssize_t got = readAllAt(descriptor_, buffer_.data(), buffer_.size(), static_cast<std::uint64_t>(bufferOffset_));
    if (got < 0) {
        failed_ = true;
        return false;
    }
    bufferLength_ = static_cast<std::size_t>(got);
    return got > 0;
}

void TextFile::reachEnd() {
    atEnd_ = true;
    if (!failed_ && !endKnown_) {
        // Read sequentially from the start, so the last byte seen is the text's last byte.
        textEnd_ = bufferOffset_ + static_cast<std::int64_t>(bufferPosition_);
        lastLineOpen_ = textEnd_ > 0 && lastRaw_ != '\n';
        endKnown_ = true;
    }
}

bool TextFile::readLine(std::string& line, std::size_t limit) {
    line.clear();
    if (atEnd_ || descriptor_ < 0) return false;
    bool started = false;  // a byte other than CR was read
    for (;;) {
        if (bufferPosition_ == bufferLength_ && !fillBuffer()) break;
        const char* data = buffer_.data() + bufferPosition_;
        const std::size_t available = bufferLength_ - bufferPosition_;
        const void* lineEnd = std::memchr(data, '\n', available);
        std::size_t scanned = lineEnd ? static_cast<std::size_t>(static_cast<const char*>(lineEnd) - data) : available;
        const void* textEnd = std::memchr(data, kCtrlZ, scanned);
        const bool endOfText = textEnd != nullptr;
        if (endOfText) scanned = static_cast<std::size_t>(static_cast<const char*>(textEnd) - data);
        // The bytes before the stop, CRs dropped, kept up to the limit.
        for (std::size_t at = 0; at < scanned;) {
            const void* cr = std::memchr(data + at, '\r', scanned - at);
            const std::size_t run = (cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data) : scanned) - at;
            if (run > 0) started = true;
            if (line.size() < limit) line.append(data + at, std::min(run, limit - line.size()));
            at += run + (cr ? 1 : 0);
        }
        if (scanned > 0) lastRaw_ = data[scanned - 1];
        bufferPosition_ += scanned;
        if (endOfText) break;
        if (lineEnd) {
            ++bufferPosition_;
            lastRaw_ = '\n';
            return true;
        }
    }
    reachEnd();
    return started && !failed_;
}

bool TextFile::locateEnd() {
    if (!flush()) return false;
    std::vector<char> chunk(kReadBufferSize);
    std::int64_t offset = 0;
    char last = '\n';
    for (;;) {
        ssize_t got = readAllAt(descriptor_, chunk.data(), chunk.size(), static_cast<std::uint64_t>(offset));
        if (got < 0) return false;
        if (got == 0) break;
        const void* stop = std::memchr(chunk.data(), kCtrlZ, static_cast<std::size_t>(got));
        std::size_t used = stop ? static_cast<std::size_t>(static_cast<const char*>(stop) - chunk.data())
                                : static_cast<std::size_t>(got);
        if (used > 0) last = chunk[used - 1];
        offset += static_cast<std::int64_t>(used);
        if (stop) break;
    }
    textEnd_ = offset;
    lastLineOpen_ = offset > 0 && last != '\n';
    endKnown_ = true;
    return true;
}


bool TextFile::dropTail() {
    if (tailDropped_) return true;
    struct stat status;
    if (::fstat(descriptor_, &status) != 0) return false;
    if (status.st_size > textEnd_ && ::ftruncate(descriptor_, textEnd_) != 0) return false;
    tailDropped_ = true;
    return true;
}

void TextFile::forgetEnd() {
    endKnown_ = false;
    tailDropped_ = false;
}

bool TextFile::append(std::string_view text) {
    if (descriptor_ < 0 || !writable_) {
        errno = EBADF;
        return false;
    }
    // The file is prepared for the first write; held texts leave it alone until they are released.
    if (waiting_.empty() && !holding()) {
        if (!endKnown_ && !locateEnd()) return false;
        if (!dropTail()) return false;
    }
    if (lastLineOpen_) waiting_ += "\r\n";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t lineEnd = text.find('\n', at);
        if (lineEnd == std::string_view::npos) {
            waiting_.append(text.substr(at));
            break;
        }
        waiting_.append(text.substr(at, lineEnd - at));
        waiting_ += "\r\n";
        at = lineEnd + 1;
    }
    if (!waiting_.empty()) lastLineOpen_ = waiting_.back() != '\n';
    return waiting_.size() < kJoinedTextLimit || flush();
}

bool TextFile::flush() {
    if (waiting_.empty()) return true;
    if (holding()) {
        const bool written = writeAllAt(held_, waiting_.data(), waiting_.size(), static_cast<std::uint64_t>(heldEnd_));
        if (written) heldEnd_ += static_cast<std::int64_t>(waiting_.size());
        waiting_.clear();
        return written;
    }
    if (!writeAllAt(descriptor_, waiting_.data(), waiting_.size(), static_cast<std::uint64_t>(textEnd_))) {
        int error = errno;
        if (::ftruncate(descriptor_, textEnd_) != 0) {
            // The file keeps the partial bytes; the write error is what the caller reports.
        }
        waiting_.clear();
        endKnown_ = false;  // the line end of the text's last line is looked for again
        errno = error;
        return false;
    }
    textGrew(static_cast<std::int64_t>(waiting_.size()));
    waiting_.clear();
    return true;
}

void TextFile::textGrew(std::int64_t added) {
    // Buffered bytes from the old end on are stale now.
    std::int64_t bufferEnd = bufferOffset_ + static_cast<std::int64_t>(bufferLength_);
    if (bufferEnd > textEnd_) bufferLength_ = static_cast<std::size_t>(std::max<std::int64_t>(textEnd_ - bufferOffset_, 0));
    if (bufferPosition_ > bufferLength_) bufferPosition_ = bufferLength_;
    textEnd_ += added;
}

bool TextFile::hold(bool emptying) {
    if (descriptor_ < 0 || !writable_) {
        errno = EBADF;
        return false;
    }
    if (!flush()) return false;
    // Where the held texts will go decides whether the first of them starts a new line.
    if (emptying) {
        lastLineOpen_ = false;
    } else if (!endKnown_ && !locateEnd()) {
        return false;
    }
    const std::size_t slash = name_.rfind('/');
    const std::string besideIt = slash == std::string::npos ? "." : name_.substr(0, slash + 1);
    held_ = temporaryFile(besideIt);
    if (held_ < 0) held_ = temporaryFile(std::filesystem::temp_directory_path().string());
    if (held_ < 0) {
        forgetEnd();
        return false;
    }
    heldEnd_ = 0;
    emptying_ = emptying;
    return true;
}

bool TextFile::release() {
    if (!holding()) return flush();
    // What was held before a failed write still goes into the file.
    const bool flushed = flush();
    const int flushError = errno;
    const bool lastOpen = lastLineOpen_;  // as the held texts leave the text's last line
    const bool released = (!emptying_ || empty()) && (endKnown_ || locateEnd()) && dropTail() && copyHeld();
    const int error = errno;
    drop();
    if (released)
        lastLineOpen_ = lastOpen;
    else
        forgetEnd();
    errno = released ? flushError : error;
    return released && flushed;
}

void TextFile::drop() {
    waiting_.clear();
    if (held_ >= 0) ::close(held_);
    held_ = -1;
    heldEnd_ = 0;
    emptying_ = false;
}

bool TextFile::copyHeld() {
    const std::int64_t start = textEnd_;
    std::vector<char> chunk;
    std::int64_t done = 0;
    while (done < heldEnd_) {
        // The kernel copies between files itself where it can.
        loff_t from = done;
        loff_t to = start + done;
        ssize_t copied = ::copy_file_range(held_, &from, descriptor_, &to, static_cast<std::size_t>(heldEnd_ - done), 0);
        if (copied < 0 && errno == EINTR) continue;
        if (copied < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            if (chunk.empty()) chunk.resize(kReadBufferSize);
            const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(heldEnd_ - done, chunk.size()));
            copied = readAllAt(held_, chunk.data(), wanted, static_cast<std::uint64_t>(done));
            if (copied > 0 && !writeAllAt(descriptor_, chunk.data(), static_cast<std::size_t>(copied), static_cast<std::uint64_t>(to)))
                copied = -1;
        }
        if (copied <= 0) {
            if (copied == 0) errno = EIO;
            const int error = errno;
            if (::ftruncate(descriptor_, start) != 0) {
                // The file keeps the partial bytes; the copy error is what the caller reports.
            }
            errno = error;
            return false;
        }
        done += copied;
    }
    textGrew(heldEnd_);
    return true;
}

bool TextFile::empty() {
    waiting_.clear();
    if (descriptor_ < 0 || ::ftruncate(descriptor_, 0) != 0) return false;
    endKnown_ = true;
    textEnd_ = 0;
    lastLineOpen_ = false;
    tailDropped_ = true;
    rewind();
    return true;
}
