#pragma once
// The watch over a run's statements, which ends a wait for a backup lock, and the one way a run's statement is sent
// under it.

#include "provisioning/connection/connection.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace bolvexa {

// Watches the statements of one run or drop from a short connection of its own, opened only for a statement that has
// been outstanding for its look time: where the run's session then waits for a backup lock (FLUSH TABLES WITH READ
// LOCK, BACKUP STAGE), which account statements wait for without any bound, it ends that statement (KILL QUERY), so
// that the run can say why instead of running into the read bound. A thread of its own waits beside the run; it sends
// nothing while statements answer in time.
class StatementWatch {
public:
    // A second before the session's lock wait runs out, while a wait for a table still ends by itself.
    static constexpr std::chrono::milliseconds kLookAtLongStatement{9000};
    // Half of a short lock wait's second: a try that waits for a backup lock is still waiting then.
    static constexpr std::chrono::milliseconds kLookAtShortTry{500};

    StatementWatch(const ConnectionSettings& settings, unsigned long runSession);
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;
    ~StatementWatch();

    // Around each statement of the run.
    void begin(std::chrono::milliseconds lookAfter = kLookAtLongStatement);
    void end();
    // Whether the statement last watched was seen waiting for a backup lock (and was ended for it).
    bool sawBackupLock() const;

private:
    void watch();
    // A connection of its own where the run's session waits for a backup lock; none where it does not.
    std::unique_ptr<Connection> waitingForBackupLock() const;

    ConnectionSettings settings_;
    unsigned long runSession_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool quit_ = false;
    bool outstanding_ = false;
    unsigned long statement_ = 0;
    std::chrono::steady_clock::time_point lookAt_;
    bool sawBackupLock_ = false;
    std::thread thread_;
};

// The one way a statement of a run or a drop is sent: under the watch, so that a wait for a backup lock is ended and
// said as what it is (backupLockError, "nothing after it was sent"). Other failures are raised as the server gave
// them.
void sendWatched(Connection& connection, StatementWatch& watch, const Statement& statement,
                 std::chrono::milliseconds lookAfter = StatementWatch::kLookAtLongStatement);

} // namespace bolvexa
