// The test server: a MariaDB or MySQL server started from the data template in a folder of its own, its general log,
// and the statements the tests use to set it up and read it back.

#include "tests/support/test_server.h"

#include "provisioning/actions/create_run.h"
#include "provisioning/texts/account_statements.h"
#include "provisioning/texts/sql_text.h"
#include "provisioning/texts/statement_texts.h"
#include "tests/support/files.h"
#include "tests/support/general_log.h"
#include "tests/support/process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mysql.h>
#include <netinet/in.h>
#include <regex>
#include <set>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace bolvexa::testing {
namespace {

// Every statement of the test's own carries this mark, so that the general log tells them from the product's.
constexpr std::string_view kAdminMark = "/*admin*/ ";

std::string findProgram(const std::string& name) {
    for (const char* folder : {"/usr/sbin/", "/usr/bin/", "/usr/local/sbin/", "/usr/local/bin/"}) {
        const std::string path = folder + name;
        if (access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    throw std::runtime_error(name + " not found; install mariadb-server");
}

// The Debian root that holds MySQL's server, and the start of a command that runs one of its programs from the host
// through the root's own loader and libraries (they need newer ones than the host's).
std::string mySqlRoot() {
    const char* given = std::getenv("BOLVEXA_MYSQL_ROOT");
    return given != nullptr && *given != '\0' ? given : BOLVEXA_DEFAULT_MYSQL_ROOT;
}

std::vector<std::string> mySqlServerCommand() {
    const std::string root = mySqlRoot();
    const std::string server = root + "/usr/sbin/mysqld";
    if (access(server.c_str(), X_OK) != 0) {
        throw std::runtime_error(server + " not found; make the root with tools/mysql_root.sh and name it in "
                                          "BOLVEXA_MYSQL_ROOT");
    }
    return {root + "/usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2", "--library-path",
            root + "/usr/lib/x86_64-linux-gnu:" + root + "/lib/x86_64-linux-gnu", server, "--no-defaults",
            "--basedir=" + root + "/usr", "--lc-messages-dir=" + root + "/usr/share/mysql",
            "--plugin-dir=" + root + "/usr/lib/mysql/plugin", "--user=root",
            // A tenth of the default redo log: each server's data directory is a copy of the template.
            "--innodb-redo-log-capacity=8M"};
}

const char* serverProgramName() {
    return onMySql() ? "mysqld" : "mariadbd";
}

struct Closer {
    void operator()(MYSQL* handle) const noexcept { mysql_close(handle); }
};
using Handle = std::unique_ptr<MYSQL, Closer>;

// The test's own account, so that a test may take privileges away from root, whom the product connects as.
constexpr const char* kAdminUser = "tester";
constexpr const char* kAdminPassword = "tester"; // as the statements below create it

Handle adminConnection(const std::string& socket, std::string* error = nullptr, bool asRoot = false) {
    Handle handle(mysql_init(nullptr));
    mysql_options(handle.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const char* user = asRoot ? "root" : kAdminUser;
    const char* password = asRoot ? nullptr : kAdminPassword;
    if (mysql_real_connect(handle.get(), nullptr, user, password, nullptr, 0, socket.c_str(), 0) == nullptr) {
        if (error != nullptr) {
            *error = mysql_error(handle.get());
        }
        return nullptr;
    }
    return handle;
}

} // namespace

bool onMySql() {
    const char* kind = std::getenv("BOLVEXA_TEST_SERVER");
    return kind != nullptr && std::string_view(kind) == "mysql";
}

TestServer::TestServer(Options options) : options_(std::move(options)) {
    directory_ = makeTemporaryDirectory("bolvexa-test");
    socket_ = directory_ + "/sock";
    // Read by the client library once, when it is first initialised in this process.
    setenv("MYSQL_UNIX_PORT", socket_.c_str(), 1);
    try {
        install();
        start();
        // A server without grant tables takes every login as it comes, and makes no accounts.
        const bool grantTables = std::find(options_.arguments.begin(), options_.arguments.end(),
                                           "--skip-grant-tables") == options_.arguments.end();
        const Handle root = adminConnection(socket_, nullptr, true);
        if (onMySql() && grantTables) {
            setUpMySqlRoot();
        }
        const std::string statements[] = {
            std::string(kAdminMark) + "CREATE USER tester@localhost IDENTIFIED BY 'tester'",
            std::string(kAdminMark) + "GRANT ALL PRIVILEGES ON *.* TO tester@localhost WITH GRANT OPTION",
        };
        for (const auto& statement : statements) {
            if (!grantTables) {
                break;
            }
            if (!root || mysql_real_query(root.get(), statement.data(), statement.size()) != 0) {
                throw std::runtime_error("cannot make the test's own account");
            }
        }
        // MySQL's own installation has neither; a server like MariaDB's fresh one gets the test database.
        if (onMySql() && grantTables && !options_.likeDistribution) {
            execute("CREATE DATABASE test");
        }
        if (options_.likeDistribution && !onMySql()) {
            execute("DROP DATABASE test");
            for (const auto& row : query("SELECT host FROM mysql.user WHERE user = ''")) {
                execute("DROP USER ''@'" + row.at(0).value() + "'");
            }
        }
    } catch (...) {
        stop(true);
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
        throw;
    }
}

TestServer::~TestServer() {
    try {
        stop();
    } catch (...) {
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

void TestServer::install() {
    // Servers of parallel tests must not share a folder for temporary tables.
    std::filesystem::create_directory(directory_ + "/tmp");
    // Under ctest a data directory that mariadb-install-db made before the tests is copied: a tenth of a second
    // instead of a bootstrap of over a second per server. The case of table names is fixed when the directory is
    // made, so a server with its own makes its own.
    const char* named = std::getenv("BOLVEXA_TEST_DATA_TEMPLATE");
    // MySQL's template stands beside MariaDB's (see make_data_template.sh).
    const std::string templatePath = named == nullptr || !onMySql()
                                         ? std::string(named == nullptr ? "" : named)
                                         : std::filesystem::path(named).parent_path().string() + "-mysql/" +
                                               std::filesystem::path(named).filename().string();
    const char* made = named == nullptr ? nullptr : templatePath.c_str();
    const bool ownCase =
        std::any_of(options_.arguments.begin(), options_.arguments.end(),
                    [](const std::string& argument) { return argument.starts_with("--lower-case-table-names"); });
    if (made != nullptr && std::filesystem::is_directory(made) && !ownCase) {
        std::filesystem::copy(made, directory_ + "/data", std::filesystem::copy_options::recursive);
        return;
    }
    if (onMySql()) {
        // The case of table names is fixed when MySQL's data directory is made, and must be given again at each start.
        std::vector<std::string> arguments = mySqlServerCommand();
        arguments.insert(arguments.end(),
                         {"--initialize-insecure", "--datadir=" + directory_ + "/data",
                          "--tmpdir=" + directory_ + "/tmp", "--log-error=" + directory_ + "/error.log"});
        for (const auto& argument : options_.arguments) {
            if (argument.starts_with("--lower-case-table-names")) {
                arguments.push_back(argument);
            }
        }
        const pid_t pid =
            startProcess({.arguments = arguments, .output = Stream::appendTo(directory_ + "/install.log")});
        if (exitStatusOf(pid) != 0) {
            throw std::runtime_error("mysqld --initialize-insecure failed:\n" + fileText(directory_ + "/error.log"));
        }
        return;
    }
    const pid_t pid = startProcess(
        {.arguments = {findProgram("mariadb-install-db"), "--no-defaults", "--datadir=" + directory_ + "/data",
                       "--tmpdir=" + directory_ + "/tmp", "--user=root", "--auth-root-authentication-method=socket"},
         .output = Stream::appendTo(directory_ + "/install.log")});
    if (exitStatusOf(pid) != 0) {
        throw std::runtime_error("mariadb-install-db failed:\n" + fileText(directory_ + "/install.log"));
    }
}

void TestServer::start() {
    if (running()) {
        return;
    }
    std::vector<std::string> arguments =
        onMySql() ? mySqlServerCommand() : std::vector<std::string>{findProgram("mariadbd"), "--no-defaults"};
    arguments.insert(arguments.end(),
                     {"--datadir=" + directory_ + "/data", "--socket=" + socket_, "--tmpdir=" + directory_ + "/tmp",
                      "--user=root", "--pid-file=" + directory_ + "/pid", "--log-error=" + directory_ + "/error.log",
                      "--general-log=1", "--log-output=FILE", "--general-log-file=" + directory_ + "/general.log",
                      "--skip-log-bin", "--innodb-buffer-pool-size=16M", "--max-connections=20"});
    if (onMySql()) {
        // Without a folder of its own for SELECT ... INTO OUTFILE (Debian's is missing here) MySQL does not start.
        // The information schema's table statistics as they stand, as MariaDB gives them, not as MySQL cached them
        // up to a day before: a test that compares the server before and after an action sees the action alone.
        arguments.insert(arguments.end(),
                         {"--mysqlx=OFF", "--secure-file-priv=", "--information-schema-stats-expiry=0"});
    }
    if (options_.port == 0) {
        arguments.emplace_back("--skip-networking");
    } else {
        arguments.insert(arguments.end(), {"--port=" + std::to_string(options_.port), "--bind-address=127.0.0.1"});
    }
    arguments.insert(arguments.end(), options_.arguments.begin(), options_.arguments.end());
    pid_ = startProcess(
        {.arguments = arguments, .output = Stream::appendTo(directory_ + "/stdout.log"), .diesWithParent = true});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string error;
    // Root answers as soon as the server does, before and after the test's own account exists.
    while (!adminConnection(socket_, &error, true)) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error(std::string(serverProgramName()) + " stopped:\n" +
                                     fileText(directory_ + "/error.log"));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            stop(true);
            throw std::runtime_error(std::string(serverProgramName()) + " did not answer: " + error);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A Galera node answers before it takes statements: it refuses them until it has joined its cluster.
    if (std::find(arguments.begin(), arguments.end(), "--wsrep-on=ON") == arguments.end()) {
        return;
    }
    const auto ready = [this] {
        const Handle root = adminConnection(socket_, nullptr, true);
        const std::string statement = std::string(kAdminMark) + "SHOW STATUS LIKE 'wsrep_ready'";
        if (!root || mysql_real_query(root.get(), statement.data(), statement.size()) != 0) {
            return false;
        }
        const std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> result(mysql_store_result(root.get()),
                                                                              &mysql_free_result);
        const MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr;
        return row != nullptr && row[1] != nullptr && std::string(row[1]) == "ON";
    };
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) {
            stop(true);
            throw std::runtime_error("the Galera node did not become ready");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void TestServer::setUpMySqlRoot() const {
    // MySQL's own installation gives root an empty password; Debian's package lets root in through the socket alone.
    const Handle root = adminConnection(socket_, nullptr, true);
    const std::string statements[] = {
        std::string(kAdminMark) + "INSTALL PLUGIN auth_socket SONAME 'auth_socket.so'",
        std::string(kAdminMark) + "ALTER USER root@localhost IDENTIFIED WITH auth_socket",
    };
    for (const auto& statement : statements) {
        if (!root || mysql_real_query(root.get(), statement.data(), statement.size()) != 0) {
            throw std::runtime_error("cannot set MySQL's root up through auth_socket: " +
                                     std::string(root ? mysql_error(root.get()) : "no connection"));
        }
    }
}

void TestServer::stop(bool kill) {
    if (!running()) {
        return;
    }
    ::kill(pid_, kill ? SIGKILL : SIGTERM);
    exitStatusOf(pid_);
    pid_ = -1;
    std::filesystem::remove(socket_);
}

std::vector<Row> TestServer::query(std::string_view sql) const {
    std::string error;
    const Handle handle = adminConnection(socket_, &error);
    if (!handle) {
        throw std::runtime_error("cannot reach the test server: " + error);
    }
    // A statement with a password loses the mark in MySQL's log; the session is told by a marked one before it.
    const std::string mark = std::string(kAdminMark) + "DO 0";
    if (onMySql() && mysql_real_query(handle.get(), mark.data(), mark.size()) != 0) {
        throw std::runtime_error("test statement failed: " + std::string(mysql_error(handle.get())));
    }
    const std::string statement = std::string(kAdminMark) + std::string(sql);
    if (mysql_real_query(handle.get(), statement.data(), statement.size()) != 0) {
        throw std::runtime_error("test statement failed: " + std::string(mysql_error(handle.get())) + "\n" +
                                 std::string(sql));
    }
    std::vector<Row> rows;
    MYSQL_RES* result = mysql_store_result(handle.get());
    if (result == nullptr) {
        return rows;
    }
    const unsigned columns = mysql_num_fields(result);
    while (MYSQL_ROW values = mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        Row row;
        for (unsigned i = 0; i < columns; ++i) {
            row.push_back(values[i] == nullptr ? std::nullopt : std::optional<std::string>({values[i], lengths[i]}));
        }
        rows.push_back(std::move(row));
    }
    mysql_free_result(result);
    return rows;
}

std::optional<std::string> TestServer::value(std::string_view sql) const {
    const auto rows = query(sql);
    if (rows.empty() || rows.front().empty()) {
        return std::nullopt;
    }
    return rows.front().front();
}

bool TestServer::clientLogsIn(const std::string& user, const std::string& passwordBytes,
                              const std::string& statements) const {
    // The password travels in the client's environment, never on its command line.
    std::vector<std::string> environment = {"MYSQL_PWD=" + passwordBytes, "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    const pid_t pid = startProcess(
        {.arguments = {findProgram("mariadb"), "--no-defaults", "--protocol=socket", "--socket=" + socket_,
                       "--default-character-set=cp1250", "--user=" + user, "--batch", "--execute=" + statements},
         .environment = envp.data()});
    return exitStatusOf(pid) == 0;
}

namespace {

// What the tool's connection sends right after it opens, before any statement of its own.
bool isSessionSetUp(const std::string& statement) {
    const auto setUp = sql::sessionSetup();
    const std::string kept = TestServer::asKept(statement);
    return kept == TestServer::asKept(statementText(sql::kSessionSqlMode)) ||
           std::any_of(setUp.begin(), setUp.end(), [&](std::string_view text) {
               return kept ==
                      TestServer::asKept(text.find(marks::seconds.text) == std::string_view::npos
                                             ? statementText(text)
                                             : filledStatement(text, {{marks::seconds, sql::kLockWaitSeconds}}));
           });
}

} // namespace

std::vector<std::string> TestServer::receivedStatements() const {
    // MySQL keeps a statement that carries a password without its comments, the mark included: the test's own
    // sessions are told by the marked statements they send too.
    const auto entries = readGeneralLog(directory_ + "/general.log");
    std::set<std::string> ownSessions;
    for (const auto& entry : entries) {
        if (entry.command == "Query" && entry.argument.starts_with(kAdminMark)) {
            ownSessions.insert(entry.thread);
        }
    }
    std::vector<std::string> statements;
    for (const auto& [command, argument, thread] : entries) {
        if (command == "Query" && !ownSessions.contains(thread) && !isSessionSetUp(argument)) {
            statements.push_back(argument);
        }
    }
    return statements;
}

std::string TestServer::asKept(std::string_view sent) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!sent.empty() && isSpace(sent.front())) {
        sent.remove_prefix(1);
    }
    while (!sent.empty() && (isSpace(sent.back()) || sent.back() == ';')) {
        sent.remove_suffix(1);
    }
    return std::string(sent);
}

HeldSession::HeldSession(const TestServer& server) {
    std::string error;
    Handle handle = adminConnection(server.socketPath(), &error);
    if (!handle) {
        throw std::runtime_error("test session cannot connect: " + error);
    }
    handle_ = handle.release();
}

HeldSession::~HeldSession() {
    close();
}

void HeldSession::close() {
    if (handle_ != nullptr) {
        mysql_close(static_cast<MYSQL*>(handle_));
        handle_ = nullptr;
    }
}

std::optional<std::string> HeldSession::value(std::string_view sql) const {
    auto* handle = static_cast<MYSQL*>(handle_);
    const std::string statement = std::string(kAdminMark) + std::string(sql);
    if (mysql_real_query(handle, statement.data(), statement.size()) != 0) {
        throw std::runtime_error("test statement failed: " + std::string(mysql_error(handle)) + "\n" +
                                 std::string(sql));
    }
    const std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> result(mysql_store_result(handle),
                                                                          &mysql_free_result);
    if (!result) {
        return std::nullopt;
    }
    const MYSQL_ROW row = mysql_fetch_row(result.get());
    if (row == nullptr || row[0] == nullptr) {
        return std::nullopt;
    }
    return std::string(row[0]);
}

std::string TestServer::replicaLook() {
    return asKept(statementText(onMySql() ? sql::kMySqlReplicaSource : sql::kReplicaSources));
}

std::vector<std::string> TestServer::serverKindLook() {
    std::vector<std::string> look = {asKept(statementText(sql::kServerRole)), replicaLook()};
    if (onMySql()) {
        look.push_back(asKept(statementText(sql::kMySqlGroupMember)));
    }
    return look;
}

std::vector<std::string> TestServer::asRun(std::vector<std::string> kept) {
    std::vector<std::string> first = serverKindLook();
    for (const auto& statement :
         {asKept(statementText(sql::kOwnGrants)), std::string(sql::kTakeRunLock),
          asKept(statementText(sql::kExistingCopies)), asKept(statementText(sql::kExistingTables))}) {
        first.push_back(statement);
    }
    kept.insert(kept.begin(), first.begin(), first.end());
    kept.emplace_back(sql::kReleaseRunLock);
    return kept;
}

std::string buildDatabaseOf(const std::vector<std::string>& received) {
    // The one the run selects.
    static const std::regex made(R"(^USE `(bolvexa_uj_\d{8}_\d{6}_\d+(_\d+)?)`$)");
    for (const auto& statement : received) {
        std::smatch match;
        if (std::regex_search(statement, match, made)) {
            return match[1].str();
        }
    }
    return {};
}

std::vector<Row> bolvexaState(const TestServer& server) {
    auto state = server.query("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                              "'bolvexa' ORDER BY 1");
    for (const auto& table : std::vector<Row>(state)) {
        std::string name = table.at(0).value_or("");
        for (std::size_t at = name.find('`'); at != std::string::npos; at = name.find('`', at + 2)) {
            name.insert(at, "`");
        }
        for (auto& row : server.query("SELECT * FROM bolvexa.`" + name + "` ORDER BY 1")) {
            row.insert(row.begin(), table.at(0));
            state.push_back(std::move(row));
        }
    }
    return state;
}

std::vector<std::string> sideDatabases(const TestServer& server) {
    std::vector<std::string> names;
    for (const auto& row : server.query("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE "
                                        "'bolvexa\\_mentes\\_%' OR SCHEMA_NAME LIKE 'bolvexa\\_uj\\_%' ORDER BY 1")) {
        names.push_back(row.at(0).value_or(""));
    }
    return names;
}

unsigned freePort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (probe < 0 || bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("no free loopback port");
    }
    close(probe);
    return ntohs(address.sin_port);
}

void pointClientsAtNoServer() {
    setenv("MYSQL_UNIX_PORT", "/nonexistent/bolvexa-test.sock", 1);
}

void TestServer::pause() const {
    ::kill(pid_, SIGSTOP);
    // The signal only starts the stop: each of the server's threads stops when it next runs, and on a busy machine a
    // connection's thread may answer a few more statements first. The stop is complete when the kernel reports it.
    int status = 0;
    pid_t waited = 0;
    while ((waited = waitpid(pid_, &status, WUNTRACED)) < 0 && errno == EINTR) {
    }
    if (waited != pid_ || !WIFSTOPPED(status)) {
        throw std::runtime_error(std::string(serverProgramName()) + " did not stop:\n" +
                                 fileText(directory_ + "/error.log"));
    }
}

void TestServer::resume() const {
    ::kill(pid_, SIGCONT);
}

void TestServer::clearReceivedStatements() const {
    std::ofstream(directory_ + "/general.log", std::ios::trunc);
    execute("FLUSH GENERAL LOGS");
}

bool eventually(const std::function<bool()>& condition) {
    for (int tries = 0; tries < 80; ++tries) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool moveIsWaiting(const TestServer& server) {
    return server.value("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE 'RENAME TABLE%' AND "
                        "STATE LIKE 'Waiting%'") == "1";
}

namespace {

std::vector<Row> accounts(const TestServer& server, const std::string& condition) {
    if (onMySql()) {
        return server.query("SELECT User, Host, plugin, authentication_string, account_locked, password_expired, "
                            "password_lifetime, max_questions, max_updates, max_connections, max_user_connections, "
                            "ssl_type FROM mysql.user" +
                            condition + " ORDER BY User, Host");
    }
    return server.query("SELECT User, Host, Priv FROM mysql.global_priv" + condition + " ORDER BY User, Host");
}

} // namespace

std::string mariaDbOnlyMode(const std::string& mode) {
    if (!onMySql()) {
        return {};
    }
    for (const char* known :
         {"ORACLE", "NO_TABLE_OPTIONS", "NO_FIELD_OPTIONS", "NO_KEY_OPTIONS", "NO_AUTO_CREATE_USER"}) {
        if (("," + mode + ",").find("," + std::string(known) + ",") != std::string::npos) {
            return "MySQL has no SQL mode " + std::string(known);
        }
    }
    return {};
}

std::string numbersUpTo(unsigned count, const std::string& database) {
    if (!onMySql()) {
        return "SELECT seq FROM " + database + ".seq_1_to_" + std::to_string(count);
    }
    const std::string digits = "(SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL "
                               "SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 "
                               "UNION ALL SELECT 9)";
    return "SELECT seq FROM (SELECT a.d + 10 * b.d + 100 * c.d + 1000 * e.d + 1 AS seq FROM " + digits + " a, " +
           digits + " b, " + digits + " c, " + digits + " e) AS numbers WHERE seq <= " + std::to_string(count);
}

std::vector<Row> otherAccounts(const TestServer& server) {
    return accounts(server, " WHERE User <> 'bolvexa'");
}

std::vector<Row> allAccounts(const TestServer& server) {
    return accounts(server, "");
}

std::string accountCount(const TestServer& server, const std::string& user) {
    return server.value("SELECT COUNT(*) FROM mysql.user WHERE User = '" + user + "'").value_or("");
}

std::vector<std::string> copies(const TestServer& server) {
    std::vector<std::string> names;
    for (const auto& row : server.query("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE "
                                        "'bolvexa\\_mentes\\_%' ORDER BY 1")) {
        names.push_back(row.at(0).value_or(""));
    }
    return names;
}

} // namespace bolvexa::testing
