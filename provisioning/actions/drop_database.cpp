// The drop: the kept definitions of views, routines and events, the move of every table into a copy, the drop of the
// database, and the way back into bolvexa where it stops before the database is gone.

#include "provisioning/actions/drop_database.h"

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
#include <filesystem>
#include <functional>
#include <memory>
#include <mysqld_error.h>
#include <optional>
#include <set>
#include <utility>

namespace bolvexa {
namespace {

// The server would not remove bolvexa's folder in its data directory: the files in it that belong to no table (such
// as the backup a repair of a MyISAM table leaves), where the folder can be read from here; the server's own message
// with them. MariaDB has dropped every table by then (folderLeft); MySQL refuses the drop whole and changes nothing
// (folderRefused).
DatabaseError folderError(Connection& connection, const DatabaseError& error, ErrorKind kind) {
    std::vector<std::string> files;
    try {
        const std::filesystem::path folder =
            std::filesystem::path(connection.select(statementText(sql::kDataDirectory)).at(0).at(0).value_or("")) /
            "bolvexa";
        // MySQL refuses the drop with the tables still there: their own files (the table's name, for a serialised
        // dictionary entry followed by _ and a number, and an engine's ending) are not the ones in the way.
        const std::vector<std::string> tables = tablesOf(connection, "bolvexa");
        const auto ownFile = [&](const std::filesystem::path& file) {
            static const std::set<std::string> endings = {".MYD", ".MYI", ".ibd", ".sdi", ".frm", ".MAD",
                                                          ".MAI", ".CSV", ".CSM", ".ARZ", ".TRG", ".par"};
            std::string stem = file.stem().string();
            if (file.extension() == ".sdi") {
                stem = stem.substr(0, stem.rfind('_'));
            }
            return endings.contains(file.extension().string()) &&
                   std::find(tables.begin(), tables.end(), stem) != tables.end();
        };
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (!ownFile(entry.path().filename())) {
                files.push_back(entry.path().filename().string());
            }
        }
    } catch (const std::exception&) {
    }
    std::sort(files.begin(), files.end());
    ErrorValues values;
    for (const auto& file : files) {
        values.items.push_back(harmless(fromWindows1250(file)));
    }
    values.server = error.values().server;
    return DatabaseError(kind, std::move(values), kind == ErrorKind::folderRefused, error.errorNumber());
}

// An object of bolvexa as the drop's look finds it: its kind (the information schema's TABLE_TYPE, ROUTINE_TYPE, or
// EVENT) and name.
struct Found {
    std::string kind;
    std::string name;
    bool operator<(const Found& other) const { return std::tie(kind, name) < std::tie(other.kind, other.name); }
};

// The procedures and functions of bolvexa, which a drop that waited its bound may have waited for.
std::vector<Routine> routinesOf(Connection& connection) {
    std::vector<Routine> routines;
    try {
        for (const auto& row : connection.select(statementText(sql::kRoutinesAndEvents))) {
            if (row.at(0).value_or("") != "EVENT") {
                routines.push_back({row.at(0).value_or(""), row.at(1).value_or("")});
            }
        }
    } catch (const DatabaseError&) {
        // Only the tables are looked at then.
    }
    return routines;
}

bool movesWithTables(std::string_view kind) {
    return kind == "BASE TABLE" || kind == "SEQUENCE" || kind == "SYSTEM VERSIONED";
}

// What the drop has put aside so far, and how it takes it back where the drop stops before the database is gone.
class Aside {
public:
    Aside(Connection& connection, StatementWatch& watch)
        : connection_(connection), watch_(watch), keeper_(connection, watch) {}

    std::string copy;
    std::vector<PresentTable> tables; // moved into the copy
    bool objects = false;             // it holds the definition of a view, routine or event

    // Whether the definitions table is in the copy.
    bool definitionsKept() const noexcept { return keeper_.tableMade(); }

    // Looks at what bolvexa holds and puts aside whatever is not aside yet, round after round until a look finds
    // nothing new. In each round the views, procedures, functions and events go first: each one's definition is kept
    // in the copy's definitions table and the object is dropped, so that the database's drop afterwards needs nothing
    // another session could be holding. They go only once none of the tables and views is held (looked at with lock
    // requests that never wait), so that they are not missing while the drop waits. Then the tables go into the
    // copy, in one RENAME. Every statement is sent with the session's lock wait as it stands (a second, while the drop
    // is tried with short waits); a wait that runs out is raised, and the whole is tried again.
    void keepWhatIsLeft() {
        for (int round = 0;; ++round) {
            std::vector<PresentTable> newTables;
            std::vector<Found> newObjects;
            for (const auto& row : objectsLeft()) {
                Found found{row.at(0).value_or(""), row.at(1).value_or("")};
                if (found.kind == "TEMPORARY" || moved_.contains(found)) {
                    continue;
                }
                if (movesWithTables(found.kind)) {
                    newTables.push_back({found.name, found.kind, ""});
                } else if (keptByDefinition(found.kind)) {
                    newObjects.push_back(found);
                } else {
                    ErrorValues values;
                    values.name = shownFromServer(found.kind);
                    values.table = shownFromServer(found.name);
                    throw DatabaseError(ErrorKind::objectCannotMove, std::move(values), false);
                }
            }
            if (newTables.empty() && newObjects.empty()) {
                return;
            }
            if (round >= 3) {
                throw DatabaseError(ErrorKind::objectsKeepComing, {}, false);
            }
            refuseToolsNames(newTables, !newObjects.empty());
            if (copy.empty()) {
                copy = createSideDatabase(connection_, watch_, freeCopyName(connection_), kCopyPrefix);
                keeper_.keepDatabaseDefaults(copy);
            }
            const std::vector<std::string> names = namesOf(newTables);
            if (!newTables.empty()) {
                refuseMoveTooLarge(connection_, tables.size() + names.size(), renameText(names).bytes().size(),
                                   "The drop");
            }
            if (!newObjects.empty()) {
                // A routine in use is looked for too: its drop would wait for it, with the views already gone.
                std::vector<std::string> probed = names;
                std::vector<Routine> routines;
                for (const auto& found : newObjects) {
                    if (found.kind == "VIEW") {
                        probed.push_back(found.name);
                    } else if (found.kind == "PROCEDURE" || found.kind == "FUNCTION") {
                        routines.push_back({found.kind, found.name});
                    }
                }
                if (const HeldObject held = heldObject(connection_.settings(), probed, routines); !held.empty()) {
                    ErrorValues values;
                    values.table = shownFromServer(held.name);
                    values.name = held.kind;
                    throw TableLockWait(
                        DatabaseError(ErrorKind::tableHeld, std::move(values), false, ER_LOCK_WAIT_TIMEOUT), held);
                }
            }
            for (const auto& found : newObjects) {
                if (!keptDefinitions_.contains(found)) {
                    keeper_.keep(copy, found.kind, found.name);
                    keptDefinitions_.insert(found);
                    objects = true;
                }
                sendWatched(connection_, watch_, dropKeptObject(found.kind, found.name),
                            StatementWatch::kLookAtShortTry);
                moved_.insert(found);
                dropped_.push_back(found);
            }
            if (!newTables.empty()) {
                sendWatched(connection_, watch_, renameText(names), StatementWatch::kLookAtShortTry);
                for (const auto& table : newTables) {
                    moved_.insert({table.type, table.name});
                    // The engine is not needed: the rows of a moved table are compared, not counted.
                    tables.push_back(table);
                }
            }
        }
    }

    // Where the drop stops: the tables go back into bolvexa, the views, routines and events it dropped are made again
    // from their kept definitions, and the copy goes again. Returns what could not be put back (empty where bolvexa is
    // as it was); the copy then holds it.
    std::optional<ErrorNote> takeBack() noexcept {
        ErrorNote left{NoteKind::dropPartWay,         copy, std::nullopt, std::nullopt, {}, false,
                       std::string(kDefinitionsTable)};
        try {
            if (!tables.empty()) {
                const std::vector<std::string> names = namesOf(tables);
                const Statement text =
                    filledStatement(sql::kRenameTables, {{marks::moves, movesOf(sql::kMoveBackTable, names, copy)}});
                sendWithShortWaits(connection_, watch_, {[text] { return text; }, [names] { return names; }, {}});
                tables.clear();
            }
        } catch (const std::exception&) {
            std::vector<std::string> names;
            for (const auto& table : tables) {
                names.push_back(shownFromServer(table.name));
            }
            left.tables = std::move(names);
        }
        std::vector<std::string> notMade;
        if (!dropped_.empty()) {
            try {
                // What the drop itself read from the server, held here, not what the copy holds by now: the copy
                // may have been written in between.
                std::vector<KeptDefinition> definitions = keeper_.kept();
                std::erase_if(definitions, [this](const KeptDefinition& definition) {
                    return std::none_of(dropped_.begin(), dropped_.end(), [&](const Found& found) {
                        return found.kind == definition.kind && fromWindows1250(found.name) == definition.name;
                    });
                });
                std::vector<KeptGrant> grants = keeper_.keptGrants();
                std::erase_if(grants, [&](const KeptGrant& grant) {
                    return std::none_of(definitions.begin(), definitions.end(), [&](const KeptDefinition& definition) {
                        return grant.name == definition.name && grant.kind == definition.kind + " GRANT";
                    });
                });
                MadeAgain made = makeDefinitionsAgain(connection_, std::move(definitions), std::move(grants));
                notMade = std::move(made.notMade);
                for (const auto& refused : made.refused) {
                    notMade.push_back(refused.kind + " " + refused.name);
                }
            } catch (const std::exception& error) {
                // None of them could be made again: the note names every one kept, with the cause.
                left.flag = true;
                notMade = {error.what()};
            }
            left.items = notMade;
        }
        if (left.tables || !left.items.empty()) {
            return left;
        }
        try {
            if (keeper_.tableMade()) {
                sendWatched(connection_, watch_,
                            filledStatement(sql::kDropCopyTable, {{marks::copy, quotedIdentifier(copy)},
                                                                  {marks::table, quotedIdentifier(kDefinitionsTable)}}),
                            StatementWatch::kLookAtShortTry);
                keeper_.tableDropped();
            }
            if (!copy.empty() && holdsNothing(connection_, copy)) {
                dropSideDatabase(connection_, watch_, copy);
                copy.clear();
            }
        } catch (const std::exception&) {
            // Only the tool's own copy, emptied, is left; the next run removes it.
        }
        return {};
    }

private:
    Statement renameText(const std::vector<std::string>& names) const {
        return filledStatement(sql::kRenameTables, {{marks::moves, movesOf(sql::kMoveTable, names, copy)}});
    }

    // What bolvexa holds. A server whose event scheduler is disabled shows no event, and DROP DATABASE would take its
    // events along unkept: refused in words before anything changes.
    std::vector<ResultRow> objectsLeft() {
        try {
            return connection_.select(statementText(sql::kObjectsLeft));
        } catch (const DatabaseError& error) {
            if (error.errorNumber() != ER_EVENTS_DB_ERROR) {
                throw;
            }
            ErrorValues values;
            values.mySql = connection_.isMySql();
            throw DatabaseError(ErrorKind::eventSchedulerDisabled, std::move(values), true, error.errorNumber());
        }
    }

    // bolvexa's own default character set and collation where they are others than the create run's; none where
    // they are the run's.
    std::optional<std::pair<std::string, std::string>> ownDefaults() {
        const auto defaults = connection_.select(statementText(sql::kDatabaseDefaults));
        if (defaults.empty()) {
            return std::nullopt;
        }
        std::string charset = defaults.front().at(0).value_or("");
        std::string collation = defaults.front().at(1).value_or("");
        if (charset == "latin2" && collation == "latin2_hungarian_ci") {
            return std::nullopt;
        }
        return std::make_pair(std::move(charset), std::move(collation));
    }

    // A table of the office's under the name of one of the tool's own tables in the copy (its mark, and the
    // definitions table where the drop keeps definitions) would meet that table there, and the move would fail
    // whole: refused in words, before anything of it changes.
    void refuseToolsNames(const std::vector<PresentTable>& newTables, bool newObjects) {
        for (const auto& table : newTables) {
            if (table.name == kMarkTable || (table.name == kDefinitionsTable &&
                                             (keeper_.tableMade() || newObjects || (copy.empty() && ownDefaults())))) {
                ErrorValues values;
                values.table = shownFromServer(table.name);
                throw DatabaseError(ErrorKind::toolsTableName, std::move(values), false);
            }
        }
    }

    Connection& connection_;
    StatementWatch& watch_;
    DefinitionKeeper keeper_;
    // What is no longer in bolvexa's way: the tables moved and the objects dropped.
    std::set<Found> moved_;
    std::set<Found> keptDefinitions_;
    std::vector<Found> dropped_;
};

// What the copy keeps once the tables are out of bolvexa: the tables with records, and the definitions.
KeptRecords keptAfterDrop(Connection& connection, StatementWatch& watch, Aside& aside) {
    if (aside.copy.empty()) {
        return {};
    }
    KeptRecords kept = keepOnlyRecords(connection, watch, aside.copy, aside.tables);
    if (aside.definitionsKept() && !aside.objects && kept.tables.empty() && !kept.notAllLookedAt()) {
        // Only bolvexa's own defaults were kept: with nothing to bring back they are not worth a copy.
        try {
            sendWatched(connection, watch,
                        filledStatement(sql::kDropCopyTable, {{marks::copy, quotedIdentifier(aside.copy)},
                                                              {marks::table, quotedIdentifier(kDefinitionsTable)}}),
                        StatementWatch::kLookAtShortTry);
            if (holdsNothing(connection, aside.copy)) {
                dropSideDatabase(connection, watch, aside.copy);
                return {};
            }
            return kept;
        } catch (const DatabaseError&) {
            // The copy is left as it is, its defaults named as kept.
        }
    }
    if (aside.definitionsKept()) {
        kept.database = aside.copy;
        kept.tables.emplace_back(kDefinitionsTable);
    }
    return kept;
}

} // namespace

KeptRecords dropDatabase(Connection& connection, bool discardRecords) {
    connection.openForAction();
    refuseUnsuitableServer(connection, "the drop");
    const RunLock lock(connection);
    if (!discardRecords) {
        // Dropped whole, a database's names need not be read; moved into a copy, each must be named.
        refuseNamesOutsideWindows1250(connection, "bolvexa");
    }
    StatementWatch watch(connection.settings(), connection.sessionId());
    removeLeftovers(connection, watch);
    const Statement drop = statementText(sql::kDropDatabase);
    const auto presentNames = [&connection] { return namesOf(presentTables(connection)); };
    if (discardRecords) {
        try {
            sendWithShortWaits(connection, watch, {[&] { return drop; }, presentNames, {}});
        } catch (const TableLockWait& wait) {
            throw lockWaitError(connection, heldTableName(wait));
        } catch (const DatabaseError& error) {
            if (error.errorNumber() != ER_DB_DROP_RMDIR) {
                throw;
            }
            throw folderError(connection, error,
                              connection.isMySql() ? ErrorKind::folderRefused : ErrorKind::folderLeft);
        }
        return {};
    }

    refuseWhatCannotMove(connection, presentTables(connection), MoveScope::wholeDatabase);
    refuseUnreadableRoutineGrants(connection);
    Aside aside(connection, watch);
    try {
        sendWithShortWaits(connection, watch,
                           {[&] {
                                aside.keepWhatIsLeft();
                                return drop;
                            },
                            presentNames,
                            {ER_TABLE_EXISTS_ERROR, ER_NO_SUCH_TABLE},
                            [&connection] { return routinesOf(connection); }});
    } catch (const DatabaseError& error) {
        if (error.errorNumber() == ER_DB_DROP_RMDIR && !connection.isMySql()) {
            // MariaDB removed the database but its folder: the tables are in the copy, which keeps what it would keep
            // after a drop that went through.
            DatabaseError left = folderError(connection, error, ErrorKind::folderLeft);
            const KeptRecords kept = keptAfterDrop(connection, watch, aside);
            if (!kept.empty()) {
                left = left.withNote(kept.note(kept.tables));
            }
            throw left;
        }
        // The cause first, then what the take-back left where: its own failure never replaces the cause. MySQL
        // refuses the drop whole where the folder holds a stray file: the tables moved aside go back, and bolvexa is
        // as it was.
        DatabaseError said = error.errorNumber() == ER_DB_DROP_RMDIR
                                 ? folderError(connection, error, ErrorKind::folderRefused)
                                 : explainedMoveError(connection, error);
        if (const auto* wait = dynamic_cast<const TableLockWait*>(&error)) {
            said = lockWaitError(connection, heldTableName(*wait), WaitPhase::drop, wait->kind());
        }
        if (connectionLost(error)) {
            // The server may have carried out the last statement before the connection went: only a new look tells.
            throw said.withNote(lookAgainAfterLoss(connection.settings(), aside.copy));
        }
        if (std::optional<ErrorNote> left = aside.takeBack()) {
            throw said.withNote(std::move(*left));
        }
        said = said.withUnchanged(true);
        if (!aside.copy.empty()) {
            said = said.withNote({NoteKind::dropCopyLeft, aside.copy, tablesHeld(connection, aside.copy), {}, {}});
        }
        throw said;
    }
    return keptAfterDrop(connection, watch, aside);
}

} // namespace bolvexa
