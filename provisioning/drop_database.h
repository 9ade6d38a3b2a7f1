#pragma once

#include "provisioning/connection.h"
#include "provisioning/earlier_records.h"

#include <memory>
#include <string_view>

namespace bolvexa {

// The drop of the application database. Either it completes, or bolvexa is left as it was:
// - Before anything changes it refuses a server it must not change (a replica, a read-only server, a Galera node that
//   does not replicate MyISAM rows) and a trigger or foreign key that keeps the tables from moving whole, and takes
//   the run lock.
// - Every table and sequence of bolvexa goes into a new copy (bolvexa_mentes_...), and the definitions of its views,
//   procedures, functions and events into a table of that copy (kDefinitionsTable), since those cannot move with the
//   tables; so do bolvexa's own default character set and collation where they are not the create run's. Right before
//   the database is dropped it looks again and keeps whatever was made meanwhile the same way.
// - The statements that take the office's tables wait at most a second at a time and are tried again up to the bound.
// - Where the drop stops before the database is gone, the tables go back into bolvexa and the copy is removed again.
// - Last, the tables of the copy that hold only what the create run makes are dropped from it (and the copy, where
//   nothing is left); what stays is returned.
// With discardRecords everything is dropped at once, by the one statement, after the same refusals.
KeptRecords dropDatabase(Connection& connection, bool discardRecords = false);

// The table of a copy that holds the definitions the drop kept: kind, name and the statement that makes it again, the
// modes it was made under and its bytes in its character_set_client; and a row of the kind DATABASE with bolvexa's
// own defaults.
inline constexpr std::string_view kDefinitionsTable = "mentett_definiciok";

// A connection of its own, with the connection's settings but utf8mb4, on which the definitions are read and written
// (and made again), so that no character of them is lost in Windows-1250.
std::unique_ptr<Connection> definitionsConnection(const Connection& connection);

} // namespace bolvexa
