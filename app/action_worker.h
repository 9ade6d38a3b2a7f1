#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <functional>
#include <optional>
#include <string>

class QThreadPool;

// The worker of the window's actions: it runs an action's database work on another thread, carries the work's calls
// to the window's thread and hands the work's outcome back there. Every hand-over of an action's data between the two
// threads is made here.
class ActionWorker : public QObject {
    Q_OBJECT
public:
    // What an action gives back from the worker: whether it went through, and its error message (UTF-8) if any.
    struct Outcome {
        bool done = false;
        std::optional<std::string> error;
    };
    // Starts an action's work on another thread; the future finishes once the work has ended, or cancelled where it
    // never ran. It may also throw where no thread can be had.
    using WorkStarter = std::function<QFuture<void>(std::function<void()> work)>;

    // Without STARTWORK the work runs on THREADS. The worker lives on the window's thread.
    ActionWorker(QThreadPool& threads, WorkStarter startWork, QObject* parent = nullptr);

    // Starts work on the worker, one action at a time; an error that escapes it becomes the outcome's error message,
    // in Hungarian for a database error. Throws where the work cannot be started.
    void start(std::function<Outcome()> work);
    // From the worker: runs call on the window's thread and returns once it has run there. What the call writes for
    // the worker (the answer to the question) is the worker's once it has returned; an error that escapes the call is
    // shown in the error display.
    void onWindowThread(const std::function<void()>& call);

signals:
    // On the window's thread, once the work's future has finished: what the work gave back, and whether the pool
    // dropped the work before it ran.
    void finished(const ActionWorker::Outcome& outcome, bool cancelled);

private:
    void end();

    WorkStarter startWork_;
    QFutureWatcher<void> work_;
    Outcome outcome_; // written by the worker, read once work_ has finished
};
