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
#include <errmsg.h>
#include <fcntl.h>
#include <iostream>
#include <mysqld_error.h>
#include <pwd.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace bolvexa;

constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr std::string_view kHelp = R"(Usage: bolvexa-create-cli [CONNECTION OPTIONS] COMMAND [COMMAND OPTIONS]
       bolvexa-create-cli --help | --version

Prepares the database bolvexa of the Bolvexa invoicing application on this machine, as the
Bolvexa_Create window does, without a window.

Commands:
  sql          Print the statements of a create run in the order they are sent, each after a
               line "-- Statement N of M", the account password shown as '********'. Line ends
               are shown as line feeds; each line is sent followed by CR LF. Needs no server.
  create [--replace-data]
               Run the create run: give the account bolvexa@localhost the password and every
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
               holding anything but demo rows are kept there, named on standard output.
  verify       Report, table by table, whether bolvexa holds exactly the tables, columns, types,
               defaults, collations, engine, keys and demo rows that the create run makes, with
               its default character set and collation; other rows are counted only. Triggers,
               routines and events are listed as extra. Changes nothing.
  drop [--yes] [--discard-records]
               Drop the database bolvexa, after "yes" on standard input unless --yes is given.
               Its tables that hold anything other than the demo rows are first moved whole into
               a new database bolvexa_mentes_DATE_TIME, named on standard output, and kept there;
               with --discard-records everything is dropped and nothing is kept. The account
               stays.
  copies       List the copies bolvexa_mentes_DATE_TIME that create and drop keep: each with
               when it was made and its tables with their row counts ("more than 1000" where
               the engine counts row by row). Changes nothing.
  restore COPY Put what the copy holds back into bolvexa: its tables (those the catalogue does
               not know too), and the views, procedures, functions and events a drop kept there.
               A table of the catalogue the copy lacks is made with its demo rows. The tables
               bolvexa holds at that moment go into a new copy where they hold anything but demo
               rows (named on standard output). All at once or not at all; the account stays.

Connection options, as MariaDB's own clients take them (before or after the command):
  -u NAME, --user=NAME    The account to connect as (default: the login name of whoever runs
                          the tool; Debian's server lets root in through the socket as root).
  -p, --password          Ask for that account's password: on the terminal without echo, or as
                          the first line of standard input (before the line of the account
                          password of create). Never given on the command line.
  -S PATH, --socket=PATH  The server's Unix socket.
  -h HOST, --host=HOST    The server's host; "localhost" or none means the socket.
  -P PORT, --port=PORT    The server's TCP port, with --host.
  --defaults-file=FILE    Read this option file only.
  --no-defaults           Read no option file.
The tool reads the option files MariaDB's clients read (/etc/my.cnf, /etc/mysql/my.cnf with
what it includes, ~/.my.cnf; groups [client], [client-server], [client-mariadb]) for user,
password, host, port and socket; the command line wins over them. The socket is taken from -S,
then MYSQL_UNIX_PORT, then the option files, then the client library's default
(/run/mysqld/mysqld.sock). The connection's character set (cp1250) and initial database are the
tool's own and are never taken from an option file.

Exit status: 0 when the command succeeded (for verify: when the database matches), 1 when it
failed, 2 for a wrong command line. Errors go to standard error.
)";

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
        } else if (error.errorNumber() == CR_CONNECTION_ERROR || error.errorNumber() == CR_CONN_HOST_ERROR ||
                   error.errorNumber() == CR_UNKNOWN_HOST) {
            advice = "Is the server running? Name its socket with --socket/-S (or MYSQL_UNIX_PORT), or its host "
                     "and port with --host/-h and --port/-P.";
        } else {
            advice = "Check the connection options (--user/-u, --password/-p, --socket/-S, --host/-h, --port/-P) "
                     "and the option files.";
        }
        throw DatabaseError("Cannot connect to the database server as " + user +
                                (settings.password.empty() ? " without a password " : " with a password ") + where +
                                ": " + error.what() + "\n" + advice,
                            error.errorNumber());
    }
}

// A note for whoever gives the account a password outside ASCII: other clients must send the same bytes.
void noteWindows1250(const Secret& password) {
    const auto view = password.view();
    if (std::any_of(view.begin(), view.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        std::cerr
            << "Note: the password holds a character outside ASCII. The server stores it as its Windows-1250 "
               "bytes, as the invoicing application sends it; another client logs in with it only if it sends "
               "those bytes (from a UTF-8 terminal: convert the password with iconv -t CP1250, see the README).\n";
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

int run(const std::vector<std::string_view>& arguments);

} // namespace

int main(int argc, char** argv) {
    occupyClosedStandardFiles();
    // Typed text is read in the terminal's character set.
    std::setlocale(LC_CTYPE, "");
    const int status = run(std::vector<std::string_view>(argv + 1, argv + argc));
    // Output that could not be written is a failure, whatever the command made of it.
    if (!std::cout.flush()) {
        std::cerr << "bolvexa-create-cli: the output could not be written\n";
        return status == kUsage ? kUsage : kFailed;
    }
    return status;
}

namespace {

// The value of an option given as "--name=VALUE", "-xVALUE" or "-x VALUE" / "--name VALUE"; nothing when the word is
// not that option. Raises std::invalid_argument naming the option when its value is missing.
std::optional<std::string> optionValue(const std::vector<std::string_view>& words, std::size_t& at,
                                       std::string_view longName, std::string_view shortName) {
    const std::string_view word = words[at];
    const std::string withEquals = std::string(longName) + "=";
    if (word.starts_with(withEquals)) {
        return std::string(word.substr(withEquals.size()));
    }
    if (!shortName.empty() && word.starts_with(shortName) && word.size() > shortName.size()) {
        return std::string(word.substr(shortName.size()));
    }
    if (word == longName || (!shortName.empty() && word == shortName)) {
        if (at + 1 >= words.size()) {
            throw std::invalid_argument("option '" + std::string(word) + "' needs a value");
        }
        return std::string(words[++at]);
    }
    return std::nullopt;
}

int run(const std::vector<std::string_view>& arguments) {
    for (const auto argument : arguments) {
        if (argument == "--help") {
            std::cout << kHelp;
            return 0;
        }
        if (argument == "--version") {
            return printVersion();
        }
    }
    ClientArguments client;
    std::optional<std::string_view> command;
    std::vector<std::string_view> commandOptions;
    try {
        for (std::size_t at = 0; at < arguments.size(); ++at) {
            const std::string_view word = arguments[at];
            if (word == "-p" || word == "--password") {
                client.askPassword = true;
            } else if (word.starts_with("--password=") || (word.starts_with("-p") && word.size() > 2)) {
                return usageError("'" + std::string(word.substr(0, word.starts_with("--") ? 11 : 2)) +
                                  "' takes no value: a password is never given on the command line; -p asks for it, "
                                  "or an option file holds it");
            } else if (word == "--no-defaults") {
                client.noDefaults = true;
            } else if (auto file = optionValue(arguments, at, "--defaults-file", "")) {
                client.defaultsFile = std::move(file);
            } else if (auto user = optionValue(arguments, at, "--user", "-u")) {
                client.user = std::move(user);
            } else if (auto host = optionValue(arguments, at, "--host", "-h")) {
                client.host = std::move(host);
            } else if (auto socket = optionValue(arguments, at, "--socket", "-S")) {
                client.socket = std::move(socket);
            } else if (auto port = optionValue(arguments, at, "--port", "-P")) {
                unsigned number = 0;
                const auto [end, failure] = std::from_chars(port->data(), port->data() + port->size(), number);
                if (failure != std::errc() || end != port->data() + port->size() || number == 0 || number > 65535) {
                    return usageError("'" + *port + "' is no port number");
                }
                client.port = number;
            } else if (!command && !word.starts_with("-")) {
                command = word;
            } else if (command) {
                commandOptions.push_back(word);
            } else {
                return usageError("unknown option '" + std::string(word) + "'");
            }
        }
    } catch (const std::invalid_argument& error) {
        return usageError(error.what());
    }
    if (!command) {
        return usageError("a command is missing");
    }
    // The first word after the command that it does not take (or takes twice), if any.
    const auto firstUnexpected =
        [&commandOptions](std::vector<std::string_view> allowed) -> std::optional<std::string_view> {
        for (const auto option : commandOptions) {
            const auto match = std::find(allowed.begin(), allowed.end(), option);
            if (match == allowed.end()) {
                return option;
            }
            allowed.erase(match);
        }
        return std::nullopt;
    };
    const auto given = [&commandOptions](std::string_view option) {
        return std::find(commandOptions.begin(), commandOptions.end(), option) != commandOptions.end();
    };
    const std::vector<std::string_view> allowed = *command == "create" ? std::vector<std::string_view>{"--replace-data"}
                                                  : *command == "drop"
                                                      ? std::vector<std::string_view>{"--yes", "--discard-records"}
                                                      : std::vector<std::string_view>{};
    if (*command != "sql" && *command != "create" && *command != "verify" && *command != "drop" &&
        *command != "copies" && *command != "restore") {
        return usageError("unknown command '" + std::string(*command) + "'");
    }
    if (*command == "restore") {
        if (commandOptions.size() != 1 || commandOptions.front().starts_with("-")) {
            return usageError("restore takes the name of one copy ('bolvexa-create-cli copies' lists them)");
        }
        return restore(client, std::string(commandOptions.front()));
    }
    if (const auto wrong = firstUnexpected(allowed)) {
        return usageError("unexpected argument '" + std::string(*wrong) + "' after " + std::string(*command));
    }
    if (*command == "sql") {
        return printStatements();
    }
    if (*command == "create") {
        return create(client, given("--replace-data"));
    }
    if (*command == "verify") {
        return verify(client);
    }
    if (*command == "copies") {
        return listCopies(client);
    }
    return drop(client, given("--yes"), given("--discard-records"));
}

} // namespace
