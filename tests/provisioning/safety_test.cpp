// The guards of a run: short lock waits and bounded waits for a held table or a stopped server, a connection opened
// again, one run at a time, and the question before the office's records are cleared.

#include "provisioning/actions/create_run.h"
#include "provisioning/connection/database_error.h"
#include "tests/provisioning/create_outcome.h"
#include "tests/support/test_server.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace bolvexa {
namespace {

using testing::HeldSession;
using testing::TestServer;

// A missing text counts as not containing the part, so an expectation on the error of a run that
// succeeded fails instead of reading an empty optional.
bool contains(const std::optional<std::string>& text, std::string_view part) {
    return text && text->find(part) != std::string::npos;
}

// The count stays text because the server's values arrive as text; callers compare it with
// std::to_string of the number of steps or with "0". A database that does not exist also gives
// "0", since the count then runs over no rows.
std::string tableCount(const TestServer& server) {
    return server.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'bolvexa'").value_or("");
}

// A READ lock still lets other sessions read szallito, so the run can look at the records and ask
// its question. It is stopped only later, when it needs the table for itself, which is why there
// is work to undo here.
TEST(BoundedWaits, ATableHeldByAnotherSessionStopsTheRunWithWhoHoldsItAndALaterRunCompletes) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    // This record is not part of a fresh installation, so the run has something to ask about and
    // the callback below has to answer yes for it to go on.
    server.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'saját')");
    const auto before = testing::bolvexaState(server);
    HeldSession application(server);
    application.execute("LOCK TABLES bolvexa.szallito READ");
    server.clearReceivedStatements();

    const CreateOutcome blocked = create("pw", {}, [](const ExistingData&) { return true; });
    ASSERT_TRUE(blocked.error);
    EXPECT_TRUE(contains(blocked.error, "The table szallito of the database bolvexa is in use by another session"))
        << *blocked.error;
    EXPECT_TRUE(contains(blocked.error, "tester@localhost")) << *blocked.error;
    EXPECT_TRUE(blocked.error->ends_with("Close the invoicing application and try again")) << *blocked.error;
    // Nothing of the office's changed, and nothing of the run's is left beside it: the tables built apart and the
    // copy made for the exchange are gone again.
    EXPECT_NE(blocked.error->find("Nothing of the database bolvexa was changed"), std::string::npos) << *blocked.error;
    // The state can be compared while the application still holds its lock, because a READ lock
    // does not stop this query.
    EXPECT_EQ(testing::bolvexaState(server), before);
    EXPECT_TRUE(testing::sideDatabases(server).empty());
    EXPECT_EQ(tableCount(server), std::to_string(sql::tableSteps().size()));

    // Closing the session releases its table lock. Until then a second run would be stopped in the
    // same way.
    application.close();
    const CreateOutcome again = create("pw2", {}, [](const ExistingData&) { return true; });
    ASSERT_FALSE(again.error) << *again.error;
    EXPECT_EQ(tableCount(server), std::to_string(sql::tableSteps().size()));
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw2"));
}

// A WRITE lock blocks even reading by other sessions, so the run already stops while it looks for
// records, ahead of the question and of any change.
TEST(BoundedWaits, ATableHeldWhileTheRunLooksAtItsRecordsStopsTheRunBeforeAnyChange) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("INSERT INTO bolvexa.szlafej (fID) VALUES (1)");
    HeldSession application(server);
    application.execute("LOCK TABLES bolvexa.szlafej WRITE");

    bool asked = false;
    // The assignment is also the returned value: the callback notes that it was called and answers
    // yes, so a question asked by mistake would show in the flag.
    const CreateOutcome blocked = create("pw2", {}, [&](const ExistingData&) { return asked = true; });
    ASSERT_TRUE(blocked.error);
    EXPECT_TRUE(blocked.error->starts_with("The table szlafej of the database bolvexa is in use by another session"))
        << *blocked.error;
    EXPECT_FALSE(asked);
    application.close();
    // The count has to wait for the close above, since the WRITE lock would hold up this query as
    // well.
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.szlafej"), "1");
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw"));
}

TEST(BoundedWaits, ADropOfAHeldDatabaseStopsWithThePlainMessageNamingTheHeldTable) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    HeldSession application(server);
    application.execute("LOCK TABLES bolvexa.vevo WRITE");
    // The connection is never opened here; dropDatabase does that itself when it needs the server.
    Connection connection;
    try {
        dropDatabase(connection);
        // Reached only if the drop returns without throwing. Without this line such a drop would
        // skip the check of the message unnoticed.
        ADD_FAILURE() << "the drop went through a held table";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(std::string(error.what())
                        .starts_with("The table vevo of the database bolvexa is in use by another "
                                     "session"))
            << error.what();
    }
    application.close();
    // The same connection serves again after the failed drop, so a wait that ran out must not
    // leave it unusable.
    dropDatabase(connection);
    EXPECT_EQ(tableCount(server), "0");
}

TEST(BoundedWaits, AStoppedServerEndsARunWithinItsBoundAndAfterItGoesOnANewRunCompletes) {
    TestServer server;
    // The server is paused from within the report of step 3, so that step still counts as finished
    // and the statement after it is the one that gets no answer. That gives 1, 2, 3 in
    // finishedSteps.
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
    // The server is still paused, so this run does not get past the connect and reports no step at
    // all.
    ASSERT_TRUE(atConnect.error);
    EXPECT_TRUE(atConnect.error->starts_with("The database server did not answer the connection within"))
        << *atConnect.error;
    EXPECT_TRUE(atConnect.finishedSteps.empty());

    // The server has to go on before the checks below, which query it themselves.
    server.resume();
    const CreateOutcome again = create("pw2");
    ASSERT_FALSE(again.error) << *again.error;
    EXPECT_EQ(tableCount(server), std::to_string(sql::tableSteps().size()));
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw2"));
}

// The kernel completes a connect to a listening socket by queueing it, even if nobody accepts it.
// The client therefore believes it is connected and waits for a greeting that never comes, which a
// refused connection would not show.
TEST(BoundedWaits, AListenerThatNeverAnswersEndsTheConnectWithinItsBound) {
    std::string folder = (std::filesystem::temp_directory_path() / "bolvexa-listener-XXXXXX").string();
    // mkdtemp writes the unique name over the X characters in place, so the path of the socket can
    // be built only after this call. A new folder also ensures that bind finds no file of that
    // name.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = std::string(folder) + "/mute.sock";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte less than the field is copied at most, and the structure starts zeroed, so the path
    // stays terminated.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    // The client library takes its default socket path from this variable, which leads the run to
    // the mute listener instead of a server.
    setenv("MYSQL_UNIX_PORT", path.c_str(), 1);

    const CreateOutcome result = create("pw");
    // The cleanup comes before the assertions because a failed ASSERT leaves the test at once. The
    // socket file goes first, as rmdir removes only an empty folder.
    close(listener);
    unlink(path.c_str());
    rmdir(folder.c_str());
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.error->starts_with("The database server did not answer the connection within")) << *result.error;
}

TEST(Reconnect, AConnectionLostBetweenActionsIsOpenedAgainBeforeTheNextOne) {
    TestServer server;
    // A global wait_timeout applies only to sessions opened after it is set, so it has to precede
    // the open below.
    server.execute("SET GLOBAL wait_timeout = 2");
    Connection connection;
    connection.open();
    // Restarted, then idle past the server's wait_timeout: both times the next action simply runs.
    server.stop();
    server.start();
    // SET GLOBAL does not outlast a restart, so the short timeout is set again before the run
    // opens its new session.
    server.execute("SET GLOBAL wait_timeout = 2");
    runCreate(connection, Secret("pw"), {});
    // Four seconds idle is past the timeout of two, so the server has closed the session by the
    // time the drop uses it.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    dropDatabase(connection);
    EXPECT_EQ(tableCount(server), "0");
    // The drop removes the database but leaves the account, so the password of the run still logs
    // in.
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw"));
}

TEST(OneRunAtATime, ARunStartedWhileAnotherHoldsTheServerStopsAtOnceAndChangesNothing) {
    TestServer server;
    HeldSession other(server);
    // A timeout of 0 returns at once, and "1" means the lock was obtained. The lock belongs to
    // this session, which thereby plays the part of a run under way until it closes.
    ASSERT_EQ(other.value("SELECT GET_LOCK('bolvexa-create', 0)"), "1");

    const CreateOutcome second = create("pw");
    ASSERT_TRUE(second.error);
    EXPECT_TRUE(second.error->starts_with("Another create run or drop of the database bolvexa is under way"))
        << *second.error;
    // The look at the server's kind, the attempt at the run lock and the look at the lock's holder: nothing else.
    auto expected = TestServer::asRun({});
    expected.erase(expected.end() - 3, expected.end()); // no look at what is there, no release
    expected.push_back(TestServer::asKept(statementText(sql::kRunLockHolder)));
    EXPECT_EQ(server.receivedStatements(), expected);
    // The session number differs from one execution to the next, so it is asked of the holder
    // itself. Sleep is what the server shows for a session that is connected but idle.
    EXPECT_NE(second.error->find("The run lock is held by session " + other.value("SELECT CONNECTION_ID()").value() +
                                 ": tester@localhost, Sleep"),
              std::string::npos)
        << *second.error;
    EXPECT_EQ(testing::accountCount(server, "bolvexa"), "0");

    other.close();
    ASSERT_FALSE(create("pw").error);
}

// The timing decides whether the runs collide or follow one another, so the checks accept either
// result, over several rounds. Later rounds start from the installation left by the earlier ones,
// and each has its own passwords, so an old one cannot pass for a new one.
TEST(OneRunAtATime, TwoRunsStartedTogetherLeaveACompleteDatabaseAndThePasswordOfTheOneThatSucceeded) {
    TestServer server;
    for (int round = 0; round < 4; ++round) {
        const std::string first = "first" + std::to_string(round);
        const std::string second = "second" + std::to_string(round);
        CreateOutcome a;
        CreateOutcome b;
        std::thread other([&] { b = create(second); });
        a = create(first);
        // The join has to come before b is read, as the other thread writes it.
        other.join();
        // The message is evaluated only if the assertion fails, and then both errors are present,
        // so reading them is valid.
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

// Everything a run could change: accounts, databases, tables and every row of bolvexa.
std::vector<testing::Row> wholeState(const TestServer& server) {
    // The rows of all queries go into one list, and each query is ordered so that two unchanged
    // states compare equal. The authentication string makes a changed password visible, and the
    // list of databases a copy left behind.
    auto state = server.query("SELECT User, Host, authentication_string FROM mysql.user ORDER BY User, Host");
    for (const char* sql : {"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA ORDER BY 1",
                            "SELECT TABLE_SCHEMA, TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA "
                            "LIKE 'bolvexa%' ORDER BY 1, 2"}) {
        const auto rows = server.query(sql);
        state.insert(state.end(), rows.begin(), rows.end());
    }
    for (const auto& step : sql::tableSteps()) {
        const auto rows = server.query("SELECT * FROM bolvexa." + std::string(step.table) + " ORDER BY 1");
        state.insert(state.end(), rows.begin(), rows.end());
    }
    return state;
}

// The expected question is given as table names with row counts, in the order in which the run
// lists them. An empty list means that the run must not ask.
struct OwnRecordsCase {
    const char* what;
    std::vector<std::string> changes; // made to a fresh installation
    std::vector<std::pair<std::string, std::size_t>> asked;
};

class OwnRecords : public ::testing::TestWithParam<OwnRecordsCase> {};

TEST_P(OwnRecords, AreNamedBeforeAnythingChangesKeptWholeOnYesAndLeftAsTheyWereOnNo) {
    TestServer server;
    ASSERT_FALSE(create("old").error);
    for (const auto& change : GetParam().changes) {
        server.execute(change);
    }
    const auto before = wholeState(server);
    // Taken before either run and in the order of the expected tables, so that index i below means
    // the same table in both lists.
    std::vector<std::vector<testing::Row>> tablesBefore;
    for (const auto& table : GetParam().asked) {
        tablesBefore.push_back(server.query("SELECT * FROM bolvexa." + table.first + " ORDER BY 1"));
    }

    std::vector<std::pair<std::string, std::size_t>> asked;
    std::string copy;
    // Builds the callback for one answer. The answer is captured by value because the parameter is
    // gone when the callback runs; the lists are captured by reference so that the test sees the
    // last question.
    const auto answer = [&](bool yes) {
        return [&, yes](const ExistingData& data) {
            asked.clear();
            for (const auto& table : data.tables) {
                asked.emplace_back(table.name, table.rows);
            }
            copy = data.copyDatabase;
            return yes;
        };
    };
    const CreateOutcome no = create("new", {}, answer(false));
    EXPECT_FALSE(no.error);
    EXPECT_EQ(asked, GetParam().asked);
    // A refusal is not an error: the run reports it in declined. With only demo rows there is no
    // question, so even the callback that says no lets the run complete.
    EXPECT_EQ(no.declined, !GetParam().asked.empty());
    if (GetParam().asked.empty()) {
        // The doubled backslash reaches the server as one, which makes LIKE take the underscore
        // literally instead of as any character.
        EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE "
                               "'bolvexa\\_mentes%'"),
                  "0");
        EXPECT_TRUE(server.clientLogsIn("bolvexa", "new"));
        return;
    }
    EXPECT_EQ(wholeState(server), before);
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "old"));

    const CreateOutcome yes = create("new", {}, answer(true));
    ASSERT_FALSE(yes.error) << *yes.error;
    EXPECT_FALSE(yes.declined);
    EXPECT_EQ(yes.finishedSteps.size(), sql::tableSteps().size());
    EXPECT_TRUE(copy.starts_with("bolvexa_mentes_")) << copy;
    EXPECT_EQ(server.value("SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" +
                           copy + "'"),
              "latin2_hungarian_ci");
    // Each table with records of its own is kept whole, its demo rows included.
    for (std::size_t i = 0; i < asked.size(); ++i) {
        // The name of the copy is known only from the question. The whole table is compared, not
        // just the rows that were counted.
        EXPECT_EQ(server.query("SELECT * FROM " + copy + "." + asked[i].first + " ORDER BY 1"), tablesBefore.at(i));
    }
    // The new installation is the demo one: no question the next time.
    asked.clear();
    ASSERT_FALSE(create("newer", {}, answer(false)).error);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "newer"));
}

// The counts are of the records that differ from the demo ones, not of the table's rows: one
// edited supplier gives szallito 1, and one added customer gives vevo 1.
INSTANTIATE_TEST_SUITE_P(Installations, OwnRecords,
                         ::testing::Values(OwnRecordsCase{"demo rows only", {}, {}},
                                           OwnRecordsCase{"one invoice header",
                                                          {"INSERT INTO bolvexa.szlafej (fID) VALUES (1)"},
                                                          {{"szlafej", 1}}},
                                           OwnRecordsCase{"an edited demo supplier and a customer",
                                                          {"UPDATE bolvexa.szallito SET zNev1 = 'Saját Kft'",
                                                           "INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'Vevő')"},
                                                          {{"szallito", 1}, {"vevo", 1}}}),
                         [](const auto& info) {
                             // Test names may hold only letters and digits here, so "demo rows
                             // only" becomes "demorowsonly". The results must stay distinct from
                             // one another.
                             std::string name = info.param.what;
                             // isalnum is undefined for negative values, which a plain char can
                             // have, hence the cast.
                             std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                             return name;
                         });

} // namespace
} // namespace bolvexa
