// The named server lock that lets one create run or drop go on at a time.

#include "provisioning/guards/run_lock.h"

#include "provisioning/guards/wait_reports.h"
#include "provisioning/texts/sql_text.h"
#include "provisioning/texts/statement_texts.h"

namespace bolvexa {

RunLock::RunLock(Connection& connection) : connection_(connection) {
    const auto rows = connection_.select(statementText(sql::kTakeRunLock));
    if (rows.empty() || rows.front().empty() || rows.front().front() != "1") {
        throw runLockHeldError(connection_);
    }
}

RunLock::~RunLock() {
    // A lost connection has released the lock with its session.
    try {
        connection_.execute(statementText(sql::kReleaseRunLock));
    } catch (const std::exception&) {
    }
}

} // namespace bolvexa
