#include "plugins/vmq/date_order.h"

#include "plugins/vmq/file_names.h"

#include "platform/file/change_watch.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <langinfo.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace vmq {
namespace {

constexpr const char* kProfileName = "WIN.INI";
constexpr const char* kSection = "intl";
constexpr const char* kKey = "iDate";

// The settings folder, built again only when the variable it comes from has another value.
const std::string& settingsFolder() {
    static std::string folder;
    auto follow = [](std::string_view value, std::string_view suffix) -> const std::string& {
        const bool same = folder.size() == value.size() + suffix.size() && folder.compare(0, value.size(), value) == 0 &&
                          folder.compare(value.size(), suffix.size(), suffix) == 0;
        if (!same) {
            folder.assign(value);
            folder.append(suffix);
        }
        return folder;
    };
    if (const char* windir = std::getenv("FERNWICK_WINDIR"); windir != nullptr && *windir != 0) return follow(windir, "");
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != 0)
        return follow(config, "/fernwick");
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0) return follow(home, "/.config/fernwick");
    folder.clear();
    return folder;
}

std::string trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The iDate value of the profile, when the key is there.
std::optional<int> profileDateOrder(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        std::string text = trimmed(line);
        if (!text.empty() && text.front() == '[') {
            std::size_t close = text.find(']');
            inSection = close != std::string::npos && sameNameIgnoringCase(trimmed(text.substr(1, close - 1)), kSection);
            continue;
        }
        std::size_t equals = text.find('=');
        if (!inSection || equals == std::string::npos) continue;
        if (!sameNameIgnoringCase(trimmed(text.substr(0, equals)), kKey)) continue;
        int value = std::atoi(trimmed(text.substr(equals + 1)).c_str());
        return value >= 0 && value <= 2 ? value : 0;
    }
    return std::nullopt;
}

struct CachedOrder {
    std::string folder;
    std::string path;
    struct timespec modified {};
    off_t size = -1;
    DateOrder order = DateOrder::MonthDayYear;
    bool valid = false;
};

// Tells whether anything in the settings folder may have changed since the last question, through
// the platform's change watch on the folder. The program's file operations read the watch's queue;
// when none has since the last question, the question reads it itself. The kernel queues a change
// inside the call that makes it, so a change another program has finished is seen at the next
// operation. A folder that cannot be watched counts as changed at every question.
class FolderWatch {
public:
    bool quietSince(const std::string& folder) {
        if (folder != folder_ || watch_ < 0) {
            releaseWatch(watch_);
            folder_ = folder;
            watch_ = watchFolder(folder);
            seen_ = changeCount(watch_);
            collections_ = collectionCount();
            return false;
        }
        if (collectionCount() == collections_) collectChanges();
        collections_ = collectionCount();
        const std::uint64_t count = changeCount(watch_);
        const bool quiet = count == seen_;
        seen_ = count;
        return quiet;
    }

private:
    int watch_ = -1;
    std::string folder_;
    std::uint64_t seen_ = 0;
    std::uint64_t collections_ = 0;
};

}  // namespace

DateOrder orderOfDateFormat(const char* format) {
    for (const char* p = format; p != nullptr && *p != 0; ++p) {
        if (*p != '%') continue;
        ++p;
        while (*p == 'E' || *p == 'O' || *p == '-' || *p == '_' || *p == '0' || *p == '^' || *p == '#') ++p;
        switch (*p) {
            case 'd': case 'e': return DateOrder::DayMonthYear;
            case 'm': case 'b': case 'B': case 'h': case 'D': return DateOrder::MonthDayYear;
            case 'y': case 'Y': case 'F': case 'C': return DateOrder::YearMonthDay;
            default: break;
        }
        if (*p == 0) break;
    }
    return DateOrder::MonthDayYear;
}

DateOrder systemDateOrder() {
    static CachedOrder cache;
    static FolderWatch watch;
    const std::string& folder = settingsFolder();
    if (watch.quietSince(folder) && cache.valid && cache.folder == folder) return cache.order;
    std::string found = folder.empty() ? "" : findIgnoringCase(folder, kProfileName);
    std::string path = found.empty() ? "" : joinPath(folder, found);
    struct stat status {};
    bool present = !path.empty() && ::stat(path.c_str(), &status) == 0;
    if (cache.valid && cache.path == path &&
        (!present || (status.st_mtim.tv_sec == cache.modified.tv_sec &&
                      status.st_mtim.tv_nsec == cache.modified.tv_nsec && status.st_size == cache.size))) {
        return cache.order;
    }
    std::optional<int> value = present ? profileDateOrder(path) : std::nullopt;
    cache.order = value ? static_cast<DateOrder>(*value) : orderOfDateFormat(nl_langinfo(D_FMT));
    cache.folder = folder;
    cache.path = path;
    cache.modified = present ? status.st_mtim : timespec{};
    cache.size = present ? status.st_size : -1;
    cache.valid = true;
    return cache.order;
}

}  // namespace vmq
