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

// A statement on one of bolvexa's tables waited the session's whole lock wait for it: another session holds it.
class TableLockWait : public DatabaseError {
public:
    TableLockWait(const DatabaseError& error, std::string table) : DatabaseError(error), table_(std::move(table)) {}
    // Empty where no single table could be named.
    const std::string& table() const noexcept { return table_; }

private:
    std::string table_;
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
};

// Sends the statement as above. At the bound it raises TableLockWait naming the table another session holds, found
// with lock requests that never wait (so that finding it holds no one up); a wait for a backup lock is said as such
// at once (backupLockError); any other failure is raised as the server gave it. In each case the statement changed
// nothing: the server carries it out whole or not at all.
void sendWithShortWaits(Connection& connection, StatementWatch& watch, const ExclusiveStatement& statement);

// The first of the tables that another session holds, tried on a short connection of its own with lock requests that
// fail at once where they would wait; empty where none is held (any more) or the server cannot be asked.
std::string heldTable(const ConnectionSettings& settings, const std::vector<std::string>& tables);

} // namespace bolvexa
