/*
 * Lists the copies that keep earlier records and puts one of them back into bolvexa. keptCopies
 * reads names, times and row counts; restoreCopy takes the run lock, builds the catalogue tables
 * the copy lacks in a build database, then exchanges everything in one RENAME TABLE. That
 * statement is the turning point: an error up to it cleans up the side databases and is reported
 * as nothing changed, while the steps after it remake kept definitions and clear away what is
 * left. The names in build and aside and the list in displaced carry the exchange's outcome to
 * both paths.
 */
#include "provisioning/restore.h"

#include "provisioning/drop_database.h"
#include "provisioning/run_lock.h"
#include "provisioning/sanitiser.h"
#include "provisioning/server_kind.h"
#include "provisioning/short_lock_waits.h"
#include "provisioning/side_databases.h"
#include "provisioning/sql_text.h"
#include "provisioning/statement_texts.h"
#include "provisioning/statement_watch.h"
#include "provisioning/table_moves.h"
#include "provisioning/wait_reports.h"
#include "provisioning/windows1250.h"

#include <algorithm>
#include <memory>
#include <mysqld_error.h>
#include <optional>
#include <tuple>

namespace bolvexa {
namespace {

std::string literal(Connection& connection, std::string_view bytes) {
    return std::string(connection.quoteString(bytes).view());
}

// "2026-12-16 09:30" from bolvexa_mentes_20261216_0930 (and from its _2, _3 ...).
std::string madeAt(std::string_view name) {
    // The name must begin with kCopyPrefix, as keptCopies makes sure before it calls.
    const std::string_view stamp = name.substr(kCopyPrefix.size());
    // Thirteen characters are the date, the underscore and HHMM. For 20261218_143005_17 the
    // seconds and session are passed over, giving 2026-12-18 14:30; a shorter or differently built
    // stamp gives an empty text.
    if (stamp.size() < 13 || stamp[8] != '_') {
        return {};
    }
    return std::string(stamp.substr(0, 4)) + "-" + std::string(stamp.substr(4, 2)) + "-" +
           std::string(stamp.substr(6, 2)) + " " + std::string(stamp.substr(9, 2)) + ":" +
           std::string(stamp.substr(11, 2));
}

std::string rowsOf(Connection& connection, const std::string& copy, const ResultRow& table) {
    const std::string engine = table.at(2).value_or("");
    // These engines keep an exact row count, so the listing's figure serves. InnoDB's is an
    // estimate, and a view has no engine, so those are counted.
    if (engine == "MyISAM" || engine == "Aria") {
        return table.at(3).value_or("0");
    }
    // Counting stops one row past kCountedRows: a result equal to kCountedRows is still exact, and
    // one more row is enough to say "more than" without reading a large table to its end.
    const std::string counted =
        connection
            .select(filledStatement(sql::kCountRowsUpTo, {{"{schema}", quotedIdentifier(copy)},
                                                          {"{table}", quotedIdentifier(table.at(0).value_or(""))},
                                                          {"{limit}", std::to_string(kCountedRows + 1)}}))
            .at(0)
            .at(0)
            .value_or("0");
    return std::stoul(counted) > kCountedRows ? "more than " + std::to_string(kCountedRows) : counted;
}

// A definition a drop kept: kind, name (UTF-8) and the statement that makes it again.
struct Definition {
    std::string kind;
    std::string name;
    std::string text;
};

} // namespace

std::vector<KeptCopy> keptCopies(Connection& connection) {
    std::vector<KeptCopy> copies;
    std::vector<std::string> names;
    for (const auto& row : connection.select(statementText(sql::kExistingCopies))) {
        const std::string name = row.at(0).value_or("");
        // The statement lists build databases too, which hold no records to offer.
        if (name.starts_with(kCopyPrefix)) {
            names.push_back(name);
        }
    }
    // The date follows the common prefix, so the order of names puts earlier days first.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        // The reference stays valid because nothing else is added to copies until the next round.
        KeptCopy& copy = copies.emplace_back();
        copy.database = name;
        copy.made = madeAt(name);
        for (const auto& table :
             connection.select(filledStatement(sql::kTablesOfCopy, {{"{name}", literal(connection, name)}}))) {
            if (table.at(0).value_or("") != kMarkTable) { // the tool's own, no record
                copy.tables.push_back({table.at(0).value_or(""), rowsOf(connection, name, table)});
            }
        }
    }
    return copies;
}

KeptRecords restoreCopy(Connection& connection, const std::string& copy) {
    connection.openForAction();
    refuseUnsuitableServer(connection, "the restore");
    // Held until the function returns, so the cleaning up and the remaking of definitions are
    // covered as well as the exchange.
    const RunLock lock(connection);
    StatementWatch watch(connection.settings(), connection.sessionId());
    // Must come before the copy is read: it can drop catalogue tables without records from a
    // marked copy, or the copy itself, and a list taken earlier would name tables that are gone.
    removeLeftovers(connection, watch);

    std::vector<std::string> inCopy = tablesOf(connection, copy);
    std::erase(inCopy, std::string(kMarkTable));
    // A copy without tables still passes when it holds a routine or an event.
    if (!copy.starts_with(kCopyPrefix) || (inCopy.empty() && holdsNothing(connection, copy))) {
        throw DatabaseError("There is no copy named " + shownFromServer(copy) +
                            " that holds anything (bolvexa-create-cli copies lists them). Nothing was changed");
    }
    // In a copy that carries the mark, a table under the definitions table's name is the drop's only where the mark
    // says so; otherwise it is the office's and goes back as a table. A copy made before the mark keeps it as it was.
    const std::optional<SideMark> mark = markOf(connection, copy);
    std::vector<std::string> backIn;
    bool definitionsKept = false;
    for (const auto& table : inCopy) {
        if (table == kDefinitionsTable && (!mark || mark->definitions)) {
            definitionsKept = true;
        } else {
            backIn.push_back(table);
        }
    }
    // With catalogue tables a, b and c and a copy holding b and x, backIn is b and x, and missing
    // is a and c; the exchange then brings in all four.
    std::vector<std::string> missing;
    for (const auto& step : sql::tableSteps()) {
        if (std::find(backIn.begin(), backIn.end(), step.table) == backIn.end()) {
            missing.emplace_back(step.table);
        }
    }
    // Asked before any database is made, so a refusal leaves nothing to clean up.
    refuseWhatCannotMove(connection, presentTables(connection), MoveScope::wholeDatabase);

    std::string build;
    std::string aside;
    std::vector<PresentTable> displaced;
    try {
        if (!missing.empty()) {
            // The catalogue's tables the copy lacks (a drop keeps only those with records), as a create run makes them.
            build = createSideDatabase(connection, watch, freeSideName(connection, kBuildPrefix), kBuildPrefix);
            // The definitions are sent as they stand, so the session's current database decides
            // where their tables are made.
            sendWatched(connection, watch,
                        filledStatement(sql::kUseBuildDatabase, {{"{build}", quotedIdentifier(build)}}));
            for (const auto& step : sql::tableSteps()) {
                if (std::find(missing.begin(), missing.end(), step.table) != missing.end()) {
                    sendWatched(connection, watch, statementText(step.definition));
                    if (!step.seed.empty()) {
                        sendWatched(connection, watch, statementText(step.seed));
                    }
                }
            }
        }
        // RENAME TABLE needs its target database to exist, so bolvexa is made first where it is
        // absent.
        if (connection.select(statementText(sql::kDatabaseDefaults)).empty()) {
            const std::string define = statementText(sql::kCreateDatabase);
            sendWithShortWaits(connection, watch,
                               {[define] { return define; }, [] { return std::vector<std::string>{}; }, {}});
        }
        ExclusiveStatement exchange;
        // Reads bolvexa's tables afresh at each call, so the statement names what is there at that
        // moment. The side database is made at the first call that finds tables to displace, and
        // later calls use it again.
        exchange.text = [&] {
            displaced = movable(presentTables(connection), MoveScope::wholeDatabase);
            if (!displaced.empty() && aside.empty()) {
                aside = createSideDatabase(connection, watch, freeCopyName(connection), kCopyPrefix);
            }
            // The server carries out the renames from left to right, so the tables in bolvexa must
            // move away first: with a table t on both sides, bolvexa's t goes to aside before the
            // copy's t takes its name.
            std::string moves = movesOf(sql::kMoveTable, namesOf(displaced), aside);
            for (const auto& [tables, move, side] :
                 {std::tuple{backIn, sql::kMoveBackTable, copy}, std::tuple{missing, sql::kBringInTable, build}}) {
                if (!tables.empty()) {
                    moves += (moves.empty() ? "" : ", ") + movesOf(move, tables, side);
                }
            }
            return filledStatement(sql::kRenameTables, {{"{moves}", moves}});
        };
        // Relies on displaced as the latest call of text left it; before the first call it is
        // empty.
        exchange.tables = [&] {
            std::vector<std::string> names = namesOf(displaced);
            names.insert(names.end(), backIn.begin(), backIn.end());
            return names;
        };
        // What the server answers when a table has appeared or vanished since text read the list.
        exchange.tablesChanged = {ER_TABLE_EXISTS_ERROR, ER_NO_SUCH_TABLE};
        sendWithShortWaits(connection, watch, exchange);
    } catch (const DatabaseError& error) {
        for (const std::string& side : {build, aside}) {
            try {
                // The build database holds just catalogue tables made above and can go with its
                // contents. The one set aside goes only when empty, since any table in it would be
                // bolvexa's own.
                if (!side.empty() && (side == build || holdsNothing(connection, side))) {
                    dropSideDatabase(connection, watch, side);
                }
            } catch (const DatabaseError&) {
            }
        }
        std::string message = error.what();
        // A lock wait is reworded to name the table that is held; the error number passed on stays
        // that of the first error.
        if (const auto* wait = dynamic_cast<const TableLockWait*>(&error)) {
            message = lockWaitError(connection, heldTableName(*wait)).what();
        }
        throw DatabaseError(message + ". The database bolvexa was not changed; the copy " + copy + " is as it was",
                            error.errorNumber());
    }

    // The copy's tables are in bolvexa now, whatever happens.
    if (!build.empty()) {
        try {
            dropSideDatabase(connection, watch, build);
        } catch (const DatabaseError&) {
            // Empty, and removed by the next run.
        }
    }
    std::vector<std::string> notMade;
    if (definitionsKept) {
        const auto utf8 = definitionsConnection(connection);
        std::vector<Definition> definitions;
        // Read completely before anything is made, over a connection that keeps names in UTF-8.
        for (const auto& row : utf8->select(
                 filledUtf8Statement(sql::kKeptDefinitions, {{"{copy}", quotedIdentifier(copy)},
                                                             {"{table}", quotedIdentifier(kDefinitionsTable)}}))) {
            definitions.push_back({row.at(0).value_or(""), row.at(1).value_or(""), row.at(2).value_or("")});
        }
        // The tables are back by now, so a view or trigger can find those it refers to.
        utf8->execute(statementText(sql::kUseDatabase));
        for (const auto& definition : definitions) {
            // One failure does not stop the rest; it is collected for the message at the end.
            try {
                utf8->execute(definition.text);
            } catch (const DatabaseError& error) {
                notMade.push_back(definition.kind + " " + harmless(definition.name) + " (" + error.what() + ")");
            }
        }
        // After any failure the definitions table stays, which also makes holdsNothing false below
        // and so keeps the copy.
        if (notMade.empty()) {
            sendWatched(connection, watch,
                        filledStatement(sql::kDropCopyTable, {{"{copy}", quotedIdentifier(copy)},
                                                              {"{table}", quotedIdentifier(kDefinitionsTable)}}),
                        StatementWatch::kLookAtShortTry);
        }
    }
    try {
        if (holdsNothing(connection, copy)) {
            dropSideDatabase(connection, watch, copy);
        }
    } catch (const DatabaseError&) {
        // An empty copy is removed by the next run.
    }
    // Done before the error below is raised, so that its message can name where bolvexa's former
    // tables are kept.
    const KeptRecords kept = aside.empty() ? KeptRecords{} : keepOnlyRecords(connection, watch, aside, displaced);
    if (!notMade.empty()) {
        throw DatabaseError(
            "The tables of " + copy +
            " are back in the database bolvexa, but these could not be made "
            "again from the definitions kept with them: " +
            joined(notMade) + ". Their definitions stay in " + copy + "." + std::string(kDefinitionsTable) +
            (kept.empty() ? std::string() : ". The tables bolvexa held before are kept in " + kept.database));
    }
    return kept;
}

} // namespace bolvexa
