/*
 * Turns a lost connection into a message about where the tables are now. connectionLost picks out
 * the client errors that mean the server is out of reach; lookAgainAfterLoss then opens fresh
 * connections until one can answer, and describes bolvexa and, where one is named, the copy. If
 * none answers within the bound, the message says what is certain without a look.
 */
#include "provisioning/lost_connection.h"

#include "provisioning/sanitiser.h"
#include "provisioning/side_databases.h"
#include "provisioning/sql_text.h"
#include "provisioning/statement_texts.h"

#include <chrono>
#include <errmsg.h>
#include <optional>
#include <thread>
#include <vector>

namespace bolvexa {
namespace {

// The tables (views and sequences included) a database holds, as a message lists them; nothing where it does not
// exist.
std::optional<std::vector<std::string>> tablesIn(Connection& connection, const std::string& database) {
    // The quoted name is copied into a string of its own because the view would not outlive the
    // temporary it points into.
    const std::string name(connection.quoteString(database).view());
    // Asked first because an empty table list alone could not tell an empty database from a
    // missing one.
    if (connection.select(filledStatement(sql::kDatabaseExists, {{"{name}", name}})).empty()) {
        return std::nullopt;
    }
    std::vector<std::string> tables;
    for (const auto& row : connection.select(filledStatement(sql::kTablesOf, {{"{name}", name}}))) {
        if (row.at(0).value_or("") != kMarkTable) { // the tool's own mark is no table of the office's
            tables.push_back(shownFromServer(row.at(0).value_or("")));
        }
    }
    return tables;
}

// Keeps three cases apart: no database, a database without tables, and one with tables, as in
// "holds 2 tables (a, b)".
std::string described(const std::optional<std::vector<std::string>>& tables, const std::string& database) {
    if (!tables) {
        return "the database " + database + " does not exist";
    }
    if (tables->empty()) {
        return "the database " + database + " exists and holds no table";
    }
    return "the database " + database + " holds " + std::to_string(tables->size()) +
           (tables->size() == 1 ? " table (" : " tables (") + joined(*tables) + ")";
}

} // namespace

// These numbers come from the client library, not from the server. The last two arise when opening
// a connection fails, so a reconnect that finds no server counts as lost too.
bool connectionLost(const DatabaseError& error) {
    const unsigned number = error.errorNumber();
    return number == CR_SERVER_LOST || number == CR_SERVER_GONE_ERROR || number == CR_CONNECTION_ERROR ||
           number == CR_CONN_HOST_ERROR;
}

std::string lookAgainAfterLoss(const ConnectionSettings& settings, const std::string& copy) {
    // The bound is checked only after a failed try, so at least one look is made, and a try begun
    // just before the bound may end after it.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(sql::kLockWaitSeconds);
    ConnectionSettings look = settings;
    // A short connect bound, in place of the one from the settings, leaves time for several tries.
    look.connectTimeout = 2;
    for (;;) {
        try {
            Connection connection(look);
            std::string found = "The connection to the server was lost, and a new look found that " +
                                described(tablesIn(connection, "bolvexa"), "bolvexa");
            if (!copy.empty()) {
                found += " and " + described(tablesIn(connection, copy), copy) +
                         "; whatever of bolvexa is in the copy is whole there (bolvexa-create-cli copies lists it, "
                         "bolvexa-create-cli restore " +
                         copy + " brings it back)";
            }
            return found;
        } catch (const DatabaseError&) {
            // Any DatabaseError leads to another try, also one from a query after the connection
            // opened; the next round starts again with a new connection.
            if (std::chrono::steady_clock::now() >= bound) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
    // An empty copy name means that no table had been moved yet, and the message says so instead
    // of naming a second place to look.
    return "The connection to the server was lost, and the server could not be reached again, so it is not known "
           "whether the last statement was carried out" +
           (copy.empty() ? std::string(": nothing had been moved before it")
                         : ": the tables are whole either in the database bolvexa or in the database " + copy +
                               ", and the next run finds them in either place");
}

} // namespace bolvexa
