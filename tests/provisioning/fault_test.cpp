// Runs under faults: a server killed during a run, a login that may not grant, a server that quotes identifiers with
// double quotes, and random passwords of Windows-1250 characters.

#include "provisioning/actions/create_run.h"
#include "provisioning/connection/database_error.h"
#include "provisioning/texts/account_statements.h"
#include "tests/provisioning/create_outcome.h"
#include "tests/support/test_server.h"

#include <gtest/gtest.h>
#include <random>

namespace bolvexa {
namespace {

using testing::Row;
using testing::TestServer;

// What a run must leave alone: every account, every database and every table outside the application's own.
std::vector<Row> serverState(const TestServer& server) {
    auto state = testing::otherAccounts(server);
    const auto schemata = server.query("SELECT SCHEMA_NAME, DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                                       "WHERE SCHEMA_NAME <> 'bolvexa' ORDER BY SCHEMA_NAME");
    const auto tables = server.query("SELECT TABLE_SCHEMA, TABLE_NAME FROM information_schema.TABLES "
                                     "WHERE TABLE_SCHEMA NOT IN ('bolvexa', 'information_schema', "
                                     "'performance_schema') ORDER BY TABLE_SCHEMA, TABLE_NAME");
    state.insert(state.end(), schemata.begin(), schemata.end());
    state.insert(state.end(), tables.begin(), tables.end());
    return state;
}

TEST(Faults, AServerKilledDuringARunEndsItWithTheErrorAndALaterRunBuildsTheWholeDatabase) {
    TestServer server;
    const CreateOutcome killed = create("pw", [&](int step) {
        if (step == 3) {
            server.stop(true);
        }
    });
    ASSERT_TRUE(killed.error);
    EXPECT_TRUE(killed.error->starts_with("SQL Error: ")) << *killed.error;
    EXPECT_EQ(killed.finishedSteps, (std::vector<int>{1, 2, 3}));

    server.start();
    const CreateOutcome again = create("pw");
    ASSERT_FALSE(again.error) << *again.error;
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'bolvexa'"),
              std::to_string(sql::tableSteps().size()));
    EXPECT_EQ(server.value("SELECT (SELECT COUNT(*) FROM bolvexa.szallito) + (SELECT COUNT(*) FROM bolvexa.vevo) + "
                           "(SELECT COUNT(*) FROM bolvexa.sorszam) + (SELECT COUNT(*) FROM bolvexa.cikk) + "
                           "(SELECT COUNT(*) FROM bolvexa.afa) + (SELECT COUNT(*) FROM bolvexa.mezonev)"),
              "10");
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw"));
}

TEST(Faults, ALoginWithoutTheRightToGrantIsRefusedBeforeAnyStatementThatChangesSomething) {
    TestServer server;
    // The tool connects as root; here root may only look.
    server.execute("REVOKE ALL PRIVILEGES, GRANT OPTION FROM root@localhost");
    server.execute("GRANT SELECT ON *.* TO root@localhost");
    const auto before = serverState(server);

    const CreateOutcome result = create("pw");
    EXPECT_EQ(result.error, "The login root@localhost may not grant privileges to other accounts (it holds no GRANT "
                            "OPTION), and the create run grants the account bolvexa@localhost every privilege. Nothing "
                            "was changed; run it with an administrator's login that holds ALL PRIVILEGES ON *.* WITH "
                            "GRANT OPTION (root, for example)");
    EXPECT_TRUE(result.finishedSteps.empty());
    // The look at the server and at the login's own grants, and whose they are: nothing else.
    std::vector<std::string> looks = TestServer::serverKindLook();
    looks.push_back(TestServer::asKept(statementText(sql::kOwnGrants)));
    looks.emplace_back(sql::kAccountIdentity);
    EXPECT_EQ(server.receivedStatements(), looks);
    EXPECT_EQ(serverState(server), before);
    EXPECT_EQ(testing::accountCount(server, "bolvexa"), "0");
}

TEST(Faults, AServerThatQuotesIdentifiersWithDoubleQuotesGetsTheDatabaseAllTheSame) {
    // The session sets its own SQL mode, in which double quotes delimit strings.
    TestServer server({.arguments = {"--sql-mode=ANSI_QUOTES"}, .likeDistribution = false});
    const CreateOutcome result = create("pw");
    ASSERT_FALSE(result.error) << *result.error;
    EXPECT_EQ(server.value("SELECT vKamat FROM bolvexa.vevo WHERE vID = 1"), "0.00");
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw"));
}

// Passwords drawn from every character a password may hold, a fixed number of them so that the suite stays fast;
// the seed is printed so that a failure can be repeated.
TEST(Faults, RandomPasswordsOfWindows1250CharactersLogInExactly) {
    TestServer server;
    const auto seed = std::random_device{}();
    std::cout << "password seed: " << seed << '\n';
    std::mt19937 random(seed);
    std::string alphabet;
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        const bool unassigned = byte == 0x81 || byte == 0x83 || byte == 0x88 || byte == 0x90 || byte == 0x98;
        if (byte != 0x7F && !unassigned) {
            alphabet += static_cast<char>(byte);
        }
    }
    std::uniform_int_distribution<std::size_t> length(1, 40);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int round = 0; round < 25; ++round) {
        std::string password(length(random), ' ');
        for (char& c : password) {
            c = alphabet[pick(random)];
        }
        const CreateOutcome result = create(password);
        ASSERT_FALSE(result.error) << *result.error << " (seed " << seed << ")";
        EXPECT_TRUE(server.clientLogsIn("bolvexa", password)) << "round " << round << ", seed " << seed;
    }
}

} // namespace
} // namespace bolvexa
