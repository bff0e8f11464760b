// One structure file while it is written, inside the data set's folder. Its place is resolved
// beneath the folder without following a link out of it, and the file itself is never a link nor
// a file with other names (a hard link); it is created empty (or emptied) and written with the
// host's own calls, so that a write the disk cannot take fails at that write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class StructureFile {
public:
    enum class Opened {
        yes,
        outsideFolder,  // a folder on the way is a link that leads out of the data set's folder
        isLink,         // the structure file's name is a link, or a file with other names
        failed,         // errno tells why
    };

    StructureFile() = default;
    ~StructureFile();
    StructureFile(const StructureFile&) = delete;
    StructureFile& operator=(const StructureFile&) = delete;

    // Creates or empties the file at relative (a path without "." or ".." steps) beneath the folder
    // open on folderDescriptor.
    Opened open(int folderDescriptor, const std::string& relative);
    bool isOpen() const { return descriptor_ >= 0; }
    // Writes all count bytes at the end of what was written; false (errno set) when they were not.
    bool write(const void* data, std::size_t count);
    // Closes the file; false (errno set) when the system reports a failure of its writes there.
    bool close();

private:
    int descriptor_ = -1;
    std::uint64_t written_ = 0;  // where the next write goes
};
