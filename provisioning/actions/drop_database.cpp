// The drop: the kept definitions of views, routines and events, the move of every table into a copy, the drop of the
// database, and the way back into bolvexa where it stops before the database is gone.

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

// The statement that shows how an object of a kept kind is made, and the column of its answer that holds it; the
// two after it hold its character_set_client and collation_connection. Views report no sql_mode (their text is kept
// in a form no mode changes), and only events a time zone (0: none). Last, the statement that drops it once it is
// kept.
struct ShownDefinition {
    std::string_view kind;
    std::string_view statement;
    std::size_t column;
    std::size_t sqlModeColumn;
    std::size_t timeZoneColumn;
    std::string_view drop;
};
const ShownDefinition kShownDefinitions[] = {
    {"VIEW", sql::kShowCreateView, 1, 0, 0, sql::kDropKeptView},
    {"PROCEDURE", sql::kShowCreateProcedure, 2, 1, 0, sql::kDropKeptProcedure},
    {"FUNCTION", sql::kShowCreateFunction, 2, 1, 0, sql::kDropKeptFunction},
    {"EVENT", sql::kShowCreateEvent, 3, 1, 2, sql::kDropKeptEvent},
};

const ShownDefinition* shownDefinition(std::string_view kind) {
    const auto found = std::find_if(std::begin(kShownDefinitions), std::end(kShownDefinitions),
                                    [&](const ShownDefinition& shown) { return shown.kind == kind; });
    return found == std::end(kShownDefinitions) ? nullptr : found;
}

// What the drop has put aside so far, and how it takes it back where the drop stops before the database is gone.
class Aside {
public:
    Aside(Connection& connection, StatementWatch& watch) : connection_(connection), watch_(watch) {}

    std::string copy;
    std::vector<PresentTable> tables; // moved into the copy
    bool definitions = false;         // the definitions table is in the copy
    bool objects = false;             // it holds the definition of a view, routine or event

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
                } else if (shownDefinition(found.kind) != nullptr) {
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
                keepDatabaseDefaults();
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
                    keepDefinition(found);
                    keptDefinitions_.insert(found);
                }
                sendWatched(
                    connection_, watch_,
                    filledStatement(shownDefinition(found.kind)->drop, {{marks::table, quotedIdentifier(found.name)}}),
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
                notMade = makeKeptDefinitions(connection_, copy, [this](std::string_view kind, std::string_view name) {
                    return std::any_of(dropped_.begin(), dropped_.end(), [&](const Found& found) {
                        return found.kind == kind && fromWindows1250(found.name) == name;
                    });
                });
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
            if (definitions) {
                sendWatched(connection_, watch_,
                            filledStatement(sql::kDropCopyTable, {{marks::copy, quotedIdentifier(copy)},
                                                                  {marks::table, quotedIdentifier(kDefinitionsTable)}}),
                            StatementWatch::kLookAtShortTry);
                definitions = false;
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

    // Keeps the object's definition in the copy's definitions table, which is made with the first of them: its text
    // in utf8mb4, the modes it was made under, and its bytes in its own character_set_client, read in that.
    void keepDefinition(const Found& found) {
        Connection& utf8 = definitionConnection();
        const ShownDefinition& shown = *shownDefinition(found.kind);
        // The name was read in Windows-1250; on this connection it is asked for in UTF-8.
        const std::string name = fromWindows1250(found.name);
        const Statement show = filledUtf8Statement(shown.statement, {{marks::table, quotedIdentifier(name)}});
        const ResultRow row = utf8.select(show).at(0);
        const auto column = [&](std::size_t at) -> std::optional<std::string> {
            return at == 0 ? std::nullopt : row.at(at);
        };
        const std::string charset = row.at(shown.column + 1).value_or("utf8mb4");
        const Literal results = utf8.quoteString(charset);
        utf8.execute(filledUtf8Statement(sql::kSetResultsCharacterSet, {{marks::charset, results}}));
        std::string bytes;
        try {
            bytes = utf8.select(show).at(0).at(shown.column).value_or("");
        } catch (...) {
            utf8.execute(
                filledUtf8Statement(sql::kSetResultsCharacterSet, {{marks::charset, quotedLiteral("utf8mb4")}}));
            throw;
        }
        utf8.execute(filledUtf8Statement(sql::kSetResultsCharacterSet, {{marks::charset, quotedLiteral("utf8mb4")}}));
        keepRow(found.kind, name, row.at(shown.column).value_or(""), column(shown.sqlModeColumn),
                column(shown.timeZoneColumn), charset, row.at(shown.column + 2), bytes);
        objects = true;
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
            if (table.name == kMarkTable ||
                (table.name == kDefinitionsTable && (definitions || newObjects || (copy.empty() && ownDefaults())))) {
                ErrorValues values;
                values.table = shownFromServer(table.name);
                throw DatabaseError(ErrorKind::toolsTableName, std::move(values), false);
            }
        }
    }

    // bolvexa's own default character set and collation, where they are others than the create run's: in a row of
    // their own kind, so that the restore makes bolvexa with them again.
    void keepDatabaseDefaults() {
        const auto own = ownDefaults();
        if (!own) {
            return;
        }
        const auto& [charset, collation] = *own;
        const std::string shown =
            definitionConnection().select(statementText(sql::kShowCreateDatabase)).at(0).at(1).value_or("");
        keepRow(std::string(sql::kKeptDatabaseKind), "bolvexa", shown, std::nullopt, std::nullopt, charset, collation,
                std::nullopt);
    }

    void keepRow(const std::string& kindOf, const std::string& name, const std::string& definition,
                 const std::optional<std::string>& sqlMode, const std::optional<std::string>& timeZone,
                 const std::optional<std::string>& charset, const std::optional<std::string>& collation,
                 const std::optional<std::string>& bytes) {
        if (!definitions) {
            sendWatched(
                connection_, watch_,
                filledStatement(sql::kCreateDefinitionsTable, {{marks::copy, quotedIdentifier(copy)},
                                                               {marks::table, quotedIdentifier(kDefinitionsTable)}}),
                StatementWatch::kLookAtShortTry);
            definitions = true;
            // The mark says that the table of that name is the drop's, not a table of the office's moved along.
            sendWatched(connection_, watch_,
                        filledStatement(sql::kMarkDefinitions, {{marks::database, quotedIdentifier(copy)},
                                                                {marks::table, quotedIdentifier(kMarkTable)}}),
                        StatementWatch::kLookAtShortTry);
        }
        Connection& utf8 = definitionConnection();
        const auto literalOrNull = [&](const std::optional<std::string>& value) {
            return value ? utf8.quoteString(*value) : nullLiteral();
        };
        const Literal kind = utf8.quoteString(kindOf);
        const Literal quotedName = utf8.quoteString(name);
        const Literal quotedDefinition = utf8.quoteString(definition);
        utf8.execute(filledUtf8Statement(
            sql::kKeepDefinition, {{marks::copy, quotedIdentifier(copy)},
                                   {marks::table, quotedIdentifier(kDefinitionsTable)},
                                   {marks::kind, kind},
                                   {marks::name, quotedName},
                                   {marks::definition, quotedDefinition},
                                   {marks::sqlMode, literalOrNull(sqlMode)},
                                   {marks::timeZone, literalOrNull(timeZone)},
                                   {marks::charset, literalOrNull(charset)},
                                   {marks::collation, literalOrNull(collation)},
                                   {marks::bytes, bytes ? binaryLiteral(literalOrNull(bytes)) : nullLiteral()}}));
    }

    Connection& definitionConnection() {
        if (!definitionConnection_) {
            definitionConnection_ = definitionsConnection(connection_);
        }
        return *definitionConnection_;
    }

    Connection& connection_;
    StatementWatch& watch_;
    // What is no longer in bolvexa's way: the tables moved and the objects dropped.
    std::set<Found> moved_;
    std::set<Found> keptDefinitions_;
    std::vector<Found> dropped_;
    std::unique_ptr<Connection> definitionConnection_;
};

Literal literal(Connection& connection, std::string_view bytes) {
    return connection.quoteString(bytes);
}

// A definition a drop kept: kind, name (UTF-8) and the statement that makes it again; since the modes are kept, also
// the modes it was made under and the statement's bytes in its character_set_client (none in an older copy).
struct Definition {
    std::string kind;
    std::string name;
    std::string text;
    std::optional<std::string> sqlMode;
    std::optional<std::string> timeZone;
    std::optional<std::string> characterSet;
    std::optional<std::string> collation;
    std::optional<std::string> bytes;
};

std::vector<Definition> keptDefinitions(Connection& utf8, const std::string& copy, bool modesKept) {
    std::vector<Definition> definitions;
    for (const auto& row : utf8.select(filledUtf8Statement(
             modesKept ? sql::kKeptDefinitionsWithModes : sql::kKeptDefinitions,
             {{marks::copy, quotedIdentifier(copy)}, {marks::table, quotedIdentifier(kDefinitionsTable)}}))) {
        Definition& definition =
            definitions.emplace_back(row.at(0).value_or(""), row.at(1).value_or(""), row.at(2).value_or(""));
        if (modesKept && row.at(5) && row.at(7)) {
            definition.sqlMode = row.at(3);
            definition.timeZone = row.at(4);
            definition.characterSet = row.at(5);
            definition.collation = row.at(6);
            definition.bytes = row.at(7);
        }
    }
    return definitions;
}

// Makes the kept definitions again in bolvexa, each under the modes it was made under and sent in its own character
// set, the session going back to the tool's own modes after each. A view on another view can only be made after
// it: what could not be made is tried again, round after round, until a round makes nothing more. Returns what was
// not made, with the server's reason.
std::vector<std::string> makeAgain(Connection& utf8, std::vector<Definition> pending) {
    utf8.execute(statementText(sql::kUseDatabase));
    const ResultRow own = utf8.select(statementText(sql::kDefinitionSession)).at(0);
    const auto session = [&](const Definition& definition) {
        return filledStatement(
            sql::kSetDefinitionSession,
            {{marks::sqlMode, literal(utf8, definition.sqlMode.value_or(own.at(0).value_or("")))},
             {marks::timeZone, literal(utf8, definition.timeZone.value_or(own.at(1).value_or("")))},
             {marks::charset, literal(utf8, definition.characterSet.value_or(own.at(2).value_or("")))},
             {marks::collation, literal(utf8, definition.collation.value_or(own.at(3).value_or("")))}});
    };
    const Statement ownSession = session({});
    // The definitions are the one text sent that is not the tool's own: the server wrote them, and they go back as
    // they were kept, so they become statements by a way of their own.
    const auto make = [&](const Definition& definition) {
        if (!definition.bytes) {
            utf8.execute(keptDefinitionStatement(definition.text));
            return;
        }
        utf8.execute(session(definition));
        try {
            utf8.execute(keptDefinitionStatement(*definition.bytes));
        } catch (const DatabaseError&) {
            utf8.execute(ownSession);
            throw;
        }
        utf8.execute(ownSession);
    };
    for (;;) {
        std::vector<Definition> notYet;
        std::vector<std::string> reasons;
        for (const auto& definition : pending) {
            try {
                make(definition);
            } catch (const DatabaseError& error) {
                notYet.push_back(definition);
                reasons.push_back(definition.kind + " " + harmless(definition.name) + " (" + error.what() + ")");
            }
        }
        if (notYet.empty() || notYet.size() == pending.size()) {
            return reasons;
        }
        pending = std::move(notYet);
    }
}

// What the copy keeps once the tables are out of bolvexa: the tables with records, and the definitions.
KeptRecords keptAfterDrop(Connection& connection, StatementWatch& watch, Aside& aside) {
    if (aside.copy.empty()) {
        return {};
    }
    KeptRecords kept = keepOnlyRecords(connection, watch, aside.copy, aside.tables);
    if (aside.definitions && !aside.objects && kept.tables.empty() && !kept.notAllLookedAt()) {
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
    if (aside.definitions) {
        kept.database = aside.copy;
        kept.tables.emplace_back(kDefinitionsTable);
    }
    return kept;
}

} // namespace

std::unique_ptr<Connection> definitionsConnection(const Connection& connection) {
    ConnectionSettings settings = connection.settings();
    settings.characterSet = "utf8mb4";
    auto utf8 = std::make_unique<Connection>(std::move(settings));
    wipe(settings.password);
    return utf8;
}

bool definitionsKeepModes(Connection& connection, const std::string& copy) {
    return connection
               .select(filledStatement(sql::kDefinitionsKeepModes,
                                       {{marks::name, connection.quoteString(copy)},
                                        {marks::tableName, connection.quoteString(kDefinitionsTable)}}))
               .at(0)
               .at(0)
               .value_or("0") != "0";
}

std::vector<std::string> makeKeptDefinitions(Connection& connection, const std::string& copy,
                                             const std::function<bool(std::string_view, std::string_view)>& only) {
    const bool modesKept = definitionsKeepModes(connection, copy);
    const auto utf8 = definitionsConnection(connection);
    std::vector<Definition> definitions = keptDefinitions(*utf8, copy, modesKept);
    if (only) {
        std::erase_if(definitions,
                      [&](const Definition& definition) { return !only(definition.kind, definition.name); });
    }
    return makeAgain(*utf8, std::move(definitions));
}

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
