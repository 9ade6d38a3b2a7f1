// The main window and its actions: the create run and the drop on a worker thread, the progress labels, the questions
// and messages asked on the window's thread, and the line that says what an action waits for.

#include "app/main_window.h"

#include "app/dialog_frame.h"
#include "app/error_text.h"
#include "app/hungarian_text.h"
#include "app/message_boxes.h"
#include "app/password_dialog.h"
#include "app/thread_handover.h"
#include "provisioning/actions/create_run.h"
#include "provisioning/bytes/windows1250.h"
#include "provisioning/move/kept_records.h"
#include "provisioning/texts/sanitiser.h"
#include "provisioning/texts/statement_texts.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <cmath>

namespace {

// A top-level plain widget reaches screen readers as a "filler"; the main window is a window, named by its title.
QAccessibleInterface* mainWindowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("MainWindow") && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

QLabel* makeLabel(QWidget* parent, const QString& name, QPoint position, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->move(position);
    label->adjustSize();
    return label;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QRect& geometry, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    // The focused button takes Enter as well as Space.
    button->setAutoDefault(true);
    return button;
}

// Labels keep their left edge and fit their width to the text.
void setLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

// The progress labels stand in one column, 16 pixels apart; the two-digit ones start 8 pixels further left, so that
// the points line up.
QPoint progressLabelPosition(int step) {
    return {step < 10 ? 16 : 8, 112 + 16 * (step - 1)};
}

// A table's name as the server gives it (Windows-1250 bytes, any characters), made harmless for showing.
QString shownTableName(const std::string& bytes) {
    return QString::fromStdString(bolvexa::shownFromServer(bytes));
}

// Says which tables hold how many records that the run would clear, that they cannot be brought back in the new
// database, and where they are kept.
QString replaceQuestion(const bolvexa::ExistingData& data) {
    QString text = QStringLiteral("A bolvexa adatbázisban már vannak saját adatok (nem a mintaadatok):\n\n");
    for (const auto& table : data.tables) {
        text += (table.moreThan ? QStringLiteral("    %1: több mint %2 sor\n") : QStringLiteral("    %1: %2 sor\n"))
                    .arg(namedTable(shownTableName(table.name)))
                    .arg(table.rows);
    }
    const bool one = data.tables.size() == 1;
    text += one ? QStringLiteral("\nA létrehozás ezt a táblát kiüríti, ")
                : QStringLiteral("\nA létrehozás ezeket a táblákat kiüríti, ");
    text += (data.moreThan() ? QStringLiteral("a több mint %1 sor nem állítható vissza a bolvexa adatbázisban. ")
                             : QStringLiteral("%1 %2 sor nem állítható vissza a bolvexa adatbázisban. ")
                                   .arg(articleForNumber(static_cast<unsigned long long>(data.rows()))))
                .arg(data.rows());
    text += (one ? QStringLiteral("Ha folytatja, a tábla előbb egészben átkerül egy új adatbázisba: %1\n\n")
                 : QStringLiteral("Ha folytatja, a táblák előbb egészben átkerülnek egy új adatbázisba: %1\n\n"))
                .arg(QString::fromStdString(data.copyDatabase));
    text += QStringLiteral("Folytatja a létrehozást?");
    return text;
}

} // namespace

const QString MainWindow::kNotCreated =
    QStringLiteral("Az adatbázis létrehozása elmaradt, az adatbázis-kiszolgálón semmi sem változott.");

QString MainWindow::keptSentence(const bolvexa::KeptRecords& kept) {
    QStringList tables;
    for (const auto& table : kept.tables) {
        tables << shownTableName(table);
    }
    return keptRecordsText(QString::fromStdString(kept.database), tables, kept.notAllLookedAt);
}

namespace {

long long steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A long wait is said once the server has not answered for this long; what it waits for is looked at then.
constexpr long long kSayWaitAfter = 2'000'000'000;
// Where that look does not answer quickly (a server that does not answer at all), the line says the server's answer.
constexpr long long kLookGivesUpAfter = 3'000'000'000;

// The waiting line: what the action waits for and how many seconds are left before it gives up.
QString waitText(const std::optional<bolvexa::WaitSubject>& subject, unsigned secondsLeft) {
    QString text;
    if (!subject || !subject->heldTable()) {
        text = QStringLiteral("Várakozás az adatbázis-kiszolgáló válaszára.");
    } else {
        const QString table = QString::fromStdString(subject->table);
        text = table == QStringLiteral("bolvexa")
                   ? QStringLiteral("Várakozás a bolvexa adatbázisra, amelyet ")
                   : QStringLiteral("Várakozás %1 %2 táblára, amelyet ").arg(articleFor(table), namedTable(table));
        text += subject->holderSession != 0 ? QStringLiteral("egy másik munkamenet foglal (azonosító: %1, %2).")
                                                  .arg(subject->holderSession)
                                                  .arg(QString::fromStdString(subject->holderAccount))
                                            : QStringLiteral("egy másik munkamenet foglal.");
    }
    text += QStringLiteral(" A program %1 másodperc múlva feladja a várakozást.").arg(secondsLeft);
    return text;
}

} // namespace

void MainWindow::StatementClock::statementSent() {
    // The tries of one statement, and the looks between them, count as that statement, sent with its first try.
    if (trying_.load() && sentAt.load() != 0) {
        return;
    }
    session.store(connection_.sessionId());
    statementNumber.fetch_add(1);
    sentAt.store(steadyNow());
}

void MainWindow::StatementClock::answerRead() {
    if (!trying_.load()) {
        sentAt.store(0);
    }
}

void MainWindow::StatementClock::triesBegin() {
    trying_.store(true);
}

void MainWindow::StatementClock::heldTable(const std::string& table) {
    const std::lock_guard lock(heldMutex_);
    held_ = table;
}

void MainWindow::StatementClock::triesEnd() {
    trying_.store(false);
    sentAt.store(0);
    const std::lock_guard lock(heldMutex_);
    held_.clear();
}

std::string MainWindow::StatementClock::knownHeldTable() const {
    const std::lock_guard lock(heldMutex_);
    return held_;
}

QString MainWindow::notStarted(const QString& reason) {
    return QStringLiteral("A művelet nem indult el: a program nem tudott hozzá új szálat indítani%1. Próbálja újra!")
        .arg(reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason));
}

MainWindow::MainWindow(bolvexa::Connection& connection, WorkStarter startWork, QWidget* parent)
    : QWidget(parent), connection_(connection), clock_(connection), startWork_(std::move(startWork)) {
    setObjectName(QStringLiteral("mainWindow"));
    QAccessible::installFactory(mainWindowAccessible);
    setWindowTitle(QString(26, QLatin1Char(' ')) + QStringLiteral("Kelvarin Számitástechnika"));
    resize(442, 307);
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setStyleHint(QFont::SansSerif);
    windowFont.setPixelSize(11);
    setFont(windowFont);

    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = windowFont;
    titleFont.setPixelSize(21);
    title->setFont(titleFont);
    title->move(8, 16);
    setLabelText(title, QStringLiteral("Bolvexa adadbázis létrehozása "));

    createButton_ = makeButton(this, QStringLiteral("createButton"), {72, 72, 75, 25}, QStringLiteral("Létrehoz"));
    createButton_->setToolTip(QStringLiteral("Az üres adatbázis létrehozása"));
    createButton_->setToolTipDuration(2500);
    dropButton_ =
        makeButton(this, QStringLiteral("dropButton"), {272, 72, 99, 25}, QStringLiteral("Adatbásis törlése"));
    makeLabel(this, QStringLiteral("dropWarningLabel"), {264, 136}, QStringLiteral("Törlés után az adatokat "));
    makeLabel(this, QStringLiteral("dropWarningSecondLabel"), {264, 152}, QStringLiteral(" nem lehet visszaállitani!"));

    for (const auto& step : bolvexa::sql::tableSteps()) {
        progressLabels_.push_back(makeLabel(this, QStringLiteral("progressLabel%1").arg(step.number),
                                            progressLabelPosition(step.number),
                                            QString::number(step.number) + QLatin1Char('.')));
    }

    // The free part of the right-hand column, below the drop warning: the line that says what an action waits for.
    waitLabel_ = new QLabel(this);
    waitLabel_->setObjectName(QStringLiteral("waitLabel"));
    waitLabel_->setTextFormat(Qt::PlainText);
    waitLabel_->setWordWrap(true);
    waitLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    waitLabel_->setGeometry(264, 176, 442 - 264 - 8, 307 - 176 - 8);
    waitLabel_->hide();

    setTabOrder(createButton_, dropButton_);
    createButton_->setFocus();
    // While an action runs, neither button starts another: a click or Enter does nothing.
    connect(createButton_, &QPushButton::clicked, this, [this] {
        if (!busy_) {
            guarded([this] { createDatabase(); });
        }
    });
    connect(dropButton_, &QPushButton::clicked, this, [this] {
        if (!busy_) {
            guarded([this] { dropDatabase(); });
        }
    });

    waitTimer_.setInterval(200);
    connect(&waitTimer_, &QTimer::timeout, this, &MainWindow::showWait);
    connect(&waitLook_, &QFutureWatcher<void>::finished, this, [this] {
        bolvexa::takeOver(lookResult_.get());
        if (lookedAtStatement_ == clock_.statementNumber.load()) {
            waitSubject_ = std::move(*lookResult_);
        }
        lookResult_.reset();
    });

    threads_.setMaxThreadCount(2);
    if (!startWork_) {
        startWork_ = [this](std::function<void()> work) { return QtConcurrent::run(&threads_, std::move(work)); };
    }
    connect(&work_, &QFutureWatcher<void>::finished, this, &MainWindow::endAction);
}

MainWindow::~MainWindow() {
    // An action ends at its bound, and the window is not destroyed before (its close waits for the action); a look at
    // a wait ends at its connection's bounds.
    threads_.waitForDone();
}

void MainWindow::runAction(std::function<Outcome()> work, std::function<void(const Outcome&)> finished) {
    waitSubject_.reset();
    actionSettings_ = connection_.settings();
    connection_.setObserver(&clock_);
    // One worker, one action at a time: the connection is the worker's until its future has finished.
    QFuture<void> future;
    try {
        future = startWork_([this, work = std::move(work)] {
            Outcome outcome;
            try {
                outcome = work();
            } catch (const bolvexa::DatabaseError& error) {
                outcome = Outcome{false, hungarianText(error).toStdString()};
            } catch (const std::exception& error) {
                outcome = Outcome{false, std::string(error.what())};
            }
            outcome_ = std::move(outcome);
            bolvexa::handOver(&outcome_);
        });
    } catch (const std::exception& error) {
        // Nothing started: the window stays as it was, and says so.
        connection_.setObserver(nullptr);
        bolvexa::wipe(actionSettings_.password);
        showErrorDisplay(notStarted(QString::fromUtf8(error.what())));
        return;
    }
    busy_ = true;
    finished_ = std::move(finished);
    waitTimer_.start();
    work_.setFuture(future);
    // The button's handler returns once the action has ended and shown what it shows, as a dialog's exec does; the
    // window's events go on meanwhile.
    QEventLoop untilFinished;
    connect(this, &MainWindow::actionFinished, &untilFinished, &QEventLoop::quit);
    untilFinished.exec();
}

void MainWindow::onWindowThread(const std::function<void()>& call) {
    // What the call writes for the worker (the answer to the question) is the worker's once the call has returned.
    QMetaObject::invokeMethod(this, bolvexa::HandedOver([&call] {
                                  guarded(call);
                                  bolvexa::handOver(&call);
                              }),
                              Qt::BlockingQueuedConnection);
    bolvexa::takeOver(&call);
}

void MainWindow::endAction() {
    bolvexa::takeOver(&outcome_);
    const Outcome outcome = std::exchange(outcome_, Outcome{});
    connection_.setObserver(nullptr);
    bolvexa::wipe(actionSettings_.password);
    waitTimer_.stop();
    hideWait();
    busy_ = false;
    const auto finishedAction = std::exchange(finished_, nullptr);
    if (work_.isCanceled()) {
        // The pool dropped the work before it ran.
        showErrorDisplay(notStarted({}));
    } else if (outcome.error) {
        showErrorDisplay(QString::fromUtf8(*outcome.error));
    } else {
        guarded([&] { finishedAction(outcome); });
    }
    emit actionFinished();
    if (closeWhenDone_) {
        close();
    }
}

void MainWindow::startWaitLook() {
    lookedAtStatement_ = clock_.statementNumber.load();
    waitSubject_.reset();
    lookResult_ = std::make_shared<bolvexa::WaitSubject>();
    waitLook_.setFuture(QtConcurrent::run(&threads_, [settings = actionSettings_, session = clock_.session.load(),
                                                      held = clock_.knownHeldTable(), result = lookResult_]() mutable {
        *result = bolvexa::lookAtWait(settings, session, held);
        bolvexa::wipe(settings.password);
        bolvexa::handOver(result.get());
    }));
}

void MainWindow::showWait() {
    const long long sentAt = clock_.sentAt.load();
    const long long waited = sentAt == 0 ? 0 : steadyNow() - sentAt;
    if (waited < kSayWaitAfter) {
        hideWait();
        return;
    }
    if (clock_.statementNumber.load() != lookedAtStatement_) {
        if (lookResult_) {
            return; // the look at an earlier wait has not come back yet
        }
        startWaitLook();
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
    const QString text = waitText(waitSubject_, left > 0 ? static_cast<unsigned>(std::ceil(left)) : 0U);
    if (waitLabel_->text() != text) {
        waitLabel_->setText(text);
    }
    waitLabel_->show();
}

void MainWindow::hideWait() {
    if (waitLabel_->isVisible()) {
        waitLabel_->hide();
        waitLabel_->clear();
    }
    if (clock_.statementNumber.load() != lookedAtStatement_) {
        waitSubject_.reset();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (busy_) {
        closeWhenDone_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void MainWindow::createDatabase() {
    std::optional<bolvexa::Secret> password = PasswordDialog::ask(this);
    if (!password) {
        return;
    }
    auto kept = std::make_shared<bolvexa::KeptRecords>();
    runAction(
        [this, kept, password = std::make_shared<bolvexa::Secret>(std::move(*password))] {
            const bool done = bolvexa::runCreate(
                connection_, *password,
                [this](const bolvexa::sql::TableStep& step) {
                    onWindowThread([&] {
                        setLabelText(progressLabels_.at(static_cast<std::size_t>(step.number - 1)),
                                     QString::fromUtf8(step.progressText));
                    });
                },
                [this](const bolvexa::ExistingData& data) {
                    bool replace = false;
                    onWindowThread([&] { replace = askReplaceExistingData(replaceQuestion(data)); });
                    return replace;
                },
                kept.get());
            return Outcome{done, std::nullopt};
        },
        [this, kept](const Outcome& outcome) {
            if (!outcome.done) {
                // „Nem” to the question: the window stays as it was, and says that nothing changed.
                showCustomMessage(kNotCreated);
                return;
            }
            showCustomMessage(QStringLiteral("Adatbázis létrehozás befejeződött. ") + keptSentence(*kept));
            close();
        });
}

void MainWindow::dropDatabase() {
    auto kept = std::make_shared<bolvexa::KeptRecords>();
    runAction(
        [this, kept] {
            *kept = bolvexa::dropDatabase(connection_);
            return Outcome{true, std::nullopt};
        },
        [this, kept](const Outcome&) {
            for (QLabel* label : progressLabels_) {
                setLabelText(label, QString());
            }
            showCustomMessage(QStringLiteral("Adatbázis törlése befejeződött. ") + keptSentence(*kept));
        });
}

void MainWindow::showEvent(QShowEvent* event) {
    if (!placed_) {
        placed_ = true;
        centreOnScreen(this);
    }
    QWidget::showEvent(event);
}
