// The commands of bolvexa-create-cli over the provisioning library, and what they print. Those that reach the server
// share one way to connect and one way to print an error.

#include "cli/commands.h"

#include "cli/installation_report.h"
#include "cli/option_files.h"
#include "cli/terminal.h"
#include "provisioning/actions/create_run.h"
#include "provisioning/actions/drop_database.h"
#include "provisioning/actions/installation_check.h"
#include "provisioning/actions/restore.h"
#include "provisioning/bytes/windows1250.h"
#include "provisioning/connection/connection.h"
#include "provisioning/connection/database_error.h"
#include "provisioning/connection/error_text.h"
#include "provisioning/guards/login_check.h"
#include "provisioning/guards/wait_reports.h"
#include "provisioning/move/office_records.h"
#include "provisioning/texts/error_message.h"
#include "provisioning/texts/sanitiser.h"
#include "provisioning/texts/statement.h"
#include "provisioning/texts/statement_texts.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace bolvexa::cli {

namespace {

// The error as the window shows it; where the client library could not be loaded, the loader's own reasons follow.
void printError(const std::exception& error, const std::optional<Connection>& connection) {
    std::cerr << withFullStop(error.what()) << '\n';
    // The connection is still empty when reading the settings threw, for example because no
    // password was given for -p. There is no library object to ask for reasons then, and the
    // message alone is printed.
    if (!connection) {
        return;
    }
    const std::string& reasons = connection->library().loadFailures();
    // The reasons are printed only where no library file was loaded. After a refused login a file
    // is loaded, so whatever earlier tries left in the reasons stays out of the output.
    if (connection->library().loadedFile().empty() && !reasons.empty()) {
        std::cerr << reasons;
    }
}

// Takes the plan of a fresh run and prints it without opening a connection, so it does not go
// through runConnected. The masked text stands in the plan where the hash would be, and no
// password has to be asked.
int printStatements() {
    const StatementPlan plan = freshRunStatements(quotedLiteral("********"));
    // The total is taken before the loop because every heading names it: a plan of three
    // statements is headed 1 of 3, 2 of 3 and 3 of 3.
    const std::size_t count = plan.statements().size();
    // A comment line, as the mariadb client takes it, that says which run the statements are.
    std::cout << "-- The create run on a fresh MariaDB server (no database bolvexa yet, no password-validation "
                 "plugin), the password as its hash ('********'); its reads and session settings are left out.\n";
    std::size_t number = 0;
    for (const auto& statement : plan.statements()) {
        std::cout << "-- Statement " << ++number << " of " << count << '\n';
        // The plan holds its statements as Windows-1250 bytes, so the accented letters have to be
        // converted before they are shown.
        std::string text = fromWindows1250(statement.text.bytes());
        // Removes every carriage return, so a CR LF pair is left as a single line feed.
        std::erase(text, '\r');
        std::cout << text;
    }
    // The flush brings a late write error to light, such as a full disk, and turns it into a
    // failing status. Otherwise a script could take a cut-off list for the whole one.
    return std::cout.flush() ? 0 : kFailed;
}

// The records a create run would clear, a line per table.
void printExistingData(const ExistingData& data) {
    // The warning goes to standard error, which keeps standard output for the names of the tables
    // that were really kept.
    std::cerr << "The database bolvexa holds records of its own (not the demo rows) in the tables the create run "
                 "clears:\n";
    for (const auto& table : data.tables) {
        // With moreThan set, the number is a lower bound, so the singular is used only for an
        // exact 1: that gives "1 row", while a bound of 1 gives "more than 1 rows".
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
    // Where the look at the rows stopped early, the heading gives the reason and admits that
    // demo-only tables may be among those kept. Both headings end in a colon without a line end,
    // because the names follow on the same line.
    std::cout << (kept.notAllLookedAt()
                      ? "Kept the earlier tables in the database " + kept.database + " (" +
                            lookStopText(kept.lookStopped, kept.lookRefusal) + ", so some may hold only demo rows):"
                      : "Kept the tables with records other than the demo rows in the database " + kept.database + ":");
    for (const auto& table : kept.tables) {
        std::cout << ' ' << shownFromServer(table);
    }
    std::cout << '\n';
}

// The settings of the connection: the command line, then (for the socket) MYSQL_UNIX_PORT, then the option files.
// The password of -p is asked here, before anything else is read from standard input.
ConnectionSettings connectionSettings(const ClientArguments& arguments) {
    // Stays without values under noDefaults, so each lookup below falls through to its next
    // source.
    OptionFileSettings files;
    if (!arguments.noDefaults) {
        files =
            arguments.defaultsFile ? readDefaultsFile(*arguments.defaultsFile) : readOptionFiles(defaultOptionFiles());
    }
    // A warning about an option file does not stop the command; the settings that could be read
    // are still used.
    for (const auto& warning : files.warnings) {
        std::cerr << "bolvexa-create-cli: " << warning << '\n';
    }
    ConnectionSettings settings;
    // The nested value_or calls set the order of precedence: an option on the command line, then
    // the option files, then an empty text. Only the presence of a value counts, so an option that
    // is present but empty still wins over the files.
    settings.user = arguments.user.value_or(files.user.value_or(""));
    settings.host = arguments.host.value_or(files.host.value_or(""));
    // With no port from either source, the default that ConnectionSettings starts with is kept.
    settings.port = arguments.port.value_or(files.port.value_or(settings.port));
    // The option files of a distribution name a socket of their own; a socket the caller named in the environment
    // wins over them, as it does for the window.
    const char* environmentSocket = std::getenv("MYSQL_UNIX_PORT");
    // A variable that is set but empty counts as not set. With no socket option,
    // MYSQL_UNIX_PORT="" therefore falls through to the option files, and /tmp/a.sock would be
    // taken before them.
    settings.socket = arguments.socket.value_or(environmentSocket != nullptr && *environmentSocket != '\0'
                                                    ? std::string(environmentSocket)
                                                    : files.socket.value_or(""));
    // A password asked for with -p replaces the one from the option files, which is looked at only
    // where -p is absent. The question names the user, so settings.user must be filled in before
    // this point.
    if (arguments.askPassword) {
        const std::optional<Secret> password =
            askServerPassword("Enter password of " + (settings.user.empty() ? "your account" : settings.user) + ": ");
        // No answer ends the command here instead of going on without a password, which would try
        // another login than the one asked for.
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
        // The list is left open at its last dash, and the sentence returned below becomes that
        // last item. For root or a named user the list is skipped and the sentence stands alone.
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
    // The name is worked out before the attempt to open, so that it is at hand for the message
    // when opening fails.
    const std::string user = accountName(connection);
    try {
        connection.open();
    } catch (const DatabaseError& error) {
        // Without a loaded client library no server was contacted, and advice about sockets or
        // accounts would mislead. The error goes on unchanged, and printError adds the loader's
        // reasons to it.
        if (connection.library().loadedFile().empty()) {
            throw;
        }
        const bool socket = settings.host.empty() || settings.host == "localhost";
        // With host and socket both empty this names the default socket; a host db1 with port 3306
        // gives "at db1, port 3306".
        const std::string where =
            socket ? "through the socket " + (settings.socket.empty() ? std::string("/run/mysqld/mysqld.sock (the "
                                                                                    "client library's default)")
                                                                      : settings.socket)
                   : "at " + settings.host + ", port " + std::to_string(settings.port);
        std::string advice;
        // A refused login means that a server did answer, so the advice is about accounts. The
        // next case is about finding the server, and any other failure gets the general list of
        // options.
        if (refusesLogin(error)) {
            advice = "The database server runs but does not let " + user + " in. " + waysOn(settings);
        } else if (error.kind() == ErrorKind::noServerAnswered) {
            advice = "Is the server running? Name its socket with --socket/-S (or MYSQL_UNIX_PORT), or its host "
                     "and port with --host/-h and --port/-P.";
        } else {
            advice = "Check the connection options (--user/-u, --password/-p, --socket/-S, --host/-h, --port/-P) "
                     "and the option files.";
        }
        // The new error carries the server's reason within its text, but no longer its ErrorKind.
        // Code further out can print it but not tell the cases apart, so the choice of advice has
        // to be made here.
        throw std::runtime_error("Cannot connect to the database server as " + user +
                                 (settings.password.empty() ? " without a password " : " with a password ") + where +
                                 ": " + error.what() + "\n" + advice);
    }
}

// A note for whoever gives the account a password outside ASCII: other clients must send the same bytes.
void noteWindows1250(const Secret& password) {
    const auto view = password.view();
    // The cast matters where char is signed: the byte 0xE1 would then be -31 and fail the
    // comparison, while as unsigned char it is 225 and is found.
    if (std::any_of(view.begin(), view.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        std::cerr << "Note: the password holds a character outside ASCII. The server stores it as its Windows-1250 "
                     "bytes, as the invoicing application sends it; another client logs in with it only if it sends "
                     "those bytes (from a UTF-8 terminal: convert the password with iconv -f UTF-8 -t CP1250, as "
                     "docs/safety.md in the project's source shows).\n";
    }
}

// A closing line for whoever watches a terminal; a script reading standard output gets nothing extra.
void sayDoneOnTerminal(std::string_view line) {
    // isatty gives 1 for a terminal and 0 for a pipe, a file or an error, so the line is left out
    // in each of those cases.
    if (isatty(STDOUT_FILENO) == 1) {
        // A failed write leaves its mark on the stream, so the caller's own flush still reports it
        // in the status.
        std::cout << line << '\n' << std::flush;
    }
}

// A command's work on an open connection, and what it may do before the connection opens.
struct ConnectedWork {
    // Runs once the settings are read, before the connection opens (a question for whoever runs the tool); a status
    // it returns ends the command there, with nothing sent.
    std::function<std::optional<int>()> beforeConnecting = [] { return std::nullopt; };
    // The command's work; its status is the command's.
    std::function<int(Connection&)> work;
    // What is said after the error where the command failed.
    std::function<void()> afterError = [] {};
};

// Connects with the command line's settings and runs the command's work; any error is printed the one way the tool
// prints errors, and the command fails.
int runConnected(const ClientArguments& arguments, const ConnectedWork& command) {
    // Declared outside the try block so that the handler can still ask it for the library's load
    // failures. It stays empty if the settings throw.
    std::optional<Connection> connection;
    try {
        // The server password of -p is read while the settings are built, so its question comes
        // before any that beforeConnecting asks. Input that answers both must keep that order.
        connection.emplace(connectionSettings(arguments));
        // The test is whether a status is there, not what its value is: a returned 0 would end the
        // command here just as kFailed does, and only nullopt lets it go on.
        if (const std::optional<int> status = command.beforeConnecting()) {
            return *status;
        }
        // Throws when the connection cannot be opened, so the work below starts only on an open
        // one.
        connect(*connection);
        // A failing status returned by the work is no error: it goes straight to the caller, and
        // afterError is not called. A command that fails this way has to print its own
        // explanation.
        return command.work(*connection);
    } catch (const std::exception& error) {
        printError(error, connection);
        // Comes after the message, also for errors raised before the connection opened, so it must
        // not count on the work having started.
        command.afterError();
        return kFailed;
    }
}

// The callbacks below share lastStep and password by reference. Both live in this call, which
// holds because runConnected has made its last callback by the time it returns.
int create(const ClientArguments& arguments, bool replaceData) {
    // Zero stands for no table done yet. The progress callback raises it, and afterError reads it
    // to say how far the run came.
    int lastStep = 0;
    std::optional<Secret> password;
    return runConnected(
        arguments,
        {.beforeConnecting = [&password]() -> std::optional<int> {
             // Asked before the connection opens: a password typed slowly must not outlast the server's
             // wait_timeout.
             password = askPassword();
             // Returning a status here keeps the work from running, which is what lets it use the
             // password without testing for a value.
             if (!password) {
                 std::cerr << "Nothing was sent.\n";
                 return kFailed;
             }
             noteWindows1250(*password);
             return std::nullopt;
         },
         .work =
             [&](Connection& connection) {
                 // Filled by runCreate through the pointer passed last, and printed once the run
                 // has succeeded.
                 KeptRecords kept;
                 // The run takes two callbacks: one is told of each table step, the other decides
                 // whether existing records may be moved away. When the second refuses, the run
                 // comes back with false instead of an error.
                 const bool done = runCreate(
                     connection, *password,
                     [&lastStep](const sql::TableStep& step) {
                         std::cerr << step.progressText << '\n';
                         // Kept for afterError: if an error follows step 3, the closing line says
                         // that the run stopped after table step 3.
                         lastStep = step.number;
                     },
                     [replaceData](const ExistingData& data) {
                         // The tables are listed whether or not the run goes on, so with
                         // --replace-data the user also sees what is about to be moved.
                         printExistingData(data);
                         if (replaceData) {
                             std::cerr << "With --replace-data the run goes on: they will be moved whole into a new "
                                          "database ("
                                       << data.copyDatabase << ") and kept there.\n";
                         }
                         return replaceData;
                     },
                     &kept);
                 if (!done) {
                     std::cerr << "Nothing was changed. Run 'bolvexa-create-cli create --replace-data' to keep these "
                                  "tables in a new database and create bolvexa anew.\n";
                     // Returned as a status and not thrown, so the line about where the run
                     // stopped is not added to a run that changed nothing.
                     return kFailed;
                 }
                 // The account is bound to localhost, so a run against another machine cannot try
                 // its login from here. The note leaves the status as it is, since the run itself
                 // succeeded.
                 if (!accountLoginIsTried(connection.settings())) {
                     std::cerr << "Note: the login as bolvexa@localhost was not tried: the run went to the server at "
                               << connection.settings().host
                               << ", and bolvexa@localhost logs in only from that machine itself. Try it there: "
                                  "mariadb -u bolvexa -p\n";
                 }
                 printKept(kept);
                 sayDoneOnTerminal("The database bolvexa is ready: every table was created and checked.");
                 // A failing status at this point means that the output could not be written; the
                 // database has been created all the same.
                 return std::cout.flush() ? 0 : kFailed;
             },
         .afterError =
             [&lastStep] {
                 // This also covers an error before any statement was sent, such as a refused
                 // login or unreadable settings.
                 if (lastStep == 0) {
                     std::cerr << "The run stopped before any table was done.\n";
                 } else {
                     // The number can equal the total when the error comes after the last table,
                     // for instance in the checks that follow.
                     std::cerr << "The run stopped after table step " << lastStep << " of " << sql::tableSteps().size()
                               << ".\n";
                 }
             }});
}

int verify(const ClientArguments& arguments) {
    const auto work = [](Connection& connection) {
        const InstallationReport report = verifyInstallation(connection);
        printReport(report, std::cout);
        // Differences are a result and not an error: the report has been printed in full, and the
        // status alone tells a script that the installation does not match.
        return report.matches() ? 0 : kFailed;
    };
    // Only the work is named, so the other two callbacks keep their defaults that do nothing, and
    // runConnected can call them without testing for an empty function.
    return runConnected(arguments, {.work = work});
}

int drop(const ClientArguments& arguments, bool confirmed, bool discardRecords) {
    return runConnected(
        arguments,
        {.beforeConnecting = [confirmed, discardRecords]() -> std::optional<int> {
             // With --yes the right side is not evaluated, so nothing is asked or read from
             // standard input. The question's text depends on discardRecords because the two forms
             // differ in what can be got back.
             if (!confirmed &&
                 !confirm(discardRecords
                              ? "This drops the database bolvexa with all its tables and records; nothing is kept "
                                "and it cannot be undone. Type yes to drop it: "
                              : "This drops the database bolvexa; tables with records other than the demo rows "
                                "are first moved into a new database bolvexa_mentes_DATE_TIME_SESSION and kept there. "
                                "Type yes to drop it: ")) {
                 // A refusal counts as a failure, so a script does not go on as if the database
                 // were gone.
                 std::cerr << "Nothing was dropped.\n";
                 return kFailed;
             }
             return std::nullopt;
         },
         .work =
             [discardRecords](Connection& connection) {
                 // The drop finishes before its result is printed; an error in it goes to
                 // runConnected, and no closing line claims success.
                 printKept(dropDatabase(connection, discardRecords));
                 if (discardRecords) {
                     // Written to a pipe or file as well, unlike the closing line of the other
                     // branch, so a script's log also records that nothing was kept.
                     std::cout << "Dropped the database bolvexa with its records; nothing was kept.\n";
                 } else {
                     sayDoneOnTerminal("The database bolvexa was dropped; the account bolvexa@localhost stays.");
                 }
                 return std::cout.flush() ? 0 : kFailed;
             }});
}

int listCopies(const ClientArguments& arguments) {
    const auto work = [](Connection& connection) {
        const std::vector<KeptCopy> copies = keptCopies(connection);
        // Having no copies is a normal answer: the loop below has nothing to do and the status is
        // still 0.
        if (copies.empty()) {
            std::cout << "There are no copies of the database bolvexa.\n";
        }
        for (const auto& copy : copies) {
            std::cout << copy.database << (copy.made.empty() ? "" : " (made " + copy.made + ")") << ":\n";
            for (const auto& table : copy.tables) {
                // The row count is a text and may hold words in place of a number. A digit in it
                // is the sign that a unit can follow.
                const bool counted = table.rows.find_first_of("0123456789") != std::string::npos;
                // "1" gives " row"; "25" and "more than 1000" give " rows"; a text without digits
                // is printed as it stands.
                std::cout << "  " << shownFromServer(table.name) << ": " << table.rows
                          << (!counted            ? "\n"
                              : table.rows == "1" ? " row\n"
                                                  : " rows\n");
            }
        }
        return std::cout.flush() ? 0 : kFailed;
    };
    return runConnected(arguments, {.work = work});
}

int restore(const ClientArguments& arguments, const std::string& copy, bool definersGranted) {
    // The copy's name is held by reference and belongs to the caller's invocation, which outlasts
    // runConnected.
    const auto work = [&copy, definersGranted](Connection& connection) {
        // What is printed is not the restored copy but the tables bolvexa held until now, where
        // they had to be kept in a new copy.
        printKept(restoreCopy(connection, copy, definersGranted));
        sayDoneOnTerminal("The database bolvexa holds what the copy " + copy + " held.");
        return std::cout.flush() ? 0 : kFailed;
    };
    return runConnected(arguments, {.work = work});
}

// Each entry ties a command's name, options and help to the function that runs it. The spelling
// passed to given must match the one in the entry's options: a mistyped one still compiles and
// simply reads as not given.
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
               bolvexa_mentes_DATE_TIME_SESSION once no session writes to them any more, and
               the ones holding anything but demo rows are kept there, named on standard
               output.)",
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
               a new database bolvexa_mentes_DATE_TIME_SESSION, named on standard output, and
               kept there; with --discard-records everything is dropped and nothing is kept.
               The account stays.)",
     .run =
         [](const Invocation& invocation) {
             // Both arguments are bool, so swapping them would compile, and --yes alone would then
             // discard the records while still asking the question.
             return drop(invocation.client, invocation.given("--yes"), invocation.given("--discard-records"));
         }},
    {.name = "copies",
     .help = R"(List the copies bolvexa_mentes_DATE_TIME_SESSION that create and drop keep:
               each with when it was made and its tables with their row counts ("more than
               1000" where the engine counts row by row). Changes nothing.)",
     .run = [](const Invocation& invocation) { return listCopies(invocation.client); }},
    {.name = "restore",
     .options = {"--yes"},
     .operand = "COPY",
     .wrongOperand = "restore takes the name of one copy ('bolvexa-create-cli copies' lists them)",
     .help = R"(Put what the copy holds back into bolvexa: its tables (those the catalogue does
               not know too), and the views, procedures, functions and events a drop kept there.
               A table of the catalogue the copy lacks is made with its demo rows. The tables
               bolvexa holds at that moment go into a new copy where they hold anything but demo
               rows (named on standard output). The tables move all at once; one the server
               cannot open stays in the copy, named, and the rest come back. The account stays.
               Whoever may write the copy may have changed what it keeps: a kept definition is
               sent only where it is a CREATE of the kind and name kept beside it; any other is
               named and stays in the copy (exit status 1). Definitions that would run with the
               rights of a definer other than the one the drop found, or of one with rights
               beyond bolvexa, are named before anything changes, and made only with --yes.)",
     .run =
         [](const Invocation& invocation) {
             // Here --yes answers no question, as restore asks none: it is the consent to make
             // definitions that run with another definer's rights.
             return restore(invocation.client, invocation.operand, invocation.given("--yes"));
         }},
};

} // namespace

bool Invocation::given(std::string_view option) const {
    // Compares whole texts, so a shortened form such as "--ye" does not count as "--yes".
    return std::ranges::find(options, option) != options.end();
}

std::span<const Command> commands() {
    // The span points into an array that lasts as long as the program, so callers may keep it
    // without a copy.
    return kCommands;
}

} // namespace bolvexa::cli
