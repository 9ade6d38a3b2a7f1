// The connection: the client library it loads, the bytes it sends, the database it starts in, and the failures it
// raises with the server's or client library's text.

#include "provisioning/actions/create_run.h"
#include "provisioning/bytes/windows1250.h"
#include "provisioning/connection/connection.h"
#include "provisioning/connection/database_error.h"
#include "provisioning/texts/error_message.h"
#include "provisioning/texts/statement.h"
#include "tests/support/test_server.h"

#include <gtest/gtest.h>

namespace bolvexa {
namespace {

using testing::TestServer;

// Gives two upper-case digits per byte, high half first, which is the form of the server's HEX(),
// so the two can be compared as text: the byte E9 becomes "E9".
std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        // Where char is signed, a byte from 80 up is negative; without the cast the shift would
        // give a negative index into kDigits.
        out += kDigits[static_cast<unsigned char>(c) >> 4];
        out += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    return out;
}

// Sends the Windows-1250 bytes as the create run sends its statements, every line followed by CR LF.
void send(Connection& connection, std::string_view lines) {
    // Callers need no open() first, because execute opens a closed connection itself.
    connection.execute(statementText(fromWindows1250(lines)));
}

// Runs the action and returns a copy of the DatabaseError it raises, so that the caller can check
// its text and number. An exception of another type passes through and fails the test.
DatabaseError errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const DatabaseError& error) {
        return error;
    }
    ADD_FAILURE() << "no DatabaseError raised";
    // ADD_FAILURE records the failure but does not leave the function, so a placeholder error is
    // still needed as the return value.
    return DatabaseError(ErrorKind::serverRefused, {}, false);
}

TEST(ClientLibrary, AMissingLibraryNamesEveryFileTriedAndIsTriedAgainAtTheNextOpen) {
    struct Case {
        std::vector<std::string> names;
        std::string message;
    };
    const Case cases[] = {
        {{"libmysql41.so"}, "No dynamic library from the list libmysql41.so found"},
        {{"libnone-a.so.3", "libnone-b.so.21"},
         "No dynamic library from the list libnone-a.so.3, libnone-b.so.21 found"},
    };
    for (const auto& c : cases) {
        Connection connection(c.names);
        EXPECT_EQ(errorOf([&] { connection.open(); }).what(), c.message);
        EXPECT_FALSE(connection.isOpen());
        // The second open must search again and fail with the same full text; a failed load
        // remembered as done would pass the first check but not this one.
        EXPECT_EQ(errorOf([&] { connection.open(); }).what(), c.message);
    }
}

TEST(ClientLibrary, TheDefaultListStartsWithMariaDbConnectorC) {
    // Only the first name is fixed here, so names after it can change without breaking this test.
    EXPECT_EQ(ClientLibrary::defaultNames().front(), "libmariadb.so.3");
}

TEST(Connection, SendsNothingOnOpenAndEachStatementAsBuilt) {
    TestServer server;
    Connection connection;
    connection.open();
    // Opening an open connection must be harmless and, like the first open, leave no statement in
    // the server's record.
    connection.open();
    EXPECT_TRUE(connection.isOpen());
    EXPECT_TRUE(server.receivedStatements().empty());

    // Version comments, the final semicolon and every line break reach the server untouched.
    send(connection, " CREATE DATABASE /*!32312 IF NOT EXISTS*/ `probe`   \n  DEFAULT CHARACTER SET latin2;");
    // The line break given as \n is expected as CR LF, and the last line gets one too, while the
    // leading blank and the three blanks before the break stay.
    EXPECT_EQ(server.receivedStatements(),
              std::vector<std::string>{TestServer::asKept(
                  " CREATE DATABASE /*!32312 IF NOT EXISTS*/ `probe`   \r\n  DEFAULT CHARACTER SET latin2;\r\n")});
    // Reading the character set back shows that the server also ran the text, with its version
    // comment and line break, and did not merely record it.
    EXPECT_EQ(server.value("SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA "
                           "WHERE SCHEMA_NAME = 'probe'"),
              "latin2");
}

TEST(Connection, TheTestDatabaseIsTheCurrentDatabaseWhereItExists) {
    TestServer server;
    Connection connection;
    // The table name carries no database, so the schema the table lands in reveals the
    // connection's current database.
    send(connection, "CREATE TABLE probe (x INT)");
    EXPECT_EQ(server.value("SELECT TABLE_SCHEMA FROM information_schema.TABLES WHERE TABLE_NAME = 'probe'"), "test");
}

TEST(Connection, WithoutATestDatabaseItConnectsWithoutACurrentDatabase) {
    TestServer server({.arguments = {}, .likeDistribution = true});
    Connection connection;
    connection.open();
    EXPECT_TRUE(connection.isOpen());
    // The missing database shows only at a statement that needs one; the CREATE DATABASE that
    // follows does not, and succeeds on the same connection.
    EXPECT_EQ(errorOf([&] { send(connection, "CREATE TABLE probe (x INT)"); }).errorNumber(), 1046u); // no database
    send(connection, "CREATE DATABASE probe");
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'probe'"), "1");
}

TEST(Connection, StatementTextsInWindows1250ReachLatin2ColumnsAsTheSameLetters) {
    TestServer server;
    server.execute("CREATE TABLE test.letters (v VARCHAR(20)) CHARACTER SET latin2");
    Connection connection;
    // é, ö, ő, ű and Š in Windows-1250; Š has another code in latin2.
    send(connection, "INSERT INTO letters VALUES (\"\xE9\xF6\xF5\xFB\x8A\")");
    // The first four codes are the same in both sets, but 8A must arrive as A9. If the connection
    // announced its text as latin2, the server would convert nothing and store 8A.
    EXPECT_EQ(server.value("SELECT HEX(v) FROM test.letters"), "E9F6F5FBA9");
}

TEST(Connection, ExecuteOpensAClosedConnection) {
    TestServer server;
    Connection connection;
    EXPECT_FALSE(connection.isOpen());
    send(connection, "CREATE DATABASE probe");
    EXPECT_TRUE(connection.isOpen());
    // The text goes out with CR LF at its end, but the server's record is expected without it.
    EXPECT_EQ(server.receivedStatements(), std::vector<std::string>{"CREATE DATABASE probe"});
}

TEST(ConnectionErrors, ARefusedConnectCarriesTheClientLibrarysTextAndLeavesTheConnectionClosed) {
    TestServer server;
    server.stop();
    Connection connection;
    const DatabaseError refused = errorOf([&] { connection.open(); });
    EXPECT_EQ(refused.errorNumber(), 2002u);
    // The 2 in brackets is the system's error number for a file that does not exist: the stopped
    // server's socket is gone.
    EXPECT_EQ(std::string(refused.what()),
              "SQL Error: Can't connect to local server through socket '" + server.socketPath() + "' (2)");
    EXPECT_FALSE(connection.isOpen());

    // An execute on the closed connection tries to open it and sends nothing when that fails.
    EXPECT_EQ(errorOf([&] { send(connection, "CREATE DATABASE probe"); }).errorNumber(), 2002u);
    server.start();
    // Still empty after the restart, so the statement that failed was not held back and sent
    // later. The same Connection object then works again without being rebuilt.
    EXPECT_TRUE(server.receivedStatements().empty());
    send(connection, "CREATE DATABASE probe");
    EXPECT_TRUE(connection.isOpen());
}

TEST(ConnectionErrors, ARejectedStatementCarriesTheServersTextTrimmedAndTheConnectionStaysOpen) {
    TestServer server;
    Connection connection;
    struct Case {
        std::string statement;
        std::string message;
        unsigned number;
    };
    // SIGNAL lets the test choose the server's message exactly. Its blank, tab and line break at
    // the ends must go, leaving "blanks and line breaks around" after the prefix; 1644 is the
    // server's number for such a raised condition.
    const Case cases[] = {
        {"SELEKT 1",
         std::string("SQL Error: You have an error in your SQL syntax; check the manual that corresponds to your ") +
             (testing::onMySql() ? "MySQL" : "MariaDB") +
             " server version for the right syntax to use near 'SELEKT 1' at line 1",
         1064},
        {"SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = ' \t blanks and line breaks around \r\n '",
         "SQL Error: blanks and line breaks around", 1644},
        {"DROP DATABASE nowhere", "SQL Error: Can't drop database 'nowhere'; database doesn't exist", 1008},
    };
    for (const auto& c : cases) {
        const DatabaseError error = errorOf([&] { send(connection, c.statement); });
        EXPECT_EQ(error.what(), c.message);
        EXPECT_EQ(error.errorNumber(), c.number);
        EXPECT_TRUE(connection.isOpen());
    }
}

// MySQL ends some messages with a full stop ("Account is locked."); the tool joins its own sentences after ". " and
// adds a full stop when it shows a message, so a server's message is carried without one and never gets two.
TEST(ConnectionErrors, AServersMessageIsShownWithExactlyOneFullStop) {
    TestServer server;
    Connection connection;
    struct Case {
        std::string said; // by the server
        std::string carried;
        std::string shown;
    };
    // A single final full stop is dropped, while an ellipsis and a full stop between sentences
    // stay. When shown, a text that ends in an ellipsis or a closing bracket gets no further full
    // stop.
    const Case cases[] = {
        {"Account is locked.", "SQL Error: Account is locked", "SQL Error: Account is locked."},
        {"Access denied", "SQL Error: Access denied", "SQL Error: Access denied."},
        {"Wait...", "SQL Error: Wait...", "SQL Error: Wait..."},
        {"Two sentences. The second.", "SQL Error: Two sentences. The second", "SQL Error: Two sentences. The second."},
        {"In brackets (1045)", "SQL Error: In brackets (1045)", "SQL Error: In brackets (1045)"},
    };
    for (const auto& [said, carried, shown] : cases) {
        const DatabaseError error =
            errorOf([&] { send(connection, "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '" + said + "'"); });
        EXPECT_EQ(error.what(), carried);
        EXPECT_EQ(withFullStop(error.what()), shown);
        // The joined text ends in a letter, so it gets its full stop even in the cases whose own
        // message got none.
        EXPECT_EQ(withFullStop(std::string(error.what()) + ". The database bolvexa was not changed"),
                  carried + ". The database bolvexa was not changed.");
    }
}

TEST(ConnectionErrors, AfterAFailedStatementTheSameServerSessionGoesOn) {
    TestServer server;
    Connection connection;
    // A user variable lives only as long as its session. If the connection silently reconnected
    // after the error, @mark would be NULL and the table would not hold 42.
    send(connection, "SET @mark = 42");
    errorOf([&] { send(connection, "SELEKT 1"); });
    send(connection, "CREATE TABLE test.marks AS SELECT @mark AS m");
    EXPECT_EQ(server.value("SELECT m FROM test.marks"), "42");
}

class QuotedLiteral : public ::testing::TestWithParam<std::vector<std::string>> {};

// Whatever the bytes and the server's quoting rules, the literal stands for exactly those bytes.
TEST_P(QuotedLiteral, StandsForExactlyItsBytes) {
    TestServer server({.arguments = GetParam(), .likeDistribution = false});
    // VARBINARY stores bytes without character set conversion, so HEX(v) shows exactly what the
    // literal stood for.
    server.execute("CREATE TABLE test.literals (n INT, v VARBINARY(600))");
    Connection connection;
    // The values mix quotes, backslashes, comment signs, wildcards and bytes above 7F. The last
    // one is 200 quotes, which grows well beyond its own length once each is escaped.
    const std::vector<std::string> values = {"'",   "\"",    "\\",      "\\'",         "'; DROP DATABASE test; --",
                                             "%_;", "/*x*/", "\\\\\"'", "P\xE9ld\xF5", std::string(200, '\'')};
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Quoting goes through the connection because the right form depends on the server's mode.
        // On the first pass the test has not opened the connection yet.
        const Literal literal = connection.quoteString(values[i]);
        connection.execute(filledStatement("INSERT INTO literals VALUES (" + std::to_string(i) + ", {name})",
                                           {{marks::name, literal}}));
        EXPECT_EQ(server.value("SELECT HEX(v) FROM test.literals WHERE n = " + std::to_string(i)), hex(values[i]))
            << values[i];
    }
}

// With no argument the server treats a backslash as an escape. Under NO_BACKSLASH_ESCAPES it is an
// ordinary character, so doubling it would store two and \' would end the string early.
// ANSI_QUOTES makes double quotes enclose names, so a literal in double quotes would fail there.
INSTANTIATE_TEST_SUITE_P(ServerModes, QuotedLiteral,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"--sql-mode=NO_BACKSLASH_ESCAPES"},
                                           std::vector<std::string>{"--sql-mode=NO_BACKSLASH_ESCAPES,ANSI_QUOTES"}));

} // namespace
} // namespace bolvexa
