// The way back: the copies listed with the time they were made, and the restore that moves a copy's tables and kept
// definitions back into bolvexa, all at once or not at all.

#include "provisioning/actions/restore.h"

#include "provisioning/actions/drop_database.h"
#include "provisioning/bytes/windows1250.h"
#include "provisioning/guards/run_lock.h"
#include "provisioning/guards/server_kind.h"
#include "provisioning/guards/short_lock_waits.h"
#include "provisioning/guards/statement_watch.h"
#include "provisioning/guards/wait_reports.h"
#include "provisioning/move/lost_connection.h"
#include "provisioning/move/side_databases.h"
#include "provisioning/move/table_moves.h"
#include "provisioning/texts/sanitiser.h"
#include "provisioning/texts/sql_text.h"
#include "provisioning/texts/statement_texts.h"

#include <algorithm>
#include <memory>
#include <mysqld_error.h>
#include <optional>

namespace bolvexa {
namespace {

Literal literal(Connection& connection, std::string_view bytes) {
    return connection.quoteString(bytes);
}

// "2026-12-16 09:30" from bolvexa_mentes_20261216_0930 (and from its _2, _3 ...).
std::string madeAt(std::string_view name) {
    const std::string_view stamp = name.substr(kCopyPrefix.size());
    if (stamp.size() < 13 || stamp[8] != '_') {
        return {};
    }
    return std::string(stamp.substr(0, 4)) + "-" + std::string(stamp.substr(4, 2)) + "-" +
           std::string(stamp.substr(6, 2)) + " " + std::string(stamp.substr(9, 2)) + ":" +
           std::string(stamp.substr(11, 2));
}

std::string rowsOf(Connection& connection, const std::string& copy, const ResultRow& table) {
    const std::string engine = table.at(2).value_or("");
    if (engine == "MyISAM" || engine == "Aria") {
        return table.at(3).value_or("0");
    }
    const std::string counted =
        connection
            .select(filledStatement(sql::kCountRowsUpTo, {{marks::schema, quotedIdentifier(copy)},
                                                          {marks::table, quotedIdentifier(table.at(0).value_or(""))},
                                                          {marks::limit, kCountedRows + 1}}))
            .at(0)
            .at(0)
            .value_or("0");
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

KeptRecords restoreCopy(Connection& connection, const std::string& copy) {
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

    std::string build;
    std::string aside;
    bool madeBolvexa = false;
    std::vector<PresentTable> displaced;
    bool exchanging = false;
    try {
        if (!missing.empty()) {
            // The catalogue's tables that neither the copy nor bolvexa has (a drop keeps only those with records), as
            // a create run makes them.
            build = createSideDatabase(connection, watch, freeSideName(connection, kBuildPrefix), kBuildPrefix);
            sendWatched(connection, watch,
                        filledStatement(sql::kUseBuildDatabase, {{marks::build, quotedIdentifier(build)}}));
            for (const auto& step : sql::tableSteps()) {
                if (std::find(missing.begin(), missing.end(), step.table) != missing.end()) {
                    sendWatched(connection, watch, statementText(step.definition));
                    if (!step.seed.empty()) {
                        sendWatched(connection, watch, statementText(step.seed));
                    }
                }
            }
        }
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
        if (!backIn.empty() || !missing.empty()) {
            sendWithShortWaits(connection, watch, exchange);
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
    std::vector<std::string> notMade;
    if (definitionsKept) {
        notMade = makeKeptDefinitions(connection, copy);
        if (notMade.empty()) {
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
    if (!notMade.empty()) {
        ErrorValues values;
        values.database = copy;
        values.name = std::string(kDefinitionsTable);
        values.items = notMade;
        values.flag = !backIn.empty();
        values.detail = kept.empty() ? std::string() : kept.database;
        throw DatabaseError(ErrorKind::definitionsNotMade, std::move(values), false);
    }
    return kept;
}

} // namespace bolvexa
