#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

namespace bolvexa::testing {

// Answers the modal windows the program opens, one after another, from inside the event loop each of them runs,
// so that no exec() blocks a test. A modal window that the script does not expect is recorded and closed after a
// while, so a test fails instead of hanging.
class ModalScript {
public:
    using Matcher = std::function<bool(QWidget*)>;
    using Action = std::function<void(QWidget*)>;

    ModalScript();
    ~ModalScript();

    // The next modal window the script waits for, and what it does with it.
    ModalScript& then(Matcher matches, Action action);
    template <typename Window> ModalScript& then(std::function<void(Window*)> action) {
        return then([](QWidget* widget) { return qobject_cast<Window*>(widget) != nullptr; },
                    [action](QWidget* widget) { action(qobject_cast<Window*>(widget)); });
    }

    bool finished() const { return steps_.empty(); }
    const QStringList& unexpected() const { return unexpected_; }

private:
    void tick();

    struct Step {
        Matcher matches;
        Action action;
    };
    std::deque<Step> steps_;
    QTimer timer_;
    QPointer<QWidget> waitingOn_;
    int waitedTicks_ = 0;
    QStringList unexpected_;
};

// A description of a modal window for failure messages.
QString describe(QWidget* widget);

} // namespace bolvexa::testing
