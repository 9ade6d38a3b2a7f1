// The check of an installation: a fresh one matches, each table that differs is named, an expiring password is
// reported, and a missing database is said without a change.

#include "provisioning/actions/installation_check.h"
#include "provisioning/connection/database_error.h"
#include "tests/provisioning/create_outcome.h"
#include "tests/support/test_server.h"

#include <gtest/gtest.h>

namespace bolvexa {
namespace {

using State = TableFinding::State;
using testing::TestServer;

const TableFinding* findingFor(const InstallationReport& report, std::string_view table) {
    for (const auto& finding : report.tables) {
        if (finding.table == table) {
            return &finding;
        }
    }
    return nullptr;
}

TEST(InstallationCheck, AFreshInstallationMatchesTableByTable) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("INSERT INTO bolvexa.vevo (vNeve) VALUES ('Új Kft')");
    Connection connection;
    const InstallationReport report = checkInstallation(connection);
    EXPECT_TRUE(report.databaseExists);
    EXPECT_TRUE(report.matches());
    ASSERT_EQ(report.tables.size(), sql::tableSteps().size());
    for (std::size_t i = 0; i < report.tables.size(); ++i) {
        EXPECT_EQ(report.tables[i].table, sql::tableSteps()[i].table);
        EXPECT_EQ(report.tables[i].state, State::matches) << report.tables[i].table;
        EXPECT_TRUE(report.tables[i].differences.empty());
    }
    EXPECT_EQ(findingFor(report, "vevo")->rows, "seed rows: 1 of 1, further rows: 1");
}

TEST(InstallationCheck, NamesEachTableThatDiffersIsMissingOrIsNotTheRuns) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("ALTER TABLE bolvexa.munkasor ENGINE=InnoDB");
    server.execute("DROP TABLE bolvexa.afa");
    server.execute("CREATE TABLE bolvexa.sajat (x INT)");
    Connection connection;
    const InstallationReport report = checkInstallation(connection);
    EXPECT_FALSE(report.matches());
    ASSERT_NE(findingFor(report, "munkasor"), nullptr);
    EXPECT_EQ(findingFor(report, "munkasor")->state, State::differs);
    ASSERT_EQ(findingFor(report, "munkasor")->differences.size(), 1u);
    EXPECT_NE(findingFor(report, "munkasor")
                  ->differences.front()
                  .find("engine: the create run makes MyISAM, the database has InnoDB"),
              std::string::npos);
    EXPECT_EQ(findingFor(report, "afa")->state, State::missing);
    EXPECT_EQ(findingFor(report, "sajat")->state, State::notMadeByRun);
    EXPECT_EQ(findingFor(report, "szallito")->state, State::matches);
}

TEST(InstallationCheck, AnAccountWhosePasswordExpiresIsReportedAndARunMakesItNeverExpire) {
    TestServer server;
    const bool mySql = testing::onMySql();
    server.execute("SET GLOBAL default_password_lifetime = 30");
    // The account's own lifetime as each server keeps it: 0 is never, -1 the server's default.
    const std::string lifetime =
        mySql ? "SELECT IFNULL(password_lifetime, -1) FROM mysql.user WHERE User = 'bolvexa'"
              : "SELECT JSON_VALUE(Priv, '$.password_lifetime') FROM mysql.global_priv WHERE User = 'bolvexa'";
    // The password last set 100 days ago, as a stopped clock of the server's would have it.
    const std::string setLongAgo =
        mySql ? "UPDATE mysql.user SET password_last_changed = NOW() - INTERVAL 100 DAY WHERE User = 'bolvexa'"
              : "UPDATE mysql.global_priv SET Priv = JSON_SET(Priv, '$.password_last_changed', UNIX_TIMESTAMP() - "
                "100 * 86400) WHERE User = 'bolvexa'";
    const struct {
        std::vector<std::string> statements;
        const char* said;
    } expiring[] = {
        {{"ALTER USER bolvexa@localhost PASSWORD EXPIRE DEFAULT"}, "expires after 30 days (the server's default"},
        {{"ALTER USER bolvexa@localhost PASSWORD EXPIRE INTERVAL 90 DAY"}, "expires after 90 days;"},
        {{"ALTER USER bolvexa@localhost PASSWORD EXPIRE"}, "its password has expired, so the invoicing application"},
        {{"ALTER USER bolvexa@localhost PASSWORD EXPIRE INTERVAL 90 DAY", setLongAgo, "FLUSH PRIVILEGES"},
         "its password has expired, so the invoicing application"},
        {{"ALTER USER bolvexa@localhost PASSWORD EXPIRE DEFAULT", setLongAgo, "FLUSH PRIVILEGES"},
         "its password has expired, so the invoicing application"},
    };
    for (const auto& [statements, said] : expiring) {
        ASSERT_FALSE(create("pw").error);
        // The run's account never expires, whatever the server's default or the state it was found in.
        EXPECT_EQ(server.value(lifetime), "0") << said;
        EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw", "SELECT 1")) << said;
        Connection connection;
        EXPECT_TRUE(checkInstallation(connection).accountProblems.empty()) << said;
        for (const auto& statement : statements) {
            server.execute(statement);
        }
        const InstallationReport report = checkInstallation(connection);
        EXPECT_FALSE(report.matches()) << said;
        ASSERT_EQ(report.accountProblems.size(), 1u) << said;
        EXPECT_NE(report.accountProblems.front().find(said), std::string::npos) << report.accountProblems.front();
    }
}

// A look writes nothing: on a server with a binary log (GTIDs on, on MySQL) the check leaves the log's position where
// it was, so that a replica it runs on never gets transactions of its own; it works on a read-only server too. A login
// that may not keep its session out of the binary log is checked only where the server's format leaves temporary
// tables out of it, and is told otherwise, in words, with nothing written.
TEST(InstallationCheck, WritesNothingIntoTheBinaryLogAndWorksOnAReadOnlyServer) {
    const bool mySql = testing::onMySql();
    std::vector<std::string> arguments = {"--log-bin=primary", "--server-id=1"};
    if (mySql) {
        arguments.insert(arguments.end(), {"--gtid-mode=ON", "--enforce-gtid-consistency=ON"});
    }
    TestServer server({.arguments = arguments});
    ASSERT_FALSE(create("pw").error);
    server.execute("INSERT INTO bolvexa.vevo (vNeve) VALUES ('Új Kft')");
    server.execute("CREATE USER checker@localhost IDENTIFIED BY 'checks'");
    server.execute("GRANT SELECT, CREATE TEMPORARY TABLES ON bolvexa.* TO checker@localhost");
    const std::string position = mySql ? "SELECT @@GLOBAL.gtid_executed" : "SELECT @@GLOBAL.gtid_binlog_pos";
    const std::string readOnly = mySql ? "SET GLOBAL super_read_only = ON" : "SET GLOBAL read_only = ON";
    // The format in which the server writes a temporary table into its binary log.
    const std::string logging = mySql ? "STATEMENT" : "MIXED";
    const struct {
        const char* what;
        const char* login; // empty: root, who may turn the session's binary log off
        std::string format;
        bool readOnlyServer;
        std::string refusal; // empty where the check is made
    } cases[] = {
        {"root", "", "ROW", false, ""},
        {"root on a read-only server", "", "ROW", true, ""},
        {"root where the format would log temporary tables", "", logging, false, ""},
        {"root, read-only, where the format would log temporary tables", "", logging, true, ""},
        {"a reader in the row format", "checker", "ROW", false, ""},
        {"a reader in the row format on a read-only server", "checker", "ROW", true, ""},
        {"a reader where the format would log temporary tables", "checker", logging, false,
         "this server would write them into its binary log (binlog_format = " + logging +
             "), where a replica would take them for transactions of its own. The login checker may not "
             "keep its session out of the binary log"},
    };
    for (const auto& [what, login, format, readOnlyServer, refusal] : cases) {
        SCOPED_TRACE(what);
        server.execute("SET GLOBAL binlog_format = '" + format + "'");
        if (readOnlyServer) {
            server.execute(readOnly);
        }
        const std::optional<std::string> before = server.value(position);
        ConnectionSettings settings;
        if (*login != '\0') {
            settings.user = login;
            settings.password = std::string_view("checks");
        }
        Connection connection(settings);
        try {
            const InstallationReport report = verifyInstallation(connection);
            EXPECT_TRUE(refusal.empty()) << "the check was made";
            EXPECT_TRUE(report.madeAsAsked()) << describeDifferences(report);
            ASSERT_EQ(report.ownRecords.tables.size(), 1u);
            EXPECT_EQ(report.ownRecords.tables.at(0).name, "vevo");
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::checkWouldWriteBinaryLog) << error.what();
            EXPECT_TRUE(error.unchanged());
            EXPECT_NE(refusal, "") << error.what();
            EXPECT_NE(std::string(error.what()).find(refusal), std::string::npos) << error.what();
        }
        EXPECT_EQ(server.value(position), before);
        EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'bolvexa_%'"),
                  "0");
        server.execute(mySql ? "SET GLOBAL super_read_only = OFF" : "SET GLOBAL read_only = OFF");
        server.execute("SET GLOBAL read_only = OFF");
    }

    // The create run's own look turns the session's binary log off for itself alone: what the run changes after it
    // reaches the binary log, down to the demo tables it drops from the copy once it has looked at them.
    server.execute("SET GLOBAL binlog_format = 'ROW'");
    const AnsweredRun run = createAnsweringYes("pw");
    ASSERT_TRUE(run.completed);
    EXPECT_EQ(run.kept.tables, std::vector<std::string>{"vevo"});
    const std::string dropped = "DROP TABLE `" + run.copyDatabase + "`.`afa`";
    bool logged = false;
    for (const auto& file : server.query("SHOW BINARY LOGS")) {
        for (const auto& event : server.query("SHOW BINLOG EVENTS IN '" + file.at(0).value() + "'")) {
            logged = logged || event.at(5).value_or("").find(dropped) != std::string::npos;
        }
    }
    EXPECT_TRUE(logged) << dropped;
}

TEST(InstallationCheck, WithoutTheDatabaseSaysSoAndChangesNothing) {
    TestServer server;
    Connection connection;
    const InstallationReport report = checkInstallation(connection);
    EXPECT_FALSE(report.databaseExists);
    EXPECT_FALSE(report.matches());
    EXPECT_TRUE(report.tables.empty());
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'bolvexa'"), "0");
}

} // namespace
} // namespace bolvexa
