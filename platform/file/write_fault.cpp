#include "platform/file/write_fault.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

struct ArmedFault {
    std::uint64_t remaining = 0;  // 0: disarmed
    WriteFaultAction action = WriteFaultAction::Fail;
    int error = 0;
    std::uint64_t part = 0;
};

ArmedFault armed;

}  // namespace

void armWriteFault(std::uint64_t nth, WriteFaultAction action, int error, std::uint64_t part) {
    armed = ArmedFault{nth, action, error, part};
}

void disarmWriteFault() { armed = ArmedFault{}; }

bool passWriteFault(int descriptor, const void* bytes, std::uint64_t size, std::uint64_t offset) {
    if (armed.remaining == 0 || --armed.remaining != 0) return true;
    const ArmedFault fault = armed;
    disarmWriteFault();
    if (fault.action == WriteFaultAction::Fail) {
        errno = fault.error;
        return false;
    }
    const auto* from = static_cast<const char*>(bytes);
    std::uint64_t done = 0;
    const std::uint64_t part = std::min(fault.part, size);
    while (done < part) {
        const ssize_t put = ::pwrite(descriptor, from + done, part - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += static_cast<std::uint64_t>(put);
    }
    ::_exit(kWriteFaultExitCode);
}
