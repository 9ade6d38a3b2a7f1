// The look at what the server is before a run changes anything: read-only servers, replicas and Galera nodes that do
// not replicate MyISAM rows are refused.

#include "provisioning/guards/server_kind.h"

#include "provisioning/bytes/windows1250.h"
#include "provisioning/connection/database_error.h"
#include "provisioning/texts/sanitiser.h"
#include "provisioning/texts/sql_text.h"
#include "provisioning/texts/statement_texts.h"

#include <map>
#include <mysqld_error.h>

namespace bolvexa {
namespace {

std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

bool isOn(const std::string& value) {
    return upper(value) == "ON" || value == "1";
}

// The replication sources the server is configured for, "host:port" each (with the connection's name where it has
// one); empty for a server that is no replica, or where the login may not ask.
std::vector<std::string> replicationSources(Connection& connection) {
    std::vector<ResultRow> rows;
    std::size_t host = 3;
    std::size_t port = 5;
    std::size_t name = 0;
    bool named = true;
    if (connection.isMySql()) {
        // MySQL 8.4 and later no longer know SHOW SLAVE STATUS; a replica read as a primary would be changed.
        try {
            rows = connection.select(statementText(sql::kMySqlReplicaSource));
        } catch (const DatabaseError&) {
            return {}; // no right to read replication status
        }
        host = 1;
        port = 3;
        named = false;
    } else {
        try {
            rows = connection.select(statementText(sql::kReplicaSources));
        } catch (const DatabaseError& error) {
            if (error.errorNumber() != ER_PARSE_ERROR) {
                return {}; // no right to read replication status
            }
            try {
                rows = connection.select(statementText(sql::kReplicaSource));
            } catch (const DatabaseError&) {
                return {};
            }
            host = 1;
            port = 3;
            named = false;
        }
    }
    std::vector<std::string> sources;
    for (const auto& row : rows) {
        if (row.size() <= port) {
            continue;
        }
        std::string source = shownFromServer(row[host].value_or("")) + ":" + shownFromServer(row[port].value_or(""));
        const std::string connectionName = named ? shownFromServer(row[name].value_or("")) : "";
        if (!connectionName.empty()) {
            source += " (replication connection '" + connectionName + "')";
        }
        sources.push_back(source);
    }
    return sources;
}

// The member's state ("ONLINE", ...) where the server is a member of a MySQL Group Replication group; empty elsewhere,
// on MariaDB, and where the login may not read the member list.
std::string groupMemberState(Connection& connection) {
    if (!connection.isMySql()) {
        return {};
    }
    try {
        const auto rows = connection.select(statementText(sql::kMySqlGroupMember));
        return rows.empty() ? std::string() : shownFromServer(rows.front().at(0).value_or(""));
    } catch (const DatabaseError&) {
        return {};
    }
}

} // namespace

void refuseUnsuitableServer(Connection& connection, std::string_view action) {
    const std::string what(action);
    std::map<std::string, std::string> settings;
    for (const auto& row : connection.select(statementText(sql::kServerRole))) {
        settings[row.at(0).value_or("")] = row.at(1).value_or("");
    }
    const std::vector<std::string> sources = replicationSources(connection);
    if (!sources.empty()) {
        ErrorValues values;
        values.items = sources;
        values.name = what;
        throw DatabaseError(ErrorKind::replicaServer, std::move(values), true);
    }
    if (const std::string state = groupMemberState(connection); !state.empty()) {
        ErrorValues values;
        values.name = what;
        values.detail = harmless(settings["group_replication_group_name"]);
        values.table = state;
        throw DatabaseError(ErrorKind::groupReplicationMember, std::move(values), true);
    }
    if (isOn(settings["read_only"])) {
        ErrorValues values;
        values.name = what;
        throw DatabaseError(ErrorKind::readOnlyServer, std::move(values), true);
    }
    if (isOn(settings["wsrep_on"])) {
        const auto mode = settings.find("wsrep_mode");
        const bool replicatesMyIsam =
            mode != settings.end() ? ("," + upper(mode->second) + ",").find(",REPLICATE_MYISAM,") != std::string::npos
                                   : isOn(settings["wsrep_replicate_myisam"]);
        if (!replicatesMyIsam) {
            ErrorValues values;
            values.name = mode != settings.end() ? "wsrep_mode = '" + harmless(mode->second) + "'"
                                                 : std::string("wsrep_replicate_myisam = OFF");
            throw DatabaseError(ErrorKind::galeraWithoutMyIsam, std::move(values), true);
        }
    }
}

} // namespace bolvexa
