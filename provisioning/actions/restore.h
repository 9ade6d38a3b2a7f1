#pragma once
// The way back: the tool's copies a user may choose from, and the restore that moves a copy's tables back into bolvexa.

#include "provisioning/connection/connection.h"
#include "provisioning/move/earlier_records.h"

#include <string>
#include <vector>

namespace bolvexa {

// One of the tool's copies (bolvexa_mentes_...) as the way back lists it.
struct KeptCopy {
    struct Table {
        std::string name; // as the server gives it (Windows-1250 bytes)
        std::string rows; // the row count, or "more than 1000" where the engine counts row by row; "cannot be
                          // opened" where its files are damaged or missing
    };
    std::string database;
    std::string made; // the date and time in its name: "2026-12-18 14:30:05" (earlier versions: "2026-12-16 09:30")
    std::vector<Table> tables;
};

// The tool's copies on the server, oldest first; reads only.
std::vector<KeptCopy> keptCopies(Connection& connection);

// Puts what the copy holds back into bolvexa, as a create run puts its tables there: the server's kind and the run
// lock first; the catalogue's tables that neither the copy nor bolvexa has are built apart with their demo rows; then
// one RENAME TABLE, tried with short lock waits, moves the tables of bolvexa under the names the copy brings into a
// new copy, and the copy's tables (a table the catalogue does not know included) and the built ones into bolvexa, all
// at once or not at all; every other table of bolvexa stays. Where it stops before that, bolvexa is as it was (an
// empty bolvexa it made is removed; bolvexa, where missing, is made with the defaults a drop kept). Afterwards the
// views, procedures, functions and events whose definitions a drop kept in the copy are made again in bolvexa, each
// under the modes it was made under, round after round until none more can be made, and the copy goes where nothing
// is left in it; the new copy keeps only the tables that hold anything but the demo rows (returned). A copy that holds
// only definitions moves no table, so a restore run again finishes what an earlier one began. The application account
// is left as it is.
KeptRecords restoreCopy(Connection& connection, const std::string& copy);

} // namespace bolvexa
