/*
 * Explains waits on the server, both after they have stopped a run and while they last. The error
 * builders name what was held, say what was left unchanged and advise what to do; two of them
 * append the list from otherSessions. lookAtWait serves a wait still going on and returns its
 * findings as a WaitSubject instead of a message. It and otherSessions open a short connection of
 * their own and take the run's session number, so that the run does not appear among the others.
 * Failures of these looks are swallowed, since they only add detail.
 */
#include "provisioning/wait_reports.h"

#include "provisioning/sanitiser.h"
#include "provisioning/sql_text.h"
#include "provisioning/statement_texts.h"
#include "provisioning/windows1250.h"

#include <mysqld_error.h>
#include <string_view>
#include <vector>

namespace bolvexa {
namespace {

// A NULL column is shown as empty text, so a missing user or host leaves a gap in the line and the
// rest still appears.
std::string shown(const std::optional<std::string>& windows1250) {
    return shownFromServer(windows1250.value_or(""));
}

// One row of the process list (id, user, host, command, ..., running text last) as a message line.
std::string sessionLine(const ResultRow& row) {
    std::string line =
        "session " + shown(row.at(0)) + ": " + shown(row.at(1)) + "@" + shown(row.at(2)) + ", " + shown(row.at(3));
    // Callers must keep the running text in the last column. A session that runs nothing has NULL
    // there and its line ends after the command.
    if (row.back()) {
        line += ", running: " + shownStatement(fromWindows1250(*row.back()));
    }
    return line;
}

// The session's own, in the run's words: where it stopped and what that means for what was sent.
std::string whatStopped(WaitPhase phase) {
    const std::string waited = " waited " + std::to_string(sql::kLockWaitSeconds) + " seconds for it and ";
    switch (phase) {
    case WaitPhase::closingCheck:
        return "the check of the new tables" + waited +
               "stopped there, before they took the earlier installation's place. Nothing of the database bolvexa "
               "was changed.\n";
    case WaitPhase::check:
        return "the check of the installation" + waited + "stopped there; nothing was changed.\n";
    // Leaves the switch for the return below it, which words the stop for a run or a drop alike.
    case WaitPhase::statement:
        break;
    }
    return "the run" + waited + "stopped there. Nothing of the database bolvexa was changed.\n";
}

std::string sessionsPart(Connection& connection) {
    const std::string sessions = otherSessions(connection.settings(), connection.sessionId());
    // The heading appears only with a list beneath it. Each listed line ends in a line feed, so
    // the advice the callers append starts on a line of its own.
    return sessions.empty() ? std::string() : "Other sessions on the server:\n" + sessions;
}

} // namespace

std::string otherSessions(const ConnectionSettings& settings, unsigned long runSession) {
    std::string lines;
    try {
        Connection look(settings);
        for (const auto& row : look.select(statementText(sql::kOtherSessions))) {
            if (row.at(0).value_or("") == std::to_string(runSession)) {
                continue;
            }
            lines += "  " + sessionLine(row) + "\n";
        }
    } catch (const std::exception&) {
        // Discards the lines already gathered, so the caller sees either the whole list or none.
        return {};
    }
    return lines;
}

DatabaseError lockWaitError(Connection& connection, const std::string& name, WaitPhase phase) {
    // The name bolvexa stands for the database itself, so a wait for it is worded without a table.
    std::string message = (name == "bolvexa" ? std::string("The database bolvexa")
                                             : "The table " + harmless(name) + " of the database bolvexa") +
                          " is in use by another session: " + whatStopped(phase);
    message += sessionsPart(connection);
    message += "Close the invoicing application and try again";
    return DatabaseError(message, ER_LOCK_WAIT_TIMEOUT);
}

DatabaseError backupLockError(Connection& connection) {
    // MySQL's backup lock is LOCK INSTANCE FOR BACKUP, ended by UNLOCK INSTANCE in its session or with the session.
    bool mySql = false;
    // If the kind of server cannot be read, mySql stays false and the message uses the MariaDB
    // wording.
    try {
        mySql = connection.isMySql();
    } catch (const std::exception&) {
    }
    std::string message = std::string("The database server is held for a backup by another session (FLUSH TABLES "
                                      "WITH READ LOCK or ") +
                          (mySql ? "LOCK INSTANCE FOR BACKUP" : "BACKUP STAGE") +
                          "): a statement of the run waited for the backup lock and the run stopped it "
                          "there. Nothing of the database bolvexa was changed.\n";
    message += sessionsPart(connection);
    message += std::string("Wait until the backup has ended (") +
               (mySql ? "UNLOCK TABLES or UNLOCK INSTANCE in the session that holds it, or the end of that session"
                      : "UNLOCK TABLES or BACKUP STAGE END in the session that holds it") +
               ") and try again";
    // The code is the one lockWaitError uses too, so code that must tell a backup from a held
    // table cannot go by it.
    return DatabaseError(message, ER_LOCK_WAIT_TIMEOUT);
}

DatabaseError runLockHeldError(Connection& connection) {
    std::string holder;
    try {
        const auto rows = connection.select(statementText(sql::kRunLockHolder));
        if (!rows.empty()) {
            const ResultRow& row = rows.front();
            // The row is rebuilt without column 4, the seconds, so that the running text from
            // column 5 comes last, where sessionLine expects it. The leading space and the full
            // stop belong to the sentence, so the message still reads correctly when holder is
            // empty.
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

// The look at a long wait.
namespace {

// The table of bolvexa a statement names first: the backticked name after `bolvexa`., or the first backticked name
// that is not the database's; a session's temporary demo table stands for its catalogue table.
std::string tableNamedIn(std::string_view text) {
    for (const auto& [written, qualifier] : backtickedNames(text)) {
        // Skips the database's name both as a qualifier and standing alone, as in a USE or DROP
        // DATABASE statement; if no other name follows, the result is empty.
        if (qualifier || written == "bolvexa") {
            continue;
        }
        std::string name = written;
        // The prefix is five characters long: demo#items becomes items.
        if (name.starts_with("demo#")) {
            name.erase(0, 5);
        }
        return name;
    }
    return {};
}

bool waitsForTable(std::string_view state) {
    // Matches parts of the server's state texts, such as "Waiting for table metadata lock". Other
    // waits, for instance "Waiting for backup lock", contain neither part and do not count as a
    // wait for a table.
    return state.find("metadata lock") != std::string_view::npos ||
           state.find("table level lock") != std::string_view::npos;
}

} // namespace

WaitSubject lookAtWait(const ConnectionSettings& settings, unsigned long runSession, const std::string& heldTable) {
    WaitSubject subject;
    try {
        Connection look(settings);
        // A table the caller already knows is held makes the look at the run's own state
        // unnecessary.
        if (!heldTable.empty()) {
            subject.table = shownFromServer(heldTable);
        } else {
            std::string text(sql::kSessionWait);
            // 9 is the length of the mark {session}. The number has to be filled in before
            // statementText prepares the text for sending.
            text.replace(text.find("{session}"), 9, std::to_string(runSession));
            const auto rows = look.select(statementText(text));
            // The session may have moved on or be waiting for something else; the subject then
            // goes back with no table and no holder.
            if (rows.empty() || !waitsForTable(rows.front().at(0).value_or(""))) {
                return subject;
            }
            subject.table = shownFromServer(tableNamedIn(rows.front().at(1).value_or("")));
        }
        // The wait is for a lock, but the statement named no table, so the database stands in for
        // it.
        if (subject.table.empty()) {
            subject.table = "bolvexa";
        }
        std::vector<ResultRow> others;
        for (auto& row : look.select(statementText(sql::kOtherSessions))) {
            if (row.at(0).value_or("") != std::to_string(runSession)) {
                others.push_back(std::move(row));
            }
        }
        // A single other session is taken as the holder. With several, the list does not show
        // which one holds the table, so none is named.
        if (others.size() == 1) {
            subject.holderSession = std::stoul(others.front().at(0).value_or("0"));
            subject.holderAccount = harmless(fromWindows1250(others.front().at(1).value_or("")) + "@" +
                                             fromWindows1250(others.front().at(2).value_or("")));
        }
    } catch (const std::exception&) {
    }
    // After an exception this returns what was set so far: a table found before the session list
    // failed is kept.
    return subject;
}

} // namespace bolvexa
