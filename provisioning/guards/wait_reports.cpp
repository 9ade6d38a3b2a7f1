// What a run or drop waits for: the look at a long wait, and the messages that name the sessions holding a table, a
// backup lock or the run lock.

#include "provisioning/guards/wait_reports.h"

#include "provisioning/bytes/windows1250.h"
#include "provisioning/texts/sanitiser.h"
#include "provisioning/texts/sql_text.h"
#include "provisioning/texts/statement_texts.h"

#include <mysqld_error.h>
#include <string_view>
#include <vector>

namespace bolvexa {
namespace {

std::string shown(const std::optional<std::string>& windows1250) {
    return shownFromServer(windows1250.value_or(""));
}

// One row of the process list (id, user, host, command, ..., running text last) as a message names it.
SessionInfo sessionOf(const ResultRow& row) {
    SessionInfo session{shown(row.at(0)), shown(row.at(1)) + "@" + shown(row.at(2)), shown(row.at(3)), {}, {}};
    if (row.back()) {
        session.running = shownStatement(fromWindows1250(*row.back()));
    }
    return session;
}

std::vector<SessionInfo> sessionsBeside(Connection& connection) {
    std::vector<SessionInfo> sessions;
    try {
        Connection look(connection.settings());
        for (const auto& row : look.select(statementText(sql::kOtherSessions))) {
            if (row.at(0).value_or("") != std::to_string(connection.sessionId())) {
                sessions.push_back(sessionOf(row));
            }
        }
    } catch (const std::exception&) {
        return {};
    }
    return sessions;
}

} // namespace

DatabaseError lockWaitError(Connection& connection, const std::string& name, WaitPhase phase, const std::string& kind) {
    ErrorValues values;
    values.table = name == "bolvexa" ? name : harmless(name);
    values.name = kind;
    values.number = static_cast<unsigned long long>(phase);
    values.sessions = sessionsBeside(connection);
    return DatabaseError(ErrorKind::tableInUse, std::move(values), true, ER_LOCK_WAIT_TIMEOUT);
}

DatabaseError backupLockError(Connection& connection) {
    // MySQL's backup lock is LOCK INSTANCE FOR BACKUP, ended by UNLOCK INSTANCE in its session or with the session.
    ErrorValues values;
    try {
        values.flag = connection.isMySql();
    } catch (const std::exception&) {
    }
    values.sessions = sessionsBeside(connection);
    return DatabaseError(ErrorKind::backupLock, std::move(values), true, ER_LOCK_WAIT_TIMEOUT);
}

DatabaseError runLockHeldError(Connection& connection) {
    ErrorValues values;
    try {
        const auto rows = connection.select(statementText(sql::kRunLockHolder));
        if (!rows.empty()) {
            const ResultRow& row = rows.front();
            SessionInfo holder = sessionOf({row.at(0), row.at(1), row.at(2), row.at(3), row.at(5)});
            holder.heldFor = shown(row.at(4));
            values.sessions.push_back(std::move(holder));
        }
    } catch (const DatabaseError&) {
        // The lock's holder stays unnamed; the message stands without it.
    }
    return DatabaseError(ErrorKind::runLockHeld, std::move(values), true);
}

// The look at a long wait.
namespace {

// The table of bolvexa a statement names first: the backticked name after `bolvexa`., or the first backticked name
// that is not the database's; a session's temporary demo table stands for its catalogue table.
std::string tableNamedIn(std::string_view text) {
    for (const auto& [written, qualifier] : backtickedNames(text)) {
        if (qualifier || written == "bolvexa") {
            continue;
        }
        std::string name = written;
        if (name.starts_with("demo#")) {
            name.erase(0, 5);
        }
        return name;
    }
    return {};
}

bool waitsForTable(std::string_view state) {
    return state.find("metadata lock") != std::string_view::npos ||
           state.find("table level lock") != std::string_view::npos;
}

} // namespace

WaitSubject lookAtWait(const ConnectionSettings& settings, unsigned long runSession, const std::string& heldTable) {
    WaitSubject subject;
    try {
        Connection look(settings);
        if (!heldTable.empty()) {
            subject.table = shownFromServer(heldTable);
        } else {
            const auto rows = look.select(filledStatement(sql::kSessionWait, {{marks::session, runSession}}));
            if (rows.empty() || !waitsForTable(rows.front().at(0).value_or(""))) {
                return subject;
            }
            subject.table = shownFromServer(tableNamedIn(rows.front().at(1).value_or("")));
        }
        if (subject.table.empty()) {
            subject.table = "bolvexa";
        }
        std::vector<ResultRow> others;
        for (auto& row : look.select(statementText(sql::kOtherSessions))) {
            if (row.at(0).value_or("") != std::to_string(runSession)) {
                others.push_back(std::move(row));
            }
        }
        if (others.size() == 1) {
            subject.holderSession = std::stoul(others.front().at(0).value_or("0"));
            subject.holderAccount = harmless(fromWindows1250(others.front().at(1).value_or("")) + "@" +
                                             fromWindows1250(others.front().at(2).value_or("")));
        }
    } catch (const std::exception&) {
    }
    return subject;
}

} // namespace bolvexa
