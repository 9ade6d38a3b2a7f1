#include "provisioning/table_moves.h"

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

bool contains(const std::vector<PresentTable>& tables, std::string_view name) {
    return std::any_of(tables.begin(), tables.end(), [&](const auto& table) { return table.name == name; });
}

} // namespace

void refuseWhatCannotMove(Connection& connection, const std::vector<PresentTable>& present, MoveScope scope) {
    const std::vector<PresentTable> moved = movable(present, scope);
    if (scope == MoveScope::clearingNames) {
        for (const auto& table : clearingTables(present)) {
            if (table.type == "VIEW") {
                throw DatabaseError("The database bolvexa holds a view named " + shownFromServer(table.name) +
                                    " where the create run makes a table: the run would write its demo rows through "
                                    "it into the table behind it. Nothing was changed. Drop the view (DROP VIEW "
                                    "bolvexa." +
                                    shownFromServer(table.name) + ") or rename it, then run again");
            }
        }
    }
    if (moved.empty()) {
        return;
    }
    for (const auto& row : connection.select(statementText(sql::kTriggers))) {
        const std::string table = row.at(1).value_or("");
        if (contains(moved, table)) {
            const std::string trigger = shownFromServer(row.at(0).value_or(""));
            const std::string shownTable = shownFromServer(table);
            throw DatabaseError("The table " + shownTable + " of the database bolvexa has the trigger " + trigger +
                                ", and a table with a trigger cannot be moved into another database to keep its "
                                "records. Nothing was changed. Save the trigger's definition (SHOW CREATE TRIGGER "
                                "bolvexa." +
                                trigger + "), drop it (DROP TRIGGER bolvexa." + trigger + "), then run again");
        }
    }
    for (const auto& row : connection.select(statementText(sql::kForeignKeysInto))) {
        const std::string schema = row.at(0).value_or("");
        const std::string from = row.at(1).value_or("");
        const std::string to = row.at(3).value_or("");
        if (contains(moved, to) && (schema != "bolvexa" || !contains(moved, from))) {
            const auto shown = [](const std::optional<std::string>& name) {
                return shownFromServer(name.value_or(""));
            };
            throw DatabaseError("The table " + shown(row.at(0)) + "." + shown(row.at(1)) + " refers to the table " +
                                shown(row.at(3)) + " of the database bolvexa with the foreign key " + shown(row.at(2)) +
                                ", and stays where it is while " + shown(row.at(3)) +
                                " is moved into another database to keep its records. Nothing was changed. Drop the "
                                "foreign key (ALTER TABLE " +
                                shown(row.at(0)) + "." + shown(row.at(1)) + " DROP FOREIGN KEY " + shown(row.at(2)) +
                                "), then run again");
        }
    }
}

void refuseMoveTooLarge(Connection& connection, std::size_t tables, std::size_t statementBytes,
                        std::string_view action) {
    const std::string way = "Back up the database first (mariadb-dump bolvexa > bolvexa.sql) and drop it without "
                            "keeping its tables (bolvexa-create-cli drop --discard-records), or move the tables that "
                            "are no longer needed out of bolvexa, then run again";
    if (tables > kMostTablesMovedAtOnce) {
        throw DatabaseError(std::string(action) + " would move " + std::to_string(tables) +
                            " tables in one statement, which holds every one of them, and the office's work on them, "
                            "for several seconds; it moves at most " +
                            std::to_string(kMostTablesMovedAtOnce) + " at once. Nothing was changed. " + way);
    }
    const std::string largest = connection.select(statementText(sql::kLargestStatement)).at(0).at(0).value_or("0");
    if (statementBytes > std::stoull(largest)) {
        throw DatabaseError(std::string(action) + " moves its " + std::to_string(tables) +
                            " tables in one statement of " + std::to_string(statementBytes) +
                            " bytes, and the server takes statements of at most " + largest +
                            " bytes (max_allowed_packet). Nothing was changed. Raise the server's max_allowed_packet "
                            "(SET GLOBAL max_allowed_packet = 16777216), then run again");
    }
}

std::string movesOf(std::string_view move, const std::vector<std::string>& tables, std::string_view side) {
    std::string moves;
    for (const auto& table : tables) {
        moves += (moves.empty() ? "" : ", ") + filledStatement(move, {{"{table}", quotedIdentifier(table)},
                                                                      {"{copy}", quotedIdentifier(side)},
                                                                      {"{build}", quotedIdentifier(side)}});
        moves.erase(moves.size() - 2); // the line end each filled text carries
    }
    return moves;
}

} // namespace bolvexa
