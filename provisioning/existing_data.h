#pragma once

#include "provisioning/connection.h"
#include "provisioning/database_error.h"
#include "provisioning/statement_watch.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bolvexa {

// A statement on one of bolvexa's tables waited the session's whole lock wait for it: another session holds it.
class TableLockWait : public DatabaseError {
public:
    TableLockWait(const DatabaseError& error, std::string table)
        : DatabaseError(error.what(), error.errorNumber()), table_(std::move(table)) {}
    // Empty where no single table could be named.
    const std::string& table() const noexcept { return table_; }

private:
    std::string table_;
};

// The table a move or exchange found held, as a message names it (read from the server in Windows-1250), or the
// database where no single table was found.
std::string heldTableName(const TableLockWait& wait);

// The application's own records in the tables a create run clears: the rows other than the demo rows the run puts
// back, table by table. Counted exactly where that is cheap (MyISAM and Aria keep their row count, a table of a few
// rows is read whole); elsewhere only a lower bound is known.
// Beyond this many rows, a table whose engine counts row by row is only said to hold "more than".
inline constexpr std::size_t kCountedRows = 1000;

struct ExistingData {
    struct Table {
        std::string name;
        std::size_t rows = 0;
        bool moreThan = false; // the table holds more than rows such rows
    };
    // Only the tables that hold such rows, in the order of the clearing drops.
    std::vector<Table> tables;
    // The database the tables are moved into before they are cleared; named before the user is asked.
    std::string copyDatabase;

    bool empty() const noexcept { return tables.empty(); }
    std::size_t rows() const noexcept;
    bool moreThan() const noexcept;
};

// A table of bolvexa as the information schema lists it.
struct PresentTable {
    std::string name;
    std::string type;   // BASE TABLE, VIEW, SEQUENCE, ...
    std::string engine; // empty for a view
};

// Every table, view and sequence of bolvexa, read from the information schema (so that a server with
// case-insensitive names lists each once).
std::vector<PresentTable> presentTables(Connection& connection);

// Their names, in the same order.
std::vector<std::string> namesOf(const std::vector<PresentTable>& tables);

// Of those, the ones under the names the create run clears, in the order of the clearing drops.
std::vector<PresentTable> clearingTables(const std::vector<PresentTable>& present);

// Looks, without changing anything on the server, at the tables of bolvexa that the create run's clearing drops
// would remove: reads at most one row more than each table's demo rows, and counts where that is cheap. Temporary
// tables of the session hold the demo rows to compare with; they are gone again when it returns. A table another
// session holds raises TableLockWait. A view is not looked into; a sequence counts as one record.
ExistingData lookAtExistingData(Connection& connection);

// The names of the tool's own databases beside bolvexa: the copies that keep an earlier installation's records, and the
// database a create run builds the new installation in.
inline constexpr std::string_view kCopyPrefix = "bolvexa_mentes_";
inline constexpr std::string_view kBuildPrefix = "bolvexa_uj_";

// A database name with the prefix that is not taken yet: the prefix with the local date and time
// (bolvexa_mentes_20261216_0930), with _2, _3 ... added where a database, or a file or folder in the server's data
// directory, of that name exists.
std::string freeSideName(Connection& connection, std::string_view prefix);
// The name for a kept copy.
std::string freeCopyName(Connection& connection);

// Creates a latin2 database of the tool's under the name, or the next free one where a database of that name is in the
// way; returns the name used.
std::string createSideDatabase(Connection& connection, StatementWatch& watch, const std::string& name,
                               std::string_view prefix);
void dropSideDatabase(Connection& connection, StatementWatch& watch, std::string_view database);
// The tables (views and sequences included) of a database, by name.
std::vector<std::string> tablesOf(Connection& connection, std::string_view database);
// Whether a database holds no table, view, routine or event.
bool holdsNothing(Connection& connection, std::string_view database);

// Removes what runs that ended early left behind: copies that hold nothing at all, and build databases that hold
// nothing but tables of the catalogue. Nothing else of those names is touched.
void removeLeftovers(Connection& connection, StatementWatch& watch);

// What a move kept: the copy and the tables in it that hold anything other than the demo rows.
struct KeptRecords {
    std::string database;
    std::vector<std::string> tables;
    // Where the copy could not be looked into (a backup lock, say), the tables from the first one not looked at on
    // are kept whole, demo rows or not.
    bool notAllLookedAt = false;
    bool empty() const noexcept { return tables.empty(); }
};

// Which tables a move takes out of bolvexa: those under the create run's clearing names, or (for the drop) every
// table and sequence.
enum class MoveScope { clearingNames, wholeDatabase };

// The tables a move takes: every table and sequence of the scope (system-versioned tables included), not views and
// not the session's own temporary tables.
std::vector<PresentTable> movable(const std::vector<PresentTable>& present, MoveScope scope);

// Raises DatabaseError, naming the object and the way out, where the tables of the scope cannot be moved whole:
// a view under a clearing name, a trigger on a table that moves, a foreign key from a table that stays.
void refuseWhatCannotMove(Connection& connection, const std::vector<PresentTable>& present, MoveScope scope);

// The moves of a RENAME TABLE, one for each table: move is kMoveTable, kBringInTable or kMoveBackTable, side the copy
// or build database it names.
std::string movesOf(std::string_view move, const std::vector<std::string>& tables, std::string_view side);

// Once the tables are in the copy and no session can write to them any more: drops from the copy every table that
// holds only what the create run makes (its columns and its demo rows), and the copy itself where nothing is left.
// Returns what was kept. Where the copy cannot be looked into or changed (a backup lock, say), the rest stays in it.
KeptRecords keepOnlyRecords(Connection& connection, StatementWatch& watch, const std::string& copy,
                            const std::vector<PresentTable>& moved);

} // namespace bolvexa
