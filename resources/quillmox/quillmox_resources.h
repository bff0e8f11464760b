// Quillmox's resources: its string table (with the shared part), its dialog templates and the
// meter's.
#pragma once

#include "platform/resources/resources.h"

#include <vector>

const ResourceSet& quillmoxResources();
const std::vector<StringResource>& quillmoxStringTable();

// The dialog templates.
const DialogTemplate& mainDialogTemplate();
const DialogTemplate& matchFieldsTemplate();
const DialogTemplate& dateFormatTemplate();
const DialogTemplate& staticDataTemplate();
const DialogTemplate& asciiOptionsTemplate();
