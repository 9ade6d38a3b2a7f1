// The commands of bolvexa-create-cli (sql, create, verify, drop, copies, restore): what each does once the command line
// has been read, and its entry in the help.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bolvexa::cli {

// The exit status of a command that failed, and of a wrong command line.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// How the command line asks to connect; what it leaves out comes from the option files.
struct ClientArguments {
    std::optional<std::string> user;
    std::optional<std::string> host;
    std::optional<unsigned> port;
    std::optional<std::string> socket;
    bool askPassword = false;
    bool noDefaults = false;
    std::optional<std::string> defaultsFile;
};

// What the command line gives a command: how to connect, which of its own options were given, and the one word it
// takes (restore's copy).
struct Invocation {
    ClientArguments client;
    std::vector<std::string_view> options;
    std::string operand;

    bool given(std::string_view option) const;
};

// A command of the tool: its name, the options it takes after it (each at most once), the one word it takes if any,
// its text in the help and what runs it.
struct Command {
    std::string_view name;
    // As they are typed; string literals, whose NUL ends the name getopt_long is given.
    std::vector<std::string_view> options = {};
    // The word as the help names it, and what a command line without exactly that one word is told.
    std::string_view operand = {};
    std::string_view wrongOperand = {};
    // Its lines in the help after the first are indented as the help shows them.
    std::string_view help;
    int (*run)(const Invocation& invocation);
};

// Every command, in the order the help lists them.
std::span<const Command> commands();

} // namespace bolvexa::cli
