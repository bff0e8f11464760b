// The window backend as a run-time library of its own, loaded only when a program shows windows, so
// that a conversion from the command line or a scenario run loads no window toolkit at all. The
// library draws the program's one window core and takes it from the program (its
// program_symbols.txt); it exports one maker, by this name and of this C signature.
#pragma once

#include "platform/ui/backend.h"

#include <memory>

constexpr const char* kWindowBackendLibrary = "fltk_backend.so";
constexpr const char* kMakeWindowBackendName = "MakeWindowBackend";

// Opens the display and makes the backend; null when no display can be opened. The caller owns it.
using MakeWindowBackendFn = Backend* (*)(const char* programName);

// The maker a program hands to startUserInterface: loads the library (kept loaded for the rest of
// the run, since the backend's code lives in it) and makes the backend; nullptr when no display can
// be opened. A library that cannot be loaded, or lacks its maker, is named on standard error with
// the reason, and the program ends with code 2, as it does without a display.
std::unique_ptr<Backend> loadWindowBackend(const char* programName);
