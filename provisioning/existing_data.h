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
    const std::string& table() const noexcept { return table_; }

private:
    std::string table_;
};

// The application's own records in the tables a create run clears: every row other than the demo rows the run puts
// back, counted table by table.
struct ExistingData {
    struct Table {
        std::string name;
        std::size_t rows = 0;
    };
    // Only the tables that hold such rows, in the order of the clearing drops.
    std::vector<Table> tables;
    // The database the tables are moved into before they are cleared; named before the user is asked.
    std::string copyDatabase;

    bool empty() const noexcept { return tables.empty(); }
    std::size_t rows() const noexcept;
};

// Looks, without changing anything on the server, at the tables of bolvexa that the create run's clearing drops
// would remove, and counts their rows other than the demo rows. Temporary tables of the session hold the demo rows
// to compare with; they are gone again when it returns. A table another session holds raises TableLockWait.
ExistingData lookAtExistingData(Connection& connection);

// A database name for the kept copy that the server does not have yet: bolvexa_mentes_ with the local date and time
// (bolvexa_mentes_20261216_0930), with _2, _3 ... added where a copy of the same minute exists.
std::string freeCopyName(Connection& connection);

// Moves the tables that hold records, whole, into a new latin2 database of the given name (see freeCopyName).
void keepCopy(Connection& connection, const ExistingData& data);

} // namespace bolvexa
