#include "provisioning/create_run.h"

#include "provisioning/database_error.h"
#include "provisioning/installation_check.h"
#include "provisioning/password_hash.h"
#include "provisioning/server_role.h"
#include "provisioning/wait_explanation.h"
#include "provisioning/windows1250.h"

#include <algorithm>
#include <filesystem>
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

// A move or look that waited out its bound: the held table is named where the search found it, else the database.
DatabaseError heldTableError(Connection& connection, const TableLockWait& wait) {
    return lockWaitError(connection, wait.table().empty() ? std::string("bolvexa") : wait.table());
}

// The phase before the plan: a read-only look at the tables to be cleared and, where they hold records of the
// application's own, the question; then those tables are moved whole into a new database, once no session writes to
// them any more, and whatever in them is not demo rows is kept there.
bool keepEarlierRecords(Connection& connection, const ConfirmReplace& confirmReplace, KeptRecords* kept) {
    try {
        const std::vector<PresentTable> present = clearingTables(presentTables(connection));
        if (present.empty()) {
            return true;
        }
        refuseWhatCannotMove(connection, present, MoveScope::clearingNames);
        ExistingData data = lookAtExistingData(connection);
        if (!data.empty()) {
            data.copyDatabase = freeCopyName(connection);
            if (!confirmReplace || !confirmReplace(data)) {
                return false;
            }
        }
        KeptRecords moved = moveAside(connection, MoveScope::clearingNames, data.copyDatabase);
        if (kept != nullptr) {
            *kept = std::move(moved);
        }
        return true;
    } catch (const TableLockWait& wait) {
        throw heldTableError(connection, wait);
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

// The server dropped every table but could not remove the database's folder: a file it does not know as a table's
// is left in it, such as the backup a repair of a MyISAM table leaves.
DatabaseError leftFolderError(Connection& connection, const DatabaseError& error, const KeptRecords& kept) {
    std::vector<std::string> files;
    try {
        const std::filesystem::path folder =
            std::filesystem::path(connection.select(statementText(sql::kDataDirectory)).at(0).at(0).value_or("")) /
            "bolvexa";
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            files.push_back(entry.path().filename().string());
        }
    } catch (const std::exception&) {
    }
    std::sort(files.begin(), files.end());
    std::string named;
    for (const auto& file : files) {
        named += (named.empty() ? "" : ", ") + fromWindows1250(file);
    }
    std::string message = "The tables of the database bolvexa were dropped, but the server left the database's folder "
                          "behind: it holds ";
    message +=
        named.empty()
            ? std::string("a file that belongs to no table (such as the .BAK file a repair leaves)")
            : (files.size() == 1 ? "a file that belongs to no table: " : "files that belong to no table: ") + named;
    message += ", so bolvexa is still listed as a database";
    if (!kept.empty()) {
        message += ". The tables with records were moved into the database " + kept.database + " first (" + [&] {
            std::string tables;
            for (const auto& table : kept.tables) {
                tables += (tables.empty() ? "" : ", ") + table;
            }
            return tables;
        }() + ")";
    }
    message += ". Remove the file from the folder bolvexa in the server's data directory and drop again (the server "
               "said: " +
               std::string(error.what()) + ")";
    return DatabaseError(message, error.errorNumber());
}

} // namespace

bool runCreate(Connection& connection, const Secret& password, const StepFinished& onStepFinished,
               const ConfirmReplace& confirmReplace, KeptRecords* kept) {
    connection.openForAction();
    refuseUnsuitableServer(connection);
    const RunLock lock(connection);
    if (!keepEarlierRecords(connection, confirmReplace, kept)) {
        return false;
    }
    sendPlan(connection, password, onStepFinished);
    checkResult(connection);
    checkAccountLogsIn(connection.settings(), password);
    return true;
}

KeptRecords dropDatabase(Connection& connection, bool discardRecords) {
    connection.openForAction();
    const RunLock lock(connection);
    KeptRecords kept;
    if (!discardRecords) {
        try {
            kept = moveAside(connection, MoveScope::wholeDatabase);
        } catch (const TableLockWait& wait) {
            throw heldTableError(connection, wait);
        }
    }
    StatementWatch watch(connection.settings(), connection.sessionId());
    try {
        send(connection, statementText(sql::kDropDatabase), &watch);
    } catch (const DatabaseError& error) {
        if (error.errorNumber() != ER_DB_DROP_RMDIR) {
            throw;
        }
        throw leftFolderError(connection, error, kept);
    }
    return kept;
}

} // namespace bolvexa
