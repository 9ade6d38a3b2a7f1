#pragma once
// Child processes for the tests: where their standard streams come from and go to, starting them and waiting for their
// end.

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bolvexa::testing {

// Where one standard stream of a child process comes from or goes to: a file opened by its path, or a descriptor
// (of the parent, or one of the child's standard streams set up before it, such as STDOUT_FILENO for stderr).
struct Stream {
    std::string path;
    int flags = O_RDONLY;
    int descriptor = -1;

    static Stream readFrom(std::string path) { return {std::move(path), O_RDONLY, -1}; }
    static Stream appendTo(std::string path) { return {std::move(path), O_WRONLY | O_CREAT | O_APPEND, -1}; }
    static Stream replace(std::string path) { return {std::move(path), O_WRONLY | O_CREAT | O_TRUNC, -1}; }
    static Stream copyOf(int descriptor) { return {{}, 0, descriptor}; }
};

struct ProcessSpec {
    std::vector<std::string> arguments; // the program's path first
    Stream input = Stream::readFrom("/dev/null");
    Stream output = Stream::appendTo("/dev/null");
    Stream error = Stream::copyOf(STDOUT_FILENO);
    char** environment = environ;
    // The child is killed when the test process dies, however it dies: no server outlives a crashed test.
    bool diesWithParent = false;
    // A process group of its own, with the test as its parent in the same session, as a shell's job: Ctrl-Z on its
    // terminal stops it.
    bool ownProcessGroup = false;
};

// Starts a child process; raises std::runtime_error when it cannot be started.
inline pid_t startProcess(const ProcessSpec& spec) {
    std::vector<char*> argv;
    for (const auto& argument : spec.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const Stream* streams[] = {&spec.input, &spec.output, &spec.error};
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (spec.diesWithParent && (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)) {
            _exit(127);
        }
        if (spec.ownProcessGroup && setpgid(0, 0) != 0) {
            _exit(127);
        }
        for (int target = 0; target < 3; ++target) {
            const Stream& stream = *streams[target];
            const int source =
                stream.descriptor >= 0 ? stream.descriptor : open(stream.path.c_str(), stream.flags, 0600);
            if (source < 0 || dup2(source, target) < 0) {
                _exit(127);
            }
            if (stream.descriptor < 0 && source > 2) {
                close(source);
            }
        }
        execve(argv[0], argv.data(), spec.environment);
        _exit(127);
    }
    if (pid < 0) {
        throw std::runtime_error("cannot start " + spec.arguments.front());
    }
    return pid;
}

// Waits for a child process to end; its exit status, or -1 when a signal ended it.
inline int exitStatusOf(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace bolvexa::testing
