// The way back: what a create run or a drop kept in a copy goes back into bolvexa, all at once or not at all.

#include "provisioning/create_run.h"
#include "provisioning/database_error.h"
#include "provisioning/installation_check.h"
#include "provisioning/restore.h"
#include "tests/provisioning/create_outcome.h"
#include "tests/support/test_server.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(listed.at(0).made.size(), std::string("2026-12-16 09:30").size());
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
    HeldSession application(server);
    application.execute("LOCK TABLES bolvexa.vevo READ");

    Connection connection;
    try {
        restoreCopy(connection, copy);
        FAIL() << "the restore went on past a held table";
    } catch (const DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find("The table vevo of the database bolvexa is in use"), std::string::npos)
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
    TestServer server({.arguments = {"--event-scheduler=DISABLED"}});
    const std::string copy = "bolvexa_mentes_20200101_0000";
    for (const std::string& statement :
         std::vector<std::string>{"CREATE DATABASE bolvexa", "CREATE TABLE bolvexa.vevo (vID INT) ENGINE=MyISAM",
                                  "INSERT INTO bolvexa.vevo VALUES (1)", "CREATE DATABASE " + copy,
                                  "CREATE TABLE " + copy + ".szlafej (fID INT) ENGINE=MyISAM",
                                  "INSERT INTO " + copy + ".szlafej VALUES (7)"}) {
        server.execute(statement);
    }
    HeldSession application(server);
    application.execute("LOCK TABLES bolvexa.vevo READ");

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
    const std::size_t cause = message.find("The table vevo of the database bolvexa is in use");
    const std::size_t named = message.find("The database " + left +
                                           ", made for the tables bolvexa held, could not be removed and is left "
                                           "with no table");
    ASSERT_NE(cause, std::string::npos) << message;
    ASSERT_NE(named, std::string::npos) << message;
    EXPECT_LT(cause, named) << message;
    EXPECT_EQ(server.query("SELECT vID FROM bolvexa.vevo"), std::vector<Row>{{"1"}});
    EXPECT_EQ(server.query("SELECT fID FROM " + copy + ".szlafej"), std::vector<Row>{{"7"}});
    EXPECT_EQ(tableCount(server, left), "0");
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
    EXPECT_EQ(tableCount(server, copy), "2");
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

} // namespace
} // namespace bolvexa
