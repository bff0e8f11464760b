#include "plugins/vmq/date_order.h"

#include "plugins/vmq/file_names.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <langinfo.h>
#include <optional>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vmq {
namespace {

constexpr const char* kProfileName = "WIN.INI";
constexpr const char* kSection = "intl";
constexpr const char* kKey = "iDate";

std::string settingsFolder() {
    if (const char* windir = std::getenv("FERNWICK_WINDIR"); windir != nullptr && *windir != 0) return windir;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != 0)
        return std::string(config) + "/fernwick";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0)
        return std::string(home) + "/.config/fernwick";
    return "";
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

// Tells, without waiting, whether anything in the settings folder may have changed since the last
// question: an inotify watch on the folder whose events are drained at each question. Any event, a
// new folder, a lost watch or no watch at all counts as a change, so the caller then looks again.
// The events are queued by the writing call itself, so a change another program has finished is
// always seen at the next question. The watch holds nothing: the folder can still be deleted.
class FolderWatch {
public:
    bool quietSince(const std::string& folder) {
        if (events_ < 0) events_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (events_ < 0) return false;
        if (folder != folder_ || watch_ < 0) {
            if (watch_ >= 0) inotify_rm_watch(events_, watch_);
            folder_ = folder;
            watch_ = folder.empty() ? -1 : inotify_add_watch(events_, folder.c_str(), kChanges);
            drain();
            return false;
        }
        return !drain();
    }

private:
    static constexpr std::uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                              IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;

    // Reads every queued event; true when there was one (or the queue could not be read).
    bool drain() {
        alignas(inotify_event) char buffer[4096];
        bool changed = false;
        for (;;) {
            ssize_t got = ::read(events_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return changed || errno != EAGAIN;
            changed = true;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & (IN_IGNORED | IN_Q_OVERFLOW)) watch_ = -1;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int events_ = -1;
    int watch_ = -1;
    std::string folder_;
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
    std::string folder = settingsFolder();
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
