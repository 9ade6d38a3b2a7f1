// The window's event loop during an action: the real main window drives a create run as a user does (the password
// typed into its dialog, every message answered), while a timer of one millisecond notes the longest time between
// two of its runs, from the moment the password is given until the action has shown what it shows.
//   bolvexa_window_bench create ROUNDS   a normal create run, ROUNDS times on a fresh server state each
//   bolvexa_window_bench held            one create run while another session holds a table of the installation
// Prints key=value lines: window.<kind>.max_gap_ms (the longest gap of each round, space-separated) and
// window.<kind>.action_ms (each round's time from the password to the end of the action).
#include "app/application.h"
#include "app/main_window.h"
#include "app/password_dialog.h"
#include "provisioning/actions/create_run.h"
#include "provisioning/connection/connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kPassword = "Bench1234";

struct Round {
    double maxGapMs = 0;
    double actionMs = 0;
    QString lastMessage;
};

// One click on "Létrehoz" in a new main window, the password given and every message answered.
Round createRound(bolvexa::Connection& connection) {
    Round round;
    MainWindow window(connection);
    window.show();
    QElapsedTimer sinceTick;
    QElapsedTimer action;
    bool measuring = false;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (measuring) {
            round.maxGapMs = std::max(round.maxGapMs, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        }
        sinceTick.start();
    });
    QTimer answers;
    answers.setInterval(5);
    QObject::connect(&answers, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<PasswordDialog*>(modal)) {
            for (auto* field : dialog->findChildren<QLineEdit*>()) {
                field->setText(QString::fromLatin1(kPassword));
            }
            measuring = true;
            action.start();
            sinceTick.start();
            dialog->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            round.actionMs = static_cast<double>(action.nsecsElapsed()) / 1e6;
            measuring = false;
            round.lastMessage = box->text();
            box->accept();
        }
    });
    ticker.start();
    answers.start();
    window.findChild<QPushButton*>(QStringLiteral("createButton"))->click();
    return round;
}

void print(const char* kind, const std::vector<Round>& rounds) {
    std::printf("window.%s.max_gap_ms=", kind);
    for (const auto& round : rounds) {
        std::printf("%s%.1f", &round == &rounds.front() ? "" : " ", round.maxGapMs);
    }
    std::printf("\nwindow.%s.action_ms=", kind);
    for (const auto& round : rounds) {
        std::printf("%s%.0f", &round == &rounds.front() ? "" : " ", round.actionMs);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    setUpApplication(application);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QApplication::arguments();
    const QString kind = arguments.value(1);
    if (kind != QStringLiteral("create") && kind != QStringLiteral("held")) {
        std::fprintf(stderr, "usage: bolvexa_window_bench create ROUNDS | held\n");
        return 2;
    }
    int status = 0;
    QTimer::singleShot(0, [&] {
        try {
            bolvexa::Connection connection;
            bolvexa::Connection administrator;
            std::vector<Round> rounds;
            if (kind == QStringLiteral("create")) {
                const int count = std::max(1, arguments.value(2).toInt());
                for (int i = 0; i < count; ++i) {
                    administrator.execute(bolvexa::statementText("DROP DATABASE IF EXISTS bolvexa"));
                    rounds.push_back(createRound(connection));
                }
            } else {
                bolvexa::runCreate(administrator, bolvexa::Secret(kPassword), {});
                bolvexa::Connection holder;
                holder.execute(bolvexa::statementText("LOCK TABLES bolvexa.vevo WRITE"));
                rounds.push_back(createRound(connection));
                holder.execute(bolvexa::statementText("UNLOCK TABLES"));
                if (!rounds.back().lastMessage.contains(QStringLiteral("vevo"))) {
                    std::fprintf(stderr, "the run did not wait for the held table: %s\n",
                                 qPrintable(rounds.back().lastMessage));
                    status = 1;
                }
            }
            print(kind == QStringLiteral("create") ? "create" : "held", rounds);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            status = 1;
        }
        QApplication::exit(status);
    });
    return QApplication::exec() == 0 ? status : 1;
}
