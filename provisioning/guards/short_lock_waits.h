#pragma once
// Short lock waits: the statements that take the office's tables wait at most a second at a time and are tried again,
// so that the office's sessions are not queued behind them.

#include "provisioning/connection/connection.h"
#include "provisioning/connection/database_error.h"
#include "provisioning/guards/statement_watch.h"

#include <functional>
#include <string>
#include <vector>

namespace bolvexa {

// Something of bolvexa another session holds, as the look for it finds it: a table or view (kind empty), or a
// procedure or function (kind PROCEDURE or FUNCTION); the name as the server gives it (Windows-1250 bytes).
struct HeldObject {
    std::string kind;
    std::string name;
    bool empty() const noexcept { return name.empty(); }
};

// A procedure or function of bolvexa the look asks about: its kind (PROCEDURE, FUNCTION) and name, as the information
// schema gives them.
struct Routine {
    std::string kind;
    std::string name;
};

// A statement on one of bolvexa's tables waited the session's whole lock wait for it: another session holds it (or a
// routine of bolvexa, where the object's kind says so).
class TableLockWait : public DatabaseError {
public:
    TableLockWait(const DatabaseError& error, std::string table, std::string kind = {})
        : DatabaseError(error), table_(std::move(table)), kind_(std::move(kind)) {}
    TableLockWait(const DatabaseError& error, const HeldObject& held) : TableLockWait(error, held.name, held.kind) {}
    // Empty where no single table could be named.
    const std::string& table() const noexcept { return table_; }
    // Empty for a table or view; PROCEDURE or FUNCTION for a routine.
    const std::string& kind() const noexcept { return kind_; }

private:
    std::string table_;
    std::string kind_;
};

// The table a move or exchange found held, as a message names it (read from the server in Windows-1250), or the
// database where no single table was found.
std::string heldTableName(const TableLockWait& wait);

// A statement that takes an exclusive lock on the office's tables or on the database bolvexa (the exchange of the
// tables, a move into a copy, the drop of the database). While it waits for a table another session holds, every
// other session that comes to that table queues behind it; so it waits at most a second at a time, gives way, and is
// tried again until the run's bound (kLockWaitSeconds) has passed.
struct ExclusiveStatement {
    // The text as it is sent, made again before every try: the tables may have come and gone since the last one.
    std::function<Statement()> text;
    // The tables of bolvexa it takes (names as the server gives them), for finding the one another session holds.
    std::function<std::vector<std::string>()> tables;
    // Error numbers that say the tables changed under the statement (one made or dropped meanwhile): the statement,
    // which then changed nothing, is made again and tried again at once.
    std::vector<unsigned> tablesChanged;
    // The routines of bolvexa the statement waits for, looked for after the tables where it waited its bound; none
    // where it takes no routine.
    std::function<std::vector<Routine>()> routines = {};
};

// Sends the statement as above. At the bound it raises TableLockWait naming the table (or routine) another session
// holds, found by heldObject while the statement does not wait, or raised so by the statement's own look; a wait for a
// backup lock is said as such at once (backupLockError); any other failure is raised as the server gave it. In each
// case the statement changed nothing: the server carries it out whole or not at all.
void sendWithShortWaits(Connection& connection, StatementWatch& watch, const ExclusiveStatement& statement);

// The first of the tables, then of the routines, that another session holds, looked for on a short connection of its
// own; empty where none is held (any more) or the server cannot be asked. MySQL's performance schema names them
// without any lock request where it shows metadata locks (metadataLocksShown); elsewhere a lock request on each asks:
// on MariaDB one that fails at once where it would wait, on MySQL one that waits its shortest lock wait, a second,
// and is let go at once. A routine is asked about by making it under its name, which takes the lock its drop would
// wait for (see sql::kTryProcedure).
HeldObject heldObject(const ConnectionSettings& settings, const std::vector<std::string>& tables,
                      const std::vector<Routine>& routines);

// The first of the tables that another session holds, as heldObject finds it.
std::string heldTable(const ConnectionSettings& settings, const std::vector<std::string>& tables);

// Whether MySQL's performance schema shows the server's metadata locks: it is on, and its metadata-lock instrument is
// enabled. False on MariaDB, and where the login may not read the performance schema.
bool metadataLocksShown(Connection& connection);

} // namespace bolvexa
