// A resource set for the shared services' tests: the shared string table, the program texts the
// services use, an owner dialog and the meter's template.
#pragma once

#include "platform/resources/resources.h"

// Texts of the set beside the ones the shared services use themselves (common/messages.h), with the
// ids Quillmox gives them.
constexpr UINT kTestLibraryNameText = 5008;  // "Bwcc.DLL"
constexpr UINT kTestNumberText = 1002;       // "Common Dialog Error# %ld"
constexpr UINT kTestQuestionText = 5023;     // "Delete Existing Records in Output File ?"

// Registers the set, once.
void registerTestResources();
// A modeless dialog to own messages.
HWND createOwnerDialog();
