// The script that answers the program's modal windows from inside their event loops, and closes those it does not
// expect.

#include "tests/gui/modal_script.h"

#include <QMessageBox>

namespace bolvexa::testing {
namespace {

constexpr int kTickMs = 5;
// How long an unexpected modal window may stay before the script closes it.
constexpr int kPatienceTicks = 10000 / kTickMs;

} // namespace

QString describe(QWidget* widget) {
    QString text = QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->windowTitle();
    if (const auto* box = qobject_cast<QMessageBox*>(widget)) {
        text += QStringLiteral(": ") + box->text();
    }
    return text;
}

ModalScript::ModalScript() {
    timer_.setInterval(kTickMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start();
}

ModalScript::~ModalScript() {
    timer_.stop();
}

ModalScript& ModalScript::then(Matcher matches, Action action) {
    steps_.push_back({std::move(matches), std::move(action)});
    return *this;
}

void ModalScript::tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
        waitingOn_ = nullptr;
        return;
    }
    if (!steps_.empty() && steps_.front().matches(modal)) {
        Action action = std::move(steps_.front().action);
        steps_.pop_front();
        waitingOn_ = nullptr;
        // Acted on from an event of its own: the action may open a modal window of its own, whose event loop must
        // not run inside this timer's handler.
        QTimer::singleShot(0, modal, [modal, action] { action(modal); });
        // Keep the same window from matching the next step before the action has run.
        timer_.stop();
        QTimer::singleShot(0, &timer_, [this] { timer_.start(); });
        return;
    }
    if (waitingOn_ != modal) {
        waitingOn_ = modal;
        waitedTicks_ = 0;
    } else if (++waitedTicks_ > kPatienceTicks) {
        unexpected_ << describe(modal);
        modal->close();
        waitingOn_ = nullptr;
    }
}

} // namespace bolvexa::testing
