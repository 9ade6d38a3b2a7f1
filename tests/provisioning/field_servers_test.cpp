// Servers and accounts as they are found in the field: the create run either builds the installation exactly, with
// an account that logs in and works, or refuses with a message naming the cause; never success over a wrong result.

#include "provisioning/installation_check.h"
#include "tests/provisioning/create_outcome.h"
#include "tests/support/test_server.h"

#include <gtest/gtest.h>

namespace bolvexa {
namespace {

using testing::TestServer;

// Three queries: an account limited to one query an hour stops after the first.
const std::string kSomeWork = "SELECT 1; SELECT COUNT(*) FROM bolvexa.vevo; SELECT 2";

TEST(FieldAccounts, AnExistingAccountLogsInOverTheSocketAndWorksAfterTheRun) {
    struct Case {
        const char* name;
        const char* setUp;
    };
    const Case cases[] = {
        {"locked", "CREATE USER bolvexa@localhost IDENTIFIED BY 'old' ACCOUNT LOCK"},
        {"requiring TLS", "CREATE USER bolvexa@localhost IDENTIFIED BY 'old' REQUIRE SSL"},
        {"limited", "CREATE USER bolvexa@localhost IDENTIFIED BY 'old' WITH MAX_QUERIES_PER_HOUR 1 "
                    "MAX_UPDATES_PER_HOUR 1 MAX_CONNECTIONS_PER_HOUR 1 MAX_USER_CONNECTIONS 1"},
        {"all at once", "CREATE USER bolvexa@localhost IDENTIFIED BY 'old' REQUIRE X509 WITH MAX_QUERIES_PER_HOUR 1 "
                        "ACCOUNT LOCK"},
    };
    TestServer server;
    for (const auto& [name, setUp] : cases) {
        server.execute("DROP USER IF EXISTS bolvexa@localhost");
        server.execute(setUp);
        server.execute("GRANT SELECT ON *.* TO bolvexa@localhost WITH GRANT OPTION");
        const CreateOutcome outcome = create("pw");
        ASSERT_FALSE(outcome.error) << name << ": " << *outcome.error;
        EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw", kSomeWork)) << name;
        EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw", kSomeWork)) << name;
        // The grant option the account had stays.
        EXPECT_NE(server.value("SHOW GRANTS FOR bolvexa@localhost").value_or("").find("WITH GRANT OPTION"),
                  std::string::npos)
            << name;
    }
}

struct FieldServer {
    const char* name;
    std::vector<std::string> arguments;
    // Empty where the run builds the installation; otherwise what its message must say.
    const char* refusal;
};

void PrintTo(const FieldServer& server, std::ostream* out) {
    *out << server.name;
}

class FieldServers : public ::testing::TestWithParam<FieldServer> {};

TEST_P(FieldServers, TheRunBuildsTheInstallationExactlyOrRefusesNamingTheCause) {
    TestServer server({.arguments = GetParam().arguments, .likeDistribution = true});
    // Quotes of both kinds, a backslash last: escaped for another mode, it would end up in the password or break it.
    const std::string password = "Ti'tok\"\\n\\";
    const CreateOutcome outcome = create(password);
    const std::string refusal = GetParam().refusal;
    if (!refusal.empty()) {
        ASSERT_TRUE(outcome.error);
        EXPECT_NE(outcome.error->find(refusal), std::string::npos) << *outcome.error;
        Connection connection;
        EXPECT_FALSE(checkInstallation(connection).matches());
        return;
    }
    ASSERT_FALSE(outcome.error) << *outcome.error;
    Connection connection;
    std::ostringstream report;
    printReport(checkInstallation(connection), report);
    EXPECT_TRUE(checkInstallation(connection).matches()) << report.str();
    EXPECT_EQ(server.value("SELECT GROUP_CONCAT(ENGINE) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                           "'bolvexa' AND ENGINE <> 'MyISAM'"),
              std::nullopt);
    EXPECT_TRUE(server.clientLogsIn("bolvexa", password, kSomeWork));
    EXPECT_FALSE(server.clientLogsIn("bolvexa", password + "\\", kSomeWork));
}

const FieldServer kFieldServers[] = {
    {"Ansi", {"--sql-mode=ANSI"}, ""},
    {"Oracle", {"--sql-mode=ORACLE"}, ""},
    {"NoOptionsShown", {"--sql-mode=NO_TABLE_OPTIONS,NO_FIELD_OPTIONS,NO_KEY_OPTIONS"}, ""},
    {"NoBackslashEscapes", {"--sql-mode=NO_BACKSLASH_ESCAPES"}, ""},
    {"InitConnectWithoutBackslashEscapes", {"--init-connect=SET SESSION sql_mode='NO_BACKSLASH_ESCAPES,ANSI'"}, ""},
    {"EnforcedInnoDB", {"--enforce-storage-engine=InnoDB"}, "only with the storage engine InnoDB"},
    {"EnforcedInnoDBEmptyMode", {"--enforce-storage-engine=InnoDB", "--sql-mode="}, "storage engine InnoDB"},
};

INSTANTIATE_TEST_SUITE_P(Servers, FieldServers, ::testing::ValuesIn(kFieldServers),
                         [](const ::testing::TestParamInfo<FieldServer>& info) { return info.param.name; });

TEST(FieldSession, EscapingFollowsTheModeReadBackAfterTheSessionIsSetUp) {
    // The handshake says NO_BACKSLASH_ESCAPES; the session the tool sets up has backslash escapes.
    TestServer server({.arguments = {"--sql-mode=NO_BACKSLASH_ESCAPES"}});
    Connection connection;
    EXPECT_EQ(connection.quoteString("a'b\\").view(), "'a\\'b\\\\'");
    EXPECT_EQ(connection.select("SELECT @@SESSION.sql_mode").at(0).at(0), "STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION");
}

} // namespace
} // namespace bolvexa
