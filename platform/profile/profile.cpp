// The profile calls over ProfileText, reading and replacing whole files.
#include "platform/profile/profile.h"

#include "platform/file/atomic_file.h"
#include "platform/file/descriptor_io.h"
#include "platform/file/file_system.h"
#include "platform/file/name_match.h"
#include "platform/path/path_name.h"
#include "platform/profile/profile_text.h"
#include "platform/text/ascii_text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A larger file is not taken for a profile.
constexpr off_t kMaxProfileSize = off_t{16} * 1024 * 1024;

enum class ReadResult { read, missing, failed };

// What tells one version of a file from another: the file itself, its size and its times.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    struct timespec changed {};

    explicit FileStamp(const struct stat& info)
        : device(info.st_dev), inode(info.st_ino), size(info.st_size), modified(info.st_mtim), changed(info.st_ctim) {}

    bool operator==(const FileStamp& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// A profile as it was read, and the version of its file it was read from.
struct ReadProfile {
    FileStamp stamp;
    ProfileText text;
};

// The profiles read in this run, by path. A file is read once; a later lookup only asks for its
// stamp, and reads it again when another program (or a write of this one) changed it.
std::map<std::string, ReadProfile>& readProfiles() {
    static std::map<std::string, ReadProfile> profiles;
    return profiles;
}

// The file a profile name stands for: a name with a folder as it is, a bare name in the settings
// directory under the spelling found there (names ignore case), else as given.
std::string profilePath(const char* fileName, bool forWrite) {
    if (!fileName || !fileName[0])
        return {};
    std::string name = fileName;
    if (name.find('/') != std::string::npos)
        return name;
    std::string folder = settingsDirectory();
    if (folder.empty() || (forWrite && !makeFolders(folder)))
        return {};
    std::string found = findFileIgnoringCase(folder, name);
    return found.empty() ? joinPath(folder, name) : found;
}

ReadResult readProfile(const std::string& path, std::string& content, struct stat& info) {
    content.clear();
    const int fd = openDescriptor(path.c_str(), O_RDONLY, FileKind::regular, &info);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::missing : ReadResult::failed;
    bool ok = info.st_size <= kMaxProfileSize;
    if (ok) {
        content.resize(static_cast<std::size_t>(info.st_size));
        const std::int64_t got = readAllAt(fd, content.data(), content.size(), 0);
        ok = got >= 0;
        content.resize(ok ? static_cast<std::size_t>(got) : 0);
    }
    closeDescriptor(fd);
    return ok ? ReadResult::read : ReadResult::failed;
}

// Puts the text in the file's place: a new file renamed over it, or, where a rename would part the
// file from its links, access list or owner (FileReplacement), the file itself written over. A file
// made for the text that then cannot take it is removed again.
bool writeProfile(const std::string& path, std::string_view text) {
    int file = openDescriptor(path.c_str(), O_RDWR, FileKind::regular);
    if (file < 0 && errno == EACCES)
        file = openDescriptor(path.c_str(), O_RDONLY, FileKind::regular);  // may still be replaced
    const bool made =
        file < 0 && errno == ENOENT && (file = openDescriptor(path.c_str(), O_RDWR | O_CREAT | O_EXCL)) >= 0;
    if (file < 0)
        return false;
    using Outcome = FileReplacement::Outcome;
    Outcome outcome = Outcome::notReplaced;
    FileReplacement replacement;
    if (replacement.begin(file)) {
        // A settings file is small and read by every later run: it is worth making sure of on every
        // file system, and its folder with it.
        outcome = writeAllAt(replacement.descriptor(), text.data(), text.size(), 0)
                      ? replacement.commit(FileReplacement::Sync::always)
                      : Outcome::failed;
    }
    const bool written = outcome == Outcome::replaced ||
                         (outcome == Outcome::notReplaced && writeAllAt(file, text.data(), text.size(), 0) &&
                          truncateDescriptor(file, text.size()) && syncDescriptor(file));
    const int error = errno;
    closeDescriptor(file);
    if (!written && made)
        removePath(path.c_str());
    errno = error;
    return written;
}

// The profile of a name, read from its file the first time and whenever the file changed since. A
// missing or unreadable file reads as an empty profile.
const ProfileText& loadProfile(const char* fileName) {
    static const ProfileText empty{std::string()};
    const std::string path = profilePath(fileName, false);
    struct stat info {};
    if (path.empty() || !statusOf(path, info))
        return empty;
    auto& profiles = readProfiles();
    const auto kept = profiles.find(path);
    if (kept != profiles.end() && kept->second.stamp == FileStamp(info))
        return kept->second.text;
    std::string content;
    if (readProfile(path, content, info) != ReadResult::read) {
        if (kept != profiles.end())
            profiles.erase(kept);
        return empty;
    }
    return profiles.insert_or_assign(path, ReadProfile{FileStamp(info), ProfileText(content)}).first->second.text;
}

// Names one after another, each ended by a zero, the list by a second zero. A list that does not
// fit is cut with its two zeros at the end of out, and the count is size - 2.
int copyNames(const std::vector<std::string>& names, char* out, int size) {
    std::string list;
    for (const std::string& name : names)
        list += name + '\0';
    if (list.size() + 1 <= static_cast<std::size_t>(size)) {
        memcpy(out, list.data(), list.size());
        out[list.size()] = '\0';
        if (list.empty() && size > 1)
            out[1] = '\0';
        return static_cast<int>(list.size());
    }
    if (size < 2) {
        out[0] = '\0';
        return 0;
    }
    memcpy(out, list.data(), static_cast<std::size_t>(size - 2));
    out[size - 2] = '\0';
    out[size - 1] = '\0';
    return size - 2;
}

}  // namespace

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* out, int size,
                            const char* fileName) {
    if (!out || size <= 0)
        return 0;
    const ProfileText& profile = loadProfile(fileName);
    if (!section)
        return copyNames(profile.names(nullptr), out, size);
    const std::string sectionName = section;
    if (!key)
        return copyNames(profile.names(&sectionName), out, size);
    std::optional<std::string> value = profile.value(sectionName, key);
    return copyIntoBuffer(value ? std::string_view(*value) : std::string_view(defaultValue ? defaultValue : ""), out,
                          size);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName) {
    if (!section)
        return FALSE;
    const std::string sectionName = section;
    const std::string keyName = key ? key : "";
    const std::string valueText = value ? value : "";
    if (!ProfileText::writable(sectionName, key ? &keyName : nullptr, value ? &valueText : nullptr))
        return FALSE;
    std::string path = profilePath(fileName, true);
    // A write starts from the file as it is now, whatever this run read of it before.
    std::string content;
    struct stat info {};
    ReadResult result = path.empty() ? ReadResult::failed : readProfile(path, content, info);
    if (result == ReadResult::failed)
        return FALSE;  // never replace a file that could not be read
    if (result == ReadResult::missing && !value)
        return TRUE;  // nothing to remove
    ProfileText profile(content);
    if (!key)
        profile.removeSection(sectionName);
    else if (!value)
        profile.removeKey(sectionName, keyName);
    else
        profile.setValue(sectionName, keyName, valueText);
    return writeProfile(path, profile.text()) ? TRUE : FALSE;
}

std::string unusableProfilePath(const char* fileName) {
    std::string folder = settingsDirectory();
    const bool bare = fileName && std::strchr(fileName, '/') == nullptr;
    if (bare && (folder.empty() || !mayAccess(folder, R_OK | W_OK | X_OK)))
        return folder;
    std::string path = profilePath(fileName, false);
    struct stat info {};
    if (path.empty() || !statusOf(path, info))
        return errno == ENOENT ? std::string() : path;
    if (!S_ISREG(info.st_mode) || !mayAccess(path, R_OK | W_OK))
        return path;
    return {};
}

int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName) {
    if (!section || !key)
        return defaultValue;
    std::optional<std::string> value = loadProfile(fileName).value(section, key);
    if (!value)
        return defaultValue;
    // The leading decimal digits count, with an optional sign; a value without digits is 0.
    const std::string& text = *value;
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    long long number = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        number = number * 10 + (text[at] - '0');
        if (number > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    number = negative ? -number : number;
    if (number > INT_MAX)
        return INT_MAX;
    if (number < INT_MIN)
        return INT_MIN;
    return static_cast<int>(number);
}

int GetProfileInt(const char* section, const char* key, int defaultValue) {
    return GetPrivateProfileInt(section, key, defaultValue, kSystemProfileName);
}

int GetProfileString(const char* section, const char* key, const char* defaultValue, char* out, int size) {
    return GetPrivateProfileString(section, key, defaultValue, out, size, kSystemProfileName);
}
