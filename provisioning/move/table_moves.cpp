// What one RENAME TABLE moves between bolvexa and a copy or build database, and the refusals before a move: triggers
// and foreign keys, too many tables, names that Windows-1250 cannot hold.

#include "provisioning/move/table_moves.h"

#include "provisioning/bytes/windows1250.h"
#include "provisioning/connection/database_error.h"
#include "provisioning/connection/error_text.h"
#include "provisioning/texts/sanitiser.h"
#include "provisioning/texts/sql_text.h"
#include "provisioning/texts/statement_texts.h"

#include <algorithm>
#include <cctype>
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

// A name the server sent as hexadecimal digits, as its bytes.
std::string fromHex(std::string_view digits) {
    std::string bytes;
    for (std::size_t at = 0; at + 1 < digits.size(); at += 2) {
        bytes.push_back(static_cast<char>(std::stoi(std::string(digits.substr(at, 2)), nullptr, 16)));
    }
    return bytes;
}

// The kind of an object as the information schema gives it, in the words of a message.
std::string kindWord(std::string_view kind) {
    if (kind == "BASE TABLE" || kind == "SYSTEM VERSIONED") {
        return "table";
    }
    std::string word(kind);
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    return word;
}

} // namespace

void refuseWhatCannotMove(Connection& connection, const std::vector<PresentTable>& present, MoveScope scope) {
    const std::vector<PresentTable> moved = movable(present, scope);
    if (scope == MoveScope::clearingNames) {
        for (const auto& table : clearingTables(present)) {
            if (table.type == "VIEW") {
                ErrorValues values;
                values.table = shownFromServer(table.name);
                throw DatabaseError(ErrorKind::viewInPlaceOfTable, std::move(values), true);
            }
        }
    }
    if (moved.empty()) {
        return;
    }
    for (const auto& row : connection.select(statementText(sql::kTriggers))) {
        const std::string table = row.at(1).value_or("");
        if (contains(moved, table)) {
            ErrorValues values;
            values.name = shownFromServer(row.at(0).value_or(""));
            values.table = shownFromServer(table);
            throw DatabaseError(ErrorKind::tableWithTrigger, std::move(values), true);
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
            ErrorValues values;
            values.detail = shown(row.at(0)) + "." + shown(row.at(1));
            values.table = shown(row.at(3));
            values.name = shown(row.at(2));
            throw DatabaseError(ErrorKind::foreignKeyInto, std::move(values), true);
        }
    }
}

void refuseMoveTooLarge(Connection& connection, std::size_t tables, std::size_t statementBytes,
                        std::string_view action) {
    ErrorValues values;
    values.name = std::string(action);
    values.number = tables;
    if (tables > kMostTablesMovedAtOnce) {
        values.limit = kMostTablesMovedAtOnce;
        values.mySql = connection.isMySql();
        throw DatabaseError(ErrorKind::tooManyTables, std::move(values), true);
    }
    const std::string largest = connection.select(statementText(sql::kLargestStatement)).at(0).at(0).value_or("0");
    if (statementBytes > std::stoull(largest)) {
        values.detail = std::to_string(statementBytes);
        values.limit = std::stoull(largest);
        throw DatabaseError(ErrorKind::statementTooLarge, std::move(values), true);
    }
}

Fragment movesOf(std::string_view move, const std::vector<std::string>& tables, std::string_view side) {
    // A move names its other database as {copy} (away to a copy, back from one) or {build} (in from a build).
    const Mark<Identifier>& sideMark =
        move.find(marks::build.text) != std::string_view::npos ? marks::build : marks::copy;
    const Identifier sideName = quotedIdentifier(side);
    std::vector<Fragment> moves;
    for (const auto& table : tables) {
        moves.push_back(filledFragment(move, {{marks::table, quotedIdentifier(table)}, {sideMark, sideName}}));
    }
    return listed(moves);
}

void refuseNamesOutsideWindows1250(Connection& connection, std::string_view database) {
    const Literal name = connection.quoteString(database);
    std::vector<std::string> named;
    const auto look = [&](std::string_view text) {
        for (const auto& row : connection.select(filledStatement(text, {{marks::name, name}}))) {
            named.push_back(kindWord(row.at(0).value_or("")) + " " + harmless(fromHex(row.at(1).value_or(""))));
        }
    };
    look(sql::kNamesOutsideWindows1250);
    try {
        look(sql::kEventNamesOutsideWindows1250);
    } catch (const DatabaseError& error) {
        // With the event scheduler disabled the server shows no event, and the actions meet none.
        if (error.errorNumber() != ER_EVENTS_DB_ERROR) {
            throw;
        }
    }
    if (named.empty()) {
        return;
    }
    ErrorValues values;
    values.database = harmless(std::string(database));
    values.items = named;
    throw DatabaseError(ErrorKind::namesOutsideWindows1250, std::move(values), true);
}

DatabaseError explainedMoveError(Connection& connection, const DatabaseError& error) {
    // The server gives the operating system's error 18 (EXDEV) for a table's files that cannot be renamed from one
    // file system to another: "Error on rename of '…' to '…' (Errcode: 18 …)", or "(errno: 18 …)"; MySQL's says
    // "(OS errno 18 - …)".
    const std::string_view text = error.values().server;
    if (!isFixedSqlError(error.kind()) || text.find("rename") == std::string_view::npos ||
        (text.find("Errcode: 18 ") == std::string_view::npos && text.find("errno: 18 ") == std::string_view::npos &&
         text.find("OS errno 18 ") == std::string_view::npos)) {
        return error;
    }
    ErrorValues values;
    values.server = harmless(error.values().server);
    try {
        values.mySql = connection.isMySql();
    } catch (const std::exception&) {
        // The way on names MariaDB's dump then.
    }
    return DatabaseError(ErrorKind::otherFileSystem, std::move(values), true, error.errorNumber());
}

} // namespace bolvexa
