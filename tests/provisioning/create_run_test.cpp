// The create run: its statements and their order, what it builds on a fresh server and over an earlier installation,
// what it leaves after a failure, the account's password, and the drop.

#include "provisioning/actions/create_run.h"
#include "provisioning/bytes/password_hash.h"
#include "provisioning/connection/database_error.h"
#include "tests/provisioning/create_outcome.h"
#include "tests/support/test_server.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <regex>

namespace bolvexa {
namespace {

using testing::Row;
using testing::TestServer;

std::vector<std::string> sentTexts(const StatementPlan& plan) {
    std::vector<std::string> texts;
    for (const auto& statement : plan.statements()) {
        texts.push_back(statement.text.bytes());
    }
    return texts;
}

std::vector<std::string> keptTexts(const StatementPlan& plan) {
    std::vector<std::string> texts;
    for (const auto& text : sentTexts(plan)) {
        texts.push_back(TestServer::asKept(text));
    }
    return texts;
}

std::vector<int> allSteps() {
    std::vector<int> steps;
    for (const auto& step : sql::tableSteps()) {
        steps.push_back(step.number);
    }
    return steps;
}

TEST(CreateRunPlan, GrantsFirstThenBuildsTheTablesInADatabaseOfItsOwnWithTheClearingDropsFindingNothingThere) {
    const std::vector<std::string> clearing = {
        "drop table /*!32312 IF  EXISTS*/ `SzlaSor`\r\n",  "drop table /*!32312 IF  EXISTS*/ `SzlaFej`\r\n",
        "drop table /*!32312 IF  EXISTS*/ `szallito`\r\n", "drop table /*!32312 IF  EXISTS*/ `vevo`\r\n",
        "drop table /*!32312 IF  EXISTS*/ `sorszam`\r\n",  "drop table /*!32312 IF  EXISTS*/ `cikk`\r\n",
        "drop table /*!32312 IF  EXISTS*/ `mezonev`\r\n",  "drop table /*!32312 IF  EXISTS*/ `nyelv`\r\n",
        "drop table /*!32312 IF  EXISTS*/ `afa`\r\n",      "drop table /*!32312 IF  EXISTS*/ `memo`\r\n",
        "drop table /*!32312 IF  EXISTS*/ `szlevfej`\r\n", "drop table /*!32312 IF  EXISTS*/ `szlevsor`\r\n",
        "drop table /*!32312 IF  EXISTS*/ `munkafej`\r\n", "drop table /*!32312 IF  EXISTS*/ `munkasor`\r\n",
        "drop table /*!32312 IF  EXISTS*/ `szlasor`\r\n",  "drop table /*!32312 IF  EXISTS*/ `szlafej`\r\n",
    };
    const std::string build = "bolvexa_uj_20261216_0930";
    const std::vector<std::string> buildFirst = {
        "CREATE DATABASE `bolvexa_uj_20261216_0930` DEFAULT CHARACTER SET latin2 COLLATE latin2_hungarian_ci\r\n",
        // The mark that tells the build database from the office's, right after the database is made.
        "CREATE TABLE `bolvexa_uj_20261216_0930`.`bolvexa_create_keszitette` (\r\n `fajta` VARCHAR(10) NOT NULL,\r\n"
        " `keszult` DATETIME(6) NOT NULL,\r\n `kapcsolat` BIGINT UNSIGNED NOT NULL,\r\n"
        " `definiciok` TINYINT NOT NULL DEFAULT 0,\r\n PRIMARY KEY (`fajta`)\r\n)\r\n",
        "INSERT INTO `bolvexa_uj_20261216_0930`.`bolvexa_create_keszitette` (`fajta`, `keszult`, `kapcsolat`)\r\n"
        "VALUES ('uj', NOW(6), CONNECTION_ID())\r\n",
        "USE `bolvexa_uj_20261216_0930`\r\n",
    };
    const std::string alter = " REQUIRE NONE\r\n WITH MAX_QUERIES_PER_HOUR 0 MAX_UPDATES_PER_HOUR 0 "
                              "MAX_CONNECTIONS_PER_HOUR 0 MAX_USER_CONNECTIONS 0\r\n ACCOUNT UNLOCK\r\n"
                              " PASSWORD EXPIRE NEVER\r\n";
    const struct {
        PasswordForm form;
        std::vector<std::string> account;
    } forms[] = {
        {PasswordForm::hash,
         {"CREATE USER IF NOT EXISTS `bolvexa`@`localhost`\r\n",
          "ALTER USER `bolvexa`@`localhost` IDENTIFIED WITH mysql_native_password AS 'secret'\r\n" + alter,
          "GRANT ALL PRIVILEGES ON *.* TO `bolvexa`@`localhost`\r\n"}},
        // On MySQL, its caching_sha2_password hash, in CREATE USER too.
        {PasswordForm::cachingSha2Hash,
         {"CREATE USER IF NOT EXISTS `bolvexa`@`localhost` IDENTIFIED WITH caching_sha2_password AS 'secret'\r\n",
          "ALTER USER `bolvexa`@`localhost` IDENTIFIED WITH caching_sha2_password AS 'secret'\r\n" + alter,
          "GRANT ALL PRIVILEGES ON *.* TO `bolvexa`@`localhost`\r\n"}},
        // Where a validation plugin must judge the password, it goes as a literal, in CREATE USER too.
        {PasswordForm::literal,
         {"CREATE USER IF NOT EXISTS `bolvexa`@`localhost` IDENTIFIED BY 'secret'\r\n",
          "ALTER USER `bolvexa`@`localhost` IDENTIFIED BY 'secret'\r\n" + alter,
          "GRANT ALL PRIVILEGES ON *.* TO `bolvexa`@`localhost`\r\n"}},
    };
    for (const auto& [form, account] : forms) {
        const StatementPlan plan = createRunPlan(quotedLiteral("secret"), build, form);
        std::vector<std::string> expected = account;
        expected.insert(expected.end(), buildFirst.begin(), buildFirst.end());
        expected.insert(expected.end(), clearing.begin(), clearing.end());
        const std::vector<std::string> texts = sentTexts(plan);
        ASSERT_GE(texts.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + expected.size()), expected);

        // Then each table: its definition, its demo rows where it has any; the last statement of a step completes
        // it.
        std::vector<int> completed;
        for (auto statement = plan.statements().begin() + expected.size(); statement != plan.statements().end();
             ++statement) {
            if (statement->completes != nullptr) {
                completed.push_back(statement->completes->number);
            }
        }
        EXPECT_EQ(completed, allSteps());
        const auto seeded = std::count_if(sql::tableSteps().begin(), sql::tableSteps().end(),
                                          [](const sql::TableStep& step) { return !step.seed.empty(); });
        EXPECT_EQ(texts.size(), expected.size() + sql::tableSteps().size() + seeded);
    }

    // The database definition comes right before the exchange and its defaults right after it; the exchange puts the
    // earlier tables into the copy and the new ones into bolvexa in one statement; names of any kind are quoted.
    std::vector<std::string> takeOver;
    for (const Statement& statement : takeOverStatements()) {
        takeOver.push_back(statement.bytes());
    }
    EXPECT_EQ(takeOver, (std::vector<std::string>{
                            "CREATE DATABASE /*!32312 IF NOT EXISTS*/ `bolvexa` DEFAULT CHARACTER SET latin2 "
                            "COLLATE latin2_hungarian_ci \r\n",
                            "ALTER DATABASE `bolvexa` DEFAULT CHARACTER SET latin2 COLLATE "
                            "latin2_hungarian_ci\r\n"}));
    const std::string exchange = exchangeStatement({"vevo", "sz\xE1ml\xE1k", "a`b"}, "bolvexa_mentes_x", build).bytes();
    EXPECT_TRUE(exchange.starts_with("RENAME TABLE `bolvexa`.`vevo` TO `bolvexa_mentes_x`.`vevo`, "
                                     "`bolvexa`.`sz\xE1ml\xE1k` TO `bolvexa_mentes_x`.`sz\xE1ml\xE1k`, "
                                     "`bolvexa`.`a``b` TO `bolvexa_mentes_x`.`a``b`, "
                                     "`bolvexa_uj_20261216_0930`.`szallito` TO `bolvexa`.`szallito`, "))
        << exchange;
    EXPECT_TRUE(exchange.ends_with(" `bolvexa_uj_20261216_0930`.`munkafej` TO `bolvexa`.`munkafej`\r\n")) << exchange;
}

TEST(CreateRunPlan, EveryTextIsOneStatementOfWindows1250Lines) {
    const StatementPlan plan = freshRunStatements(quotedLiteral("x"), "bolvexa_uj_20261216_0930");
    for (const auto& statement : plan.statements()) {
        const std::string& text = statement.text.bytes();
        // Every line ends in CR LF: no bare CR or LF stands inside the text.
        for (std::size_t at = text.find_first_of("\r\n"); at != std::string::npos;
             at = text.find_first_of("\r\n", at + 2)) {
            EXPECT_EQ(text.substr(at, 2), "\r\n") << text;
        }
        EXPECT_TRUE(text.ends_with("\r\n")) << text;
        // A semicolon may end a statement, never stand inside one outside a quoted string.
        const auto semicolon = text.find(";\r\n");
        EXPECT_TRUE(semicolon == std::string::npos || semicolon + 3 == text.size()) << text;
    }
}

TEST(CreateRun, OnAFreshServerBuildsTheDatabaseGrantsTheAccountAndSendsEachStatementAsBuilt) {
    TestServer server({.arguments = {}, .likeDistribution = true});
    const auto accountsBefore = testing::otherAccounts(server);

    const CreateOutcome result = create("titok");
    ASSERT_FALSE(result.error) << *result.error;
    EXPECT_EQ(result.finishedSteps, allSteps());

    // The look at the server and the run lock, the plan byte for byte, the check of the built tables (which changes
    // nothing outside its session), the database's definition and the exchange, each after the short lock wait, the
    // build database dropped, bolvexa selected and the lock's release last.
    const auto received = server.receivedStatements();
    const std::string build = testing::buildDatabaseOf(received);
    ASSERT_FALSE(build.empty());
    // The password reaches the server only as its hash, computed from its bytes by the tool: on MariaDB its
    // mysql_native_password hash; on MySQL its caching_sha2_password hash with a salt of the tool's own and the
    // server's digest rounds, which the server keeps as it came.
    auto planned = keptTexts(createRunPlan(quotedLiteral(nativePasswordHash("titok").view()), build));
    if (testing::onMySql()) {
        const std::string stored = testing::accountPasswordHash(server);
        ASSERT_EQ(stored.size(), 70u) << stored;
        const std::string rounds = server.value("SELECT @@caching_sha2_password_digest_rounds").value_or("");
        EXPECT_EQ(stored, cachingSha2PasswordHash("titok", stored.substr(7, 20), std::stoul(rounds)).view());
        planned = keptTexts(createRunPlan(quotedLiteral(stored), build, PasswordForm::cachingSha2Hash));
    }
    const auto first = TestServer::asRun({});
    ASSERT_GT(received.size(), first.size() + planned.size());
    EXPECT_EQ(std::vector<std::string>(received.begin(), received.begin() + first.size() - 1),
              std::vector<std::string>(first.begin(), first.end() - 1));
    const auto plan = std::search(received.begin(), received.end(), planned.begin(), planned.end());
    ASSERT_NE(plan, received.end());
    static const std::regex readOnly(
        R"(^(SELECT|SHOW|CREATE TEMPORARY|DROP TEMPORARY|INSERT INTO (`[^`]+`\.)?`(expected|demo)#|\s*CREATE TEMPORARY))");
    // On MySQL the check compares with tables it makes in a database of its own and drops afterwards.
    static const std::regex referenceDatabase(R"(`bolvexa_uj_\d{8}_\d{4}(_\d+)?`)");
    std::vector<std::string> changes;
    for (auto statement = plan + static_cast<std::ptrdiff_t>(planned.size()); statement + 1 < received.end();
         ++statement) {
        std::smatch named;
        const bool onReference = testing::onMySql() && std::regex_search(*statement, named, referenceDatabase) &&
                                 named[0].str() != "`" + build + "`";
        if (!std::regex_search(*statement, readOnly) && !onReference) {
            changes.push_back(*statement);
        }
    }
    const std::string shortWait = "SET SESSION lock_wait_timeout = 1";
    // The run's own lock wait, set again after each, reads as the session set-up and is not among them.
    const auto takeOver = takeOverStatements();
    // The database's definition makes it with the defaults the run asks for: they are not set again.
    EXPECT_EQ(changes, (std::vector<std::string>{"USE `" + build + "`", shortWait, TestServer::asKept(takeOver.at(0)),
                                                 shortWait, TestServer::asKept(exchangeStatement({}, {}, build)),
                                                 "DROP DATABASE `" + build + "`", "USE bolvexa"}));
    EXPECT_EQ(received.back(), sql::kReleaseRunLock);
    EXPECT_TRUE(testing::sideDatabases(server).empty());
    EXPECT_EQ(server.query("SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                           "WHERE SCHEMA_NAME = 'bolvexa'"),
              (std::vector<Row>{{"latin2", "latin2_hungarian_ci"}}));
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'bolvexa'"),
              std::to_string(sql::tableSteps().size()));

    EXPECT_TRUE(server.clientLogsIn("bolvexa", "titok"));
    EXPECT_FALSE(server.clientLogsIn("bolvexa", "titok2"));
    if (testing::onMySql()) {
        // MySQL lists every privilege by name: the account holds each one root holds, without the grant option.
        EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES WHERE GRANTEE = "
                               "\"'root'@'localhost'\" AND PRIVILEGE_TYPE NOT IN (SELECT PRIVILEGE_TYPE FROM "
                               "information_schema.USER_PRIVILEGES WHERE GRANTEE = \"'bolvexa'@'localhost'\")"),
                  "0");
        EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES WHERE GRANTEE = "
                               "\"'bolvexa'@'localhost'\" AND IS_GRANTABLE <> 'NO'"),
                  "0");
    } else {
        EXPECT_EQ(server.query("SHOW GRANTS FOR `bolvexa`@`localhost`").at(0).at(0)->substr(0, 54),
                  "GRANT ALL PRIVILEGES ON *.* TO `bolvexa`@`localhost` I");
        EXPECT_EQ(server.query("SHOW GRANTS FOR `bolvexa`@`localhost`").at(0).at(0)->find("GRANT OPTION"),
                  std::string::npos);
    }
    EXPECT_EQ(testing::otherAccounts(server), accountsBefore);
}

TEST(CreateRun, ClearsTheTablesOfAnEarlierInstallationAndLeavesUnknownTablesAlone) {
    TestServer server;
    server.execute("CREATE DATABASE bolvexa");
    server.execute("CREATE TABLE bolvexa.szallito (old INT)");
    server.execute("INSERT INTO bolvexa.szallito VALUES (7)");
    for (const char* table : {"szlasor", "szlafej", "nyelv", "memo", "sajat"}) {
        server.execute(std::string("CREATE TABLE bolvexa.") + table + " (sID INT, old INT)");
        server.execute(std::string("INSERT INTO bolvexa.") + table + " VALUES (1, 1), (2, 2)");
    }
    server.execute("CREATE USER `bolvexa`@`localhost` IDENTIFIED BY 'old'");

    const CreateOutcome result = create("new", {}, [](const ExistingData&) { return true; });
    ASSERT_FALSE(result.error) << *result.error;
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.szlasor"), "0");
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.szlafej"), "0");
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = 'bolvexa' "
                           "AND TABLE_NAME = 'szallito' AND COLUMN_NAME = 'old'"),
              "0");
    EXPECT_EQ(server.value("SELECT GROUP_CONCAT(TABLE_NAME ORDER BY TABLE_NAME) FROM information_schema.TABLES "
                           "WHERE TABLE_SCHEMA = 'bolvexa' AND TABLE_NAME IN ('nyelv', 'memo', 'sajat')"),
              "sajat");
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.sajat"), "2");
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "new"));
    EXPECT_FALSE(server.clientLogsIn("bolvexa", "old"));
}

TEST(CreateRun, OnACaseInsensitiveServerTheMixedCaseDropsClearTheInvoiceTables) {
    TestServer server({.arguments = {"--lower-case-table-names=1"}, .likeDistribution = false});
    server.execute("CREATE DATABASE bolvexa");
    server.execute("CREATE TABLE bolvexa.SzlaSor (sID INT)");
    server.execute("INSERT INTO bolvexa.SzlaSor VALUES (1)");

    const CreateOutcome result = create("pw", {}, [](const ExistingData&) { return true; });
    ASSERT_FALSE(result.error) << *result.error;
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.szlasor"), "0");
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = 'bolvexa' "
                           "AND TABLE_NAME = 'szlasor'"),
              "18");
}

TEST(CreateRun, AFailedStatementLeavesBolvexaAsItWasRemovesWhatItBuiltAndTheNextRunStartsFromTheAccount) {
    TestServer server;
    server.execute("CREATE DATABASE bolvexa");
    server.execute("CREATE TABLE bolvexa.sajat (x INT)");
    server.execute("INSERT INTO bolvexa.sajat VALUES (1)");
    // A view in the place of the VAT table in the database the run builds in, made by another session while the run
    // is under way, is accepted by the table's CREATE ... IF NOT EXISTS and cannot take the demo rows.
    const CreateOutcome failed = create("pw", [&](int step) {
        if (step == 6) {
            server.execute("CREATE VIEW `" + testing::sideDatabases(server).at(0) + "`.afa AS SELECT 1 AS kID");
        }
    });
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(*failed.error, "SQL Error: The target table afa of the INSERT is not insertable-into. The database "
                             "bolvexa was not changed");
    EXPECT_EQ(failed.finishedSteps, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(server.value("SELECT GROUP_CONCAT(TABLE_NAME) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                           "'bolvexa'"),
              "sajat");
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.sajat"), "1");
    EXPECT_TRUE(testing::sideDatabases(server).empty());

    server.clearReceivedStatements();
    const CreateOutcome again = create("pw");
    ASSERT_FALSE(again.error) << *again.error;
    EXPECT_EQ(again.finishedSteps, allSteps());
    // After the look at the demo rows left behind, the whole plan again, from the account on.
    const auto rerun = server.receivedStatements();
    auto planned =
        keptTexts(createRunPlan(quotedLiteral(nativePasswordHash("pw").view()), testing::buildDatabaseOf(rerun)));
    if (testing::onMySql()) {
        planned = keptTexts(createRunPlan(quotedLiteral(testing::accountPasswordHash(server)),
                                          testing::buildDatabaseOf(rerun), PasswordForm::cachingSha2Hash));
    }
    const auto grant = std::find(rerun.begin(), rerun.end(), planned.front());
    ASSERT_GE(rerun.end() - grant, static_cast<std::ptrdiff_t>(planned.size()));
    EXPECT_EQ(std::vector<std::string>(grant, grant + static_cast<std::ptrdiff_t>(planned.size())), planned);
}

TEST(CreateRun, WhenTheConnectionCannotOpenNothingIsSent) {
    TestServer server;
    server.stop();
    const CreateOutcome result = create("pw");
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.error->starts_with("SQL Error: Can't connect to local server through socket")) << *result.error;
    EXPECT_TRUE(result.finishedSteps.empty());
    server.start();
    EXPECT_TRUE(server.receivedStatements().empty());
}

class AccountPassword : public ::testing::TestWithParam<std::vector<std::string>> {};

// Each password, as Windows-1250 bytes, logs in afterwards exactly as typed, whatever the server's quoting rules.
TEST_P(AccountPassword, LogsInWithExactlyThePasswordGiven) {
    TestServer server({.arguments = GetParam(), .likeDistribution = false});
    const auto accountsBefore = testing::otherAccounts(server);
    const std::vector<std::string> passwords = {
        "it's",
        "say \"hi\"",
        "back\\slash\\",
        "\\'; DROP USER root; --",
        "100%_;",
        "/*x*/--",
        "a",
        "\xC1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p",
        std::string(200, 'x'),
    };
    for (const auto& password : passwords) {
        const CreateOutcome result = create(password);
        ASSERT_FALSE(result.error) << *result.error;
        EXPECT_TRUE(server.clientLogsIn("bolvexa", password)) << password;
        EXPECT_FALSE(server.clientLogsIn("bolvexa", password + "x")) << password;
    }
    EXPECT_EQ(testing::otherAccounts(server), accountsBefore);
}

INSTANTIATE_TEST_SUITE_P(ServerModes, AccountPassword,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"--sql-mode=NO_BACKSLASH_ESCAPES"},
                                           std::vector<std::string>{"--sql-mode=NO_BACKSLASH_ESCAPES,TRADITIONAL"}));

TEST(DropDatabase, RemovesTheWholeDatabaseOnlyAndCanRunAnyNumberOfTimes) {
    TestServer server;
    const CreateOutcome made = create("pw");
    ASSERT_FALSE(made.error) << *made.error;
    server.execute("CREATE TABLE bolvexa.sajat (x INT)");
    server.execute("CREATE DATABASE keep");
    server.execute("CREATE TABLE keep.t (x INT)");
    server.clearReceivedStatements();

    // Told to discard the records, the drop is the one statement.
    Connection connection;
    dropDatabase(connection, true);
    dropDatabase(connection, true);
    // The drop, as a create run, first looks at what kind of server it is about to change.
    std::vector<std::string> once = TestServer::serverKindLook();
    for (const std::string& statement :
         {std::string(sql::kTakeRunLock), TestServer::asKept(statementText(sql::kExistingCopies)),
          std::string("SET SESSION lock_wait_timeout = 1"),
          std::string("drop database /*!32312 IF  EXISTS*/ `bolvexa`"), std::string(sql::kReleaseRunLock)}) {
        once.push_back(statement);
    }
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    // The statement watch looks at a statement that takes long, on a connection of its own and reading only; on a busy
    // machine the drop statement can take that long.
    std::vector<std::string> received = server.receivedStatements();
    std::erase_if(received, [](const std::string& statement) {
        return statement.starts_with("SELECT STATE FROM information_schema.PROCESSLIST WHERE ID = ");
    });
    EXPECT_EQ(received, twice);
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'bolvexa'"), "0");
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM keep.t"), "0");
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw"));
}

} // namespace
} // namespace bolvexa
