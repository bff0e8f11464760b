#include "platform/file/change_watch.h"

#include "platform/file/file_layer_lock.h"
#include "platform/file/queue_signal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;
constexpr std::uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kWholeFolderEvents = kFolderEvents | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE;

// File systems every change of which passes through this machine's kernel, by their statfs magic:
// ext2/3/4, XFS, Btrfs, tmpfs, ramfs, F2FS, ZFS, JFS, ReiserFS, FAT, exFAT, NTFS (in the kernel),
// HFS+ and overlayfs.
constexpr unsigned long kLocalFileSystems[] = {
    0xEF53,     0x58465342, 0x9123683E, 0x01021994, 0x858458F6, 0xF2F52010, 0x2FC12FC1,
    0x3153464A, 0x52654973, 0x4D44,     0x2011BAB0, 0x7366746E, 0x482B,     0x794C7630,
};

struct Watch {
    bool inUse = false;
    int fileWd = -1;
    int folderWd = -1;
    std::string name;  // the file's name in its folder; empty for a whole folder
    std::uint64_t count = 0;
    bool broken = false;  // changes can no longer be seen: every question counts one
    bool absorbing = false;
};

struct Watches {
    int queue = -1;
    QueueSignal signal;  // tells without a system call when the queue is surely empty
    std::uint64_t collections = 0;
    std::vector<Watch> all;
};

Watches& watches() {
    static Watches* instance = [] {
        auto* created = new Watches;  // never destroyed: files may be closed during exit
        // A forked child shares the parent's queue, so it would take the parent's events: it lets
        // go of the queue, and its watches count a change at every question.
        pthread_atfork(nullptr, nullptr, [] {
            Watches& w = *instance;
            w.signal.release();
            if (w.queue >= 0) close(w.queue);
            w.queue = -1;
            for (Watch& watch : w.all) watch.broken = true;
        });
        return created;
    }();
    return *instance;
}

bool onLocalFileSystem(const std::string& path) {
    struct statfs info {};
    if (statfs(path.c_str(), &info) != 0) return false;
    const auto type = static_cast<unsigned long>(info.f_type);
    return std::find(std::begin(kLocalFileSystems), std::end(kLocalFileSystems), type) != std::end(kLocalFileSystems);
}

bool wdInUse(const Watches& w, int wd) {
    return std::any_of(w.all.begin(), w.all.end(),
                       [&](const Watch& watch) { return watch.inUse && (watch.fileWd == wd || watch.folderWd == wd); });
}

void removeWd(Watches& w, int wd) {
    if (wd >= 0 && w.queue >= 0 && !wdInUse(w, wd)) inotify_rm_watch(w.queue, wd);
}

void countEvent(Watches& w, const inotify_event& event) {
    for (Watch& watch : w.all) {
        if (!watch.inUse) continue;
        if (event.mask & IN_Q_OVERFLOW) {
            ++watch.count;
        } else if (event.mask & IN_IGNORED) {
            if (watch.fileWd == event.wd || watch.folderWd == event.wd) watch.broken = true;
        } else if (watch.fileWd == event.wd) {
            if (!watch.absorbing) ++watch.count;
        } else if (watch.folderWd == event.wd) {
            // A whole folder's watch counts everything. A file's watch counts the folder's own move
            // or deletion, and name events under its file's name; a change to a file in the folder
            // comes to it only because the folder is also watched whole, and its file's own
            // changes come through the file's watch.
            if (watch.name.empty())
                ++watch.count;
            else if ((event.mask & kFolderEvents) && (event.len == 0 || watch.name == event.name))
                ++watch.count;
        }
    }
}

void readQueue(Watches& w) {
    ++w.collections;
    if (w.queue < 0) return;
    // While the kernel has not marked the queue woken, it holds nothing new.
    if (w.signal.quiet()) return;
    w.signal.settle();
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        ssize_t got = read(w.queue, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        // The kernel pads every event to the record's alignment, and its name ends inside it.
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            countEvent(w, *event);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

}  // namespace

// Adds a watch on the folder and, unless name is empty, on the file of that name in it.
int addWatch(const std::string& folder, const std::string& name) {
    const std::string path = name.empty() ? folder : (folder == "/" ? "" : folder) + "/" + name;
    if (!onLocalFileSystem(path)) return -1;
    Watches& w = watches();
    FileLayerGuard guard(fileLayerLock());
    if (w.queue < 0) {
        w.queue = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (w.queue >= 0) w.signal.watch(w.queue);
    }
    if (w.queue < 0) return -1;
    readQueue(w);  // events of watches given up before are not taken for this one
    Watch watch;
    watch.inUse = true;
    watch.name = name;
    if (!name.empty()) {
        watch.fileWd = inotify_add_watch(w.queue, path.c_str(), kFileEvents | IN_MASK_ADD);
        if (watch.fileWd < 0) return -1;
    }
    // Masks add up: one folder may be watched whole and for a file's name.
    const std::uint32_t mask = (name.empty() ? kWholeFolderEvents : kFolderEvents) | IN_MASK_ADD;
    watch.folderWd = inotify_add_watch(w.queue, folder.c_str(), mask);
    if (watch.folderWd < 0) {
        removeWd(w, watch.fileWd);
        return -1;
    }
    auto slot = std::find_if(w.all.begin(), w.all.end(), [](const Watch& each) { return !each.inUse; });
    if (slot == w.all.end()) slot = w.all.insert(w.all.end(), Watch{});
    *slot = std::move(watch);
    return static_cast<int>(slot - w.all.begin());
}

int watchFile(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) return -1;
    return addWatch(slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1));
}

int watchFolder(const std::string& folder) { return folder.empty() ? -1 : addWatch(folder, ""); }

void releaseWatch(int watch) {
    Watches& w = watches();
    FileLayerGuard guard(fileLayerLock());
    if (watch < 0 || static_cast<std::size_t>(watch) >= w.all.size() || !w.all[watch].inUse) return;
    Watch gone = std::move(w.all[watch]);
    w.all[watch] = Watch{};
    removeWd(w, gone.fileWd);
    removeWd(w, gone.folderWd);
}

void collectChanges() {
    Watches& w = watches();
    FileLayerGuard guard(fileLayerLock());
    readQueue(w);
}

std::uint64_t collectionCount() {
    Watches& w = watches();
    FileLayerGuard guard(fileLayerLock());
    return w.collections;
}

std::uint64_t changeCount(int watch) {
    Watches& w = watches();
    FileLayerGuard guard(fileLayerLock());
    if (watch < 0 || static_cast<std::size_t>(watch) >= w.all.size() || !w.all[watch].inUse) return 0;
    Watch& known = w.all[watch];
    if (known.broken) ++known.count;
    return known.count;
}

void absorbOwnWrites(const std::vector<int>& absorbed) {
    Watches& w = watches();
    FileLayerGuard guard(fileLayerLock());
    for (int watch : absorbed)
        if (watch >= 0 && static_cast<std::size_t>(watch) < w.all.size()) w.all[watch].absorbing = true;
    readQueue(w);
    for (Watch& watch : w.all) watch.absorbing = false;
}
