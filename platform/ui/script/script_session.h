// Script sessions inside a process, for tests: the script backend driven by a script given as text,
// its transcript collected in memory.
#pragma once

#include <stdexcept>
#include <string>

// Raised instead of ending the process when a line does not fit what is showing, or when the
// program waits after the script is used up.
struct ScriptMismatch : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Makes the script backend with this script the active backend (replacing any other), for a program
// of this name.
void startScriptSession(const std::string& script, const char* programName = "test");
// The transcript written since the session started or since the last call, and clears it.
std::string takeTranscript();
// Ends the session; windows still open are destroyed.
void endScriptSession();
