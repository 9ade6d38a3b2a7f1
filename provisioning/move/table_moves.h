#pragma once

#include "provisioning/connection/connection.h"
#include "provisioning/connection/database_error.h"
#include "provisioning/move/earlier_records.h"

#include <string>
#include <string_view>
#include <vector>

// The tables one RENAME TABLE moves between bolvexa and a copy or build database, and what keeps them from moving
// whole.
namespace bolvexa {

// Raises DatabaseError, naming the object and the way out, where the tables of the scope cannot be moved whole:
// a view under a clearing name, a trigger on a table that moves, a foreign key from a table that stays.
void refuseWhatCannotMove(Connection& connection, const std::vector<PresentTable>& present, MoveScope scope);

// The most tables one RENAME TABLE of the drop or the restore moves. The statement holds every table it names until
// it ends, and the office's statements on them wait that long: here about a second for a hundred tables, MyISAM and
// InnoDB alike, and many seconds for thousands. A larger move is refused, naming the number, rather than holding the
// office up.
inline constexpr std::size_t kMostTablesMovedAtOnce = 100;

// Raises DatabaseError, before anything moves, where the move cannot be one short statement: more tables than
// kMostTablesMovedAtOnce, or a statement text longer than the server takes (max_allowed_packet). action names what
// moves them ("the drop", "the restore") in the message.
void refuseMoveTooLarge(Connection& connection, std::size_t tables, std::size_t statementBytes,
                        std::string_view action);

// Raises DatabaseError, naming each object in UTF-8 as the server has it and the way on, where the database holds a
// table, view, sequence, routine or event whose name Windows-1250 cannot hold: the tool's connection would read it
// as question marks, and a statement naming it so would miss it. Reads only.
void refuseNamesOutsideWindows1250(Connection& connection, std::string_view database);

// A RENAME TABLE of the tool's that the server refused because the database bolvexa lies on another file system
// than the database it moves tables to or from (errno 18): said in words, with the way on (naming the server's own
// dump tool). Any other error as it is.
DatabaseError explainedMoveError(Connection& connection, const DatabaseError& error);

// The moves of a RENAME TABLE, one for each table: move is kMoveTable, kBringInTable or kMoveBackTable, side the copy
// or build database it names.
Fragment movesOf(std::string_view move, const std::vector<std::string>& tables, std::string_view side);
} // namespace bolvexa
