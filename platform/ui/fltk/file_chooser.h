// The Open dialog on FLTK's own file chooser, with the record's title, filters and current name.
#pragma once

#include "platform/ui/window_core.h"

#include <optional>
#include <string>

// The path the user chose, or nothing on Cancel.
std::optional<std::string> runFileChooser(const OPENFILENAME& record);
