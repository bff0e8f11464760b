#include "quillmox/ascii/text_file.h"

#include "platform/file/atomic_file.h"
#include "platform/file/descriptor_io.h"
#include "platform/file/file_system.h"
#include "platform/file/open_file.h"
#include "platform/path/path_name.h"
#include "quillmox/ascii/utf16_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kReadBufferSize = std::size_t{64} * 1024;
// An unnamed temporary file in the folder, open for reading and writing; -1 when none can be made.
int temporaryFile(const std::string& folder) { return openUnnamedFile(folder, joinPath(folder, ".aside-"), nullptr); }

// Copies length bytes from one file to another at the offsets given; false (errno set) on failure.
bool copyBytes(int from, std::int64_t fromOffset, int to, std::int64_t toOffset, std::int64_t length) {
    return copyBetween(from, static_cast<std::uint64_t>(fromOffset), to, static_cast<std::uint64_t>(toOffset),
                       static_cast<std::uint64_t>(length));
}

// A line's last byte is LF or CR when the line has its end.
bool endsLine(char c) { return c == '\n' || c == '\r'; }

// A UTF-16 text as UTF-8 behind UTF-8's mark, its own mark passed, in an unnamed file of the
// system's temporary folder: a descriptor for it, or -1 (errno set).
int decodedUtf16(int file, bool bigEndian) {
    const std::string temporary = temporaryFolder();
    const int decoded = openUnnamedFile(temporary, joinPath(temporary, ".utf16-"), nullptr);
    if (decoded < 0)
        return -1;
    std::vector<char> chunk(kReadBufferSize);
    std::string out(kByteOrderMark);
    char mark[kUtf16UnitBytes] = {};
    const bool marked = readAllAt(file, mark, sizeof mark, 0) == static_cast<std::int64_t>(sizeof mark) &&
                        std::string_view(mark, sizeof mark) == (bigEndian ? kUtf16BigMark : kUtf16LittleMark);
    std::uint64_t in = marked ? kUtf16UnitBytes : 0;
    std::uint64_t written = 0;
    Utf16Decoder decoder(bigEndian);
    for (;;) {
        const std::int64_t got = readAllAt(file, chunk.data(), chunk.size(), in);
        if (got < 0) {
            closeDescriptor(decoded);
            return -1;
        }
        decoder.decode(std::string_view(chunk.data(), static_cast<std::size_t>(got)), out);
        if (got == 0)
            decoder.finish(out);
        if (got == 0 || out.size() >= kReadBufferSize) {
            if (!writeAllAt(decoded, out.data(), out.size(), written)) {
                closeDescriptor(decoded);
                return -1;
            }
            written += out.size();
            out.clear();
        }
        if (got == 0)
            return decoded;
        in += static_cast<std::uint64_t>(got);
    }
}

}  // namespace

TextFile::~TextFile() { close(); }

bool TextFile::open(const char* fileName, Mode mode) {
    close();
    if (std::strlen(fileName) >= static_cast<std::size_t>(kPathBufferSize)) {
        errno = ENAMETOOLONG;
        return false;
    }
    // Only regular files are taken.
    int flags = 0;
    switch (mode) {
    case Mode::readOnly: flags = O_RDONLY; break;
    case Mode::readWrite: flags = O_RDWR | O_CREAT; break;
    case Mode::emptied: flags = O_RDWR | O_CREAT | O_TRUNC; break;
    }
    descriptor_ = openDescriptor(fileName, flags, FileKind::regular);
    if (descriptor_ < 0)
        return false;
    // A UTF-16 text, which spreadsheets write with its byte order mark, is read and written as the
    // same text in UTF-8.
    encoding_ = Encoding::bytes;
    char mark[kByteOrderMark.size()] = {};
    const std::int64_t got = readAllAt(descriptor_, mark, sizeof mark, 0);
    const std::string_view start(mark, got > 0 ? static_cast<std::size_t>(got) : 0);
    if (start == kByteOrderMark)
        encoding_ = Encoding::utf8Marked;
    else if (start.starts_with(kUtf16LittleMark))
        encoding_ = Encoding::utf16Little;
    else if (start.starts_with(kUtf16BigMark))
        encoding_ = Encoding::utf16Big;
    if (decodes() && readDescriptor() < 0) {
        const int error = errno;
        closeDescriptor(descriptor_);
        descriptor_ = -1;
        errno = error;
        return false;
    }
    if (!buffer_)
        buffer_.reset(new char[kReadBufferSize]);
    name_ = fileName;
    writable_ = mode != Mode::readOnly;
    cutShort_ = false;
    endKnown_ = mode == Mode::emptied;
    textEnd_ = 0;
    lastLineOpen_ = false;
    tailDropped_ = mode == Mode::emptied;
    rewind();
    return true;
}

bool TextFile::reopen() {
    const std::string name = name_;
    const Mode mode = writable_ ? Mode::readWrite : Mode::readOnly;
    return open(name.c_str(), mode);
}

void TextFile::close() {
    if (settingAside())
        drop();
    else
        flush();
    forgetDecoded();
    if (descriptor_ >= 0)
        closeDescriptor(descriptor_);
    descriptor_ = -1;
}

void TextFile::takeEncoding(Encoding encoding) {
    if (descriptor_ < 0 || encoding_ != Encoding::bytes || encoding == Encoding::bytes)
        return;
    encoding_ = encoding;
    forgetEnd();
    rewind();
}

int TextFile::readDescriptor() {
    if (!decodes() || decoded_ >= 0)
        return decoded_ >= 0 ? decoded_ : descriptor_;
    decoded_ = decodedUtf16(descriptor_, encoding_ == Encoding::utf16Big);
    return decoded_;
}

void TextFile::forgetDecoded() {
    if (decoded_ < 0)
        return;
    closeDescriptor(decoded_);
    decoded_ = -1;
    // Reading goes on from where it stood in the text decoded anew.
    bufferOffset_ += static_cast<std::int64_t>(bufferPosition_);
    bufferPosition_ = bufferLength_ = bufferStop_ = 0;
}

void TextFile::rewind() {
    bufferOffset_ = 0;
    bufferPosition_ = 0;
    bufferLength_ = 0;
    bufferStop_ = 0;
    atEnd_ = false;
    failed_ = false;
    lastRaw_ = '\n';
    byteOrderMark_ = false;
    if (descriptor_ >= 0 && fillBuffer() &&
        std::string_view(buffer_.get(), bufferLength_).starts_with(kByteOrderMark)) {
        bufferPosition_ = kByteOrderMark.size();
        byteOrderMark_ = true;
    }
}

void TextFile::returnTo(const ReadPosition& position) {
    // The next byte asked for fills the buffer from there.
    bufferOffset_ = position.offset;
    bufferPosition_ = 0;
    bufferLength_ = 0;
    bufferStop_ = 0;
    lastRaw_ = position.lastRaw;
    atEnd_ = position.atEnd;
    failed_ = false;
}

bool TextFile::fillBuffer() {
    if (!flush()) {
        failed_ = true;
        return false;
    }
    bufferOffset_ += static_cast<std::int64_t>(bufferLength_);
    bufferPosition_ = 0;
    bufferLength_ = 0;
    const int from = readDescriptor();
    ssize_t got =
        from < 0 ? -1 : readAllAt(from, buffer_.get(), kReadBufferSize, static_cast<std::uint64_t>(bufferOffset_));
    if (got < 0) {
        failed_ = true;
        return false;
    }
    bufferLength_ = static_cast<std::size_t>(got);
    // A Ctrl-Z ends the text only as the file's last byte; anywhere else it is a character.
    bufferStop_ = bufferLength_;
    if (got > 0 && buffer_[bufferLength_ - 1] == kCtrlZ) {
        struct stat status {};
        const std::int64_t end = bufferOffset_ + got;
        if (bufferLength_ < kReadBufferSize || (descriptorStatusOf(from, status) && status.st_size == end))
            bufferStop_ = bufferLength_ - 1;
    }
    return got > 0;
}

void TextFile::reachEnd() {
    atEnd_ = true;
    // A decoded text's offsets are not the file's.
    if (!failed_ && !endKnown_ && !decodes()) {
        // Read sequentially from the start, so the last byte seen is the text's last byte.
        textEnd_ = bufferOffset_ + static_cast<std::int64_t>(bufferPosition_);
        lastLineOpen_ =
            textEnd_ > static_cast<std::int64_t>(byteOrderMark_ ? kByteOrderMark.size() : 0) && !endsLine(lastRaw_);
        endKnown_ = true;
    }
}

int TextFile::peekSlowly() {
    if (atEnd_ || descriptor_ < 0)
        return -1;
    if (bufferPosition_ == bufferLength_ && !fillBuffer()) {
        // Nothing of the program's own shortens a file it only reads.
        if (!writable_ && !failed_ && endKnown_ && bufferOffset_ < textEnd_)
            cutShort_ = true;
        reachEnd();
        return -1;
    }
    if (bufferPosition_ == bufferStop_) {  // a Ctrl-Z
        reachEnd();
        return -1;
    }
    return static_cast<unsigned char>(buffer_[bufferPosition_]);
}

bool TextFile::takeLineEnd() {
    const int c = peek();
    if (c != '\n' && c != '\r')
        return false;
    get();
    if (c == '\r' && peek() == '\n')
        get();
    return true;
}

bool TextFile::readLine(std::string& line, std::size_t limit) {
    line.clear();
    bool content = false;  // a byte of the line itself was read
    for (;;) {
        if (peek() < 0)
            return content && !failed_;
        // The run of line bytes in the buffer, up to a line end, a Ctrl-Z or the buffer's end.
        const char* data = buffer_.get() + bufferPosition_;
        const std::size_t available = bufferStop_ - bufferPosition_;
        std::size_t run = 0;
        while (run < available && data[run] != '\n' && data[run] != '\r')
            ++run;
        if (run > 0) {
            content = true;
            if (line.size() < limit)
                line.append(data, std::min(run, limit - line.size()));
            lastRaw_ = data[run - 1];
            bufferPosition_ += run;
        }
        if (takeLineEnd())
            return content || peek() >= 0;
    }
}

bool TextFile::locateEnd() {
    if (!flush())
        return false;
    struct stat status {};
    if (!descriptorStatusOf(descriptor_, status))
        return false;
    if (decodes())
        return locateUtf16End(status.st_size);
    // The text ends with the file, or before a Ctrl-Z that is its last byte.
    std::int64_t offset = status.st_size;
    char tail[2] = {'\n', '\n'};
    const std::int64_t tailAt = std::max<std::int64_t>(offset - 2, 0);
    const ssize_t gotTail =
        readAllAt(descriptor_, tail, static_cast<std::size_t>(offset - tailAt), static_cast<std::uint64_t>(tailAt));
    if (gotTail < 0)
        return false;
    if (gotTail > 0 && tail[gotTail - 1] == kCtrlZ)
        --offset;
    const char last = offset > tailAt ? tail[offset - tailAt - 1] : '\n';
    char start[kByteOrderMark.size()] = {};
    const ssize_t gotStart = readAllAt(descriptor_, start, sizeof start, 0);
    if (gotStart < 0)
        return false;
    const bool startsWithMark =
        offset >= static_cast<std::int64_t>(sizeof start) && std::string_view(start, sizeof start) == kByteOrderMark;
    textEnd_ = offset;
    // A text that is only a byte order mark has no line to end.
    const bool onlyMark = startsWithMark && offset == static_cast<std::int64_t>(kByteOrderMark.size());
    lastLineOpen_ = offset > 0 && !endsLine(last) && !onlyMark;
    endKnown_ = true;
    return true;
}

bool TextFile::locateUtf16End(std::int64_t size) {
    const bool bigEndian = encoding_ == Encoding::utf16Big;
    unsigned char mark[kUtf16UnitBytes] = {};
    if (readAllAt(descriptor_, mark, sizeof mark, 0) < 0)
        return false;
    const std::int64_t unitsStart = size >= static_cast<std::int64_t>(kUtf16UnitBytes) &&
                                            std::string_view(reinterpret_cast<const char*>(mark), sizeof mark) ==
                                                (bigEndian ? kUtf16BigMark : kUtf16LittleMark)
                                        ? static_cast<std::int64_t>(kUtf16UnitBytes)
                                        : 0;
    constexpr auto kUnit = static_cast<std::int64_t>(kUtf16UnitBytes);
    // A lone last byte is half a unit, no character (it reads as U+FFFD): what is added goes in its
    // place, so that every unit after it stays whole.
    std::int64_t offset = size - (size - unitsStart) % kUnit;
    unsigned char tail[2 * kUtf16UnitBytes] = {};
    const std::int64_t tailAt = std::max(offset - 2 * kUnit, unitsStart);
    const std::int64_t gotTail =
        readAllAt(descriptor_, tail, static_cast<std::size_t>(offset - tailAt), static_cast<std::uint64_t>(tailAt));
    if (gotTail < 0)
        return false;
    // The text ends before a Ctrl-Z that is its last character.
    const auto unitBefore = [&](std::int64_t end) { return utf16Unit(tail + (end - tailAt - kUnit), bigEndian); };
    if (offset > tailAt && unitBefore(offset) == static_cast<std::uint32_t>(kCtrlZ))
        offset -= kUnit;
    const std::uint32_t last = offset > tailAt ? unitBefore(offset) : '\n';
    textEnd_ = offset;
    lastLineOpen_ = last != '\n' && last != '\r';
    endKnown_ = true;
    return true;
}

bool TextFile::dropTail() {
    if (tailDropped_)
        return true;
    struct stat status {};
    if (!descriptorStatusOf(descriptor_, status))
        return false;
    if (status.st_size > textEnd_) {
        if (!truncateDescriptor(descriptor_, static_cast<std::uint64_t>(textEnd_)))
            return false;
        forgetDecoded();
    }
    tailDropped_ = true;
    return true;
}

void TextFile::forgetEnd() {
    endKnown_ = false;
    tailDropped_ = false;
}

bool TextFile::startAppending() {
    if (descriptor_ < 0 || !writable_) {
        errno = EBADF;
        return false;
    }
    // The file is prepared for the first write; texts set aside leave it alone until they are released.
    if (waiting_.empty() && !settingAside()) {
        if (!endKnown_ && !locateEnd())
            return false;
        if (!dropTail())
            return false;
    }
    if (lastLineOpen_)
        waiting_ += "\r\n";
    return true;
}

bool TextFile::appended() {
    if (!waiting_.empty())
        lastLineOpen_ = !endsLine(waiting_.back());
    return waiting_.size() < kJoinedTextLimit || flush();
}

std::string withLineEnds(std::string_view text) {
    std::string written;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t lineEnd = text.find('\n', at);
        if (lineEnd == std::string_view::npos) {
            written.append(text.substr(at));
            break;
        }
        written.append(text.substr(at, lineEnd - at));
        written += "\r\n";
        at = lineEnd + 1;
    }
    return written;
}

bool TextFile::append(std::string_view text) {
    if (!startAppending())
        return false;
    waiting_ += withLineEnds(text);
    return appended();
}

bool TextFile::appendLine(std::string_view text) {
    std::string* line = startLine();
    if (line == nullptr)
        return false;
    line->append(text);
    return endLine();
}

std::string* TextFile::startLine() { return startAppending() ? &waiting_ : nullptr; }

bool TextFile::endLine() {
    waiting_ += "\r\n";
    return appended();
}

std::string_view TextFile::outgoing() {
    // A text that holds nothing yet starts with the byte order mark of its encoding.
    const bool atTextStart = settingAside() ? asideEnd_ == asideStart_ && (emptying_ || textEnd_ == 0) : textEnd_ == 0;
    const bool bigEndian = encoding_ == Encoding::utf16Big;
    switch (encoding_) {
    case Encoding::bytes: return waiting_;
    case Encoding::utf8Marked:
        if (!atTextStart)
            return waiting_;
        encoded_ = kByteOrderMark;
        encoded_ += waiting_;
        return encoded_;
    case Encoding::utf16Little:
    case Encoding::utf16Big:
        encoded_.clear();
        if (atTextStart)
            encoded_ = bigEndian ? kUtf16BigMark : kUtf16LittleMark;
        appendUtf16(encoded_, waiting_, bigEndian);
        return encoded_;
    }
    return waiting_;
}

bool TextFile::flush() {
    if (waiting_.empty())
        return true;
    const std::string_view out = outgoing();
    if (settingAside()) {
        const bool written = writeAllAt(aside_, out.data(), out.size(), static_cast<std::uint64_t>(asideEnd_));
        if (written) {
            asideEnd_ += static_cast<std::int64_t>(out.size());
            // The disk starts on what is written as the run goes on, so that the sync at its end
            // has little left to wait for.
            if (outputsSynced() && static_cast<std::uint64_t>(asideEnd_ - asideWrittenOut_) >= kWriteOutStep) {
                startWritingOut(aside_, static_cast<std::uint64_t>(asideWrittenOut_),
                                static_cast<std::uint64_t>(asideEnd_ - asideWrittenOut_));
                asideWrittenOut_ = asideEnd_;
            }
        } else {
            asideError_ = errno;
        }
        waiting_.clear();
        return written;
    }
    if (!writeAllAt(descriptor_, out.data(), out.size(), static_cast<std::uint64_t>(textEnd_))) {
        int error = errno;
        // Should the cut fail, the file keeps the partial bytes; the write error is what the caller
        // reports.
        truncateDescriptor(descriptor_, static_cast<std::uint64_t>(textEnd_));
        waiting_.clear();
        endKnown_ = false;  // the line end of the text's last line is looked for again
        errno = error;
        return false;
    }
    textGrew(static_cast<std::int64_t>(out.size()));
    waiting_.clear();
    return true;
}

void TextFile::textGrew(std::int64_t added) {
    forgetDecoded();
    // Buffered bytes from the old end on are stale now.
    std::int64_t bufferEnd = bufferOffset_ + static_cast<std::int64_t>(bufferLength_);
    if (bufferEnd > textEnd_)
        bufferLength_ = static_cast<std::size_t>(std::max<std::int64_t>(textEnd_ - bufferOffset_, 0));
    if (bufferPosition_ > bufferLength_)
        bufferPosition_ = bufferLength_;
    bufferStop_ = std::min(bufferStop_, bufferLength_);
    textEnd_ += added;
}

bool TextFile::setAside(bool emptying) {
    if (descriptor_ < 0 || !writable_) {
        errno = EBADF;
        return false;
    }
    if (!flush())
        return false;
    // Where the texts set aside will go decides whether the first of them starts a new line.
    if (emptying) {
        lastLineOpen_ = false;
    } else if (!endKnown_ && !locateEnd()) {
        return false;
    }
    emptying_ = emptying;
    asideStart_ = asideEnd_ = asideWrittenOut_ = 0;
    if (!descriptorStatusOf(descriptor_, asideFrom_))
        return false;
    if (setAsideInReplacement())
        return true;
    aside_ = temporaryFile(folderOrCurrent(folderOf(name_)));
    if (aside_ < 0)
        aside_ = temporaryFile(temporaryFolder());
    if (aside_ < 0) {
        forgetEnd();
        return false;
    }
    return true;
}

bool TextFile::setAsideInReplacement() {
    if (!replacement_.begin(descriptor_))
        return false;
    aside_ = replacement_.descriptor();
    // Kept records come first in the new content; anything after a Ctrl-Z is left behind.
    if (!emptying_ && !copyBytes(descriptor_, 0, aside_, 0, textEnd_)) {
        drop();
        return false;
    }
    asideStart_ = asideEnd_ = asideWrittenOut_ = emptying_ ? 0 : textEnd_;
    return true;
}

bool TextFile::release() {
    if (!settingAside())
        return flush();
    // Texts that could not all be set aside are not put in: the file stays as it was.
    if (!flush() || asideError_ != 0) {
        const int error = asideError_;
        drop();
        forgetEnd();
        errno = error;
        return false;
    }
    // What another program did to the file since the run began stays as it did it.
    if (!unchangedSinceSetAside()) {
        drop();
        forgetEnd();
        errno = kFileChangedByAnotherProgram;
        return false;
    }
    const bool lastOpen = lastLineOpen_;  // as the texts set aside leave the text's last line
    // The new content goes in whole or not at all; only a new content that cannot be named beside the
    // file is written into the file itself.
    const Outcome replaced = replacement_.active() ? replaceFile() : Outcome::notReplaced;
    const bool released =
        replaced == Outcome::replaced ||
        (replaced == Outcome::notReplaced &&
         (emptying_ ? overwriteWithAside() : (endKnown_ || locateEnd()) && dropTail() && copyAside()));
    const int error = errno;
    drop();
    if (released)
        lastLineOpen_ = lastOpen;
    else
        forgetEnd();
    errno = error;
    return released;
}

TextFile::Outcome TextFile::replaceFile() {
    // The new content is on the disk before it takes the file's name, so that a power cut leaves the
    // old file or the whole new one; the disk was asked to write it out as it was built.
    const Outcome replaced = replacement_.commit(FileReplacement::Sync::asOutputs);
    if (replaced != Outcome::replaced)
        return replaced;
    // From now on the table reads and writes the new file.
    closeDescriptor(descriptor_);
    forgetDecoded();
    descriptor_ = replacement_.takeDescriptor();
    aside_ = -1;
    textEnd_ = asideEnd_;
    endKnown_ = true;
    tailDropped_ = true;
    rewind();
    return replaced;
}

bool TextFile::unchangedSinceSetAside() const {
    struct stat now {};
    return statusOf(name_, now) && now.st_dev == asideFrom_.st_dev && now.st_ino == asideFrom_.st_ino &&
           now.st_size == asideFrom_.st_size && now.st_mtim.tv_sec == asideFrom_.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == asideFrom_.st_mtim.tv_nsec;
}

void TextFile::drop() {
    waiting_.clear();
    if (replacement_.active())
        replacement_.abandon();  // aside_ is the new content's file
    else if (aside_ >= 0)
        closeDescriptor(aside_);
    aside_ = -1;
    asideStart_ = asideEnd_ = 0;
    asideError_ = 0;
    emptying_ = false;
}

bool TextFile::copyAside() {
    const std::int64_t start = textEnd_;
    if (!copyBytes(aside_, asideStart_, descriptor_, start, asideEnd_ - asideStart_)) {
        const int error = errno;
        // Should the cut fail, the file keeps the partial bytes; the copy error is what the caller
        // reports.
        truncateDescriptor(descriptor_, static_cast<std::uint64_t>(start));
        errno = error;
        return false;
    }
    textGrew(asideEnd_ - asideStart_);
    return true;
}

bool TextFile::overwriteWithAside() {
    const std::int64_t length = asideEnd_ - asideStart_;
    // Room for the texts set aside first: a disk that cannot take them refuses them before anything of
    // the file changes. A file system that cannot reserve room is written without.
    if (!reserveRoom(descriptor_, static_cast<std::uint64_t>(length)))
        return false;
    if (!copyBytes(aside_, asideStart_, descriptor_, 0, length) ||
        !truncateDescriptor(descriptor_, static_cast<std::uint64_t>(length)))
        return false;
    waiting_.clear();
    forgetDecoded();
    endKnown_ = true;
    textEnd_ = length;
    tailDropped_ = true;
    rewind();
    return true;
}

bool TextFile::empty() {
    waiting_.clear();
    if (descriptor_ < 0 || !truncateDescriptor(descriptor_, 0))
        return false;
    forgetDecoded();
    endKnown_ = true;
    textEnd_ = 0;
    lastLineOpen_ = false;
    tailDropped_ = true;
    rewind();
    return true;
}
