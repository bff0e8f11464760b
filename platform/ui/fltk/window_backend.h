// The window backend on FLTK, which a program that shows windows hands to startUserInterface.
#pragma once

#include "platform/ui/backend.h"

#include <memory>

// Opens the display and makes the backend; nullptr when no display can be opened.
std::unique_ptr<Backend> makeWindowBackend(const char* programName);
