#pragma once

#include "provisioning/connection/connection.h"
#include "provisioning/guards/wait_reports.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class QThreadPool;

// The line that says what an action waits for once the server has not answered for two seconds: it times the
// statements the worker sends, looks at what a long wait waits for on a short connection of its own, and counts down
// the seconds before the action gives up. Its text is shown by the window.
class WaitingLine : public QObject {
    Q_OBJECT
public:
    // The look runs on THREADS, beside the worker.
    WaitingLine(bolvexa::Connection& connection, QThreadPool& threads, QObject* parent = nullptr);

    // Before an action's work starts: times the statements sent on the connection, whose settings the look takes.
    void begin();
    // Once the action has ended, or where its work never started: no more timing, the settings' password is wiped and
    // the line goes.
    void end();

signals:
    // Every fraction of a second while an action runs, and as it ends: the line's text, empty while nothing is to be
    // said.
    void changed(const QString& text);

private:
    // Watches the statements the worker sends; read from the window's thread.
    class StatementClock : public bolvexa::StatementObserver {
    public:
        explicit StatementClock(bolvexa::Connection& connection) : connection_(connection) {}
        void statementSent() override;
        void answerRead() override;
        void triesBegin() override;
        void heldTable(const std::string& table) override;
        void triesEnd() override;
        // The table the tries of a statement wait for, once the run has found it; empty otherwise.
        std::string knownHeldTable() const;
        // Nanoseconds of the steady clock when the outstanding statement went out (its first try); 0 while none is
        // outstanding.
        std::atomic<long long> sentAt{0};
        std::atomic<unsigned long> statementNumber{0};
        std::atomic<unsigned long> session{0};

    private:
        bolvexa::Connection& connection_;
        std::atomic<bool> trying_{false};
        mutable std::mutex heldMutex_;
        std::string held_;
    };

    // Every fraction of a second while an action runs.
    void tick();
    void hide();
    // Starts the look at what the outstanding statement waits for, beside the worker.
    void startLook();

    bolvexa::Connection& connection_;
    QThreadPool& threads_;
    StatementClock clock_;
    QTimer timer_;
    // The connection's settings for the action, read by the window's thread while the worker uses the connection.
    bolvexa::ConnectionSettings actionSettings_;
    // The look at what a long wait waits for, on a short connection of its own beside the worker; its subject is
    // handed over through lookResult_ once its future has finished.
    QFutureWatcher<void> look_;
    std::shared_ptr<bolvexa::WaitSubject> lookResult_;
    unsigned long lookedAtStatement_ = 0;
    std::optional<bolvexa::WaitSubject> waitSubject_;
};
