#pragma once

#include "provisioning/connection/connection.h"
#include "provisioning/guards/wait_reports.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace bolvexa {
struct KeptRecords;
}

// The main window: the create and drop buttons, the warning below the drop button and one progress label for each
// table of the catalogue. Its actions run on the connection that start-up opened or tried to open.
//
// An action's database work runs on a worker thread of the window's pool, one action at a time: the connection is
// handed to the worker for the action and used by no other thread until the work's future has finished. The worker
// reports each finished table and asks the question before records are cleared through calls queued to the window's
// thread, which touches every widget, and waits for each of them there. Meanwhile the window paints and takes the
// window manager's events, and a line below the drop warning says what the action waits for once the server has not
// answered for two seconds.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // Starts an action's work on another thread; the future finishes once the work has ended, or cancelled where it
    // never ran. It may also throw where no thread can be had.
    using WorkStarter = std::function<QFuture<void>(std::function<void()> work)>;

    // Without STARTWORK the work runs on the window's own thread pool.
    explicit MainWindow(bolvexa::Connection& connection, WorkStarter startWork = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Whether an action is under way.
    bool busy() const noexcept { return busy_; }

    // Said where the work of an action could not be started, with the reason where one is known.
    static QString notStarted(const QString& reason);
    // Said where the person answered „Nem” to the question before records are cleared: the run changed nothing.
    static const QString kNotCreated;
    // The sentence that says where the tables with records were kept, agreeing with their number; empty where nothing
    // was kept.
    static QString keptSentence(const bolvexa::KeptRecords& kept);

signals:
    // An action has ended and what it shows has been shown.
    void actionFinished();

protected:
    void showEvent(QShowEvent* event) override;
    // Closing the window while an action runs is remembered: the action goes on to its end or its bound, shows what
    // it shows, and then the window closes.
    void closeEvent(QCloseEvent* event) override;

private:
    // What an action gives back from the worker: whether it went through, and its error message (UTF-8) if any.
    struct Outcome {
        bool done = false;
        std::optional<std::string> error;
    };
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

    // "Létrehoz": asks for the account password, runs the create run, says it is done and ends the program.
    void createDatabase();
    // "Adatbásis törlése": drops the whole application database and empties the progress labels.
    void dropDatabase();
    // Runs work on the worker; finished runs on the window's thread afterwards, given what work returned. Returns
    // once finished has run. Where the work cannot be started, the error display says so and the window stays as it
    // was.
    void runAction(std::function<Outcome()> work, std::function<void(const Outcome&)> finished);
    // From the worker: runs call on the window's thread and returns once it has run there.
    void onWindowThread(const std::function<void()>& call);
    // On the window's thread, once the work's future has finished: shows what the action shows.
    void endAction();
    // Every fraction of a second while an action runs: the waiting line.
    void showWait();
    void hideWait();
    // Starts the look at what the outstanding statement waits for, beside the worker.
    void startWaitLook();

    bolvexa::Connection& connection_;
    QPushButton* createButton_;
    QPushButton* dropButton_;
    std::vector<QLabel*> progressLabels_; // in the catalogue's order
    QLabel* waitLabel_;
    bool placed_ = false;
    bool busy_ = false;
    bool closeWhenDone_ = false;

    StatementClock clock_;
    QTimer waitTimer_;
    // The connection's settings for the action, read by the window's thread while the worker uses the connection.
    bolvexa::ConnectionSettings actionSettings_;
    // The look at what a long wait waits for, on a short connection of its own beside the worker; its subject is
    // handed over through lookResult_ once its future has finished.
    QFutureWatcher<void> waitLook_;
    std::shared_ptr<bolvexa::WaitSubject> lookResult_;
    unsigned long lookedAtStatement_ = 0;
    std::optional<bolvexa::WaitSubject> waitSubject_;
    std::function<void(const Outcome&)> finished_;

    // The worker and the look: two threads at most.
    QThreadPool threads_;
    WorkStarter startWork_;
    QFutureWatcher<void> work_;
    Outcome outcome_; // written by the worker, read once work_ has finished
};
