// The waiting line: the clock over the worker's statements, the look at what a long wait waits for, and the line's
// text counted down to the bound.

#include "app/waiting_line.h"

#include "app/thread_handover.h"
#include "app/window_text.h"
#include "provisioning/texts/sanitiser.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <cmath>

namespace {

long long steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A long wait is said once the server has not answered for this long; what it waits for is looked at then.
constexpr long long kSayWaitAfter = 2'000'000'000;
// Where that look does not answer quickly (a server that does not answer at all), the line says the server's answer.
constexpr long long kLookGivesUpAfter = 3'000'000'000;

} // namespace

void WaitingLine::StatementClock::statementSent() {
    // The tries of one statement, and the looks between them, count as that statement, sent with its first try.
    if (trying_.load() && sentAt.load() != 0) {
        return;
    }
    session.store(connection_.sessionId());
    statementNumber.fetch_add(1);
    sentAt.store(steadyNow());
}

void WaitingLine::StatementClock::answerRead() {
    if (!trying_.load()) {
        sentAt.store(0);
    }
}

void WaitingLine::StatementClock::triesBegin() {
    trying_.store(true);
}

void WaitingLine::StatementClock::heldTable(const std::string& table) {
    const std::lock_guard lock(heldMutex_);
    held_ = table;
}

void WaitingLine::StatementClock::triesEnd() {
    trying_.store(false);
    sentAt.store(0);
    const std::lock_guard lock(heldMutex_);
    held_.clear();
}

std::string WaitingLine::StatementClock::knownHeldTable() const {
    const std::lock_guard lock(heldMutex_);
    return held_;
}

WaitingLine::WaitingLine(bolvexa::Connection& connection, QThreadPool& threads, QObject* parent)
    : QObject(parent), connection_(connection), threads_(threads), clock_(connection) {
    timer_.setInterval(200);
    connect(&timer_, &QTimer::timeout, this, &WaitingLine::tick);
    connect(&look_, &QFutureWatcher<void>::finished, this, [this] {
        bolvexa::takeOver(lookResult_.get());
        if (lookedAtStatement_ == clock_.statementNumber.load()) {
            waitSubject_ = std::move(*lookResult_);
        }
        lookResult_.reset();
    });
}

void WaitingLine::begin() {
    waitSubject_.reset();
    actionSettings_ = connection_.settings();
    connection_.setObserver(&clock_);
    timer_.start();
}

void WaitingLine::end() {
    connection_.setObserver(nullptr);
    bolvexa::wipe(actionSettings_.password);
    timer_.stop();
    hide();
}

void WaitingLine::startLook() {
    lookedAtStatement_ = clock_.statementNumber.load();
    waitSubject_.reset();
    lookResult_ = std::make_shared<bolvexa::WaitSubject>();
    look_.setFuture(QtConcurrent::run(&threads_, [settings = actionSettings_, session = clock_.session.load(),
                                                  held = clock_.knownHeldTable(), result = lookResult_]() mutable {
        *result = bolvexa::lookAtWait(settings, session, held);
        bolvexa::wipe(settings.password);
        bolvexa::handOver(result.get());
    }));
}

void WaitingLine::tick() {
    const long long sentAt = clock_.sentAt.load();
    const long long waited = sentAt == 0 ? 0 : steadyNow() - sentAt;
    if (waited < kSayWaitAfter) {
        hide();
        return;
    }
    if (clock_.statementNumber.load() != lookedAtStatement_) {
        if (lookResult_) {
            return; // the look at an earlier wait has not come back yet
        }
        startLook();
    }
    // The run may find the held table only after the look: the tries of its statement wait for it all the same.
    if (const std::string held = clock_.knownHeldTable();
        !held.empty() && !lookResult_ && (!waitSubject_ || !waitSubject_->heldTable())) {
        bolvexa::WaitSubject known;
        known.table = bolvexa::shownFromServer(held);
        waitSubject_ = std::move(known);
    }
    if (!waitSubject_ && waited < kLookGivesUpAfter) {
        return;
    }
    const unsigned bound = waitSubject_ ? waitSubject_->boundSeconds(actionSettings_) : actionSettings_.readTimeout;
    const double left = static_cast<double>(bound) - static_cast<double>(waited) / 1e9;
    emit changed(waitText(waitSubject_, left > 0 ? static_cast<unsigned>(std::ceil(left)) : 0U));
}

void WaitingLine::hide() {
    emit changed(QString());
    if (clock_.statementNumber.load() != lookedAtStatement_) {
        waitSubject_.reset();
    }
}
