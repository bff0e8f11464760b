// The previous-instance lock: flock on "<runtime dir>/<program>.lock".
#include "platform/process/previous_instance.h"

#include "platform/file/atomic_file.h"
#include "platform/file/file_system.h"
#include "platform/profile/profile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr const char* kRuntimeVariable = "XDG_RUNTIME_DIR";
constexpr const char* kLockSuffix = ".lock";

std::string lockFolder() {
    const char* runtime = getenv(kRuntimeVariable);
    if (runtime && runtime[0])
        return runtime;
    std::string settings = settingsDirectory();
    return makeFolders(settings) ? settings : std::string();
}

struct HeldLock {
    int fd;
    pid_t owner;  // a forked child is another process and must take the lock itself
};

// The descriptors of the locks this process holds, kept open (close-on-exec) until it ends.
std::map<std::string, HeldLock>& heldLocks() {
    static std::map<std::string, HeldLock> locks;
    return locks;
}

}  // namespace

bool claimSingleInstance(const char* programName) {
    const std::string name = programName ? programName : "";
    auto held = heldLocks().find(name);
    if (held != heldLocks().end() && held->second.owner == getpid())
        return true;
    std::string folder = lockFolder();
    // Without a place for the lock there is no way to see another copy; this one runs.
    if (folder.empty() || name.empty() || name.find('/') != std::string::npos)
        return true;
    const std::string path = folder + "/" + name + kLockSuffix;
    const int fd = openAt(AT_FDCWD, path, O_RDWR | O_CREAT, 0600);
    if (fd < 0)
        return true;
    if (!lockDescriptor(fd, LOCK_EX | LOCK_NB)) {
        const bool heldElsewhere = errno == EWOULDBLOCK;
        closeDescriptor(fd);
        return !heldElsewhere;
    }
    heldLocks()[name] = HeldLock{fd, getpid()};
    return true;
}
