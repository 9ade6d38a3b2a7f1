// The look at an earlier installation's records: which tables a create run clears, which of their rows are the
// office's own rather than demo rows, and which tables a copy keeps.

#include "provisioning/move/earlier_records.h"

#include "provisioning/bytes/windows1250.h"
#include "provisioning/guards/short_lock_waits.h"
#include "provisioning/move/lost_connection.h"
#include "provisioning/move/reference_database.h"
#include "provisioning/move/side_databases.h"
#include "provisioning/texts/sanitiser.h"
#include "provisioning/texts/sql_text.h"
#include "provisioning/texts/statement_texts.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <mysqld_error.h>
#include <optional>
#include <set>
#include <stdexcept>

namespace bolvexa {
namespace {

// A statement on a table of bolvexa or of a copy; {schema} and {table} are filled in with the names quoted, and
// {limit}, where the text has it, with the bound on rows.
Statement onNamed(std::string_view text, std::string_view schema, std::string_view table,
                  std::optional<std::size_t> limit = std::nullopt) {
    if (limit) {
        return filledStatement(text, {{marks::schema, quotedIdentifier(schema)},
                                      {marks::table, quotedIdentifier(table)},
                                      {marks::limit, *limit}});
    }
    return filledStatement(text, {{marks::schema, quotedIdentifier(schema)}, {marks::table, quotedIdentifier(table)}});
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

// The table's name as a drop statement of the clearing writes it.
std::string droppedTable(std::string_view drop) {
    return backtickedNames(drop).at(0).name;
}

// A table as the create run makes it, with its demo rows: made as a temporary reference table of the session in
// the database looked at (bolvexa, or a copy), dropped again once read. Nothing for a table the run leaves empty or
// does not make.
struct DemoTable {
    std::vector<ResultRow> rows;
    std::vector<ResultRow> columns; // as kColumnsOf lists them
};

DemoTable demoTable(Connection& connection, const ReferenceTables& reference, std::string_view schema,
                    std::string_view table) {
    const auto steps = sql::tableSteps();
    const auto step = std::find_if(steps.begin(), steps.end(), [&](const auto& s) { return s.table == table; });
    if (step == steps.end() || step->seed.empty()) {
        return {};
    }
    const std::string name(table);
    const std::string temporary = "demo#" + name;
    const std::string database(schema);
    const Statement drop = filledStatement(
        sql::kDropDemoRows, {{marks::schema, quotedIdentifier(schema)}, {marks::table, quotedIdentifier(temporary)}});
    connection.execute(reference.forReference(step->definition, name, temporary, true, database));
    DemoTable made;
    try {
        connection.execute(reference.forReference(step->seed, name, temporary, false, database));
        made.rows = connection.select(filledStatement(
            sql::kDemoRows, {{marks::schema, quotedIdentifier(schema)}, {marks::table, quotedIdentifier(temporary)}}));
        made.columns = connection.select(onNamed(sql::kColumnsOf, schema, temporary));
    } catch (...) {
        // The cause of the failure stands: a reference table that cannot be dropped goes with the reference tables.
        try {
            connection.execute(drop);
        } catch (const std::exception&) {
        }
        throw;
    }
    connection.execute(drop);
    return made;
}

// Whether a table's columns are the reference's: the same columns with the same definitions. The privileges the login
// holds on them (the eighth field) are no part of a column's definition, and the reference's Extra (the seventh) is
// read as a stored table of its definition shows it.
bool sameColumns(const ReferenceTables& reference, const std::vector<ResultRow>& demo,
                 const std::vector<ResultRow>& table) {
    constexpr std::size_t kType = 1;
    constexpr std::size_t kDefault = 5;
    constexpr std::size_t kExtra = 6;
    constexpr std::size_t kPrivileges = 7;
    if (demo.size() != table.size()) {
        return false;
    }
    for (std::size_t row = 0; row < demo.size(); ++row) {
        if (demo[row].size() != table[row].size()) {
            return false;
        }
        for (std::size_t field = 0; field < demo[row].size(); ++field) {
            if (field == kExtra) {
                if (reference.referenceExtra(demo[row][field], demo[row].at(kDefault), demo[row].at(kType)) !=
                    table[row][field].value_or("")) {
                    return false;
                }
            } else if (field != kPrivileges && demo[row][field] != table[row][field]) {
                return false;
            }
        }
    }
    return true;
}

bool keepsRowCount(std::string_view engine) {
    return engine == "MyISAM" || engine == "Aria";
}

// The rows of a table other than the demo rows: each demo row, found unchanged among the first rows, is taken once.
// Reads at most one row more than the demo rows; with count, also the row count where the engine keeps it, or a
// count that stops after a bound. A catalogue table whose columns are not the run's own (a column added, invisible
// ones included, or one defined otherwise) has no demo rows: every row of it is the office's.
ExistingData::Table ownRows(Connection& connection, const ReferenceTables& reference, std::string_view schema,
                            const PresentTable& table, bool count) {
    ExistingData::Table own{table.name, 0, false};
    if (table.type == "SEQUENCE") {
        own.rows = 1;
        return own;
    }
    DemoTable demo = demoTable(connection, reference, schema, table.name);
    if (!demo.columns.empty() &&
        !sameColumns(reference, demo.columns, onTable(table.name, [&] {
                         return connection.select(onNamed(sql::kColumnsOf, schema, table.name));
                     }))) {
        demo.rows.clear();
    }
    const std::vector<ResultRow> first = onTable(table.name, [&] {
        return connection.select(onNamed(sql::kFirstRows, schema, table.name, demo.rows.size() + 1));
    });
    std::multiset<ResultRow> unmatched(demo.rows.begin(), demo.rows.end());
    std::size_t matched = 0;
    for (const auto& row : first) {
        const auto match = unmatched.find(row);
        if (match != unmatched.end()) {
            unmatched.erase(match);
            ++matched;
        }
    }
    own.rows = first.size() - matched;
    if (own.rows == 0 || first.size() <= demo.rows.size() || !count) {
        return own; // none, or the whole table was read
    }
    std::size_t total = 0;
    if (keepsRowCount(table.engine)) {
        total = std::stoul(connection.select(onNamed(sql::kCountRows, schema, table.name)).at(0).at(0).value_or("0"));
    } else {
        const std::size_t bound = kCountedRows + demo.rows.size() + 1;
        total = std::stoul(
            connection.select(onNamed(sql::kCountRowsUpTo, schema, table.name, bound)).at(0).at(0).value_or("0"));
        if (total >= bound) {
            own.rows = kCountedRows;
            own.moreThan = true;
            return own;
        }
    }
    // Rows may have gone between the two reads: the count never says fewer than the rows already seen.
    total = std::max(total, first.size());
    if (matched == demo.rows.size() || total == first.size()) {
        own.rows = total - matched;
    } else {
        // A demo row may stand further on; at least the rows beyond the demo rows are the application's own.
        own.rows = total - demo.rows.size() - 1;
        own.moreThan = true;
    }
    return own;
}

// Only a table the create run makes can hold nothing but what the run makes; any other table is the office's, empty or
// not.
bool madeByRun(std::string_view table) {
    const auto steps = sql::tableSteps();
    return std::any_of(steps.begin(), steps.end(), [&](const auto& step) { return step.table == table; });
}

bool contains(const std::vector<PresentTable>& tables, std::string_view name) {
    return std::any_of(tables.begin(), tables.end(), [&](const auto& table) { return table.name == name; });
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

std::vector<std::string> namesOf(const std::vector<PresentTable>& tables) {
    std::vector<std::string> names;
    for (const auto& table : tables) {
        names.push_back(table.name);
    }
    return names;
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

std::vector<PresentTable> movable(const std::vector<PresentTable>& present, MoveScope scope) {
    std::vector<PresentTable> tables;
    for (const auto& table : scope == MoveScope::clearingNames ? clearingTables(present) : present) {
        if (table.type != "VIEW" && table.type != "TEMPORARY") {
            tables.push_back(table);
        }
    }
    return tables;
}

ExistingData lookAtExistingData(Connection& connection) {
    ExistingData data;
    const std::vector<PresentTable> tables = movable(presentTables(connection), MoveScope::clearingNames);
    if (tables.empty()) {
        return data;
    }
    const ReferenceTables reference(connection);
    for (const auto& table : tables) {
        ExistingData::Table own = ownRows(connection, reference, "bolvexa", table, true);
        if (own.rows > 0) {
            data.tables.push_back(std::move(own));
        }
    }
    return data;
}

KeptRecords keepOnlyRecords(Connection& connection, StatementWatch& watch, const std::string& copy,
                            const std::vector<PresentTable>& moved) {
    KeptRecords kept{copy, {}};
    // Where the copy cannot be looked into or changed any more, the tables from the first on not yet looked at stay
    // in it whole, and the failure says why: a backup lock only where the look waited for one.
    const auto keptWhole = [&](std::size_t first, const DatabaseError& error) {
        for (std::size_t rest = first; rest < moved.size(); ++rest) {
            kept.tables.push_back(moved[rest].name);
        }
        if (error.kind() == ErrorKind::backupLock) {
            kept.lookStopped = LookStop::backupLock;
        } else if (connectionLost(error)) {
            kept.lookStopped = LookStop::connectionLost;
        } else {
            kept.lookStopped = LookStop::refused;
            kept.lookRefusal =
                harmless(error.values().server.empty() ? std::string(error.what()) : error.values().server);
        }
        return kept;
    };
    for (std::size_t i = 0; i < moved.size(); ++i) {
        const PresentTable& table = moved[i];
        // A sequence, a table that keeps a history of its rows, or a table the run does not make is a record whatever
        // it holds.
        bool demoOnly = false;
        try {
            // The reference tables, and with them the session's binary log turned off, last for the look alone: the
            // drop of the table that follows reaches the binary log, and with it the replicas.
            if (table.type == "BASE TABLE" && madeByRun(table.name)) {
                const ReferenceTables reference(connection);
                demoOnly = ownRows(connection, reference, copy, table, false).rows == 0;
            }
        } catch (const DatabaseError& error) {
            // The copy cannot be looked into now (a backup lock, a lost connection): it stays whole.
            return keptWhole(i, error);
        }
        if (!demoOnly) {
            kept.tables.push_back(table.name);
            continue;
        }
        try {
            sendWatched(connection, watch,
                        filledStatement(sql::kDropCopyTable, {{marks::copy, quotedIdentifier(copy)},
                                                              {marks::table, quotedIdentifier(table.name)}}),
                        StatementWatch::kLookAtShortTry);
        } catch (const DatabaseError& error) {
            if (error.errorNumber() != ER_LOCK_WAIT_TIMEOUT && !connectionLost(error)) {
                kept.tables.push_back(table.name); // a kept table's foreign key points at it
                continue;
            }
            // A backup lock or a lost connection: the rest stays in the copy as it is, nothing of it lost.
            return keptWhole(i, error);
        }
    }
    if (kept.tables.empty()) {
        // The look at what else the copy holds is part of the clean-up too: where it fails (a server whose event
        // scheduler is disabled refuses the look at events), the copy stays, and the action still ends as it did.
        try {
            if (holdsNothing(connection, copy)) {
                dropSideDatabase(connection, watch, copy);
                return {};
            }
        } catch (const DatabaseError&) {
            // An empty copy left behind is removed by the next run.
        }
    }
    return kept;
}

} // namespace bolvexa
