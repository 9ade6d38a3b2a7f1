// Only what the tool made is the tool's to remove: its copies and build databases carry its mark, the clean-up of
// what stopped runs left touches nothing else whatever its name, and the office's tables in a copy stay, empty or not.

#include "provisioning/actions/create_run.h"
#include "provisioning/actions/drop_database.h"
#include "provisioning/actions/installation_check.h"
#include "provisioning/actions/restore.h"
#include "provisioning/connection/database_error.h"
#include "provisioning/move/side_databases.h"
#include "tests/provisioning/create_outcome.h"
#include "tests/support/test_server.h"

#include <gtest/gtest.h>
#include <regex>

namespace bolvexa {
namespace {

using testing::Row;
using testing::TestServer;

using testing::copies;
using testing::sideDatabases;

// A database's tables with their row counts, by name; nothing where the database is gone.
std::optional<std::vector<Row>> heldBy(const TestServer& server, const std::string& database) {
    if (server.value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + database + "'") ==
        "0") {
        return std::nullopt;
    }
    std::vector<Row> tables = server.query("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" +
                                           database + "' ORDER BY 1");
    for (auto& table : tables) {
        table.push_back(server.value("SELECT COUNT(*) FROM `" + database + "`.`" + table.at(0).value() + "`"));
    }
    return tables;
}

// Marks a database as the tool marks the ones it makes: a copy ('mentes') or a build database ('uj').
void markAsTheTools(const TestServer& server, const std::string& database, const std::string& kind) {
    server.execute("CREATE TABLE `" + database +
                   "`.bolvexa_create_keszitette (fajta VARCHAR(10) NOT NULL, keszult DATETIME(6) NOT NULL, kapcsolat "
                   "BIGINT UNSIGNED NOT NULL, definiciok TINYINT NOT NULL DEFAULT 0)");
    server.execute("INSERT INTO `" + database + "`.bolvexa_create_keszitette (fajta, keszult, kapcsolat) VALUES ('" +
                   kind + "', NOW(6), CONNECTION_ID())");
}

TEST(OwnDatabases, TheCleanUpRemovesOnlyWhatCarriesTheToolsMark) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    // Demo tables as the run makes them, for a copy that a stopped run left with them.
    server.execute("CREATE DATABASE demo_tables");
    server.execute(
        "RENAME TABLE bolvexa.afa TO demo_tables.afa, bolvexa.szlasor TO demo_tables.szlasor, bolvexa.vevo TO "
        "demo_tables.vevo");
    server.execute("INSERT INTO demo_tables.vevo (vID, vNeve) VALUES (2, 'Vevő Bt')");

    const std::string stoppedCopy = "bolvexa_mentes_20260101_0002";
    const struct {
        const char* what;
        std::string database;
        std::vector<std::string> made;
        bool marked;                           // made by the tool
        std::optional<std::vector<Row>> after; // nothing: removed
    } cases[] = {
        {"the office's new year's books under the build databases' name, with tables of the catalogue's names",
         "bolvexa_uj_2027",
         {"CREATE DATABASE bolvexa_uj_2027", "CREATE TABLE bolvexa_uj_2027.szlafej (fID INT, fBszam VARCHAR(10))",
          "INSERT INTO bolvexa_uj_2027.szlafej SELECT seq, seq FROM (" + testing::numbersUpTo(250) + ") AS n",
          "CREATE TABLE bolvexa_uj_2027.vevo (vID INT)"},
         false,
         std::vector<Row>{{"szlafej", "250"}, {"vevo", "0"}}},
        {"an empty database of the office's under the copies' name",
         "bolvexa_mentes_x",
         {"CREATE DATABASE bolvexa_mentes_x"},
         false,
         std::vector<Row>{}},
        {"a build database a stopped run left",
         "bolvexa_uj_20260101_0000",
         {"CREATE DATABASE bolvexa_uj_20260101_0000", "CREATE TABLE bolvexa_uj_20260101_0000.afa (x INT)",
          "CREATE TABLE bolvexa_uj_20260101_0000.cikk (x INT)"},
         true,
         std::nullopt},
        {"an empty copy a stopped run left",
         "bolvexa_mentes_20260101_0001",
         {"CREATE DATABASE bolvexa_mentes_20260101_0001"},
         true,
         std::nullopt},
        {"a copy a stopped run left with demo tables, a record and an empty table of the office's",
         stoppedCopy,
         {"CREATE DATABASE " + stoppedCopy,
          "RENAME TABLE demo_tables.afa TO " + stoppedCopy + ".afa, demo_tables.szlasor TO " + stoppedCopy +
              ".szlasor, demo_tables.vevo TO " + stoppedCopy + ".vevo",
          "CREATE TABLE " + stoppedCopy + ".archiv_2027 (x INT)"},
         true,
         std::vector<Row>{{"archiv_2027", "0"}, {"bolvexa_create_keszitette", "1"}, {"vevo", "2"}}},
    };
    for (const auto& [what, database, made, marked, after] : cases) {
        for (const auto& statement : made) {
            server.execute(statement);
        }
        if (marked) {
            markAsTheTools(server, database, database.starts_with(kBuildPrefix) ? "uj" : "mentes");
        }
    }

    // An ordinary create run looks for what earlier runs left first.
    ASSERT_FALSE(create("pw").error);
    for (const auto& [what, database, made, marked, after] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(heldBy(server, database), after);
    }
    EXPECT_EQ(sideDatabases(server), (std::vector<std::string>{stoppedCopy, "bolvexa_mentes_x", "bolvexa_uj_2027"}));
}

TEST(OwnDatabases, EveryDatabaseTheToolMakesCarriesItsMarkWhichTheCheckOfTheBuiltTablesPassesOver) {
    TestServer server;
    std::optional<Row> buildMark;
    std::optional<InstallationReport> built;
    const CreateOutcome run = create("pw", [&](int step) {
        if (step == static_cast<int>(sql::tableSteps().size())) {
            const std::string build = sideDatabases(server).at(0);
            buildMark = server
                            .query("SELECT fajta, keszult IS NOT NULL, kapcsolat > 0, definiciok FROM `" + build +
                                   "`.bolvexa_create_keszitette")
                            .at(0);
            Connection connection;
            built = checkMadeAsAsked(connection, build);
        }
    });
    ASSERT_FALSE(run.error) << *run.error;
    EXPECT_EQ(buildMark, (Row{"uj", "1", "1", "0"}));
    ASSERT_TRUE(built);
    // Every table the run built, and nothing beside them: the mark is no table of the installation's.
    EXPECT_TRUE(built->matches()) << describeDifferences(*built);
    EXPECT_EQ(built->tables.size(), sql::tableSteps().size());
    // The build database is gone at the end of the run.
    EXPECT_TRUE(sideDatabases(server).empty());

    server.execute("INSERT INTO bolvexa.szlafej (fID, fBszam) VALUES (1, '20260001')");
    server.execute("CREATE VIEW bolvexa.szamlak AS SELECT fBszam FROM bolvexa.szlafej");
    Connection connection;
    const KeptRecords kept = dropDatabase(connection);
    EXPECT_EQ(server.query("SELECT fajta, definiciok FROM " + kept.database + ".bolvexa_create_keszitette"),
              (std::vector<Row>{{"mentes", "1"}}));
}

// The mark says what the tool made, and anyone with the common grant on `bolvexa%`.* may write it: it never licenses a
// drop of rows. Whatever a mark says, the clean-up drops a table only where it holds exactly the demo rows the run
// makes (or nothing), and a database only where nothing else is left in it.
TEST(OwnDatabases, AMarkLicensesNoDropOfRowsWhateverItSays) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    // Demo tables as the run makes them, and the office's 40 customers beside the demo customer.
    const auto fill = [&](const std::string& database, bool officeRows) {
        server.execute("CREATE DATABASE " + database);
        for (const char* table : {"afa", "szallito", "vevo"}) {
            server.execute("CREATE TABLE " + database + "." + table + " LIKE bolvexa." + table);
            server.execute("INSERT INTO " + database + "." + table + " SELECT * FROM bolvexa." + table);
        }
        if (officeRows) {
            server.execute("INSERT INTO " + database + ".vevo (vNeve) SELECT CONCAT('Vevő ', seq) FROM (" +
                           testing::numbersUpTo(40) + ") AS n");
        }
    };
    const struct {
        const char* what;
        std::string database;
        const char* kind; // what the mark says
        bool officeRows;
        std::optional<std::vector<Row>> after; // nothing: removed
    } cases[] = {
        {"a copy with the office's customers whose mark says it is a build database", "bolvexa_mentes_20260101_0900",
         "uj", true, std::vector<Row>{{"bolvexa_create_keszitette", "1"}, {"vevo", "41"}}},
        {"a copy with the office's customers whose mark says it holds a check's reference tables",
         "bolvexa_mentes_20260101_0901", "minta", true,
         std::vector<Row>{{"bolvexa_create_keszitette", "1"}, {"vevo", "41"}}},
        {"a build database a stopped run left, in which the office has typed customers", "bolvexa_uj_20260101_090200_7",
         "uj", true, std::vector<Row>{{"bolvexa_create_keszitette", "1"}, {"vevo", "41"}}},
        {"a build database a stopped run left with the demo rows alone", "bolvexa_uj_20260101_090300_8", "uj", false,
         std::nullopt},
        {"the reference tables an earlier version's check left on MySQL", "bolvexa_uj_20260101_0904", "minta", false,
         std::nullopt},
    };
    for (const auto& [what, database, kind, officeRows, after] : cases) {
        fill(database, officeRows);
        markAsTheTools(server, database, kind);
    }

    ASSERT_FALSE(create("pw").error);
    for (const auto& [what, database, kind, officeRows, after] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(heldBy(server, database), after);
    }
}

// A database of the tool's belongs to the session that made it as long as that session is connected: a run or a check
// that goes on beside another run keeps it, and the clean-up after that session has ended removes it.
TEST(OwnDatabases, ADatabaseWhoseSessionIsStillConnectedSurvivesAnotherRunsCleanUp) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    const std::string build = "bolvexa_uj_20260101_090000_4000";
    testing::HeldSession running(server);
    running.execute("CREATE DATABASE " + build);
    running.execute("CREATE TABLE " + build + ".afa LIKE bolvexa.afa");
    running.execute("INSERT INTO " + build + ".afa SELECT * FROM bolvexa.afa");
    running.execute("CREATE TABLE " + build +
                    ".bolvexa_create_keszitette (fajta VARCHAR(10) NOT NULL, keszult DATETIME(6) NOT NULL, kapcsolat "
                    "BIGINT UNSIGNED NOT NULL, definiciok TINYINT NOT NULL DEFAULT 0)");
    running.execute("INSERT INTO " + build +
                    ".bolvexa_create_keszitette (fajta, keszult, kapcsolat) VALUES ('uj', NOW(6), CONNECTION_ID())");

    ASSERT_FALSE(create("pw").error);
    EXPECT_EQ(heldBy(server, build), (std::vector<Row>{{"afa", "2"}, {"bolvexa_create_keszitette", "1"}}));

    const std::string session = running.value("SELECT CONNECTION_ID()").value();
    running.close();
    ASSERT_TRUE(testing::eventually([&] {
        return server.value("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + session) == "0";
    }));
    ASSERT_FALSE(create("pw").error);
    EXPECT_EQ(heldBy(server, build), std::nullopt);
}

// The tool's databases are named to the second and by the session that makes them: two runs in the same minute, or
// in the same second, never meet on a name.
TEST(OwnDatabases, TwoSessionsInTheSameSecondGetNamesOfTheirOwn) {
    TestServer server;
    Connection first;
    Connection second;
    first.openForAction();
    second.openForAction();
    const std::string one = freeSideName(first, kBuildPrefix);
    const std::string other = freeSideName(second, kBuildPrefix);
    EXPECT_NE(one, other);
    static const std::regex named(R"(^bolvexa_uj_\d{8}_\d{6}_(\d+)$)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(one, match, named)) << one;
    EXPECT_EQ(match[1].str(), std::to_string(first.sessionId()));
    ASSERT_TRUE(std::regex_match(other, match, named)) << other;
    EXPECT_EQ(match[1].str(), std::to_string(second.sessionId()));
    // A name that is taken all the same is followed by the next free one, numbered after the session's.
    server.execute("CREATE DATABASE `" + one + "`");
    StatementWatch watch(first.settings(), first.sessionId());
    EXPECT_EQ(createSideDatabase(first, watch, one, kBuildPrefix), one + "_2");
}

TEST(OwnDatabases, EmptyTablesOfTheOfficesAreKeptByTheDropAndTheRestoreAndAViewOnOneComesBack) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("CREATE TABLE bolvexa.archiv_2027 (fID INT, fBszam VARCHAR(10))");
    server.execute("CREATE TABLE bolvexa.hibanaplo (id INT PRIMARY KEY, szoveg TEXT) ENGINE=InnoDB");
    server.execute("CREATE VIEW bolvexa.archiv_szamlak AS SELECT fBszam FROM bolvexa.archiv_2027");

    Connection connection;
    const KeptRecords dropped = dropDatabase(connection);
    EXPECT_EQ(dropped.tables, (std::vector<std::string>{"archiv_2027", "hibanaplo", "mentett_definiciok"}));
    EXPECT_EQ(heldBy(server, dropped.database), (std::vector<Row>{{"archiv_2027", "0"},
                                                                  {"bolvexa_create_keszitette", "1"},
                                                                  {"hibanaplo", "0"},
                                                                  {"mentett_definiciok", "1"}}));

    // A new installation, and an empty table the office makes in it; then the way back, which takes out of bolvexa
    // only what the copy puts back: the office's new table stays where it is.
    ASSERT_FALSE(create("pw").error);
    server.execute("CREATE TABLE bolvexa.uj_naplo (x INT) ENGINE=InnoDB");
    const KeptRecords aside = restoreCopy(connection, dropped.database);
    EXPECT_TRUE(aside.empty());
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.archiv_szamlak"), "0");
    EXPECT_EQ(server.value("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'bolvexa' AND "
                           "TABLE_NAME = 'hibanaplo'"),
              "InnoDB");
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.uj_naplo"), "0");
    EXPECT_TRUE(copies(server).empty());
}

TEST(OwnDatabases, AnOfficeTableUnderTheDefinitionsTablesNameIsKeptAndComesBackAsATable) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    // It looks like the drop's own, down to a definition in it.
    server.execute("CREATE TABLE bolvexa.mentett_definiciok (fajta VARCHAR(20) NOT NULL, nev VARCHAR(64) NOT NULL, "
                   "definicio LONGTEXT NOT NULL) DEFAULT CHARSET=utf8mb4");
    server.execute("INSERT INTO bolvexa.mentett_definiciok VALUES ('VIEW', 'nyitott', 'CREATE VIEW nyitott AS "
                   "SELECT 1 AS x')");

    Connection connection;
    const KeptRecords dropped = dropDatabase(connection);
    EXPECT_EQ(dropped.tables, std::vector<std::string>{"mentett_definiciok"});
    const std::vector<KeptCopy> listed = keptCopies(connection);
    ASSERT_EQ(listed.size(), 1u);
    ASSERT_EQ(listed.at(0).tables.size(), 1u);
    EXPECT_EQ(listed.at(0).tables.at(0).name, "mentett_definiciok");

    EXPECT_TRUE(restoreCopy(connection, dropped.database).empty());
    EXPECT_EQ(server.query("SELECT TABLE_TYPE, (SELECT nev FROM bolvexa.mentett_definiciok) FROM "
                           "information_schema.TABLES WHERE TABLE_SCHEMA = 'bolvexa' AND TABLE_NAME IN "
                           "('mentett_definiciok', 'nyitott')"),
              (std::vector<Row>{{"BASE TABLE", "nyitott"}}));
    EXPECT_TRUE(sideDatabases(server).empty());
}

} // namespace
} // namespace bolvexa
