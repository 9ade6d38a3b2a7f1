#pragma once

#include "provisioning/connection.h"
#include "provisioning/statement_watch.h"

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

// A database name with the prefix that is not taken yet: the prefix with the local date and time
// (bolvexa_mentes_20261216_0930), with _2, _3 ... added where a database, or a file or folder in the server's data
// directory, of that name exists.
std::string freeSideName(Connection& connection, std::string_view prefix);
// The name for a kept copy.
std::string freeCopyName(Connection& connection);

// Creates a latin2 database of the tool's under the name, or the next free one where a database of that name is in the
// way; returns the name used.
std::string createSideDatabase(Connection& connection, StatementWatch& watch, const std::string& name,
                               std::string_view prefix);
void dropSideDatabase(Connection& connection, StatementWatch& watch, std::string_view database);
// The tables (views and sequences included) of a database, by name.
std::vector<std::string> tablesOf(Connection& connection, std::string_view database);
// Whether a database holds no table, view, routine or event.
bool holdsNothing(Connection& connection, std::string_view database);
// What a database of the tool's that a run could not remove holds, for the message that says it is left: "with the
// tables a, b", "with no table", or that it could not be read.
std::string whatItHolds(Connection& connection, std::string_view database);

// Removes what runs that ended early left behind: copies that hold nothing at all, and build databases that hold
// nothing but tables of the catalogue. Nothing else of those names is touched.
void removeLeftovers(Connection& connection, StatementWatch& watch);
} // namespace bolvexa
