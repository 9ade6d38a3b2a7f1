#pragma once

#include "provisioning/connection/connection.h"
#include "provisioning/guards/statement_watch.h"
#include "provisioning/move/office_records.h"

#include <cstddef>
#include <string>
#include <vector>

// The look at an earlier installation's records: which tables of bolvexa a create run clears, which of their rows are
// the office's own and not the run's demo rows, and, once they are in a copy, which tables are kept.
namespace bolvexa {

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

// Which tables a move takes out of bolvexa: those under the create run's clearing names, or (for the drop) every
// table and sequence.
enum class MoveScope { clearingNames, wholeDatabase };

// The tables a move takes: every table and sequence of the scope (system-versioned tables included), not views and
// not the session's own temporary tables.
std::vector<PresentTable> movable(const std::vector<PresentTable>& present, MoveScope scope);

// Of those, the ones under the names the create run clears, in the order of the clearing drops.
std::vector<PresentTable> clearingTables(const std::vector<PresentTable>& present);

// Looks, without changing anything on the server, at the tables of bolvexa that the create run's clearing drops
// would remove: reads at most one row more than each table's demo rows, and counts where that is cheap. Temporary
// tables of the session hold the demo rows to compare with; they are gone again when it returns. A table another
// session holds raises TableLockWait. A view is not looked into; a sequence counts as one record.
ExistingData lookAtExistingData(Connection& connection);

// Once the tables are in the copy and no session can write to them any more: drops from the copy every table of the
// catalogue that holds only what the create run makes (its columns and its demo rows), and the copy itself where
// nothing is left. Every other table is the office's and stays, empty or not.
// Returns what was kept. Where the copy cannot be looked into or changed (a backup lock, say), the rest stays in it.
KeptRecords keepOnlyRecords(Connection& connection, StatementWatch& watch, const std::string& copy,
                            const std::vector<PresentTable>& moved);
} // namespace bolvexa
