// The login the command-line tool connects with: taken from its options or the option files, and a refusal that says
// who was refused and how to get in.

#include "provisioning/actions/create_run.h"
#include "tests/cli/cli_process.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/test_server.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace bolvexa {
namespace {

using testing::CliResult;
using testing::runCli;
using testing::TestServer;

// A server as many are found: root needs a password and may not log in through the socket by login name alone.
class AdministratorWithPassword : public ::testing::Test {
protected:
    void SetUp() override {
        server_.execute(testing::onMySql()
                            ? "ALTER USER root@localhost IDENTIFIED WITH caching_sha2_password BY 'admin pw'"
                            : "ALTER USER root@localhost IDENTIFIED VIA mysql_native_password USING "
                              "PASSWORD('admin pw')");
        // No login's own option file gets in the way; each test writes the files it means.
        setenv("HOME", home_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(home_); }

    std::string write(const std::string& name, const std::string& text) {
        const std::string path = home_ + "/" + name;
        std::ofstream(path) << text;
        return path;
    }

    TestServer server_;
    std::string home_ = testing::makeTemporaryDirectory("bolvexa-home");
};

TEST_F(AdministratorWithPassword, TheAccountComesFromOptionsOrOptionFilesAndAFailureSaysWhoAndHow) {
    const std::string file = write("admin.cnf", "[client]\nuser = root\npassword = \"admin pw\"\n"
                                                "# what a distribution's files say must change nothing\n"
                                                "default-character-set = utf8mb4\ndatabase = mysql\n");
    write(".my.cnf", "[client-mariadb]\nuser = root\npassword = admin pw\n");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
        bool succeeds;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"no account given",
         {"--no-defaults", "create"},
         "pw\n",
         false,
         {"Cannot connect to the database server as root without a password through the socket " +
              server_.socketPath() + ": SQL Error: Access denied for user 'root'@'localhost' (using password: NO)\n",
          "The database server runs but does not let root in. Name an account", "--user/-u", "--password/-p",
          "The run stopped before any table was done.\n"}},
        {"-u and -p, the password read first from standard input",
         {"--no-defaults", "-u", "root", "-p", "create"},
         "admin pw\njelsz\xC3\xB3\n",
         true,
         {"Note: the password holds a character outside ASCII"}},
        {"the options after the command",
         {"create", "--no-defaults", "--user=root", "--password"},
         "admin pw\npw\n",
         true,
         {}},
        {"an option file named on the command line", {"--defaults-file=" + file, "create"}, "pw\n", true, {}},
        {"the login's own ~/.my.cnf", {"create"}, "pw\n", true, {}},
        {"a wrong password",
         {"--no-defaults", "-uroot", "-p", "verify"},
         "wrong\n",
         false,
         {"as root with a password"}},
        {"a NUL in the password of -p, which cut there would be the right one",
         {"--no-defaults", "-u", "root", "-p", "create"},
         std::string("admin pw\0tail\npw\n", 17),
         false,
         {"The password given for -p holds a NUL byte", "nothing was sent"}},
        {"-S before MYSQL_UNIX_PORT",
         {"-S", home_ + "/none.sock", "--defaults-file=" + file, "verify"},
         "",
         false,
         {"through the socket " + home_ + "/none.sock", "--socket/-S"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.execute("DROP DATABASE IF EXISTS bolvexa");
        server_.clearReceivedStatements();
        const CliResult result = runCli(c.arguments, c.input);
        EXPECT_EQ(result.exitCode, c.succeeds ? 0 : 1) << result.err;
        for (const auto& text : c.said) {
            EXPECT_NE(result.err.find(text), std::string::npos) << text << "\n" << result.err;
        }
        if (c.succeeds && c.arguments.back() == "create") {
            // The statements of the run reach the server as the window sends them, whatever the option files say:
            // the demo text "átutalás" arrives as Windows-1250 and is stored as latin2.
            const auto received = server_.receivedStatements();
            // MySQL's account statements carry the password's hash, with a salt of the tool's own.
            const std::string grant = testing::onMySql() ? TestServer::asKept(statementText(sql::kGrantPrivileges))
                                                         : std::string(sql::kCreateAccount);
            EXPECT_NE(std::find(received.begin(), received.end(), grant), received.end());
            EXPECT_EQ(server_.value("SELECT HEX(vFizmod) FROM bolvexa.vevo WHERE vID = 1"), "E1747574616CE173");
        }
    }
}

// A person's login on a distribution's server, which has no account for it: the tool names the ways on and sends
// nothing.
TEST(RefusedCommandLineLogin, NamesTheSetUpHelperRootAndAnotherAccount) {
    for (const char* command : {"create", "verify"}) {
        SCOPED_TRACE(command);
        TestServer server({.arguments = {}, .likeDistribution = true});
        // The login reaches the socket.
        std::filesystem::permissions(server.directory(), std::filesystem::perms::owner_all |
                                                             std::filesystem::perms::group_exec |
                                                             std::filesystem::perms::others_exec);
        const std::string folder = testing::makeTemporaryDirectory("bolvexa-refused");
        std::ofstream(folder + "/in") << "jelszo\n";
        std::vector<std::string> environment = {"MYSQL_UNIX_PORT=" + server.socketPath(), "PATH=/usr/bin:/bin",
                                                "HOME=/nonexistent"};
        std::vector<char*> envp;
        for (auto& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        const testing::ProgramCopy cli(BOLVEXA_CLI);
        const pid_t pid = testing::startProcess({.arguments = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                                               "--clear-groups", cli.path(), "--no-defaults", command},
                                                 .input = testing::Stream::readFrom(folder + "/in"),
                                                 .error = testing::Stream::replace(folder + "/err"),
                                                 .environment = envp.data()});
        EXPECT_EQ(testing::exitStatusOf(pid), 1);
        const std::string err = testing::fileText(folder + "/err");
        std::filesystem::remove_all(folder);
        for (const char* text : {"Cannot connect to the database server as nobody without a password through the "
                                 "socket ",
                                 "The database server runs but does not let nobody in. Ways on:\n",
                                 "through the set-up helper, which asks for an administrator's password: pkexec /",
                                 "sudo bolvexa-create-cli ...\n", "--user/-u", "--password/-p"}) {
            EXPECT_NE(err.find(text), std::string::npos) << text << "\n" << err;
        }
        EXPECT_TRUE(server.receivedStatements().empty());
    }
}

// The way docs/safety.md gives of logging in with such a password from a UTF-8 terminal: the typed password
// converted to its Windows-1250 bytes before the client sends it.
TEST_F(AdministratorWithPassword, APasswordWithAccentedLettersLogsInAsTheDocsSay) {
    ASSERT_EQ(runCli({"-uroot", "-p", "--no-defaults", "create"}, "admin pw\nárvíztűrő\n").exitCode, 0);
    const std::string documented = "read -rs pw; MYSQL_PWD=$(printf '%s' \"$pw\" | iconv -f UTF-8 -t CP1250) "
                                   "mariadb --no-defaults -S \"$SOCKET\" -u bolvexa -e 'SELECT CURRENT_USER()'";
    for (const auto& [typed, logsIn] : {std::pair{"árvíztűrő", true}, std::pair{"arvizturo", false}}) {
        const std::string input = write("typed", std::string(typed) + "\n");
        const std::string socket = "SOCKET=" + server_.socketPath();
        std::vector<std::string> environment = {socket, "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
        std::vector<char*> envp;
        for (auto& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        const pid_t pid = testing::startProcess({.arguments = {"/bin/bash", "-c", documented},
                                                 .input = testing::Stream::readFrom(input),
                                                 .environment = envp.data()});
        EXPECT_EQ(testing::exitStatusOf(pid) == 0, logsIn) << typed;
    }
}

// bolvexa@localhost logs in only on the server's own machine: a run over TCP says that the login was not tried,
// rather than failing for it or claiming it.
TEST(AnotherHost, ARunOverTcpSucceedsAndSaysTheAccountsLoginWasNotTried) {
    const unsigned port = testing::freePort();
    TestServer server({.arguments = {}, .likeDistribution = true, .port = port});
    const CliResult result =
        runCli({"--no-defaults", "-h", "127.0.0.1", "-P", std::to_string(port), "-u", "tester", "-p", "create"},
               "tester\npw\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("Note: the login as bolvexa@localhost was not tried: the run went to the server at "
                              "127.0.0.1"),
              std::string::npos)
        << result.err;
    // Nothing logged in as the account: the server saw no connection of it.
    const std::string log = testing::fileText(server.directory() + "/general.log");
    EXPECT_EQ(log.find("Connect\tbolvexa@"), std::string::npos);
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw"));
}

} // namespace
} // namespace bolvexa
