// bolvexa-create-cli: the window's create run, drop action and statement texts, for a machine without a desktop and
// for scripts, and a check of what a create run left behind.

#include "cli/installation_report.h"
#include "cli/option_files.h"
#include "cli/terminal.h"
#include "provisioning/create_run.h"
#include "provisioning/database_error.h"
#include "provisioning/error_message.h"
#include "provisioning/installation_check.h"
#include "provisioning/login_check.h"
#include "provisioning/restore.h"
#include "provisioning/sanitiser.h"
#include "provisioning/short_lock_waits.h"
#include "provisioning/side_databases.h"
#include "provisioning/statement_texts.h"
#include "provisioning/wait_reports.h"
#include "provisioning/windows1250.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <getopt.h>
#include <iostream>
#include <pwd.h>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace bolvexa;

constexpr int kFailed = 1;
constexpr int kUsage = 2;

// The error as the window shows it; where the client library could not be loaded, the loader's own reasons follow.
void printError(const std::exception& error, const std::optional<Connection>& connection) {
    std::cerr << withFullStop(error.what()) << '\n';
    if (!connection) {
        return;
    }
    const std::string& reasons = connection->library().loadFailures();
    if (connection->library().loadedFile().empty() && !reasons.empty()) {
        std::cerr << reasons;
    }
}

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

int printStatements() {
    const StatementPlan plan = freshRunStatements("'********'", std::string(kBuildPrefix) + "YYYYMMDD_HHMM");
    const std::size_t count = plan.statements().size();
    // A comment line, as the mariadb client takes it, that says which run the statements are.
    std::cout << "-- The create run on a fresh MariaDB server (no database bolvexa yet, no password-validation "
                 "plugin), the password as its hash ('********'); its reads and session settings are left out.\n";
    std::size_t number = 0;
    for (const auto& statement : plan.statements()) {
        std::cout << "-- Statement " << ++number << " of " << count << '\n';
        std::string text = fromWindows1250(statement.text);
        std::erase(text, '\r');
        std::cout << text;
    }
    return std::cout.flush() ? 0 : kFailed;
}

// The records a create run would clear, a line per table.
void printExistingData(const ExistingData& data) {
    std::cerr << "The database bolvexa holds records of its own (not the demo rows) in the tables the create run "
                 "clears:\n";
    for (const auto& table : data.tables) {
        std::cerr << "  " << shownFromServer(table.name) << ": " << (table.moreThan ? "more than " : "") << table.rows
                  << (table.rows == 1 && !table.moreThan ? " row\n" : " rows\n");
    }
    std::cerr << "The run would empty these tables; the " << (data.moreThan() ? "more than " : "") << data.rows()
              << " rows cannot be restored in bolvexa afterwards.\n";
}

// Where the tables with records were kept, on standard output; nothing where nothing was kept.
void printKept(const KeptRecords& kept) {
    if (kept.empty()) {
        return;
    }
    std::cout << (kept.notAllLookedAt
                      ? "Kept the earlier tables in the database " + kept.database +
                            " (a backup lock kept the tool from looking into all of them, so some may hold only demo "
                            "rows):"
                      : "Kept the tables with records other than the demo rows in the database " + kept.database + ":");
    for (const auto& table : kept.tables) {
        std::cout << ' ' << shownFromServer(table);
    }
    std::cout << '\n';
}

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

// The settings of the connection: the command line, then (for the socket) MYSQL_UNIX_PORT, then the option files.
// The password of -p is asked here, before anything else is read from standard input.
ConnectionSettings connectionSettings(const ClientArguments& arguments) {
    cli::OptionFileSettings files;
    if (!arguments.noDefaults) {
        files = arguments.defaultsFile ? cli::readDefaultsFile(*arguments.defaultsFile)
                                       : cli::readOptionFiles(cli::defaultOptionFiles());
    }
    for (const auto& warning : files.warnings) {
        std::cerr << "bolvexa-create-cli: " << warning << '\n';
    }
    ConnectionSettings settings;
    settings.user = arguments.user.value_or(files.user.value_or(""));
    settings.host = arguments.host.value_or(files.host.value_or(""));
    settings.port = arguments.port.value_or(files.port.value_or(settings.port));
    // The option files of a distribution name a socket of their own; a socket the caller named in the environment
    // wins over them, as it does for the window.
    const char* environmentSocket = std::getenv("MYSQL_UNIX_PORT");
    settings.socket = arguments.socket.value_or(environmentSocket != nullptr && *environmentSocket != '\0'
                                                    ? std::string(environmentSocket)
                                                    : files.socket.value_or(""));
    if (arguments.askPassword) {
        const std::optional<Secret> password = cli::askServerPassword(
            "Enter password of " + (settings.user.empty() ? "your account" : settings.user) + ": ");
        if (!password) {
            throw std::runtime_error("No password was given for -p.");
        }
        // The client library takes the password as a C string: it would be cut at the NUL, and another password
        // than the one given would be tried.
        if (password->view().find('\0') != std::string_view::npos) {
            throw std::runtime_error("The password given for -p holds a NUL byte (Ctrl-@, or \\0 in the input), which "
                                     "cannot be sent to the database server; nothing was sent. Give the password "
                                     "without it.");
        }
        settings.password = password->view();
    } else if (files.password) {
        settings.password = files.password->view();
    }
    return settings;
}

// What a login the server refuses, or lets in without the privileges a create run needs, can do.
std::string waysOn(const ConnectionSettings& settings) {
    std::string ways;
    // The set-up helper serves a person's own login, and root gets in through the socket by itself.
    if (settings.user.empty() && geteuid() != 0) {
        ways += "Ways on:\n"
                "  - give this login an account of its own, with every privilege (it becomes a superuser of the "
                "database server for good), through the set-up helper, which asks for an administrator's password: "
                "pkexec " BOLVEXA_HELPER_PATH "\n"
                "  - run the tool as root, whom the server lets in through its socket: sudo bolvexa-create-cli ...\n"
                "  - ";
    }
    return ways + "Name an account that may create accounts and grant privileges with --user/-u and give its "
                  "password with --password/-p, or put user and password in the [client] group of an option file "
                  "(~/.my.cnf, or one named with --defaults-file).";
}

// Opens the connection, or says whom it tried to connect as and how, with the server's reason and what to change.
void connect(Connection& connection) {
    const ConnectionSettings& settings = connection.settings();
    const std::string user = accountName(connection);
    try {
        connection.open();
    } catch (const DatabaseError& error) {
        if (connection.library().loadedFile().empty()) {
            throw;
        }
        const bool socket = settings.host.empty() || settings.host == "localhost";
        const std::string where =
            socket ? "through the socket " + (settings.socket.empty() ? std::string("/run/mysqld/mysqld.sock (the "
                                                                                    "client library's default)")
                                                                      : settings.socket)
                   : "at " + settings.host + ", port " + std::to_string(settings.port);
        std::string advice;
        if (refusesLogin(error)) {
            advice = "The database server runs but does not let " + user + " in. " + waysOn(settings);
        } else if (error.kind() == ErrorKind::noServerAnswered) {
            advice = "Is the server running? Name its socket with --socket/-S (or MYSQL_UNIX_PORT), or its host "
                     "and port with --host/-h and --port/-P.";
        } else {
            advice = "Check the connection options (--user/-u, --password/-p, --socket/-S, --host/-h, --port/-P) "
                     "and the option files.";
        }
        throw std::runtime_error("Cannot connect to the database server as " + user +
                                 (settings.password.empty() ? " without a password " : " with a password ") + where +
                                 ": " + error.what() + "\n" + advice);
    }
}

// A note for whoever gives the account a password outside ASCII: other clients must send the same bytes.
void noteWindows1250(const Secret& password) {
    const auto view = password.view();
    if (std::any_of(view.begin(), view.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        std::cerr << "Note: the password holds a character outside ASCII. The server stores it as its Windows-1250 "
                     "bytes, as the invoicing application sends it; another client logs in with it only if it sends "
                     "those bytes (from a UTF-8 terminal: convert the password with iconv -f UTF-8 -t CP1250, as "
                     "docs/safety.md in the project's source shows).\n";
    }
}

// A closing line for whoever watches a terminal; a script reading standard output gets nothing extra.
void sayDoneOnTerminal(std::string_view line) {
    if (isatty(STDOUT_FILENO) == 1) {
        std::cout << line << '\n' << std::flush;
    }
}

int create(const ClientArguments& arguments, bool replaceData) {
    int lastStep = 0;
    std::optional<Connection> connection;
    try {
        connection.emplace(connectionSettings(arguments));
        // Asked before the connection opens: a password typed slowly must not outlast the server's wait_timeout.
        const std::optional<Secret> password = cli::askPassword();
        if (!password) {
            std::cerr << "Nothing was sent.\n";
            return kFailed;
        }
        noteWindows1250(*password);
        connect(*connection);
        KeptRecords kept;
        const bool done = runCreate(
            *connection, *password,
            [&lastStep](const sql::TableStep& step) {
                std::cerr << step.progressText << '\n';
                lastStep = step.number;
            },
            [replaceData](const ExistingData& data) {
                printExistingData(data);
                if (replaceData) {
                    std::cerr << "With --replace-data the run goes on: they will be moved whole into a new database ("
                              << data.copyDatabase << ") and kept there.\n";
                }
                return replaceData;
            },
            &kept);
        if (!done) {
            std::cerr << "Nothing was changed. Run 'bolvexa-create-cli create --replace-data' to keep these tables "
                         "in a new database and create bolvexa anew.\n";
            return kFailed;
        }
        if (!accountLoginIsTried(connection->settings())) {
            std::cerr << "Note: the login as bolvexa@localhost was not tried: the run went to the server at "
                      << connection->settings().host
                      << ", and bolvexa@localhost logs in only from that machine itself. Try it there: "
                         "mariadb -u bolvexa -p\n";
        }
        printKept(kept);
        sayDoneOnTerminal("The database bolvexa is ready: every table was created and checked.");
        return std::cout.flush() ? 0 : kFailed;
    } catch (const std::exception& error) {
        printError(error, connection);
        if (lastStep == 0) {
            std::cerr << "The run stopped before any table was done.\n";
        } else {
            std::cerr << "The run stopped after table step " << lastStep << " of " << sql::tableSteps().size() << ".\n";
        }
        return kFailed;
    }
}

int verify(const ClientArguments& arguments) {
    std::optional<Connection> connection;
    try {
        connection.emplace(connectionSettings(arguments));
        connect(*connection);
        const InstallationReport report = checkInstallation(*connection);
        cli::printReport(report, std::cout);
        return report.matches() ? 0 : kFailed;
    } catch (const TableLockWait& wait) {
        printError(lockWaitError(*connection, wait.table(), WaitPhase::check), connection);
        return kFailed;
    } catch (const std::exception& error) {
        printError(error, connection);
        return kFailed;
    }
}

int drop(const ClientArguments& arguments, bool confirmed, bool discardRecords) {
    std::optional<Connection> connection;
    try {
        connection.emplace(connectionSettings(arguments));
        if (!confirmed &&
            !cli::confirm(discardRecords
                              ? "This drops the database bolvexa with all its tables and records; nothing is kept "
                                "and it cannot be undone. Type yes to drop it: "
                              : "This drops the database bolvexa; tables with records other than the demo rows are "
                                "first moved into a new database bolvexa_mentes_DATE_TIME and kept there. Type yes "
                                "to drop it: ")) {
            std::cerr << "Nothing was dropped.\n";
            return kFailed;
        }
        connect(*connection);
        printKept(dropDatabase(*connection, discardRecords));
        if (discardRecords) {
            std::cout << "Dropped the database bolvexa with its records; nothing was kept.\n";
        } else {
            sayDoneOnTerminal("The database bolvexa was dropped; the account bolvexa@localhost stays.");
        }
        return std::cout.flush() ? 0 : kFailed;
    } catch (const std::exception& error) {
        printError(error, connection);
        return kFailed;
    }
}

int listCopies(const ClientArguments& arguments) {
    std::optional<Connection> connection;
    try {
        connection.emplace(connectionSettings(arguments));
        connect(*connection);
        const std::vector<KeptCopy> copies = keptCopies(*connection);
        if (copies.empty()) {
            std::cout << "There are no copies of the database bolvexa.\n";
        }
        for (const auto& copy : copies) {
            std::cout << copy.database << (copy.made.empty() ? "" : " (made " + copy.made + ")") << ":\n";
            for (const auto& table : copy.tables) {
                std::cout << "  " << shownFromServer(table.name) << ": " << table.rows
                          << (table.rows == "1" ? " row\n" : " rows\n");
            }
        }
        return std::cout.flush() ? 0 : kFailed;
    } catch (const std::exception& error) {
        printError(error, connection);
        return kFailed;
    }
}

int restore(const ClientArguments& arguments, const std::string& copy) {
    std::optional<Connection> connection;
    try {
        connection.emplace(connectionSettings(arguments));
        connect(*connection);
        printKept(restoreCopy(*connection, copy));
        sayDoneOnTerminal("The database bolvexa holds what the copy " + copy + " held.");
        return std::cout.flush() ? 0 : kFailed;
    } catch (const std::exception& error) {
        printError(error, connection);
        return kFailed;
    }
}

// What the command line gives a command: how to connect, which of its own options were given, and the one word it
// takes (restore's copy).
struct Invocation {
    ClientArguments client;
    std::vector<std::string_view> options;
    std::string operand;

    bool given(std::string_view option) const { return std::ranges::find(options, option) != options.end(); }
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

const Command kCommands[] = {
    {.name = "sql",
     .help = R"(Print the statements that change something, in the order they are sent, of a
               create run on a fresh MariaDB server (no database bolvexa yet, no password-
               validation plugin), each after a line "-- Statement N of M", the password as its
               hash, shown as '********'; the run's reads and session settings are left out.
               Line ends are shown as line feeds; each line is sent followed by CR LF. Needs no
               server.)",
     .run = [](const Invocation&) { return printStatements(); }},
    {.name = "create",
     .options = {"--replace-data"},
     .help = R"(Run the create run: give the account bolvexa@localhost the password and every
               privilege, clear the tables of an earlier installation, create the database
               bolvexa, its tables and their demo rows, then check them as verify does
               (differences are printed, exit status 1). The Hungarian progress text of
               each table ("1.Szállitó tábla létrehozva " ...) goes to standard error as the
               table is done. The password is asked twice on the terminal without echo; where
               standard input is no terminal, its first line is the password. It is never taken
               from the command line or the environment. It must not be empty and may hold only
               printable characters of the Central European (Windows-1250) code page.
               Where the tables it clears hold rows other than its demo rows, it names them and
               stops with status 1, changing nothing; with --replace-data it goes on. The tables
               it clears are never emptied in place: they are moved whole into a new database
               bolvexa_mentes_DATE_TIME once no session writes to them any more, and the ones
               holding anything but demo rows are kept there, named on standard output.)",
     .run = [](const Invocation& invocation) { return create(invocation.client, invocation.given("--replace-data")); }},
    {.name = "verify",
     .help = R"(Report, table by table, whether bolvexa holds exactly the tables, columns, types,
               defaults, collations, engine, keys and demo rows that the create run makes, with
               its default character set and collation; other rows are counted only. Triggers,
               routines and events are listed as extra. Changes nothing.)",
     .run = [](const Invocation& invocation) { return verify(invocation.client); }},
    {.name = "drop",
     .options = {"--yes", "--discard-records"},
     .help = R"(Drop the database bolvexa, after "yes" on standard input unless --yes is given.
               Its tables that hold anything other than the demo rows are first moved whole into
               a new database bolvexa_mentes_DATE_TIME, named on standard output, and kept there;
               with --discard-records everything is dropped and nothing is kept. The account
               stays.)",
     .run =
         [](const Invocation& invocation) {
             return drop(invocation.client, invocation.given("--yes"), invocation.given("--discard-records"));
         }},
    {.name = "copies",
     .help = R"(List the copies bolvexa_mentes_DATE_TIME that create and drop keep: each with
               when it was made and its tables with their row counts ("more than 1000" where
               the engine counts row by row). Changes nothing.)",
     .run = [](const Invocation& invocation) { return listCopies(invocation.client); }},
    {.name = "restore",
     .operand = "COPY",
     .wrongOperand = "restore takes the name of one copy ('bolvexa-create-cli copies' lists them)",
     .help = R"(Put what the copy holds back into bolvexa: its tables (those the catalogue does
               not know too), and the views, procedures, functions and events a drop kept there.
               A table of the catalogue the copy lacks is made with its demo rows. The tables
               bolvexa holds at that moment go into a new copy where they hold anything but demo
               rows (named on standard output). All at once or not at all; the account stays.)",
     .run = [](const Invocation& invocation) { return restore(invocation.client, invocation.operand); }},
};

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
    for (const auto& command : kCommands) {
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
    const auto command = std::ranges::find(kCommands, name, &Command::name);
    if (command != std::end(kCommands)) {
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

    if (command == std::end(kCommands)) {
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
