// The previous-instance test: one advisory lock per program, on a file in $XDG_RUNTIME_DIR (else the
// settings directory). The lock is held until the process ends.
#pragma once

// Takes the lock of the named program; false when another running process holds it. When there is
// no place for the lock file, the test cannot be made and the claim succeeds. A second claim by the
// process that holds the lock succeeds.
bool claimSingleInstance(const char* programName);
