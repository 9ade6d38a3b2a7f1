// The traps of a command line: closed input, Windows line ends, Ctrl-Z at the prompt, unwritable output, a Latin-2
// terminal, a wrong word, hostile option files and text from other sessions, each through the real program.

#include "provisioning/bytes/windows1250.h"
#include "tests/cli/cli_process.h"
#include "tests/support/files.h"
#include "tests/support/test_server.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace bolvexa {
namespace {

using testing::CliOnTerminal;
using testing::CliResult;
using testing::runCli;
using testing::TestServer;

// The program through the shell, for what a pipe cannot do: closed input, output into a full device.
CliResult throughShell(const std::string& redirectedCommand) {
    const std::filesystem::path err = std::filesystem::temp_directory_path() / "bolvexa-cli-trap-err";
    const std::string command = "exec \"" BOLVEXA_CLI "\" " + redirectedCommand + " 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    CliResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream file(err);
    std::stringstream text;
    text << file.rdbuf();
    result.err = text.str();
    std::filesystem::remove(err);
    return result;
}

TEST(CommandLineTraps, EachEndsAsItShould) {
    TestServer server;
    struct Case {
        const char* name;
        CliResult result;
        int exitCode;
        const char* err;
    };
    const std::string fullLength(1024, 'a');
    // A file of the client library's name that the loader refuses: its reason follows the window's message.
    const std::filesystem::path libraries = std::filesystem::path(server.directory()) / "lib";
    std::filesystem::create_directories(libraries);
    std::ofstream(libraries / "libmariadb.so.3").put('\n');
    const auto withBrokenLibrary = [&] {
        setenv("LD_LIBRARY_PATH", libraries.c_str(), 1);
        CliResult result = runCli({"verify"});
        unsetenv("LD_LIBRARY_PATH");
        return result;
    };
    const Case cases[] = {
        {"a client library the loader refuses", withBrokenLibrary(), 1, "libmariadb.so.3: file too short"},
        {"closed standard input is no password", throughShell("create <&-"), 1, "No password on standard input."},
        // MySQL takes no password longer than 256 bytes: the run says so before anything changes.
        {"a full-length password ended by CR LF", runCli({"create"}, fullLength + "\r\n"), testing::onMySql() ? 1 : 0,
         testing::onMySql() ? "MySQL takes passwords of at most 256 bytes (caching_sha2_password). Nothing was changed"
                            : ""},
        {"a line longer than the limit", runCli({"create"}, fullLength + "a\r\n"), 1, "longer than 1024 bytes"},
        {"verify into a full device", throughShell("verify >/dev/full"), 1, "the output could not be written"},
        {"help into a full device", throughShell("--help >/dev/full"), 1, "the output could not be written"},
        {"drop --yes with a word after it", runCli({"drop", "--yes", "extra"}), 2,
         "unexpected argument 'extra' after drop"},
    };
    for (const auto& [name, result, exitCode, err] : cases) {
        EXPECT_EQ(result.exitCode, exitCode) << name << ": " << result.err;
        EXPECT_NE(result.err.find(err), std::string::npos) << name << ": " << result.err;
    }
    EXPECT_EQ(server.clientLogsIn("bolvexa", fullLength), !testing::onMySql());
    EXPECT_EQ(testing::accountCount(server, "bolvexa"), testing::onMySql() ? "0" : "1");
}

TEST(CommandLineTraps, ThePasswordIsAskedBeforeTheServerIsReached) {
    testing::pointClientsAtNoServer();
    const CliResult result = runCli({"create"}, "");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("No password on standard input."), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("connect"), std::string::npos) << result.err;
}

bool stopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidField, name, state;
    stat >> pidField >> name >> state;
    return state == "T";
}

// Waits, a generous while, for a state the program reaches on its own; false if it never does.
template <typename Condition> bool eventually(Condition condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(CommandLineTraps, EchoStaysOffAcrossStopAndContinue) {
    TestServer server;
    CliOnTerminal cli({"create"});
    ASSERT_TRUE(cli.waitFor("Password of the account bolvexa@localhost: "));
    EXPECT_FALSE(cli.echoes());
    kill(cli.pid(), SIGTSTP); // Ctrl-Z
    ASSERT_TRUE(eventually([&] { return stopped(cli.pid()); }));
    EXPECT_TRUE(cli.echoes()); // the shell's terminal while the program is stopped
    kill(cli.pid(), SIGCONT);  // fg
    EXPECT_TRUE(eventually([&] { return !cli.echoes(); }));
    cli.type("titok\n");
    ASSERT_TRUE(cli.waitFor("The same password again: "));
    EXPECT_FALSE(cli.echoes());
    cli.type("titok\n");
    EXPECT_EQ(cli.finish(), 0) << cli.output();
    EXPECT_EQ(cli.output().find("titok"), std::string::npos) << cli.output();
    EXPECT_TRUE(cli.echoes());
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "titok"));
}

// Ended with no chance to clean up while the exchange waits for a held table, a create run leaves bolvexa's own
// defaults as the office set them: they change only with the exchange.
TEST(CommandLineTraps, ACreateEndedWhileTheExchangeWaitsLeavesBolvexasDefaultsAsTheyWere) {
    TestServer server;
    ASSERT_EQ(runCli({"create"}, "old\n").exitCode, 0);
    server.execute("ALTER DATABASE bolvexa DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    testing::HeldSession application(server);
    application.execute("LOCK TABLES bolvexa.cikk READ");
    testing::CliProcess cli({"create"});
    cli.write("new\n");
    ASSERT_TRUE(eventually([&] { return testing::moveIsWaiting(server); }));
    kill(cli.pid(), SIGTERM);
    cli.finish();
    application.close();
    EXPECT_EQ(server.query("SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                           "WHERE SCHEMA_NAME = 'bolvexa'"),
              (std::vector<testing::Row>{{"utf8mb4", "utf8mb4_unicode_ci"}}));
}

TEST(CommandLineTraps, ALatin2TerminalIsReadInLatin2) {
    TestServer server;
    const std::filesystem::path locales = std::filesystem::path(server.directory()) / "locales";
    std::filesystem::create_directories(locales);
    ASSERT_EQ(std::system(
                  ("localedef -i hu_HU -f ISO-8859-2 '" + (locales / "hu_HU.ISO-8859-2").string() + "' >/dev/null 2>&1")
                      .c_str()),
              0);
    setenv("LOCPATH", locales.c_str(), 1);
    setenv("LC_ALL", "hu_HU.ISO-8859-2", 1);
    CliOnTerminal cli({"create"});
    // "jó š" in Latin-2: the š is 0xB9 there, 0x9A in Windows-1250.
    ASSERT_TRUE(cli.waitFor("Password of the account bolvexa@localhost: "));
    cli.type("j\xF3 \xB9\n");
    ASSERT_TRUE(cli.waitFor("The same password again: "));
    cli.type("j\xF3 \xB9\n");
    EXPECT_EQ(cli.finish(), 0) << cli.output();
    unsetenv("LC_ALL");
    unsetenv("LOCPATH");
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "j\xF3 \x9A"));
}

// The program with HOME pointing elsewhere, so that ~/.my.cnf is the test's file.
CliResult withHome(const std::string& home, const std::vector<std::string>& arguments, std::string_view input = {}) {
    const std::string before = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    CliResult result = runCli(arguments, input);
    setenv("HOME", before.c_str(), 1);
    return result;
}

// The program as the unprivileged login nobody (root reads every file), with HOME pointing at the test's folder.
CliResult asNobody(const std::string& home, const std::string& arguments) {
    const std::string err = home + "/err";
    const testing::ProgramCopy cli(BOLVEXA_CLI);
    const std::string command = "HOME='" + home + "' setpriv --reuid=nobody --regid=nogroup --clear-groups \"" +
                                cli.path() + "\" " + arguments + " </dev/null 2>'" + err + "'";
    const int status = std::system(command.c_str());
    CliResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = testing::fileText(err);
    return result;
}

std::size_t linesHolding(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        count += line.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

// Another session that holds the run lock while it runs a statement an unprivileged user wrote: escape sequences that
// would set the terminal's title and erase a line, a bell, a carriage return and line breaks that would print a fake
// line, a password, and more text than a message should carry.
CliResult createWhileAHostileStatementHoldsTheRunLock(const TestServer& server, std::string& statement) {
    // MySQL 8 and later have no PASSWORD(); the sanitiser's hiding of it is shown on MariaDB.
    statement = std::string("SELECT GET_LOCK('bolvexa-create', 0), ") +
                (testing::onMySql() ? "" : "PASSWORD('hunter2'), ") +
                "SLEEP(20), '\x1b]0;owned\x07', "
                "'\x1b[2K\rThe run completed.\nfake line', '" +
                std::string(300, 'y') + "'";
    testing::HeldSession holder(server);
    const std::string holderId = holder.value("SELECT CONNECTION_ID()").value();
    std::thread running([&holder, &statement] {
        try {
            holder.execute(statement);
        } catch (const std::exception&) {
            // ended by the test below
        }
    });
    const bool held = eventually([&] { return server.value("SELECT IS_USED_LOCK('bolvexa-create')") == holderId; });
    CliResult result = held ? runCli({"create"}, "pw\n") : CliResult{};
    server.execute("KILL QUERY " + holderId);
    running.join();
    return result;
}

TEST(HostileInputs, EachIsReadAsMariaDbsClientsReadItOrRefusedWithItsReason) {
    TestServer server({.arguments = {}, .likeDistribution = true});
    // A folder that nobody may enter, with files that nobody may read in it.
    const std::string folder = testing::makeTemporaryDirectory("bolvexa-hostile");
    chmod(folder.c_str(), 0755);
    const auto file = [&](const std::string& name, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(folder + "/" + name).parent_path());
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
        return folder + "/" + name;
    };
    const std::string withMark = file("mark.cnf", "\xEF\xBB\xBF[client]\nuser = nosuchuser\n");
    const std::string utf16 = file("utf16.cnf", std::string("\xFF\xFE[\0c\0l\0i\0e\0n\0t\0]\0\n\0", 20));
    const std::string locked = file("locked/.my.cnf", "[client]\nuser = nosuchuser\n");
    chmod(locked.c_str(), 0600);
    chmod((folder + "/locked").c_str(), 0777);
    std::filesystem::create_directories(folder + "/fifo");
    ASSERT_EQ(mkfifo((folder + "/fifo/.my.cnf").c_str(), 0644), 0);
    std::filesystem::create_directories(folder + "/device");
    std::filesystem::create_symlink("/dev/zero", folder + "/device/.my.cnf");
    std::string hostile;

    struct Case {
        const char* name;
        CliResult result;
        int exitCode;
        std::vector<std::string> said;
        std::vector<std::string> notSaid = {};
    };
    const Case cases[] = {
        {"a byte-order mark",
         runCli({"--defaults-file=" + withMark, "verify"}),
         1,
         {"Cannot connect to the database server as nosuchuser"}},
        {"UTF-16",
         runCli({"--defaults-file=" + utf16, "verify"}),
         1,
         {utf16 + ": the option file is in UTF-16"},
         {"Cannot connect"}},
        {"a misspelt --defaults-file",
         runCli({"--defaults-file=" + folder + "/my.cfn", "verify"}),
         1,
         {"Cannot read the option file " + folder + "/my.cfn: No such file or directory"},
         {"Cannot connect"}},
        {"an unreadable ~/.my.cnf",
         asNobody(folder + "/locked", "create"),
         1,
         {"warning: the option file " + locked + " is skipped: Permission denied\n", "No password on standard input."}},
        {"a FIFO as ~/.my.cnf",
         withHome(folder + "/fifo", {"verify"}),
         1,
         {"warning: the option file " + folder + "/fifo/.my.cnf is skipped: it is a FIFO, not a regular file\n"}},
        {"a device as ~/.my.cnf",
         withHome(folder + "/device", {"create"}),
         1,
         {"is skipped: it is a device, not a regular file\n", "No password on standard input."}},
        {"another session's statement",
         createWhileAHostileStatementHoldsTheRunLock(server, hostile),
         1,
         {"is under way",
          std::string("running: /*admin*/ SELECT GET_LOCK('bolvexa-create', 0), ") +
              (testing::onMySql() ? "" : "PASSWORD('…'), ") +
              "SLEEP(20), "
              "'\\x1b]0;owned\\x07', '\\x1b[2K\\x0dThe run completed.\\x0afake line', 'yyy",
          "yyy…"},
         {"\x1b", "\x07", "\r", "hunter2", std::string(300, 'y'), "\nfake line"}},
    };
    for (const auto& [name, result, exitCode, said, notSaid] : cases) {
        EXPECT_EQ(result.exitCode, exitCode) << name << ": " << result.err;
        for (const auto& part : said) {
            EXPECT_NE(result.err.find(part), std::string::npos) << name << ": not said: " << part << "\n" << result.err;
        }
        for (const auto& part : notSaid) {
            EXPECT_EQ(result.err.find(part), std::string::npos) << name << ": said: " << part << "\n" << result.err;
        }
        // A warning is one line.
        EXPECT_LE(linesHolding(result.err, "option file"), 1u) << name << ": " << result.err;
    }
    EXPECT_EQ(testing::accountCount(server, "bolvexa"), "0");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace bolvexa
