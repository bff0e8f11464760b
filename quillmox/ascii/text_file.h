// A text file as the programs see it: on disk every line ends with CR LF; on reading CR LF, a lone LF
// and a lone CR each end a line, a Ctrl-Z (code 26) as the file's last byte ends it (anywhere else it
// is a character), and a UTF-8 byte order mark at its start is no part of the text; writing a line
// end writes CR LF.
//
// A text in UTF-16 (one that starts with UTF-16's byte order mark, either way round, or one said to
// be UTF-16) is read and written as the same text in UTF-8, behind UTF-8's byte order mark: it is
// read from a copy decoded into the system's temporary folder, made anew after the file changed,
// and what is appended goes into the file in UTF-16 of its byte order, a text that holds nothing
// yet given its byte order mark first. So does a text that started with UTF-8's mark when it is
// emptied and written anew.
//
// Reading is sequential from a read position of its own, buffered; writing always appends at the end
// of the text (where reading stops), so the two never disturb each other. The first write drops a
// Ctrl-Z that ends the file, and a text whose last line has no line end gets one before the first
// new line, so a new line is never joined to an old one.
//
// Appended texts wait in memory and are written out together: when kJoinedTextLimit bytes are
// waiting, before anything is read, and at flush() and close().
//
// Appended texts can also be set aside until release() puts them at the end of the text, in place
// of it when setAside() was asked to empty the file, or drop() forgets them. The file itself is not
// touched before release(); reading reads the file without them. They are set aside in the file's new
// content (a FileReplacement: beside the file, or a link's target, with its mode, owner and group),
// after its text when that is kept; release() renames it into place, so a failure or a stop at any
// moment leaves the old file or the whole new one. A file that cannot be replaced so (other hard
// links, an access list, an owner that cannot be kept, a folder that takes no new file) holds the
// texts in an unnamed file of their own (beside the file, else in the system's temporary folder),
// and release() writes them into the file itself, over its text when emptying, once the disk has
// given room for them.
#pragma once

#include "platform/file/atomic_file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

constexpr char kCtrlZ = 26;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // UTF-8's, as spreadsheets write it
constexpr std::size_t kJoinedTextLimit = std::size_t{64} * 1024;

// The text as a text file holds it: each line end ("\n") as CR LF.
std::string withLineEnds(std::string_view text);

class TextFile {
public:
    enum class Mode {
        readOnly,   // the file must exist
        readWrite,  // created when missing, not emptied
        emptied,    // created when missing, emptied
    };

    // How the file keeps its text: as it is, as it is behind UTF-8's byte order mark, or in UTF-16.
    enum class Encoding { bytes, utf8Marked, utf16Little, utf16Big };

    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Opens the file; false (errno set) when it cannot be opened, is not a regular file, its name
    // is too long, or it is a UTF-16 text that cannot be decoded for reading.
    bool open(const char* fileName, Mode mode);
    // The encoding the file's byte order mark tells, when it was opened.
    Encoding encoding() const { return encoding_; }
    // Takes the text of a file opened without a byte order mark to be in the encoding given from now
    // on, and goes back to its start: what is written into it when it holds nothing starts with the
    // encoding's mark.
    void takeEncoding(Encoding encoding);
    void close();
    bool isOpen() const { return descriptor_ >= 0; }
    // The descriptor of the file open, -1 when none is.
    int descriptor() const { return descriptor_; }
    // Opens the file of the name again, for reading and writing, as if it was just opened: the file
    // the name leads to now, which may be another than the one opened before (one renamed over it).
    bool reopen();

    // Back to the start of the text, past a byte order mark; clears the end and error states.
    void rewind();
    // Where reading stands, to go on from there after reading elsewhere in the text.
    struct ReadPosition {
        std::int64_t offset = 0;
        char lastRaw = '\n';
        bool atEnd = false;
    };
    ReadPosition readPosition() const {
        return {bufferOffset_ + static_cast<std::int64_t>(bufferPosition_), lastRaw_, atEnd_};
    }
    void returnTo(const ReadPosition& position);
    // True when the text starts with a byte order mark (known after rewind()).
    bool startsWithByteOrderMark() const { return byteOrderMark_; }
    // Reads the next line, its line end consumed. At most limit characters are kept; the rest of the
    // line is skipped. False when no character is left at the read position, when all that is left is
    // one empty line (an empty last line is no line), or on a read error (then failed() holds).
    bool readLine(std::string& line, std::size_t limit = std::string::npos);
    // The next byte of the text (0 to 255) without taking it, or -1 at the end of the text or on a
    // read error.
    int peek() {
        if (bufferPosition_ < bufferStop_)
            return static_cast<unsigned char>(buffer_[bufferPosition_]);
        return peekSlowly();
    }
    // The bytes of the text read ahead from the read position on, at least one unless the text has
    // ended; take() passes over the first count of them.
    std::string_view buffered() {
        if (peek() < 0)
            return {};
        return std::string_view(buffer_.get() + bufferPosition_, bufferStop_ - bufferPosition_);
    }
    void take(std::size_t count) {
        if (count == 0)
            return;
        bufferPosition_ += count;
        lastRaw_ = buffer_[bufferPosition_ - 1];
    }
    // Takes the next byte of the text, as peek() shows it.
    int get() {
        const int c = peek();
        if (c >= 0) {
            lastRaw_ = static_cast<char>(c);
            ++bufferPosition_;
        }
        return c;
    }
    // Takes a line end (CR LF, LF or CR) when one comes next; true when it did.
    bool takeLineEnd();
    bool failed() const { return failed_; }
    void clearError() { failed_ = false; }
    // True once reading met the end of a file opened for reading only short of where its text was
    // found to end before: another program cut the file short since.
    bool cutShort() const { return cutShort_; }

    // Appends the text, each LF written as CR LF. False when the file cannot take it; then nothing
    // of the texts waiting stays in the file.
    bool append(std::string_view text);
    // Appends the text as it is, bytes for bytes, and a line end after it; as append() otherwise.
    bool appendLine(std::string_view text);
    // Appends a line built in place, as appendLine does without a copy of it: startLine gives the
    // texts waiting to be written, to which the caller appends the line's bytes (null, errno set,
    // when the file cannot be appended to); endLine ends the line, as appendLine does.
    std::string* startLine();
    bool endLine();
    // Writes out the texts waiting; false (errno set) when that fails, and nothing of them stays.
    // While texts are set aside, they are written to those set aside.
    bool flush();

    // Sets the texts appended from now on aside, to be put after the text, or, emptying, in place of
    // it; false (errno set) when no temporary file can be made. The file as it is then is what
    // release() puts them into: one another program changed, replaced or removed meanwhile is left
    // to it.
    bool setAside(bool emptying);
    bool settingAside() const { return aside_ >= 0; }
    // Empties the file if setAside() said so and appends the texts set aside, or only flushes when nothing is
    // set aside; false (errno set) when that fails, or when a text set aside could not be written, and then
    // the file is as it was; errno kFileChangedByAnotherProgram when the name no longer leads to the
    // file as setAside() found it (its size or time changed), whose change is not written over.
    bool release();
    // Forgets the texts set aside; the file stays as it was.
    void drop();
    // Empties the file.
    bool empty();

private:
    bool decodes() const { return encoding_ == Encoding::utf16Little || encoding_ == Encoding::utf16Big; }
    // The descriptor the text is read from: the file, or its decoded copy (made when there is none;
    // -1, errno set, when it cannot be).
    int readDescriptor();
    // The decoded copy is out of date: the next read makes it anew, going on where reading stood.
    void forgetDecoded();
    // The texts waiting as the file takes them.
    std::string_view outgoing();
    // locateEnd of a UTF-16 text the file's size long.
    bool locateUtf16End(std::int64_t size);
    // At the end of the text (a final Ctrl-Z or the end of the file) or a read error: notes where the
    // text ends, when it was read from the start.
    void reachEnd();
    bool fillBuffer();
    int peekSlowly();
    // Readies the file for appended texts; false (errno set) when it cannot be written.
    bool startAppending();
    // After texts were added to those waiting: writes them out when enough are waiting.
    bool appended();
    // Finds where the text ends (before a Ctrl-Z that is the last byte, or at the end of the file) and its last byte.
    bool locateEnd();
    // Drops the Ctrl-Z that ends the file, once, before the first write.
    bool dropTail();
    // Builds the texts set aside into the file's new content beside it; false when it cannot be replaced.
    bool setAsideInReplacement();
    // Renames the new content over the file and goes on with it; else the file is as it was.
    using Outcome = FileReplacement::Outcome;
    Outcome replaceFile();
    // Appends the texts set aside to the file at the end of its text.
    bool copyAside();
    // Writes the texts set aside over the file's text from its start and cuts it after them, once the
    // file system has given room for them; false (errno set), the file as it was, when it has none.
    bool overwriteWithAside();
    // Forgets the end of the text found before, so that the next write looks for it again.
    void forgetEnd();
    // The text grew by added bytes at its end.
    void textGrew(std::int64_t added);

    int descriptor_ = -1;
    Encoding encoding_ = Encoding::bytes;
    int decoded_ = -1;     // the text of a UTF-16 file in UTF-8, read in its place
    std::string encoded_;  // the texts waiting, in UTF-16
    bool writable_ = false;
    std::string name_;
    std::unique_ptr<char[]> buffer_;  // kReadBufferSize bytes, not cleared: only what was read is looked at
    std::size_t bufferPosition_ = 0;
    std::size_t bufferLength_ = 0;
    std::size_t bufferStop_ = 0;     // where a final Ctrl-Z stands in the buffer, else bufferLength_
    std::int64_t bufferOffset_ = 0;  // file offset of buffer_[0]
    bool atEnd_ = false;
    bool byteOrderMark_ = false;
    char lastRaw_ = '\n';  // the last byte read, CRs included
    bool failed_ = false;
    bool cutShort_ = false;

    bool endKnown_ = false;
    std::int64_t textEnd_ = 0;   // offset of a final Ctrl-Z, or the file's length
    bool lastLineOpen_ = false;  // the text's last byte is not an LF
    bool tailDropped_ = false;   // a final Ctrl-Z has been removed
    std::string waiting_;        // appended, to be written at textEnd_ (or asideEnd_)

    // Whether the name still leads to the file as setAside() found it.
    bool unchangedSinceSetAside() const;

    int aside_ = -1;               // the file of the texts set aside: the new content, or the texts alone
    struct stat asideFrom_ {};     // the file as setAside() found it
    std::int64_t asideStart_ = 0;  // where the texts set aside begin in it
    std::int64_t asideEnd_ = 0;
    std::int64_t asideWrittenOut_ = 0;  // the disk was asked to write the texts set aside up to here
    int asideError_ = 0;                // the error of the first write aside that failed
    bool emptying_ = false;
    FileReplacement replacement_;  // the new content, unless the texts are set aside alone
};
