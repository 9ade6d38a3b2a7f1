// The worker of the window's actions: the work started on the pool, the blocking calls to the window's thread, and
// the outcome handed back once the work's future has finished.

#include "app/action_worker.h"

#include "app/error_text.h"
#include "app/message_boxes.h"
#include "app/thread_handover.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <utility>

// Passes a piece of work to a starter, by default QtConcurrent on the given pool, and has a future
// watcher call end() once its future finishes. The worker writes outcome_ before that and end()
// reads it after, so the two accesses do not overlap. In between, onWindowThread blocks the worker
// until the window's event loop has run its call.
ActionWorker::ActionWorker(QThreadPool& threads, WorkStarter startWork, QObject* parent)
    : QObject(parent), startWork_(std::move(startWork)) {
    if (!startWork_) {
        startWork_ = [&threads](std::function<void()> work) { return QtConcurrent::run(&threads, std::move(work)); };
    }
    connect(&work_, &QFutureWatcher<void>::finished, this, &ActionWorker::end);
}

void ActionWorker::start(std::function<Outcome()> work) {
    work_.setFuture(startWork_([this, work = std::move(work)] {
        Outcome outcome;
        try {
            outcome = work();
        } catch (const std::exception& error) {
            outcome = Outcome{false, windowText(error).toStdString()};
        }
        outcome_ = std::move(outcome);
        bolvexa::handOver(&outcome_);
    }));
}

void ActionWorker::onWindowThread(const std::function<void()>& call) {
    QMetaObject::invokeMethod(this, bolvexa::HandedOver([&call] {
                                  guarded(call);
                                  bolvexa::handOver(&call);
                              }),
                              Qt::BlockingQueuedConnection);
    bolvexa::takeOver(&call);
}

void ActionWorker::end() {
    bolvexa::takeOver(&outcome_);
    // Leaves an empty outcome behind, so that a later action cancelled before its work ran does
    // not report this one's result.
    const Outcome outcome = std::exchange(outcome_, Outcome{});
    emit finished(outcome, work_.isCanceled());
}
