#pragma once

#include "provisioning/connection/connection.h"
#include "provisioning/connection/database_error.h"
#include "provisioning/texts/statement_texts.h"

#include <string>

namespace bolvexa {

// What a run or drop waits for: the look that a window takes while a statement waits long, and the one place that
// says why a run or drop waited and stopped: a table or database another session holds, a
// backup lock, the run lock held by another session. Every text from the server that it shows (statement texts,
// user and host names of other sessions) is made harmless first, passwords masked.

// A statement waited the session's whole lock wait for a table (name) or for the database (name "bolvexa"), or for a
// routine of bolvexa (kind PROCEDURE or FUNCTION).
DatabaseError lockWaitError(Connection& connection, const std::string& name, WaitPhase phase = WaitPhase::statement,
                            const std::string& kind = {});

// A statement waited for a backup lock (FLUSH TABLES WITH READ LOCK, BACKUP STAGE) that another session holds.
DatabaseError backupLockError(Connection& connection);

// The run lock could not be taken: names the session that holds it where the server tells.
DatabaseError runLockHeldError(Connection& connection);

// What a statement of a run waits for, as another connection sees it while the run's own waits.
struct WaitSubject {
    // The table of bolvexa the statement waits for ("bolvexa" for the database itself); empty where it waits for the
    // server's answer.
    std::string table;
    // The other session that may hold it, where only one other session is there to hold it (0: not known), and the
    // account it runs under ("user@host", made harmless).
    unsigned long holderSession = 0;
    std::string holderAccount;

    bool heldTable() const noexcept { return !table.empty(); }
    // How long the statement may wait before the run gives up, in seconds.
    unsigned boundSeconds(const ConnectionSettings& settings) const noexcept {
        return heldTable() ? sql::kLockWaitSeconds : settings.readTimeout;
    }
};

// Looks at the run's session (runSession) on a short connection of its own; nothing known where the server cannot be
// asked. Meant for a thread beside the run's, never for the run's own connection.
// Where the run has already found the table another session holds (heldTable, Windows-1250 bytes), that table is the
// subject, whether the statement waits at the moment or gives way between two tries.
WaitSubject lookAtWait(const ConnectionSettings& settings, unsigned long runSession, const std::string& heldTable = {});

} // namespace bolvexa
