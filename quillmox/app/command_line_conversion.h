// A conversion from the command line (quillmox --convert): the same start, dialogs and run as in
// windows, answered by ConversionBackend, without the single-copy lock, so that several can run at
// once.
#pragma once

#include "quillmox/app/command_line.h"

// Runs the conversion; the result is the exit code: 0 when every record was transferred, 1 when
// the transfer failed or was interrupted, 2 when the files or the output's records forbid it (the
// command line's names refused before Match Fields opens, as the dialogs refuse them).
int convertFromCommandLine(const char* programName, const ConversionRequest& request);
