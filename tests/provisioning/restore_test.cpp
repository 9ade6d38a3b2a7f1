// The way back: what a create run or a drop kept in a copy goes back into bolvexa, all at once or not at all.

#include "provisioning/actions/create_run.h"
#include "provisioning/actions/drop_database.h"
#include "provisioning/actions/installation_check.h"
#include "provisioning/actions/restore.h"
#include "provisioning/connection/database_error.h"
#include "provisioning/move/table_moves.h"
#include "provisioning/texts/statement_texts.h"
#include "tests/provisioning/create_outcome.h"
#include "tests/support/test_server.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace bolvexa {
namespace {

using testing::HeldSession;
using testing::Row;
using testing::TestServer;

using testing::copies;
using testing::sideDatabases;

const ConfirmReplace yes = [](const ExistingData&) { return true; };

std::string tableCount(const TestServer& server, const std::string& database) {
    return server.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + database + "'")
        .value_or("");
}

TEST(Restore, RecordsACreateRunKeptGoBackAndTheNewDemoTablesAreNotKept) {
    TestServer server;
    ASSERT_FALSE(create("old").error);
    server.execute("INSERT INTO bolvexa.szlafej (fID, fBszam) VALUES (1, '20260001')");
    server.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'Vevő Bt')");
    ASSERT_FALSE(create("new", {}, yes).error);
    const std::string copy = copies(server).at(0);

    Connection connection;
    const std::vector<KeptCopy> listed = keptCopies(connection);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.at(0).database, copy);
    EXPECT_EQ(listed.at(0).made.size(), std::string("2026-12-18 14:30:05").size());
    ASSERT_EQ(listed.at(0).tables.size(), 2u);
    EXPECT_EQ(listed.at(0).tables.at(0).name, "szlafej");
    EXPECT_EQ(listed.at(0).tables.at(0).rows, "1");
    EXPECT_EQ(listed.at(0).tables.at(1).name, "vevo");
    EXPECT_EQ(listed.at(0).tables.at(1).rows, "2");

    const KeptRecords kept = restoreCopy(connection, copy);
    // What bolvexa held, the new demo tables, holds nothing of the office's: no copy of it is left.
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(server.value("SELECT fBszam FROM bolvexa.szlafej"), "20260001");
    EXPECT_EQ(server.value("SELECT vNeve FROM bolvexa.vevo WHERE vID = 2"), "Vevő Bt");
    EXPECT_TRUE(sideDatabases(server).empty());
    const InstallationReport report = checkInstallation(connection);
    EXPECT_TRUE(report.madeAsAsked()) << describeDifferences(report);
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "new"));
}

// Copies are named to the second and by the session since; those named to the minute by earlier versions are listed
// with their time and come back all the same.
TEST(Restore, CopiesNamedToTheMinuteOrToTheSecondAreListedWithTheirTimeAndComeBack) {
    TestServer server;
    const CreateOutcome created = create("pw");
    ASSERT_FALSE(created.error) << *created.error;
    const struct {
        std::string database;
        const char* made;
    } cases[] = {
        {"bolvexa_mentes_20261216_0930", "2026-12-16 09:30"},
        {"bolvexa_mentes_20261216_0930_2", "2026-12-16 09:30"},
        {"bolvexa_mentes_20261218_143005_17", "2026-12-18 14:30:05"},
        {"bolvexa_mentes_20261218_143005_17_2", "2026-12-18 14:30:05"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string& database = cases[i].database;
        const std::string number = std::to_string(i + 1);
        server.execute("CREATE DATABASE " + database);
        server.execute("CREATE TABLE " + database + ".szlafej LIKE bolvexa.szlafej");
        server.execute("INSERT INTO " + database + ".szlafej (fID, fBszam) VALUES (1, '" + number + "')");
        server.execute("CREATE TABLE " + database +
                       ".bolvexa_create_keszitette (fajta VARCHAR(10) NOT NULL, keszult DATETIME(6) NOT NULL, "
                       "kapcsolat BIGINT UNSIGNED NOT NULL, definiciok TINYINT NOT NULL DEFAULT 0)");
        server.execute("INSERT INTO " + database +
                       ".bolvexa_create_keszitette (fajta, keszult, kapcsolat) VALUES ('mentes', NOW(6), 0)");
    }
    Connection connection;
    const std::vector<KeptCopy> listed = keptCopies(connection);
    ASSERT_EQ(listed.size(), std::size(cases));
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].database, cases[i].database);
        EXPECT_EQ(listed[i].made, cases[i].made) << cases[i].database;
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        restoreCopy(connection, cases[i].database);
        EXPECT_EQ(server.value("SELECT fBszam FROM bolvexa.szlafej"), std::to_string(i + 1)) << cases[i].database;
    }
}

TEST(Restore, WhatADropKeptComesBackWithItsViewsRoutinesAndTheTablesItLacked) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("INSERT INTO bolvexa.szlafej (fID, fBszam) VALUES (1, '20260001')");
    server.execute("CREATE TABLE bolvexa.`számlák 2025` (x INT)");
    server.execute("INSERT INTO bolvexa.`számlák 2025` VALUES (1), (2)");
    server.execute("CREATE VIEW bolvexa.szamlak AS SELECT fBszam FROM bolvexa.szlafej");
    server.execute("CREATE PROCEDURE bolvexa.szamlaz(IN n INT) SELECT n * 2");
    {
        Connection connection;
        ASSERT_FALSE(dropDatabase(connection).empty());
    }
    const std::string copy = copies(server).at(0);

    Connection connection;
    EXPECT_TRUE(restoreCopy(connection, copy).empty());
    EXPECT_EQ(server.value("SELECT * FROM bolvexa.szamlak"), "20260001");
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.`számlák 2025`"), "2");
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = 'bolvexa' AND "
                           "ROUTINE_NAME = 'szamlaz'"),
              "1");
    // The catalogue's tables the drop did not keep are there again, with their demo rows.
    const InstallationReport report = checkInstallation(connection);
    EXPECT_TRUE(report.madeAsAsked()) << describeDifferences(report);
    EXPECT_EQ(tableCount(server, "bolvexa"), std::to_string(sql::tableSteps().size() + 2));
    EXPECT_TRUE(sideDatabases(server).empty());
}

// How an object of bolvexa is defined, as the information schema says: the modes it was made under and its text.
std::optional<std::string> definedAs(const TestServer& server, const std::string& name) {
    return server.value(
        "SELECT CONCAT_WS(' | ', SQL_MODE, CHARACTER_SET_CLIENT, COLLATION_CONNECTION, ROUTINE_DEFINITION) FROM "
        "information_schema.ROUTINES WHERE ROUTINE_SCHEMA = 'bolvexa' AND ROUTINE_NAME = '" +
        name +
        "' UNION ALL SELECT CONCAT_WS(' | ', SQL_MODE, TIME_ZONE, CHARACTER_SET_CLIENT, COLLATION_CONNECTION, "
        "EVENT_DEFINITION) FROM information_schema.EVENTS WHERE EVENT_SCHEMA = 'bolvexa' AND EVENT_NAME = '" +
        name +
        "' UNION ALL SELECT CONCAT_WS(' | ', CHARACTER_SET_CLIENT, COLLATION_CONNECTION, VIEW_DEFINITION) FROM "
        "information_schema.VIEWS WHERE TABLE_SCHEMA = 'bolvexa' AND TABLE_NAME = '" +
        name + "'");
}

// The first column of the first row, or the server's refusal.
std::string answerTo(const TestServer& server, const std::string& sql) {
    try {
        return server.value(sql).value_or("NULL");
    } catch (const std::exception& error) {
        return error.what();
    }
}

// Drops bolvexa keeping what it holds, and brings the copy back; the restore's refusal, if any.
std::optional<std::string> dropAndRestore(const TestServer& server) {
    {
        Connection connection;
        const KeptRecords kept = dropDatabase(connection);
        if (kept.empty()) {
            return "the drop kept nothing";
        }
    }
    Connection connection;
    try {
        restoreCopy(connection, copies(server).at(0));
    } catch (const DatabaseError& error) {
        return error.what();
    }
    return std::nullopt;
}

// Each object is made on a session of its own, under the modes its statements set; after drop and restore it is
// defined as it was and computes what it computed.
TEST(Restore, KeptDefinitionsAreMadeAgainUnderTheModesTheyWereMadeUnderAndViewsInTheOrderTheyNeed) {
    const struct {
        const char* what;
        std::string name;
        std::vector<std::string> made; // on one session
        std::string asked;
        std::string answer;
    } cases[] = {
        {"a function written under PIPES_AS_CONCAT",
         "szamla_szam",
         {"SET SESSION sql_mode = 'PIPES_AS_CONCAT'",
          "CREATE FUNCTION bolvexa.szamla_szam(n INT) RETURNS VARCHAR(20) RETURN 'SZ-' || n"},
         "SELECT bolvexa.szamla_szam(7)",
         "SZ-7"},
        {"a procedure written under ANSI_QUOTES",
         "vevonevek",
         {"SET SESSION sql_mode = 'ANSI_QUOTES'",
          "CREATE PROCEDURE bolvexa.vevonevek() SELECT \"vNeve\" FROM bolvexa.\"vevo\""},
         "SELECT SQL_MODE FROM information_schema.ROUTINES WHERE ROUTINE_NAME = 'vevonevek'",
         "ANSI_QUOTES"},
        {"an event made under the time zone +05:00",
         "ejfel",
         {"SET SESSION time_zone = '+05:00'",
          "CREATE EVENT bolvexa.ejfel ON SCHEDULE EVERY 1 DAY STARTS '2027-01-01 00:00:00' DISABLE DO DELETE FROM "
          "bolvexa.memo"},
         "SELECT CONCAT(TIME_ZONE, ' ', STARTS) FROM information_schema.EVENTS WHERE EVENT_NAME = 'ejfel'",
         "+05:00 2027-01-01 00:00:00"},
        {"a view with an accented literal sent in latin1",
         "ertekek",
         {"SET NAMES latin1", "CREATE VIEW bolvexa.ertekek AS SELECT '\xE9rt\xE9k' AS ertek, _latin1'\xF4' AS kalap"},
         "SELECT CONCAT(ertek, kalap) FROM bolvexa.ertekek",
         "értékô"},
        {"a view on a view whose name comes after its own",
         "a_v",
         {"CREATE VIEW bolvexa.b_v AS SELECT vID, vNeve FROM bolvexa.vevo",
          "CREATE VIEW bolvexa.a_v AS SELECT vNeve FROM bolvexa.b_v WHERE vID = 2"},
         "SELECT vNeve FROM bolvexa.a_v",
         "Vevő Bt"},
    };
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'Vevő Bt')");
    std::vector<std::optional<std::string>> before;
    for (const auto& made : cases) {
        HeldSession office(server);
        for (const auto& statement : made.made) {
            office.execute(statement);
        }
        before.push_back(definedAs(server, made.name));
        ASSERT_TRUE(before.back()) << made.what;
        ASSERT_EQ(answerTo(server, made.asked), made.answer) << made.what;
    }

    const std::optional<std::string> refused = dropAndRestore(server);
    EXPECT_FALSE(refused) << *refused;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(definedAs(server, cases[i].name), before[i]);
        EXPECT_EQ(answerTo(server, cases[i].asked), cases[i].answer);
    }
    EXPECT_TRUE(sideDatabases(server).empty());
}

// An office that gave bolvexa other defaults gets them back; a table it makes afterwards takes what they allow. With
// nothing else to keep, the defaults alone make no copy.
TEST(Restore, BolvexasOwnDefaultsComeBackAfterADrop) {
    TestServer server;
    for (const bool records : {false, true}) {
        ASSERT_FALSE(create("pw").error);
        server.execute("ALTER DATABASE bolvexa DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
        if (!records) {
            Connection connection;
            EXPECT_TRUE(dropDatabase(connection).empty());
            EXPECT_TRUE(sideDatabases(server).empty());
        }
    }
    server.execute("INSERT INTO bolvexa.szlafej (fID, fBszam) VALUES (1, '20260001')");

    const std::optional<std::string> refused = dropAndRestore(server);
    ASSERT_FALSE(refused) << *refused;
    EXPECT_EQ(server.query("SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                           "WHERE SCHEMA_NAME = 'bolvexa'"),
              (std::vector<Row>{{"utf8mb4", "utf8mb4_unicode_ci"}}));
    server.execute("CREATE TABLE bolvexa.jegyzet (t VARCHAR(10)) ENGINE=InnoDB");
    EXPECT_EQ(answerTo(server, "INSERT INTO bolvexa.jegyzet VALUES ('\xF0\x9F\x98\x80')"), "NULL");
    EXPECT_EQ(server.value("SELECT t FROM bolvexa.jegyzet"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(server.value("SELECT fBszam FROM bolvexa.szlafej"), "20260001");
    EXPECT_TRUE(sideDatabases(server).empty());
}

// A copy kept before the modes were kept with the definitions: only their text, made again as it was.
TEST(Restore, ACopyWhoseDefinitionsHaveNoModesIsRestoredAsBefore) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'Vevő Bt')");
    server.execute("CREATE VIEW bolvexa.vevok AS SELECT vNeve FROM bolvexa.vevo WHERE vID = 2");
    server.execute("CREATE FUNCTION bolvexa.brutto(n DECIMAL(10,2)) RETURNS DECIMAL(10,2) RETURN n * 1.27");
    {
        Connection connection;
        ASSERT_FALSE(dropDatabase(connection).empty());
    }
    const std::string copy = copies(server).at(0);
    // The definitions table as a drop made it before: kind, name and text.
    std::string dropped;
    for (const auto& row : server.query("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '" +
                                        copy + "' AND TABLE_NAME = 'mentett_definiciok' ORDER BY ORDINAL_POSITION")) {
        const std::string column = row.at(0).value_or("");
        if (column != "fajta" && column != "nev" && column != "definicio") {
            dropped += (dropped.empty() ? " DROP COLUMN `" : ", DROP COLUMN `") + column + "`";
        }
    }
    ASSERT_FALSE(dropped.empty());
    server.execute("ALTER TABLE " + copy + ".mentett_definiciok" + dropped);

    Connection connection;
    EXPECT_TRUE(restoreCopy(connection, copy).empty());
    EXPECT_EQ(server.value("SELECT vNeve FROM bolvexa.vevok"), "Vevő Bt");
    EXPECT_EQ(server.value("SELECT bolvexa.brutto(100)"), "127.00");
    EXPECT_TRUE(sideDatabases(server).empty());
}

// A clerk's account as the office set it up: it may execute a procedure and a function and read a view, with a grant
// option and ALTER ROUTINE on the function, and nothing on a third routine, which only the office calls.
void officeWithClerk(const TestServer& server) {
    ASSERT_FALSE(create("pw").error);
    for (const std::string statement : {
             "INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'Vevő Bt')",
             "CREATE VIEW bolvexa.v_vevo AS SELECT vNeve FROM bolvexa.vevo WHERE vID = 2",
             "CREATE PROCEDURE bolvexa.p_egy() SELECT 1",
             "CREATE FUNCTION bolvexa.f_ketto() RETURNS INT DETERMINISTIC RETURN 2",
             "CREATE FUNCTION bolvexa.z_harom() RETURNS INT DETERMINISTIC RETURN 3",
             "CREATE USER clerk@localhost IDENTIFIED BY 'titok'",
             "GRANT EXECUTE ON PROCEDURE bolvexa.p_egy TO clerk@localhost",
             "GRANT EXECUTE, ALTER ROUTINE ON FUNCTION bolvexa.f_ketto TO clerk@localhost WITH GRANT OPTION",
             "GRANT SELECT ON bolvexa.v_vevo TO clerk@localhost",
         }) {
        server.execute(statement);
    }
}

// The grants on bolvexa's routines, as the server keeps them.
std::vector<Row> routineGrants(const TestServer& server) {
    return server.query("SELECT Host, User, Routine_name, Routine_type, Proc_priv FROM mysql.procs_priv WHERE Db = "
                        "'bolvexa' ORDER BY 1, 2, 3, 4");
}

// What the clerk may do, as the clerk's own client finds it: each statement run as the clerk, and whether it ran.
std::vector<std::pair<std::string, bool>> clerkMay(const TestServer& server) {
    std::vector<std::pair<std::string, bool>> found;
    for (const std::string statement : {"CALL bolvexa.p_egy()", "SELECT bolvexa.f_ketto()",
                                        "SELECT * FROM bolvexa.v_vevo", "SELECT bolvexa.z_harom()"}) {
        found.emplace_back(statement, server.clientLogsIn("clerk", "titok", statement));
    }
    return found;
}

const std::vector<std::pair<std::string, bool>> kClerksRights = {{"CALL bolvexa.p_egy()", true},
                                                                 {"SELECT bolvexa.f_ketto()", true},
                                                                 {"SELECT * FROM bolvexa.v_vevo", true},
                                                                 {"SELECT bolvexa.z_harom()", false}};

// The server deletes a routine's grants with the routine: the drop keeps them beside its definition, and the restore,
// and the drop's own take-back where it stops part-way, give them again.
TEST(Restore, AClerksGrantsOnRoutinesComeBackAfterADropAndARestoreAndADropTakenBack) {
    TestServer server;
    officeWithClerk(server);
    const std::vector<Row> grants = routineGrants(server);
    ASSERT_EQ(grants.size(), 2u);
    ASSERT_EQ(clerkMay(server), kClerksRights);

    {
        SCOPED_TRACE("a drop and a restore");
        const std::optional<std::string> refused = dropAndRestore(server);
        ASSERT_FALSE(refused) << *refused;
        EXPECT_EQ(routineGrants(server), grants);
        EXPECT_EQ(clerkMay(server), kClerksRights);
        EXPECT_TRUE(sideDatabases(server).empty());
    }
    {
        SCOPED_TRACE("a drop stopped part-way");
        // The office's open transaction has called z_harom, which sorts last: the drop keeps and drops the other
        // routines and the view, then waits for it past its bound and puts back what it dropped.
        HeldSession office(server);
        office.execute("START TRANSACTION");
        office.execute("SELECT bolvexa.z_harom()");
        Connection connection;
        try {
            dropDatabase(connection);
            FAIL() << "the drop went on past a routine in use";
        } catch (const DatabaseError& error) {
            EXPECT_TRUE(error.unchanged()) << error.what();
            EXPECT_NE(std::string(error.what()).find("The database bolvexa was not changed"), std::string::npos)
                << error.what();
        }
        office.close();
        EXPECT_EQ(routineGrants(server), grants);
        EXPECT_EQ(clerkMay(server), kClerksRights);
        EXPECT_TRUE(sideDatabases(server).empty());
    }
}

// A login that may drop bolvexa but not read the grants on its routines would lose them unseen: refused before
// anything changes, and said.
TEST(Restore, ADropByALoginThatCannotReadTheRoutinesGrantsIsRefusedWithNothingChanged) {
    TestServer server;
    officeWithClerk(server);
    for (const std::string& statement : {
             std::string("CREATE USER kezelo@localhost IDENTIFIED BY 'kezelo'"),
             std::string("GRANT ALL PRIVILEGES ON bolvexa.* TO kezelo@localhost"),
             std::string("GRANT ALL PRIVILEGES ON `bolvexa\\_mentes\\_%`.* TO kezelo@localhost"),
             std::string(testing::onMySql() ? "GRANT REPLICATION CLIENT ON *.* TO kezelo@localhost"
                                            : "GRANT SLAVE MONITOR ON *.* TO kezelo@localhost"),
         }) {
        server.execute(statement);
    }
    const auto before = testing::bolvexaState(server);
    const std::vector<Row> grants = routineGrants(server);

    ConnectionSettings settings;
    settings.user = "kezelo";
    settings.password = "kezelo";
    Connection connection(std::move(settings));
    try {
        dropDatabase(connection);
        FAIL() << "the drop went on and lost the grants";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::routineGrantsUnreadable) << error.what();
        EXPECT_TRUE(error.unchanged());
        EXPECT_NE(std::string(error.what())
                      .find("may not read those grants (mysql.procs_priv) to keep them. Nothing "
                            "was changed"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(testing::bolvexaState(server), before);
    EXPECT_EQ(routineGrants(server), grants);
    EXPECT_EQ(clerkMay(server), kClerksRights);
    EXPECT_TRUE(sideDatabases(server).empty());
}

// What a copy keeps of a grant is input like any other: a privilege outside the tool's list is never sent, and a grant
// to an account that is gone makes no account (MariaDB would make it without a password). Each is named and stays in
// the copy; the rest come back.
TEST(Restore, AKeptGrantOfAPrivilegeTheToolDoesNotKnowOrToAnAccountThatIsGoneIsNamedAndNotGiven) {
    TestServer server;
    officeWithClerk(server);
    {
        Connection connection;
        ASSERT_FALSE(dropDatabase(connection).empty());
    }
    const std::string copy = copies(server).at(0);
    server.execute("UPDATE " + copy + ".mentett_definiciok SET jog = 'Drop' WHERE fajta = 'PROCEDURE GRANT'");
    server.execute("UPDATE " + copy + ".mentett_definiciok SET fiok = 'senki' WHERE fajta = 'FUNCTION GRANT'");

    Connection connection;
    std::string message;
    try {
        restoreCopy(connection, copy);
    } catch (const DatabaseError& error) {
        message = error.what();
    }
    for (const std::string named : {
             "GRANT Drop ON PROCEDURE p_egy TO 'clerk'@'localhost' (a privilege the tool does not give)",
             "GRANT EXECUTE ON FUNCTION f_ketto TO 'senki'@'localhost' (",
             "GRANT ALTER ROUTINE ON FUNCTION f_ketto TO 'senki'@'localhost' (",
             "GRANT GRANT OPTION ON FUNCTION f_ketto TO 'senki'@'localhost' (",
         }) {
        EXPECT_NE(message.find(named), std::string::npos) << named << "\n" << message;
    }
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM mysql.user WHERE User = 'senki'"), "0");
    EXPECT_EQ(routineGrants(server), std::vector<Row>{});
    EXPECT_EQ(answerTo(server, "SELECT bolvexa.f_ketto()"), "2");
    EXPECT_EQ(sideDatabases(server), std::vector<std::string>{copy});
}

// How a restore or a drop stopped before it was done, planted, and the restore run again.
enum class Stopped { restoreAtAMissingTable, dropAfterKeeping, dropAfterKeepingAndChangedSince };

class RestoreAgain : public ::testing::TestWithParam<Stopped> {};

TEST_P(RestoreAgain, FinishesWhatTheFirstBeganAndNamesADefinitionTheOfficeChanged) {
    const Stopped stopped = GetParam();
    TestServer server;
    officeWithClerk(server);
    server.execute("CREATE TABLE bolvexa.ideiglenes (x INT)");
    server.execute("INSERT INTO bolvexa.ideiglenes VALUES (7)");
    server.execute("CREATE VIEW bolvexa.v_ideiglenes AS SELECT x FROM bolvexa.ideiglenes");
    const std::vector<Row> grants = routineGrants(server);
    const auto before = testing::bolvexaState(server);
    {
        Connection connection;
        ASSERT_FALSE(dropDatabase(connection).empty());
    }
    const std::string dropped = copies(server).at(0);
    std::string copy = dropped;
    Connection connection;
    if (stopped == Stopped::restoreAtAMissingTable) {
        // The view's table is elsewhere while the first restore runs: every other definition is made, the view not.
        server.execute("CREATE DATABASE felre");
        server.execute("RENAME TABLE " + copy + ".ideiglenes TO felre.ideiglenes");
        try {
            restoreCopy(connection, copy);
            FAIL() << "a view whose table is missing was made";
        } catch (const DatabaseError& error) {
            EXPECT_NE(std::string(error.what()).find("VIEW v_ideiglenes"), std::string::npos) << error.what();
        }
        ASSERT_EQ(answerTo(server, "SELECT bolvexa.f_ketto()"), "2");
        server.execute("RENAME TABLE felre.ideiglenes TO bolvexa.ideiglenes");
        server.execute("DROP DATABASE felre");
    } else {
        // A drop killed after it kept the definitions and before it dropped a thing: a copy that holds them, and
        // bolvexa whole. Planted from the copy of a drop, which then goes back.
        copy = "bolvexa_mentes_20200101_0000";
        server.execute("CREATE DATABASE " + copy);
        for (const std::string table : {"bolvexa_create_keszitette", "mentett_definiciok"}) {
            server.execute("CREATE TABLE " + copy + "." + table + " LIKE " + dropped + "." + table);
            server.execute("INSERT INTO " + copy + "." + table + " SELECT * FROM " + dropped + "." + table);
        }
        restoreCopy(connection, dropped);
        ASSERT_EQ(testing::bolvexaState(server), before);
        if (stopped == Stopped::dropAfterKeepingAndChangedSince) {
            server.execute("DROP PROCEDURE bolvexa.p_egy");
            server.execute("CREATE PROCEDURE bolvexa.p_egy() SELECT 'the office''s own'");
            server.execute("GRANT EXECUTE ON PROCEDURE bolvexa.p_egy TO clerk@localhost");
        }
    }

    std::string message;
    try {
        restoreCopy(connection, copy);
    } catch (const DatabaseError& error) {
        message = error.what();
    }
    EXPECT_EQ(testing::bolvexaState(server), before);
    EXPECT_EQ(routineGrants(server), grants);
    EXPECT_EQ(clerkMay(server), kClerksRights);
    EXPECT_EQ(server.value("SELECT x FROM bolvexa.v_ideiglenes"), "7");
    if (stopped == Stopped::dropAfterKeepingAndChangedSince) {
        // The office's own stays; the kept one is named and stays in the copy.
        EXPECT_NE(message.find("PROCEDURE p_egy (stands in bolvexa already, other than kept)"), std::string::npos)
            << message;
        EXPECT_EQ(message.find("f_ketto"), std::string::npos) << message;
        EXPECT_NE(server
                      .value("SELECT ROUTINE_DEFINITION FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = "
                             "'bolvexa' AND ROUTINE_NAME = 'p_egy'")
                      ->find("the office"),
                  std::string::npos);
        EXPECT_EQ(sideDatabases(server), std::vector<std::string>{copy});
        EXPECT_EQ(server.value("SELECT COUNT(*) FROM " + copy + ".mentett_definiciok WHERE nev = 'p_egy'"), "2");
    } else {
        EXPECT_EQ(message, "");
        EXPECT_TRUE(sideDatabases(server).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Stopped, RestoreAgain,
                         ::testing::Values(Stopped::restoreAtAMissingTable, Stopped::dropAfterKeeping,
                                           Stopped::dropAfterKeepingAndChangedSince),
                         [](const auto& info) {
                             switch (info.param) {
                             case Stopped::restoreAtAMissingTable:
                                 return std::string("ARestoreAtAViewWhoseTableWasMissing");
                             case Stopped::dropAfterKeeping:
                                 return std::string("ADropKilledAfterKeepingTheDefinitions");
                             case Stopped::dropAfterKeepingAndChangedSince:
                                 return std::string("ADropKilledAfterKeepingAndAProcedureChangedSince");
                             }
                             return std::string();
                         });

// A table of the copy whose files are damaged or gone (after a crash, say) is named and stays in the copy; the rest
// come back. Once it is repaired (or dropped), a restore run again brings it back and the copy goes.
class DamagedTable : public ::testing::TestWithParam<bool> {};

TEST_P(DamagedTable, IsNamedAndLeftInTheCopyWhileTheRestComeBack) {
    const bool restarted = GetParam();
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("INSERT INTO bolvexa.szlafej (fID, fBszam) VALUES (1, '20260001')");
    server.execute("INSERT INTO bolvexa.mezonev (mID, mmegnev) VALUES (900, 'saját mező')");
    server.execute("CREATE TABLE bolvexa.jegyzet (x INT) ENGINE=MyISAM");
    server.execute("INSERT INTO bolvexa.jegyzet VALUES (1)");
    {
        Connection connection;
        ASSERT_FALSE(dropDatabase(connection).empty());
    }
    const std::string copy = copies(server).at(0);
    // mezonev loses its index file, which a repair makes again from its rows; jegyzet loses its rows too.
    if (restarted) {
        server.stop();
    }
    const std::filesystem::path folder = std::filesystem::path(server.directory()) / "data" / copy;
    ASSERT_TRUE(std::filesystem::remove(folder / "mezonev.MYI"));
    ASSERT_TRUE(std::filesystem::remove(folder / "jegyzet.MYI"));
    ASSERT_TRUE(std::filesystem::remove(folder / "jegyzet.MYD"));
    if (restarted) {
        server.start();
    }

    Connection connection;
    // The copy is listed with them, so that it can be chosen.
    const std::vector<KeptCopy> listed = keptCopies(connection);
    ASSERT_EQ(listed.size(), 1u);
    std::vector<std::string> names;
    for (const auto& table : listed.at(0).tables) {
        names.push_back(table.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"jegyzet", "mezonev", "szlafej"}));
    try {
        restoreCopy(connection, copy);
        FAIL() << "the restore said nothing of the tables it left";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::tablesNotMoved) << error.what();
        EXPECT_NE(std::string(error.what())
                      .find("The copy " + copy +
                            " is back in the database bolvexa but for the "
                            "tables jegyzet, mezonev, which the server cannot open"),
                  std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find("(REPAIR TABLE)"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("bolvexa-create-cli restore again"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(server.value("SELECT fBszam FROM bolvexa.szlafej"), "20260001");
    // bolvexa lacks no table of the catalogue meanwhile: mezonev is there with its demo rows.
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.mezonev WHERE mID = 900"), "0");
    EXPECT_EQ(tableCount(server, "bolvexa"), std::to_string(sql::tableSteps().size()));
    EXPECT_EQ(sideDatabases(server), std::vector<std::string>{copy});
    EXPECT_EQ(
        server.query("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + copy + "' ORDER BY 1"),
        (std::vector<Row>{{"bolvexa_create_keszitette"}, {"jegyzet"}, {"mezonev"}}));

    server.execute("REPAIR TABLE " + copy + ".mezonev USE_FRM");
    server.execute("DROP TABLE IF EXISTS " + copy + ".jegyzet");
    EXPECT_TRUE(restoreCopy(connection, copy).empty());
    EXPECT_EQ(server.value("SELECT mmegnev FROM bolvexa.mezonev WHERE mID = 900"), "saját mező");
    EXPECT_EQ(server.value("SELECT fBszam FROM bolvexa.szlafej"), "20260001");
    EXPECT_TRUE(sideDatabases(server).empty());
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedTable, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "GoneWhileTheServerWasDown" : "GoneWhileTheServerHadThemOpen");
});

TEST(Restore, TheOfficesRecordsInBolvexaAreKeptInANewCopyFirst) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("INSERT INTO bolvexa.cikk (cID, cMegn) VALUES (2, 'régi')");
    ASSERT_FALSE(create("pw", {}, yes).error);
    const std::string copy = copies(server).at(0);
    server.execute("INSERT INTO bolvexa.cikk (cID, cMegn) VALUES (2, 'új')");

    Connection connection;
    const KeptRecords kept = restoreCopy(connection, copy);
    EXPECT_EQ(kept.tables, std::vector<std::string>{"cikk"});
    EXPECT_EQ(server.value("SELECT cMegn FROM bolvexa.cikk WHERE cID = 2"), "régi");
    EXPECT_EQ(server.value("SELECT cMegn FROM " + kept.database + ".cikk WHERE cID = 2"), "új");
    EXPECT_EQ(copies(server), std::vector<std::string>{kept.database});
}

TEST(Restore, AHeldTableLeavesBolvexaAndTheCopyAsTheyWere) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("INSERT INTO bolvexa.szlafej (fID, fBszam) VALUES (1, '20260001')");
    ASSERT_FALSE(create("pw", {}, yes).error);
    const std::string copy = copies(server).at(0);
    const auto bolvexaBefore = server.query("SELECT TABLE_NAME, TABLE_ROWS FROM information_schema.TABLES WHERE "
                                            "TABLE_SCHEMA = 'bolvexa' ORDER BY 1");
    // The copy brings szlafej back, so the restore must take bolvexa's szlafej, which the office holds.
    HeldSession application(server);
    application.execute("LOCK TABLES bolvexa.szlafej READ");

    Connection connection;
    try {
        restoreCopy(connection, copy);
        FAIL() << "the restore went on past a held table";
    } catch (const DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find("The table szlafej of the database bolvexa is in use"),
                  std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find("the copy " + copy + " is as it was"), std::string::npos)
            << error.what();
    }
    application.close();
    EXPECT_EQ(server.query("SELECT TABLE_NAME, TABLE_ROWS FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                           "'bolvexa' ORDER BY 1"),
              bolvexaBefore);
    EXPECT_EQ(sideDatabases(server), std::vector<std::string>{copy});
    EXPECT_EQ(server.value("SELECT fBszam FROM " + copy + ".szlafej"), "20260001");
}

// A clean-up that fails never takes the place of the cause: on a server whose event scheduler is disabled, the look
// at events refuses, so the restore cannot tell that the copy it made for bolvexa's tables is empty. The held table is
// said first, then the database that is left and what it holds.
TEST(Restore, ACopyTheCleanUpCannotRemoveIsNamedAfterTheCause) {
    BOLVEXA_MARIADB_ONLY("the clean-up fails by MariaDB's refusal to list events with its event scheduler disabled, "
                         "which MySQL lists");
    TestServer server({.arguments = {"--event-scheduler=DISABLED"}});
    const std::string copy = "bolvexa_mentes_20200101_0000";
    for (const std::string& statement :
         std::vector<std::string>{"CREATE DATABASE bolvexa", "CREATE TABLE bolvexa.szlafej (fID INT) ENGINE=MyISAM",
                                  "INSERT INTO bolvexa.szlafej VALUES (1)", "CREATE DATABASE " + copy,
                                  "CREATE TABLE " + copy + ".szlafej (fID INT) ENGINE=MyISAM",
                                  "INSERT INTO " + copy + ".szlafej VALUES (7)"}) {
        server.execute(statement);
    }
    // The copy brings szlafej back, so the restore must take bolvexa's szlafej, which the office holds.
    HeldSession application(server);
    application.execute("LOCK TABLES bolvexa.szlafej READ");

    Connection connection;
    std::string message;
    try {
        restoreCopy(connection, copy);
        FAIL() << "the restore went on past a held table";
    } catch (const DatabaseError& error) {
        message = error.what();
    }
    application.close();
    const std::vector<std::string> sides = sideDatabases(server);
    ASSERT_EQ(sides.size(), 2u) << message;
    const std::string left = sides.at(0) == copy ? sides.at(1) : sides.at(0);
    const std::size_t cause = message.find("The table szlafej of the database bolvexa is in use");
    const std::size_t named = message.find("The database " + left +
                                           ", made for the tables bolvexa held, could not be removed and is left "
                                           "with no table");
    ASSERT_NE(cause, std::string::npos) << message;
    ASSERT_NE(named, std::string::npos) << message;
    EXPECT_LT(cause, named) << message;
    EXPECT_EQ(server.query("SELECT fID FROM bolvexa.szlafej"), std::vector<Row>{{"1"}});
    EXPECT_EQ(server.query("SELECT fID FROM " + copy + ".szlafej"), std::vector<Row>{{"7"}});
    // Nothing but the tool's mark.
    EXPECT_EQ(tableCount(server, left), "1");
}

// A table of the copy whose name Windows-1250 cannot hold would come back with question marks: refused up front.
TEST(Restore, ANameWindows1250CannotHoldInTheCopyIsRefusedNamedWithNothingChanged) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("INSERT INTO bolvexa.szlafej (fID, fBszam) VALUES (1, '20260001')");
    ASSERT_FALSE(create("pw", {}, yes).error);
    const std::string copy = copies(server).at(0);
    server.execute("CREATE TABLE " + copy + ".`jegyzet_фф` (x INT) ENGINE=MyISAM");
    const auto before = testing::bolvexaState(server);

    Connection connection;
    try {
        restoreCopy(connection, copy);
        FAIL() << "the restore went on";
    } catch (const DatabaseError& error) {
        EXPECT_NE(std::string(error.what())
                      .find("The database " + copy +
                            " holds the table jegyzet_фф, whose name has "
                            "characters that Windows-1250 cannot hold"),
                  std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find("Nothing was changed. Rename it"), std::string::npos) << error.what();
    }
    EXPECT_EQ(testing::bolvexaState(server), before);
    EXPECT_EQ(sideDatabases(server), std::vector<std::string>{copy});
    // The kept szlafej, the table the office put there, and the tool's mark.
    EXPECT_EQ(tableCount(server, copy), "3");
}

TEST(Restore, ANameThatIsNoCopyOfTheToolsIsRefusedWithNothingChanged) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("CREATE DATABASE sajat");
    server.execute("CREATE TABLE sajat.t (x INT)");
    Connection connection;
    for (const std::string name : {"sajat", "bolvexa_mentes_20260101_0000", "bolvexa_mentes_x`; DROP DATABASE sajat"}) {
        try {
            restoreCopy(connection, name);
            FAIL() << name;
        } catch (const DatabaseError& error) {
            EXPECT_NE(std::string(error.what()).find("Nothing was changed"), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(tableCount(server, "sajat"), "1");
    EXPECT_EQ(tableCount(server, "bolvexa"), std::to_string(sql::tableSteps().size()));
}

TEST(Restore, TakesOutOfBolvexaOnlyWhatTheCopyPutsBackAndRunAgainTakesNothing) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("INSERT INTO bolvexa.szlafej (fID, fBszam) VALUES (1, '20260001')");
    // A view whose table is gone by the time of the restore: its definition cannot be made again, so the copy keeps
    // it and the restore can be run again.
    server.execute("CREATE TABLE bolvexa.ideiglenes (x INT)");
    server.execute("INSERT INTO bolvexa.ideiglenes VALUES (1)");
    server.execute("CREATE VIEW bolvexa.regi AS SELECT x FROM bolvexa.ideiglenes");
    Connection connection;
    ASSERT_FALSE(dropDatabase(connection).empty());
    const std::string copy = copies(server).at(0);
    server.execute("DROP TABLE " + copy + ".ideiglenes");
    ASSERT_FALSE(create("pw").error);
    // The office's own tables in the new bolvexa, one empty, and records in a catalogue table the copy does not hold.
    server.execute("CREATE TABLE bolvexa.iroda_jegyzet (x INT)");
    server.execute("INSERT INTO bolvexa.iroda_jegyzet VALUES (1), (2)");
    server.execute("CREATE TABLE bolvexa.archiv_2027 (x INT) ENGINE=InnoDB");
    server.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'új vevő')");

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("restore " + std::to_string(run));
        try {
            restoreCopy(connection, copy);
            FAIL() << "a view whose table is gone was made again";
        } catch (const DatabaseError& error) {
            EXPECT_NE(std::string(error.what()).find("VIEW regi"), std::string::npos) << error.what();
        }
        EXPECT_EQ(server.value("SELECT fBszam FROM bolvexa.szlafej"), "20260001");
        EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.iroda_jegyzet"), "2");
        EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.archiv_2027"), "0");
        EXPECT_EQ(server.value("SELECT vNeve FROM bolvexa.vevo WHERE vID = 2"), "új vevő");
        // The new installation's szlafej, demo rows only, was not kept; nothing else left bolvexa.
        EXPECT_EQ(sideDatabases(server), std::vector<std::string>{copy});
        EXPECT_EQ(server.query("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + copy +
                               "' ORDER BY 1"),
                  (std::vector<Row>{{"bolvexa_create_keszitette"}, {"mentett_definiciok"}}));
    }
}

TEST(Restore, ACopyTooLargeToMoveAtOnceIsRefusedAndLeavesNoBolvexaBehind) {
    TestServer server;
    const std::string copy = "bolvexa_mentes_20260101_0000";
    server.execute("CREATE DATABASE " + copy);
    for (std::size_t i = 0; i <= kMostTablesMovedAtOnce; ++i) {
        server.execute("CREATE TABLE " + copy + ".t" + std::to_string(i) + " (x INT)");
    }
    Connection connection;
    try {
        restoreCopy(connection, copy);
        FAIL() << "the restore moved more tables at once than it may";
    } catch (const DatabaseError& error) {
        EXPECT_NE(
            std::string(error.what())
                .find("would move " + std::to_string(kMostTablesMovedAtOnce + 1 + 12) + " tables in one statement"),
            std::string::npos)
            << error.what();
    }
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'bolvexa'"), "0");
    EXPECT_EQ(sideDatabases(server), std::vector<std::string>{copy});
    EXPECT_EQ(tableCount(server, copy), std::to_string(kMostTablesMovedAtOnce + 1));
}

} // namespace
} // namespace bolvexa
