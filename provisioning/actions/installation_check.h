#pragma once
// The check of an installation: whether bolvexa holds what the create run makes, for the command-line tool's verify and
// for the closing check of a create run.

#include "provisioning/connection/connection.h"
#include "provisioning/move/earlier_records.h"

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
    // The database's default character set and collation where they are not the create run's.
    std::vector<std::string> databaseDifferences;
    // Triggers, routines and events in the database: the create run makes none, but they are the application's or
    // its administrator's to add, so they are named without making the database differ.
    std::vector<std::string> extras;
    // The catalogue's tables in its order, then the database's other tables by name.
    std::vector<TableFinding> tables;
    // The rows a create run would ask about before clearing them: the same look the run takes.
    ExistingData ownRecords;
    // What keeps the account bolvexa@localhost from working for good (a password that expires); the check of an
    // installation by itself (verify) looks, the create run sets it.
    std::vector<std::string> accountProblems;

    bool matches() const;
    // Whether the database holds what the create run asks for; tables it does not make are left alone by the run
    // and do not count here.
    bool madeAsAsked() const;
};

// Does bolvexa hold exactly the tables, columns, types, defaults, collations, engine, keys and demo rows that the
// create run makes, with its default character set and collation? Structure is compared as the server describes it
// (information schema, SHOW FULL COLUMNS, SHOW INDEX), which no SQL mode shortens. Other rows of the seeded tables are
// the application's own and are only counted. The expectation is made from the create run's own statement texts as
// temporary tables of the session, so the check changes nothing on the server and writes nothing into its binary log
// (see reference_database.h). Raises DatabaseError where the server refuses a statement.
// With the rows a create run would ask about (ownRecords) and the account's password lifetime (accountProblems), as the
// command-line tool's verify reports them.
InstallationReport checkInstallation(Connection& connection);

// The command-line tool's verify: checkInstallation, where a table another session holds past the short lock waits
// is named as a wait of the check, with the sessions that hold it.
InstallationReport verifyInstallation(Connection& connection);

// The same comparison without the look at the application's own rows: the check that ends a create run, which has
// just cleared them.
// The database may be another than bolvexa: a create run checks the tables it built before they take bolvexa's place.
InstallationReport checkMadeAsAsked(Connection& connection, const std::string& database = "bolvexa");
// The USE with which the check selects the database it compares (see checkMadeAsAsked).
Statement checkSelection(const std::string& database);

// What keeps the database from being what the create run asks for, a line each naming the table and column, what the
// create run makes and what is there; tables the run does not make are left out.
std::string describeDifferences(const InstallationReport& report);

} // namespace bolvexa
