// The tool's databases beside bolvexa: free names for copies and build databases, the tool's mark in them, their
// making and dropping, and the removal of leftovers of runs that ended early.

#include "provisioning/move/side_databases.h"

#include "provisioning/bytes/windows1250.h"
#include "provisioning/connection/database_error.h"
#include "provisioning/move/earlier_records.h"
#include "provisioning/texts/sanitiser.h"
#include "provisioning/texts/sql_text.h"
#include "provisioning/texts/statement_texts.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <mysqld_error.h>
#include <set>
#include <stdexcept>

namespace bolvexa {
namespace {

std::string copyNamed(std::string_view base, int number) {
    return number < 2 ? std::string(base) : std::string(base) + "_" + std::to_string(number);
}

bool digitsAt(std::string_view text, std::size_t from, std::size_t count) {
    return text.size() >= from + count && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                                                      text.begin() + static_cast<std::ptrdiff_t>(from + count),
                                                      [](char c) { return c >= '0' && c <= '9'; });
}

// The name without its _2, _3 ... ending, if it has one: the prefix and the stamp, which is the date and time to the
// second and the session (20261218_143005_17), or, as earlier versions named them, to the minute (20261216_0930).
std::string baseOfSideName(const std::string& name, std::string_view prefix) {
    const std::size_t date = prefix.size() + std::string_view("YYYYMMDD_").size();
    std::size_t stamp = date + std::string_view("HHMM").size();
    if (digitsAt(name, date, std::string_view("HHMMSS").size()) && name.size() > date + 7 && name[date + 6] == '_') {
        stamp = date + 7;
        while (digitsAt(name, stamp, 1)) {
            ++stamp;
        }
    }
    return name.size() > stamp ? name.substr(0, stamp) : name;
}

bool isCatalogueTable(std::string_view name) {
    const auto steps = sql::tableSteps();
    return std::any_of(steps.begin(), steps.end(), [&](const auto& step) { return step.table == name; });
}

// What a mark says made the database: the word the mark holds for each prefix.
constexpr std::string_view kCopyMark = "mentes";
constexpr std::string_view kBuildMark = "uj";
// The database in which a check of an earlier version made its reference tables on MySQL, named like a build
// database; such a database left behind is cleaned up as any other of the tool's.
constexpr std::string_view kReferenceMark = "minta";

// Whether the database has a name of the tool's, where a table of the mark's name is the mark.
bool sideName(std::string_view database) {
    return database.starts_with(kCopyPrefix) || database.starts_with(kBuildPrefix);
}

std::vector<std::string> tablesBesideMark(Connection& connection, std::string_view database) {
    std::vector<std::string> tables = tablesOf(connection, database);
    if (sideName(database)) {
        std::erase(tables, std::string(kMarkTable));
    }
    return tables;
}

// From a marked database that a stopped run left, whatever its mark says it is, the tables of the catalogue that hold
// only what the create run makes go as at the end of a run, and the database with them where nothing else is left.
void keepOnlyRecordsOfCopy(Connection& connection, StatementWatch& watch, const std::string& copy) {
    std::vector<PresentTable> tables;
    for (const auto& row :
         connection.select(filledStatement(sql::kTablesOfCopy, {{marks::name, connection.quoteString(copy)}}))) {
        const std::string name = row.at(0).value_or("");
        if (name != kMarkTable && isCatalogueTable(name)) {
            tables.push_back({name, row.at(1).value_or(""), row.at(2).value_or("")});
        }
    }
    keepOnlyRecords(connection, watch, copy, tables);
}

} // namespace

std::string freeSideName(Connection& connection, std::string_view prefix) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    std::set<std::string> taken;
    for (const auto& row : connection.select(statementText(sql::kExistingCopies))) {
        taken.insert(row.at(0).value_or(""));
    }
    // A plain file of the name in the data directory is no database, but keeps one from being made; where the
    // directory cannot be read (another machine, no permission), the database's creation finds out instead.
    std::filesystem::path dataDirectory;
    try {
        dataDirectory = connection.select(statementText(sql::kDataDirectory)).at(0).at(0).value_or("");
    } catch (const DatabaseError&) {
    }
    const auto inTheWay = [&](const std::string& name) {
        std::error_code ignored;
        return taken.contains(name) || (!dataDirectory.empty() &&
                                        std::filesystem::symlink_status(dataDirectory / name, ignored).type() !=
                                            std::filesystem::file_type::not_found &&
                                        !ignored);
    };
    // The session makes the name its own: two runs in the same second, or a run and a check, never meet on it.
    const std::string base = std::string(prefix) + stamp + "_" + std::to_string(connection.sessionId());
    std::string name = base;
    for (int number = 2; inTheWay(name); ++number) {
        name = copyNamed(base, number);
    }
    return name;
}

std::string freeCopyName(Connection& connection) {
    return freeSideName(connection, kCopyPrefix);
}

namespace {

std::vector<Statement> markOfKind(std::string_view database, std::string_view kindWord) {
    const Identifier quoted = quotedIdentifier(database);
    const Identifier table = quotedIdentifier(kMarkTable);
    const Literal kind = quotedLiteral(kindWord);
    return {filledStatement(sql::kCreateMark, {{marks::database, quoted}, {marks::table, table}}),
            filledStatement(sql::kWriteMark, {{marks::database, quoted}, {marks::table, table}, {marks::kind, kind}})};
}

} // namespace

std::vector<Statement> markStatements(std::string_view database, std::string_view prefix) {
    return markOfKind(database, prefix == kBuildPrefix ? kBuildMark : kCopyMark);
}

std::optional<SideMark> markOf(Connection& connection, std::string_view database) {
    const auto tables = tablesOf(connection, database);
    if (!sideName(database) || std::find(tables.begin(), tables.end(), kMarkTable) == tables.end()) {
        return std::nullopt;
    }
    const auto rows = connection.select(filledStatement(
        sql::kReadMark, {{marks::database, quotedIdentifier(database)}, {marks::table, quotedIdentifier(kMarkTable)}}));
    if (rows.empty()) {
        return std::nullopt; // a mark never written is no mark
    }
    const std::string kind = rows.front().at(0).value_or("");
    // A reference database holds what a build database holds, catalogue tables only, and is cleaned up as one.
    const std::string_view prefix = kind == kBuildMark || kind == kReferenceMark ? kBuildPrefix
                                    : kind == kCopyMark                          ? kCopyPrefix
                                                                                 : "";
    if (prefix.empty()) {
        return std::nullopt;
    }
    return SideMark{prefix, rows.front().at(1).value_or("0") != "0", std::stoull(rows.front().at(2).value_or("0"))};
}

std::string createSideDatabase(Connection& connection, StatementWatch& watch, const std::string& name,
                               std::string_view prefix) {
    const std::string base = baseOfSideName(name, prefix);
    int number = name.size() > base.size() ? std::stoi(name.substr(base.size() + 1)) : 1;
    for (int tries = 0;; ++tries, ++number) {
        const std::string candidate = copyNamed(base, number);
        try {
            // Looked at as early as a short try is: a copy is made within the exchange's tries, whose lock wait of a
            // second would otherwise end a wait for the backup lock before it is seen as one.
            sendWatched(connection, watch,
                        filledStatement(sql::kCreateSideDatabase, {{marks::database, quotedIdentifier(candidate)}}),
                        StatementWatch::kLookAtShortTry);
        } catch (const DatabaseError& error) {
            if (error.errorNumber() != ER_DB_CREATE_EXISTS || tries >= 100) {
                throw;
            }
            continue;
        }
        // An unmarked database would stay for good: where the mark cannot be written, the database goes again.
        try {
            for (const auto& statement : markStatements(candidate, prefix)) {
                sendWatched(connection, watch, statement, StatementWatch::kLookAtShortTry);
            }
        } catch (const DatabaseError&) {
            try {
                dropSideDatabase(connection, watch, candidate);
            } catch (const DatabaseError&) {
            }
            throw;
        }
        return candidate;
    }
}

std::vector<std::string> tablesOf(Connection& connection, std::string_view database) {
    std::vector<std::string> names;
    for (const auto& row :
         connection.select(filledStatement(sql::kTablesOf, {{marks::name, connection.quoteString(database)}}))) {
        names.push_back(row.at(0).value_or(""));
    }
    return names;
}

bool holdsNothing(Connection& connection, std::string_view database) {
    return tablesBesideMark(connection, database).empty() &&
           connection.select(filledStatement(sql::kOtherObjectsOf, {{marks::name, connection.quoteString(database)}}))
                   .at(0)
                   .at(0)
                   .value_or("0") == "0";
}

std::optional<std::vector<std::string>> tablesHeld(Connection& connection, std::string_view database) {
    try {
        std::vector<std::string> tables = tablesBesideMark(connection, database);
        for (auto& table : tables) {
            table = shownFromServer(table);
        }
        return tables;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void dropSideDatabase(Connection& connection, StatementWatch& watch, std::string_view database) {
    sendWatched(connection, watch, dropSideDatabaseStatement(database), StatementWatch::kLookAtShortTry);
}

Statement dropSideDatabaseStatement(std::string_view database) {
    return filledStatement(sql::kDropSideDatabase, {{marks::database, quotedIdentifier(database)}});
}

void removeLeftovers(Connection& connection, StatementWatch& watch) {
    std::optional<bool> seesEverySession;
    for (const auto& row : connection.select(statementText(sql::kExistingCopies))) {
        const std::string name = row.at(0).value_or("");
        try {
            // Only what the tool made is the tool's to remove: a database without its mark is the office's, or a copy
            // an earlier version made, and stays whatever it holds.
            const std::optional<SideMark> mark = markOf(connection, name);
            if (!mark) {
                continue;
            }
            // A database whose session is still connected is in use by a run or a check that goes on; where the
            // login cannot see other logins' sessions, it may be, and the database stays too.
            if (!seesEverySession) {
                seesEverySession =
                    connection.select(statementText(sql::kSeesEverySession)).at(0).at(0).value_or("0") != "0";
            }
            if (!*seesEverySession ||
                connection.select(filledStatement(sql::kSessionConnected, {{marks::session, mark->session}}))
                        .at(0)
                        .at(0)
                        .value_or("0") != "0") {
                continue;
            }
            // The mark says what the tool made, and anyone who may write these databases may write it: it never
            // licenses a drop of rows. Table by table, only what holds exactly what the create run makes goes, and the
            // database with them only where nothing else is left.
            keepOnlyRecordsOfCopy(connection, watch, name);
        } catch (const DatabaseError&) {
            // What it holds cannot be read (a server whose event scheduler is disabled refuses the look at events):
            // it stays, and the run goes on.
            continue;
        }
    }
}

} // namespace bolvexa
