#pragma once

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace bolvexa::testing {

// Waits for a child process to end; its exit status, or -1 when a signal ended it.
inline int exitStatusOf(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file's whole content, bytes as they are; empty when it cannot be read.
inline std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace bolvexa::testing
