// The traps of a command line: closed input, Windows line ends, Ctrl-Z at the prompt, unwritable output, a Latin-2
// terminal, a wrong word, each through the real program.

#include "provisioning/windows1250.h"
#include "tests/cli/cli_process.h"
#include "tests/support/test_server.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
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
        {"a full-length password ended by CR LF", runCli({"create"}, fullLength + "\r\n"), 0, ""},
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
    EXPECT_TRUE(server.clientLogsIn("bolvexa", fullLength));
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

} // namespace
} // namespace bolvexa
