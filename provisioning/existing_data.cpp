#include "provisioning/existing_data.h"

#include "provisioning/create_run.h"
#include "provisioning/statement_texts.h"

#include <algorithm>
#include <ctime>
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

// A statement text with its {table} and {copy} marks replaced; only plain identifiers are ever put in.
std::string withNames(std::string_view text, std::string_view table, std::string_view copy = {}) {
    if ((!table.empty() && !isPlainIdentifier(table)) || (!copy.empty() && !isPlainIdentifier(copy))) {
        throw std::logic_error("not a plain identifier: " + std::string(table) + " " + std::string(copy));
    }
    std::string filled(text);
    replaceAll(filled, "{table}", table);
    replaceAll(filled, "{copy}", copy);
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

// Rows of the table other than the demo rows the run puts back: each demo row, found unchanged, is taken once.
std::size_t ownRows(Connection& connection, const sql::TableStep& step) {
    const std::string table(step.table);
    connection.execute(forDemoTable(step.definition, table, true));
    std::vector<ResultRow> demo;
    std::vector<ResultRow> rows;
    try {
        connection.execute(forDemoTable(step.seed, table, false));
        demo = connection.select(withNames(sql::kDemoRows, table));
        rows = onTable(table, [&] { return connection.select(withNames(sql::kAllRows, table)); });
    } catch (...) {
        connection.execute(withNames(sql::kDropDemoRows, table));
        throw;
    }
    connection.execute(withNames(sql::kDropDemoRows, table));
    std::multiset<ResultRow> unmatched(demo.begin(), demo.end());
    std::size_t own = 0;
    for (const auto& row : rows) {
        const auto match = unmatched.find(row);
        if (match == unmatched.end()) {
            ++own;
        } else {
            unmatched.erase(match);
        }
    }
    return own;
}

} // namespace

std::size_t ExistingData::rows() const noexcept {
    std::size_t total = 0;
    for (const auto& table : tables) {
        total += table.rows;
    }
    return total;
}

ExistingData lookAtExistingData(Connection& connection) {
    ExistingData data;
    std::set<std::string> existing;
    for (const auto& row : connection.select(statementText(sql::kExistingTables))) {
        existing.insert(row.at(0).value_or(""));
    }
    for (const auto drop : sql::clearingDrops()) {
        const std::string table = droppedTable(drop);
        if (!existing.contains(table)) {
            continue;
        }
        const auto steps = sql::tableSteps();
        const auto step = std::find_if(steps.begin(), steps.end(), [&](const auto& s) { return s.table == table; });
        std::size_t rows = 0;
        if (step != steps.end() && !step->seed.empty()) {
            rows = ownRows(connection, *step);
        } else {
            rows = onTable(table, [&] {
                return std::stoul(connection.select(withNames(sql::kCountRows, table)).at(0).at(0).value_or("0"));
            });
        }
        if (rows > 0) {
            data.tables.push_back({table, rows});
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
    const std::string base = "bolvexa_mentes_" + std::string(stamp);
    std::string name = base;
    for (int number = 2; taken.contains(name); ++number) {
        name = base + "_" + std::to_string(number);
    }
    return name;
}

void keepCopy(Connection& connection, const ExistingData& data) {
    connection.execute(withNames(sql::kCreateCopyDatabase, {}, data.copyDatabase));
    for (const auto& table : data.tables) {
        onTable(table.name,
                [&] { connection.execute(withNames(sql::kMoveTableToCopy, table.name, data.copyDatabase)); });
    }
}

} // namespace bolvexa
