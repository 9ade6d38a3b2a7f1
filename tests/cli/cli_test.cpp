// The command-line tool's commands through the real program: the statements sql prints, create, verify, drop and
// restore, what each prints and what the database holds afterwards.

#include "provisioning/actions/create_run.h"
#include "provisioning/bytes/password_hash.h"
#include "provisioning/bytes/windows1250.h"
#include "provisioning/connection/connection.h"
#include "provisioning/move/side_databases.h"
#include "provisioning/texts/statement_texts.h"
#include "tests/cli/cli_process.h"
#include "tests/support/files.h"
#include "tests/support/general_log.h"
#include "tests/support/test_server.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace bolvexa {
namespace {

using testing::CliOnTerminal;
using testing::CliProcess;
using testing::CliResult;
using testing::copies;
using testing::HeldSession;
using testing::Row;
using testing::runCli;
using testing::TestServer;

// Runs the real program's commands, mostly against servers started for the test, and compares exit
// codes, both output streams and the server's contents with fixed texts or with the plans of the
// provisioning library. The helpers bring printed statements, logged statements and plans into one
// form, so that they compare as strings. A typical test starts its server, brings bolvexa into
// some state through the program or through runCreate, runs the command and then queries the
// server. The server must be up before the program starts, as the child finds it through the
// environment it inherits.
std::string windows1250(std::string_view utf8) {
    // Taking the value throws when the text cannot be written in Windows-1250, so callers pass
    // only text that the code page holds.
    return toWindows1250(utf8).value();
}

// The progress texts of the first steps of a create run, each on a line of its own.
std::string progressLines(std::size_t steps = sql::tableSteps().size()) {
    // The count must not exceed the number of table steps, since first() does not check it. The
    // last text gets its line feed too, which lets a caller compare the result with the very end
    // of the error output.
    std::string lines;
    for (const auto& step : sql::tableSteps().first(steps)) {
        lines += std::string(step.progressText) + "\n";
    }
    return lines;
}

// Works only while the process exists and may be inspected: a file that cannot be opened gives an
// empty string, not an error. The kernel separates the entries of cmdline and environ with zero
// bytes, which the string keeps, so a search must stay within one entry.
std::string procFile(pid_t pid, const char* name) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The statements of a plan as UTF-8 text, each line followed by a line feed.
std::vector<std::string> utf8Texts(const StatementPlan& plan) {
    std::vector<std::string> texts;
    for (const auto& statement : plan.statements()) {
        // The reference leads to the element just added, so the erase below changes the text
        // inside the vector and not a copy.
        std::string& text = texts.emplace_back(fromWindows1250(statement.text.bytes()));
        // printedRun splits at line feeds and puts them back itself. A carriage return left in the
        // plan's text would make equal statements compare as different.
        std::erase(text, '\r');
    }
    return texts;
}

// The statements of a plan as the server keeps them in its log.
std::vector<std::string> keptTexts(const StatementPlan& plan) {
    std::vector<std::string> texts;
    for (const auto& statement : plan.statements()) {
        texts.push_back(TestServer::asKept(statement.text));
    }
    return texts;
}

bool databaseExists(const TestServer& server) {
    return server.value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'bolvexa'") == "1";
}

// What sql prints: the comment line that says which run it shows, then each statement after its numbered heading.
struct PrintedRun {
    std::string firstLine;
    std::vector<std::string> statements;
};

// Cuts the output at its headings and checks their numbering on the way. With the headings "1 of
// 2" and "2 of 2" the result holds two statements, and each line between them ends up in the
// statement opened last, with its line feed restored.
PrintedRun printedRun(const std::string& out) {
    static const std::regex heading(R"(-- Statement (\d+) of (\d+))");
    PrintedRun printed;
    std::istringstream lines(out);
    std::getline(lines, printed.firstLine);
    std::string count;
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        // The whole line must have the heading's form. A statement that merely contains such words
        // within a longer line stays in one piece.
        if (std::regex_match(line, match, heading)) {
            // The statements collected so far give the expected number: none before the first
            // heading, so it must say 1, and two before the third, so it must say 3. A skipped or
            // repeated number fails.
            EXPECT_EQ(match[1], std::to_string(printed.statements.size() + 1));
            // The first heading sets the total, and later ones must repeat it. While count is
            // still empty there is nothing to compare with.
            EXPECT_TRUE(count.empty() || match[2] == count) << line;
            count = match[2];
            printed.statements.emplace_back();
        } else {
            EXPECT_FALSE(printed.statements.empty()) << line;
            // The expectation above records the failure but lets the test go on, so this check is
            // still needed: back() on an empty vector is undefined.
            if (!printed.statements.empty()) {
                printed.statements.back() += line + "\n";
            }
        }
    }
    // The announced total must equal the number of statements found, which catches output cut off
    // after a complete statement. Output with no heading fails as well, since an empty count is
    // not the text 0.
    EXPECT_EQ(count, std::to_string(printed.statements.size()));
    return printed;
}

TEST(SqlCommand, PrintsTheStatementsTheWindowsRunSendsWithTheMaskedPasswordWithoutAServer) {
    // With no server to reach, a success shows that sql builds its statements without a
    // connection.
    testing::pointClientsAtNoServer();

    const CliResult result = runCli({"sql"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");

    const PrintedRun printed = printedRun(result.out);
    // The first line says which run the statements are, as a comment the mariadb client takes.
    EXPECT_TRUE(printed.firstLine.starts_with("-- The create run on a fresh MariaDB server (no database bolvexa yet, "
                                              "no password-validation plugin), the password as its hash"))
        << printed.firstLine;
    // The expected texts come from the library's own plan, given the mask in place of a password
    // and a pattern in place of the build database's name. A change to the plan therefore needs no
    // change here.
    EXPECT_EQ(printed.statements, utf8Texts(freshRunStatements(quotedLiteral("********"),
                                                               std::string(kBuildPrefix) + "YYYYMMDD_HHMMSS_N")));
}

// MySQL gets the password as a literal and its check makes tables of its own: sql shows MariaDB's run.
TEST(SqlCommand, PrintsStatementForStatementWhatTheRunsOwnSessionChangesOnAFreshServer) {
    BOLVEXA_MARIADB_ONLY("sql prints the run as MariaDB gets it, the password as its hash");
    TestServer server({.arguments = {}, .likeDistribution = true});
    const std::string password = "Friss-szerver-7";
    // The create run comes first because the server's log of it is the reference. The later sql
    // call is compared with what was really sent.
    const CliResult created = runCli({"create"}, password + "\n");
    ASSERT_EQ(created.exitCode, 0) << created.err;
    const CliResult result = runCli({"sql"});
    ASSERT_EQ(result.exitCode, 0) << result.err;

    // The run's own session is the one that takes the run lock; the statement watch's and the account's look have
    // sessions of their own.
    const auto entries = testing::readGeneralLog(server.directory() + "/general.log");
    // The general log mixes the entries of several sessions. The entry that takes the lock gives
    // the thread number by which the loop below picks out the run's own statements.
    const auto lock = std::find_if(entries.begin(), entries.end(), [](const testing::LogEntry& entry) {
        return entry.command == "Query" && TestServer::asKept(entry.argument) == sql::kTakeRunLock;
    });
    // Without this stop the loop would read the thread number through the end iterator.
    ASSERT_NE(lock, entries.end());
    // The build database's name differs from run to run, so it is taken from the statements the
    // server received before it can be replaced by its pattern.
    const std::string build = testing::buildDatabaseOf(server.receivedStatements());
    ASSERT_FALSE(build.empty());
    // The quotes belong to the searched text because the mask is put in with quotes of its own.
    const std::string hash = "'" + std::string(nativePasswordHash(password).view()) + "'";
    // What sql leaves out: reads, the session's settings and the check's temporary tables.
    static const std::regex leftOut(R"(^(SELECT|SHOW|SET SESSION|(CREATE|DROP) TEMPORARY|INSERT INTO `expected#))");
    std::vector<std::string> sent;
    for (const auto& entry : entries) {
        if (entry.thread != lock->thread || entry.command != "Query") {
            continue;
        }
        // The logged text is in Windows-1250 while sql prints UTF-8. Converting it and dropping
        // the carriage returns brings both sides to one form before they are filtered and
        // compared.
        std::string text = TestServer::asKept(fromWindows1250(entry.argument));
        std::erase(text, '\r');
        if (std::regex_search(text, leftOut)) {
            continue;
        }
        // Two values cannot be equal in a real run and a printed one: the password's hash and the
        // build database's name. Both are replaced by what sql shows for them; everything else has
        // to agree as it stands.
        for (const auto& [real, shown] : {std::pair{hash, std::string("'********'")},
                                          std::pair{build, std::string(kBuildPrefix) + "YYYYMMDD_HHMMSS_N"}}) {
            // The search goes on behind the text just put in, not at its start. Replaced text is
            // thus not looked at again, and the loop ends even if a shown text contained the real
            // one.
            for (auto at = text.find(real); at != std::string::npos; at = text.find(real, at + shown.size())) {
                text.replace(at, real.size(), shown);
            }
        }
        sent.push_back(text);
    }
    std::vector<std::string> printed;
    for (const auto& statement : printedRun(result.out).statements) {
        printed.push_back(TestServer::asKept(statement));
    }
    // Comparing the whole vectors checks number and order too: a statement that sql omits, adds or
    // moves fails just like a changed one.
    EXPECT_EQ(sent, printed);
}

TEST(CreateCommand, TakesThePasswordFromStandardInputSendsTheWindowsStatementsAndNeverShowsThePassword) {
    TestServer server({.arguments = {}, .likeDistribution = true});
    // Quotes of both kinds, backslashes, one of them at the end, and accented letters: each would
    // break the statement or the login if the password were quoted or converted wrongly on its
    // way.
    const std::string password = "Jó 'idő' \"van\" \\ C:\\út\\";

    CliProcess cli({"create"});
    // The line is not complete yet: the program waits for the rest while it is looked at.
    cli.write(password);
    // Waiting here makes sure that the program already holds the password when its command line
    // and environment are read. Looking earlier would prove nothing about what it does with the
    // password.
    cli.waitUntilRead();
    const std::string commandLine = procFile(cli.pid(), "cmdline");
    const std::string environment = procFile(cli.pid(), "environ");
    // These two finds show that the files under /proc were really read. Empty texts would pass the
    // searches for the password further down without having been checked.
    EXPECT_NE(commandLine.find("create"), std::string::npos);
    EXPECT_NE(environment.find("MYSQL_UNIX_PORT="), std::string::npos);
    cli.write("\n");
    const CliResult result = cli.finish();

    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The password holds letters outside ASCII: a note on how it is stored comes before the progress texts.
    EXPECT_TRUE(result.err.starts_with("Note: the password holds a character outside ASCII. The server stores it as "
                                       "its Windows-1250 bytes"))
        << result.err;
    // The bracket that ends the note and the first progress text are checked as one piece, so
    // anything printed between the note and the progress, or after the last step, fails.
    EXPECT_TRUE(result.err.ends_with(").\n" + progressLines())) << result.err;
    EXPECT_EQ(result.out, "");
    // A fragment is searched for rather than the whole password, so a leak is found even where
    // quotes or backslashes were escaped. Both encodings are tried, since the program reads UTF-8
    // and the server gets Windows-1250.
    for (const std::string& shown : {result.out, result.err, commandLine, environment}) {
        EXPECT_EQ(shown.find("idő"), std::string::npos);
        EXPECT_EQ(shown.find(windows1250("idő")), std::string::npos);
    }
    Connection connection;
    // The hash is taken over the Windows-1250 bytes, the form in which the password reaches the
    // server. A hash over the UTF-8 bytes would differ because of the accented letters.
    const Literal literal = connection.quoteString(nativePasswordHash(windows1250(password)).view());
    const auto received = server.receivedStatements();
    // The plan is built with the build name of this very run, read back from the log, as its texts
    // must match the received ones exactly.
    auto planned = keptTexts(createRunPlan(literal, testing::buildDatabaseOf(received)));
    if (testing::onMySql()) {
        // MySQL gets the password as a literal, and keeps the two account statements with <secret> in its place.
        const Literal passwordLiteral = connection.quoteString(windows1250(password));
        planned = keptTexts(createRunPlan(passwordLiteral, testing::buildDatabaseOf(received), PasswordForm::literal));
        // The first two statements of the plan set up the account and cannot match their logged
        // form. They are taken off, the rest is located in the log, and the two entries just
        // before that place are checked separately.
        planned.erase(planned.begin(), planned.begin() + 2);
        const auto accounts = std::search(received.begin(), received.end(), planned.begin(), planned.end());
        // Stepping back two entries needs two entries in front. If the rest of the plan starts at
        // index 5, the account statements are at 3 and 4.
        ASSERT_GE(accounts - received.begin(), 2);
        EXPECT_NE((accounts - 2)->find("IDENTIFIED BY <secret>"), std::string::npos) << *(accounts - 2);
        EXPECT_NE((accounts - 1)->find("IDENTIFIED BY <secret>"), std::string::npos) << *(accounts - 1);
    }
    // The search wants the planned statements next to each other and in order, so a further
    // statement sent between two of them fails the test.
    EXPECT_NE(std::search(received.begin(), received.end(), planned.begin(), planned.end()), received.end());
    EXPECT_EQ(received.back(), sql::kReleaseRunLock);
    // The two logins show which bytes the server stored: the Windows-1250 form opens the account
    // and the UTF-8 form of the same password does not.
    EXPECT_TRUE(server.clientLogsIn("bolvexa", windows1250(password)));
    EXPECT_FALSE(server.clientLogsIn("bolvexa", password));
}

TEST(CreateCommand, OnATerminalAsksTwiceWithoutEchoAndAgainAfterTwoDifferentEntries) {
    TestServer server;
    CliOnTerminal cli({"create"});
    ASSERT_TRUE(cli.waitFor("Password of the account bolvexa@localhost: "));
    cli.type("elso\n");
    ASSERT_TRUE(cli.waitFor("The same password again: "));
    cli.type("masodik\n");
    ASSERT_TRUE(cli.waitFor("The two passwords differ."));
    // The same prompt was matched once already. As waitFor looks only behind its last match, this
    // succeeds only when the program asks a second time.
    ASSERT_TRUE(cli.waitFor("Password of the account bolvexa@localhost: "));
    cli.type("végre jó\n");
    ASSERT_TRUE(cli.waitFor("The same password again: "));
    cli.type("végre jó\n");
    EXPECT_EQ(cli.finish(), 0) << cli.output();

    // The collected output would include the terminal's echo as well as the program's own text, so
    // a find would mean that echo was on while a password was typed or that the program printed
    // it.
    for (const char* typed : {"elso", "masodik", "végre"}) {
        EXPECT_EQ(cli.output().find(typed), std::string::npos) << cli.output();
    }
    // The run's last line on the terminal says that the database is ready.
    const std::size_t lastStep = cli.output().find(sql::tableSteps().back().progressText);
    EXPECT_NE(lastStep, std::string::npos) << cli.output();
    // The terminal turns each line feed of the program into a carriage return and a line feed,
    // hence the ending. When input comes from a pipe the progress texts end the error output
    // instead, as the test above expects.
    EXPECT_TRUE(cli.output().ends_with("The database bolvexa is ready: every table was created and checked.\r\n"))
        << cli.output();
    // Echo had to be off for the passwords. Had the program left it off at its end, a user's shell
    // would show nothing of what is typed next.
    EXPECT_TRUE(cli.echoes());
    EXPECT_TRUE(server.clientLogsIn("bolvexa", windows1250("végre jó")));
}

TEST(CreateCommand, RefusesThePasswordsTheWindowRefusesAndSendsNothing) {
    TestServer server;
    // Besides text wholly outside the code page, the cases hold a valid word with one foreign
    // character and a word with a tab: a single unacceptable character is enough to refuse the
    // password.
    const std::pair<std::string, std::string> refused[] = {
        {"", "No password on standard input."},
        {"\n", "The password must not be empty."},
        {"日本\n", "only the letters, digits and punctuation of the Central European (Windows-1250) code page"},
        {"snow☃\n", "(Windows-1250)"},
        {"tab\there\n", "(Windows-1250)"},
    };
    for (const auto& [input, message] : refused) {
        const CliResult result = runCli({"create"}, input);
        EXPECT_EQ(result.exitCode, 1) << input;
        EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    }
    // Asked once after all the cases: no statement of any kind reached the server, so the refusals
    // came before the program sent anything.
    EXPECT_TRUE(server.receivedStatements().empty());
    EXPECT_EQ(testing::accountCount(server, "bolvexa"), "0");
}

TEST(CreateCommand, ARefusedRunSaysWhyAndThatNoTableWasDoneAndAnUnreachableServerIsNamed) {
    TestServer server;
    // A view in the place of the VAT table: the run would write the demo rows through it, so it stops before it
    // changes anything, naming the view and the way out.
    server.execute("CREATE DATABASE bolvexa");
    // The table behind the view starts without rows, so a count of 0 after the run shows that
    // nothing was written through the view.
    server.execute("CREATE TABLE bolvexa.sajat (kID INT)");
    server.execute("CREATE VIEW bolvexa.afa AS SELECT kID FROM bolvexa.sajat");

    const CliResult result = runCli({"create"}, "pw\n");
    EXPECT_EQ(result.exitCode, 1);
    // The message is compared whole, not in part: it must name the view, say that nothing was
    // changed, give the way out and end with how far the run came.
    EXPECT_EQ(result.err, "The database bolvexa holds a view named afa where the create run makes a table: the run "
                          "would write its demo rows through it into the table behind it. Nothing was changed. Drop "
                          "the view (DROP VIEW bolvexa.afa) or rename it, then run again.\n"
                          "The run stopped before any table was done.\n");
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.sajat"), "0");
    EXPECT_EQ(testing::accountCount(server, "bolvexa"), "0");

    // The server object outlives its server, so its socket path can still be asked for and
    // compared with the one in the message.
    server.stop();
    const CliResult unreachable = runCli({"create"}, "pw\n");
    EXPECT_EQ(unreachable.exitCode, 1);
    // Whom it tried to connect as, and where, before the client library's own words.
    EXPECT_TRUE(unreachable.err.starts_with("Cannot connect to the database server as root without a password "
                                            "through the socket " +
                                            server.socketPath() +
                                            ": SQL Error: Can't connect to local server through socket"))
        << unreachable.err;
    EXPECT_TRUE(unreachable.err.ends_with("The run stopped before any table was done.\n")) << unreachable.err;
}

// Everything a statement could change: the tables, columns and keys of every database but the server's own, the
// rows of the application database, the accounts.
std::vector<Row> serverState(const TestServer& server) {
    // The server's own schemas are left out of the queries on tables, columns and keys, as their
    // contents may change without any statement of the test.
    const std::string userSchemas = " NOT IN ('mysql', 'information_schema', 'performance_schema', 'sys')";
    std::vector<Row> state = server.query("SELECT * FROM information_schema.SCHEMATA ORDER BY SCHEMA_NAME");
    // Creation and update times are among the columns on purpose: a table that was rebuilt, or
    // written and put back, can show up even when its rows are the same as before.
    for (const std::string& query : {
             "SELECT TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE, ENGINE, AUTO_INCREMENT, CREATE_TIME, UPDATE_TIME, "
             "TABLE_COLLATION, CREATE_OPTIONS FROM information_schema.TABLES WHERE TABLE_SCHEMA" +
                 userSchemas + " ORDER BY TABLE_SCHEMA, TABLE_NAME",
             "SELECT * FROM information_schema.COLUMNS WHERE TABLE_SCHEMA" + userSchemas +
                 " ORDER BY TABLE_SCHEMA, TABLE_NAME, ORDINAL_POSITION",
             "SELECT * FROM information_schema.STATISTICS WHERE TABLE_SCHEMA" + userSchemas +
                 " ORDER BY TABLE_SCHEMA, TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX",
         }) {
        const auto rows = server.query(query);
        state.insert(state.end(), rows.begin(), rows.end());
    }
    const auto accounts = testing::allAccounts(server);
    state.insert(state.end(), accounts.begin(), accounts.end());
    // In order: MySQL lists tables in no fixed order.
    for (const auto& table : server.query("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                          "'bolvexa' AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME")) {
        // The extended checksum reads the table row by row, so a changed value is noticed even
        // when the number of rows stays the same. If bolvexa does not exist the outer query gives
        // no rows and the loop does nothing.
        const auto checksum = server.query("CHECKSUM TABLE bolvexa.`" + table.at(0).value() + "` EXTENDED");
        state.insert(state.end(), checksum.begin(), checksum.end());
    }
    return state;
}

struct Alteration {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    // Executed in order on a freshly created database, before the state is recorded.
    std::vector<std::string> statements;
    // The verdict expected of verify, which the test reads from the exit code: 0 for a match and 1
    // for a difference.
    bool matches;
    // Parts that must appear somewhere in the output; their order is not checked.
    std::vector<std::string> reported;
};

// Names the case in test names and messages.
void PrintTo(const Alteration& alteration, std::ostream* out) {
    *out << alteration.name;
}

// Adds nothing to the base class: one test body serves every alteration, and each gets a server of
// its own.
class VerifyCommand : public ::testing::TestWithParam<Alteration> {};

TEST_P(VerifyCommand, ComparesTheDatabaseWithTheCreateRunAndChangesNothing) {
    // Like a distribution's server: no "test" database, so the connection starts without a current database.
    TestServer server({.arguments = {}, .likeDistribution = true});
    const CliResult created = runCli({"create"}, "pw\n");
    ASSERT_EQ(created.exitCode, 0) << created.err;
    for (const auto& statement : GetParam().statements) {
        server.execute(statement);
    }
    // Recorded after the alteration and before verify, so a difference found below can only come
    // from the check itself.
    const std::vector<Row> before = serverState(server);

    const CliResult result = runCli({"verify"});

    EXPECT_EQ(serverState(server), before);
    EXPECT_EQ(result.exitCode, GetParam().matches ? 0 : 1) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    // Taken by value because the text may be rewritten for MySQL before it is compared.
    for (std::string text : GetParam().reported) {
        // MySQL writes integer types without their display width.
        if (const auto at = text.find("int(11)"); testing::onMySql() && at != std::string::npos) {
            // The 7 is the length of int(11): "the database has int(11)" becomes "the database has
            // int". Only the first occurrence in a text is changed, so an expected text should
            // hold no more than one.
            text.replace(at, 7, "int");
        }
        EXPECT_NE(result.out.find(text), std::string::npos) << text << "\n" << result.out;
    }
}

// The cases mark where verify draws its line. Further rows of the application leave the verdict a
// match, while a missing or changed seed row, a further table, key or engine change makes it a
// difference. Where columns are reported, the text gives both sides, the create run's value first.
const Alteration kAlterations[] = {
    {"Untouched",
     {},
     true,
     {"szallito: matches (seed rows: 1 of 1, further rows: 0)\n", "munkafej: matches (rows: 0)\n",
      "The database bolvexa matches what the create run makes.\n"}},
    {"WithTheApplicationsOwnRows",
     {"INSERT INTO bolvexa.vevo (vNeve) VALUES ('Új Kft'), ('Más Bt')",
      "INSERT INTO bolvexa.szlasor (sMegn) VALUES ('tétel')"},
     true,
     {"vevo: matches (seed rows: 1 of 1, further rows: 2)\n", "szlasor: matches (rows: 1)\n",
      "A create run asks before it clears these rows of the application's own: vevo (2) szlasor (1)\n"}},
    {"ColumnTypeAltered",
     {"ALTER TABLE bolvexa.vevo MODIFY vKamat INT"},
     false,
     {"vevo: differs", "column `vKamat`: type: the create run makes double(10,2), the database has int(11)",
      "The database bolvexa differs from what the create run makes.\n"}},
    {"DefaultAltered",
     {"ALTER TABLE bolvexa.szlafej ALTER fTkelt SET DEFAULT '2020-01-01'"},
     false,
     {"column `fTkelt`: default: the create run makes '2010-01-01', the database has '2020-01-01'"}},
    {"CollationAltered",
     {"ALTER TABLE bolvexa.cikk MODIFY cMegn VARCHAR(75) COLLATE latin2_general_ci DEFAULT ''"},
     false,
     {"column `cMegn`", "latin2_general_ci"}},
    {"EngineAltered",
     {"ALTER TABLE bolvexa.munkasor ENGINE=InnoDB"},
     false,
     {"munkasor: differs", "engine: the create run makes MyISAM, the database has InnoDB"}},
    {"KeyAdded",
     {"ALTER TABLE bolvexa.szlevsor ADD KEY eBszam (eBszam)"},
     false,
     {"key eBszam: not made by the create run"}},
    {"ColumnDropped", {"ALTER TABLE bolvexa.szlevfej DROP COLUMN lmemo"}, false, {"column `lmemo`: missing"}},
    {"TableDropped", {"DROP TABLE bolvexa.afa"}, false, {"afa: missing\n"}},
    {"TableAdded", {"CREATE TABLE bolvexa.sajat (x INT)"}, false, {"sajat: not made by the create run\n"}},
    {"SeedRowDeleted",
     {"DELETE FROM bolvexa.sorszam WHERE aID = 2"},
     false,
     {"sorszam: differs (seed rows: 1 of 2, further rows: 0)", "seed row `aID`=2 is missing"}},
    {"SeedRowChanged",
     {"UPDATE bolvexa.mezonev SET mSzamla = 'Számla' WHERE mID = 2"},
     false,
     {"seed row `mID`=2: `mSzamla` holds 'Számla', the create run writes 'Invoice'"}},
    {"DatabaseDropped", {"DROP DATABASE bolvexa"}, false, {"The database bolvexa does not exist.\n"}},
};

INSTANTIATE_TEST_SUITE_P(Alterations, VerifyCommand, ::testing::ValuesIn(kAlterations),
                         [](const ::testing::TestParamInfo<Alteration>& info) { return info.param.name; });

// verify needs no more than reading bolvexa and making temporary tables there, on either server; a login that may not
// make them is told the privilege it lacks.
TEST(VerifyAsAReader, ChecksWithReadingAndTemporaryTablesOnlyOrNamesThePrivilegeItLacks) {
    TestServer server({.arguments = {}, .likeDistribution = true});
    ASSERT_EQ(runCli({"create"}, "pw\n").exitCode, 0);
    // Two logins that differ in a single privilege: what the second one cannot do is therefore due
    // to the missing right to make temporary tables.
    server.execute("CREATE USER reader@localhost IDENTIFIED BY 'reads'");
    server.execute("GRANT SELECT, CREATE TEMPORARY TABLES ON bolvexa.* TO reader@localhost");
    server.execute("CREATE USER looker@localhost IDENTIFIED BY 'looks'");
    server.execute("GRANT SELECT ON bolvexa.* TO looker@localhost");
    struct Case {
        const char* login;
        const char* password;
        std::vector<std::string> statements;
        int exitCode;
        std::string out; // a part of it
        std::string err; // a part of it
    };
    // All cases share one server and run in order, so changes add up: the row from the first case
    // is still there when the second changes an engine. A new case has to allow for what earlier
    // ones did.
    const Case cases[] = {
        {"reader",
         "reads",
         {"INSERT INTO bolvexa.vevo (vNeve) VALUES ('Új Kft')"},
         0,
         "vevo: matches (seed rows: 1 of 1, further rows: 1)\n",
         ""},
        {"reader",
         "reads",
         {"ALTER TABLE bolvexa.munkasor ENGINE=InnoDB"},
         1,
         "munkasor: differs (rows: 0)\n    engine: the create run makes MyISAM, the database has InnoDB\n",
         ""},
        {"looker",
         "looks",
         {},
         1,
         "",
         "the login looker may not make temporary tables there (it lacks the privilege CREATE TEMPORARY TABLES on "
         "bolvexa.*). Nothing was changed"},
    };
    for (const auto& [login, password, statements, exitCode, out, err] : cases) {
        SCOPED_TRACE(login);
        for (const auto& statement : statements) {
            server.execute(statement);
        }
        // Taken after the case's own statements, which run with the test's rights and not with
        // those of the login under check.
        const std::vector<Row> before = serverState(server);
        // Option files are left out so that no login from them mixes in, and -p makes the program
        // read the password from its input, where the line feed completes it.
        const CliResult result = runCli({"--no-defaults", "-u", login, "-p", "verify"}, std::string(password) + "\n");
        EXPECT_EQ(result.exitCode, exitCode) << result.out << result.err;
        EXPECT_NE(result.out.find(out), std::string::npos) << result.out;
        EXPECT_NE(result.err.find(err), std::string::npos) << result.err;
        // Nothing made or left, no database of the check's own.
        EXPECT_EQ(serverState(server), before);
    }
}

// What the SQL mode of a server can hide from SHOW CREATE TABLE, or what it never shows, is reported under each mode.
struct HiddenChange {
    const char* name;
    const char* statement;
    // Whether verify still calls the database a match. A change can be reported and yet not count
    // as a difference, as the trigger below shows.
    bool matches;
    const char* reported;
};

void PrintTo(const HiddenChange& change, std::ostream* out) {
    *out << change.name;
}

// The first three change an engine or a character set and make verify fail. The trigger is
// reported as extra, but the exit code stays 0.
const HiddenChange kHiddenChanges[] = {
    {"InnoDBTable", "ALTER TABLE bolvexa.munkasor ENGINE=InnoDB", false,
     "    engine: the create run makes MyISAM, the database has InnoDB\n"},
    {"Latin1Table", "ALTER TABLE bolvexa.cikk CONVERT TO CHARACTER SET latin1", false,
     "    table collation: the create run makes latin2_hungarian_ci, the database has latin1_swedish_ci\n"},
    {"Utf8mb4Database", "ALTER DATABASE bolvexa DEFAULT CHARACTER SET utf8mb4", false,
     "database bolvexa: default character set: the create run makes latin2, the database has utf8mb4\n"},
    {"Trigger", "CREATE TRIGGER bolvexa.sajat BEFORE INSERT ON bolvexa.vevo FOR EACH ROW SET @x = 1", true,
     "extra: trigger sajat on vevo: not made by the create run\n"},
};

// The parameter pairs a change with a mode, so each change is tried under each mode.
class VerifyUnderSqlMode : public ::testing::TestWithParam<std::tuple<HiddenChange, const char*>> {};

TEST_P(VerifyUnderSqlMode, ReportsWhatTheModeHidesFromTableDefinitions) {
    const auto& [change, mode] = GetParam();
    // The reason is empty when the server at hand knows the mode. The check comes before the
    // server starts, as a mode it does not know could keep it from starting.
    if (const std::string reason = testing::mariaDbOnlyMode(mode); !reason.empty()) {
        GTEST_SKIP() << "MariaDB only: " << reason;
    }
    // The mode is given at the server's start and so holds for the create run as well as for
    // verify: neither may depend on the usual form of the table definitions.
    TestServer server({.arguments = {std::string("--sql-mode=") + mode}, .likeDistribution = true});
    const CliResult created = runCli({"create"}, "pw\n");
    ASSERT_EQ(created.exitCode, 0) << created.err;
    server.execute(change.statement);
    const CliResult result = runCli({"verify"});
    EXPECT_EQ(result.exitCode, change.matches ? 0 : 1) << result.out << result.err;
    EXPECT_NE(result.out.find(change.reported), std::string::npos) << result.out;
}

// Four changes and three modes make twelve tests.
INSTANTIATE_TEST_SUITE_P(Modes, VerifyUnderSqlMode,
                         ::testing::Combine(::testing::ValuesIn(kHiddenChanges),
                                            ::testing::Values("ANSI", "ORACLE",
                                                              "NO_TABLE_OPTIONS,NO_FIELD_OPTIONS,NO_KEY_OPTIONS")),
                         [](const auto& info) {
                             // The mode itself cannot go into a test name, which takes no commas,
                             // so each gets a short word: the trigger under ANSI becomes
                             // TriggerUnderAnsi.
                             const std::string mode = std::get<1>(info.param);
                             return std::get<0>(info.param).name + std::string("Under") +
                                    (mode == "ANSI"     ? "Ansi"
                                     : mode == "ORACLE" ? "Oracle"
                                                        : "NoOptions");
                         });

TEST(DropCommand, DropsOnlyAfterYesOrWithTheYesOption) {
    TestServer server;
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        bool dropped;
    };
    // The answer has to be exactly yes in small letters: y and YES leave the database alone. The
    // option takes the place of the answer.
    const Case cases[] = {
        {{"drop"}, "", false},      {{"drop"}, "no\n", false}, {{"drop"}, "y\n", false},
        {{"drop"}, "YES\n", false}, {{"drop"}, "yes\n", true}, {{"drop", "--yes"}, "", true},
    };
    server.execute("CREATE USER bolvexa@localhost");
    for (const auto& [arguments, input, dropped] : cases) {
        // A refused drop leaves the database in place for the next case and a successful one does
        // not, so it is made only where it is missing.
        server.execute("CREATE DATABASE IF NOT EXISTS bolvexa");
        server.execute("CREATE TABLE IF NOT EXISTS bolvexa.vevo (vID INT)");
        const CliResult result = runCli(arguments, input);
        EXPECT_EQ(result.exitCode, dropped ? 0 : 1) << input << result.err;
        EXPECT_EQ(databaseExists(server), !dropped) << input;
    }
    // The account was made once before the loop, and two of the cases dropped the database. It
    // must still be there after them.
    EXPECT_EQ(testing::accountCount(server, "bolvexa"), "1");
}

TEST(DropCommand, OnATerminalEndsWithALineAfterYes) {
    TestServer server;
    server.execute("CREATE DATABASE bolvexa");
    CliOnTerminal cli({"drop"});
    ASSERT_TRUE(cli.waitFor("Type yes to drop it: "));
    cli.type("yes\n");
    EXPECT_EQ(cli.finish(), 0) << cli.output();
    // The first yes is the terminal's echo of the typed answer. The message must start on a new
    // line behind it and be the last thing shown.
    EXPECT_TRUE(cli.output().ends_with("yes\r\nThe database bolvexa was dropped; the account bolvexa@localhost "
                                       "stays.\r\n"))
        << cli.output();
    EXPECT_FALSE(databaseExists(server));
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputAnythingElseIsAUsageError) {
    testing::pointClientsAtNoServer(); // none of these may reach a server
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* out;
        const char* err;
    };
    // Errors in the arguments end with 2, which sets them apart from the 1 of a command that was
    // understood but failed. Several cases pair a wrong option with an otherwise valid command, so
    // the wrong part alone must decide.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: bolvexa-create-cli [CONNECTION OPTIONS] COMMAND", ""},
        {{"create", "--help"}, 0, "Usage: bolvexa-create-cli [CONNECTION OPTIONS] COMMAND", ""},
        {{"--version"}, 0, "bolvexa-create-cli ", ""},
        {{}, 2, "", "a command is missing"},
        {{"install"}, 2, "", "unknown command 'install'"},
        {{"create", "--password=titok"}, 2, "", "a password is never given on the command line"},
        {{"-ptitok", "create"}, 2, "", "'-p' takes no value"},
        {{"--port=33o6", "verify"}, 2, "", "'33o6' is no port number"},
        {{"-u"}, 2, "", "option '-u' needs a value"},
        {{"--frobnicate", "verify"}, 2, "", "unknown option '--frobnicate'"},
        {{"drop", "--force"}, 2, "", "unexpected argument '--force' after drop"},
        // Only whole option names, each option of a command once, "--" no end of the options.
        {{"--us", "anna", "sql"}, 2, "", "unknown option '--us'"},
        {{"drop", "--ye"}, 2, "", "unexpected argument '--ye' after drop"},
        {{"drop", "--yes", "--yes"}, 2, "", "unexpected argument '--yes' after drop"},
        {{"--", "sql"}, 2, "", "unknown option '--'"},
        {{"restore", "--", "copy"}, 2, "", "restore takes the name of one copy"},
        {{"-pu", "sql"}, 2, "", "'-p' takes no value"},
        // Connection options after the command are read as well, before a wrong word after it is said.
        {{"sql", "-P", "0"}, 2, "", "'0' is no port number"},
        {{"sql", "--frobnicate", "-u"}, 2, "", "option '-u' needs a value"},
    };
    for (const auto& [arguments, exitCode, out, err] : cases) {
        const CliResult result = runCli(arguments);
        EXPECT_EQ(result.exitCode, exitCode) << result.err;
        // Standard output is compared from its start, the error text by a part found anywhere in
        // it, so the exact wording around an error message may change.
        EXPECT_TRUE(result.out.starts_with(out)) << result.out;
        EXPECT_NE(result.err.find(err), std::string::npos) << result.err;
    }
    // The version names the client library file that the program loads.
    EXPECT_NE(runCli({"--version"}).out.find("client library: /"), std::string::npos);
    // Together with the check above this pins both ends of the path: it starts at the root
    // directory and its last part is the library's file name, whatever directory lies between.
    EXPECT_NE(runCli({"--version"}).out.find("libmariadb.so.3\n"), std::string::npos);
}

// The options a text names: "-x" and "--name" standing as words of their own (not "-create" in a program's name).
std::set<std::string> optionsNamedIn(const std::string& text) {
    // The character in front may be neither a word character nor a dash, which skips the dashes
    // inside bolvexa-create-cli. The name ends at the first character that is no letter or dash,
    // so "--port=3307" gives "--port".
    static const std::regex option(R"((?:^|[^\w-])(--?[A-Za-z][A-Za-z-]*))");
    std::set<std::string> names;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), option); match != std::sregex_iterator();
         ++match) {
        // Group 1 leaves out the character in front that the pattern also consumed. The set merges
        // an option named several times.
        names.insert((*match)[1]);
    }
    return names;
}

TEST(CommandLine, TheHelpAndTheManualPagesSynopsisNameEveryOptionTheProgramTakes) {
    testing::pointClientsAtNoServer();
    // Every option, as the program takes it: none of these is a usage error.
    const std::vector<std::vector<std::string>> uses = {
        {"-u", "anna", "sql"},
        {"--user=anna", "sql"},
        {"-p", "sql"},
        {"--password", "sql"},
        {"-S", "/none.sock", "sql"},
        {"--socket=/none.sock", "sql"},
        {"-h", "localhost", "sql"},
        {"--host=localhost", "sql"},
        {"-P", "3307", "sql"},
        {"--port=3307", "sql"},
        {"--no-defaults", "sql"},
        {"--defaults-file=/dev/null", "sql"},
        {"--help"},
        {"--version"},
        {"--no-defaults", "create", "--replace-data"},
        {"--no-defaults", "drop", "--yes"},
        {"--no-defaults", "drop", "--discard-records"},
    };
    // Filled from the accepted calls, so it stands for what the program takes, and the help and
    // the manual are both measured against it. A new option has to be added to the uses above.
    std::set<std::string> taken;
    for (const auto& use : uses) {
        const CliResult result = runCli(use);
        // No server can be reached, so most of these calls may fail. Any exit code but 2 shows
        // that the arguments themselves were accepted.
        EXPECT_NE(result.exitCode, 2) << use.front() << ": " << result.err;
        for (const auto& word : use) {
            if (word.starts_with("-")) {
                // Cuts off a value given with an equals sign: "--user=anna" is kept as "--user".
                // Without the sign find gives npos and substr keeps the whole word.
                taken.insert(word.substr(0, word.find('=')));
            }
        }
    }
    // Shows that exit code 2 does tell a rejected option from an accepted one. Without this the
    // loop above could pass with a program that rejects nothing.
    ASSERT_EQ(runCli({"drop", "--force"}).exitCode, 2); // an option it does not take is a usage error

    // Equality works both ways: an option the help omits fails, and so does one it names that no
    // call above has used.
    EXPECT_EQ(optionsNamedIn(runCli({"--help"}).out), taken);

    std::string manual = testing::fileText(BOLVEXA_CLI_MANUAL);
    // Troff's minus signs and font changes.
    manual = std::regex_replace(manual, std::regex(R"(\\-)"), "-");
    // Must be done before the search: in "\fB-u\fR" the letter B stands directly in front of the
    // dash, and the pattern for options would pass over it.
    manual = std::regex_replace(manual, std::regex(R"(\\f[BIPR])"), "");
    const std::size_t synopsis = manual.find(".SH SYNOPSIS");
    const std::size_t description = manual.find(".SH DESCRIPTION");
    // A missing synopsis heading gives npos, the largest value, and stops the test here, before
    // substr would throw on it.
    ASSERT_LT(synopsis, description);
    EXPECT_EQ(optionsNamedIn(manual.substr(synopsis, description - synopsis)), taken);
}

TEST(CreateCommand, RefusesToClearRecordsOfItsOwnWithoutTheOptionAndKeepsACopyWithIt) {
    TestServer server;
    {
        Connection connection;
        // Runs the create run inside the test process. The connection belongs to this block, so it
        // is gone before the program is started.
        runCreate(connection, Secret("old"), {});
    }
    server.execute("INSERT INTO bolvexa.szlafej (fID, fBszam) VALUES (1, '20260001')");

    const CliResult refused = runCli({"create"}, "new\n");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("  szlafej: 1 row\n"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--replace-data"), std::string::npos) << refused.err;
    // After the refusal the record is still there and the old password still opens the account, so
    // the run stopped before it touched either the tables or the account.
    EXPECT_EQ(server.value("SELECT fBszam FROM bolvexa.szlafej"), "20260001");
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "old"));

    const CliResult replaced = runCli({"create", "--replace-data"}, "new\n");
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
    // What was kept is said on standard output, once it has been moved.
    static const std::regex named("^Kept the tables with records other than the demo rows in the database "
                                  "(bolvexa_mentes_\\d{8}_\\d{6}_\\d+): szlafej\n$");
    // The captured group is the name of the copy. It differs from run to run, so the checks below
    // use the name the program printed, which also proves that this name is right.
    std::smatch match;
    ASSERT_TRUE(std::regex_search(replaced.out, match, named)) << replaced.out;
    // The error output names the database before the move and standard output after it; both must
    // give the same name, or a user would look in the wrong place.
    EXPECT_NE(replaced.err.find("they will be moved whole into a new database (" + match[1].str() + ")"),
              std::string::npos)
        << replaced.err;
    // The record must be in the copy and absent from the new table: it was moved, neither lost nor
    // left in both.
    EXPECT_EQ(server.value("SELECT fBszam FROM " + match[1].str() + ".szlafej"), "20260001");
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.szlafej"), "0");
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "new"));
}

// Only a database that carries the tool's mark is the tool's to remove, whatever the office named its own.
TEST(CreateCommand, LeavesTheOfficesDatabasesUnderTheToolsNamesAsTheyAre) {
    TestServer server;
    // The office's databases carry names like the tool's own, one with 250 rows and one without a
    // table. Neither carries the tool's mark, so the run may not treat them as leftovers.
    server.execute("CREATE DATABASE bolvexa_uj_2027");
    server.execute("CREATE TABLE bolvexa_uj_2027.szlafej (fID INT, fBszam VARCHAR(10))");
    server.execute("INSERT INTO bolvexa_uj_2027.szlafej SELECT seq, seq FROM (" +
                   testing::numbersUpTo(250, "bolvexa_uj_2027") + ") AS n");
    server.execute("CREATE DATABASE bolvexa_mentes_x");

    const CliResult created = runCli({"create"}, "pw\n");
    ASSERT_EQ(created.exitCode, 0) << created.err;
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa_uj_2027.szlafej"), "250");
    // The exact list shows two things: both databases survived, and the run left no side database
    // of its own behind.
    EXPECT_EQ(testing::sideDatabases(server), (std::vector<std::string>{"bolvexa_mentes_x", "bolvexa_uj_2027"}));
}

TEST(DropCommand, KeepsTheTablesWithRecordsInACopyUnlessToldToDiscardThemAndNamesAFileLeftBehind) {
    TestServer server;
    const bool mySql = testing::onMySql();
    // MariaDB drops the tables and leaves the folder with the stray file behind; MySQL refuses the drop whole, and the
    // drop puts back what it had moved aside.
    const std::string leftBehind =
        "The tables of the database bolvexa were dropped, but the server left the database's folder behind: it holds a "
        "file that belongs to no table: szallito-261216093012.TMD.txt";
    const std::string refused = "The server refused to drop the database bolvexa: its folder in the server's data "
                                "directory holds a file that belongs to no table: szallito-261216093012.TMD.txt. "
                                "Nothing was changed; remove the file from the folder bolvexa and drop again";
    struct Case {
        std::vector<std::string> arguments;
        bool strayFile;
        int exitCode;
        std::string out; // regular expression
        std::string err; // a part of it
        // How many databases with kept tables the case adds. Copies of earlier cases stay on the
        // server, so the test compares with the count before the command.
        std::size_t newCopies;
    };
    // The third case lacks --yes and gets the answer no: --discard-records alone does not replace
    // the question. The last two meet a stray file, where the outcome depends on the server's
    // kind.
    const Case cases[] = {
        {{"drop", "--yes"},
         false,
         0,
         "^Kept the tables with records other than the demo rows in the database "
         "bolvexa_mentes_\\d{8}_\\d{6}_\\d+(_\\d+)?: "
         "szlafej\n$",
         "",
         1},
        {{"drop", "--yes", "--discard-records"},
         false,
         0,
         "^Dropped the database bolvexa with its records; nothing was kept.\n$",
         "",
         0},
        {{"drop", "--discard-records"}, false, 1, "^$", "nothing is kept and it cannot be undone", 0},
        {{"drop", "--yes", "--discard-records"}, true, 1, "^$", mySql ? refused : leftBehind, 0},
        {{"drop", "--yes"}, true, 1, "^$", mySql ? refused : leftBehind, mySql ? 0u : 1u},
    };
    for (const auto& [arguments, strayFile, exitCode, out, err, newCopies] : cases) {
        // Every case starts with a new bolvexa, whether the case before dropped it or was refused.
        server.execute("DROP DATABASE IF EXISTS bolvexa");
        {
            Connection connection;
            runCreate(connection, Secret("pw"), {});
        }
        server.execute("INSERT INTO bolvexa.szlafej (fID, fBszam) VALUES (1, '20260001')");
        if (strayFile) {
            // Written straight into the database's folder, past the server, so that the server
            // knows no table it belongs to.
            std::ofstream(server.directory() + "/data/bolvexa/szallito-261216093012.TMD.txt") << "x";
        }
        const auto tablesBefore = server.query("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                               "'bolvexa' ORDER BY 1");
        const auto before = copies(server);
        // The answer no goes to every call. A case that drops the database nevertheless does so
        // because of --yes.
        const CliResult result = runCli(arguments, "no\n");
        EXPECT_EQ(result.exitCode, exitCode) << result.err;
        EXPECT_TRUE(std::regex_search(result.out, std::regex(out))) << result.out;
        EXPECT_NE(result.err.find(err), std::string::npos) << result.err;
        const auto after = copies(server);
        // A wrong count ends the test here, since the code below takes the last element of the
        // list as the new copy.
        ASSERT_EQ(after.size(), before.size() + newCopies);
        if (newCopies == 1) {
            // Named on standard output, or in the message of a drop that stopped after it moved the tables.
            const std::string& naming = exitCode == 0 ? result.out : result.err;
            EXPECT_NE(naming.find(after.back()), std::string::npos) << naming;
            EXPECT_EQ(server.value("SELECT fBszam FROM " + after.back() + ".szlafej"), "20260001");
        }
        if (strayFile && mySql) {
            // Refused, the drop leaves bolvexa as it was: every table, and the record.
            EXPECT_EQ(server.query("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'bolvexa' "
                                   "ORDER BY 1"),
                      tablesBefore);
            EXPECT_EQ(server.value("SELECT fBszam FROM bolvexa.szlafej WHERE fID = 1"), "20260001");
        }
        if (strayFile) {
            // The file must go before the next round, whose DROP DATABASE would otherwise stumble
            // over it in the same way.
            std::filesystem::remove(server.directory() + "/data/bolvexa/szallito-261216093012.TMD.txt");
        }
    }
}

struct CliWriterCase {
    const char* what;
    bool openTransaction; // else a slow INSERT ... SELECT
    // The table the other session writes to, and the one the program must name as kept.
    std::string table;
    // Held as text because it is compared with a value read from the server.
    std::string rowsKept;
};

class CliWithAWriter : public ::testing::TestWithParam<CliWriterCase> {};

TEST_P(CliWithAWriter, KeepsTheWritersCommittedRowInTheCopyItNamesOnStandardOutput) {
    TestServer server;
    {
        Connection connection;
        runCreate(connection, Secret("old"), {});
    }
    const std::string& table = GetParam().table;
    HeldSession writer(server);
    std::thread slowWriter;
    if (GetParam().openTransaction) {
        // MyISAM knows no transactions: the row would be final at once and the session would hold
        // nothing open. With InnoDB it stays uncommitted until the COMMIT below.
        server.execute("ALTER TABLE bolvexa." + table + " ENGINE=InnoDB");
        writer.execute("START TRANSACTION");
        writer.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'saját')");
    } else {
        // The statement blocks its session for about two seconds, so it needs a thread of its own
        // while the test goes on. SLEEP returns 0 when it runs to its end, and IF then chooses the
        // second text.
        slowWriter = std::thread([&] {
            writer.execute("INSERT INTO bolvexa.szlafej (fID, fBszam) SELECT 1, IF(SLEEP(2), 'nem', 'saját')");
        });
        // The program may start only once the INSERT is running, or the test would not exercise
        // the overlap. The query's own text matches the pattern too, so its own connection is left
        // out.
        EXPECT_TRUE(testing::eventually([&] {
            return server.value("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE "
                                "'%INSERT INTO bolvexa.szlafej%SLEEP%' AND ID <> CONNECTION_ID()") == "1";
        }));
    }
    CliResult result;
    // The program runs in a thread because in the first case it waits for the writer, whom this
    // test has to release. The result may be read only after the join.
    std::thread run([&] { result = runCli({"create", "--replace-data"}, "new\n"); });
    if (GetParam().openTransaction) {
        // Committing only once the move waits puts the commit in the middle of the run. This is an
        // expectation and not an assertion, since an assertion would return while the thread is
        // still joinable, and its destructor would end the whole test program.
        EXPECT_TRUE(testing::eventually([&] { return testing::moveIsWaiting(server); }));
        writer.execute("COMMIT");
    } else {
        slowWriter.join();
    }
    run.join();
    ASSERT_EQ(result.exitCode, 0) << result.err;
    static const std::regex kept("^Kept the tables with records other than the demo rows in the database "
                                 "(bolvexa_mentes_\\d{8}_\\d{6}_\\d+): (\\w+)\n$");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(result.out, match, kept)) << result.out;
    // The pattern takes a single table name up to the line's end, so no other table may be listed
    // as kept.
    EXPECT_EQ(match[2].str(), table);
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM " + match[1].str() + "." + table), GetParam().rowsKept);
    // The new vevo has its one demo row again, while szlafej is made without rows.
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa." + table), table == "vevo" ? "1" : "0");
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "new"));
}

// The expected counts are those in the copy: vevo holds its demo row and the writer's row, which
// makes 2, and szlafej the writer's row alone.
INSTANTIATE_TEST_SUITE_P(Writers, CliWithAWriter,
                         ::testing::Values(CliWriterCase{"OpenTransaction", true, "vevo", "2"},
                                           CliWriterCase{"SlowInsertSelect", false, "szlafej", "1"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(CreateCommand, CountsRecordsExactlyWhereTheEngineKeepsTheCountAndSaysMoreThanWhereItWouldCountRowByRow) {
    TestServer server;
    {
        Connection connection;
        runCreate(connection, Secret("old"), {});
    }
    // Articles in the MyISAM table as the run makes it; invoice lines in a table made InnoDB.
    server.execute("INSERT INTO bolvexa.cikk (cMegn) " + testing::numbersUpTo(1500));
    // InnoDB keeps no exact row count, so the program has to count the rows and stops at its
    // bound. The 1200 rows lie above that bound of 1000.
    server.execute("ALTER TABLE bolvexa.szlasor ENGINE=InnoDB");
    server.execute("INSERT INTO bolvexa.szlasor (sMegn) " + testing::numbersUpTo(1200));
    const CliResult refused = runCli({"create"}, "new\n");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("  cikk: 1500 rows\n  szlasor: more than 1000 rows\n"), std::string::npos)
        << refused.err;
    // The sum adds the exact 1500 and the bound of 1000. As one part is a lower limit, the total
    // of 2500 is one too and is worded that way.
    EXPECT_NE(refused.err.find("the more than 2500 rows cannot be restored"), std::string::npos) << refused.err;
    // verify says the same, and counts the InnoDB table only up to its bound.
    const CliResult verified = runCli({"verify"});
    EXPECT_NE(verified.out.find("cikk (1500) szlasor (more than 1000)"), std::string::npos) << verified.out;
    EXPECT_NE(verified.out.find("rows: more than 1000"), std::string::npos) << verified.out;
}

TEST(CreateCommand, ATableHeldByAnotherSessionIsSaidOnStandardError) {
    TestServer server;
    {
        Connection connection;
        runCreate(connection, Secret("old"), {});
    }
    HeldSession application(server);
    // A read lock lets other sessions read the table but not change or replace it, which is enough
    // to stop the create run.
    application.execute("LOCK TABLES bolvexa.afa READ");
    const CliResult blocked = runCli({"create"}, "new\n");
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_NE(blocked.err.find("The table afa of the database bolvexa is in use by another session"), std::string::npos)
        << blocked.err;
    EXPECT_NE(blocked.err.find("Close the invoicing application and try again.\n"), std::string::npos) << blocked.err;

    // verify reads the tables: a table held for writing stops it with the same explanation.
    application.execute("UNLOCK TABLES");
    // The lock has to be stronger for verify, which only reads: a write lock keeps other sessions
    // from reading as well.
    application.execute("LOCK TABLES bolvexa.afa WRITE");
    const CliResult checked = runCli({"verify"});
    EXPECT_EQ(checked.exitCode, 1);
    // The wait is part of the behaviour checked, so this test takes at least those 10 seconds.
    EXPECT_NE(checked.err.find("The table afa of the database bolvexa is in use by another session: the check of the "
                               "installation waited 10 seconds for it and stopped there; nothing was changed.\n"),
              std::string::npos)
        << checked.err;
    EXPECT_NE(checked.err.find("tester@localhost"), std::string::npos) << checked.err;
}

} // namespace
} // namespace bolvexa

namespace bolvexa {
namespace {

TEST(RestoreCommand, ListsTheCopiesAndPutsOneBackWithForeignNamesShownHarmless) {
    TestServer server;
    {
        Connection connection;
        runCreate(connection, Secret("pw"), {});
    }
    server.execute("INSERT INTO bolvexa.szlafej (fID, fBszam) VALUES (1, '20260001')");
    // A table name with an escape sequence and a bell in it, as another program may have made it.
    server.execute("CREATE TABLE bolvexa.`a\x1b[31mb\x07` (x INT)");
    // The row makes it a table with records, which the drop has to keep, so that its name reaches
    // the messages.
    server.execute("INSERT INTO bolvexa.`a\x1b[31mb\x07` VALUES (1)");

    const CliResult dropped = runCli({"drop", "--yes"});
    ASSERT_EQ(dropped.exitCode, 0) << dropped.err;
    // at() throws if the drop left no copy, which ends the test with a message instead of an
    // undefined read.
    const std::string copy = testing::copies(server).at(0);
    const CliResult listed = runCli({"copies"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    // Both the message of the drop and the list print the foreign name. Raw control bytes could
    // change colours or sound the terminal's bell, so they must appear as visible text such as
    // \x1b.
    for (const CliResult* said : {&dropped, &listed}) {
        EXPECT_EQ(said->out.find('\x1b'), std::string::npos) << said->out;
        EXPECT_EQ(said->out.find('\x07'), std::string::npos) << said->out;
        EXPECT_NE(said->out.find("a\\x1b[31mb\\x07"), std::string::npos) << said->out;
    }
    // The pattern spans the whole output, from the copy's name to the last line feed: one copy,
    // its time, and the two tables that held records. The tables without records are not in the
    // list.
    EXPECT_TRUE(std::regex_search(listed.out, std::regex("^" + copy + R"( \(made \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\):
  a\\x1b\[31mb\\x07: 1 row
  szlafej: 1 row
$)"))) << listed.out;

    // Without a name the command is a usage error, although there is just one copy it could mean.
    EXPECT_EQ(runCli({"restore"}).exitCode, 2);
    const CliResult restored = runCli({"restore", copy});
    ASSERT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_EQ(server.value("SELECT fBszam FROM bolvexa.szlafej"), "20260001");
    // The copy listed two tables, yet afterwards bolvexa must hold every table of the create run
    // and the foreign one, hence the 1 added.
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'bolvexa'"),
              std::to_string(sql::tableSteps().size() + 1));
    // A copy that was put back may not stay: its tables are in bolvexa again, and no second set is
    // left.
    EXPECT_TRUE(testing::copies(server).empty());
    // The table the run does not make keeps verify from saying that bolvexa matches; it is named harmless.
    const CliResult verified = runCli({"verify"});
    EXPECT_EQ(verified.exitCode, 1) << verified.out << verified.err;
    EXPECT_NE(verified.out.find("a\\x1b[31mb\\x07: not made by the create run\n"), std::string::npos) << verified.out;
    EXPECT_EQ(verified.out.find('\x1b'), std::string::npos) << verified.out;
}

} // namespace
} // namespace bolvexa
