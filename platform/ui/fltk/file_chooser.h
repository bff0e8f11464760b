// The Open dialog on FLTK's own file chooser, with the record's title, filters and current name.
#pragma once

#include "platform/ui/window_core.h"

#include <optional>
#include <string>

class Fl_Window;

// The path the user chose, or nothing on Cancel; the dialog shows above owner.
std::optional<std::string> runFileChooser(const OPENFILENAME& record, Fl_Window* owner);
