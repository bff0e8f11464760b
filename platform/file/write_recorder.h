// A recording of what the program does to its files, in order, for tests that rebuild every state a
// power cut could leave on the disk: each write with its bytes, truncation, file made (by a name, or
// without one), name given, rename, removal and sync that goes through the file layer
// (descriptor_io.h). Off, it costs one test of a flag per call.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// A file as the disk knows it, whatever its names.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
    auto operator<=>(const FileIdentity&) const = default;
};

struct FileOperation {
    enum class Kind {
        made,        // file made, empty, under path (or with no name when path is empty)
        write,       // bytes at offset of file
        truncate,    // file cut or grown to offset bytes
        sync,        // what was written to file is on the disk
        named,       // file given the name path (a link)
        renamed,     // the file under path takes the name target
        removed,     // the name path is gone
        folderSync,  // the names in the folder path are on the disk
    };
    Kind kind = Kind::write;
    FileIdentity file;
    std::string path;  // absolute
    std::string target;
    std::uint64_t offset = 0;
    std::string bytes;
};

// Starts a recording, dropping one under way.
void startRecordingFileOperations();
// Ends the recording and hands it over.
std::vector<FileOperation> stopRecordingFileOperations();
bool recordingFileOperations();
// Adds an operation to the recording under way (the file layer's calls only).
void recordFileOperation(FileOperation operation);
