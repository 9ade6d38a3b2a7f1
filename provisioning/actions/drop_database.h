#pragma once
// The drop of the application database, which keeps the office's records and the definitions of its views and
// routines in a copy first.

#include "provisioning/connection/connection.h"
#include "provisioning/move/earlier_records.h"

namespace bolvexa {

// The drop of the application database. Either it completes, or bolvexa is left as it was:
// - Before anything changes it refuses a server it must not change (a replica, a read-only server, a Galera node that
//   does not replicate MyISAM rows) and a trigger or foreign key that keeps the tables from moving whole, and takes
//   the run lock.
// - The definitions of its views, procedures, functions and events go into a table of a new copy (bolvexa_mentes_...,
//   kDefinitionsTable) with the modes they were made under, since those cannot move with the tables, and so do
//   bolvexa's own default character set and collation where they are not the create run's; once no table is held,
//   each of those objects is dropped, so that the database's drop needs nothing another session could be holding.
//   Then every table and sequence of bolvexa goes into the copy in one RENAME (at most kMostTablesMovedAtOnce), and
//   the database is dropped. Right before that it looks again and keeps whatever was made meanwhile the same way.
// - The statements that take the office's tables wait at most a second at a time and are tried again up to the bound.
// - Where the drop stops before the database is gone, the tables go back into bolvexa, the objects it dropped are
//   made again from their definitions and the copy is removed again; the message says what could not be put back.
//   After a lost connection it only says what a new look finds.
// - Last, the tables of the copy that hold only what the create run makes are dropped from it (and the copy, where
//   nothing is left); what stays is returned.
// With discardRecords everything is dropped at once, by the one statement, after the same refusals.
KeptRecords dropDatabase(Connection& connection, bool discardRecords = false);

} // namespace bolvexa
