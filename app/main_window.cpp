// The main window: its buttons, progress labels and waiting line placed, and its two actions, the create run and the
// drop, handed to the action worker, with the questions and messages they ask on the window's thread.

#include "app/main_window.h"

#include "app/dialog_frame.h"
#include "app/message_boxes.h"
#include "app/password_dialog.h"
#include "app/window_text.h"
#include "provisioning/actions/create_run.h"
#include "provisioning/actions/drop_database.h"
#include "provisioning/move/office_records.h"
#include "provisioning/texts/statement_texts.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <memory>
#include <optional>
#include <utility>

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

} // namespace

MainWindow::MainWindow(bolvexa::Connection& connection, WorkStarter startWork, QWidget* parent)
    : QWidget(parent), connection_(connection), worker_(threads_, std::move(startWork)),
      waitingLine_(connection, threads_) {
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

    threads_.setMaxThreadCount(2);
    connect(&worker_, &ActionWorker::finished, this, &MainWindow::endAction);
    connect(&waitingLine_, &WaitingLine::changed, this, &MainWindow::showWait);
}

MainWindow::~MainWindow() {
    // An action ends at its bound, and the window is not destroyed before (its close waits for the action); a look at
    // a wait ends at its connection's bounds.
    threads_.waitForDone();
}

void MainWindow::runAction(std::function<Outcome()> work, std::function<void(const Outcome&)> finished) {
    waitingLine_.begin();
    try {
        worker_.start(std::move(work));
    } catch (const std::exception& error) {
        // Nothing started: the window stays as it was, and says so.
        waitingLine_.end();
        showErrorDisplay(notStarted(QString::fromUtf8(error.what())));
        return;
    }
    busy_ = true;
    finished_ = std::move(finished);
    // The button's handler returns once the action has ended and shown what it shows, as a dialog's exec does; the
    // window's events go on meanwhile.
    QEventLoop untilFinished;
    connect(this, &MainWindow::actionFinished, &untilFinished, &QEventLoop::quit);
    untilFinished.exec();
}

void MainWindow::endAction(const Outcome& outcome, bool cancelled) {
    waitingLine_.end();
    busy_ = false;
    const auto finishedAction = std::exchange(finished_, nullptr);
    if (cancelled) {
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

void MainWindow::showWait(const QString& text) {
    if (text.isEmpty()) {
        if (waitLabel_->isVisible()) {
            waitLabel_->hide();
            waitLabel_->clear();
        }
        return;
    }
    if (waitLabel_->text() != text) {
        waitLabel_->setText(text);
    }
    waitLabel_->show();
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
                    worker_.onWindowThread([&] {
                        setLabelText(progressLabels_.at(static_cast<std::size_t>(step.number - 1)),
                                     QString::fromUtf8(step.progressText));
                    });
                },
                [this](const bolvexa::ExistingData& data) {
                    bool replace = false;
                    worker_.onWindowThread([&] { replace = askReplaceExistingData(replaceQuestion(data)); });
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
            showCustomMessage(createdText(*kept));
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
            showCustomMessage(droppedText(*kept));
        });
}

void MainWindow::showEvent(QShowEvent* event) {
    if (!placed_) {
        placed_ = true;
        centreOnScreen(this);
    }
    QWidget::showEvent(event);
}
