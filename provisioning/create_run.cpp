#include "provisioning/create_run.h"

#include "provisioning/database_error.h"
#include "provisioning/installation_check.h"
#include "provisioning/password_hash.h"
#include "provisioning/server_role.h"
#include "provisioning/wait_explanation.h"
#include "provisioning/windows1250.h"

#include <algorithm>
#include <mysqld_error.h>
#include <stdexcept>

namespace bolvexa {
namespace {

// The first backticked name of a statement: the table a drop or definition is about.
std::string namedIn(std::string_view text) {
    const std::size_t start = text.find('`');
    const std::size_t end = start == std::string_view::npos ? start : text.find('`', start + 1);
    return end == std::string_view::npos ? std::string() : std::string(text.substr(start + 1, end - start - 1));
}

// Sends one statement of a run or drop; a wait for a table that another session holds, cut off by the session's
// lock wait, or for a backup lock, ended by the watch, is said in plain words with the sessions that may hold it.
void send(Connection& connection, const std::string& text, StatementWatch* watch = nullptr) {
    if (watch != nullptr) {
        watch->begin();
    }
    try {
        connection.execute(text);
    } catch (const DatabaseError& error) {
        if (watch != nullptr) {
            watch->end();
            if (watch->sawBackupLock()) {
                throw backupLockError(connection);
            }
        }
        if (error.errorNumber() != ER_LOCK_WAIT_TIMEOUT) {
            throw;
        }
        throw lockWaitError(connection, fromWindows1250(namedIn(text)));
    }
    if (watch != nullptr) {
        watch->end();
    }
}

// The named server lock, held while one create run or drop goes on: a second one, from another window or the
// command-line tool, stops before it sends anything that changes the server.
class RunLock {
public:
    explicit RunLock(Connection& connection) : connection_(connection) {
        const auto rows = connection_.select(statementText(sql::kTakeRunLock));
        if (rows.empty() || rows.front().empty() || rows.front().front() != "1") {
            throw runLockHeldError(connection_);
        }
    }
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;
    ~RunLock() {
        // A lost connection has released the lock with its session.
        try {
            connection_.execute(statementText(sql::kReleaseRunLock));
        } catch (const std::exception&) {
        }
    }

private:
    Connection& connection_;
};

bool askAndKeep(Connection& connection, const ConfirmReplace& confirmReplace) {
    ExistingData data = lookAtExistingData(connection);
    if (data.empty()) {
        return true;
    }
    data.copyDatabase = freeCopyName(connection);
    if (!confirmReplace || !confirmReplace(data)) {
        return false;
    }
    keepCopy(connection, data);
    return true;
}

// The phase before the plan: a read-only look at the tables to be cleared; where they hold records of the
// application's own, the question, and on yes those tables moved whole into a new database.
bool keepEarlierRecords(Connection& connection, const ConfirmReplace& confirmReplace) {
    try {
        return askAndKeep(connection, confirmReplace);
    } catch (const TableLockWait& wait) {
        throw lockWaitError(connection, wait.table());
    }
}

} // namespace

std::string asSent(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + 2 + std::count(bytes.begin(), bytes.end(), '\n'));
    for (const char byte : bytes) {
        if (byte == '\n') {
            text += '\r';
        }
        text += byte;
    }
    text += "\r\n";
    return text;
}

std::string statementText(std::string_view utf8Text) {
    const std::optional<std::string> bytes = toWindows1250(utf8Text);
    if (!bytes) {
        throw std::logic_error("statement text outside Windows-1250");
    }
    return asSent(*bytes);
}

StatementPlan::~StatementPlan() {
    for (auto& statement : statements_) {
        wipe(statement.text);
    }
}

void StatementPlan::add(std::string_view utf8Text, const sql::TableStep* completes) {
    statements_.push_back({statementText(utf8Text), completes});
}

StatementPlan createRunPlan(std::string_view passwordLiteral) {
    StatementPlan plan;
    plan.add(sql::kCreateAccount);
    const std::string withMark = statementText(sql::kSetAccountPassword);
    const std::size_t mark = withMark.find(sql::kPasswordMark);
    std::string passwordStatement;
    // Reserved whole first, so that no copy of the password is left behind by growing the buffer.
    passwordStatement.reserve(withMark.size() + passwordLiteral.size());
    passwordStatement.append(withMark, 0, mark);
    passwordStatement.append(passwordLiteral);
    passwordStatement.append(withMark, mark + sql::kPasswordMark.size());
    plan.addSent(std::move(passwordStatement));
    plan.add(sql::kGrantPrivileges);
    plan.add(sql::kCreateDatabase);
    plan.add(sql::kUseDatabase);
    for (const auto drop : sql::clearingDrops()) {
        plan.add(drop);
    }
    plan.add(sql::kCreateDatabase);
    plan.add(sql::kSetDatabaseDefaults);
    plan.add(sql::kUseDatabase);
    for (const auto& step : sql::tableSteps()) {
        const bool seeded = !step.seed.empty();
        plan.add(step.definition, seeded ? nullptr : &step);
        if (seeded) {
            plan.add(step.seed, &step);
        }
    }
    return plan;
}

namespace {

// The server's own text for a table refused under --enforce-storage-engine blames NO_ENGINE_SUBSTITUTION; the user
// needs to hear which engine the server insists on. The same error number stands for --read-only and
// --skip-grant-tables, where the engine is not the cause and is not named.
void explainRefusedEngine(Connection& connection, const DatabaseError& error) {
    if (error.errorNumber() != ER_OPTION_PREVENTS_STATEMENT ||
        std::string_view(error.what()).find("NO_ENGINE_SUBSTITUTION") == std::string_view::npos) {
        return;
    }
    std::optional<std::string> engine;
    try {
        engine = connection.select(std::string(sql::kEnforcedStorageEngine)).at(0).at(0);
    } catch (const DatabaseError&) {
        return; // a server without the setting: its own text stands
    }
    if (engine && !engine->empty()) {
        throw DatabaseError(std::string(error.what()) + " (the server allows new tables only with the storage engine " +
                                *engine + "; the tables of bolvexa are MyISAM)",
                            error.errorNumber());
    }
}

void sendPlan(Connection& connection, const Secret& password, const StepFinished& onStepFinished) {
    const Secret literal = connection.quoteString(nativePasswordHash(password.view()).view());
    const StatementPlan plan = createRunPlan(literal.view());
    StatementWatch watch(connection.settings(), connection.sessionId());
    for (const auto& statement : plan.statements()) {
        try {
            send(connection, statement.text, &watch);
        } catch (const DatabaseError& error) {
            explainRefusedEngine(connection, error);
            throw;
        }
        if (statement.completes != nullptr && onStepFinished) {
            onStepFinished(*statement.completes);
        }
    }
}

// A server may accept every statement and still make something else (another engine, character set or default);
// the run succeeds only where the database is what the statements ask for.
void checkResult(Connection& connection) {
    InstallationReport report;
    try {
        report = checkMadeAsAsked(connection);
    } catch (const TableLockWait& wait) {
        throw lockWaitError(connection, wait.table(), WaitPhase::closingCheck);
    }
    if (!report.madeAsAsked()) {
        std::string differences = describeDifferences(report);
        if (!differences.empty()) {
            differences.pop_back(); // the last line end; the message is shown with a full stop of its own
        }
        throw DatabaseError("The server made the database bolvexa otherwise than the create run asks:\n" + differences);
    }
}

} // namespace

bool runCreate(Connection& connection, const Secret& password, const StepFinished& onStepFinished,
               const ConfirmReplace& confirmReplace) {
    connection.openForAction();
    refuseUnsuitableServer(connection);
    const RunLock lock(connection);
    if (!keepEarlierRecords(connection, confirmReplace)) {
        return false;
    }
    sendPlan(connection, password, onStepFinished);
    checkResult(connection);
    checkAccountLogsIn(connection.settings(), password);
    return true;
}

void dropDatabase(Connection& connection) {
    connection.openForAction();
    const RunLock lock(connection);
    StatementWatch watch(connection.settings(), connection.sessionId());
    send(connection, statementText(sql::kDropDatabase), &watch);
}

} // namespace bolvexa
