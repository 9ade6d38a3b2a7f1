#include "provisioning/wait_explanation.h"

#include "provisioning/create_run.h"
#include "provisioning/shown_text.h"
#include "provisioning/statement_texts.h"
#include "provisioning/windows1250.h"

#include <mysqld_error.h>

namespace bolvexa {
namespace {

std::string shown(const std::optional<std::string>& windows1250) {
    return harmless(fromWindows1250(windows1250.value_or("")));
}

// One row of the process list (id, user, host, command, ..., running text last) as a message line.
std::string sessionLine(const ResultRow& row) {
    std::string line =
        "session " + shown(row.at(0)) + ": " + shown(row.at(1)) + "@" + shown(row.at(2)) + ", " + shown(row.at(3));
    if (row.back()) {
        line += ", running: " + shownStatement(fromWindows1250(*row.back()));
    }
    return line;
}

std::string withSession(std::string_view text, unsigned long session) {
    std::string statement(text);
    const std::string_view mark = "{session}";
    statement.replace(statement.find(mark), mark.size(), std::to_string(session));
    return statement;
}

// The session's own, in the run's words: where it stopped and what that means for what was sent.
std::string whatStopped(WaitPhase phase) {
    const std::string waited = " waited " + std::to_string(kLockWaitSeconds) + " seconds for it and ";
    switch (phase) {
    case WaitPhase::closingCheck:
        return "the check that ends the run" + waited +
               "stopped there; every statement of the run had been sent and accepted, but the installation was not "
               "checked, so the run does not count as done.\n";
    case WaitPhase::check:
        return "the check of the installation" + waited + "stopped there; nothing was changed.\n";
    case WaitPhase::statement:
        break;
    }
    return "the statement" + waited + "the run stopped there; nothing after it was sent.\n";
}

std::string sessionsPart(Connection& connection) {
    const std::string sessions = otherSessions(connection.settings(), connection.sessionId());
    return sessions.empty() ? std::string() : "Other sessions on the server:\n" + sessions;
}

} // namespace

std::string otherSessions(const ConnectionSettings& settings, unsigned long runSession) {
    std::string lines;
    try {
        Connection look(settings);
        for (const auto& row : look.select(std::string(sql::kOtherSessions))) {
            if (row.at(0).value_or("") == std::to_string(runSession)) {
                continue;
            }
            lines += "  " + sessionLine(row) + "\n";
        }
    } catch (const std::exception&) {
        return {};
    }
    return lines;
}

DatabaseError lockWaitError(Connection& connection, const std::string& name, WaitPhase phase) {
    std::string message = (name == "bolvexa" ? std::string("The database bolvexa")
                                             : "The table " + harmless(name) + " of the database bolvexa") +
                          " is in use by another session: " + whatStopped(phase);
    message += sessionsPart(connection);
    message += "Close the invoicing application and try again";
    return DatabaseError(message, ER_LOCK_WAIT_TIMEOUT);
}

DatabaseError backupLockError(Connection& connection) {
    std::string message = "The database server is held for a backup by another session (FLUSH TABLES WITH READ "
                          "LOCK or BACKUP STAGE): the statement waited " +
                          std::to_string(kLockWaitSeconds) +
                          " seconds for the backup lock and the run stopped it there; nothing after it was sent.\n";
    message += sessionsPart(connection);
    message += "Wait until the backup has ended (UNLOCK TABLES or BACKUP STAGE END in the session that holds it) and "
               "try again";
    return DatabaseError(message, ER_LOCK_WAIT_TIMEOUT);
}

DatabaseError runLockHeldError(Connection& connection) {
    std::string holder;
    try {
        const auto rows = connection.select(statementText(sql::kRunLockHolder));
        if (!rows.empty()) {
            const ResultRow& row = rows.front();
            holder = " The run lock is held by " +
                     sessionLine({row.at(0), row.at(1), row.at(2), row.at(3), row.at(5)}) + " (for " +
                     shown(row.at(4)) + " s).";
        }
    } catch (const DatabaseError&) {
        // The lock's holder stays unnamed; the message stands without it.
    }
    return DatabaseError("Another create run or drop of the database bolvexa is under way on this server (another "
                         "Bolvexa_Create window or the command-line tool)." +
                         holder +
                         " Nothing was changed; wait until it has ended (or end the session that holds the lock) "
                         "and try again");
}

StatementWatch::StatementWatch(const ConnectionSettings& settings, unsigned long runSession)
    : settings_(settings), runSession_(runSession), thread_([this] { watch(); }) {}

StatementWatch::~StatementWatch() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
    wipe(settings_.password);
}

void StatementWatch::begin() {
    {
        const std::lock_guard lock(mutex_);
        outstanding_ = true;
        ++statement_;
        started_ = std::chrono::steady_clock::now();
        sawBackupLock_ = false;
    }
    changed_.notify_all();
}

void StatementWatch::end() {
    {
        const std::lock_guard lock(mutex_);
        outstanding_ = false;
    }
    changed_.notify_all();
}

bool StatementWatch::sawBackupLock() const {
    const std::lock_guard lock(mutex_);
    return sawBackupLock_;
}

void StatementWatch::watch() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        changed_.wait(lock, [this] { return quit_ || outstanding_; });
        if (quit_) {
            break;
        }
        const unsigned long statement = statement_;
        const auto same = [this, statement] { return quit_ || !outstanding_ || statement_ != statement; };
        // A second before the lock wait runs out, while a wait for a table still ends by itself.
        const auto lookAt = started_ + std::chrono::seconds(kLockWaitSeconds - 1);
        if (changed_.wait_until(lock, lookAt, same)) {
            continue;
        }
        // The lock is kept while looking, so that the statement looked at is still the one outstanding when it is
        // ended.
        look();
        changed_.wait(lock, same);
    }
}

void StatementWatch::look() {
    try {
        Connection look(settings_);
        const auto state = look.select(withSession(sql::kSessionState, runSession_));
        if (!state.empty() && state.front().at(0).value_or("") == "Waiting for backup lock") {
            sawBackupLock_ = true;
            look.execute(withSession(sql::kStopStatement, runSession_));
        }
    } catch (const std::exception&) {
        // Where the server cannot be asked, the statement's own bounds still end it.
    }
}

} // namespace bolvexa
