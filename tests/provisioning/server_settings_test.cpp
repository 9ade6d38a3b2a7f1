// Servers set up otherwise than by default: a primary key required on every new table, the performance schema or its
// metadata-lock instrument off, the event scheduler disabled; and what the office does meanwhile that the drop must
// see before it changes anything (a routine in use, a table under the name of one of the tool's own).

#include "provisioning/actions/drop_database.h"
#include "provisioning/actions/installation_check.h"
#include "provisioning/actions/restore.h"
#include "provisioning/connection/database_error.h"
#include "provisioning/connection/error_text.h"
#include "provisioning/texts/statement_texts.h"
#include "tests/provisioning/create_outcome.h"
#include "tests/support/test_server.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace bolvexa {
namespace {

using testing::HeldSession;
using testing::Row;
using testing::TestServer;

using testing::bolvexaState;
using testing::copies;
using testing::sideDatabases;

// A server that requires a primary key on every new table: MySQL's sql_require_primary_key refuses any table without
// one, MariaDB's innodb_force_primary_key an InnoDB one (the tool's mark is made in the server's default engine). The
// create run (its build database carries the mark), the drop (its copy carries the mark and the definitions table)
// and the restore all go through there.
TEST(ServerSettings, AServerThatRequiresPrimaryKeysTakesTheRunTheDropAndTheRestore) {
    TestServer server(
        {.arguments = {testing::onMySql() ? "--sql-require-primary-key=ON" : "--innodb-force-primary-key=ON"}});
    const CreateOutcome created = create("pw");
    ASSERT_FALSE(created.error) << *created.error;
    server.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'saját')");
    server.execute("CREATE VIEW bolvexa.vevok AS SELECT vNeve FROM bolvexa.vevo");
    server.execute("CREATE PROCEDURE bolvexa.szamlaz(IN n INT) SELECT n * 2");
    const std::vector<Row> before = bolvexaState(server);

    Connection connection;
    const KeptRecords kept = dropDatabase(connection);
    EXPECT_EQ(kept.tables, (std::vector<std::string>{"vevo", "mentett_definiciok"}));
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'bolvexa'"), "0");

    EXPECT_TRUE(restoreCopy(connection, kept.database, true).empty());
    EXPECT_EQ(bolvexaState(server), before);
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = 'bolvexa'"), "1");
    EXPECT_TRUE(sideDatabases(server).empty());

    // A second run keeps the office's records in a copy, which carries the mark too.
    const AnsweredRun again = createAnsweringYes("pw2");
    EXPECT_TRUE(again.completed);
    EXPECT_EQ(again.kept.tables, std::vector<std::string>{"vevo"});
    const InstallationReport report = checkInstallation(connection);
    EXPECT_TRUE(report.madeAsAsked()) << describeDifferences(report);
}

// The server is killed the moment the drop's tries end, that is right after bolvexa was dropped, while the drop is
// about to look into its copy.
class KillsTheServerAfterTheDrop : public StatementObserver {
public:
    explicit KillsTheServerAfterTheDrop(TestServer& server) : server_(server) {}
    void statementSent() override {}
    void answerRead() override {}
    void triesEnd() override {
        if (server_.running()) {
            server_.stop(true);
        }
    }

private:
    TestServer& server_;
};

// The look into the copy fails with the server gone: the drop has dropped bolvexa and kept every table whole in the
// copy, and says so, naming the lost connection as the reason (never a backup lock nobody held).
TEST(ServerSettings, AServerKilledWhileTheDropTidiesItsCopyIsSaidAsTheLostConnection) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'saját')");
    KillsTheServerAfterTheDrop killer(server);
    Connection connection;
    connection.setObserver(&killer);
    const KeptRecords kept = dropDatabase(connection);
    connection.setObserver(nullptr);
    EXPECT_EQ(kept.lookStopped, LookStop::connectionLost);
    EXPECT_EQ(kept.tables.size(), sql::tableSteps().size());
    const std::string said = lookStopText(kept.lookStopped, kept.lookRefusal);
    EXPECT_EQ(said.find("backup"), std::string::npos) << said;
    EXPECT_NE(said.find("the connection to the server was lost"), std::string::npos) << said;
    // After the failure of a create run, the same look is said in its note.
    const std::string note = DatabaseError(ErrorKind::madeOtherwise, {}, false).withNote(kept.note(kept.tables)).what();
    EXPECT_NE(note.find("; the connection to the server was lost before the tool could look into all of them, so some "
                        "may hold only demo rows."),
              std::string::npos)
        << note;

    server.start();
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'bolvexa'"), "0");
    EXPECT_EQ(copies(server), std::vector<std::string>{kept.database});
    EXPECT_EQ(server.value("SELECT vNeve FROM " + kept.database + ".vevo WHERE vID = 2"), "saját");
}

// An office table under the name the tool gives its own table in a copy: its mark always, its definitions table where
// the drop keeps definitions (a view here). The drop refuses before anything changes, naming the table and the way on.
TEST(ServerSettings, AnOfficeTableUnderTheNameOfTheToolsOwnIsRefusedNamedWithNothingChanged) {
    struct Case {
        const char* table;
        bool view;
    };
    const Case cases[] = {{"bolvexa_create_keszitette", false}, {"mentett_definiciok", true}};
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    for (const auto& [table, view] : cases) {
        server.execute("DROP VIEW IF EXISTS bolvexa.vevok");
        server.execute("DROP TABLE IF EXISTS bolvexa.bolvexa_create_keszitette, bolvexa.mentett_definiciok");
        server.execute(std::string("CREATE TABLE bolvexa.") + table + " (x INT PRIMARY KEY)");
        server.execute(std::string("INSERT INTO bolvexa.") + table + " VALUES (1)");
        if (view) {
            server.execute("CREATE VIEW bolvexa.vevok AS SELECT vNeve FROM bolvexa.vevo");
        }
        const std::vector<Row> before = bolvexaState(server);
        Connection connection;
        try {
            dropDatabase(connection);
            ADD_FAILURE() << table << ": the drop went on";
        } catch (const DatabaseError& error) {
            const std::string said = error.what();
            EXPECT_TRUE(said.starts_with(std::string("The database bolvexa holds a table named ") + table)) << said;
            EXPECT_NE(said.find(std::string("RENAME TABLE bolvexa.") + table), std::string::npos) << said;
            EXPECT_NE(said.find("The database bolvexa was not changed"), std::string::npos) << said;
        }
        EXPECT_EQ(bolvexaState(server), before) << table;
        EXPECT_TRUE(sideDatabases(server).empty()) << table;
    }
}

// A copy that keeps an event, brought back on a server whose event scheduler is disabled, which makes no event: the
// restore refuses before anything moves, as the drop refuses there, and the copy and bolvexa stay as they were.
TEST(ServerSettings, ARestoreOfEventsOnAServerWithoutEventSchedulerIsRefusedWithNothingChanged) {
    BOLVEXA_MARIADB_ONLY("MySQL makes and lists events with its event scheduler disabled");
    TestServer server({.arguments = {"--event-scheduler=DISABLED"}});
    ASSERT_FALSE(create("pw").error);
    server.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'saját')");
    // A copy as a drop made it before the server was started so: vevo moved into it, and an event kept.
    const std::string copy = "bolvexa_mentes_20270101_0900";
    server.execute("CREATE DATABASE " + copy + " DEFAULT CHARACTER SET latin2 COLLATE latin2_hungarian_ci");
    server.execute("CREATE TABLE " + copy +
                   ".bolvexa_create_keszitette (fajta VARCHAR(10) NOT NULL PRIMARY KEY, keszult DATETIME(6) NOT NULL, "
                   "kapcsolat BIGINT UNSIGNED NOT NULL, definiciok TINYINT NOT NULL DEFAULT 0)");
    server.execute("INSERT INTO " + copy + ".bolvexa_create_keszitette VALUES ('mentes', NOW(6), 1, 1)");
    server.execute("CREATE TABLE " + copy +
                   ".mentett_definiciok (fajta VARCHAR(20) NOT NULL, nev VARCHAR(64) NOT NULL, definicio LONGTEXT NOT "
                   "NULL, sql_mode VARCHAR(1024) NULL, time_zone VARCHAR(64) NULL, character_set_client VARCHAR(64) "
                   "NULL, collation_connection VARCHAR(64) NULL, definicio_bajtok LONGBLOB NULL, PRIMARY KEY (fajta, "
                   "nev)) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin");
    const std::string event = "CREATE EVENT ejfel ON SCHEDULE EVERY 1 DAY DISABLE DO DELETE FROM bolvexa.memo";
    server.execute("INSERT INTO " + copy + ".mentett_definiciok VALUES ('EVENT', 'ejfel', '" + event +
                   "', '', 'SYSTEM', 'utf8mb4', 'utf8mb4_general_ci', '" + event + "')");
    server.execute("RENAME TABLE bolvexa.vevo TO " + copy + ".vevo");
    const std::vector<Row> before = bolvexaState(server);
    const auto inCopy = [&] {
        return server.query("SELECT TABLE_NAME, TABLE_ROWS FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" +
                            copy + "' ORDER BY 1");
    };
    const std::vector<Row> copyBefore = inCopy();

    Connection connection;
    try {
        restoreCopy(connection, copy);
        FAIL() << "the restore went on";
    } catch (const DatabaseError& error) {
        const std::string said = error.what();
        EXPECT_TRUE(said.starts_with("The database server's event scheduler is disabled")) << said;
        EXPECT_NE(said.find("the restore could not make again the events whose definitions the copy " + copy +
                            " keeps. Nothing was changed."),
                  std::string::npos)
            << said;
    }
    EXPECT_EQ(bolvexaState(server), before);
    EXPECT_EQ(inCopy(), copyBefore);
    EXPECT_EQ(sideDatabases(server), std::vector<std::string>{copy});
}

// The drop on a thread of its own, as the window runs it; done once it has ended.
struct DropInBackground {
    std::optional<std::string> error;
    std::atomic<bool> done = false;
    std::thread thread;

    DropInBackground() {
        thread = std::thread([this] {
            Connection connection;
            try {
                dropDatabase(connection);
            } catch (const DatabaseError& failure) {
                error = failure.what();
            }
            done = true;
        });
    }
    void join() { thread.join(); }
};

// Something of bolvexa the office holds while the drop runs, on a server set up as the row says. However the server
// shows (or does not show) its metadata locks, the drop sees what the office holds before anything changes: the
// views and routines are never missing while it waits, and at its bound it stops naming what is held, with bolvexa
// as it was.
struct HeldDuringDrop {
    const char* name;
    std::vector<std::string> arguments;
    // The office's statements, in a session that stays open.
    std::vector<std::string> held;
    const char* said;
    const char* mySqlOnly = nullptr;
};

void PrintTo(const HeldDuringDrop& row, std::ostream* out) {
    *out << row.name;
}

class HeldDuringDrops : public ::testing::TestWithParam<HeldDuringDrop> {};

const char* const kPerformanceSchemaOff = "--performance-schema=OFF";
const char* const kMetadataLockInstrumentOff = "--performance-schema-instrument=wait/lock/metadata/sql/mdl=OFF";

TEST_P(HeldDuringDrops, AreSeenBeforeAnythingIsDroppedAndNamedWithNothingChanged) {
    const HeldDuringDrop& row = GetParam();
    if (row.mySqlOnly != nullptr && !testing::onMySql()) {
        GTEST_SKIP() << "MySQL only: " << row.mySqlOnly;
    }
    TestServer server({.arguments = row.arguments});
    // The performance schema's look at the tables is no part of the run: it succeeds without it.
    const CreateOutcome created = create("pw");
    ASSERT_FALSE(created.error) << *created.error;
    server.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'saját')");
    server.execute("CREATE VIEW bolvexa.vevok AS SELECT vNeve FROM bolvexa.vevo");
    // The routines' names come after the view's: the drop takes them in the order of their names.
    server.execute("CREATE PROCEDURE bolvexa.zaras() SET @szamla = 1");
    server.execute("CREATE FUNCTION bolvexa.zaro_brutto(n INT) RETURNS INT DETERMINISTIC NO SQL RETURN n * 2");
    const std::vector<Row> before = bolvexaState(server);
    const std::string objects = "SELECT (SELECT COUNT(*) FROM information_schema.VIEWS WHERE TABLE_SCHEMA = "
                                "'bolvexa') + (SELECT COUNT(*) FROM information_schema.ROUTINES WHERE "
                                "ROUTINE_SCHEMA = 'bolvexa')";
    ASSERT_EQ(server.value(objects), "3");

    HeldSession application(server);
    for (const auto& statement : row.held) {
        application.execute(statement);
    }
    DropInBackground drop;
    int looks = 0;
    std::vector<std::string> counted;
    while (!drop.done) {
        if (const auto count = server.value(objects); count != "3") {
            counted.push_back(count.value_or("none"));
        }
        ++looks;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    drop.join();
    EXPECT_TRUE(counted.empty()) << "views and routines counted while the drop waited: " << counted.size()
                                 << " times fewer than 3, first " << counted.front();
    EXPECT_GT(looks, 10);
    ASSERT_TRUE(drop.error);
    EXPECT_NE(drop.error->find(row.said), std::string::npos) << *drop.error;
    EXPECT_NE(drop.error->find("The database bolvexa was not changed"), std::string::npos) << *drop.error;
    application.execute("COMMIT");
    EXPECT_EQ(bolvexaState(server), before);
    EXPECT_EQ(server.value(objects), "3");
    EXPECT_EQ(server.value("SELECT bolvexa.zaro_brutto(21)"), "42");
    EXPECT_TRUE(sideDatabases(server).empty());
}

const std::vector<std::string> kTransactionOnVevo = {"START TRANSACTION", "SELECT COUNT(*) FROM bolvexa.vevo"};
const std::vector<std::string> kTransactionThatCalledZaroBrutto = {"START TRANSACTION",
                                                                   "SELECT bolvexa.zaro_brutto(1)"};
const std::vector<std::string> kTransactionThatCalledZaras = {"START TRANSACTION", "CALL bolvexa.zaras()"};
const char* const kTableSaid = "The table vevo of the database bolvexa is in use by another session";
const char* const kFunctionSaid = "The function zaro_brutto of the database bolvexa is in use by another session";
const char* const kProcedureSaid = "The procedure zaras of the database bolvexa is in use by another session";
const char* const kMariaDbCallsFree = "MariaDB's CALL holds no lock on its procedure, whose drop waits for nothing";

INSTANTIATE_TEST_SUITE_P(
    Drops, HeldDuringDrops,
    ::testing::Values(
        HeldDuringDrop{"TableWithoutPerformanceSchema", {kPerformanceSchemaOff}, kTransactionOnVevo, kTableSaid},
        HeldDuringDrop{
            "TableWithoutMetadataLockInstrument", {kMetadataLockInstrumentOff}, kTransactionOnVevo, kTableSaid},
        HeldDuringDrop{"Function", {}, kTransactionThatCalledZaroBrutto, kFunctionSaid},
        HeldDuringDrop{"FunctionWithoutPerformanceSchema",
                       {kPerformanceSchemaOff},
                       kTransactionThatCalledZaroBrutto,
                       kFunctionSaid},
        HeldDuringDrop{"Procedure", {}, kTransactionThatCalledZaras, kProcedureSaid, kMariaDbCallsFree},
        HeldDuringDrop{"ProcedureWithoutMetadataLockInstrument",
                       {kMetadataLockInstrumentOff},
                       kTransactionThatCalledZaras,
                       kProcedureSaid,
                       kMariaDbCallsFree}),
    [](const ::testing::TestParamInfo<HeldDuringDrop>& info) { return std::string(info.param.name); });

} // namespace
} // namespace bolvexa
