// A legacy file opened by name through the platform's file calls, for reading whole.
#pragma once

#include "platform/file/open_file.h"

#include <cstdint>
#include <string>
#include <vector>

class RawFile {
public:
    // Opens the file; on failure shows the system-error text for the open's error code and sets
    // the open-failed flag, after which nothing is read from it.
    explicit RawFile(const std::string& fileName);
    ~RawFile();
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    bool openFailed() const { return handle_ == HFILE_ERROR; }
    const std::string& fileName() const { return fileName_; }
    // The file's size in bytes when it was opened.
    std::uint64_t length() const { return length_; }

    // Reads the whole file into buffer; false after "Cannot read" when the read fails or ends early.
    bool readAll(std::vector<std::uint8_t>& buffer);

private:
    std::string fileName_;
    HFILE handle_ = HFILE_ERROR;
    std::uint64_t length_ = 0;
};
