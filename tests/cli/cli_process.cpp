// Runs the command-line program as a child process, its input from a pipe or a pseudo terminal, and collects what it
// printed and how it ended.

#include "tests/cli/cli_process.h"

#include "tests/support/files.h"
#include "tests/support/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace bolvexa::testing {
namespace {

// Starts the program under test as a child process and lets a test drive it. CliProcess feeds it
// through a pipe and sends its output to files in a temporary directory; CliOnTerminal carries
// input and output over one pseudo terminal. A test writes or types, then calls finish, which
// waits for the exit status and sets pid_ to -1. A destructor that still finds a positive pid_
// kills the child and collects its status, so a test that stops early leaves no process behind.
pid_t startCli(const std::vector<std::string>& arguments, Stream input, Stream output, Stream error,
               bool ownProcessGroup = false) {
    // A program that ends before reading all its input must not end the test with it.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> command = {BOLVEXA_CLI};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return startProcess({.arguments = command,
                         .input = std::move(input),
                         .output = std::move(output),
                         .error = std::move(error),
                         .ownProcessGroup = ownProcessGroup});
}

} // namespace

CliProcess::CliProcess(const std::vector<std::string>& arguments) {
    directory_ = makeTemporaryDirectory("bolvexa-cli");
    int pipeEnds[2];
    // Close-on-exec keeps the writing end out of the started program. If it inherited that end,
    // its input would not end when finish closes the test's own descriptor.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    pid_ = startCli(arguments, Stream::copyOf(pipeEnds[0]), Stream::replace(directory_ + "/out"),
                    Stream::replace(directory_ + "/err"));
    unread_ = pipeEnds[0];
    input_ = pipeEnds[1];
}

CliProcess::~CliProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        exitStatusOf(pid_);
    }
    // finish sets both ends to -1 after closing them, so a descriptor number that has since been
    // given out again is not closed here.
    for (const int end : {input_, unread_}) {
        if (end >= 0) {
            close(end);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

void CliProcess::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(input_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return; // the program no longer reads
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void CliProcess::waitUntilRead() const {
    // Starting at 1 makes the loop ask at least once. FIONREAD then stores the count of bytes
    // still in the pipe: 0 means that they were taken out, not that the program has acted on them.
    for (int unread = 1; unread > 0;) {
        if (ioctl(unread_, FIONREAD, &unread) != 0) {
            throw std::runtime_error("cannot see into the pipe");
        }
        if (unread > 0) {
            std::this_thread::yield();
        }
    }
}

CliResult CliProcess::finish() {
    // Closing the input comes before the wait: a program that reads to the end of its input would
    // otherwise not end. The output files are read after the exit, when they are complete.
    close(input_);
    close(unread_);
    input_ = -1;
    unread_ = -1;
    CliResult result;
    result.exitCode = exitStatusOf(pid_);
    pid_ = -1;
    result.out = fileText(directory_ + "/out");
    result.err = fileText(directory_ + "/err");
    return result;
}

CliResult runCli(const std::vector<std::string>& arguments, std::string_view input) {
    CliProcess process(arguments);
    process.write(input);
    return process.finish();
}

CliOnTerminal::CliOnTerminal(const std::vector<std::string>& arguments) {
    terminal_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal_ < 0 || grantpt(terminal_) != 0 || unlockpt(terminal_) != 0) {
        throw std::runtime_error("cannot open a pseudo terminal");
    }
    pid_ = startCli(arguments, {ptsname(terminal_), O_RDWR | O_NOCTTY, -1}, Stream::copyOf(STDIN_FILENO),
                    Stream::copyOf(STDIN_FILENO), true);
}

CliOnTerminal::~CliOnTerminal() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        exitStatusOf(pid_);
    }
    close(terminal_);
}

bool CliOnTerminal::readMore() {
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(terminal_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // Once the program has closed its side, reading fails with EIO.
        if (count <= 0) {
            return false;
        }
        output_.append(buffer, static_cast<std::size_t>(count));
        return true;
    }
}

bool CliOnTerminal::waitFor(std::string_view text) {
    for (;;) {
        // The search covers all text kept since the last match, so a text split over two reads is
        // found. A match of 5 bytes at 10 sets seen_ to 15, and a repeated prompt must appear
        // anew.
        if (const std::size_t at = output_.find(text, seen_); at != std::string::npos) {
            seen_ = at + text.size();
            return true;
        }
        if (!readMore()) {
            return false;
        }
    }
}

void CliOnTerminal::type(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(terminal_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            throw std::runtime_error("cannot type on the pseudo terminal");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

int CliOnTerminal::finish() {
    // Draining the terminal before the wait keeps a program with much to show from blocking on a
    // full terminal buffer.
    while (readMore()) {
    }
    const int status = exitStatusOf(pid_);
    pid_ = -1;
    return status;
}

bool CliOnTerminal::echoes() const {
    termios settings{};
    return tcgetattr(terminal_, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
}

} // namespace bolvexa::testing
