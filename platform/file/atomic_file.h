// Replacing a whole file so that a reader, a failure or a kill at any moment finds either the old
// content or the whole new one, never a part.
#pragma once

#include <string>
#include <utility>

// A file's new content, built in a new file beside the file it replaces (beside a link's target),
// with its mode, owner and group, and renamed over it. The new file has no name, so that nothing is
// left of it when the program stops, until commit() names it .NAME.new-PID-N just before the rename
// (where the file system makes no unnamed files, .NAME.new-XXXXXX from the start). A file that a
// rename would part from what is its own (other hard links, an access list, an owner or group a new
// file cannot be given), that no name leads to, or whose folder takes no new file is not replaced:
// it is the caller's to write in place.
class FileReplacement {
public:
    enum class Sync {
        // As the run's outputs are (outputsSynced(), descriptor_io.h): synced first and the folder
        // after the rename; when they are not, synced only where a full disk shows after a write (a
        // network file system).
        asOutputs,
        always,  // synced first everywhere, and the folder after the rename
    };
    enum class Outcome {
        replaced,     // the new file has the old one's name; takeDescriptor() hands it on
        failed,       // the sync failed (errno set); the old file is as it was
        notReplaced,  // no name or no rename (errno set); the old file is as it was, the new at hand
    };

    FileReplacement() = default;
    ~FileReplacement() { abandon(); }
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Begins the new content, empty, of the file open on descriptor; false when it is not replaced.
    bool begin(int descriptor);
    bool active() const { return descriptor_ >= 0; }
    // The new file, open for reading and writing, while active.
    int descriptor() const { return descriptor_; }
    Outcome commit(Sync sync);
    // Once replaced: the new file's descriptor, from then on the caller's to close.
    int takeDescriptor() { return std::exchange(descriptor_, -1); }
    // Closes the new file and removes its name when it has one.
    void abandon();

private:
    int descriptor_ = -1;
    std::string target_;  // the file the new content replaces
    std::string name_;    // the new file's name beside it; empty while it has none
};

// Creates folder and its missing parents; true when it exists afterwards.
bool makeFolders(const std::string& folder);

// A new file in folder, open for reading and writing, with no name, so that nothing is left of it
// when the program stops; where the file system makes none, named prefix (a path in folder) and six
// unique characters, that name kept in name when given, else removed at once. -1, errno set, when
// neither can be made.
int openUnnamedFile(const std::string& folder, const std::string& prefix, std::string* name);
