// The window backend on FLTK. The programs load it as fltk_backend.so, through its exported
// MakeWindowBackend (window_backend_module.h); the backend's own tests link it and call
// makeWindowBackend.
#pragma once

#include "platform/ui/backend.h"
#include "platform/ui/window_backend_module.h"

#include <memory>

// Opens the display and makes the backend; nullptr when no display can be opened.
std::unique_ptr<Backend> makeWindowBackend(const char* programName);

extern "C" Backend* MakeWindowBackend(const char* programName);
