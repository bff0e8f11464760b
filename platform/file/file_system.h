// What the file system tells of names and folders, and the calls on them that change no file's
// bytes: a file's status and access, its times, a folder's names, links, the current folder,
// folders opened to reach files below them, locks, closing. Every call is retried when an
// interruption stopped it, and gives false (or -1, or an empty text) with errno set when it fails.
// Together with descriptor_io.h it is the programs' one way to the system's file calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

// The status of the file a path names, following links; of the link itself; of an open descriptor.
bool statusOf(const std::string& path, struct stat& status);
bool linkStatusOf(const std::string& path, struct stat& status);
bool descriptorStatusOf(int descriptor, struct stat& status);
// Whether something is there under the name (a dangling link counts), and whether it is a folder.
bool pathExists(const std::string& path);
bool isFolder(const std::string& path);
// Whether this program may use the file so (R_OK, W_OK, X_OK, F_OK), with its effective ids.
bool mayAccess(const std::string& path, int mode);
// Sets the file's access and change times (times[0], times[1]; UTIME_OMIT leaves one).
bool setFileTimes(const std::string& path, const struct timespec times[2]);

// The names in a folder, "." and ".." left out, in the order the folder gives them; empty when it
// cannot be read.
std::vector<std::string> namesInFolder(const std::string& folder);
// Makes a folder; true when it is there already.
bool makeFolder(const std::string& folder);
// Makes a new folder named pattern with its last six characters (XXXXXX) made unique; pattern then
// holds its name.
bool makeUniqueFolder(std::string& pattern);
// Removes a file or a folder with everything in it.
bool removeTree(const std::string& path);
// Makes a symbolic link named link that leads to target.
bool makeSymbolicLink(const std::string& target, const std::string& link);
// What a symbolic link leads to; empty when the name is no link.
std::string linkTarget(const std::string& link);
// The name the file open on the descriptor has now; empty when it has none.
std::string nameOfDescriptor(int descriptor);
// The absolute path of the file, every link on the way resolved; empty when it cannot be found.
std::string resolvedPath(const std::string& path);
// The current folder; empty when it cannot be told. changeFolder makes another one current.
std::string currentFolder();
bool changeFolder(const std::string& folder);
// The folder for temporary files: $TMPDIR when it is an absolute path, else /tmp.
std::string temporaryFolder();
// Copies the file's bytes into a new file or over another, with the first one's mode and times where
// the file system takes them; false when the bytes cannot be copied.
bool copyFileWithTimes(const std::string& from, const std::string& to);

// A descriptor for a folder, to reach the files below it (openAt); links are not followed into it
// with noLinks. -1 when it is no folder or cannot be opened.
int openFolder(const std::string& folder, bool noLinks = false);
// Opens name in the folder open on folder (a descriptor of openFolder or openAt), close-on-exec.
int openAt(int folder, const std::string& name, int flags, mode_t mode = 0);
// Opens the path relative to the folder open on folder, never leaving it and never through a link
// (RESOLVE_BENEATH; where the system has no openat2, every folder on the way opened in turn with
// O_NOFOLLOW). -1 with EXDEV when the path leads out of the folder, ELOOP when it ends in a link.
int openBeneath(int folder, const std::string& relative, int flags, mode_t mode);
// Takes (or, with LOCK_UN, gives up) an advisory lock on the whole file: LOCK_SH or LOCK_EX, with
// LOCK_NB not waiting for another holder (EWOULDBLOCK).
bool lockDescriptor(int descriptor, int operation);
// Closes the descriptor, once whatever an interruption does (the system has let go of it then).
bool closeDescriptor(int descriptor);

// Reads the whole file into bytes; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::string& bytes);
// Reads what comes next of a descriptor read in order (a file, a pipe), at most size bytes: the
// count, 0 at the end, -1 when it cannot be read.
std::int64_t readNext(int descriptor, void* buffer, std::size_t size);
// Writes all of text to a stream the programs report on (the standard error, a transcript), where
// no fault of the files they work on applies; false when that fails.
bool writeToStream(int descriptor, std::string_view text);
