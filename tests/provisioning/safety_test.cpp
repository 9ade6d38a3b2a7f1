#include "provisioning/create_run.h"
#include "provisioning/database_error.h"
#include "tests/provisioning/create_outcome.h"
#include "tests/support/test_server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace bolvexa {
namespace {

using testing::HeldSession;
using testing::TestServer;

bool contains(const std::optional<std::string>& text, std::string_view part) {
    return text && text->find(part) != std::string::npos;
}

std::string tableCount(const TestServer& server) {
    return server.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'bolvexa'").value_or("");
}

TEST(BoundedWaits, ATableHeldByAnotherSessionStopsTheRunWithWhoHoldsItAndALaterRunCompletes) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    HeldSession application(server);
    application.execute("LOCK TABLES bolvexa.szallito READ");
    server.clearReceivedStatements();

    const CreateOutcome blocked = create("pw");
    ASSERT_TRUE(blocked.error);
    EXPECT_TRUE(contains(blocked.error, "The table szallito of the database bolvexa is in use by another session"))
        << *blocked.error;
    EXPECT_TRUE(contains(blocked.error, "tester@localhost")) << *blocked.error;
    EXPECT_TRUE(blocked.error->ends_with("Close the invoicing application and try again")) << *blocked.error;
    const auto received = server.receivedStatements();
    // The blocked drop is the last statement of the run; only the look at the other sessions, on a connection of
    // its own, and the release of the run lock follow it.
    const std::vector<std::string> last = {"drop table /*!32312 IF  EXISTS*/ `szallito`",
                                           std::string(sql::kOtherSessions), std::string(sql::kReleaseRunLock)};
    ASSERT_GE(received.size(), last.size());
    EXPECT_EQ(std::vector<std::string>(received.end() - 3, received.end()), last);

    application.close();
    const CreateOutcome again = create("pw2");
    ASSERT_FALSE(again.error) << *again.error;
    EXPECT_EQ(tableCount(server), std::to_string(sql::tableSteps().size()));
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw2"));
}

TEST(BoundedWaits, ADropOfAHeldDatabaseStopsWithThePlainMessage) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    HeldSession application(server);
    application.execute("LOCK TABLES bolvexa.vevo WRITE");
    Connection connection;
    try {
        dropDatabase(connection);
        ADD_FAILURE() << "the drop went through a held table";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("The database bolvexa is in use by another session"))
            << error.what();
    }
    application.close();
    dropDatabase(connection);
    EXPECT_EQ(tableCount(server), "0");
}

TEST(BoundedWaits, AStoppedServerEndsARunWithinItsBoundAndAfterItGoesOnANewRunCompletes) {
    TestServer server;
    const CreateOutcome stopped = create("pw", [&](int step) {
        if (step == 3) {
            server.pause();
        }
    });
    ASSERT_TRUE(stopped.error);
    EXPECT_TRUE(stopped.error->starts_with("The database server did not answer the statement within 30 seconds"))
        << *stopped.error;
    EXPECT_EQ(stopped.finishedSteps, (std::vector<int>{1, 2, 3}));

    // At connect too.
    const CreateOutcome atConnect = create("pw");
    ASSERT_TRUE(atConnect.error);
    EXPECT_TRUE(atConnect.error->starts_with("The database server did not answer the connection within"))
        << *atConnect.error;
    EXPECT_TRUE(atConnect.finishedSteps.empty());

    server.resume();
    const CreateOutcome again = create("pw2");
    ASSERT_FALSE(again.error) << *again.error;
    EXPECT_EQ(tableCount(server), std::to_string(sql::tableSteps().size()));
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw2"));
}

TEST(BoundedWaits, AListenerThatNeverAnswersEndsTheConnectWithinItsBound) {
    char folder[] = "/tmp/bolvexa-listener-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/mute.sock";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    setenv("MYSQL_UNIX_PORT", path.c_str(), 1);

    const CreateOutcome result = create("pw");
    close(listener);
    unlink(path.c_str());
    rmdir(folder);
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.error->starts_with("The database server did not answer the connection within")) << *result.error;
}

TEST(Reconnect, AConnectionLostBetweenActionsIsOpenedAgainBeforeTheNextOne) {
    TestServer server;
    server.execute("SET GLOBAL wait_timeout = 2");
    Connection connection;
    connection.open();
    // Restarted, then idle past the server's wait_timeout: both times the next action simply runs.
    server.stop();
    server.start();
    server.execute("SET GLOBAL wait_timeout = 2");
    runCreate(connection, Secret("pw"), {});
    std::this_thread::sleep_for(std::chrono::seconds(4));
    dropDatabase(connection);
    EXPECT_EQ(tableCount(server), "0");
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw"));
}

TEST(OneRunAtATime, ARunStartedWhileAnotherHoldsTheServerStopsAtOnceAndChangesNothing) {
    TestServer server;
    HeldSession other(server);
    ASSERT_EQ(other.value("SELECT GET_LOCK('bolvexa-create', 0)"), "1");

    const CreateOutcome second = create("pw");
    ASSERT_TRUE(second.error);
    EXPECT_TRUE(second.error->starts_with("Another create run or drop of the database bolvexa is under way"))
        << *second.error;
    EXPECT_EQ(server.receivedStatements(), std::vector<std::string>{std::string(sql::kTakeRunLock)});
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM mysql.global_priv WHERE User = 'bolvexa'"), "0");

    other.close();
    ASSERT_FALSE(create("pw").error);
}

TEST(OneRunAtATime, TwoRunsStartedTogetherLeaveACompleteDatabaseAndThePasswordOfTheOneThatSucceeded) {
    TestServer server;
    for (int round = 0; round < 4; ++round) {
        const std::string first = "first" + std::to_string(round);
        const std::string second = "second" + std::to_string(round);
        CreateOutcome a;
        CreateOutcome b;
        std::thread other([&] { b = create(second); });
        a = create(first);
        other.join();
        ASSERT_TRUE(!a.error || !b.error) << *a.error << " / " << *b.error;
        for (const CreateOutcome* outcome : {&a, &b}) {
            if (outcome->error) {
                EXPECT_TRUE(outcome->error->starts_with("Another create run")) << *outcome->error;
                EXPECT_TRUE(outcome->finishedSteps.empty());
            }
        }
        EXPECT_EQ(tableCount(server), std::to_string(sql::tableSteps().size()));
        if (!a.error && b.error) {
            EXPECT_TRUE(server.clientLogsIn("bolvexa", first)) << round;
        } else if (a.error && !b.error) {
            EXPECT_TRUE(server.clientLogsIn("bolvexa", second)) << round;
        } else {
            // One after the other: the later one's password holds.
            EXPECT_TRUE(server.clientLogsIn("bolvexa", first) != server.clientLogsIn("bolvexa", second)) << round;
        }
    }
}

} // namespace
} // namespace bolvexa
