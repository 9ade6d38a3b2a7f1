#pragma once

#include "provisioning/connection.h"
#include "provisioning/earlier_records.h"

#include <string>
#include <string_view>
#include <vector>

// The tables one RENAME TABLE moves between bolvexa and a copy or build database, and what keeps them from moving
// whole.
namespace bolvexa {

// Raises DatabaseError, naming the object and the way out, where the tables of the scope cannot be moved whole:
// a view under a clearing name, a trigger on a table that moves, a foreign key from a table that stays.
void refuseWhatCannotMove(Connection& connection, const std::vector<PresentTable>& present, MoveScope scope);

// The moves of a RENAME TABLE, one for each table: move is kMoveTable, kBringInTable or kMoveBackTable, side the copy
// or build database it names.
std::string movesOf(std::string_view move, const std::vector<std::string>& tables, std::string_view side);
} // namespace bolvexa
