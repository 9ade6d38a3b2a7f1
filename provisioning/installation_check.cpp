/*
 * Compares the installed database with what the create run's own statements make, letting the
 * server describe both sides so that no second description of the tables has to be kept.
 * checkInstallation selects the database, lists its tables and hands each catalogue table that
 * stands there as a base table to checkTable. That makes a temporary twin, compares the two SHOW
 * CREATE TABLE texts and, where they agree, the seed rows. The twins belong to the session, so one
 * connection has to carry the whole check. printReport works from the finished report and asks the
 * server nothing.
 */
#include "provisioning/installation_check.h"

#include "provisioning/create_run.h"
#include "provisioning/database_error.h"
#include "provisioning/statement_texts.h"
#include "provisioning/windows1250.h"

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
    // Outside backticks the # would begin an SQL comment, so this name has to go through quoted()
    // wherever it enters a statement.
    return "expected#" + std::string(table);
}

std::string quoted(std::string_view name) {
    return "`" + std::string(name) + "`";
}

// NULL is written without quotes, which keeps it apart in a message from a stored text 'NULL' and
// from an empty text.
std::string shown(const std::optional<std::string>& value) {
    return value ? "'" + fromWindows1250(*value) + "'" : "NULL";
}

// Runs a UTF-8 statement text that returns rows.
std::vector<ResultRow> rowsOf(Connection& connection, const std::string& text) {
    const std::optional<std::string> bytes = toWindows1250(text);
    if (!bytes) {
        // A text that cannot be converted is a mistake in the program, not an answer of the
        // server, so it is no DatabaseError and passes by handlers that catch only those.
        throw std::logic_error("statement text outside Windows-1250");
    }
    return connection.select(*bytes);
}

// The statement text with its table, where it first names it, written under another name.
std::string renamed(std::string_view text, std::string_view table, std::string_view name) {
    const std::string mention = quoted(table);
    // Only the first mention in backticks is replaced; later ones keep the real name. A definition
    // or seed text therefore has to name its own table before anything else that mentions it.
    const std::size_t at = text.find(mention);
    if (at == std::string_view::npos) {
        throw std::logic_error("the statement text does not name its table " + mention);
    }
    return std::string(text.substr(0, at)) + quoted(name) + std::string(text.substr(at + mention.size()));
}

// The table's definition as a temporary table of the session under its expectation's name.
std::string temporaryDefinition(const sql::TableStep& step) {
    std::string text = renamed(step.definition, step.table, expectedName(step.table));
    const std::size_t at = text.find("CREATE TABLE");
    if (at == std::string::npos) {
        throw std::logic_error("the definition of " + std::string(step.table) + " is no CREATE TABLE");
    }
    // The word goes in right behind "CREATE ", which gives CREATE TEMPORARY TABLE; whatever stands
    // ahead of it in the text is kept.
    text.insert(at + std::string_view("CREATE ").size(), "TEMPORARY ");
    return text;
}

// SHOW CREATE TABLE's text as lines to compare: without the first line, which names the table and says whether it
// is temporary, without the commas between lines, and without the AUTO_INCREMENT counter, which follows the rows
// rather than the definition.
std::vector<std::string> definitionLines(Connection& connection, std::string_view table) {
    static const std::regex counter(" AUTO_INCREMENT=[0-9]+");
    const std::string text =
        fromWindows1250(rowsOf(connection, "SHOW CREATE TABLE " + quoted(table)).at(0).at(1).value());
    std::vector<std::string> lines;
    // Starting at the first line break skips the line with the table's name, which would differ
    // for every twin. Each round takes the text between two breaks.
    for (std::size_t start = text.find('\n'); start != std::string::npos;) {
        const std::size_t end = text.find('\n', start + 1);
        // On the last line end is npos; substr then stops at the end of the text, and start = npos
        // ends the loop.
        std::string line = text.substr(start + 1, end - start - 1);
        line.erase(0, line.find_first_not_of(' '));
        if (line.ends_with(',')) {
            line.pop_back();
        }
        // The counter is cut only from the closing line with the table options, so the same words
        // inside a column's default or comment still count as part of the definition.
        if (line.starts_with(')')) {
            line = std::regex_replace(line, counter, "");
        }
        lines.push_back(std::move(line));
        start = end;
    }
    return lines;
}

// What a line of a table definition defines: a column, a key or the table's options.
std::string defines(std::string_view line) {
    // The result is the key by which lines of both definitions are paired, so it must leave out
    // what may differ. A column line gives its name without the type, and a line such as KEY `a`
    // (`b`) gives KEY `a`, the part before the first bracket.
    if (line.starts_with('`')) {
        return "column " + std::string(line.substr(0, line.find('`', 1) + 1));
    }
    if (line.starts_with(')')) {
        return "table options";
    }
    return std::string(line.substr(0, line.find(" (")));
}

// Pairs the lines by the part they define, not by position, so one added column gives one
// difference instead of shifting every line after it. Differences come in the order of the
// expected definition, followed by the parts only the database has.
std::vector<std::string> structureDifferences(const std::vector<std::string>& expected,
                                              const std::vector<std::string>& found) {
    std::vector<std::string> differences;
    if (expected == found) {
        return differences;
    }
    std::map<std::string, std::string> foundLines;
    for (const auto& line : found) {
        foundLines.emplace(defines(line), line);
    }
    std::set<std::string> expectedParts;
    for (const auto& line : expected) {
        const std::string part = defines(line);
        expectedParts.insert(part);
        const auto match = foundLines.find(part);
        if (match == foundLines.end()) {
            differences.push_back(part + ": missing; the create run makes \"" + line + "\"");
        } else if (match->second != line) {
            differences.push_back(part + ": the create run makes \"" + line + "\", the database has \"" +
                                  match->second + "\"");
        }
    }
    for (const auto& line : found) {
        if (!expectedParts.contains(defines(line))) {
            differences.push_back(defines(line) + ": not made by the create run: \"" + line + "\"");
        }
    }
    // The lists are unequal, yet no part is missing, changed or extra, so what is left is the
    // order of the lines.
    if (differences.empty()) {
        differences.push_back("the columns stand in another order than the create run makes them");
    }
    return differences;
}

struct TableCheck {
    std::vector<std::string> differences;
    std::string rows; // what the table holds, in a few words
};

// The count comes back as text, like every value of a ResultRow, and is turned into a number here.
std::size_t rowCount(Connection& connection, std::string_view table) {
    return std::stoul(rowsOf(connection, "SELECT COUNT(*) FROM " + quoted(table)).at(0).at(0).value());
}

// Fills the expectation with the seed rows and looks for each of them, by its identifier, in the table. Other rows
// are the application's own data.
void compareSeedRows(Connection& connection, const sql::TableStep& step, TableCheck& check) {
    const std::string expected = quoted(expectedName(step.table));
    const std::string table = quoted(step.table);
    // The seed goes into the temporary twin, never into the real table. The caller has already
    // found both structures equal, which the comparison by column position below relies on.
    connection.execute(statementText(renamed(step.seed, step.table, expectedName(step.table))));
    std::vector<std::string> columns;
    for (const auto& row : rowsOf(connection, "SHOW COLUMNS FROM " + expected)) {
        columns.push_back(quoted(fromWindows1250(row.at(0).value())));
    }
    // The first column serves as the row's identifier, both for finding the seed rows in the table
    // and for naming them in messages.
    const std::string& key = columns.at(0);
    const auto seedRows = rowsOf(connection, "SELECT * FROM " + expected + " ORDER BY " + key);
    std::map<std::optional<std::string>, ResultRow> kept;
    // Only rows whose identifier occurs in the seed are fetched, so the application's own rows
    // stay on the server however many there are.
    for (auto& row : rowsOf(connection, "SELECT * FROM " + table + " WHERE " + key + " IN (SELECT " + key + " FROM " +
                                            expected + ")")) {
        kept.emplace(row.at(0), std::move(row));
    }
    for (const auto& seed : seedRows) {
        const std::string which = "seed row " + key + "=" + fromWindows1250(seed.at(0).value_or("NULL"));
        const auto match = kept.find(seed.at(0));
        if (match == kept.end()) {
            check.differences.push_back(which + " is missing");
            continue;
        }
        // Column 0 matched already through the lookup. The values are compared as optional texts,
        // so NULL and an empty text count as different.
        for (std::size_t i = 1; i < seed.size(); ++i) {
            if (match->second.at(i) != seed[i]) {
                check.differences.push_back(which + ": " + columns.at(i) + " holds " + shown(match->second[i]) +
                                            ", the create run writes " + shown(seed[i]));
            }
        }
    }
    // A seed row found with changed values still counts as present here; its changes stand in the
    // differences. With 3 seed rows, 2 of them found, and 10 rows in the table, the text is "seed
    // rows: 2 of 3, further rows: 8".
    check.rows = "seed rows: " + std::to_string(kept.size()) + " of " + std::to_string(seedRows.size()) +
                 ", further rows: " + std::to_string(rowCount(connection, step.table) - kept.size());
}

// The twin is made first, since both the structure and the seed comparison read it. Seed rows are
// compared only once the structure agrees: with a column missing or moved, the same position would
// mean different columns on the two sides.
TableCheck checkTable(Connection& connection, const sql::TableStep& step) {
    connection.execute(statementText(temporaryDefinition(step)));
    TableCheck check;
    check.differences = structureDifferences(definitionLines(connection, expectedName(step.table)),
                                             definitionLines(connection, step.table));
    if (step.seed.empty()) {
        check.rows = "rows: " + std::to_string(rowCount(connection, step.table));
    } else if (check.differences.empty()) {
        compareSeedRows(connection, step, check);
    } else {
        check.rows = "seed rows not compared while the structure differs";
    }
    return check;
}

} // namespace

// A single table that is missing, differs or is not made by the run is enough for false. The
// application's own records have no say in it.
bool InstallationReport::matches() const {
    return databaseExists && std::all_of(tables.begin(), tables.end(), [](const TableFinding& finding) {
               return finding.state == TableFinding::State::matches;
           });
}

InstallationReport checkInstallation(Connection& connection) {
    InstallationReport report;
    // The expectations are made in the application database, the one current database the connection can count on.
    try {
        connection.execute(statementText(sql::kUseDatabase));
    } catch (const DatabaseError& error) {
        // An unknown database is a finding, reported with databaseExists still false and no
        // tables. Any other error says nothing about the installation and goes on to the caller.
        if (error.errorNumber() != ER_BAD_DB_ERROR) {
            throw;
        }
        return report;
    }
    report.databaseExists = true;
    // Read before any expectation is made, so that only the database's own tables are listed.
    std::map<std::string, std::string> tables; // name, kind
    for (const auto& row : rowsOf(connection, "SHOW FULL TABLES")) {
        tables.emplace(fromWindows1250(row.at(0).value()), row.at(1).value_or(""));
    }
    for (const auto& step : sql::tableSteps()) {
        TableFinding& finding = report.tables.emplace_back();
        finding.table = step.table;
        const auto found = tables.find(finding.table);
        if (found == tables.end()) {
            finding.state = TableFinding::State::missing;
            continue;
        }
        // Copied before the erase, which invalidates found. Erasing each catalogue table that was
        // met leaves in the map just the tables the create run does not make.
        const std::string kind = found->second;
        tables.erase(found);
        // A view of the same name, for example, is reported as "a VIEW stands in its place" and
        // its content is not looked at.
        if (kind != "BASE TABLE") {
            finding.state = TableFinding::State::differs;
            finding.rows = "a " + kind + " stands in its place";
            continue;
        }
        TableCheck check = checkTable(connection, step);
        finding.state = check.differences.empty() ? TableFinding::State::matches : TableFinding::State::differs;
        finding.rows = std::move(check.rows);
        finding.differences = std::move(check.differences);
    }
    // The map hands out the leftovers sorted by name.
    for (const auto& [name, kind] : tables) {
        report.tables.push_back({name, TableFinding::State::notMadeByRun, {}, {}});
    }
    report.ownRecords = lookAtExistingData(connection);
    return report;
}

void printReport(const InstallationReport& report, std::ostream& out) {
    if (!report.databaseExists) {
        out << "The database bolvexa does not exist.\n";
        return;
    }
    for (const auto& finding : report.tables) {
        switch (finding.state) {
        case TableFinding::State::matches:
            out << finding.table << ": matches (" << finding.rows << ")\n";
            break;
        case TableFinding::State::differs:
            out << finding.table << ": differs (" << finding.rows << ")\n";
            break;
        case TableFinding::State::missing:
            out << finding.table << ": missing\n";
            break;
        case TableFinding::State::notMadeByRun:
            out << finding.table << ": not made by the create run\n";
            break;
        }
        for (const auto& difference : finding.differences) {
            out << "    " << difference << '\n';
        }
    }
    // This line is information for whoever plans a create run; a database with such rows can still
    // be reported as matching below.
    if (!report.ownRecords.empty()) {
        out << "A create run asks before it clears these rows of the application's own:";
        for (const auto& table : report.ownRecords.tables) {
            out << ' ' << table.name << " (" << table.rows << ')';
        }
        out << '\n';
    }
    out << (report.matches() ? "The database bolvexa matches what the create run makes.\n"
                             : "The database bolvexa differs from what the create run makes.\n");
}

} // namespace bolvexa
