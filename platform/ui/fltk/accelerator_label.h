// The label type of menu items with an accelerator text: "TEXT\tACCELERATOR", the accelerator
// right-aligned in the item.
#pragma once

#include <FL/Enumerations.H>

constexpr Fl_Labeltype kAcceleratorLabel = FL_FREE_LABELTYPE;

// Makes kAcceleratorLabel draw so (once is enough, again does no harm).
void registerAcceleratorLabel();
