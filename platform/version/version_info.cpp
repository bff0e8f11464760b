// Version information read from a library's file: the fixed block of its version section.
#include "platform/version/version_info.h"

#include "platform/file/descriptor_io.h"
#include "platform/file/file_system.h"
#include "platform/library/library.h"
#include "platform/version/elf_section_reader.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The version information handed to callers: a tag, the size of what follows, the fixed block.
struct VersionData {
    DWORD tag;
    DWORD length;
    VS_FIXEDFILEINFO fixed;
};
constexpr DWORD kVersionDataTag = 0x49565746;  // "FWVI"

// A library's registered name is found as the loader finds it; any other path is read as it is.
std::string versionFile(const char* fileName) {
    std::string path = resolveLibraryPath(fileName);
    if (path.empty() && fileName && strchr(fileName, '/'))
        path = fileName;
    return path;
}

bool readFixedInfo(const char* fileName, VS_FIXEDFILEINFO& fixed) {
    const std::string path = versionFile(fileName);
    if (path.empty())
        return false;
    struct stat info {};
    const int fd = openDescriptor(path.c_str(), O_RDONLY, FileKind::regular, &info);
    if (fd < 0)
        return false;
    ByteReader readBytes = [fd](std::uint64_t offset, std::size_t length, void* out) {
        return readAllAt(fd, out, length, offset) == static_cast<std::int64_t>(length);
    };
    std::vector<std::uint8_t> content;
    const bool found =
        readElfSection(readBytes, static_cast<std::uint64_t>(info.st_size), kVersionSectionName, content);
    closeDescriptor(fd);
    if (!found || content.size() < sizeof fixed)
        return false;
    memcpy(&fixed, content.data(), sizeof fixed);
    return fixed.dwSignature == kVersionSignature;
}

}  // namespace

DWORD GetFileVersionInfoSize(const char* fileName, DWORD* handle) {
    if (handle)
        *handle = 0;
    VS_FIXEDFILEINFO fixed;
    return readFixedInfo(fileName, fixed) ? sizeof(VersionData) : 0;
}

BOOL GetFileVersionInfo(const char* fileName, DWORD handle, DWORD size, void* data) {
    VersionData version{kVersionDataTag, sizeof(VS_FIXEDFILEINFO), {}};
    if (!data || size < sizeof version || !readFixedInfo(fileName, version.fixed))
        return FALSE;
    memcpy(data, &version, sizeof version);
    return TRUE;
}

BOOL VerQueryValue(const void* data, const char* subBlock, void** buffer, UINT* length) {
    if (!data || !subBlock || !buffer || strcmp(subBlock, "\\") != 0)
        return FALSE;
    const auto* version = static_cast<const VersionData*>(data);
    if (version->tag != kVersionDataTag || version->length != sizeof(VS_FIXEDFILEINFO))
        return FALSE;
    *buffer = const_cast<VS_FIXEDFILEINFO*>(&version->fixed);
    if (length)
        *length = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}
