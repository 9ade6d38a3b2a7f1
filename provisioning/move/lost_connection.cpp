// The new look after a connection lost in the middle of a move: which of bolvexa and the copy hold which tables now.

#include "provisioning/move/lost_connection.h"

#include "provisioning/move/side_databases.h"
#include "provisioning/texts/sanitiser.h"
#include "provisioning/texts/sql_text.h"
#include "provisioning/texts/statement_texts.h"

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace bolvexa {
namespace {

// The tables (views and sequences included) a database holds, as a message lists them; nothing where it does not
// exist.
std::optional<std::vector<std::string>> tablesIn(Connection& connection, const std::string& database) {
    const Literal name = connection.quoteString(database);
    if (connection.select(filledStatement(sql::kDatabaseExists, {{marks::name, name}})).empty()) {
        return std::nullopt;
    }
    std::vector<std::string> tables;
    for (const auto& row : connection.select(filledStatement(sql::kTablesOf, {{marks::name, name}}))) {
        if (row.at(0).value_or("") != kMarkTable) { // the tool's own mark is no table of the office's
            tables.push_back(shownFromServer(row.at(0).value_or("")));
        }
    }
    return tables;
}

} // namespace

bool connectionLost(const DatabaseError& error) {
    return error.kind() == ErrorKind::connectionLost || error.kind() == ErrorKind::noServerAnswered ||
           error.kind() == ErrorKind::serverSilent;
}

ErrorNote lookAgainAfterLoss(const ConnectionSettings& settings, const std::string& copy) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(sql::kLockWaitSeconds);
    ConnectionSettings look = settings;
    look.connectTimeout = 2;
    for (;;) {
        try {
            Connection connection(look);
            ErrorNote found{NoteKind::lostLooked, copy, tablesIn(connection, "bolvexa"), std::nullopt, {}};
            if (!copy.empty()) {
                found.copyTables = tablesIn(connection, copy);
            }
            return found;
        } catch (const DatabaseError&) {
            if (std::chrono::steady_clock::now() >= bound) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
    return ErrorNote{NoteKind::lostUnreached, copy, std::nullopt, std::nullopt, {}};
}

} // namespace bolvexa
