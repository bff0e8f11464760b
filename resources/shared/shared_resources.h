// Resources both programs carry: the shared part of the string table (the system-error texts, the
// driver function names and the table engine's texts) and the progress meter's dialog template.
#pragma once

#include "platform/resources/resources.h"

#include <vector>

const std::vector<StringResource>& sharedStringTable();
const DialogTemplate& meterDialogTemplate();
