/*
 * Runs commands through the shell and collects their output and exit status. The two probes
 * discard the output and answer from the status alone.
 */
#include "tests/support/peer_command.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

std::string runCommand(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        if (status != nullptr)
            *status = -1;
        return output;
    }
    std::array<char, 65536> chunk{};
    // Reading to the end before pclose keeps a command with much output from blocking on a full
    // pipe or losing its reader.
    while (std::size_t got = std::fread(chunk.data(), 1, chunk.size(), pipe))
        output.append(chunk.data(), got);
    const int result = pclose(pipe);
    if (status != nullptr)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

bool commandExists(const std::string& program) {
    int status = 0;
    runCommand("command -v '" + program + "' >/dev/null 2>&1", &status);
    return status == 0;
}

bool debianPythonHas(const std::string& module) {
    int status = 0;
    // A missing interpreter also gives a nonzero status, so it counts as lacking the module.
    runCommand(std::string(kDebianPython) + " -c 'import " + module + "' >/dev/null 2>&1", &status);
    return status == 0;
}
