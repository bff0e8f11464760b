// The program's side of the host table (driver_abi.h) that every driver library gets at load: its
// file bytes through the platform's file layer (so a run's held files are read and written through
// their buffers), its key files opened by name, the case-blind lookup of companion files, profile
// values of the settings folder, the notes of changed values, and the number of the run under way.
#pragma once

#include "quillmox/driver/driver_abi.h"

#include <cstdint>

const DriverHost* driverHost();

// Marks one transfer run for its lifetime: the host's runNumber gives the same new number while it
// lasts, and 0 again after it.
class HostRunScope {
public:
    HostRunScope();
    ~HostRunScope();
    HostRunScope(const HostRunScope&) = delete;
    HostRunScope& operator=(const HostRunScope&) = delete;

private:
    std::uint64_t previous_;
};
