/*
 * Turns a wait that ended in failure into the error the user reads: what was held, where the run
 * stopped and what to do next. The builders for a held table and for a backup lock add a list of
 * the server's other sessions, which otherSessions reads on a connection of its own, leaving out
 * the run's session. The one for the run lock asks over the connection it is given. These queries
 * only add detail: when the server refuses them, the message gets shorter and the error is still
 * returned.
 */
#include "provisioning/wait_explanation.h"

#include "provisioning/shown_text.h"
#include "provisioning/sql_text.h"
#include "provisioning/statement_texts.h"
#include "provisioning/windows1250.h"

#include <mysqld_error.h>

namespace bolvexa {
namespace {

std::string shown(const std::optional<std::string>& windows1250) {
    return shownFromServer(windows1250.value_or(""));
}

// One row of the process list (id, user, host, command, ..., running text last) as a message line.
std::string sessionLine(const ResultRow& row) {
    std::string line =
        "session " + shown(row.at(0)) + ": " + shown(row.at(1)) + "@" + shown(row.at(2)) + ", " + shown(row.at(3));
    // The running text is taken from the last column whatever the row's width, so a caller that
    // builds a row itself must put it last. A NULL there leaves the part out.
    if (row.back()) {
        line += ", running: " + shownStatement(fromWindows1250(*row.back()));
    }
    return line;
}

// The session's own, in the run's words: where it stopped and what that means for what was sent.
std::string whatStopped(WaitPhase phase) {
    // Starts and ends with a space, so each case can put its subject before it and its verb after
    // it: "the run waited 10 seconds for it and stopped there."
    const std::string waited = " waited " + std::to_string(kLockWaitSeconds) + " seconds for it and ";
    switch (phase) {
    case WaitPhase::closingCheck:
        return "the check of the new tables" + waited +
               "stopped there, before they took the earlier installation's place. Nothing of the database bolvexa "
               "was changed.\n";
    case WaitPhase::check:
        return "the check of the installation" + waited + "stopped there; nothing was changed.\n";
    case WaitPhase::statement:
        break;
    }
    return "the run" + waited + "stopped there. Nothing of the database bolvexa was changed.\n";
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
        // Lines gathered before the failure are dropped as well, so a list that broke off is not
        // shown as if it were the full one.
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
    std::string message =
        "The database server is held for a backup by another session (FLUSH TABLES WITH READ "
        "LOCK or BACKUP STAGE): a statement of the run waited for the backup lock and the run stopped it "
        "there. Nothing of the database bolvexa was changed.\n";
    message += sessionsPart(connection);
    message += "Wait until the backup has ended (UNLOCK TABLES or BACKUP STAGE END in the session that holds it) and "
               "try again";
    // Carries the same code as a wait for a table; only the text tells the two apart.
    return DatabaseError(message, ER_LOCK_WAIT_TIMEOUT);
}

DatabaseError runLockHeldError(Connection& connection) {
    std::string holder;
    try {
        const auto rows = connection.select(statementText(sql::kRunLockHolder));
        if (!rows.empty()) {
            const ResultRow& row = rows.front();
            // Column 5 is moved up behind the command because sessionLine reads the last column as
            // the running text; column 4, the seconds, is printed separately.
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

} // namespace bolvexa
