#pragma once
// Runs an external program with a fixed argument list (fork + execvp, no shell), so a song or file
// name can never become part of a command. Output of the child goes to `logPath` (appended).
#include <string>
#include <vector>

namespace songmaker {

struct ProcessResult {
    bool ok = false;
    std::string error;  // why it failed: could not start, killed by a signal, or its exit status
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& logPath);

}  // namespace songmaker
