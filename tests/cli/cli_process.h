#pragma once
// The command-line program as the tests run it: a process of its own with piped input, or on a pseudo terminal.

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace bolvexa::testing {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The command-line program as a process of its own, with the test process's environment (so MYSQL_UNIX_PORT names
// the test's server): standard input from a pipe the test writes, standard output and error into files.
class CliProcess {
public:
    explicit CliProcess(const std::vector<std::string>& arguments);
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;
    ~CliProcess();

    pid_t pid() const noexcept { return pid_; }
    void write(std::string_view bytes);
    // Waits until the program has read everything written so far.
    void waitUntilRead() const;
    // Closes standard input and waits for the program to end.
    CliResult finish();

private:
    std::string directory_;
    int input_ = -1;
    int unread_ = -1; // the reading end, kept to see what is still unread
    pid_t pid_ = -1;
};

// Runs the program with the given standard input to its end.
CliResult runCli(const std::vector<std::string>& arguments, std::string_view input = {});

// The command-line program on a pseudo terminal of its own: standard input, output and error.
class CliOnTerminal {
public:
    explicit CliOnTerminal(const std::vector<std::string>& arguments);
    CliOnTerminal(const CliOnTerminal&) = delete;
    CliOnTerminal& operator=(const CliOnTerminal&) = delete;
    ~CliOnTerminal();

    // Reads what the program shows until the text appears after the previous text waited for; false when the
    // program has closed the terminal first.
    bool waitFor(std::string_view text);
    void type(std::string_view bytes);
    // Waits for the program to end and returns its exit status; output() then holds all it showed.
    int finish();
    const std::string& output() const noexcept { return output_; }
    pid_t pid() const noexcept { return pid_; }
    bool echoes() const;

private:
    bool readMore();

    int terminal_ = -1;
    pid_t pid_ = -1;
    std::string output_;
    std::size_t seen_ = 0;
};

} // namespace bolvexa::testing
