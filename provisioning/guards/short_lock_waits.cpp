// Short lock waits: a statement on the office's tables tried again after each short wait until the run's bound, and
// the table another session holds found without waiting for it.

#include "provisioning/guards/short_lock_waits.h"

#include "provisioning/bytes/windows1250.h"
#include "provisioning/guards/wait_reports.h"
#include "provisioning/texts/sanitiser.h"
#include "provisioning/texts/sql_text.h"
#include "provisioning/texts/statement_texts.h"

#include <algorithm>
#include <chrono>
#include <mysqld_error.h>
#include <optional>
#include <thread>
#include <utility>

namespace bolvexa {
namespace {

// The pause between two tries, in which the sessions queued behind the try go on.
constexpr std::chrono::milliseconds kGiveWay{200};

// The session's lock wait is one second while the tries go on, and the run's again afterwards, however they end.
class ShortLockWait {
public:
    explicit ShortLockWait(Connection& connection) : connection_(connection) {
        connection_.execute(statementText(sql::kShortLockWait));
        if (StatementObserver* observer = connection_.observer()) {
            observer->triesBegin();
        }
    }
    ShortLockWait(const ShortLockWait&) = delete;
    ShortLockWait& operator=(const ShortLockWait&) = delete;
    ~ShortLockWait() {
        if (StatementObserver* observer = connection_.observer()) {
            observer->triesEnd();
        }
        // A lost connection sets up its session anew when it opens again.
        try {
            connection_.execute(filledStatement(sql::kRunLockWait, {{marks::seconds, sql::kLockWaitSeconds}}));
        } catch (const std::exception&) {
        }
    }

private:
    Connection& connection_;
};

bool waitedForLock(const DatabaseError& error) {
    return error.errorNumber() == ER_LOCK_WAIT_TIMEOUT || error.errorNumber() == ER_STATEMENT_TIMEOUT;
}

} // namespace

std::string heldTableName(const TableLockWait& wait) {
    return wait.table().empty() ? std::string("bolvexa") : fromWindows1250(wait.table());
}

namespace {

std::string lowered(std::string name) {
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

// The first of the tables, then of the routines, among the metadata locks the performance schema lists. Routine
// names are compared without regard to case, as the server compares them.
HeldObject heldAmongMetadataLocks(Connection& probe, const std::vector<std::string>& tables,
                                  const std::vector<Routine>& routines) {
    std::vector<std::pair<std::string, std::string>> held;
    for (const auto& row : probe.select(statementText(sql::kMySqlHeldObjects))) {
        held.emplace_back(row.at(0).value_or(""), row.at(1).value_or(""));
    }
    for (const auto& table : tables) {
        if (std::find(held.begin(), held.end(), std::pair<std::string, std::string>("TABLE", table)) != held.end()) {
            return {{}, table};
        }
    }
    for (const auto& routine : routines) {
        if (std::any_of(held.begin(), held.end(), [&](const auto& lock) {
                return lock.first == routine.kind && lowered(lock.second) == lowered(routine.name);
            })) {
            return {routine.kind, routine.name};
        }
    }
    return {};
}

// The error number the server refused a lock request with; none where it carried it out.
std::optional<unsigned> refusal(Connection& probe, const Statement& request) {
    try {
        probe.execute(request);
        return std::nullopt;
    } catch (const DatabaseError& error) {
        return error.errorNumber();
    }
}

} // namespace

bool metadataLocksShown(Connection& connection) {
    if (!connection.isMySql()) {
        return false;
    }
    try {
        return connection.select(statementText(sql::kMySqlMetadataLocksShown)).at(0).at(0).value_or("0") == "1";
    } catch (const DatabaseError&) {
        return false;
    }
}

HeldObject heldObject(const ConnectionSettings& settings, const std::vector<std::string>& tables,
                      const std::vector<Routine>& routines) {
    try {
        Connection probe(settings);
        const bool mySql = probe.isMySql();
        if (mySql && metadataLocksShown(probe)) {
            return heldAmongMetadataLocks(probe, tables, routines);
        }
        // MySQL waits at least a second for any lock; MariaDB can be asked not to wait at all.
        probe.execute(statementText(mySql ? sql::kShortLockWait : sql::kNoLockWait));
        // Any other refusal (a table dropped meanwhile, say) says nothing about a holder: the look goes on.
        for (const auto& table : tables) {
            const std::optional<unsigned> refused =
                refusal(probe, filledStatement(mySql ? sql::kTryTableWaiting : sql::kTryTable,
                                               {{marks::table, quotedIdentifier(table)}}));
            if (refused == ER_LOCK_WAIT_TIMEOUT) {
                return {{}, table};
            }
            if (!refused) {
                probe.execute(statementText(sql::kUnlockTables));
            }
        }
        for (const auto& routine : routines) {
            const bool procedure = routine.kind == "PROCEDURE";
            const Identifier name = quotedIdentifier(routine.name);
            const std::optional<unsigned> refused = refusal(
                probe, filledStatement(procedure ? sql::kTryProcedure : sql::kTryFunction, {{marks::table, name}}));
            if (refused == ER_LOCK_WAIT_TIMEOUT) {
                return {routine.kind, routine.name};
            }
            if (!refused) {
                // The routine was gone meanwhile, and the request has just made it: it goes again at once.
                refusal(probe, filledStatement(procedure ? sql::kDropKeptProcedure : sql::kDropKeptFunction,
                                               {{marks::table, name}}));
            }
        }
    } catch (const std::exception&) {
    }
    return {};
}

std::string heldTable(const ConnectionSettings& settings, const std::vector<std::string>& tables) {
    return heldObject(settings, tables, {}).name;
}

void sendWithShortWaits(Connection& connection, StatementWatch& watch, const ExclusiveStatement& statement) {
    const ShortLockWait shortWait(connection);
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(sql::kLockWaitSeconds);
    HeldObject held;
    // A statement whose tables keep changing under it is given up after as many tries as the bound has seconds.
    unsigned changedTries = 0;
    for (;;) {
        try {
            sendWatched(connection, watch, statement.text(), StatementWatch::kLookAtShortTry);
            return;
        } catch (const DatabaseError& error) {
            if (watch.sawBackupLock()) {
                throw; // said as the backup lock it is; waiting longer would not end it
            }
            const bool changed = std::find(statement.tablesChanged.begin(), statement.tablesChanged.end(),
                                           error.errorNumber()) != statement.tablesChanged.end();
            if (!waitedForLock(error) && !(changed && ++changedTries <= sql::kLockWaitSeconds)) {
                throw;
            }
            // Looked for once, while the statement is not waiting, so that its own locks are not taken for the other
            // session's; or found already by the statement's own look before it changed anything.
            const auto look = [&] {
                if (!held.empty()) {
                    return;
                }
                const auto* wait = dynamic_cast<const TableLockWait*>(&error);
                held = wait != nullptr && !wait->table().empty()
                           ? HeldObject{wait->kind(), wait->table()}
                           : heldObject(connection.settings(), statement.tables(),
                                        statement.routines ? statement.routines() : std::vector<Routine>{});
                if (!held.empty() && held.kind.empty() && connection.observer() != nullptr) {
                    connection.observer()->heldTable(held.name);
                }
            };
            if (std::chrono::steady_clock::now() >= bound) {
                look();
                throw TableLockWait(
                    DatabaseError(error.kind(), error.values(), error.unchanged(), ER_LOCK_WAIT_TIMEOUT), held);
            }
            if (waitedForLock(error)) {
                look();
                std::this_thread::sleep_for(kGiveWay);
            }
        }
    }
}

} // namespace bolvexa
