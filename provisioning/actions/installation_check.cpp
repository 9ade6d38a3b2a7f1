// The check of an installation: the expectation made from the create run's own statement texts, the comparison with
// what the server describes, the count of the office's rows and the account's password lifetime.

#include "provisioning/actions/installation_check.h"

#include "provisioning/bytes/windows1250.h"
#include "provisioning/connection/database_error.h"
#include "provisioning/guards/login_check.h"
#include "provisioning/guards/short_lock_waits.h"
#include "provisioning/guards/wait_reports.h"
#include "provisioning/move/reference_database.h"
#include "provisioning/move/side_databases.h"
#include "provisioning/texts/sanitiser.h"
#include "provisioning/texts/sql_text.h"
#include "provisioning/texts/statement_texts.h"

#include <algorithm>
#include <map>
#include <mysqld_error.h>
#include <regex>
#include <set>
#include <stdexcept>

namespace bolvexa {
namespace {

// The name under which a table's expectation is made in the session.
std::string expectedName(std::string_view table) {
    return "expected#" + std::string(table);
}

std::string shown(const std::optional<std::string>& value) {
    return value ? "'" + fromWindows1250(*value) + "'" : "NULL";
}

// The rows of a statement of the check, its marks filled in.
std::vector<ResultRow> rowsOf(Connection& connection, std::string_view text,
                              std::initializer_list<MarkValue> values = {}) {
    return connection.select(filledStatement(text, values));
}

// The table's expectation as a statement names it: a temporary table of the session, or the reference table.
Identifier expectationOf(const ReferenceTables& reference, const sql::TableStep& step) {
    return reference.name(expectedName(step.table));
}

// The facts of a table that no SQL mode hides, each under a name that says what it is about ("column `x`: type"),
// in an order in which they can be compared.
using Facts = std::vector<std::pair<std::string, std::string>>;

// The table's engine and default character set and collation as its definition in this session declares them. The
// session's SQL mode keeps the table options in SHOW CREATE TABLE, and a temporary table shows nowhere else. table is
// quoted as a statement names it.
void declaredTableFacts(Connection& connection, const Identifier& table, Facts& facts) {
    static const std::regex engine(R"(ENGINE=(\w+))");
    static const std::regex charset(R"(CHARSET=(\w+))");
    static const std::regex collation(R"(COLLATE=(\w+))");
    const std::string text =
        fromWindows1250(rowsOf(connection, sql::kShowCreateTable, {{marks::table, table}}).at(0).at(1).value());
    const std::string options = text.substr(text.rfind('\n') + 1);
    std::smatch match;
    facts.emplace_back("engine", std::regex_search(options, match, engine) ? match[1].str() : "");
    const std::string set = std::regex_search(options, match, charset) ? match[1].str() : "";
    std::string order = std::regex_search(options, match, collation) ? match[1].str() : "";
    if (order.empty() && !set.empty()) {
        order = rowsOf(connection, sql::kDefaultCollationOf, {{marks::charset, connection.quoteString(set)}})
                    .at(0)
                    .at(0)
                    .value_or("");
    }
    facts.emplace_back("table collation", order);
}

// The same facts of a table of the database, from the information schema.
void storedTableFacts(Connection& connection, std::string_view table, Facts& facts) {
    const auto rows = rowsOf(connection, sql::kStoredTableFacts, {{marks::name, connection.quoteString(table)}});
    facts.emplace_back("engine", fromWindows1250(rows.at(0).at(0).value_or("")));
    facts.emplace_back("table collation", fromWindows1250(rows.at(0).at(1).value_or("")));
}

// Columns and keys as the server describes them, whatever the SQL mode: name and position, type, collation (which
// names the character set), nullability, default, auto-increment; each key's columns in order and uniqueness. table
// is quoted as a statement names it; with reference, it is a reference table, whose Extra is read as a stored table
// of its definition shows it.
void columnAndKeyFacts(Connection& connection, const ReferenceTables* reference, const Identifier& table,
                       Facts& facts) {
    int position = 0;
    for (const auto& row : rowsOf(connection, sql::kFullColumns, {{marks::table, table}})) {
        const std::string column = "column `" + fromWindows1250(row.at(0).value()) + "`";
        facts.emplace_back(column + ": position", std::to_string(++position));
        facts.emplace_back(column + ": type", fromWindows1250(row.at(1).value_or("")));
        facts.emplace_back(column + ": collation", fromWindows1250(row.at(2).value_or("none")));
        facts.emplace_back(column + ": null", row.at(3).value_or(""));
        facts.emplace_back(column + ": default", row.at(5) ? "'" + fromWindows1250(*row.at(5)) + "'" : "none");
        facts.emplace_back(column + ": extra",
                           fromWindows1250(reference != nullptr
                                               ? reference->referenceExtra(row.at(6), row.at(5), row.at(1))
                                               : row.at(6).value_or("")));
    }
    std::map<std::string, std::string> keys;
    for (const auto& row : rowsOf(connection, sql::kIndexes, {{marks::table, table}})) {
        std::string& key = keys["key " + fromWindows1250(row.at(2).value())];
        if (key.empty()) {
            key = std::string(row.at(1).value_or("") == "0" ? "unique" : "non-unique") + " " +
                  fromWindows1250(row.at(10).value_or("")) + " on";
        }
        key += " `" + fromWindows1250(row.at(4).value_or("")) + "`";
    }
    facts.insert(facts.end(), keys.begin(), keys.end());
}

std::vector<std::string> structureDifferences(const Facts& expected, const Facts& found) {
    std::vector<std::string> differences;
    const std::map<std::string, std::string> foundFacts(found.begin(), found.end());
    std::set<std::string> expectedNames;
    for (const auto& [name, value] : expected) {
        expectedNames.insert(name);
        const auto match = foundFacts.find(name);
        if (match == foundFacts.end()) {
            if (name.starts_with("key")) {
                differences.push_back(name + ": missing; the create run makes it " + value);
            } else if (name.ends_with(": position")) {
                differences.push_back(name.substr(0, name.rfind(':')) + ": missing");
            }
        } else if (match->second != value) {
            differences.push_back(name + ": the create run makes " + value + ", the database has " + match->second);
        }
    }
    for (const auto& [name, value] : found) {
        if (!expectedNames.contains(name) && (name.starts_with("key") || name.ends_with(": position"))) {
            differences.push_back(name.substr(0, name.starts_with("key") ? name.size() : name.rfind(':')) +
                                  ": not made by the create run");
        }
    }
    return differences;
}

struct TableCheck {
    std::vector<std::string> differences;
    std::string rows; // what the table holds, in a few words
};

std::size_t rowCount(Connection& connection, std::string_view table) {
    return std::stoul(
        rowsOf(connection, sql::kRowCount, {{marks::table, quotedIdentifier(table)}}).at(0).at(0).value());
}

// The table's row count where the engine keeps it (MyISAM, Aria); elsewhere rows are counted one by one, so only up
// to a bound, beyond which the count says "more than".
std::string cheapRowCount(Connection& connection, std::string_view table, const Facts& found) {
    const auto engine =
        std::find_if(found.begin(), found.end(), [](const auto& fact) { return fact.first == "engine"; });
    if (engine != found.end() && (engine->second == "MyISAM" || engine->second == "Aria")) {
        return std::to_string(rowCount(connection, table));
    }
    constexpr std::size_t bound = kCountedRows;
    const std::size_t counted = std::stoul(
        rowsOf(connection, sql::kRowCountUpTo, {{marks::table, quotedIdentifier(table)}, {marks::limit, bound + 1}})
            .at(0)
            .at(0)
            .value());
    return counted > bound ? "more than " + std::to_string(bound) : std::to_string(counted);
}

// Fills the expectation with the seed rows and looks for each of them, by its identifier, in the table. Other rows
// are the application's own data.
void compareSeedRows(Connection& connection, const ReferenceTables& reference, const sql::TableStep& step,
                     TableCheck& check) {
    const Identifier expected = expectationOf(reference, step);
    const Identifier table = quotedIdentifier(step.table);
    connection.execute(reference.forReference(step.seed, std::string(step.table), expectedName(step.table), false));
    std::vector<std::string> columns;
    std::vector<Identifier> columnsAsSent;
    for (const auto& row : rowsOf(connection, sql::kColumnNames, {{marks::table, expected}})) {
        columns.push_back(quotedIdentifier(fromWindows1250(row.at(0).value())).bytes());
        columnsAsSent.push_back(quotedIdentifier(row.at(0).value()));
    }
    const std::string& key = columns.at(0);
    const Identifier& keyAsSent = columnsAsSent.at(0);
    const auto seedRows =
        rowsOf(connection, sql::kExpectedRows, {{marks::expected, expected}, {marks::key, keyAsSent}});
    std::map<std::optional<std::string>, ResultRow> kept;
    for (auto& row : rowsOf(connection, sql::kRowsOfExpectedKeys,
                            {{marks::table, table}, {marks::key, keyAsSent}, {marks::expected, expected}})) {
        kept.emplace(row.at(0), std::move(row));
    }
    for (const auto& seed : seedRows) {
        const std::string which = "seed row " + key + "=" + fromWindows1250(seed.at(0).value_or("NULL"));
        const auto match = kept.find(seed.at(0));
        if (match == kept.end()) {
            check.differences.push_back(which + " is missing");
            continue;
        }
        for (std::size_t i = 1; i < seed.size(); ++i) {
            if (match->second.at(i) != seed[i]) {
                check.differences.push_back(which + ": " + columns.at(i) + " holds " + shown(match->second[i]) +
                                            ", the create run writes " + shown(seed[i]));
            }
        }
    }
    // Rows may have gone between the two reads: the count never says fewer than the seed rows already found.
    const std::size_t total = std::max(rowCount(connection, step.table), kept.size());
    check.rows = "seed rows: " + std::to_string(kept.size()) + " of " + std::to_string(seedRows.size()) +
                 ", further rows: " + std::to_string(total - kept.size());
}

void dropExpectation(Connection& connection, const sql::TableStep& step) {
    connection.execute(
        filledStatement(sql::kDropExpectation, {{marks::table, quotedIdentifier(expectedName(step.table))}}));
}

// The check makes each table as the create run does, to compare with: a login that may not make temporary tables in
// bolvexa cannot check, and is told the privilege it lacks.
DatabaseError temporaryTablesRefused(Connection& connection, const DatabaseError& error) {
    ErrorValues values;
    values.name = harmless(accountName(connection));
    values.server = error.values().server.empty() ? std::string(error.what()) : error.values().server;
    return DatabaseError(ErrorKind::checkMayNotMakeTables, std::move(values), true, error.errorNumber());
}

TableCheck checkTable(Connection& connection, const ReferenceTables& reference, const sql::TableStep& step) {
    try {
        // An expectation left by an earlier check in this session would hold its rows still.
        dropExpectation(connection, step);
        connection.execute(
            reference.forReference(step.definition, std::string(step.table), expectedName(step.table), true));
    } catch (const DatabaseError& error) {
        if (error.errorNumber() == ER_DBACCESS_DENIED_ERROR || error.errorNumber() == ER_TABLEACCESS_DENIED_ERROR) {
            throw temporaryTablesRefused(connection, error);
        }
        throw;
    }
    Facts expected;
    Facts found;
    declaredTableFacts(connection, expectationOf(reference, step), expected);
    storedTableFacts(connection, step.table, found);
    columnAndKeyFacts(connection, &reference, expectationOf(reference, step), expected);
    columnAndKeyFacts(connection, nullptr, quotedIdentifier(step.table), found);
    TableCheck check;
    check.differences = structureDifferences(expected, found);
    if (step.seed.empty()) {
        check.rows = "rows: " + cheapRowCount(connection, step.table, found);
    } else if (check.differences.empty()) {
        compareSeedRows(connection, reference, step, check);
    } else {
        check.rows = "seed rows not compared while the structure differs";
    }
    dropExpectation(connection, step);
    return check;
}

// The database's own defaults, as the create run's statement sets them, and what else lives in it besides tables.
void checkDatabase(Connection& connection, const std::string& database, InstallationReport& report) {
    static const std::regex defaults(R"(CHARACTER SET (\w+) COLLATE (\w+))");
    const std::string statement(sql::kSetDatabaseDefaults);
    std::smatch declared;
    if (!std::regex_search(statement, declared, defaults)) {
        throw std::logic_error("the database's defaults are not in their statement text");
    }
    const auto stored = rowsOf(connection, sql::kCurrentDatabaseDefaults).at(0);
    const std::pair<const char*, std::string> facts[] = {{"default character set", stored.at(0).value_or("")},
                                                         {"default collation", stored.at(1).value_or("")}};
    for (std::size_t i = 0; i < std::size(facts); ++i) {
        if (facts[i].second != declared[i + 1].str()) {
            report.databaseDifferences.push_back("database " + database + ": " + facts[i].first +
                                                 ": the create run makes " + declared[i + 1].str() +
                                                 ", the database has " + facts[i].second);
        }
    }
    const std::pair<const char*, std::string_view> others[] = {
        {"trigger", sql::kTriggersHere},
        {"routine", sql::kRoutinesHere},
        {"event", sql::kEventsHere},
    };
    for (const auto& [kind, text] : others) {
        std::vector<ResultRow> rows;
        try {
            rows = rowsOf(connection, text);
        } catch (const DatabaseError& error) {
            // A server whose event scheduler is disabled shows no event; extras do not make the database differ.
            if (error.errorNumber() != ER_EVENTS_DB_ERROR) {
                throw;
            }
        }
        for (const auto& row : rows) {
            report.extras.push_back(std::string(kind) + " " + shownFromServer(row.at(0).value_or("")) +
                                    ": not made by the create run");
        }
    }
}

} // namespace

bool InstallationReport::matches() const {
    return databaseExists && databaseDifferences.empty() && accountProblems.empty() &&
           std::all_of(tables.begin(), tables.end(),
                       [](const TableFinding& finding) { return finding.state == TableFinding::State::matches; });
}

bool InstallationReport::madeAsAsked() const {
    return databaseExists && databaseDifferences.empty() &&
           std::all_of(tables.begin(), tables.end(), [](const TableFinding& finding) {
               return finding.state == TableFinding::State::matches ||
                      finding.state == TableFinding::State::notMadeByRun;
           });
}

Statement checkSelection(const std::string& database) {
    return database == "bolvexa"
               ? statementText(sql::kUseDatabase)
               : filledStatement(sql::kUseBuildDatabase, {{marks::build, quotedIdentifier(database)}});
}

InstallationReport checkMadeAsAsked(Connection& connection, const std::string& database) {
    InstallationReport report;
    // The expectations are made in the application database, the one current database the connection can count on.
    try {
        connection.execute(checkSelection(database));
    } catch (const DatabaseError& error) {
        if (error.errorNumber() != ER_BAD_DB_ERROR) {
            throw;
        }
        return report;
    }
    report.databaseExists = true;
    checkDatabase(connection, database, report);
    // Read before any expectation is made, so that only the database's own tables are listed.
    std::map<std::string, std::string> tables; // name, kind
    for (const auto& row : rowsOf(connection, sql::kFullTables)) {
        // The mark of the create run's build database is the tool's own, no table the database holds besides.
        if (database == "bolvexa" || row.at(0).value() != kMarkTable) {
            tables.emplace(fromWindows1250(row.at(0).value()), row.at(1).value_or(""));
        }
    }
    const ReferenceTables reference(connection);
    for (const auto& step : sql::tableSteps()) {
        TableFinding& finding = report.tables.emplace_back();
        finding.table = step.table;
        const auto found = tables.find(finding.table);
        if (found == tables.end()) {
            finding.state = TableFinding::State::missing;
            continue;
        }
        const std::string kind = found->second;
        tables.erase(found);
        if (kind != "BASE TABLE") {
            finding.state = TableFinding::State::differs;
            finding.rows = "a " + kind + " stands in its place";
            continue;
        }
        TableCheck check;
        try {
            check = checkTable(connection, reference, step);
        } catch (const DatabaseError& error) {
            if (error.errorNumber() != ER_LOCK_WAIT_TIMEOUT) {
                throw;
            }
            throw TableLockWait(error, finding.table);
        }
        finding.state = check.differences.empty() ? TableFinding::State::matches : TableFinding::State::differs;
        finding.rows = std::move(check.rows);
        finding.differences = std::move(check.differences);
    }
    for (const auto& [name, kind] : tables) {
        report.tables.push_back({harmless(name), TableFinding::State::notMadeByRun, {}, {}});
    }
    return report;
}

namespace {

// An account whose password expires locks the invoicing application out on the day it does.
void checkPasswordLifetime(Connection& connection, InstallationReport& report) {
    std::vector<ResultRow> rows;
    try {
        rows = connection.select(
            statementText(connection.isMySql() ? sql::kMySqlAccountPasswordLifetime : sql::kAccountPasswordLifetime));
    } catch (const DatabaseError&) {
        return; // a login that may not read the server's accounts
    }
    if (rows.empty()) {
        return; // no account: the database may have been made otherwise
    }
    const std::string own = rows.front().at(0).value_or("-1");
    const std::string server = rows.front().at(1).value_or("0");
    if (rows.front().at(2).value_or("0") != "0") {
        report.accountProblems.push_back("account bolvexa@localhost: its password has expired, so the invoicing "
                                         "application cannot log in; a create run sets it again, never to expire");
    } else if (own == "-1" && server != "0") {
        report.accountProblems.push_back("account bolvexa@localhost: its password expires after " + harmless(server) +
                                         " days (the server's default_password_lifetime); a create run sets it never "
                                         "to expire");
    } else if (own != "-1" && own != "0") {
        report.accountProblems.push_back("account bolvexa@localhost: its password expires after " + harmless(own) +
                                         " days; a create run sets it never to expire");
    }
}

} // namespace

InstallationReport checkInstallation(Connection& connection) {
    InstallationReport report = checkMadeAsAsked(connection);
    if (report.databaseExists) {
        report.ownRecords = lookAtExistingData(connection);
    }
    checkPasswordLifetime(connection, report);
    return report;
}

std::string describeDifferences(const InstallationReport& report) {
    if (!report.databaseExists) {
        return "The database bolvexa does not exist.\n";
    }
    std::string text;
    for (const auto& difference : report.databaseDifferences) {
        text += difference + "\n";
    }
    for (const auto& finding : report.tables) {
        switch (finding.state) {
        case TableFinding::State::matches:
            break;
        case TableFinding::State::differs:
            if (finding.differences.empty()) {
                text += finding.table + ": " + finding.rows + "\n";
            }
            for (const auto& difference : finding.differences) {
                text += finding.table + ": " + difference + "\n";
            }
            break;
        case TableFinding::State::missing:
            text += finding.table + ": missing\n";
            break;
        case TableFinding::State::notMadeByRun:
            break;
        }
    }
    return text;
}

InstallationReport verifyInstallation(Connection& connection) {
    try {
        return checkInstallation(connection);
    } catch (const TableLockWait& wait) {
        throw lockWaitError(connection, wait.table(), WaitPhase::check);
    }
}

} // namespace bolvexa
