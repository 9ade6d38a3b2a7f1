// Servers set up otherwise than by default: a primary key required on every new table, the performance schema or its
// metadata-lock instrument off, the event scheduler disabled; and what the office does meanwhile that the drop must
// see before it changes anything (a routine in use, a table under the name of one of the tool's own).

#include "provisioning/actions/drop_database.h"
#include "provisioning/actions/installation_check.h"
#include "provisioning/actions/restore.h"
#include "provisioning/connection/database_error.h"
#include "tests/provisioning/create_outcome.h"
#include "tests/support/test_server.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace bolvexa {
namespace {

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

    EXPECT_TRUE(restoreCopy(connection, kept.database).empty());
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

} // namespace
} // namespace bolvexa
