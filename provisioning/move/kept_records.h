#pragma once

// What a create run or a drop kept of the office's records, as the window and the command-line tool say it.

#include <string>
#include <vector>

namespace bolvexa {

// What a move kept: the copy and the tables in it that hold anything other than the demo rows.
struct KeptRecords {
    std::string database;
    std::vector<std::string> tables;
    // Where the copy could not be looked into (a backup lock, say), the tables from the first one not looked at on
    // are kept whole, demo rows or not.
    bool notAllLookedAt = false;
    bool empty() const noexcept { return tables.empty(); }
};
} // namespace bolvexa
