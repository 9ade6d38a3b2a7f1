#pragma once

// The office's records as the window and the command-line tool say them: what the look found in the tables a create
// run clears, and what a create run or a drop kept in a copy.

#include "provisioning/connection/database_error.h"

#include <cstddef>
#include <string>
#include <vector>

namespace bolvexa {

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

// What a move kept: the copy and the tables in it that hold anything other than the demo rows.
struct KeptRecords {
    std::string database;
    std::vector<std::string> tables;
    // Where the copy could not be looked into (a backup lock, a lost connection), the tables from the first one not
    // looked at on are kept whole, demo rows or not: why, and the server's own message where it refused the look.
    LookStop lookStopped = LookStop::none;
    std::string lookRefusal = {};
    bool notAllLookedAt() const noexcept { return lookStopped != LookStop::none; }
    bool empty() const noexcept { return tables.empty(); }
    // Where they are kept, as a note after a failure; the tables as the message names them.
    ErrorNote note(std::vector<std::string> shownTables) const {
        ErrorNote kept{NoteKind::keptRecords, database, std::move(shownTables), std::nullopt, {}, notAllLookedAt()};
        kept.lookStop = lookStopped;
        if (!lookRefusal.empty()) {
            kept.items.push_back(lookRefusal);
        }
        return kept;
    }
};
} // namespace bolvexa
