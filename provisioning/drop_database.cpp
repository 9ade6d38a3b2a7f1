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
#include <filesystem>
#include <memory>
#include <mysqld_error.h>
#include <set>

namespace bolvexa {
namespace {

// The server dropped every table but could not remove the database's folder: a file it does not know as a table's
// is left in it, such as the backup a repair of a MyISAM table leaves.
DatabaseError leftFolderError(Connection& connection, const DatabaseError& error, const KeptRecords& kept) {
    std::vector<std::string> files;
    try {
        const std::filesystem::path folder =
            std::filesystem::path(connection.select(statementText(sql::kDataDirectory)).at(0).at(0).value_or("")) /
            "bolvexa";
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            files.push_back(entry.path().filename().string());
        }
    } catch (const std::exception&) {
    }
    std::sort(files.begin(), files.end());
    std::string named;
    for (const auto& file : files) {
        named += (named.empty() ? "" : ", ") + fromWindows1250(file);
    }
    std::string message = "The tables of the database bolvexa were dropped, but the server left the database's folder "
                          "behind: it holds ";
    message +=
        named.empty()
            ? std::string("a file that belongs to no table (such as the .BAK file a repair leaves)")
            : (files.size() == 1 ? "a file that belongs to no table: " : "files that belong to no table: ") + named;
    message += ", so bolvexa is still listed as a database";
    if (!kept.empty()) {
        message += ". The tables with records were moved into the database " + kept.database + " first (" + [&] {
            std::string tables;
            for (const auto& table : kept.tables) {
                tables += (tables.empty() ? "" : ", ") + table;
            }
            return tables;
        }() + ")";
    }
    message += ". Remove the file from the folder bolvexa in the server's data directory and drop again (the server "
               "said: " +
               std::string(error.what()) + ")";
    return DatabaseError(message, error.errorNumber());
}

// An object of bolvexa as the drop's look finds it: its kind (the information schema's TABLE_TYPE, ROUTINE_TYPE, or
// EVENT) and name.
struct Found {
    std::string kind;
    std::string name;
    bool operator<(const Found& other) const { return std::tie(kind, name) < std::tie(other.kind, other.name); }
};

bool movesWithTables(std::string_view kind) {
    return kind == "BASE TABLE" || kind == "SEQUENCE" || kind == "SYSTEM VERSIONED";
}

// The statement that shows how an object of a kept kind is made, and the column of its answer that holds it.
struct ShownDefinition {
    std::string_view kind;
    std::string_view statement;
    std::size_t column;
};
const ShownDefinition kShownDefinitions[] = {
    {"VIEW", sql::kShowCreateView, 1},
    {"PROCEDURE", sql::kShowCreateProcedure, 2},
    {"FUNCTION", sql::kShowCreateFunction, 2},
    {"EVENT", sql::kShowCreateEvent, 3},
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

    // Looks at what bolvexa holds and puts aside whatever is not aside yet: tables into the copy in one RENAME, the
    // definitions of views, routines and events into the copy's definitions table. Runs until a look finds nothing
    // new. Sent with the session's lock wait as it stands (a second, while the drop is tried).
    void keepWhatIsLeft() {
        for (int round = 0;; ++round) {
            std::vector<std::string> newTables;
            std::vector<Found> newDefinitions;
            std::vector<Found> objects;
            for (const auto& row : connection_.select(statementText(sql::kObjectsLeft))) {
                Found found{row.at(0).value_or(""), row.at(1).value_or("")};
                objects.push_back(found);
                if (found.kind == "TEMPORARY" || kept_.contains(found)) {
                    continue;
                }
                if (movesWithTables(found.kind)) {
                    newTables.push_back(found.name);
                } else if (shownDefinition(found.kind) != nullptr) {
                    newDefinitions.push_back(found);
                } else {
                    throw DatabaseError("The database bolvexa holds " + shownFromServer(found.kind) + " " +
                                        shownFromServer(found.name) +
                                        ", which the drop can neither move nor keep as its definition. Nothing was "
                                        "changed. Save and drop it, then drop again");
                }
            }
            if (newTables.empty() && newDefinitions.empty()) {
                return;
            }
            if (round >= 3) {
                throw DatabaseError("Another session keeps making tables or other objects in the database bolvexa "
                                    "while the drop puts them aside");
            }
            if (copy.empty()) {
                copy = createSideDatabase(connection_, watch_, freeCopyName(connection_), kCopyPrefix);
            }
            if (!newTables.empty()) {
                sendWatched(
                    connection_, watch_,
                    filledStatement(sql::kRenameTables, {{"{moves}", movesOf(sql::kMoveTable, newTables, copy)}}),
                    StatementWatch::kLookAtShortTry);
                for (const auto& name : newTables) {
                    const auto found = std::find_if(objects.begin(), objects.end(),
                                                    [&](const Found& object) { return object.name == name; });
                    kept_.insert(*found);
                    // The engine is not needed: the rows of a moved table are compared, not counted.
                    tables.push_back({name, found->kind, ""});
                }
            }
            for (const auto& found : newDefinitions) {
                keepDefinition(found);
                kept_.insert(found);
            }
        }
    }

    // Where the drop stops: the tables go back into bolvexa and the copy goes again. Returns false where that could
    // not be done; the copy then holds what it holds.
    bool takeBack() noexcept {
        try {
            if (!tables.empty()) {
                std::vector<std::string> names;
                for (const auto& table : tables) {
                    names.push_back(table.name);
                }
                const std::string text =
                    filledStatement(sql::kRenameTables, {{"{moves}", movesOf(sql::kMoveBackTable, names, copy)}});
                sendWithShortWaits(connection_, watch_, {[text] { return text; }, [names] { return names; }, {}});
                tables.clear();
            }
            if (!copy.empty()) {
                if (definitions) {
                    sendWatched(
                        connection_, watch_,
                        filledStatement(sql::kDropCopyTable, {{"{copy}", quotedIdentifier(copy)},
                                                              {"{table}", quotedIdentifier(kDefinitionsTable)}}),
                        StatementWatch::kLookAtShortTry);
                    definitions = false;
                }
                if (holdsNothing(connection_, copy)) {
                    dropSideDatabase(connection_, watch_, copy);
                    copy.clear();
                }
            }
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

private:
    // Keeps the object's definition in the copy's definitions table, which is made with the first of them.
    void keepDefinition(const Found& found) {
        if (!definitionConnection_) {
            definitionConnection_ = definitionsConnection(connection_);
        }
        Connection& utf8 = *definitionConnection_;
        const ShownDefinition& shown = *shownDefinition(found.kind);
        // The name was read in Windows-1250; on this connection it is asked for in UTF-8.
        const std::string name = fromWindows1250(found.name);
        const auto rows = utf8.select(filledUtf8Statement(shown.statement, {{"{table}", quotedIdentifier(name)}}));
        const std::string definition = rows.at(0).at(shown.column).value_or("");
        if (!definitions) {
            sendWatched(
                connection_, watch_,
                filledStatement(sql::kCreateDefinitionsTable,
                                {{"{copy}", quotedIdentifier(copy)}, {"{table}", quotedIdentifier(kDefinitionsTable)}}),
                StatementWatch::kLookAtShortTry);
            definitions = true;
            kept_.insert({"table", std::string(kDefinitionsTable)});
            // The mark says that the table of that name is the drop's, not a table of the office's moved along.
            sendWatched(connection_, watch_,
                        filledStatement(sql::kMarkDefinitions, {{"{database}", quotedIdentifier(copy)},
                                                                {"{table}", quotedIdentifier(kMarkTable)}}),
                        StatementWatch::kLookAtShortTry);
        }
        const Secret kind = utf8.quoteString(found.kind);
        const Secret quotedName = utf8.quoteString(name);
        const Secret quotedDefinition = utf8.quoteString(definition);
        utf8.execute(filledUtf8Statement(sql::kKeepDefinition, {{"{copy}", quotedIdentifier(copy)},
                                                                {"{table}", quotedIdentifier(kDefinitionsTable)},
                                                                {"{kind}", kind.view()},
                                                                {"{name}", quotedName.view()},
                                                                {"{definition}", quotedDefinition.view()}}));
    }

    Connection& connection_;
    StatementWatch& watch_;
    std::set<Found> kept_;
    std::unique_ptr<Connection> definitionConnection_;
};

} // namespace

std::unique_ptr<Connection> definitionsConnection(const Connection& connection) {
    ConnectionSettings settings = connection.settings();
    settings.characterSet = "utf8mb4";
    auto utf8 = std::make_unique<Connection>(std::move(settings));
    wipe(settings.password);
    return utf8;
}

KeptRecords dropDatabase(Connection& connection, bool discardRecords) {
    connection.openForAction();
    refuseUnsuitableServer(connection, "the drop");
    const RunLock lock(connection);
    StatementWatch watch(connection.settings(), connection.sessionId());
    removeLeftovers(connection, watch);
    const std::string drop = statementText(sql::kDropDatabase);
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
            throw leftFolderError(connection, error, {});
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
                            {ER_TABLE_EXISTS_ERROR, ER_NO_SUCH_TABLE}});
    } catch (const DatabaseError& error) {
        if (error.errorNumber() == ER_DB_DROP_RMDIR) {
            throw leftFolderError(connection, error, KeptRecords{aside.copy, {}});
        }
        const bool tookBack = aside.takeBack();
        std::string message = std::string(error.what());
        if (const auto* wait = dynamic_cast<const TableLockWait*>(&error)) {
            message = lockWaitError(connection, heldTableName(*wait)).what();
        }
        throw DatabaseError(message + (tookBack ? ". The database bolvexa was not changed"
                                                : ". The tables of bolvexa are in the database " + aside.copy +
                                                      ", nothing of them lost; the next drop or create run finds "
                                                      "them there"),
                            error.errorNumber());
    }
    if (aside.copy.empty()) {
        return {};
    }
    KeptRecords kept = keepOnlyRecords(connection, watch, aside.copy, aside.tables);
    if (aside.definitions) {
        kept.database = aside.copy;
        kept.tables.emplace_back(kDefinitionsTable);
    }
    return kept;
}

} // namespace bolvexa
