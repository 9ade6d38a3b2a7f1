#pragma once

#include "provisioning/connection/connection.h"
#include "provisioning/guards/statement_watch.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The tool's own databases beside bolvexa: the copies that keep records and the databases a new installation is built
// in; their free names, their making and dropping, and the removal of those that runs which ended early left behind.
namespace bolvexa {

// The names of the tool's own databases beside bolvexa: the copies that keep an earlier installation's records, and the
// database a create run builds the new installation in.
inline constexpr std::string_view kCopyPrefix = "bolvexa_mentes_";
inline constexpr std::string_view kBuildPrefix = "bolvexa_uj_";

// The table only the tool writes, made in every database of the tool's beside bolvexa right after the database itself:
// what made it, when, and the run's session. The clean-up removes only databases that carry it.
inline constexpr std::string_view kMarkTable = "bolvexa_create_keszitette";

// A database name with the prefix that is not taken yet: the prefix with the local date and time to the second and the
// session's id (bolvexa_mentes_20261218_143005_17), with _2, _3 ... added where a database, or a file or folder in the
// server's data directory, of that name exists. Earlier versions named them to the minute
// (bolvexa_mentes_20261216_0930).
std::string freeSideName(Connection& connection, std::string_view prefix);
std::string freeCopyName(Connection& connection);

// The statements that mark a database the tool has just made under the prefix as its own.
std::vector<Statement> markStatements(std::string_view database, std::string_view prefix);

// What a database's mark says: the prefix of what made it (a copy or a build database), whether the drop keeps its
// definitions table there, and the session that made it. Nothing where the database carries no mark (the office's, or
// a copy of an earlier version).
struct SideMark {
    std::string_view prefix;
    bool definitions = false;
    unsigned long long session = 0;
};
std::optional<SideMark> markOf(Connection& connection, std::string_view database);

// Creates a latin2 database of the tool's under the name, or the next free one where a database of that name is in the
// way, and marks it as the tool's; returns the name used.
std::string createSideDatabase(Connection& connection, StatementWatch& watch, const std::string& name,
                               std::string_view prefix);
void dropSideDatabase(Connection& connection, StatementWatch& watch, std::string_view database);
// The statement that drops a database of the tool's, as dropSideDatabase sends it.
Statement dropSideDatabaseStatement(std::string_view database);
// The tables (views and sequences included) of a database, by name.
std::vector<std::string> tablesOf(Connection& connection, std::string_view database);
// Whether a database holds no table, view, routine or event; the mark of one of the tool's databases counts as nothing.
bool holdsNothing(Connection& connection, std::string_view database);
// The tables a database of the tool's that a run could not remove holds, made harmless for the message that says it
// is left (its mark aside); none where they could not be read.
std::optional<std::vector<std::string>> tablesHeld(Connection& connection, std::string_view database);

// Removes what runs that ended early left behind, from the databases that carry the tool's mark and whose session is
// gone only: from each, whatever its mark says it is, the tables of the catalogue that hold only what the create run
// makes (its columns and its demo rows, or no row at all), and the database where nothing else is left. A database
// without the mark is never touched, whatever its name, nor one whose session is still connected or may be (a login
// that cannot see other logins' sessions).
void removeLeftovers(Connection& connection, StatementWatch& watch);
} // namespace bolvexa
