#include "verify.h"

#include "create_run.h"
#include "database_error.h"
#include "statement_texts.h"
#include "windows1250.h"

#include <map>
#include <mysqld_error.h>
#include <regex>
#include <set>
#include <stdexcept>

namespace bolvexa::cli {
namespace {

// The name under which a table's expectation is made in the session.
std::string expectedName(std::string_view table) {
    return "expected#" + std::string(table);
}

std::string quoted(std::string_view name) {
    return "`" + std::string(name) + "`";
}

std::string shown(const std::optional<std::string>& value) {
    return value ? "'" + fromWindows1250(*value) + "'" : "NULL";
}

// Runs a UTF-8 statement text that returns rows.
std::vector<ResultRow> rowsOf(Connection& zc0, const std::string& text) {
    const std::optional<std::string> bytes = toWindows1250(text);
    if (!bytes) {
        throw std::logic_error("statement text outside Windows-1250");
    }
    return zc0.select(*bytes);
}

// The statement text with its table, where it first names it, written under another name.
std::string renamed(std::string_view text, std::string_view table, std::string_view name) {
    const std::string mention = quoted(table);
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
    text.insert(at + std::string_view("CREATE ").size(), "TEMPORARY ");
    return text;
}

// SHOW CREATE TABLE's text as lines to compare: without the first line, which names the table and says whether it
// is temporary, without the commas between lines, and without the AUTO_INCREMENT counter, which follows the rows
// rather than the definition.
std::vector<std::string> definitionLines(Connection& zc0, std::string_view table) {
    static const std::regex counter(" AUTO_INCREMENT=[0-9]+");
    const std::string text = fromWindows1250(rowsOf(zc0, "SHOW CREATE TABLE " + quoted(table)).at(0).at(1).value());
    std::vector<std::string> lines;
    for (std::size_t start = text.find('\n'); start != std::string::npos;) {
        const std::size_t end = text.find('\n', start + 1);
        std::string line = text.substr(start + 1, end - start - 1);
        line.erase(0, line.find_first_not_of(' '));
        if (line.ends_with(',')) {
            line.pop_back();
        }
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
    if (line.starts_with('`')) {
        return "column " + std::string(line.substr(0, line.find('`', 1) + 1));
    }
    if (line.starts_with(')')) {
        return "table options";
    }
    return std::string(line.substr(0, line.find(" (")));
}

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
    if (differences.empty()) {
        differences.push_back("the columns stand in another order than the create run makes them");
    }
    return differences;
}

struct TableCheck {
    std::vector<std::string> differences;
    std::string rows; // what the table holds, in a few words
};

std::size_t rowCount(Connection& zc0, std::string_view table) {
    return std::stoul(rowsOf(zc0, "SELECT COUNT(*) FROM " + quoted(table)).at(0).at(0).value());
}

// Fills the expectation with the seed rows and looks for each of them, by its identifier, in the table. Other rows
// are the application's own data.
void compareSeedRows(Connection& zc0, Query& zq0, const sql::TableStep& step, TableCheck& check) {
    const std::string expected = quoted(expectedName(step.table));
    const std::string table = quoted(step.table);
    sendStatement(zq0, statementLines(renamed(step.seed, step.table, expectedName(step.table))));
    std::vector<std::string> columns;
    for (const auto& row : rowsOf(zc0, "SHOW COLUMNS FROM " + expected)) {
        columns.push_back(quoted(fromWindows1250(row.at(0).value())));
    }
    const std::string& key = columns.at(0);
    const auto seedRows = rowsOf(zc0, "SELECT * FROM " + expected + " ORDER BY " + key);
    std::map<std::optional<std::string>, ResultRow> kept;
    for (auto& row :
         rowsOf(zc0, "SELECT * FROM " + table + " WHERE " + key + " IN (SELECT " + key + " FROM " + expected + ")")) {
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
    check.rows = "seed rows: " + std::to_string(kept.size()) + " of " + std::to_string(seedRows.size()) +
                 ", further rows: " + std::to_string(rowCount(zc0, step.table) - kept.size());
}

TableCheck checkTable(Connection& zc0, Query& zq0, const sql::TableStep& step) {
    sendStatement(zq0, statementLines(temporaryDefinition(step)));
    TableCheck check;
    check.differences =
        structureDifferences(definitionLines(zc0, expectedName(step.table)), definitionLines(zc0, step.table));
    if (step.seed.empty()) {
        check.rows = "rows: " + std::to_string(rowCount(zc0, step.table));
    } else if (check.differences.empty()) {
        compareSeedRows(zc0, zq0, step, check);
    } else {
        check.rows = "seed rows not compared while the structure differs";
    }
    return check;
}

} // namespace

bool verifyDatabase(Connection& zc0, Query& zq0, std::ostream& report) {
    // The expectations are made in the application database, the one current database the connection can count on.
    try {
        sendStatement(zq0, statementLines(sql::kUseDatabase));
    } catch (const DatabaseError& error) {
        if (error.errorNumber() != ER_BAD_DB_ERROR) {
            throw;
        }
        report << "The database bolvexa does not exist.\n";
        return false;
    }
    // Read before any expectation is made, so that only the database's own tables are listed.
    std::map<std::string, std::string> tables; // name, kind
    for (const auto& row : rowsOf(zc0, "SHOW FULL TABLES")) {
        tables.emplace(fromWindows1250(row.at(0).value()), row.at(1).value_or(""));
    }
    bool matches = true;
    for (const auto& step : sql::tableSteps()) {
        if (step.definition.empty()) {
            continue;
        }
        const std::string name(step.table);
        const auto found = tables.find(name);
        if (found == tables.end()) {
            report << name << ": missing\n";
            matches = false;
            continue;
        }
        const std::string kind = found->second;
        tables.erase(found);
        if (kind != "BASE TABLE") {
            report << name << ": differs (a " << kind << " stands in its place)\n";
            matches = false;
            continue;
        }
        const TableCheck check = checkTable(zc0, zq0, step);
        report << name << (check.differences.empty() ? ": matches (" : ": differs (") << check.rows << ")\n";
        for (const auto& difference : check.differences) {
            report << "    " << difference << '\n';
        }
        matches = matches && check.differences.empty();
    }
    for (const auto& [name, kind] : tables) {
        report << name << ": not made by the create run\n";
        matches = false;
    }
    report << (matches ? "The database bolvexa matches what the create run makes.\n"
                       : "The database bolvexa differs from what the create run makes.\n");
    return matches;
}

} // namespace bolvexa::cli
