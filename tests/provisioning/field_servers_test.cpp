// Servers and accounts as they are found in the field: the create run either builds the installation exactly, with
// an account that logs in and works, or refuses with a message naming the cause; never success over a wrong result.

#include "provisioning/actions/drop_database.h"
#include "provisioning/actions/installation_check.h"
#include "tests/provisioning/create_outcome.h"
#include "tests/support/files.h"
#include "tests/support/test_server.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace bolvexa {
namespace {

using testing::TestServer;

// Three queries: an account limited to one query an hour stops after the first.
const std::string kSomeWork = "SELECT 1; SELECT COUNT(*) FROM bolvexa.vevo; SELECT 2";

TEST(FieldAccounts, AnExistingAccountLogsInOverTheSocketAndWorksAfterTheRun) {
    struct Case {
        const char* name;
        const char* setUp;
    };
    const Case cases[] = {
        {"locked", "CREATE USER bolvexa@localhost IDENTIFIED BY 'old' ACCOUNT LOCK"},
        {"requiring TLS", "CREATE USER bolvexa@localhost IDENTIFIED BY 'old' REQUIRE SSL"},
        {"limited", "CREATE USER bolvexa@localhost IDENTIFIED BY 'old' WITH MAX_QUERIES_PER_HOUR 1 "
                    "MAX_UPDATES_PER_HOUR 1 MAX_CONNECTIONS_PER_HOUR 1 MAX_USER_CONNECTIONS 1"},
        {"all at once", "CREATE USER bolvexa@localhost IDENTIFIED BY 'old' REQUIRE X509 WITH MAX_QUERIES_PER_HOUR 1 "
                        "ACCOUNT LOCK"},
    };
    TestServer server;
    for (const auto& [name, setUp] : cases) {
        server.execute("DROP USER IF EXISTS bolvexa@localhost");
        server.execute(setUp);
        server.execute("GRANT SELECT ON *.* TO bolvexa@localhost WITH GRANT OPTION");
        const CreateOutcome outcome = create("pw");
        ASSERT_FALSE(outcome.error) << name << ": " << *outcome.error;
        EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw", kSomeWork)) << name;
        EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw", kSomeWork)) << name;
        // The grant option the account had stays.
        EXPECT_NE(server.value("SHOW GRANTS FOR bolvexa@localhost").value_or("").find("WITH GRANT OPTION"),
                  std::string::npos)
            << name;
    }
}

struct FieldServer {
    const char* name;
    std::vector<std::string> arguments = {};
    // Empty where the run builds the installation; otherwise what its message must say.
    const char* refusal;
    // Why the row can only be met on MariaDB.
    const char* mariaDbOnly = nullptr;
};

void PrintTo(const FieldServer& server, std::ostream* out) {
    *out << server.name;
}

class FieldServers : public ::testing::TestWithParam<FieldServer> {};

TEST_P(FieldServers, TheRunBuildsTheInstallationExactlyOrRefusesNamingTheCause) {
    if (GetParam().mariaDbOnly != nullptr) {
        BOLVEXA_MARIADB_ONLY(GetParam().mariaDbOnly);
    }
    TestServer server({.arguments = GetParam().arguments, .likeDistribution = true});
    // Quotes of both kinds, a backslash last: escaped for another mode, it would end up in the password or break it.
    const std::string password = "Ti'tok\"\\n\\";
    const CreateOutcome outcome = create(password);
    const std::string refusal = GetParam().refusal;
    if (!refusal.empty()) {
        ASSERT_TRUE(outcome.error);
        EXPECT_NE(outcome.error->find(refusal), std::string::npos) << *outcome.error;
        Connection connection;
        EXPECT_FALSE(checkInstallation(connection).matches());
        return;
    }
    ASSERT_FALSE(outcome.error) << *outcome.error;
    Connection connection;
    const InstallationReport report = checkInstallation(connection);
    EXPECT_TRUE(report.matches()) << describeDifferences(report);
    EXPECT_EQ(server.value("SELECT GROUP_CONCAT(ENGINE) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                           "'bolvexa' AND ENGINE <> 'MyISAM'"),
              std::nullopt);
    EXPECT_TRUE(server.clientLogsIn("bolvexa", password, kSomeWork));
    EXPECT_FALSE(server.clientLogsIn("bolvexa", password + "\\", kSomeWork));
}

const FieldServer kFieldServers[] = {
    {"Ansi", {"--sql-mode=ANSI"}, ""},
    {"Oracle", {"--sql-mode=ORACLE"}, "", "the SQL mode ORACLE is MariaDB's"},
    {"NoOptionsShown",
     {"--sql-mode=NO_TABLE_OPTIONS,NO_FIELD_OPTIONS,NO_KEY_OPTIONS"},
     "",
     "MySQL 8 and later have no NO_TABLE_OPTIONS, NO_FIELD_OPTIONS, NO_KEY_OPTIONS"},
    {"NoBackslashEscapes", {"--sql-mode=NO_BACKSLASH_ESCAPES"}, ""},
    {"InitConnectWithoutBackslashEscapes", {"--init-connect=SET SESSION sql_mode='NO_BACKSLASH_ESCAPES,ANSI'"}, ""},
    {"EnforcedInnoDB",
     {"--enforce-storage-engine=InnoDB"},
     "only with the storage engine InnoDB",
     "MySQL has no --enforce-storage-engine"},
    {"EnforcedInnoDBEmptyMode",
     {"--enforce-storage-engine=InnoDB", "--sql-mode="},
     "storage engine InnoDB",
     "MySQL has no --enforce-storage-engine"},
};

INSTANTIATE_TEST_SUITE_P(Servers, FieldServers, ::testing::ValuesIn(kFieldServers),
                         [](const ::testing::TestParamInfo<FieldServer>& info) { return info.param.name; });

// Faults met on servers in the field, each a row: the server as it was found, what another session did before or
// during the run, and what the run must say. Every row also proves that the password never reached the server's
// general log, and a row that must succeed that the account logs in with it.
struct FieldFault {
    const char* name;
    // Server options; "{port}" stands for a free loopback port.
    std::vector<std::string> arguments = {};
    // Done in another session before the run starts, and as the last table step finishes.
    std::vector<std::string> before = {};
    std::vector<std::string> atLastStep = {};
    // Empty where the run must succeed; otherwise what its message must say, and what it must not.
    std::vector<std::string> said = {};
    std::vector<std::string> notSaid = {};
    // Where it refuses: whether the server must be exactly as it was (no account, no database).
    bool nothingChanged = false;
    // The password typed; the same for every row unless given.
    const char* password = "J\xF3 titok 'n\xE9lk\xFCl'";
    // Where a password-validation plugin judges it, the password is sent as a literal.
    bool passwordInLog = false;
    // Where the run fails only at its login as the account, after the new tables took their place.
    bool afterTheExchange = false;
    // Why the row can only be met on MariaDB (its settings, statements or plugins), or that it is MySQL's own.
    const char* mariaDbOnly = nullptr;
    bool mySqlOnly = false;
};

void PrintTo(const FieldFault& fault, std::ostream* out) {
    *out << fault.name;
}

class FieldFaults : public ::testing::TestWithParam<FieldFault> {};

// The tables of bolvexa with their kinds and row counts, as the information schema lists them.
std::vector<testing::Row> bolvexaTables(const TestServer& server) {
    return server.query("SELECT TABLE_NAME, TABLE_TYPE, TABLE_ROWS FROM information_schema.TABLES WHERE TABLE_SCHEMA "
                        "= 'bolvexa' ORDER BY 1");
}

TEST_P(FieldFaults, TheRunSucceedsOnlyWithAnAccountThatLogsInOrSaysTheCause) {
    const FieldFault& fault = GetParam();
    if (fault.mariaDbOnly != nullptr) {
        BOLVEXA_MARIADB_ONLY(fault.mariaDbOnly);
    }
    if (fault.mySqlOnly && !testing::onMySql()) {
        GTEST_SKIP() << "MySQL only";
    }
    std::vector<std::string> arguments = fault.arguments;
    for (auto& argument : arguments) {
        if (const auto at = argument.find("{port}"); at != std::string::npos) {
            argument.replace(at, 6, std::to_string(testing::freePort()));
        }
    }
    TestServer server({.arguments = arguments, .likeDistribution = false});
    testing::HeldSession other(server);
    for (const auto& statement : fault.before) {
        other.execute(statement);
    }
    const auto bolvexaBefore = bolvexaTables(server);
    const std::string password = fault.password;
    const CreateOutcome outcome = create(password, [&](int step) {
        if (step == static_cast<int>(sql::tableSteps().size())) {
            for (const auto& statement : fault.atLastStep) {
                other.execute(statement);
            }
        }
    });
    other.close();
    const std::string log = testing::fileText(server.directory() + "/general.log");
    EXPECT_EQ(log.find("titok") == std::string::npos, !fault.passwordInLog) << "the password in the general log";
    if (fault.said.empty()) {
        ASSERT_FALSE(outcome.error) << *outcome.error;
        EXPECT_TRUE(server.clientLogsIn("bolvexa", password, kSomeWork));
        EXPECT_FALSE(server.clientLogsIn("bolvexa", password + "x"));
        return;
    }
    ASSERT_TRUE(outcome.error);
    // Refused or stopped, the run leaves the office's database as it was; stopped after the exchange, complete.
    if (fault.afterTheExchange) {
        EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'bolvexa'"),
                  std::to_string(sql::tableSteps().size()));
        EXPECT_NE(outcome.error->find("The new tables are in place in the database bolvexa"), std::string::npos)
            << *outcome.error;
    } else {
        EXPECT_EQ(bolvexaTables(server), bolvexaBefore);
    }
    for (const auto& part : fault.said) {
        EXPECT_NE(outcome.error->find(part), std::string::npos) << "not said: " << part << "\n" << *outcome.error;
    }
    for (const auto& part : fault.notSaid) {
        EXPECT_EQ(outcome.error->find(part), std::string::npos) << "said: " << part << "\n" << *outcome.error;
    }
    if (fault.nothingChanged) {
        EXPECT_EQ(testing::accountCount(server, "bolvexa"), "0");
        EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'bolvexa'"), "0");
    }
}

const std::vector<std::string> kGalera = {"--wsrep-on=ON",
                                          "--wsrep-provider=/usr/lib/galera/libgalera_smm.so",
                                          "--wsrep-cluster-address=gcomm://",
                                          "--binlog-format=ROW",
                                          "--wsrep-new-cluster",
                                          "--wsrep-provider-options=gmcast.listen_addr=tcp://127.0.0.1:{port}"};

std::vector<std::string> galera(std::vector<std::string> more) {
    more.insert(more.begin(), kGalera.begin(), kGalera.end());
    return more;
}

// A MySQL server with the group_replication plugin loaded, set up to found a group of its own (one member) when
// START GROUP_REPLICATION is sent: the binary log with global transaction ids, as a group needs.
const std::vector<std::string> kGroupReplication = {
    "--plugin-load-add=group_replication.so",
    "--server-id=1",
    "--log-bin",
    "--gtid-mode=ON",
    "--enforce-gtid-consistency=ON",
    "--group-replication-group-name=6f1b6a2e-3c0d-4b7a-9e55-0c2d7b9a1f00",
    "--group-replication-local-address=127.0.0.1:{port}",
    "--group-replication-group-seeds=",
    "--group-replication-bootstrap-group=ON",
    "--group-replication-start-on-boot=OFF"};

const FieldFault kFieldFaults[] = {
    // The password used to be stored in the old format there, and the account could not log in.
    {.name = "OldPasswords",
     .before = {"SET GLOBAL old_passwords = 1"},
     .mariaDbOnly = "MySQL 8 and later have no old_passwords"},
    {.name = "BinaryLogPrimary", .arguments = {"--log-bin=primary", "--server-id=1"}},
    {.name = "ReadOnly",
     .arguments = {"--read-only"},
     .said = {"read-only (read_only = ON)"},
     .notSaid = {"storage engine"},
     .nothingChanged = true},
    {.name = "ReadOnlyWithEnforcedEngine",
     .arguments = {"--read-only", "--enforce-storage-engine=InnoDB"},
     .said = {"read-only (read_only = ON)"},
     .notSaid = {"storage engine"},
     .nothingChanged = true,
     .mariaDbOnly = "MySQL has no --enforce-storage-engine"},
    {.name = "SkipGrantTablesWithEnforcedEngine",
     .arguments = {"--skip-grant-tables", "--enforce-storage-engine=InnoDB"},
     .said = {"--skip-grant-tables"},
     .notSaid = {"storage engine"},
     .nothingChanged = true,
     .mariaDbOnly = "MySQL has no --enforce-storage-engine"},
    // The account statements are refused there; what the run's clean-up meets afterwards does not hide it.
    {.name = "SkipGrantTables",
     .arguments = {"--skip-grant-tables"},
     .said = {"--skip-grant-tables"},
     .notSaid = {"event scheduler"},
     .nothingChanged = true},
    {.name = "SkipGrantTablesWithAnEarlierInstallation",
     .arguments = {"--skip-grant-tables"},
     .before = {"CREATE DATABASE bolvexa", "CREATE TABLE bolvexa.afa (id INT) ENGINE=MyISAM"},
     .said = {"--skip-grant-tables"},
     .notSaid = {"event scheduler"}},
    {.name = "GaleraWithoutMyIsamReplication",
     .arguments = galera({}),
     .said = {"Galera cluster", "wsrep_mode = ''", "REPLICATE_MYISAM"},
     .nothingChanged = true,
     .mariaDbOnly = "Galera clusters are MariaDB's"},
    {.name = "GaleraReplicatingMyIsam",
     .arguments = galera({"--wsrep-mode=REPLICATE_MYISAM"}),
     .mariaDbOnly = "Galera clusters are MariaDB's"},
    // The copy of an earlier installation's tables is made under the backup lock too.
    {.name = "BackupLockHeldWhileAnEarlierInstallationIsMoved",
     .before = {"CREATE DATABASE bolvexa", "CREATE TABLE bolvexa.afa (id INT) ENGINE=MyISAM",
                "FLUSH TABLES WITH READ LOCK"},
     .said = {"held for a backup by another session", "tester@localhost",
              "Nothing of the database bolvexa was changed"},
     .notSaid = {"did not answer", "Lock wait timeout exceeded"}},
    // A window left open on its question, or another client, holds the run lock.
    {.name = "StaleRunLockHolder",
     .before = {"SELECT GET_LOCK('bolvexa-create', 0)"},
     .said = {"is under way", "The run lock is held by session", "tester@localhost, Sleep"},
     .nothingChanged = true},
    // Account statements wait for a backup lock without regard to lock_wait_timeout.
    {.name = "BackupLockHeldByAnotherSession",
     .before = {"FLUSH TABLES WITH READ LOCK"},
     .said = {"held for a backup by another session (FLUSH TABLES WITH READ LOCK or BACKUP STAGE)", "tester@localhost",
              "Nothing of the database bolvexa was changed"},
     .notSaid = {"did not answer"},
     .nothingChanged = true,
     .mariaDbOnly = "the message names MariaDB's BACKUP STAGE; MySQL's row is InstanceBackupLockHeldByAnotherSession"},
    // Another administrator at work on the account while the run goes on: the login at its end tells.
    {.name = "AccountLockedDuringTheRun",
     .atLastStep = {"ALTER USER bolvexa@localhost ACCOUNT LOCK"},
     .said = {"The account bolvexa@localhost was made, but the check that ends the run could not work as it through "
              "the local socket with the password given: SQL Error: Access denied",
              // MariaDB: "this account is locked"; MySQL: "Account is locked".
              "ccount is locked"},
     // MySQL's message ends in a full stop of its own, which the sentence after it does not double.
     .notSaid = {"locked.."},
     .afterTheExchange = true},
    {.name = "AccountPrivilegesTakenDuringTheRun",
     .atLastStep = {"REVOKE ALL PRIVILEGES ON *.* FROM bolvexa@localhost",
                    "GRANT SELECT ON bolvexa.* TO bolvexa@localhost"},
     .said = {"it does not hold every privilege on every database; the server lists:\n  GRANT USAGE ON *.* TO "
              "`bolvexa`@`localhost`"},
     .afterTheExchange = true},
    // The account statement waits at its commit here; ended there, the server may keep the account it made.
    {.name = "BackupStageHeldByAnotherSession",
     .before = {"BACKUP STAGE START", "BACKUP STAGE BLOCK_COMMIT"},
     .said = {"held for a backup by another session", "tester@localhost",
              "Nothing of the database bolvexa was changed"},
     .notSaid = {"did not answer"},
     .mariaDbOnly = "MySQL has no BACKUP STAGE"},
    // The office's application holds a table of the earlier installation when the new tables are to take its place.
    {.name = "TableHeldByAnotherSessionAtTheExchange",
     .before = {"CREATE DATABASE bolvexa", "CREATE TABLE bolvexa.szallito (zID INT) ENGINE=MyISAM"},
     .atLastStep = {"LOCK TABLES bolvexa.szallito WRITE"},
     .said = {"The table szallito of the database bolvexa is in use by another session",
              "the run waited 10 seconds for it", "tester@localhost", "Nothing of the database bolvexa was changed"}},
    // A backup taken while the last table is built: the copy made for the exchange meets it.
    {.name = "BackupLockTakenBeforeTheExchange",
     .before = {"CREATE DATABASE bolvexa", "CREATE TABLE bolvexa.afa (id INT) ENGINE=MyISAM"},
     .atLastStep = {"FLUSH TABLES WITH READ LOCK"},
     .said = {"held for a backup by another session", "tester@localhost",
              "Nothing of the database bolvexa was changed"},
     .notSaid = {"did not answer"}},
    // A password-validation plugin cannot judge a hash: the password goes as a literal, before anything of the
    // office's changes, and reaches the general log as the statement's text.
    {.name = "PasswordPolicyRefusesThePassword",
     .before = {"INSTALL SONAME 'simple_password_check'"},
     .said = {"The server's password policy did not accept the password (simple_password_check)",
              "Nothing was changed. Choose a password the policy accepts"},
     .notSaid = {"Operation ALTER USER failed"},
     .nothingChanged = true,
     .passwordInLog = true,
     .mariaDbOnly = "simple_password_check is a MariaDB plugin; MySQL's rows are ValidatePassword…"},
    {.name = "PasswordPolicyTakesThePassword",
     .before = {"INSTALL SONAME 'simple_password_check'"},
     .password = "J\xF3 titok 'n\xE9lk\xFCl' 2026",
     .passwordInLog = true,
     .mariaDbOnly = "simple_password_check is a MariaDB plugin; MySQL's rows are ValidatePassword…"},
    // MySQL's backup lock blocks the account statements too; only its holder's UNLOCK INSTANCE, or the end of its
    // session, ends it.
    {.name = "InstanceBackupLockHeldByAnotherSession",
     .before = {"LOCK INSTANCE FOR BACKUP"},
     .said = {"held for a backup by another session (FLUSH TABLES WITH READ LOCK or LOCK INSTANCE FOR BACKUP)",
              "tester@localhost", "UNLOCK INSTANCE in the session that holds it, or the end of that session",
              "Nothing of the database bolvexa was changed"},
     .notSaid = {"did not answer", "BACKUP STAGE"},
     .nothingChanged = true,
     .mySqlOnly = true},
    // A group takes no MyISAM table: its member is refused before anything changes, the group's primary too.
    {.name = "GroupReplicationMember",
     .arguments = kGroupReplication,
     .before = {"START GROUP_REPLICATION"},
     .said = {"member of the Group Replication group 6f1b6a2e-3c0d-4b7a-9e55-0c2d7b9a1f00 (ONLINE)",
              "a group takes no MyISAM tables", "Nothing was changed; run the create run against a server outside"},
     .nothingChanged = true,
     .mySqlOnly = true},
    // The plugin loaded but no group started: the server takes MyISAM tables like any other.
    {.name = "GroupReplicationNotStarted", .arguments = kGroupReplication, .mySqlOnly = true},
    {.name = "SuperReadOnly",
     .before = {"SET GLOBAL super_read_only = ON"},
     .said = {"read-only (read_only = ON)"},
     .nothingChanged = true,
     .mySqlOnly = true},
    // MySQL's validate_password component judges the literal before anything of the office's changes; MySQL writes
    // <secret> for it in its general log.
    {.name = "ValidatePasswordRefusesThePassword",
     .before = {"INSTALL COMPONENT 'file://component_validate_password'"},
     .said = {"The server's password policy did not accept the password (validate_password: ",
              "validate_password.number_count = 1", "Nothing was changed. Choose a password the policy accepts"},
     .nothingChanged = true,
     .mySqlOnly = true},
    {.name = "ValidatePasswordTakesThePassword",
     .before = {"INSTALL COMPONENT 'file://component_validate_password'"},
     .password = "J\xF3 titok 'n\xE9lk\xFCl' 2026",
     .mySqlOnly = true},
};

INSTANTIATE_TEST_SUITE_P(Servers, FieldFaults, ::testing::ValuesIn(kFieldFaults),
                         [](const ::testing::TestParamInfo<FieldFault>& info) { return info.param.name; });

// A member of a Group Replication group takes no MyISAM table and no write of its own outside the group: the check of
// an installation there looks with temporary tables kept out of the binary log, and writes nothing the group would
// have to take.
TEST(FieldGroupReplication, TheCheckOfAnInstallationWorksOnAMemberAndWritesNothing) {
    if (!testing::onMySql()) {
        GTEST_SKIP() << "MySQL only";
    }
    std::vector<std::string> arguments = kGroupReplication;
    for (auto& argument : arguments) {
        if (const auto at = argument.find("{port}"); at != std::string::npos) {
            argument.replace(at, 6, std::to_string(testing::freePort()));
        }
    }
    TestServer server({.arguments = arguments});
    // Made before the group starts: a member refuses the create run.
    ASSERT_FALSE(create("pw").error);
    server.execute("INSERT INTO bolvexa.vevo (vNeve) VALUES ('Új Kft')");
    server.execute("START GROUP_REPLICATION");
    ASSERT_TRUE(testing::eventually([&] {
        return server.value("SELECT MEMBER_STATE FROM performance_schema.replication_group_members") == "ONLINE";
    }));
    server.execute("CREATE USER checker@localhost IDENTIFIED BY 'checks'");
    server.execute("GRANT SELECT, CREATE TEMPORARY TABLES ON bolvexa.* TO checker@localhost");
    // An administrator, and a login that may only read bolvexa and make temporary tables there, which may not keep
    // its session out of the binary log: in the group's row format, the temporary tables stay out of it anyway.
    for (const char* login : {"", "checker"}) {
        SCOPED_TRACE(*login == '\0' ? "root" : login);
        const std::optional<std::string> before = server.value("SELECT @@GLOBAL.gtid_executed");
        ConnectionSettings settings;
        if (*login != '\0') {
            settings.user = login;
            settings.password = std::string_view("checks");
        }
        Connection connection(settings);
        const InstallationReport report = verifyInstallation(connection);
        EXPECT_TRUE(report.madeAsAsked()) << describeDifferences(report);
        ASSERT_EQ(report.ownRecords.tables.size(), 1u);
        EXPECT_EQ(report.ownRecords.tables.at(0).name, "vevo");
        EXPECT_EQ(server.value("SELECT @@GLOBAL.gtid_executed"), before);
    }
}

// A clean-up that fails never takes the place of the cause of the stop: the cause is said first, then exactly what
// is left where. Here a backup taken as the last table is built stops the run, and keeps the run from removing the
// database it built in.
TEST(FieldCleanUp, ABuildDatabaseTheRunCannotRemoveIsNamedAfterTheCauseWithItsTables) {
    TestServer server;
    testing::HeldSession other(server);
    other.execute("CREATE DATABASE bolvexa");
    other.execute("CREATE TABLE bolvexa.afa (id INT) ENGINE=MyISAM");
    const auto bolvexaBefore = bolvexaTables(server);
    const CreateOutcome outcome = create("pw", [&](int step) {
        if (step == static_cast<int>(sql::tableSteps().size())) {
            other.execute("FLUSH TABLES WITH READ LOCK");
        }
    });
    other.close();
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(bolvexaTables(server), bolvexaBefore);
    const std::vector<std::string> left = testing::sideDatabases(server);
    ASSERT_EQ(left.size(), 1u);
    std::string tables;
    // The tables the run built; the tool's mark beside them is not named.
    for (const auto& row : server.query("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" +
                                        left.front() + "' AND TABLE_NAME <> 'bolvexa_create_keszitette' ORDER BY 1")) {
        tables += (tables.empty() ? "" : ", ") + row.at(0).value_or("");
    }
    const std::size_t cause = outcome.error->find("held for a backup by another session");
    const std::size_t named = outcome.error->find("The database " + left.front() +
                                                  ", in which the run built its new tables, could not be removed "
                                                  "and is left with the tables " +
                                                  tables + "; nothing of the office's is in it");
    ASSERT_NE(cause, std::string::npos) << *outcome.error;
    ASSERT_NE(named, std::string::npos) << *outcome.error;
    EXPECT_LT(cause, named) << *outcome.error;
}

// A server started with its event scheduler disabled refuses every look at events ("Cannot proceed, because event
// scheduler is disabled"). The look that ends a run and the clean-up of the copy do without it; the drop, which
// would lose the events it cannot see, stops and says why, with nothing changed.
TEST(FieldCleanUp, AServerWithoutEventSchedulerGetsItsInstallationAndTheDropSaysWhyItStops) {
    BOLVEXA_MARIADB_ONLY("MySQL lists events with its event scheduler disabled: there the drop keeps them as always");
    TestServer server({.arguments = {"--event-scheduler=DISABLED"}});
    const CreateOutcome first = create("pw");
    ASSERT_FALSE(first.error) << *first.error;
    // The earlier installation holds only demo rows: its tables are dropped from the copy, which is looked at again.
    const CreateOutcome second = create("pw2");
    ASSERT_FALSE(second.error) << *second.error;
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw2", kSomeWork));
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'bolvexa'"),
              std::to_string(sql::tableSteps().size()));

    const auto before = bolvexaTables(server);
    Connection connection;
    try {
        dropDatabase(connection);
        FAIL() << "the drop went on without seeing the events";
    } catch (const DatabaseError& error) {
        const std::string message = error.what();
        EXPECT_TRUE(message.starts_with("The database server's event scheduler is disabled")) << message;
        EXPECT_NE(message.find("Nothing was changed. Start the server with the event scheduler OFF or ON"),
                  std::string::npos)
            << message;
    }
    EXPECT_EQ(bolvexaTables(server), before);
    EXPECT_TRUE(dropDatabase(connection, true).empty());
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'bolvexa'"), "0");
}

// Waits, a generous while, for a state the servers reach on their own; false if they never do.
bool eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 600; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(FieldReplication, AReplicaIsRefusedNamingItsPrimaryAndReceivesTheDatabaseFromIt) {
    BOLVEXA_MARIADB_ONLY("the replica is set up with MariaDB's CHANGE MASTER and GTID positions; MySQL's replica is "
                         "FieldReplication.AMySqlReplicaIsRefusedNamingItsSource");
    const unsigned primaryPort = testing::freePort();
    TestServer primary({.arguments = {"--log-bin=primary", "--server-id=1"}, .port = primaryPort});
    primary.execute("CREATE USER replication@'127.0.0.1' IDENTIFIED BY 'replication'");
    primary.execute("GRANT REPLICATION SLAVE ON *.* TO replication@'127.0.0.1'");
    // The replica writes a binary log of its own, as one that may take the primary's place does.
    TestServer replica(
        {.arguments = {"--server-id=2", "--relay-log=replica-relay", "--log-bin=replica", "--log-slave-updates"},
         .port = testing::freePort()});
    // The replica starts from where the primary stands now: both made their own test accounts.
    replica.execute("SET GLOBAL gtid_slave_pos = '" + primary.value("SELECT @@GLOBAL.gtid_binlog_pos").value_or("") +
                    "'");
    replica.execute("CHANGE MASTER TO MASTER_HOST = '127.0.0.1', MASTER_PORT = " + std::to_string(primaryPort) +
                    ", MASTER_USER = 'replication', MASTER_PASSWORD = 'replication', MASTER_USE_GTID = slave_pos");
    replica.execute("START SLAVE");
    ASSERT_TRUE(eventually([&] {
        const auto rows = replica.query("SHOW ALL SLAVES STATUS");
        return !rows.empty() && rows.at(0).at(2).value_or("").starts_with("Waiting for master");
    })) << "the replica does not reach its primary";

    ConnectionSettings toReplica;
    toReplica.socket = replica.socketPath();
    Connection connection(toReplica);
    try {
        runCreate(connection, Secret("pw"), {});
        FAIL() << "the run on the replica succeeded";
    } catch (const DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find("is a replica of 127.0.0.1:" + std::to_string(primaryPort)),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(testing::accountCount(replica, "bolvexa"), "0");

    // On the primary the run goes through, and the replica receives database and account by replication.
    ConnectionSettings toPrimary;
    toPrimary.socket = primary.socketPath();
    Connection onPrimary(toPrimary);
    EXPECT_TRUE(runCreate(onPrimary, Secret("pw"), {}));
    const auto received = [&] {
        return replica.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'bolvexa' AND "
                             "TABLE_NAME = 'munkafej'") == "1";
    };
    ASSERT_TRUE(eventually(received)) << replica.query("SHOW ALL SLAVES STATUS").at(0).at(38).value_or("");
    EXPECT_TRUE(replica.clientLogsIn("bolvexa", "pw"));
    for (const char* table : {"szallito", "mezonev", "afa"}) {
        const std::string count = "SELECT COUNT(*) FROM bolvexa." + std::string(table);
        EXPECT_EQ(replica.value(count), primary.value(count)) << table;
    }

    // The check of the installation on the replica writes nothing into the replica's binary log: no transaction of
    // the replica's own, which would break the next fail-over.
    ASSERT_TRUE(eventually([&] {
        return replica.value("SELECT @@GLOBAL.gtid_slave_pos") == primary.value("SELECT @@GLOBAL.gtid_binlog_pos");
    }));
    const std::optional<std::string> replicaLog = replica.value("SELECT @@GLOBAL.gtid_binlog_pos");
    {
        Connection checkOnReplica(toReplica);
        const InstallationReport report = verifyInstallation(checkOnReplica);
        EXPECT_TRUE(report.matches()) << describeDifferences(report);
    }
    EXPECT_EQ(replica.value("SELECT @@GLOBAL.gtid_binlog_pos"), replicaLog);

    // The drop is refused on the replica as the run is, with its database as it was, and replication runs on.
    Connection dropOnReplica(toReplica);
    try {
        dropDatabase(dropOnReplica);
        FAIL() << "the drop on the replica succeeded";
    } catch (const DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find("is a replica of 127.0.0.1:" + std::to_string(primaryPort)),
                  std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find("run the drop against the primary"), std::string::npos)
            << error.what();
    }
    primary.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'saját')");
    ASSERT_TRUE(eventually([&] { return replica.value("SELECT COUNT(*) FROM bolvexa.vevo") == "2"; }))
        << replica.query("SHOW ALL SLAVES STATUS").at(0).at(38).value_or("");
    EXPECT_EQ(replica.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'bolvexa'"),
              std::to_string(sql::tableSteps().size()));
}

// MySQL 8.4 and later know a replica only through SHOW REPLICA STATUS: one configured, running or not, is refused by
// the run and the drop, with nothing changed.
TEST(FieldReplication, AMySqlReplicaIsRefusedNamingItsSource) {
    if (!testing::onMySql()) {
        GTEST_SKIP() << "MySQL only";
    }
    const unsigned sourcePort = testing::freePort();
    TestServer replica({.arguments = {"--server-id=2"}, .likeDistribution = true});
    replica.execute("CHANGE REPLICATION SOURCE TO SOURCE_HOST = '127.0.0.1', SOURCE_PORT = " +
                    std::to_string(sourcePort) + ", SOURCE_USER = 'replication', SOURCE_PASSWORD = 'replication'");
    const std::string said = "is a replica of 127.0.0.1:" + std::to_string(sourcePort);
    Connection connection;
    try {
        runCreate(connection, Secret("pw"), {});
        FAIL() << "the run on the replica succeeded";
    } catch (const DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find(said), std::string::npos) << error.what();
    }
    Connection dropOnReplica;
    try {
        dropDatabase(dropOnReplica);
        FAIL() << "the drop on the replica succeeded";
    } catch (const DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find(said), std::string::npos) << error.what();
    }
    EXPECT_EQ(testing::accountCount(replica, "bolvexa"), "0");
    EXPECT_TRUE(testing::sideDatabases(replica).empty());
    EXPECT_EQ(replica.value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'bolvexa'"), "0");
}

TEST(FieldSession, EscapingFollowsTheModeReadBackAfterTheSessionIsSetUp) {
    // The handshake says NO_BACKSLASH_ESCAPES; the session the tool sets up has backslash escapes.
    TestServer server({.arguments = {"--sql-mode=NO_BACKSLASH_ESCAPES"}});
    Connection connection;
    EXPECT_EQ(connection.quoteString("a'b\\").view(), "'a\\'b\\\\'");
    EXPECT_EQ(connection.select(statementText("SELECT @@SESSION.sql_mode")).at(0).at(0),
              "STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION");
}

} // namespace
} // namespace bolvexa
