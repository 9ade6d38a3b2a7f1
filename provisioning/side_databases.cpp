#include "provisioning/side_databases.h"

#include "provisioning/database_error.h"
#include "provisioning/sanitiser.h"
#include "provisioning/sql_text.h"
#include "provisioning/statement_texts.h"
#include "provisioning/windows1250.h"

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

// The copy's name without its _2, _3 ... ending, if it has one.
std::string baseOfCopyName(const std::string& name, std::string_view prefix) {
    const std::size_t stamp = prefix.size() + std::string_view("YYYYMMDD_HHMM").size();
    return name.size() > stamp ? name.substr(0, stamp) : name;
}

std::string quotedLiteral(Connection& connection, std::string_view bytes) {
    return std::string(connection.quoteString(bytes).view());
}

bool isCatalogueTable(std::string_view name) {
    const auto steps = sql::tableSteps();
    return std::any_of(steps.begin(), steps.end(), [&](const auto& step) { return step.table == name; });
}

} // namespace

std::string freeSideName(Connection& connection, std::string_view prefix) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M", &local);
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
    const std::string base = std::string(prefix) + stamp;
    std::string name = base;
    for (int number = 2; inTheWay(name); ++number) {
        name = copyNamed(base, number);
    }
    return name;
}

std::string freeCopyName(Connection& connection) {
    return freeSideName(connection, kCopyPrefix);
}

std::string createSideDatabase(Connection& connection, StatementWatch& watch, const std::string& name,
                               std::string_view prefix) {
    const std::string base = baseOfCopyName(name, prefix);
    int number = name.size() > base.size() ? std::stoi(name.substr(base.size() + 1)) : 1;
    for (int tries = 0;; ++tries, ++number) {
        const std::string candidate = copyNamed(base, number);
        try {
            // Looked at as early as a short try is: a copy is made within the exchange's tries, whose lock wait of a
            // second would otherwise end a wait for the backup lock before it is seen as one.
            sendWatched(connection, watch,
                        filledStatement(sql::kCreateSideDatabase, {{"{database}", quotedIdentifier(candidate)}}),
                        StatementWatch::kLookAtShortTry);
            return candidate;
        } catch (const DatabaseError& error) {
            if (error.errorNumber() != ER_DB_CREATE_EXISTS || tries >= 100) {
                throw;
            }
        }
    }
}

std::vector<std::string> tablesOf(Connection& connection, std::string_view database) {
    std::vector<std::string> names;
    for (const auto& row :
         connection.select(filledStatement(sql::kTablesOf, {{"{name}", quotedLiteral(connection, database)}}))) {
        names.push_back(row.at(0).value_or(""));
    }
    return names;
}

bool holdsNothing(Connection& connection, std::string_view database) {
    return tablesOf(connection, database).empty() &&
           connection.select(filledStatement(sql::kOtherObjectsOf, {{"{name}", quotedLiteral(connection, database)}}))
                   .at(0)
                   .at(0)
                   .value_or("0") == "0";
}

std::string whatItHolds(Connection& connection, std::string_view database) {
    try {
        std::vector<std::string> tables = tablesOf(connection, database);
        for (auto& table : tables) {
            table = shownFromServer(table);
        }
        return tables.empty() ? std::string("with no table") : "with the tables " + joined(tables);
    } catch (const std::exception&) {
        return "(what it holds could not be read)";
    }
}

void dropSideDatabase(Connection& connection, StatementWatch& watch, std::string_view database) {
    sendWatched(connection, watch,
                filledStatement(sql::kDropSideDatabase, {{"{database}", quotedIdentifier(database)}}),
                StatementWatch::kLookAtShortTry);
}

void removeLeftovers(Connection& connection, StatementWatch& watch) {
    for (const auto& row : connection.select(statementText(sql::kExistingCopies))) {
        const std::string name = row.at(0).value_or("");
        const bool build = name.starts_with(kBuildPrefix);
        try {
            if (build) {
                // A build database holds only tables of the catalogue with their demo rows, and nothing else, unless
                // somebody put something there: then it stays.
                const auto tables = tablesOf(connection, name);
                if (!std::all_of(tables.begin(), tables.end(), isCatalogueTable) ||
                    connection
                            .select(
                                filledStatement(sql::kOtherObjectsOf, {{"{name}", quotedLiteral(connection, name)}}))
                            .at(0)
                            .at(0)
                            .value_or("0") != "0") {
                    continue;
                }
            } else if (!holdsNothing(connection, name)) {
                continue;
            }
        } catch (const DatabaseError&) {
            // What it holds cannot be read (a server whose event scheduler is disabled refuses the look at events):
            // it stays, and the run goes on.
            continue;
        }
        try {
            dropSideDatabase(connection, watch, name);
        } catch (const DatabaseError&) {
            // Left for a later run; nothing of the office's is in it.
        }
    }
}

} // namespace bolvexa
