// The office keeps working while the tool runs: every record committed before, during or after the run ends up in
// bolvexa or in a kept copy, or its write is refused in the writer's own session.

#include "provisioning/actions/create_run.h"
#include "provisioning/connection/database_error.h"
#include "tests/provisioning/create_outcome.h"
#include "tests/support/test_server.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace bolvexa {
namespace {

using testing::HeldSession;
using testing::Row;
using testing::TestServer;

using testing::eventually;
using testing::moveIsWaiting;

using testing::copies;
// A create run on a thread of its own that answers the question with yes.
struct RunInBackground {
    CreateOutcome outcome;
    KeptRecords kept;
    std::thread thread;

    explicit RunInBackground(std::function<void()> whileAsked = {}) {
        thread = std::thread([this, whileAsked] {
            Connection connection;
            try {
                outcome.declined = !runCreate(
                    connection, Secret("new"),
                    [this](const sql::TableStep& step) { outcome.finishedSteps.push_back(step.number); },
                    [whileAsked](const ExistingData&) {
                        if (whileAsked) {
                            whileAsked();
                        }
                        return true;
                    },
                    &kept);
            } catch (const DatabaseError& error) {
                outcome.error = error.what();
            }
        });
    }
    void join() { thread.join(); }
};

struct WriterCase {
    const char* what;
    // Made to a fresh installation before the run.
    std::vector<std::string> setup;
    // The writer's work while the run goes on; it gets the run's thread to wait for (started before or after the
    // writer begins, as the case needs) and returns the table whose committed row must be kept.
    std::function<std::string(const TestServer&, std::function<RunInBackground&()>)> write;
};

class ConcurrentWriter : public ::testing::TestWithParam<WriterCase> {};

TEST_P(ConcurrentWriter, EveryCommittedRecordEndsInACopyOrInBolvexa) {
    TestServer server;
    ASSERT_FALSE(create("old").error);
    for (const auto& change : GetParam().setup) {
        server.execute(change);
    }
    std::unique_ptr<RunInBackground> run;
    const std::string table = GetParam().write(server, [&]() -> RunInBackground& {
        if (!run) {
            run = std::make_unique<RunInBackground>();
        }
        return *run;
    });
    ASSERT_TRUE(run);
    run->join();
    ASSERT_FALSE(run->outcome.error) << *run->outcome.error;
    EXPECT_EQ(run->outcome.finishedSteps.size(), sql::tableSteps().size());
    // The writer's row is in the copy, with the table it was written to; bolvexa is the demo installation again.
    ASSERT_EQ(copies(server), std::vector<std::string>{run->kept.database});
    EXPECT_EQ(run->kept.tables, std::vector<std::string>{table});
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM " + run->kept.database + "." + table + " WHERE " +
                           (table == "szlafej" ? "fBszam" : "vNeve") + " = 'saját'"),
              "1");
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa." + table + " WHERE " +
                           (table == "szlafej" ? "fBszam" : "vNeve") + " = 'saját'"),
              "0");
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "new"));
}

INSTANTIATE_TEST_SUITE_P(
    Writers, ConcurrentWriter,
    ::testing::Values(
        // The look sees only the demo rows (the row is not committed yet); the move waits for the transaction.
        WriterCase{"an open transaction",
                   {"ALTER TABLE bolvexa.vevo ENGINE=InnoDB"},
                   [](const TestServer& server, std::function<RunInBackground&()> run) {
                       HeldSession writer(server);
                       writer.execute("START TRANSACTION");
                       writer.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'saját')");
                       run();
                       EXPECT_TRUE(eventually([&] { return moveIsWaiting(server); }));
                       writer.execute("COMMIT");
                       return std::string("vevo");
                   }},
        // A MyISAM INSERT ... SELECT that takes a while: the move waits until it is done.
        WriterCase{"a slow INSERT ... SELECT",
                   {},
                   [](const TestServer& server, std::function<RunInBackground&()> run) {
                       std::thread writer([&server] {
                           HeldSession session(server);
                           session.execute("INSERT INTO bolvexa.szlafej (fID, fBszam) SELECT 1, IF(SLEEP(2), "
                                           "'nem', 'saját')");
                       });
                       EXPECT_TRUE(eventually([&] {
                           return server.value("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO "
                                               "LIKE '%INSERT INTO bolvexa.szlafej%SLEEP%' AND ID <> "
                                               "CONNECTION_ID()") == "1";
                       }));
                       run();
                       writer.join();
                       return std::string("szlafej");
                   }}),
    [](const auto& info) {
        std::string name = info.param.what;
        std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
        return name;
    });

TEST(ConcurrentWriter, RowsAddedWhileTheQuestionIsOpenAndAfterItAreKeptWithTheTablesAskedAbout) {
    TestServer server;
    ASSERT_FALSE(create("old").error);
    server.execute("INSERT INTO bolvexa.szlafej (fID, fBszam) VALUES (1, '20260001')");
    HeldSession office(server);
    std::thread writerAfterTheQuestion;
    RunInBackground run([&] {
        // While the question is open: a customer and a VAT rate.
        server.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'saját')");
        server.execute("INSERT INTO bolvexa.afa (kID, kAfanev) VALUES (3, 'saját')");
        // Answered; an article is written before the move gets the table.
        office.execute("LOCK TABLES bolvexa.cikk WRITE");
        writerAfterTheQuestion = std::thread([&] {
            EXPECT_TRUE(eventually([&] { return moveIsWaiting(server); }));
            office.execute("INSERT INTO bolvexa.cikk (cID, cMegn) VALUES (2, 'saját')");
            office.execute("UNLOCK TABLES");
        });
    });
    run.join();
    writerAfterTheQuestion.join();
    ASSERT_FALSE(run.outcome.error) << *run.outcome.error;
    EXPECT_EQ(run.kept.tables, (std::vector<std::string>{"vevo", "cikk", "afa", "szlafej"}));
    const std::string& copy = run.kept.database;
    EXPECT_EQ(server.value("SELECT fBszam FROM " + copy + ".szlafej"), "20260001");
    EXPECT_EQ(server.value("SELECT vNeve FROM " + copy + ".vevo WHERE vID = 2"), "saját");
    EXPECT_EQ(server.value("SELECT kAfanev FROM " + copy + ".afa WHERE kID = 3"), "saját");
    EXPECT_EQ(server.value("SELECT cMegn FROM " + copy + ".cikk WHERE cID = 2"), "saját");
    // The tables with demo rows only were not kept; the tool's mark is there beside the four.
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + copy + "'"), "5");
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.vevo"), "1");
}

// Everything a refused run must leave as it was: databases, tables, accounts.
std::vector<Row> serverState(const TestServer& server) {
    auto state = server.query("SELECT User, Host, authentication_string FROM mysql.user ORDER BY User, Host");
    for (const char* sql : {"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA ORDER BY 1",
                            "SELECT TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE "
                            "TABLE_SCHEMA LIKE 'bolvexa%' ORDER BY 1, 2",
                            "SELECT * FROM bolvexa.sajat ORDER BY 1", "SELECT * FROM bolvexa.vevo ORDER BY 1"}) {
        const auto rows = server.query(sql);
        state.insert(state.end(), rows.begin(), rows.end());
    }
    return state;
}

struct RefusalCase {
    const char* what;
    std::vector<std::string> setup; // made to a fresh installation
    std::vector<std::string> said;  // parts of the message
    bool dropRefuses = false;       // the drop, which moves every table, meets the same obstacle
};

class WhatCannotMoveWhole : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(WhatCannotMoveWhole, IsRefusedBeforeAnythingChangesNamingTheObjectAndTheWayOut) {
    TestServer server;
    ASSERT_FALSE(create("old").error);
    server.execute("CREATE TABLE bolvexa.sajat (id INT UNSIGNED PRIMARY KEY, note VARCHAR(10)) ENGINE=InnoDB");
    server.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'saját')");
    for (const auto& change : GetParam().setup) {
        server.execute(change);
    }
    const auto before = serverState(server);
    bool asked = false;
    const CreateOutcome run = create("new", {}, [&](const ExistingData&) { return asked = true; });
    ASSERT_TRUE(run.error);
    for (const auto& part : GetParam().said) {
        EXPECT_NE(run.error->find(part), std::string::npos) << *run.error;
    }
    EXPECT_NE(run.error->find("Nothing was changed"), std::string::npos) << *run.error;
    EXPECT_FALSE(asked);
    EXPECT_TRUE(run.finishedSteps.empty());
    EXPECT_EQ(serverState(server), before);
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "old"));

    // The drop, which moves every table, refuses the same way where it meets the same obstacle.
    if (GetParam().dropRefuses) {
        Connection connection;
        EXPECT_THROW(dropDatabase(connection), DatabaseError);
        EXPECT_EQ(serverState(server), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Objects, WhatCannotMoveWhole,
    ::testing::Values(
        RefusalCase{"a trigger on a table with records",
                    {"CREATE TRIGGER bolvexa.naplo AFTER INSERT ON bolvexa.vevo FOR EACH ROW "
                     "INSERT INTO bolvexa.sajat VALUES (NEW.vID, 'új')"},
                    {"The table vevo of the database bolvexa has the trigger naplo",
                     "SHOW CREATE TRIGGER bolvexa.naplo", "DROP TRIGGER bolvexa.naplo"},
                    true},
        RefusalCase{"a view under a catalogue name over a table of the administrator's",
                    {"DROP TABLE bolvexa.afa", "CREATE VIEW bolvexa.afa AS SELECT id AS kID, note AS kAfanev FROM "
                                               "bolvexa.sajat"},
                    {"holds a view named afa", "DROP VIEW bolvexa.afa"}},
        RefusalCase{"a foreign key from a table that stays",
                    {"ALTER TABLE bolvexa.vevo ENGINE=InnoDB",
                     "ALTER TABLE bolvexa.sajat ADD CONSTRAINT vevoja FOREIGN KEY (id) REFERENCES bolvexa.vevo (vID)"},
                    {"The table bolvexa.sajat refers to the table vevo", "foreign key vevoja",
                     "ALTER TABLE bolvexa.sajat DROP FOREIGN KEY vevoja"}}),
    [](const auto& info) {
        std::string name = info.param.what;
        std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
        return name;
    });

TEST(WhatCannotMoveWhole, ASequenceUnderAClearingNameIsAskedAboutAndKeptAsARecord) {
    BOLVEXA_MARIADB_ONLY("sequences (CREATE SEQUENCE) are MariaDB's");
    TestServer server;
    ASSERT_FALSE(create("old").error);
    server.execute("CREATE SEQUENCE bolvexa.memo START WITH 500");
    const AnsweredRun run = createAnsweringYes("new");
    ASSERT_TRUE(run.completed);
    EXPECT_EQ(run.asked, (std::vector<std::pair<std::string, std::size_t>>{{"memo", 1}}));
    EXPECT_EQ(run.kept.tables, std::vector<std::string>{"memo"});
    EXPECT_EQ(server.value("SELECT NEXTVAL(" + run.kept.database + ".memo)"), "500");
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'bolvexa' AND "
                           "TABLE_NAME = 'memo'"),
              "0");
}

TEST(DropKeepsRecords, TablesWithRecordsGoIntoACopyAndTheRestIsDroppedUnlessTheRecordsAreDiscarded) {
    TestServer server;
    for (const bool discard : {false, true}) {
        ASSERT_FALSE(create("pw").error);
        server.execute("INSERT INTO bolvexa.szlafej (fID, fBszam) VALUES (1, '20260001')");
        server.execute("CREATE TABLE bolvexa.sajat (x INT) ENGINE=InnoDB");
        server.execute("INSERT INTO bolvexa.sajat VALUES (7)");
        server.execute("CREATE TABLE bolvexa.ures (x INT)");
        server.execute("CREATE VIEW bolvexa.nezet AS SELECT x FROM bolvexa.sajat");
        const auto copiesBefore = copies(server);

        Connection connection;
        const KeptRecords kept = dropDatabase(connection, discard);
        EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'bolvexa'"), "0");
        if (discard) {
            EXPECT_TRUE(kept.empty());
            EXPECT_EQ(copies(server), copiesBefore);
            continue;
        }
        // The view cannot move with the tables: its definition is kept in a table of the copy. The office's empty
        // table is the office's all the same.
        EXPECT_EQ(kept.tables, (std::vector<std::string>{"sajat", "szlafej", "ures", "mentett_definiciok"}));
        ASSERT_EQ(copies(server), std::vector<std::string>{kept.database});
        EXPECT_EQ(server.value("SELECT fBszam FROM " + kept.database + ".szlafej"), "20260001");
        EXPECT_EQ(server.value("SELECT x FROM " + kept.database + ".sajat"), "7");
        EXPECT_EQ(
            server.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + kept.database + "'"),
            "5"); // with the tool's mark
        const auto view = server.query("SELECT fajta, nev, definicio FROM " + kept.database + ".mentett_definiciok");
        ASSERT_EQ(view.size(), 1u);
        EXPECT_EQ(view.at(0).at(0), "VIEW");
        EXPECT_EQ(view.at(0).at(1), "nezet");
        EXPECT_NE(view.at(0).at(2)->find("VIEW `bolvexa`.`nezet` AS select `bolvexa`.`sajat`.`x`"), std::string::npos)
            << *view.at(0).at(2);
    }
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw"));
}

// The copy's name as the tool makes it for the given time and session.
std::string copyNameAt(std::time_t when, unsigned long session) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    return "bolvexa_mentes_" + std::string(stamp) + "_" + std::to_string(session);
}

class TakenCopyName : public ::testing::TestWithParam<bool> {};

TEST_P(TakenCopyName, IsSkippedForTheNextFreeNameAndTheQuestionNamesTheOneUsed) {
    TestServer server;
    ASSERT_FALSE(create("old").error);
    server.execute("INSERT INTO bolvexa.szlafej (fID, fBszam) VALUES (1, '20260001')");
    // The names of the next seconds, for the session the run is about to open (the server numbers sessions one after
    // the other, and the run's is the next after this one's), are taken: as plain files in the data directory, or as
    // databases.
    testing::HeldSession taking(server);
    const unsigned long next = std::stoul(taking.value("SELECT CONNECTION_ID()").value()) + 1;
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> taken;
    for (std::time_t when = now; when < now + 10; ++when) {
        taken.push_back(copyNameAt(when, next));
        if (GetParam()) {
            std::ofstream(server.directory() + "/data/" + taken.back()) << "x";
        } else {
            // Copies that hold something: the empty ones a run removes first.
            taking.execute("CREATE DATABASE " + taken.back());
            taking.execute("CREATE TABLE " + taken.back() + ".t (x INT)");
        }
    }
    taking.close();
    const AnsweredRun run = createAnsweringYes("new");
    ASSERT_TRUE(run.completed);
    const KeptRecords& kept = run.kept;
    EXPECT_TRUE(std::find(taken.begin(), taken.end(), kept.database.substr(0, kept.database.size() - 2)) !=
                    taken.end() &&
                kept.database.ends_with("_2"))
        << kept.database;
    EXPECT_EQ(run.copyDatabase, kept.database);
    EXPECT_EQ(server.value("SELECT fBszam FROM " + kept.database + ".szlafej"), "20260001");
}

INSTANTIATE_TEST_SUITE_P(AsFileOrDatabase, TakenCopyName, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "PlainFile" : "Database"); });

TEST(BoundedWaits, AMoveThatWaitsOutItsBoundChangesNothingAndNamesTheHeldTableAndItsHolder) {
    TestServer server;
    ASSERT_FALSE(create("old").error);
    server.execute("ALTER TABLE bolvexa.vevo ENGINE=InnoDB");
    HeldSession writer(server);
    writer.execute("START TRANSACTION");
    writer.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'saját')");
    const CreateOutcome run = create("new", {}, [](const ExistingData&) { return true; });
    ASSERT_TRUE(run.error);
    EXPECT_TRUE(run.error->starts_with("The table vevo of the database bolvexa is in use by another session"))
        << *run.error;
    EXPECT_NE(run.error->find("tester@localhost"), std::string::npos) << *run.error;
    EXPECT_TRUE(copies(server).empty());
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'bolvexa'"),
              std::to_string(sql::tableSteps().size()));
    EXPECT_TRUE(testing::sideDatabases(server).empty());
    writer.execute("COMMIT");
    EXPECT_EQ(server.value("SELECT vNeve FROM bolvexa.vevo WHERE vID = 2"), "saját");
    // The account statements come first in a run, before anything of the office's changes.
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "new"));
}

} // namespace
} // namespace bolvexa
