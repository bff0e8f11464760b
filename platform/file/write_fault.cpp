/*
 * Counts down the calls of nextWriteFault on one shared record and, at the armed call, answers
 * with the failure or the shortened write, then disarms itself.
 */
#include "platform/file/write_fault.h"

#include <algorithm>
#include <cerrno>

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

WriteFaultOutcome nextWriteFault(std::size_t size) {
    // Armed with 3, the first two calls leave 2 and 1 and pass the full size; the third reaches 0
    // and fires.
    if (armed.remaining == 0 || --armed.remaining != 0)
        return {false, size, false};
    const ArmedFault fault = armed;
    disarmWriteFault();
    if (fault.action == WriteFaultAction::Fail) {
        errno = fault.error;
        return {true, 0, false};
    }
    // A part of 100 for a write of 40 bytes gives 40.
    return {false, static_cast<std::size_t>(std::min<std::uint64_t>(fault.part, size)), true};
}
