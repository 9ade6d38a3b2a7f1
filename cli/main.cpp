// bolvexa-create-cli: the window's create run, drop action and statement texts, for a machine without a desktop and
// for scripts, and a check of what a create run left behind. This file reads the command line and hands it to the
// command it names; the commands themselves are in commands.cpp.

#include "cli/commands.h"
#include "provisioning/connection/client_library.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <fcntl.h>
#include <getopt.h>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace bolvexa;
using namespace bolvexa::cli;

int printVersion() {
    std::cout << "bolvexa-create-cli " << BOLVEXA_VERSION << '\n';
    ClientLibrary library;
    try {
        library.api();
        std::cout << "client library: " << library.loadedFile() << '\n';
    } catch (const std::exception& error) {
        std::cout << "client library: none loads (" << error.what() << ")\n" << library.loadFailures();
    }
    return std::cout.flush() ? 0 : kFailed;
}

int usageError(const std::string& message) {
    std::cerr << "bolvexa-create-cli: " << message << "\nTry 'bolvexa-create-cli --help'.\n";
    return kUsage;
}

// getopt_long's codes: an option's letter where it has one, from 256 on the connection options without one, from
// kCommandOption on a command's own options (by their place in its list).
enum : int { kDefaultsFile = 256, kNoDefaults, kCommandOption = 512 };

constexpr bool hasLetter(const option& longOption) {
    return longOption.val < kDefaultsFile;
}

// An option that says how to connect, taken before or after the command.
struct ConnectionOption {
    option longOption;
    // The value as the help names it; none for an option that takes none.
    std::string_view value;
    // Its lines in the help after the first are indented as the help shows them.
    std::string_view help;
};

const ConnectionOption kConnectionOptions[] = {
    {{"user", required_argument, nullptr, 'u'},
     "NAME",
     R"(The account to connect as (default: the login name of whoever runs
                          the tool; Debian's server lets root in through the socket as root).)"},
    // The password is never taken from the command line: its value is read only to be refused.
    {{"password", optional_argument, nullptr, 'p'},
     "",
     R"(Ask for that account's password: on the terminal without echo, or as
                          the first line of standard input (before the line of the account
                          password of create). Never given on the command line.)"},
    {{"socket", required_argument, nullptr, 'S'}, "PATH", "The server's Unix socket."},
    {{"host", required_argument, nullptr, 'h'}, "HOST", R"(The server's host; "localhost" or none means the socket.)"},
    {{"port", required_argument, nullptr, 'P'}, "PORT", "The server's TCP port, with --host."},
    {{"defaults-file", required_argument, nullptr, kDefaultsFile}, "FILE", "Read this option file only."},
    {{"no-defaults", no_argument, nullptr, kNoDefaults}, "", "Read no option file."},
};

constexpr std::string_view kHelpHead = R"(Usage: bolvexa-create-cli [CONNECTION OPTIONS] COMMAND [COMMAND OPTIONS]
       bolvexa-create-cli --help | --version

Prepares the database bolvexa of the Bolvexa invoicing application on this machine, as the
Bolvexa_Create window does, without a window.

Commands:
)";

constexpr std::string_view kHelpConnection = R"(
Connection options, as MariaDB's own clients take them (before or after the command):
)";

constexpr std::string_view kHelpTail =
    R"(The tool reads the option files MariaDB's clients read (/etc/my.cnf, /etc/mysql/my.cnf with
what it includes, ~/.my.cnf; groups [client], [client-server], [client-mariadb]) for user,
password, host, port and socket; the command line wins over them. The socket is taken from -S,
then MYSQL_UNIX_PORT, then the option files, then the client library's default
(/run/mysqld/mysqld.sock). The connection's character set (cp1250) and initial database are the
tool's own and are never taken from an option file.

Exit status: 0 when the command succeeded (for verify: when the database matches), 1 when it
failed, 2 for a wrong command line. Errors go to standard error.
)";

// An entry of the help: what is typed, then its text from the given column on, or from the next line where what is
// typed reaches it.
std::string helpEntry(const std::string& typed, std::size_t column, std::string_view text) {
    std::string entry = "  " + typed;
    entry += entry.size() < column ? std::string(column - entry.size(), ' ') : "\n" + std::string(column, ' ');
    return entry + std::string(text) + '\n';
}

std::string helpText() {
    std::string help(kHelpHead);
    for (const auto& command : commands()) {
        std::string typed(command.name);
        for (const auto option : command.options) {
            typed += " [" + std::string(option) + "]";
        }
        if (!command.operand.empty()) {
            typed += " " + std::string(command.operand);
        }
        help += helpEntry(typed, 15, command.help);
    }
    help += kHelpConnection;
    for (const auto& [longOption, value, text] : kConnectionOptions) {
        std::string typed;
        if (hasLetter(longOption)) {
            typed = std::string{'-', static_cast<char>(longOption.val)} +
                    (value.empty() ? "" : " " + std::string(value)) + ", ";
        }
        typed += "--" + std::string(longOption.name) + (value.empty() ? "" : "=" + std::string(value));
        help += helpEntry(typed, 26, text);
    }
    return help + std::string(kHelpTail);
}

// Standard input, output and error kept from being taken by a file the program opens, such as the server's socket.
void occupyClosedStandardFiles() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
            const int opened = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (opened != descriptor && opened >= 0) {
                close(opened);
            }
        }
    }
}

int run(int argc, char** argv);

} // namespace

int main(int argc, char** argv) {
    occupyClosedStandardFiles();
    // Typed text is read in the terminal's character set.
    std::setlocale(LC_CTYPE, "");
    const int status = run(argc, argv);
    // Output that could not be written is a failure, whatever the command made of it.
    if (!std::cout.flush()) {
        std::cerr << "bolvexa-create-cli: the output could not be written\n";
        return status == kUsage ? kUsage : kFailed;
    }
    return status;
}

namespace {

// getopt_long over the command line from any word on. Set to 0, optind makes glibc start afresh, dropping the rest of
// a word it was half way through (after a letter it does not know); it then reads from the second word it is given,
// so it is given the words from one before the first to read.
class OptionReader {
public:
    OptionReader(int argc, char** argv, std::string shortOptions, std::vector<option> longOptions)
        : argc_(argc), argv_(argv), shortOptions_(std::move(shortOptions)), longOptions_(std::move(longOptions)) {
        longOptions_.push_back({});
    }

    void startAt(int word) {
        first_ = word - 1;
        optind = 0;
    }
    // The index of the word the next read begins with (argc where none is left).
    int at() const { return first_ + std::max(optind, 1); }
    std::string_view word() const { return at() < argc_ ? argv_[at()] : ""; }
    // getopt_long's next code; a long option only by its whole name, never by the start of it.
    int read() {
        const std::string_view read = word();
        const int code =
            getopt_long(argc_ - first_, argv_ + first_, shortOptions_.c_str(), longOptions_.data(), nullptr);
        if (code != -1 && code != 1 && read.starts_with("--")) {
            const std::string_view name = read.substr(2, read.find('=') - 2);
            if (std::ranges::none_of(longOptions_, [name](const option& longOption) {
                    return longOption.name != nullptr && longOption.name == name;
                })) {
                return '?';
            }
        }
        return code;
    }

private:
    int argc_;
    char** argv_;
    std::string shortOptions_;
    std::vector<option> longOptions_;
    int first_ = 0;
};

// Takes a connection option getopt_long has read from the word; a usage error's status where its value is wrong.
std::optional<int> takeConnectionOption(int code, std::string_view word, ClientArguments& client) {
    switch (code) {
    case 'p':
        if (optarg != nullptr) {
            return usageError("'" + std::string(word.substr(0, word.starts_with("--") ? 11 : 2)) +
                              "' takes no value: a password is never given on the command line; -p asks for it, or "
                              "an option file holds it");
        }
        client.askPassword = true;
        break;
    case 'u':
        client.user = optarg;
        break;
    case 'h':
        client.host = optarg;
        break;
    case 'S':
        client.socket = optarg;
        break;
    case 'P': {
        const std::string_view port = optarg;
        unsigned number = 0;
        const auto [end, failure] = std::from_chars(port.data(), port.data() + port.size(), number);
        if (failure != std::errc() || end != port.data() + port.size() || number == 0 || number > 65535) {
            return usageError("'" + std::string(port) + "' is no port number");
        }
        client.port = number;
        break;
    }
    case kDefaultsFile:
        client.defaultsFile = optarg;
        break;
    case kNoDefaults:
        client.noDefaults = true;
        break;
    }
    return std::nullopt;
}

// The connection options before the command are read up to the command ('+': no reordering); after it ('-': in
// order, each other word handed back as code 1) the connection options again and the command's own. A word after the
// command that is neither, "--" included, is kept for the command to refuse, and the reading goes on after it.
int run(int argc, char** argv) {
    // Wherever they stand, even as another option's value.
    for (const std::string_view word : std::span(argv + 1, argv + argc)) {
        if (word == "--help") {
            std::cout << helpText();
            return 0;
        }
        if (word == "--version") {
            return printVersion();
        }
    }
    std::string shortOptions = ":";
    std::vector<option> longOptions;
    for (const auto& connectionOption : kConnectionOptions) {
        longOptions.push_back(connectionOption.longOption);
        if (hasLetter(connectionOption.longOption)) {
            shortOptions += static_cast<char>(connectionOption.longOption.val);
            shortOptions += connectionOption.longOption.has_arg == required_argument ? ":" : "::";
        }
    }
    Invocation invocation;

    OptionReader beforeCommand(argc, argv, "+" + shortOptions, longOptions);
    beforeCommand.startAt(1);
    while (beforeCommand.at() < argc) {
        const std::string_view word = beforeCommand.word();
        const int code = beforeCommand.read();
        if (code == -1 && !word.starts_with("-")) {
            break;
        }
        if (code == -1 || code == '?') {
            return usageError("unknown option '" + std::string(word) + "'");
        }
        if (code == ':') {
            return usageError("option '" + std::string(word) + "' needs a value");
        }
        if (const auto status = takeConnectionOption(code, word, invocation.client)) {
            return *status;
        }
    }
    const int commandAt = beforeCommand.at();
    if (commandAt >= argc) {
        return usageError("a command is missing");
    }
    const std::string_view name = argv[commandAt];
    const std::span<const Command> known = commands();
    const auto command = std::ranges::find(known, name, &Command::name);
    if (command != known.end()) {
        for (std::size_t index = 0; index < command->options.size(); ++index) {
            longOptions.push_back(
                {command->options[index].data() + 2, no_argument, nullptr, kCommandOption + static_cast<int>(index)});
        }
    }

    // The words after the command that are neither connection options nor its own options given for the first time,
    // in order: the word it takes, or what it does not take.
    std::vector<std::string_view> stray;
    OptionReader afterCommand(argc, argv, "-" + shortOptions, longOptions);
    afterCommand.startAt(commandAt + 1);
    while (afterCommand.at() < argc) {
        const int at = afterCommand.at();
        const std::string_view word = afterCommand.word();
        // getopt_long would stop reading at "--".
        const int code = word == "--" ? '?' : afterCommand.read();
        if (code == ':') {
            return usageError("option '" + std::string(word) + "' needs a value");
        }
        if (code == '?') {
            stray.push_back(word);
            afterCommand.startAt(at + 1);
        } else if (code == 1) {
            stray.push_back(word);
        } else if (code >= kCommandOption) {
            (invocation.given(word) ? stray : invocation.options).push_back(word);
        } else if (const auto status = takeConnectionOption(code, word, invocation.client)) {
            return *status;
        }
    }

    if (command == known.end()) {
        return usageError("unknown command '" + std::string(name) + "'");
    }
    if (!command->operand.empty()) {
        if (stray.size() != 1 || stray.front().starts_with("-")) {
            return usageError(std::string(command->wrongOperand));
        }
        invocation.operand = stray.front();
    } else if (!stray.empty()) {
        return usageError("unexpected argument '" + std::string(stray.front()) + "' after " + std::string(name));
    }
    return command->run(invocation);
}

} // namespace