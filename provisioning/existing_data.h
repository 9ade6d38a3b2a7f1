#pragma once

#include "provisioning/connection.h"
#include "provisioning/database_error.h"

#include <cstddef>
#include <string>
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

// The application's own records in the tables a create run clears: the rows other than the demo rows the run puts
// back, table by table. Counted exactly where that is cheap (MyISAM and Aria keep their row count, a table of a few
// rows is read whole); elsewhere only a lower bound is known.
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

// Of those, the ones under the names the create run clears, in the order of the clearing drops.
std::vector<PresentTable> clearingTables(const std::vector<PresentTable>& present);

// Looks, without changing anything on the server, at the tables of bolvexa that the create run's clearing drops
// would remove: reads at most one row more than each table's demo rows, and counts where that is cheap. Temporary
// tables of the session hold the demo rows to compare with; they are gone again when it returns. A table another
// session holds raises TableLockWait. A view is not looked into; a sequence counts as one record.
ExistingData lookAtExistingData(Connection& connection);

// A database name for the kept copy that is not taken yet: bolvexa_mentes_ with the local date and time
// (bolvexa_mentes_20261216_0930), with _2, _3 ... added where a database, or a file or folder in the server's data
// directory, of that name exists.
std::string freeCopyName(Connection& connection);

// What a move kept: the copy and the tables in it that hold anything other than the demo rows.
struct KeptRecords {
    std::string database;
    std::vector<std::string> tables;
    bool empty() const noexcept { return tables.empty(); }
};

// Which tables a move takes out of bolvexa: those under the create run's clearing names, or (for the drop) every
// table and sequence.
enum class MoveScope { clearingNames, wholeDatabase };

// Raises DatabaseError, naming the object and the way out, where the tables of the scope cannot be moved whole:
// a view under a clearing name, a trigger on a table that moves, a foreign key from a table that stays.
void refuseWhatCannotMove(Connection& connection, const std::vector<PresentTable>& present, MoveScope scope);

// Moves the tables of the scope out of bolvexa into a new latin2 database (named copyName where that is still free,
// else the next free name), all in one statement that waits for the sessions writing to them, bounded as a whole.
// Then drops from the copy every table that holds only demo rows, and the copy itself where nothing is left.
// Returns what was kept. Refuses first as refuseWhatCannotMove does. A move that waits out its bound changes
// nothing and raises TableLockWait naming a held table; any failure after the move names the copy.
KeptRecords moveAside(Connection& connection, MoveScope scope, const std::string& copyName = {});

} // namespace bolvexa
