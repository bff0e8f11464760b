// A resource set for the shared services' tests: the shared string table, the program texts the
// services use, an owner dialog and the meter's template.
#pragma once

#include "platform/resources/resources.h"

// Registers the set, once.
void registerTestResources();
// A modeless dialog to own messages.
HWND createOwnerDialog();
