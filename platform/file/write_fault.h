// A fault point in the one place where the file layer's writes reach the disk (writeAllAt), so that
// tests can make the Nth write fail, or stop the process inside it, and check what a full disk, an
// I/O error or a kill at that moment leaves behind. Disarmed, it costs one test of a counter.
#pragma once

#include <cstdint>

enum class WriteFaultAction {
    Fail,  // the write reports failure with the armed errno and writes nothing
    Stop,  // the process ends (exit code kWriteFaultExitCode) after writing the first part bytes
};

// The exit code of a process stopped at the fault point.
constexpr int kWriteFaultExitCode = 86;

// Arms the fault for the nth write from now (1 = the next one). For Stop, part is how many bytes of
// that write reach the file before the process ends (capped at the write's size); for Fail, error is
// the errno the write reports. The fault fires once and is then disarmed.
void armWriteFault(std::uint64_t nth, WriteFaultAction action, int error = 0, std::uint64_t part = 0);
void disarmWriteFault();
