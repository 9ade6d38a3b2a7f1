#include "provisioning/existing_data.h"

#include "provisioning/create_run.h"
#include "provisioning/statement_texts.h"
#include "provisioning/wait_explanation.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <mysqld_error.h>
#include <set>
#include <stdexcept>

namespace bolvexa {
namespace {

bool isPlainIdentifier(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

void replaceAll(std::string& text, std::string_view mark, std::string_view value) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
    }
}

// A statement text with its {table}, {copy} and {schema} marks replaced; only plain identifiers are ever put in.
std::string withNames(std::string_view text, std::string_view table, std::string_view copy = {},
                      std::string_view schema = {}) {
    for (const auto name : {table, copy, schema}) {
        if (!name.empty() && !isPlainIdentifier(name)) {
            throw std::logic_error("not a plain identifier: " + std::string(name));
        }
    }
    std::string filled(text);
    replaceAll(filled, "{table}", table);
    replaceAll(filled, "{copy}", copy);
    replaceAll(filled, "{schema}", schema);
    return filled;
}

std::string sent(std::string_view text, std::string_view table, std::string_view copy = {},
                 std::string_view schema = {}) {
    return statementText(withNames(text, table, copy, schema));
}

std::string sentWithLimit(std::string_view text, std::string_view schema, std::string_view table, std::size_t limit) {
    std::string filled = withNames(text, table, {}, schema);
    replaceAll(filled, "{limit}", std::to_string(limit));
    return statementText(filled);
}

// Runs a statement on one of bolvexa's tables; a wait for it cut off by the session's lock wait names the table.
template <typename Action> auto onTable(const std::string& table, Action action) {
    try {
        return action();
    } catch (const DatabaseError& error) {
        if (error.errorNumber() != ER_LOCK_WAIT_TIMEOUT) {
            throw;
        }
        throw TableLockWait(error, table);
    }
}

// A catalogue statement that names its table first, rewritten for the session's temporary demo table.
std::string forDemoTable(std::string_view text, std::string_view table, bool definition) {
    std::string filled(text);
    const std::string mention = "`" + std::string(table) + "`";
    const std::size_t at = filled.find(mention);
    if (at == std::string::npos) {
        throw std::logic_error("the statement text does not name its table " + mention);
    }
    filled.replace(at, mention.size(), "`bolvexa`.`demo#" + std::string(table) + "`");
    if (definition) {
        const std::size_t create = filled.find("CREATE TABLE");
        if (create == std::string::npos) {
            throw std::logic_error("the definition of " + std::string(table) + " is no CREATE TABLE");
        }
        filled.insert(create + std::string_view("CREATE ").size(), "TEMPORARY ");
    }
    return statementText(filled);
}

// The table's name as a drop statement of the clearing writes it.
std::string droppedTable(std::string_view drop) {
    const std::size_t start = drop.find('`');
    const std::size_t end = drop.find('`', start + 1);
    return std::string(drop.substr(start + 1, end - start - 1));
}

// The demo rows the create run puts into the table, as the server returns them; none for a table the run leaves
// empty or does not make. Made in a temporary table of the session (bolvexa must exist).
std::vector<ResultRow> demoRows(Connection& connection, std::string_view table) {
    const auto steps = sql::tableSteps();
    const auto step = std::find_if(steps.begin(), steps.end(), [&](const auto& s) { return s.table == table; });
    if (step == steps.end() || step->seed.empty()) {
        return {};
    }
    const std::string name(table);
    connection.execute(forDemoTable(step->definition, name, true));
    std::vector<ResultRow> demo;
    try {
        connection.execute(forDemoTable(step->seed, name, false));
        demo = connection.select(sent(sql::kDemoRows, name));
    } catch (...) {
        connection.execute(sent(sql::kDropDemoRows, name));
        throw;
    }
    connection.execute(sent(sql::kDropDemoRows, name));
    return demo;
}

bool keepsRowCount(std::string_view engine) {
    return engine == "MyISAM" || engine == "Aria";
}

// Beyond this many rows of its own, a table whose engine counts row by row is only said to hold "more than".
constexpr std::size_t kCountedRows = 1000;

// The rows of a table other than the demo rows: each demo row, found unchanged among the first rows, is taken once.
// Reads at most one row more than the demo rows; with count, also the row count where the engine keeps it, or a
// count that stops after a bound.
ExistingData::Table ownRows(Connection& connection, std::string_view schema, const PresentTable& table, bool count) {
    ExistingData::Table own{table.name, 0, false};
    if (table.type == "SEQUENCE") {
        own.rows = 1;
        return own;
    }
    const std::vector<ResultRow> demo = demoRows(connection, table.name);
    const std::vector<ResultRow> first = onTable(table.name, [&] {
        return connection.select(sentWithLimit(sql::kFirstRows, schema, table.name, demo.size() + 1));
    });
    std::multiset<ResultRow> unmatched(demo.begin(), demo.end());
    std::size_t matched = 0;
    for (const auto& row : first) {
        const auto match = unmatched.find(row);
        if (match != unmatched.end()) {
            unmatched.erase(match);
            ++matched;
        }
    }
    own.rows = first.size() - matched;
    if (own.rows == 0 || first.size() <= demo.size() || !count) {
        return own; // none, or the whole table was read
    }
    std::size_t total = 0;
    if (keepsRowCount(table.engine)) {
        total = std::stoul(connection.select(sent(sql::kCountRows, table.name, {}, schema)).at(0).at(0).value_or("0"));
    } else {
        const std::size_t bound = kCountedRows + demo.size() + 1;
        total = std::stoul(
            connection.select(sentWithLimit(sql::kCountRowsUpTo, schema, table.name, bound)).at(0).at(0).value_or("0"));
        if (total >= bound) {
            own.rows = kCountedRows;
            own.moreThan = true;
            return own;
        }
    }
    if (matched == demo.size() || total == first.size()) {
        own.rows = total - matched;
    } else {
        // A demo row may stand further on; at least the rows beyond the demo rows are the application's own.
        own.rows = total - demo.size() - 1;
        own.moreThan = true;
    }
    return own;
}

bool contains(const std::vector<PresentTable>& tables, std::string_view name) {
    return std::any_of(tables.begin(), tables.end(), [&](const auto& table) { return table.name == name; });
}

// The tables a move takes: every table and sequence of the scope (system-versioned tables included), not views and
// not the session's own temporary tables.
std::vector<PresentTable> movable(const std::vector<PresentTable>& present, MoveScope scope) {
    std::vector<PresentTable> tables;
    for (const auto& table : scope == MoveScope::clearingNames ? clearingTables(present) : present) {
        if (table.type != "VIEW" && table.type != "TEMPORARY") {
            tables.push_back(table);
        }
    }
    return tables;
}

std::string copyNamed(std::string_view base, int number) {
    return number < 2 ? std::string(base) : std::string(base) + "_" + std::to_string(number);
}

// The copy's name without its _2, _3 ... ending, if it has one.
std::string baseOfCopyName(const std::string& name) {
    const std::size_t stamp = std::string_view("bolvexa_mentes_YYYYMMDD_HHMM").size();
    return name.size() > stamp ? name.substr(0, stamp) : name;
}

// Creates the copy under the name, or the next free one where a database or a file of that name is in the way.
// Sends one statement of the move under the watch: a wait for a backup lock, which the copy's CREATE DATABASE and
// the move meet as a bare lock wait or a statement bound, is ended there and said as what it is.
void executeWatched(Connection& connection, StatementWatch& watch, const std::string& text) {
    watch.begin();
    try {
        connection.execute(text);
    } catch (const DatabaseError&) {
        watch.end();
        if (watch.sawBackupLock()) {
            throw backupLockError(connection);
        }
        throw;
    }
    watch.end();
}

std::string createCopy(Connection& connection, StatementWatch& watch, const std::string& name) {
    const std::string base = baseOfCopyName(name);
    int number = name.size() > base.size() ? std::stoi(name.substr(base.size() + 1)) : 1;
    for (int tries = 0;; ++tries, ++number) {
        const std::string candidate = copyNamed(base, number);
        try {
            executeWatched(connection, watch, sent(sql::kCreateCopyDatabase, {}, candidate));
            return candidate;
        } catch (const DatabaseError& error) {
            if (error.errorNumber() != ER_DB_CREATE_EXISTS || tries >= 100) {
                throw;
            }
        }
    }
}

// The first of the tables that another session holds, tried on a short connection of its own with a lock wait of
// one second each; empty where none is held any more or the server cannot be asked.
std::string heldTable(const ConnectionSettings& settings, const std::vector<PresentTable>& tables) {
    try {
        Connection probe(settings);
        probe.execute(statementText(sql::kShortLockWait));
        for (const auto& table : tables) {
            try {
                probe.execute(sent(sql::kTryTable, table.name));
                probe.execute(statementText(sql::kUnlockTables));
            } catch (const DatabaseError& error) {
                if (error.errorNumber() == ER_LOCK_WAIT_TIMEOUT) {
                    return table.name;
                }
            }
        }
    } catch (const std::exception&) {
    }
    return {};
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

} // namespace

std::size_t ExistingData::rows() const noexcept {
    std::size_t total = 0;
    for (const auto& table : tables) {
        total += table.rows;
    }
    return total;
}

bool ExistingData::moreThan() const noexcept {
    return std::any_of(tables.begin(), tables.end(), [](const auto& table) { return table.moreThan; });
}

std::vector<PresentTable> presentTables(Connection& connection) {
    std::vector<PresentTable> present;
    for (const auto& row : connection.select(statementText(sql::kExistingTables))) {
        present.push_back({row.at(0).value_or(""), row.at(1).value_or(""), row.at(2).value_or("")});
    }
    return present;
}

std::vector<PresentTable> clearingTables(const std::vector<PresentTable>& present) {
    std::vector<PresentTable> tables;
    for (const auto drop : sql::clearingDrops()) {
        const std::string name = droppedTable(drop);
        const auto table = std::find_if(present.begin(), present.end(), [&](const auto& t) { return t.name == name; });
        if (table != present.end() && !contains(tables, name)) {
            tables.push_back(*table);
        }
    }
    return tables;
}

ExistingData lookAtExistingData(Connection& connection) {
    ExistingData data;
    for (const auto& table : movable(presentTables(connection), MoveScope::clearingNames)) {
        ExistingData::Table own = ownRows(connection, "bolvexa", table, true);
        if (own.rows > 0) {
            data.tables.push_back(std::move(own));
        }
    }
    return data;
}

std::string freeCopyName(Connection& connection) {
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
    const std::string base = "bolvexa_mentes_" + std::string(stamp);
    std::string name = base;
    for (int number = 2; inTheWay(name); ++number) {
        name = copyNamed(base, number);
    }
    return name;
}

void refuseWhatCannotMove(Connection& connection, const std::vector<PresentTable>& present, MoveScope scope) {
    const std::vector<PresentTable> moved = movable(present, scope);
    if (scope == MoveScope::clearingNames) {
        for (const auto& table : clearingTables(present)) {
            if (table.type == "VIEW") {
                throw DatabaseError("The database bolvexa holds a view named " + table.name +
                                    " where the create run makes a table: the run would write its demo rows through "
                                    "it into the table behind it. Nothing was changed. Drop the view (DROP VIEW "
                                    "bolvexa." +
                                    table.name + ") or rename it, then run again");
            }
        }
    }
    if (moved.empty()) {
        return;
    }
    for (const auto& row : connection.select(statementText(sql::kTriggers))) {
        const std::string table = row.at(1).value_or("");
        if (contains(moved, table)) {
            const std::string trigger = row.at(0).value_or("");
            throw DatabaseError("The table " + table + " of the database bolvexa has the trigger " + trigger +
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
            throw DatabaseError("The table " + schema + "." + from + " refers to the table " + to +
                                " of the database bolvexa with the foreign key " + row.at(2).value_or("") +
                                ", and stays where it is while " + to +
                                " is moved into another database to keep its records. Nothing was changed. Drop the "
                                "foreign key (ALTER TABLE " +
                                schema + "." + from + " DROP FOREIGN KEY " + row.at(2).value_or("") +
                                "), then run again");
        }
    }
}

KeptRecords moveAside(Connection& connection, MoveScope scope, const std::string& copyName) {
    const std::vector<PresentTable> present = presentTables(connection);
    refuseWhatCannotMove(connection, present, scope);
    const std::vector<PresentTable> moved = movable(present, scope);
    if (moved.empty()) {
        return {};
    }
    KeptRecords kept;
    StatementWatch watch(connection.settings(), connection.sessionId());
    kept.database = createCopy(connection, watch, copyName.empty() ? freeCopyName(connection) : copyName);
    std::string moves;
    for (const auto& table : moved) {
        moves += (moves.empty() ? "" : ", ") + withNames(sql::kMoveOneTable, table.name, kept.database);
    }
    std::string move(sql::kMoveTablesToCopy);
    replaceAll(move, "{moves}", moves);
    try {
        executeWatched(connection, watch, statementText(move));
    } catch (const DatabaseError& error) {
        if (watch.sawBackupLock()) {
            // Dropping the empty copy would wait for the same lock.
            throw DatabaseError(std::string(error.what()) + ". The database " + kept.database +
                                    " made for the copy is left empty; drop it once the backup has ended",
                                error.errorNumber());
        }
        // All or nothing: the copy is still empty. Where it is not, it is left as it stands.
        try {
            if (connection.select(sent(sql::kTablesOfCopy, {}, kept.database)).at(0).at(0) == "0") {
                connection.execute(sent(sql::kDropCopyDatabase, {}, kept.database));
            }
        } catch (const std::exception&) {
        }
        if (error.errorNumber() == ER_STATEMENT_TIMEOUT || error.errorNumber() == ER_LOCK_WAIT_TIMEOUT) {
            throw TableLockWait(DatabaseError(error.what(), ER_LOCK_WAIT_TIMEOUT),
                                heldTable(connection.settings(), moved));
        }
        throw;
    }
    // No session can write to the moved tables any more: what they hold now is what is kept.
    try {
        for (const auto& table : moved) {
            // A sequence, or a table that keeps a history of its rows, is a record whatever it holds.
            if (table.type != "BASE TABLE" || ownRows(connection, kept.database, table, false).rows > 0) {
                kept.tables.push_back(table.name);
                continue;
            }
            try {
                connection.execute(sent(sql::kDropCopyTable, table.name, kept.database));
            } catch (const DatabaseError&) {
                kept.tables.push_back(table.name); // a kept table's foreign key points at it
            }
        }
        if (kept.tables.empty() && connection.select(sent(sql::kTablesOfCopy, {}, kept.database)).at(0).at(0) == "0") {
            connection.execute(sent(sql::kDropCopyDatabase, {}, kept.database));
            return {};
        }
    } catch (const DatabaseError& error) {
        throw DatabaseError(std::string(error.what()) + ". The tables moved out of bolvexa (" + joined([&] {
                                std::vector<std::string> names;
                                for (const auto& table : moved) {
                                    names.push_back(table.name);
                                }
                                return names;
                            }()) +
                                ") are in the database " + kept.database + "; nothing of them was lost",
                            error.errorNumber());
    }
    return kept;
}

} // namespace bolvexa
