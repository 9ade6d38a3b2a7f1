#pragma once
// The throwaway database servers the tests start themselves, the sessions that hold their tables, and what the tests
// read back from them.

#include "provisioning/texts/statement.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bolvexa::testing {

using Row = std::vector<std::optional<std::string>>;

// Which server the tests run against: MariaDB from the machine's own packages, or, where BOLVEXA_TEST_SERVER is
// "mysql", Oracle's MySQL from a Debian root that tools/mysql_root.sh made (BOLVEXA_MYSQL_ROOT, or the build folder's
// mysql-root).
bool onMySql();

// Skips the rest of a test that only MariaDB can run, saying why.
#define BOLVEXA_MARIADB_ONLY(reason)                                                                                   \
    if (::bolvexa::testing::onMySql()) {                                                                               \
        GTEST_SKIP() << "MariaDB only: " << (reason);                                                                  \
    }

// A throwaway server of the test's own (MariaDB, or MySQL: see onMySql): data directory and socket in a temporary
// directory, no TCP, every statement it receives written to a general log. Root logs in through the socket, as
// Debian's packages set it up. The client library of the test process (the product's included) is pointed at it
// through MYSQL_UNIX_PORT, so that an empty host reaches this server and no other.
class TestServer {
public:
    struct Options {
        // Server options such as --sql-mode=ANSI_QUOTES or --lower-case-table-names=1.
        std::vector<std::string> arguments;
        // A freshly installed server has a "test" database and anonymous accounts; a distribution's server has
        // neither.
        bool likeDistribution = false;
        // Where not 0, the server also listens on this TCP port of the loopback address (for a primary and its
        // replica); otherwise it takes no TCP connections at all.
        unsigned port = 0;
    };

    TestServer() : TestServer(Options{}) {}
    explicit TestServer(Options options);
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;
    ~TestServer();

    // Stops the server: gracefully, or at once as a crash would.
    void stop(bool kill = false);
    // Starts it again on the same data directory and socket.
    void start();
    bool running() const noexcept { return pid_ > 0; }
    // Stops the server process where it stands (SIGSTOP), as a hung server would, and lets it go on (SIGCONT).
    void pause() const;
    void resume() const;

    const std::string& socketPath() const noexcept { return socket_; }
    const std::string& directory() const noexcept { return directory_; }

    // Runs a statement as the server's administrator (root through the socket) and returns its rows as text.
    std::vector<Row> query(std::string_view sql) const;
    void execute(std::string_view sql) const { query(sql); }
    // The first column of the first row, or nothing.
    std::optional<std::string> value(std::string_view sql) const;

    // Whether the real command-line client logs in as the user with exactly these password bytes (sent as
    // Windows-1250, as the invoicing application does) through the socket, and runs the statements.
    bool clientLogsIn(const std::string& user, const std::string& passwordBytes,
                      const std::string& statements = "SELECT 1") const;

    // The statements the server has received from connections other than the test's own, in order, as the server
    // keeps them: without the blanks before and the blanks and semicolons after the statement, and without the
    // session set-up each connection of the tool sends first. MySQL keeps a statement that carries a password in a
    // form of its own, with <secret> in the password's place.
    std::vector<std::string> receivedStatements() const;
    // A statement text as the server keeps it (see receivedStatements).
    static std::string asKept(std::string_view sent);
    static std::string asKept(const Statement& sent) { return asKept(std::string_view(sent.bytes())); }
    // The statements of a create run on a server without records of the application's own, as the server receives
    // them: the look at what kind of server it is and at the login's grants, the named run lock, the look for what
    // earlier runs left and at existing tables first, the release of the lock last.
    static std::vector<std::string> asRun(std::vector<std::string> kept);
    // The look at the server's replication sources, as the server keeps it (MariaDB's or MySQL's).
    static std::string replicaLook();
    // The whole look at the server's kind that every create run and drop starts with, as the server keeps it: its
    // settings, its replication sources and, on MySQL, its place in a Group Replication group.
    static std::vector<std::string> serverKindLook();
    void clearReceivedStatements() const;

private:
    void install();
    void setUpMySqlRoot() const;

    Options options_;
    std::string directory_;
    std::string socket_;
    int pid_ = -1;
};

// A session of the test's own administrator account that stays open, as the invoicing application's would: for
// holding a table or a named lock while the tool runs. Its statements are not among the received ones.
class HeldSession {
public:
    explicit HeldSession(const TestServer& server);
    HeldSession(const HeldSession&) = delete;
    HeldSession& operator=(const HeldSession&) = delete;
    ~HeldSession();

    // The first column of the first row, or nothing.
    std::optional<std::string> value(std::string_view sql) const;
    void execute(std::string_view sql) const { value(sql); }
    // Ends the session, and with it every lock it holds.
    void close();

private:
    void* handle_ = nullptr;
};

// A TCP port of the loopback address that nothing listens on at the moment of asking.
unsigned freePort();

// Points the client library of the test process, and of the programs it starts, at a socket with nothing behind it,
// for tests that must reach no server.
void pointClientsAtNoServer();

// Waits until the condition holds, at most 8 s (less than any bound of the tool's).
bool eventually(const std::function<bool()>& condition);

// Whether the tool's exchange or move of tables (a RENAME TABLE) waits for a table another session holds.
bool moveIsWaiting(const TestServer& server);

// The database a create run built its tables in, as its statements name it; empty where it made none.
std::string buildDatabaseOf(const std::vector<std::string>& received);

// The office's database as a user sees it: its tables with their kinds, then every row of each, table by table.
std::vector<Row> bolvexaState(const TestServer& server);

// Why MySQL cannot start with this SQL mode (MariaDB's modes ORACLE, NO_TABLE_OPTIONS, ... and NO_AUTO_CREATE_USER,
// which MySQL 8 dropped); empty where it can, or where the tests run against MariaDB.
std::string mariaDbOnlyMode(const std::string& mode);

// A SELECT of the numbers 1 to count in a column seq (MariaDB: its sequence engine, through the database named, which
// must exist; MySQL: digits crossed).
std::string numbersUpTo(unsigned count, const std::string& database = "bolvexa");

// The accounts of the server other than bolvexa's, with what defines each (MariaDB: mysql.global_priv; MySQL:
// mysql.user's authentication, limits and locking), in order.
std::vector<Row> otherAccounts(const TestServer& server);
// Every account of the server, bolvexa's included, in the same form.
std::vector<Row> allAccounts(const TestServer& server);

// How many accounts of this name the server has (every host).
std::string accountCount(const TestServer& server, const std::string& user);

// The password hash the server keeps for bolvexa@localhost (mysql.user's authentication_string): on MySQL the
// caching_sha2_password hash with the salt the tool made, which the account statements carried. Empty where there is
// no such account.
std::string accountPasswordHash(const TestServer& server);

// The tool's databases beside bolvexa (copies and build databases), in order.
std::vector<std::string> sideDatabases(const TestServer& server);

// The names of the copies the tool has made (databases bolvexa_mentes_…), in order.
std::vector<std::string> copies(const TestServer& server);

} // namespace bolvexa::testing
