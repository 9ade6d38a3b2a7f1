// The create-run benchmark: the provisioning library's create run against the mariadb command-line client sending
// the same statement texts to the same server.
//
//   bolvexa_create_bench run
//       One create run through the provisioning library, as the tool makes it, then exit.
//   bolvexa_create_bench look ROUNDS
//       Times the create run's read-only look at an earlier installation's records ROUNDS times on one connection and
//       prints look_ms=MEDIAN and look_rows=what it found (rows of the application's own, "+" where only a lower
//       bound is known).
//   bolvexa_create_bench script FILE
//       Writes the create run's statements, in Windows-1250, as a script for the mariadb command-line client.
//   bolvexa_create_bench compare ROUNDS SCRIPT LOG_DIR LABEL CLIENT [ARGUMENT...] [-- LABEL CLIENT [ARGUMENT...]]...
//       Times, round after round and side after side, "run" as a process of its own (the side labelled "tool") and
//       each labelled client command (given SCRIPT on its standard input), the application database dropped before
//       every run. Each time holds process start, client library, connect and all statements, on every side. A
//       first, untimed run of each side goes with the server's general log written to LOG_DIR, to check what each
//       side sends the server. Prints key=value lines: medians, fastest runs, medians of the ratios tool/client.
//   bolvexa_create_bench office
//       On an installation made by the tool, another session holds the customers' table (an open transaction that
//       read it) while the tool's drop waits its whole bound for it; meanwhile a third session, the office, reads a
//       table nobody holds, again and again. Prints office_max_ms=the longest of those reads, office_reads=how many,
//       and office_drop_ms=how long the drop took to give up.
//   bolvexa_create_bench tables COUNT
//       On an installation made by the tool, COUNT tables of the office's (a row each) beside the catalogue's; the
//       tool's drop keeps them in a copy and the restore brings them back, while an office session reads one of them
//       again and again. Prints tables_count=COUNT, tables_drop_max_ms and tables_restore_max_ms (the longest of those
//       reads during each action, 0 where the action was refused before it touched anything) and
//       tables_refused=1 where the drop refused.
//
// Each process reaches the server the tool's way: through the client library's default socket, MYSQL_UNIX_PORT.

#include "provisioning/actions/create_run.h"
#include "provisioning/actions/drop_database.h"
#include "provisioning/actions/restore.h"
#include "provisioning/bytes/secret.h"
#include "provisioning/connection/database_error.h"
#include "provisioning/move/earlier_records.h"
#include "provisioning/texts/statement.h"
#include "provisioning/texts/statement_texts.h"
#include "tests/support/general_log.h"
#include "tests/support/process.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace bolvexa;

// The account password of every benchmark run. It enters the statements the same way on both sides: as the literal
// of its hash, as the run writes it (on MySQL its caching_sha2_password hash, which MySQL logs as it came).
constexpr std::string_view kPassword = "Bench-jelszo-7";

// The client script's statement delimiter; no statement text holds it.
constexpr std::string_view kDelimiter = "$$";

// The driver's own statements carry this mark, so that the general log tells them from the measured ones.
constexpr std::string_view kDriverMark = "/*bench*/ ";

int runOnce() {
    Connection connection;
    runCreate(connection, Secret(std::string(kPassword)), {});
    return 0;
}

int lookRounds(int rounds) {
    Connection connection;
    connection.open();
    std::vector<double> times;
    ExistingData found;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        found = lookAtExistingData(connection);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::cout << "look_ms=" << times.at(times.size() / 2) << '\n';
    std::cout << "look_rows=" << found.rows() << (found.moreThan() ? "+" : "") << '\n';
    return 0;
}

// The longest of the office's reads of the table while the action runs on a thread of its own. A read waits while
// the action's statement holds the table, whether it then finds it or not.
double longestOfficeRead(const std::string& table, const std::function<void()>& action) {
    Connection office;
    office.open();
    std::atomic<bool> running{true};
    std::thread worker([&] {
        action();
        running = false;
    });
    double longest = 0;
    while (running) {
        const auto start = std::chrono::steady_clock::now();
        try {
            office.select(statementText("SELECT COUNT(*) FROM bolvexa." + table));
        } catch (const DatabaseError&) {
            // Moved away, or not back yet: the time it waited for the move counts all the same.
        }
        longest = std::max(longest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    worker.join();
    return longest;
}

int officeTables(int count) {
    Connection admin;
    for (int i = 0; i < count; ++i) {
        admin.execute(statementText("CREATE TABLE bolvexa.iroda_" + std::to_string(i) + " (x INT)"));
        admin.execute(statementText("INSERT INTO bolvexa.iroda_" + std::to_string(i) + " VALUES (1)"));
    }
    const std::string read = count > 0 ? "iroda_0" : "vevo";
    bool refused = false;
    KeptRecords kept;
    const double dropMs = longestOfficeRead(read, [&] {
        try {
            Connection connection;
            kept = dropDatabase(connection);
        } catch (const DatabaseError&) {
            refused = true;
        }
    });
    double restoreMs = 0;
    if (!refused && !kept.empty()) {
        restoreMs = longestOfficeRead(read, [&] {
            Connection connection;
            restoreCopy(connection, kept.database);
        });
    }
    std::cout << "tables_count=" << count << "\ntables_drop_max_ms=" << (refused ? 0 : dropMs)
              << "\ntables_restore_max_ms=" << restoreMs << "\ntables_refused=" << (refused ? 1 : 0) << '\n';
    return 0;
}

int officeDuringAWait() {
    Connection holder;
    holder.execute(statementText("START TRANSACTION"));
    holder.execute(statementText("SELECT COUNT(*) FROM bolvexa.vevo"));
    Connection office;
    office.open();
    std::atomic<bool> waiting{true};
    double dropMs = 0;
    std::thread drop([&] {
        const auto start = std::chrono::steady_clock::now();
        try {
            Connection connection;
            dropDatabase(connection);
        } catch (const std::exception&) {
            // Expected: the drop gives up at its bound and puts everything back.
        }
        dropMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        waiting = false;
    });
    double longest = 0;
    unsigned reads = 0;
    while (waiting) {
        const auto start = std::chrono::steady_clock::now();
        office.select(statementText("SELECT COUNT(*) FROM bolvexa.cikk"));
        longest = std::max(longest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        ++reads;
    }
    drop.join();
    holder.execute(statementText("COMMIT"));
    std::cout << "office_max_ms=" << longest << "\noffice_reads=" << reads << "\noffice_drop_ms=" << dropMs << '\n';
    return 0;
}

std::vector<std::string> loggedStatements(const std::string& path);

// The client's script: exactly the statements one create run of the tool sends (its session set-up, look at the
// server's kind, run lock, look at earlier records, plan, check of the installation and the account's own look at
// itself), as the server's general log received them, so that both sides ask the server for the same work.
int writeScript(const std::string& path) {
    const std::string log = path + ".general.log";
    {
        Connection driver;
        driver.execute(statementText(std::string(kDriverMark) + "DROP DATABASE IF EXISTS bolvexa"));
        driver.execute(statementText(std::string(kDriverMark) + "SET GLOBAL general_log_file = '" + log + "'"));
        driver.execute(statementText(std::string(kDriverMark) + "SET GLOBAL general_log = ON"));
        runOnce();
        driver.execute(statementText(std::string(kDriverMark) + "SET GLOBAL general_log = OFF"));
    }
    std::ofstream script(path, std::ios::binary | std::ios::trunc);
    // The client's own command line ends at its line feed: no carriage return may become part of the delimiter.
    script << "DELIMITER " << kDelimiter << '\n';
    for (auto statement : loggedStatements(log)) {
        if (statement.starts_with("[Init DB]")) {
            continue;
        }
        if (statement.find(kDelimiter) != std::string::npos) {
            throw std::logic_error("a statement text holds the script delimiter");
        }
        script << statement << kDelimiter << '\n';
    }
    script.close();
    std::filesystem::remove(log);
    if (!script) {
        throw std::runtime_error("cannot write " + path);
    }
    return 0;
}

// Starts a program with the given standard input (or /dev/null), its output thrown away and its errors appended to
// a file; returns its exit status.
int runProcess(const std::vector<std::string>& arguments, const std::string& input, const std::string& errors) {
    using testing::Stream;
    return testing::exitStatusOf(testing::startProcess({.arguments = arguments,
                                                        .input = Stream::readFrom(input.empty() ? "/dev/null" : input),
                                                        .error = Stream::appendTo(errors)}));
}

// One side of the comparison: a command that makes a whole create run, and what it reads on its standard input.
struct Side {
    std::string label;
    std::vector<std::string> command;
    std::string input;
};

class Driver {
public:
    explicit Driver(std::string errors) : errors_(std::move(errors)) {}

    // Milliseconds of one create run, from a server without the application database.
    double time(const Side& side) {
        execute(sql::kDropDatabase);
        const auto start = std::chrono::steady_clock::now();
        const int status = runProcess(side.command, side.input, errors_);
        const auto end = std::chrono::steady_clock::now();
        if (status != 0) {
            throw std::runtime_error(side.label + " ended with status " + std::to_string(status) + "; see " + errors_);
        }
        return std::chrono::duration<double, std::milli>(end - start).count();
    }

    void execute(std::string_view statement) {
        connection_.execute(statementText(std::string(kDriverMark) + std::string(statement)));
    }

private:
    Connection connection_;
    std::string errors_;
};

// The statements of a general log that reached the server as statements (Query) or as a change of the current
// database (Init DB), in order, without the driver's own.
std::vector<std::string> loggedStatements(const std::string& path) {
    std::vector<std::string> statements;
    for (auto& [command, argument, thread] : testing::readGeneralLog(path)) {
        if (command == "Query" && !argument.starts_with(kDriverMark)) {
            statements.push_back(std::move(argument));
        } else if (command == "Init DB") {
            statements.push_back("[Init DB] " + argument);
        }
    }
    return statements;
}

// The statements as the mariadb client passes them on when it reads a script without --binary-mode: it ends lines
// with LF alone, and it makes a USE itself, with SELECT DATABASE() and a change of database.
std::vector<std::string> asClientRewrites(const std::vector<std::string>& statements) {
    static const std::regex use(R"(^USE +(\w+)\s*$)", std::regex::icase);
    std::vector<std::string> rewritten;
    for (const auto& statement : statements) {
        std::smatch match;
        if (std::regex_match(statement, match, use)) {
            rewritten.push_back("SELECT DATABASE()");
            rewritten.push_back("[Init DB] " + match[1].str());
        } else {
            rewritten.push_back(std::regex_replace(statement, std::regex("\r\n"), "\n"));
        }
    }
    return rewritten;
}

// One untimed run of each side with the general log on. Prints how many statements each side sent, how many of
// them reached the server with the same bytes as the tool's, and whether they are the tool's statements once the
// client's own rewriting is allowed for.
void checkStatements(Driver& driver, const std::vector<Side>& sides, const std::string& logDirectory) {
    std::vector<std::vector<std::string>> received;
    for (const auto& side : sides) {
        const std::string log = logDirectory + "/general-" + side.label + ".log";
        std::filesystem::remove(log);
        driver.execute("SET GLOBAL general_log_file = '" + log + "'");
        driver.execute("SET GLOBAL general_log = ON");
        driver.time(side);
        driver.execute("SET GLOBAL general_log = OFF");
        received.push_back(loggedStatements(log));
    }
    // What a client asks for its own sake, besides the script: MySQL's mysql its version comment when it starts,
    // and the current database after each USE (as MariaDB's does without --binary-mode). It is left out of the
    // comparison, and counted.
    const auto clientsOwn = [](const std::string& statement) {
        return statement == "select @@version_comment limit 1" || statement == "SELECT DATABASE()";
    };
    const auto& tool = received.front();
    auto rewritten = asClientRewrites(tool);
    std::erase_if(rewritten, clientsOwn);
    std::cout << "create_run." << sides.front().label << ".statements=" << tool.size() << '\n';
    for (std::size_t i = 1; i < sides.size(); ++i) {
        auto client = received[i];
        const auto own = std::erase_if(client, clientsOwn);
        std::cout << "create_run." << sides[i].label << ".own=" << own << '\n';
        std::size_t same = 0;
        for (std::size_t j = 0; j < std::min(tool.size(), client.size()); ++j) {
            same += tool[j] == client[j] ? 1 : 0;
        }
        const bool sameText = client == tool || client == rewritten;
        std::cout << "create_run." << sides[i].label << ".statements=" << received[i].size() << '\n'
                  << "create_run." << sides[i].label << ".same_bytes=" << same << '\n'
                  << "create_run." << sides[i].label << ".same_text=" << (sameText ? "yes" : "no") << '\n';
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int compare(int rounds, const std::string& logDirectory, const std::vector<Side>& sides) {
    Driver driver(logDirectory + "/runs.err");
    checkStatements(driver, sides, logDirectory);
    // One untimed round, so that every side starts from the same warm caches.
    for (const auto& side : sides) {
        driver.time(side);
    }
    std::vector<std::vector<double>> times(sides.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < sides.size(); ++i) {
            times[i].push_back(driver.time(sides[i]));
        }
    }
    std::cout.setf(std::ios::fixed);
    std::cout.precision(3);
    std::cout << "create_run.rounds=" << rounds << '\n';
    for (std::size_t i = 0; i < sides.size(); ++i) {
        std::cout << "create_run." << sides[i].label << ".median_ms=" << median(times[i]) << '\n'
                  << "create_run." << sides[i].label
                  << ".min_ms=" << *std::min_element(times[i].begin(), times[i].end()) << '\n';
        if (i > 0) {
            std::vector<double> ratios;
            for (int round = 0; round < rounds; ++round) {
                ratios.push_back(times[0][round] / times[i][round]);
            }
            std::cout << "create_run." << sides[i].label << ".ratio=" << median(ratios) << '\n';
        }
    }
    return 0;
}

// compare ROUNDS SCRIPT LOG_DIR LABEL CLIENT [ARGUMENT...] [-- LABEL CLIENT [ARGUMENT...]]...
int compare(const std::vector<std::string>& arguments) {
    const int rounds = std::stoi(arguments.at(1));
    const std::string& script = arguments.at(2);
    const std::string& logDirectory = arguments.at(3);
    std::vector<Side> sides = {{"tool", {std::filesystem::read_symlink("/proc/self/exe").string(), "run"}, {}}};
    for (auto argument = arguments.begin() + 4; argument != arguments.end(); ++argument) {
        if (*argument == "--") {
            continue;
        }
        if (sides.size() == 1 || argument[-1] == "--") {
            sides.push_back({*argument, {}, script});
        } else {
            sides.back().command.push_back(*argument);
        }
    }
    if (rounds < 1 || sides.size() < 2 || sides.back().command.empty()) {
        throw std::invalid_argument("compare needs ROUNDS > 0 and a labelled client command");
    }
    return compare(rounds, logDirectory, sides);
}

int usage() {
    std::cerr << "usage: bolvexa_create_bench run\n"
                 "       bolvexa_create_bench look ROUNDS\n"
                 "       bolvexa_create_bench script FILE\n"
                 "       bolvexa_create_bench compare ROUNDS SCRIPT LOG_DIR LABEL CLIENT [ARGUMENT...] "
                 "[-- LABEL CLIENT [ARGUMENT...]]...\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    try {
        if (arguments.size() == 1 && arguments[0] == "run") {
            return runOnce();
        }
        if (arguments.size() == 2 && arguments[0] == "look") {
            return lookRounds(std::max(1, std::stoi(arguments[1])));
        }
        if (arguments.size() == 1 && arguments[0] == "office") {
            return officeDuringAWait();
        }
        if (arguments.size() == 2 && arguments[0] == "tables") {
            return officeTables(std::stoi(arguments[1]));
        }
        if (arguments.size() == 2 && arguments[0] == "script") {
            return writeScript(arguments[1]);
        }
        if (arguments.size() >= 6 && arguments[0] == "compare") {
            return compare(arguments);
        }
    } catch (const std::exception& error) {
        std::cerr << "bolvexa_create_bench: " << error.what() << '\n';
        return 1;
    }
    return usage();
}
