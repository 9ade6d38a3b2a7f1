// The way back: the copies listed with the time they were made, and the restore that moves a copy's tables and kept
// definitions back into bolvexa, all at once or not at all.

#include "provisioning/actions/restore.h"

#include "provisioning/bytes/windows1250.h"
#include "provisioning/guards/run_lock.h"
#include "provisioning/guards/server_kind.h"
#include "provisioning/guards/short_lock_waits.h"
#include "provisioning/guards/statement_watch.h"
#include "provisioning/guards/wait_reports.h"
#include "provisioning/move/kept_definitions.h"
#include "provisioning/move/lost_connection.h"
#include "provisioning/move/side_databases.h"
#include "provisioning/move/table_moves.h"
#include "provisioning/texts/sanitiser.h"
#include "provisioning/texts/sql_text.h"
#include "provisioning/texts/statement_texts.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mysqld_error.h>
#include <optional>

namespace bolvexa {
namespace {

Literal literal(Connection& connection, std::string_view bytes) {
    return connection.quoteString(bytes);
}

// "2026-12-18 14:30:05" from bolvexa_mentes_20261218_143005_17, "2026-12-16 09:30" from bolvexa_mentes_20261216_0930
// (and from their _2, _3 ...).
std::string madeAt(std::string_view name) {
    const std::string_view stamp = name.substr(kCopyPrefix.size());
    if (stamp.size() < 13 || stamp[8] != '_') {
        return {};
    }
    std::string made = std::string(stamp.substr(0, 4)) + "-" + std::string(stamp.substr(4, 2)) + "-" +
                       std::string(stamp.substr(6, 2)) + " " + std::string(stamp.substr(9, 2)) + ":" +
                       std::string(stamp.substr(11, 2));
    // Named to the second and the session (20261218_143005_17), or, by earlier versions, to the minute
    // (20261216_0930, 20261216_0930_2).
    if (stamp.size() >= 17 && std::isdigit(static_cast<unsigned char>(stamp[13])) &&
        std::isdigit(static_cast<unsigned char>(stamp[14])) && stamp[15] == '_') {
        made += ":" + std::string(stamp.substr(13, 2));
    }
    return made;
}

std::string rowsOf(Connection& connection, const std::string& copy, const ResultRow& table) {
    const std::string engine = table.at(2).value_or("");
    if (engine == "MyISAM" || engine == "Aria") {
        return table.at(3).value_or("0");
    }
    std::string counted;
    try {
        counted = connection
                      .select(filledStatement(sql::kCountRowsUpTo,
                                              {{marks::schema, quotedIdentifier(copy)},
                                               {marks::table, quotedIdentifier(table.at(0).value_or(""))},
                                               {marks::limit, kCountedRows + 1}}))
                      .at(0)
                      .at(0)
                      .value_or("0");
    } catch (const DatabaseError& error) {
        // A table whose files are damaged or gone (the information schema shows no engine for it) is listed as such;
        // the restore leaves it in the copy, named.
        if (connectionLost(error)) {
            throw;
        }
        return "cannot be opened";
    }
    return std::stoul(counted) > kCountedRows ? "more than " + std::to_string(kCountedRows) : counted;
}

// The statement that makes bolvexa again: with the default character set and collation a drop kept, or else as a
// create run makes it.
Statement databaseDefinition(Connection& connection, const std::string& copy, bool modesKept) {
    if (modesKept) {
        const auto rows = connection.select(
            filledStatement(sql::kKeptDatabaseDefaults, {{marks::copy, quotedIdentifier(copy)},
                                                         {marks::table, quotedIdentifier(kDefinitionsTable)}}));
        if (!rows.empty() && rows.front().at(0) && rows.front().at(1)) {
            return filledStatement(sql::kCreateDatabaseWithDefaults,
                                   {{marks::charset, literal(connection, *rows.front().at(0))},
                                    {marks::collation, literal(connection, *rows.front().at(1))}});
        }
    }
    return statementText(sql::kCreateDatabase);
}

// A server whose event scheduler is disabled makes no event: where the copy keeps events, the restore could not make
// them again, and is refused in words before anything changes (as the drop is, which could not keep them).
void refuseEventsWithoutScheduler(Connection& connection, const std::string& copy) {
    const Statement keptEvents = filledStatement(
        sql::kKeptEvents, {{marks::copy, quotedIdentifier(copy)}, {marks::table, quotedIdentifier(kDefinitionsTable)}});
    if (connection.select(keptEvents).at(0).at(0).value_or("0") == "0") {
        return;
    }
    try {
        connection.select(statementText(sql::kEventsShown));
    } catch (const DatabaseError& error) {
        if (error.errorNumber() != ER_EVENTS_DB_ERROR) {
            throw;
        }
        ErrorValues values;
        values.flag = true;
        values.database = shownFromServer(copy);
        values.mySql = connection.isMySql();
        throw DatabaseError(ErrorKind::eventSchedulerDisabled, std::move(values), true, error.errorNumber());
    }
}

// The tables of the copy that the server cannot open (files damaged or missing): the one RENAME TABLE would refuse
// the whole move for any of them, so they stay in the copy, named, and the rest move. A wait for a lock, or a
// statement ended, says nothing of the table's files.
std::vector<std::string> unopenable(Connection& connection, const std::string& copy,
                                    const std::vector<std::string>& tables) {
    std::vector<std::string> found;
    for (const auto& table : tables) {
        try {
            connection.select(filledStatement(
                sql::kOpenTable, {{marks::copy, quotedIdentifier(copy)}, {marks::table, quotedIdentifier(table)}}));
        } catch (const DatabaseError& error) {
            if (connectionLost(error) || error.errorNumber() == ER_LOCK_WAIT_TIMEOUT ||
                error.errorNumber() == ER_LOCK_DEADLOCK || error.errorNumber() == ER_QUERY_INTERRUPTED) {
                throw;
            }
            found.push_back(table);
        }
    }
    return found;
}

} // namespace

std::vector<KeptCopy> keptCopies(Connection& connection) {
    std::vector<KeptCopy> copies;
    std::vector<std::string> names;
    for (const auto& row : connection.select(statementText(sql::kExistingCopies))) {
        const std::string name = row.at(0).value_or("");
        if (name.starts_with(kCopyPrefix)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        KeptCopy& copy = copies.emplace_back();
        copy.database = name;
        copy.made = madeAt(name);
        for (const auto& table :
             connection.select(filledStatement(sql::kTablesOfCopy, {{marks::name, literal(connection, name)}}))) {
            if (table.at(0).value_or("") != kMarkTable) { // the tool's own, no record
                copy.tables.push_back({table.at(0).value_or(""), rowsOf(connection, name, table)});
            }
        }
    }
    return copies;
}

KeptRecords restoreCopy(Connection& connection, const std::string& copy, bool definersGranted) {
    connection.openForAction();
    refuseUnsuitableServer(connection, "the restore");
    const RunLock lock(connection);
    refuseNamesOutsideWindows1250(connection, "bolvexa");
    if (copy.starts_with(kCopyPrefix)) {
        refuseNamesOutsideWindows1250(connection, copy);
    }
    StatementWatch watch(connection.settings(), connection.sessionId());
    removeLeftovers(connection, watch);

    std::vector<std::string> inCopy = tablesOf(connection, copy);
    std::erase(inCopy, std::string(kMarkTable));
    if (!copy.starts_with(kCopyPrefix) || (inCopy.empty() && holdsNothing(connection, copy))) {
        ErrorValues values;
        values.database = shownFromServer(copy);
        throw DatabaseError(ErrorKind::noSuchCopy, std::move(values), true);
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
    if (definitionsKept) {
        refuseEventsWithoutScheduler(connection, copy);
    }
    // A table whose files are damaged or gone cannot move: it stays in the copy, and the rest come back.
    std::vector<std::string> leftInCopy = unopenable(connection, copy, backIn);
    std::erase_if(backIn, [&](const std::string& table) {
        return std::find(leftInCopy.begin(), leftInCopy.end(), table) != leftInCopy.end();
    });
    const auto bringsBack = [&backIn](const std::string& name) {
        return std::find(backIn.begin(), backIn.end(), name) != backIn.end();
    };
    // Only what the copy puts back, and the catalogue's tables that neither the copy nor bolvexa has, are the
    // restore's to place: every other table of bolvexa stays where it is.
    const std::vector<PresentTable> present = presentTables(connection);
    std::vector<std::string> missing;
    for (const auto& step : sql::tableSteps()) {
        const std::string name(step.table);
        if (!bringsBack(name) && std::none_of(present.begin(), present.end(),
                                              [&](const PresentTable& table) { return table.name == name; })) {
            missing.push_back(name);
        }
    }
    std::vector<PresentTable> inTheWay;
    for (const auto& table : present) {
        if (bringsBack(table.name)) {
            if (table.type == "VIEW") {
                ErrorValues values;
                values.table = shownFromServer(table.name);
                values.database = copy;
                throw DatabaseError(ErrorKind::viewWhereCopyBrings, std::move(values), true);
            }
            inTheWay.push_back(table);
        }
    }
    refuseWhatCannotMove(connection, inTheWay, MoveScope::wholeDatabase);
    // A definition runs later with its definer's rights: where those are more than the copy's own readers may be
    // trusted with, the person says so first.
    if (definitionsKept && !definersGranted) {
        if (std::vector<DefinitionFinding> found = definersNeedingConsent(connection, copy); !found.empty()) {
            ErrorValues values;
            values.database = copy;
            values.definitions = std::move(found);
            throw DatabaseError(ErrorKind::definersNeedConsent, std::move(values), true);
        }
    }

    std::string build;
    std::string aside;
    bool madeBolvexa = false;
    std::vector<PresentTable> displaced;
    bool exchanging = false;
    try {
        // The catalogue's tables that neither the copy nor bolvexa has (a drop keeps only those with records), as a
        // create run makes them.
        const auto buildMissing = [&](const std::vector<std::string>& names) {
            if (names.empty()) {
                return;
            }
            if (build.empty()) {
                build = createSideDatabase(connection, watch, freeSideName(connection, kBuildPrefix), kBuildPrefix);
                sendWatched(connection, watch,
                            filledStatement(sql::kUseBuildDatabase, {{marks::build, quotedIdentifier(build)}}));
            }
            for (const auto& step : sql::tableSteps()) {
                if (std::find(names.begin(), names.end(), step.table) != names.end()) {
                    sendWatched(connection, watch, statementText(step.definition));
                    if (!step.seed.empty()) {
                        sendWatched(connection, watch, statementText(step.seed));
                    }
                }
            }
        };
        buildMissing(missing);
        if (connection.select(statementText(sql::kDatabaseDefaults)).empty()) {
            const Statement define =
                databaseDefinition(connection, copy, definitionsKept && definitionsKeepModes(connection, copy));
            sendWithShortWaits(connection, watch,
                               {[define] { return define; }, [] { return std::vector<std::string>{}; }, {}});
            madeBolvexa = true;
        }
        ExclusiveStatement exchange;
        exchange.text = [&] {
            displaced.clear();
            for (const auto& table : movable(presentTables(connection), MoveScope::wholeDatabase)) {
                if (bringsBack(table.name) || std::find(missing.begin(), missing.end(), table.name) != missing.end()) {
                    displaced.push_back(table);
                }
            }
            if (!displaced.empty() && aside.empty()) {
                aside = createSideDatabase(connection, watch, freeCopyName(connection), kCopyPrefix);
            }
            const Fragment moves =
                listed({movesOf(sql::kMoveTable, namesOf(displaced), aside), movesOf(sql::kMoveBackTable, backIn, copy),
                        movesOf(sql::kBringInTable, missing, build)});
            Statement text = filledStatement(sql::kRenameTables, {{marks::moves, moves}});
            refuseMoveTooLarge(connection, displaced.size() + backIn.size() + missing.size(), text.bytes().size(),
                               "The restore");
            exchanging = true;
            return text;
        };
        exchange.tables = [&] {
            std::vector<std::string> names = namesOf(displaced);
            names.insert(names.end(), backIn.begin(), backIn.end());
            return names;
        };
        exchange.tablesChanged = {ER_TABLE_EXISTS_ERROR, ER_NO_SUCH_TABLE};
        while (!backIn.empty() || !missing.empty()) {
            try {
                sendWithShortWaits(connection, watch, exchange);
                break;
            } catch (const DatabaseError& error) {
                // A table of the copy opened from the server's cache before its files went: the server refused the
                // whole move, and now no longer has it open. Looked at again, what cannot move stays and the rest
                // move; anything else stops the restore.
                if (dynamic_cast<const TableLockWait*>(&error) != nullptr || connectionLost(error)) {
                    throw;
                }
                const std::vector<std::string> more = unopenable(connection, copy, backIn);
                if (more.empty()) {
                    throw;
                }
                leftInCopy.insert(leftInCopy.end(), more.begin(), more.end());
                std::erase_if(backIn, [&](const std::string& table) {
                    return std::find(more.begin(), more.end(), table) != more.end();
                });
                // A table of the catalogue left in the copy that bolvexa lacks is made as the others it lacks.
                std::vector<std::string> lacking;
                const std::vector<PresentTable> now = presentTables(connection);
                for (const auto& table : more) {
                    const auto& steps = sql::tableSteps();
                    const bool catalogued =
                        std::any_of(steps.begin(), steps.end(), [&](const auto& step) { return step.table == table; });
                    if (catalogued &&
                        std::none_of(now.begin(), now.end(), [&](const PresentTable& p) { return p.name == table; })) {
                        lacking.push_back(table);
                    }
                }
                buildMissing(lacking);
                missing.insert(missing.end(), lacking.begin(), lacking.end());
                exchanging = false;
            }
        }
    } catch (const DatabaseError& error) {
        // The cause first, then what the clean-up left where: its own failure never replaces the cause.
        DatabaseError said = explainedMoveError(connection, error);
        if (const auto* wait = dynamic_cast<const TableLockWait*>(&error)) {
            said = lockWaitError(connection, heldTableName(*wait));
        }
        if (exchanging && connectionLost(error)) {
            // The server may have carried out the exchange before the connection went: only a new look tells.
            throw said.withNote(lookAgainAfterLoss(connection.settings(), copy));
        }
        said = said.withUnchanged(true).withNote({NoteKind::copyAsItWas, copy, {}, {}, {}});
        std::vector<std::pair<std::string, NoteKind>> sides = {{build, NoteKind::restoreBuildLeft},
                                                               {aside, NoteKind::restoreAsideLeft}};
        if (madeBolvexa) {
            // bolvexa did not exist before: made empty for the exchange, it goes again.
            sides.emplace_back("bolvexa", NoteKind::restoreBolvexaLeft);
        }
        for (const auto& [side, note] : sides) {
            try {
                if (!side.empty() && (side == build || holdsNothing(connection, side))) {
                    dropSideDatabase(connection, watch, side);
                }
            } catch (const std::exception&) {
                said = said.withNote({note, side, tablesHeld(connection, side), std::nullopt, {}});
            }
        }
        throw said;
    }

    // The copy's tables are in bolvexa now, whatever happens.
    if (!build.empty()) {
        try {
            dropSideDatabase(connection, watch, build);
        } catch (const DatabaseError&) {
            // Empty, and removed by the next run.
        }
    }
    MadeAgain made;
    if (definitionsKept) {
        made = makeKeptDefinitions(connection, copy);
        if (made.notMade.empty() && made.refused.empty()) {
            sendWatched(connection, watch,
                        filledStatement(sql::kDropCopyTable, {{marks::copy, quotedIdentifier(copy)},
                                                              {marks::table, quotedIdentifier(kDefinitionsTable)}}),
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
    const KeptRecords kept = aside.empty() ? KeptRecords{} : keepOnlyRecords(connection, watch, aside, displaced);
    std::vector<std::string> shownLeft;
    for (const auto& table : leftInCopy) {
        shownLeft.push_back(shownFromServer(table));
    }
    if (!made.notMade.empty() || !made.refused.empty()) {
        ErrorValues values;
        values.database = copy;
        values.name = std::string(kDefinitionsTable);
        values.items = made.notMade;
        values.definitions = made.refused;
        values.flag = !backIn.empty();
        values.detail = kept.empty() ? std::string() : kept.database;
        DatabaseError error(made.refused.empty() ? ErrorKind::definitionsNotMade : ErrorKind::definitionsRefused,
                            std::move(values), false);
        if (!shownLeft.empty()) {
            error = error.withNote({NoteKind::tablesNotMoved, copy, shownLeft, std::nullopt, {}});
        }
        throw error;
    }
    if (!shownLeft.empty()) {
        ErrorValues values;
        values.database = copy;
        values.items = shownLeft;
        values.detail = kept.empty() ? std::string() : kept.database;
        throw DatabaseError(ErrorKind::tablesNotMoved, std::move(values), false);
    }
    return kept;
}

} // namespace bolvexa
