// The check of an installation: a fresh one matches, each table that differs is named, an expiring password is
// reported, and a missing database is said without a change.

#include "provisioning/actions/installation_check.h"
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
