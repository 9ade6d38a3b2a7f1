#pragma once

#include "provisioning/connection.h"
#include "provisioning/existing_data.h"

#include <ostream>
#include <string>
#include <vector>

namespace bolvexa {

// What the check of an installation found for one table.
struct TableFinding {
    enum class State {
        matches,      // structure and demo rows as the create run makes them
        differs,      // present, but not as the create run makes it
        missing,      // a table of the catalogue that is not there
        notMadeByRun, // a table in the database that the create run does not make
    };
    std::string table;
    State state = State::matches;
    std::string rows;                     // what the table holds, in a few words; empty where not looked at
    std::vector<std::string> differences; // each names the column or key, what the run makes and what is there
};

struct InstallationReport {
    bool databaseExists = false;
    // The catalogue's tables in its order, then the database's other tables by name.
    std::vector<TableFinding> tables;
    // The rows a create run would ask about before clearing them: the same look the run takes.
    ExistingData ownRecords;

    bool matches() const;
};

// Does bolvexa hold exactly the tables, columns, types, defaults, collations, engine, keys and demo rows that the
// create run makes? Other rows of the seeded tables are the application's own and are only counted. The expectation
// is made from the create run's own statement texts as temporary tables of the session, so the check changes
// nothing on the server. Raises DatabaseError where the server refuses a statement.
InstallationReport checkInstallation(Connection& connection);

// The report as the command-line tool prints it: a line per table, its differences indented below it, and a closing
// line that says whether the database matches.
void printReport(const InstallationReport& report, std::ostream& out);

} // namespace bolvexa
