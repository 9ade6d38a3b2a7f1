#pragma once

#include "provisioning/connection.h"
#include "provisioning/database_error.h"

#include <string>

namespace bolvexa {

// The one place that says why a run or drop waited and stopped: a table or database another session holds, a
// backup lock, the run lock held by another session. Every text from the server that it shows (statement texts,
// user and host names of other sessions) is made harmless first, passwords masked.

// The session's own bound on waiting for a table (the session set-up's lock_wait_timeout), in seconds.
inline constexpr unsigned kLockWaitSeconds = 10;

// Where in the run a wait stopped it.
enum class WaitPhase {
    statement,    // a statement of the run or the drop; nothing after it was sent
    closingCheck, // the check that ends a create run; every statement had been sent and accepted
    check,        // the check of an installation by itself (verify), which changes nothing
};

// The server's other sessions, read on a short connection of its own, one indented line each: "session N: user@host,
// command[, running: text]". Empty where the server cannot be asked.
std::string otherSessions(const ConnectionSettings& settings, unsigned long runSession);

// A statement waited the session's whole lock wait for a table (name) or for the database (name "bolvexa").
DatabaseError lockWaitError(Connection& connection, const std::string& name, WaitPhase phase = WaitPhase::statement);

// A statement waited for a backup lock (FLUSH TABLES WITH READ LOCK, BACKUP STAGE) that another session holds.
DatabaseError backupLockError(Connection& connection);

// The run lock could not be taken: names the session that holds it where the server tells.
DatabaseError runLockHeldError(Connection& connection);

} // namespace bolvexa
