/*
 * Starts a child process, waits for it and turns its exit status into a result. The parent opens
 * the log before forking so that the child inherits it, then closes its own copy. The call blocks
 * until the child ends.
 */
#include "render/Process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace songmaker {

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& logPath) {
    if (argv.empty()) return {false, "no program given"};
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // execvp needs a null terminator. The pointers borrow argv's strings, which outlive the call.
    args.push_back(nullptr);

    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const pid_t pid = ::fork();
    if (pid < 0) {
        if (log >= 0) ::close(log);
        return {false, std::string("fork failed: ") + std::strerror(errno)};
    }
    // Child only: stdin reads as empty, and _exit keeps a failed exec from returning into the
    // caller's code as a second process.
    if (pid == 0) {
        const int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
        if (log >= 0) {
            ::dup2(log, STDOUT_FILENO);
            ::dup2(log, STDERR_FILENO);
        }
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    if (log >= 0) ::close(log);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        // A signal can interrupt the wait; giving up then would leave the child unreaped.
        if (errno != EINTR) return {false, std::string("waitpid failed: ") + std::strerror(errno)};
    }
    if (WIFSIGNALED(status))
        return {false, argv[0] + " killed by signal " + std::to_string(WTERMSIG(status))};
    const int code = WEXITSTATUS(status);
    // 127 is the child's own code for a failed execvp.
    if (code == 127) return {false, argv[0] + " could not be started (is it installed?)"};
    if (code != 0) return {false, argv[0] + " exited with status " + std::to_string(code)};
    return {true, {}};
}

}  // namespace songmaker
