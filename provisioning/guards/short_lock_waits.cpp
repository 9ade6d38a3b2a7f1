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
#include <thread>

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

std::string heldTable(const ConnectionSettings& settings, const std::vector<std::string>& tables) {
    try {
        Connection probe(settings);
        if (probe.isMySql()) {
            // MySQL has no lock request that does not wait; its performance schema names the held tables instead.
            std::vector<std::string> held;
            for (const auto& row : probe.select(statementText(sql::kMySqlHeldTables))) {
                held.push_back(row.at(0).value_or(""));
            }
            const auto first = std::find_if(tables.begin(), tables.end(), [&](const std::string& table) {
                return std::find(held.begin(), held.end(), table) != held.end();
            });
            return first == tables.end() ? std::string() : *first;
        }
        for (const auto& table : tables) {
            try {
                probe.execute(filledStatement(sql::kTryTable, {{marks::table, quotedIdentifier(table)}}));
                probe.execute(statementText(sql::kUnlockTables));
            } catch (const DatabaseError& error) {
                if (error.errorNumber() == ER_LOCK_WAIT_TIMEOUT) {
                    return table;
                }
            }
        }
    } catch (const std::exception&) {
    }
    return {};
}

void sendWithShortWaits(Connection& connection, StatementWatch& watch, const ExclusiveStatement& statement) {
    const ShortLockWait shortWait(connection);
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(sql::kLockWaitSeconds);
    std::string held;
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
            if (std::chrono::steady_clock::now() >= bound) {
                if (held.empty()) {
                    held = heldTable(connection.settings(), statement.tables());
                }
                throw TableLockWait(
                    DatabaseError(error.kind(), error.values(), error.unchanged(), ER_LOCK_WAIT_TIMEOUT), held);
            }
            if (waitedForLock(error)) {
                // Looked for once, while the statement is not waiting, so that its own locks are not taken for the
                // other session's.
                if (held.empty()) {
                    held = heldTable(connection.settings(), statement.tables());
                    if (!held.empty() && connection.observer() != nullptr) {
                        connection.observer()->heldTable(held);
                    }
                }
                std::this_thread::sleep_for(kGiveWay);
            }
        }
    }
}

} // namespace bolvexa
