// Work done in a child process as a user who is not root, so that file permissions hold for it.
#pragma once

#include "tests/support/child_process.h"

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <string>

// The exit code of a child that could not become an unprivileged user; a test then skips.
constexpr int kNoUnprivilegedUser = 77;
// The user and group a root test process drops to (nobody, nogroup on Debian).
constexpr uid_t kUnprivilegedUser = 65534;
constexpr gid_t kUnprivilegedGroup = 65534;

// The folder of the running test program, where the run-time libraries it loads are found.
inline std::string testProgramFolder() {
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    std::string folder(path, static_cast<std::size_t>(length));
    return folder.substr(0, folder.rfind('/'));
}

// Runs work in a child process; when the tests run as root, the child first drops to
// kUnprivilegedUser. The child's exit code, kNoUnprivilegedUser when it could not drop or cannot
// reach the folder mustReach (a build inside a folder only root may enter), or -1.
inline int exitOfUnprivilegedChild(const std::function<int()>& work, const std::string& mustReach = {}) {
    return exitOfChild([&] {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedGroup) != 0 ||
                               setuid(kUnprivilegedUser) != 0 || geteuid() == 0))
            return kNoUnprivilegedUser;
        if (!mustReach.empty() && access(mustReach.c_str(), X_OK) != 0) return kNoUnprivilegedUser;
        return work();
    });
}
