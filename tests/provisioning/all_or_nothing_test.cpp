// A create run or a drop completes, or leaves the office's database exactly as it was: every acknowledged row ends
// in bolvexa or in a named copy, whatever the office does meanwhile and whatever its tables are called.

#include "provisioning/actions/create_run.h"
#include "provisioning/actions/drop_database.h"
#include "provisioning/actions/restore.h"
#include "provisioning/connection/database_error.h"
#include "provisioning/move/table_moves.h"
#include "tests/provisioning/create_outcome.h"
#include "tests/support/test_server.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace bolvexa {
namespace {

using testing::HeldSession;
using testing::Row;
using testing::TestServer;

using testing::bolvexaState;

using testing::copies;
using testing::eventually;
using testing::moveIsWaiting;
using testing::sideDatabases;

// An action on a thread of its own, as the window runs it: a create run that answers its question with yes, or a
// drop that keeps records.
struct InBackground {
    std::optional<std::string> error;
    KeptRecords kept;
    std::thread thread;

    explicit InBackground(bool drop) {
        thread = std::thread([this, drop] {
            Connection connection;
            try {
                if (drop) {
                    kept = dropDatabase(connection);
                } else {
                    runCreate(
                        connection, Secret("new"), {}, [](const ExistingData&) { return true; }, &kept);
                }
            } catch (const DatabaseError& failure) {
                error = failure.what();
            }
        });
    }
    void join() { thread.join(); }
};

TEST(AllOrNothing, AnInvisibleColumnHoldingDataOnTheDemoRowsIsAskedAboutAndKept) {
    TestServer server;
    ASSERT_FALSE(create("old").error);
    server.execute("ALTER TABLE bolvexa.afa ADD COLUMN titok VARCHAR(10) INVISIBLE DEFAULT 'office'");

    const AnsweredRun run = createAnsweringYes("new");
    ASSERT_TRUE(run.completed);
    EXPECT_EQ(run.askedTables(), std::vector<std::string>{"afa"});
    EXPECT_EQ(run.kept.tables, std::vector<std::string>{"afa"});
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM " + run.kept.database + ".afa WHERE titok = 'office'"),
              server.value("SELECT COUNT(*) FROM bolvexa.afa"));
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = 'bolvexa' AND "
                           "COLUMN_NAME = 'titok'"),
              "0");
}

// What the office writes while the new tables are built apart: rows into an earlier table, or a table it makes where
// it is missing. It goes with the earlier tables into the copy, and nothing of it is dropped.
TEST(AllOrNothing, WhatTheOfficeWritesWhileTheRunBuildsGoesIntoTheCopyWithEveryRow) {
    const struct {
        const char* what;
        std::vector<std::string> written;
        std::string kept;
        std::string counted; // in the copy's kept table: its rows as one text
        std::string expected;
    } cases[] = {
        {"an invoice into the earlier headers",
         {"INSERT INTO bolvexa.szlafej (fID, fBszam) VALUES (1, 'saját')"},
         "szlafej",
         "SELECT GROUP_CONCAT(fBszam) FROM {copy}.szlafej",
         "saját"},
        {"a table made where it is missing",
         {"CREATE TABLE IF NOT EXISTS bolvexa.memo (mID INT, mSzoveg VARCHAR(20))",
          "INSERT INTO bolvexa.memo VALUES (1, 'egy'), (2, 'kettő'), (3, 'három')"},
         "memo",
         "SELECT GROUP_CONCAT(mSzoveg ORDER BY mID) FROM {copy}.memo",
         "egy,kettő,három"},
    };
    // One server for all cases: the client library takes the socket of the first one it meets.
    TestServer server;
    for (const auto& [what, written, keptTable, counted, expected] : cases) {
        SCOPED_TRACE(what);
        for (const auto& database : sideDatabases(server)) {
            server.execute("DROP DATABASE `" + database + "`");
        }
        server.execute("DROP DATABASE IF EXISTS bolvexa");
        ASSERT_FALSE(create("old").error);
        // Nothing but demo rows when the run looks: no question.
        KeptRecords kept;
        Connection connection;
        ASSERT_TRUE(runCreate(
            connection, Secret("new"),
            [&](const sql::TableStep& step) {
                if (step.number == 3) {
                    for (const auto& statement : written) {
                        server.execute(statement);
                    }
                }
            },
            {}, &kept));
        EXPECT_EQ(kept.tables, std::vector<std::string>{keptTable});
        std::string query = counted;
        query.replace(query.find("{copy}"), 6, kept.database);
        EXPECT_EQ(server.value(query), expected);
        EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'bolvexa' AND "
                               "TABLE_NAME = 'memo'"),
                  "0");
        EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.szlafej"), "0");
        EXPECT_EQ(copies(server), std::vector<std::string>{kept.database});
    }
}

TEST(AllOrNothing, ATableMadeWhileTheDropWaitsIsKeptWithItsRows) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    HeldSession application(server);
    application.execute("LOCK TABLES bolvexa.vevo READ");
    InBackground drop(true);
    ASSERT_TRUE(eventually([&] { return moveIsWaiting(server); }));
    // The office's application starts a new year's invoices meanwhile.
    server.execute("CREATE TABLE bolvexa.szlafej2027 (fID INT, fBszam VARCHAR(10))");
    server.execute("INSERT INTO bolvexa.szlafej2027 VALUES (1, '20270001'), (2, '20270002'), (3, '20270003')");
    application.execute("UNLOCK TABLES");
    drop.join();
    ASSERT_FALSE(drop.error) << *drop.error;
    EXPECT_EQ(drop.kept.tables, std::vector<std::string>{"szlafej2027"});
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM " + drop.kept.database + ".szlafej2027"), "3");
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'bolvexa'"), "0");
}

TEST(AllOrNothing, ADropThatWaitsOutItsBoundPutsEverythingBack) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'saját')");
    server.execute("CREATE VIEW bolvexa.vevok AS SELECT vNeve FROM bolvexa.vevo");
    const auto before = bolvexaState(server);
    HeldSession application(server);
    application.execute("START TRANSACTION");
    application.execute("SELECT COUNT(*) FROM bolvexa.vevo");

    InBackground drop(true);
    // While the drop waits for the held table, nothing of bolvexa is missing: the view answers, and the office's
    // writes go on.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.vevok"), "2");
    drop.join();
    ASSERT_TRUE(drop.error);
    EXPECT_NE(drop.error->find("The table vevo of the database bolvexa is in use by another session"),
              std::string::npos)
        << *drop.error;
    EXPECT_NE(drop.error->find("The database bolvexa was not changed"), std::string::npos) << *drop.error;
    application.execute("COMMIT");
    EXPECT_EQ(bolvexaState(server), before);
    EXPECT_TRUE(sideDatabases(server).empty());
}

// Where the drop stops after it has dropped an object, it makes the object again from the definition it read itself:
// whatever was written into the copy meanwhile is not sent. An office session that moves a table into bolvexa, and
// waits for it, keeps the drop's DROP DATABASE waiting until the bound, after the procedure was kept and dropped;
// meanwhile the procedure's kept definition is rewritten in the copy.
TEST(AllOrNothing, TheDropsTakeBackMakesWhatTheDropReadNotWhatTheCopySaysByThen) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("CREATE PROCEDURE bolvexa.szamlaz() SELECT 'eredeti' AS x");
    server.execute("CREATE DATABASE masik");
    server.execute("CREATE TABLE masik.atkerul (x INT)");
    const std::string definition = "SELECT ROUTINE_DEFINITION FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = "
                                   "'bolvexa' AND ROUTINE_NAME = 'szamlaz'";
    const std::optional<std::string> before = server.value(definition);
    HeldSession holder(server);
    holder.execute("LOCK TABLES masik.atkerul READ");
    std::thread office([&server] {
        HeldSession moving(server);
        try {
            moving.execute("RENAME TABLE masik.atkerul TO bolvexa.atkerult");
        } catch (const std::exception&) {
            // Whether it moves afterwards does not matter here.
        }
    });
    // The office's statement is under way once it waits for the table.
    const bool moving = eventually([&] {
        return server.value("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() AND "
                            "INFO LIKE '%RENAME TABLE masik.atkerul%'") == "1";
    });

    InBackground drop(true);
    const bool kept = moving && eventually([&] {
                          const std::vector<std::string> made = copies(server);
                          return !made.empty() &&
                                 server.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" +
                                              made.at(0) + "' AND TABLE_NAME = 'mentett_definiciok'") == "1" &&
                                 server.value("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE "
                                              "ROUTINE_SCHEMA = 'bolvexa'") == "0";
                      });
    if (kept) {
        server.execute("UPDATE " + copies(server).at(0) +
                       ".mentett_definiciok SET definicio = REPLACE(definicio, 'eredeti', 'atirt'), definicio_bajtok = "
                       "REPLACE(definicio_bajtok, 'eredeti', 'atirt') WHERE nev = 'szamlaz'");
    }
    drop.join();
    holder.close();
    office.join();
    ASSERT_TRUE(moving);
    ASSERT_TRUE(kept);
    ASSERT_TRUE(drop.error);
    EXPECT_NE(drop.error->find("The database bolvexa was not changed"), std::string::npos) << *drop.error;
    EXPECT_EQ(server.value(definition), before);
}

TEST(AllOrNothing, TheDropKeepsProceduresFunctionsEventsAndViewsAsTheirDefinitions) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("CREATE PROCEDURE bolvexa.szamlaz(IN n INT) SELECT n * 2");
    server.execute("CREATE FUNCTION bolvexa.brutto(n DECIMAL(10,2)) RETURNS DECIMAL(10,2) RETURN n * 1.27");
    server.execute("CREATE EVENT bolvexa.ejfel ON SCHEDULE EVERY 1 DAY DISABLE DO DELETE FROM bolvexa.memo");
    server.execute("CREATE VIEW bolvexa.`vevők` AS SELECT vNeve FROM bolvexa.vevo");

    Connection connection;
    const KeptRecords kept = dropDatabase(connection);
    EXPECT_EQ(kept.tables, std::vector<std::string>{"mentett_definiciok"});
    EXPECT_EQ(
        server.query("SELECT fajta, nev FROM " + kept.database + ".mentett_definiciok ORDER BY 1, 2"),
        (std::vector<Row>{{"EVENT", "ejfel"}, {"FUNCTION", "brutto"}, {"PROCEDURE", "szamlaz"}, {"VIEW", "vevők"}}));
    EXPECT_NE(server.value("SELECT definicio FROM " + kept.database + ".mentett_definiciok WHERE nev = 'brutto'")
                  ->find("RETURN n * 1.27"),
              std::string::npos);
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'bolvexa'"), "0");
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA LIKE 'bolvexa%'"),
              "0");
}

TEST(AllOrNothing, TablesOfAnyNameAreMovedAndKeptByTheDrop) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    const std::vector<std::string> names = {"számlák", "szla-2025", "régi számlák", "a`b"};
    for (const auto& name : names) {
        std::string quoted = name;
        if (const auto at = quoted.find('`'); at != std::string::npos) {
            quoted.insert(at, "`");
        }
        server.execute("CREATE TABLE bolvexa.`" + quoted + "` (x INT)");
        server.execute("INSERT INTO bolvexa.`" + quoted + "` VALUES (1), (2)");
    }
    Connection connection;
    const KeptRecords kept = dropDatabase(connection);
    EXPECT_EQ(kept.tables.size(), names.size());
    // Sorted here: the servers order names by collations of their own.
    auto keptTables = server.query(
        "SELECT TABLE_NAME, TABLE_ROWS FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + kept.database + "'");
    std::sort(keptTables.begin(), keptTables.end());
    std::vector<Row> expectedTables = {{"a`b", "2"},
                                       {"bolvexa_create_keszitette", "1"}, // the tool's mark
                                       {"régi számlák", "2"},
                                       {"számlák", "2"},
                                       {"szla-2025", "2"}};
    std::sort(expectedTables.begin(), expectedTables.end());
    EXPECT_EQ(keptTables, expectedTables);
    // No empty copy of the tool's is left behind by the drop or by the next run.
    ASSERT_FALSE(create("pw").error);
    EXPECT_EQ(copies(server), std::vector<std::string>{kept.database});
}

// Everything of the office's an action could change: bolvexa's tables and rows, its routines, the tool's databases
// beside it and every copy's tables.
std::vector<Row> officeState(const TestServer& server) {
    std::vector<Row> state = bolvexaState(server);
    for (auto& row : server.query("SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema.ROUTINES WHERE "
                                  "ROUTINE_SCHEMA = 'bolvexa' ORDER BY 2")) {
        state.push_back(std::move(row));
    }
    for (auto& row : server.query("SELECT TABLE_SCHEMA, TABLE_NAME, TABLE_ROWS FROM information_schema.TABLES WHERE "
                                  "TABLE_SCHEMA LIKE 'bolvexa\\_%' ORDER BY 1, 2")) {
        state.push_back(std::move(row));
    }
    for (const auto& name : sideDatabases(server)) {
        state.push_back({name});
    }
    return state;
}

// The tool talks to the server in Windows-1250: a name that it cannot hold would be read back with question marks
// and missed. The create run and the drop refuse before anything changes, naming the object as the server has it.
TEST(AllOrNothing, NamesWindows1250CannotHoldAreRefusedUpFrontNamedWithNothingChanged) {
    struct Case {
        const char* make;
        const char* named;
        const char* remove;
    };
    const Case cases[] = {
        {"CREATE TABLE bolvexa.`jegyzet_фф` (x INT) ENGINE=MyISAM", "holds the table jegyzet_фф, whose name has",
         "DROP TABLE bolvexa.`jegyzet_фф`"},
        {"CREATE VIEW bolvexa.`nézet_фф` AS SELECT 1 AS x", "holds the view nézet_фф, whose name has",
         "DROP VIEW bolvexa.`nézet_фф`"},
        {"CREATE PROCEDURE bolvexa.`eljárás_фф`() SELECT 1", "holds the procedure eljárás_фф, whose name has",
         "DROP PROCEDURE bolvexa.`eljárás_фф`"},
    };
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'saját')");
    for (const auto& [make, named, remove] : cases) {
        server.execute(make);
        // The create run moves only the tables under the names it clears: it leaves the object alone and completes.
        ASSERT_FALSE(create("pw", {}, [](const ExistingData&) { return true; }).error) << make;
        const auto before = officeState(server);
        Connection connection;
        try {
            dropDatabase(connection);
            FAIL() << "drop: " << make;
        } catch (const DatabaseError& failure) {
            const std::string error = failure.what();
            for (const char* part : {named, "Windows-1250 cannot hold", "Nothing was changed. Rename it"}) {
                EXPECT_NE(error.find(part), std::string::npos) << "not said: " << part << "\n" << error;
            }
        }
        EXPECT_EQ(officeState(server), before) << make;
        server.execute(remove);
    }
}

// Where bolvexa's folder in the data directory is a link to another file system, the server cannot rename a table's
// files into a copy or back (errno 18). The create run, the drop and the restore say so in words, with nothing
// changed; a drop that keeps nothing still works.
TEST(AllOrNothing, BolvexaOnAnotherFileSystemIsSaidInWordsWithNothingChanged) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'saját')");
    std::string copy;
    {
        Connection connection;
        copy = dropDatabase(connection).database;
    }
    ASSERT_FALSE(copy.empty());
    ASSERT_FALSE(create("pw").error);
    server.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (3, 'másik')");

    const std::filesystem::path folder = std::filesystem::path(server.directory()) / "data" / "bolvexa";
    struct stat dataDirectory {};
    struct stat shared {};
    if (stat(folder.parent_path().c_str(), &dataDirectory) != 0 || stat("/dev/shm", &shared) != 0 ||
        dataDirectory.st_dev == shared.st_dev) {
        GTEST_SKIP() << "no second file system: /dev/shm is missing or on the data directory's";
    }
    std::string outside = "/dev/shm/bolvexa-test-XXXXXX";
    ASSERT_NE(mkdtemp(outside.data()), nullptr);
    const std::unique_ptr<const std::string, void (*)(const std::string*)> removeOutside(
        &outside, [](const auto* path) {
            std::error_code ignored;
            std::filesystem::remove_all(*path, ignored);
        });
    server.stop();
    std::filesystem::copy(folder, outside, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory_symlink(outside, folder);
    server.start();

    const auto before = officeState(server);
    const std::function<void(Connection&)> actions[] = {
        [](Connection& connection) {
            runCreate(connection, Secret("new"), {}, [](const ExistingData&) { return true; });
        },
        [](Connection& connection) { dropDatabase(connection); },
        [&](Connection& connection) { restoreCopy(connection, copy); },
    };
    const char* names[] = {"create run", "drop", "restore"};
    for (std::size_t i = 0; i < std::size(actions); ++i) {
        Connection connection;
        try {
            actions[i](connection);
            ADD_FAILURE() << names[i] << " went on";
        } catch (const DatabaseError& error) {
            const std::string message = error.what();
            for (const char* part :
                 {"The database bolvexa is on another file system than the server's data directory",
                  "cannot move tables into it or out of it", testing::onMySql() ? "OS errno 18" : "Errcode: 18",
                  "Nothing was changed. Move the folder "
                  "bolvexa back",
                  "bolvexa-create-cli drop --discard-records"}) {
                EXPECT_NE(message.find(part), std::string::npos) << names[i] << ": not said: " << part << "\n"
                                                                 << message;
            }
            EXPECT_EQ(message.find("was not changed"), std::string::npos) << names[i] << ": said twice\n" << message;
        }
        EXPECT_EQ(officeState(server), before) << names[i];
    }
    Connection connection;
    EXPECT_TRUE(dropDatabase(connection, true).empty());
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'bolvexa'"), "0");
}

TEST(AllOrNothing, TheDropIsRefusedOnAReadOnlyServerWithNothingChanged) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    const auto before = bolvexaState(server);
    server.execute("SET GLOBAL read_only = ON");
    Connection connection;
    try {
        dropDatabase(connection);
        FAIL() << "the drop on a read-only server went on";
    } catch (const DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find("read-only (read_only = ON)"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("run the drop against"), std::string::npos) << error.what();
    }
    server.execute("SET GLOBAL read_only = OFF");
    EXPECT_EQ(bolvexaState(server), before);
    EXPECT_TRUE(sideDatabases(server).empty());
}

TEST(AllOrNothing, AServerKilledWhileTheExchangeWaitsLosesNothingAndTheNextRunCompletesAndTidiesUp) {
    TestServer server;
    ASSERT_FALSE(create("old").error);
    server.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'saját')");
    {
        HeldSession application(server);
        application.execute("LOCK TABLES bolvexa.cikk READ");
        InBackground run(false);
        ASSERT_TRUE(eventually([&] { return moveIsWaiting(server); }));
        server.stop(true);
        run.join();
        ASSERT_TRUE(run.error);
    }
    server.start();
    // The earlier installation is whole in bolvexa; what the run made beside it is the run's own.
    EXPECT_EQ(server.value("SELECT vNeve FROM bolvexa.vevo WHERE vID = 2"), "saját");

    InBackground again(false);
    again.join();
    ASSERT_FALSE(again.error) << *again.error;
    EXPECT_EQ(again.kept.tables, std::vector<std::string>{"vevo"});
    EXPECT_EQ(server.value("SELECT vNeve FROM " + again.kept.database + ".vevo WHERE vID = 2"), "saját");
    EXPECT_EQ(sideDatabases(server), std::vector<std::string>{again.kept.database});
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.vevo"), "1");
}

TEST(AllOrNothing, AViewHeldByTheOfficeStopsTheDropWhileTheOfficesWritesGoOnAndLeavesBolvexaAsItWas) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("CREATE VIEW bolvexa.vevok AS SELECT vNeve FROM bolvexa.vevo");
    server.execute("CREATE FUNCTION bolvexa.brutto(n DECIMAL(10,2)) RETURNS DECIMAL(10,2) RETURN n * 1.27");
    HeldSession application(server);
    application.execute("START TRANSACTION");
    application.execute("SELECT COUNT(*) FROM bolvexa.vevok");

    InBackground drop(true);
    // Every write the office makes while the drop tries is acknowledged and found afterwards.
    int written = 0;
    for (int id = 10; id < 30; ++id, ++written) {
        server.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (" + std::to_string(id) + ", 'iroda')");
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    drop.join();
    application.execute("COMMIT");
    ASSERT_TRUE(drop.error);
    EXPECT_NE(drop.error->find("The database bolvexa was not changed"), std::string::npos) << *drop.error;
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.vevo WHERE vNeve = 'iroda'"), std::to_string(written));
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.vevok"), std::to_string(written + 1));
    EXPECT_EQ(server.value("SELECT bolvexa.brutto(100)"), "127.00");
    EXPECT_TRUE(sideDatabases(server).empty());
}

// A drop that cannot be one short statement: too many tables to hold at once, or a statement longer than the server
// takes. Refused before anything moves.
struct TooLargeDrop {
    const char* name;
    int tables;
    const char* serverSetting;
    const char* said;
    // Whether the way on is a backup first.
    bool backUpFirst;
};
class TooLargeDrops : public ::testing::TestWithParam<TooLargeDrop> {};

TEST_P(TooLargeDrops, AreRefusedWithTheNumberAndNothingChanged) {
    const TooLargeDrop& drop = GetParam();
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    for (int i = 0; i < drop.tables; ++i) {
        server.execute("CREATE TABLE bolvexa.`iroda_tabla_hosszu_nevvel_" + std::to_string(i) +
                       "_abcdefghijklmnopqrstuvwxyz` (x INT)");
    }
    if (*drop.serverSetting != '\0') {
        server.execute(drop.serverSetting);
    }
    const auto before = bolvexaState(server);
    Connection connection;
    try {
        dropDatabase(connection);
        FAIL() << "the drop went on";
    } catch (const DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find(drop.said), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("Nothing was changed"), std::string::npos) << error.what();
        if (drop.backUpFirst) {
            // The backup it advises is made with the server's own tool.
            EXPECT_NE(std::string(error.what())
                          .find(testing::onMySql() ? "(mysqldump bolvexa > bolvexa.sql)"
                                                   : "(mariadb-dump bolvexa > bolvexa.sql)"),
                      std::string::npos)
                << error.what();
        }
    }
    EXPECT_EQ(bolvexaState(server), before);
    EXPECT_TRUE(sideDatabases(server).empty());
}

INSTANTIATE_TEST_SUITE_P(Drops, TooLargeDrops,
                         ::testing::Values(TooLargeDrop{"ManyTables", static_cast<int>(kMostTablesMovedAtOnce) - 11, "",
                                                        "would move 101 tables in one statement", true},
                                           TooLargeDrop{"SmallPacket", 8, "SET GLOBAL max_allowed_packet = 1024",
                                                        "bytes (max_allowed_packet)", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AllOrNothing, AConnectionLostDuringTheDropIsFollowedByALookThatSaysWhereTheTablesAre) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'saját')");
    std::optional<std::string> error;
    {
        HeldSession application(server);
        application.execute("LOCK TABLES bolvexa.cikk READ");
        InBackground drop(true);
        ASSERT_TRUE(eventually([&] { return moveIsWaiting(server); }));
        server.stop(true);
        server.start();
        drop.join();
        error = drop.error;
    }
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("a new look found that the database bolvexa holds 12 tables"), std::string::npos) << *error;
    EXPECT_EQ(error->find("not changed"), std::string::npos) << *error;
    EXPECT_EQ(server.value("SELECT vNeve FROM bolvexa.vevo WHERE vID = 2"), "saját");
}

} // namespace
} // namespace bolvexa
