// The watch: a thread beside the run that, for a statement outstanding too long, looks from a connection of its own
// whether the run's session waits for a backup lock and ends that statement.

#include "provisioning/guards/statement_watch.h"

#include "provisioning/guards/wait_reports.h"
#include "provisioning/texts/sql_text.h"
#include "provisioning/texts/statement_texts.h"

namespace bolvexa {
namespace {

Statement withSession(std::string_view text, unsigned long session) {
    return filledStatement(text, {{marks::session, session}});
}

} // namespace

StatementWatch::StatementWatch(const ConnectionSettings& settings, unsigned long runSession)
    : settings_(settings), runSession_(runSession), thread_([this] { watch(); }) {}

StatementWatch::~StatementWatch() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
    wipe(settings_.password);
}

void StatementWatch::begin(std::chrono::milliseconds lookAfter) {
    {
        const std::lock_guard lock(mutex_);
        outstanding_ = true;
        ++statement_;
        lookAt_ = std::chrono::steady_clock::now() + lookAfter;
        sawBackupLock_ = false;
    }
    changed_.notify_all();
}

void StatementWatch::end() {
    {
        const std::lock_guard lock(mutex_);
        outstanding_ = false;
    }
    changed_.notify_all();
}

bool StatementWatch::sawBackupLock() const {
    const std::lock_guard lock(mutex_);
    return sawBackupLock_;
}

void StatementWatch::watch() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        changed_.wait(lock, [this] { return quit_ || outstanding_; });
        if (quit_) {
            break;
        }
        const unsigned long statement = statement_;
        const auto same = [this, statement] { return quit_ || !outstanding_ || statement_ != statement; };
        if (changed_.wait_until(lock, lookAt_, same)) {
            continue;
        }
        // The look runs without the lock, so that the run's own statement, which may end meanwhile, is not held up
        // by it; the statement is ended only where it is still the one outstanding.
        lock.unlock();
        const std::unique_ptr<Connection> look = waitingForBackupLock();
        lock.lock();
        if (look && !same()) {
            sawBackupLock_ = true;
            try {
                look->execute(withSession(sql::kStopStatement, runSession_));
            } catch (const std::exception&) {
            }
        }
        changed_.wait(lock, same);
    }
}

std::unique_ptr<Connection> StatementWatch::waitingForBackupLock() const {
    try {
        auto look = std::make_unique<Connection>(settings_);
        const auto state = look->select(withSession(sql::kSessionState, runSession_));
        // MariaDB's FLUSH TABLES WITH READ LOCK is a backup lock too; MySQL's has a name of its own.
        const std::string waiting = state.empty() ? std::string() : state.front().at(0).value_or("");
        if (waiting == "Waiting for backup lock" || waiting == "Waiting for global read lock") {
            return look;
        }
    } catch (const std::exception&) {
        // Where the server cannot be asked, the statement's own bounds still end it.
    }
    return nullptr;
}

void sendWatched(Connection& connection, StatementWatch& watch, const Statement& statement,
                 std::chrono::milliseconds lookAfter) {
    watch.begin(lookAfter);
    try {
        connection.execute(statement);
    } catch (const DatabaseError&) {
        watch.end();
        if (watch.sawBackupLock()) {
            throw backupLockError(connection);
        }
        throw;
    }
    watch.end();
}

} // namespace bolvexa
