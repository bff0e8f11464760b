#include "quillmox/ascii/text_file.h"

#include "platform/file/open_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kReadBufferSize = 64 * 1024;

ssize_t readAt(int descriptor, char* into, std::size_t count, std::int64_t offset) {
    ssize_t got;
    do {
        got = ::pread(descriptor, into, count, offset);
    } while (got < 0 && errno == EINTR);
    return got;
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
    writable_ = mode != Mode::readOnly;
    endKnown_ = mode == Mode::emptied;
    textEnd_ = 0;
    lastLineOpen_ = false;
    tailDropped_ = mode == Mode::emptied;
    rewind();
    return true;
}

void TextFile::close() {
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
    ssize_t got = readAt(descriptor_, buffer_.data(), buffer_.size(), bufferOffset_);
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
        ssize_t got = readAt(descriptor_, chunk.data(), chunk.size(), offset);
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

bool TextFile::writeAll(const std::string& bytes, std::int64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::pwrite(descriptor_, bytes.data() + done, bytes.size() - done,
                               offset + static_cast<std::int64_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool TextFile::append(std::string_view text) {
    if (descriptor_ < 0 || !writable_) {
        errno = EBADF;
        return false;
    }
    if (waiting_.empty()) {
        if (!endKnown_ && !locateEnd()) return false;
        if (!tailDropped_) {
            struct stat status;
            if (::fstat(descriptor_, &status) != 0) return false;
            if (status.st_size > textEnd_ && ::ftruncate(descriptor_, textEnd_) != 0) return false;
            tailDropped_ = true;
        }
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
    if (!writeAll(waiting_, textEnd_)) {
        int error = errno;
        if (::ftruncate(descriptor_, textEnd_) != 0) {
            // The file keeps the partial bytes; the write error is what the caller reports.
        }
        waiting_.clear();
        endKnown_ = false;  // the line end of the text's last line is looked for again
        errno = error;
        return false;
    }
    // Buffered bytes from the old end on are stale now.
    std::int64_t bufferEnd = bufferOffset_ + static_cast<std::int64_t>(bufferLength_);
    if (bufferEnd > textEnd_) bufferLength_ = static_cast<std::size_t>(std::max<std::int64_t>(textEnd_ - bufferOffset_, 0));
    if (bufferPosition_ > bufferLength_) bufferPosition_ = bufferLength_;
    textEnd_ += static_cast<std::int64_t>(waiting_.size());
    waiting_.clear();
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
