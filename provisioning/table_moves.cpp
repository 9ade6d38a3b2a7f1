/*
 * Checks whether tables can be moved between bolvexa and a database beside it, builds the list of
 * moves for the one statement that does it, and rewords one failure of that statement. The checks
 * only read from the server and report by throwing a DatabaseError that says what to do next.
 * Their messages state that nothing was changed, so they have to run before the first statement
 * that changes anything. The size check needs the finished statement's length, so it comes after
 * the list of moves is built.
 */
#include "provisioning/table_moves.h"

#include "provisioning/database_error.h"
#include "provisioning/sanitiser.h"
#include "provisioning/sql_text.h"
#include "provisioning/statement_texts.h"
#include "provisioning/windows1250.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <mysqld_error.h>
#include <set>
#include <stdexcept>

namespace bolvexa {
namespace {

// Compares names byte for byte, so names that differ only in case are different tables here.
bool contains(const std::vector<PresentTable>& tables, std::string_view name) {
    return std::any_of(tables.begin(), tables.end(), [&](const auto& table) { return table.name == name; });
}

// A name the server sent as hexadecimal digits, as its bytes.
std::string fromHex(std::string_view digits) {
    std::string bytes;
    // Two digits make one byte: "C141" gives 0xC1 and 0x41. A single digit left at the end is
    // ignored, and an empty text gives an empty name.
    for (std::size_t at = 0; at + 1 < digits.size(); at += 2) {
        bytes.push_back(static_cast<char>(std::stoi(std::string(digits.substr(at, 2)), nullptr, 16)));
    }
    return bytes;
}

// The kind of an object as the information schema gives it, in the words of a message.
std::string kindWord(std::string_view kind) {
    // MariaDB lists a table that keeps its row history as SYSTEM VERSIONED; for the reader it is a
    // table like the others. Other kinds are only put in lower case, so "VIEW" becomes "view".
    if (kind == "BASE TABLE" || kind == "SYSTEM VERSIONED") {
        return "table";
    }
    std::string word(kind);
    // The parameter is an unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    return word;
}

} // namespace

// Throws at the first obstacle found, in the order views, triggers, foreign keys, so a database
// with several of them is refused again on the next run until the last one is gone.
void refuseWhatCannotMove(Connection& connection, const std::vector<PresentTable>& present, MoveScope scope) {
    const std::vector<PresentTable> moved = movable(present, scope);
    // Comes before the return for an empty move: a view under one of these names is in the way
    // even when there is no table to move.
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
    // Rows hold the trigger's name first and its table second. Triggers of tables that stay where
    // they are do not matter.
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
    // Rows hold the referring schema, the referring table, the foreign key's name and the table
    // referred to.
    for (const auto& row : connection.select(statementText(sql::kForeignKeysInto))) {
        const std::string schema = row.at(0).value_or("");
        const std::string from = row.at(1).value_or("");
        const std::string to = row.at(3).value_or("");
        // A key between two tables that both move is let through. It is refused when the referring
        // table stays behind, either in bolvexa or in another database. The schema is tested first
        // because contains sees bare names: a table vevo of another database would otherwise pass
        // for bolvexa's own.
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

// Checks the number of tables first, which needs no query, then the statement's length in bytes.
// Both limits are inclusive: a move of exactly kMostTablesMovedAtOnce tables, or of exactly the
// server's largest size, goes through.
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
    // An answer of NULL counts as 0, so a statement of any length is then refused.
    const std::string largest = connection.select(statementText(sql::kLargestStatement)).at(0).at(0).value_or("0");
    if (statementBytes > std::stoull(largest)) {
        // The advice ends with a new run because a changed global max_allowed_packet applies only
        // to connections opened after the change.
        throw DatabaseError(std::string(action) + " moves its " + std::to_string(tables) +
                            " tables in one statement of " + std::to_string(statementBytes) +
                            " bytes, and the server takes statements of at most " + largest +
                            " bytes (max_allowed_packet). Nothing was changed. Raise the server's max_allowed_packet "
                            "(SET GLOBAL max_allowed_packet = 16777216), then run again");
    }
}

// Gives the moves separated by ", ", without a line end after the last, ready to be put into a
// statement as a value. An empty list of tables gives an empty text, which makes no valid
// statement, so callers need at least one table.
std::string movesOf(std::string_view move, const std::vector<std::string>& tables, std::string_view side) {
    std::string moves;
    for (const auto& table : tables) {
        // The side database's name is given for both {copy} and {build}, so the same function
        // serves a move into a copy and one that involves a build database; a mark that the text
        // does not contain is simply not used.
        moves += (moves.empty() ? "" : ", ") + filledStatement(move, {{"{table}", quotedIdentifier(table)},
                                                                      {"{copy}", quotedIdentifier(side)},
                                                                      {"{build}", quotedIdentifier(side)}});
        moves.erase(moves.size() - 2); // the line end each filled text carries
    }
    return moves;
}

// Gathers every name found before it throws, so that one message lists them all. The names arrive
// as hexadecimal digits because this connection would otherwise deliver them already spoilt by
// question marks.
void refuseNamesOutsideWindows1250(Connection& connection, std::string_view database) {
    const std::string name(connection.quoteString(database).view());
    std::vector<std::string> named;
    // Used for both queries, which must return the same columns: the object's kind, then its name
    // in hexadecimal.
    const auto look = [&](std::string_view text) {
        for (const auto& row : connection.select(filledStatement(text, {{"{name}", name}}))) {
            named.push_back("the " + kindWord(row.at(0).value_or("")) + " " +
                            harmless(fromHex(row.at(1).value_or(""))));
        }
    };
    look(sql::kNamesOutsideWindows1250);
    // Events are looked up in a query of their own so that a server which refuses it still has its
    // tables, views and routines checked.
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
    std::string list;
    for (std::size_t i = 0; i < named.size(); ++i) {
        // One name stands alone, two give "a and b", three give "a, b and c".
        list += (i == 0 ? "" : i + 1 == named.size() ? " and " : ", ") + named[i];
    }
    throw DatabaseError(
        "The database " + harmless(std::string(database)) + " holds " + list + ", whose name" +
        (named.size() == 1 ? " has" : "s have") +
        " characters that Windows-1250 cannot hold: the tool talks to the server in Windows-1250, as the invoicing "
        "application does, and would read " +
        (named.size() == 1 ? "it" : "them") + " with question marks, which name nothing. Nothing was changed. Rename " +
        (named.size() == 1 ? "it to a name" : "them to names") +
        " of Windows-1250 characters (a table or view with RENAME TABLE, an event with ALTER EVENT … RENAME "
        "TO; a procedure or function by making it again under the new name and dropping the old one), then try "
        "again");
}

// Returns an error in every case, so a caller can throw the result without asking whether it was
// reworded. Errors it does not recognise come back as an unchanged copy.
DatabaseError explainedMoveError(const DatabaseError& error) {
    // The server gives the operating system's error 18 (EXDEV) for a table's files that cannot be renamed from one
    // file system to another: "Error on rename of '…' to '…' (Errcode: 18 …)", or "(errno: 18 …)"; MySQL's says
    // "(OS errno 18 - …)".
    const std::string_view text = error.what();
    // The word "rename" and one of the three spellings of the number must both occur. The space
    // after 18 keeps longer numbers such as 180 from matching, and MySQL's spelling needs its own
    // test because it has no colon.
    if (text.find("rename") == std::string_view::npos ||
        (text.find("Errcode: 18 ") == std::string_view::npos && text.find("errno: 18 ") == std::string_view::npos &&
         text.find("OS errno 18 ") == std::string_view::npos)) {
        return error;
    }
    // The server's own words are kept inside the new message, without the 11 characters of "SQL
    // Error: " if they start with it. The error number is passed on, so code that decides by
    // errorNumber() sees the same value as before.
    return DatabaseError(
        "The database bolvexa is on another file system than the server's data directory (its folder there is a link "
        "to another mount), so the server cannot move tables into it or out of it (into a copy, or from the database a "
        "create run builds in): a table's files cannot be renamed from one file system to another (the server said: " +
            harmless(text.starts_with("SQL Error: ") ? text.substr(11) : text) +
            "). Nothing was changed. Move the folder bolvexa back into the server's data directory (with the server "
            "stopped), or, after a backup of bolvexa (mariadb-dump), drop it with bolvexa-create-cli drop "
            "--discard-records, which keeps nothing; then try again",
        error.errorNumber());
}

} // namespace bolvexa
