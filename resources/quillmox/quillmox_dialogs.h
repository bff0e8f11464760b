// Quillmox's dialog templates.
#pragma once

#include "platform/resources/resources.h"

const DialogTemplate& mainDialogTemplate();
const DialogTemplate& matchFieldsTemplate();
const DialogTemplate& dateFormatTemplate();
const DialogTemplate& staticDataTemplate();
const DialogTemplate& asciiOptionsTemplate();
