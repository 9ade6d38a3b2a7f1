// bolvexa-create-cli: the window's create run, drop action and statement texts, for a machine without a desktop and
// for scripts, and a check of what a create run left behind.

#include "cli/terminal.h"
#include "provisioning/create_run.h"
#include "provisioning/error_message.h"
#include "provisioning/installation_check.h"
#include "provisioning/statement_texts.h"
#include "provisioning/windows1250.h"

#include <cerrno>
#include <clocale>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace bolvexa;

constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr std::string_view kHelp = R"(Usage: bolvexa-create-cli COMMAND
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
               stops with status 1, changing nothing; with --replace-data it first moves those
               tables whole into a new database bolvexa_mentes_DATE_TIME, names it, and goes on.
  verify       Report, table by table, whether bolvexa holds exactly the tables, columns, types,
               defaults, collations, engine, keys and demo rows that the create run makes, with
               its default character set and collation; other rows are counted only. Triggers,
               routines and events are listed as extra. Changes nothing.
  drop [--yes] Drop the whole database bolvexa with all its data, after "yes" on standard input
               unless --yes is given. The account stays.

The tool connects to the local server through the client library's default socket, or the one
named by MYSQL_UNIX_PORT, with an empty user name (the login name of whoever runs it) and no
password: run it as root, or as a login with an account that may grant privileges.

Exit status: 0 when the command succeeded (for verify: when the database matches), 1 when it
failed, 2 for a wrong command line. Errors go to standard error.
)";

// The error as the window shows it; where the client library could not be loaded, the loader's own reasons follow.
void printError(const std::exception& error, const Connection& connection) {
    std::cerr << withFullStop(error.what()) << '\n';
    const std::string& reasons = connection.library().loadFailures();
    if (connection.library().loadedFile().empty() && !reasons.empty()) {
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
    const StatementPlan plan = createRunPlan("'********'");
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
        std::cerr << "  " << table.name << ": " << table.rows << (table.rows == 1 ? " row\n" : " rows\n");
    }
    std::cerr << "The run would empty these tables; the " << data.rows()
              << " rows cannot be restored in bolvexa afterwards.\n";
}

int create(bool replaceData) {
    Connection connection;
    int lastStep = 0;
    try {
        // Asked before the connection opens: a password typed slowly must not outlast the server's wait_timeout.
        const std::optional<Secret> password = cli::askPassword();
        if (!password) {
            std::cerr << "Nothing was sent.\n";
            return kFailed;
        }
        const bool done = runCreate(
            connection, *password,
            [&lastStep](const sql::TableStep& step) {
                std::cerr << step.progressText << '\n';
                lastStep = step.number;
            },
            [replaceData](const ExistingData& data) {
                printExistingData(data);
                if (replaceData) {
                    std::cerr << "They are moved whole into the new database " << data.copyDatabase
                              << " first and kept there.\n";
                }
                return replaceData;
            });
        if (!done) {
            std::cerr << "Nothing was changed. Run 'bolvexa-create-cli create --replace-data' to keep these tables "
                         "in a new database and create bolvexa anew.\n";
            return kFailed;
        }
        return 0;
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

int verify() {
    Connection connection;
    try {
        const InstallationReport report = checkInstallation(connection);
        printReport(report, std::cout);
        return report.matches() ? 0 : kFailed;
    } catch (const std::exception& error) {
        printError(error, connection);
        return kFailed;
    }
}

int drop(bool confirmed) {
    Connection connection;
    try {
        if (!confirmed && !cli::confirm("This drops the database bolvexa with all its tables and data; it cannot be "
                                        "undone. Type yes to drop it: ")) {
            std::cerr << "Nothing was dropped.\n";
            return kFailed;
        }
        dropDatabase(connection);
        return 0;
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
    if (arguments.empty()) {
        return usageError("a command is missing");
    }
    const std::string_view command = arguments.front();
    const std::vector<std::string_view> options(arguments.begin() + 1, arguments.end());
    const bool yes = options.size() == 1 && options.front() == "--yes";
    if (command == "sql" && options.empty()) {
        return printStatements();
    }
    if (command == "create" && (options.empty() || (options.size() == 1 && options.front() == "--replace-data"))) {
        return create(!options.empty());
    }
    if (command == "verify" && options.empty()) {
        return verify();
    }
    if (command == "drop" && (options.empty() || yes)) {
        return drop(yes);
    }
    if (command == "sql" || command == "create" || command == "verify" || command == "drop") {
        // The first word that is not taken: --yes once after drop is.
        const bool yesTaken = command == "drop" && options.front() == "--yes";
        const std::string_view wrong = yesTaken ? options.at(1) : options.front();
        return usageError("unexpected argument '" + std::string(wrong) + "' after " + std::string(command));
    }
    return usageError("unknown command '" + std::string(command) + "'");
}

} // namespace
