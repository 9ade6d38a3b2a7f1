#pragma once

#include "app/action_worker.h"
#include "app/waiting_line.h"
#include "provisioning/connection/connection.h"

#include <QThreadPool>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;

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
    using WorkStarter = ActionWorker::WorkStarter;

    // Without STARTWORK the work runs on the window's own thread pool.
    explicit MainWindow(bolvexa::Connection& connection, WorkStarter startWork = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    bool busy() const noexcept { return busy_; }

signals:
    // An action has ended and what it shows has been shown.
    void actionFinished();

protected:
    void showEvent(QShowEvent* event) override;
    // Closing the window while an action runs is remembered: the action goes on to its end or its bound, shows what
    // it shows, and then the window closes.
    void closeEvent(QCloseEvent* event) override;

private:
    using Outcome = ActionWorker::Outcome;

    // "Létrehoz": asks for the account password, runs the create run, says it is done and ends the program.
    void createDatabase();
    // "Adatbásis törlése": drops the whole application database and empties the progress labels.
    void dropDatabase();
    // Runs work on the worker; finished runs on the window's thread afterwards, given what work returned. Returns
    // once finished has run. Where the work cannot be started, the error display says so and the window stays as it
    // was.
    void runAction(std::function<Outcome()> work, std::function<void(const Outcome&)> finished);
    // On the window's thread, once the work's future has finished: shows what the action shows.
    void endAction(const Outcome& outcome, bool cancelled);
    // Shows the waiting line's text, or hides the line where the text is empty.
    void showWait(const QString& text);

    bolvexa::Connection& connection_;
    QPushButton* createButton_;
    QPushButton* dropButton_;
    std::vector<QLabel*> progressLabels_; // in the catalogue's order
    QLabel* waitLabel_;
    bool placed_ = false;
    bool busy_ = false;
    bool closeWhenDone_ = false;

    std::function<void(const Outcome&)> finished_;

    // The worker and the look: two threads at most.
    QThreadPool threads_;
    ActionWorker worker_;
    WaitingLine waitingLine_;
};
