// Other programs the tests run and read back: shell commands, and Debian's Python with the peer
// libraries that read and write xBase tables (python3-dbfread, python3-dbf).
#pragma once

#include <string>

// Debian's own Python, for which the peer libraries are packaged; it may not be the first python3
// on PATH.
constexpr const char* kDebianPython = "/usr/bin/python3";

// Runs a shell command; its standard output. The exit status goes to status (-1 when the command
// did not exit).
std::string runCommand(const std::string& command, int* status = nullptr);
bool commandExists(const std::string& program);
// Whether Debian's Python can import the module.
bool debianPythonHas(const std::string& module);
