#pragma once

// What the window tests share: how they start the program, answer its windows, type into them and read what they
// show.

#include "app/access_dialog.h"
#include "app/main_window.h"
#include "app/password_dialog.h"
#include "app/splash_window.h"
#include "app/startup.h"
#include "provisioning/texts/statement_texts.h"
#include "tests/gui/modal_script.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <memory>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace bolvexa::testing {

// What a message box showed, and the progress labels behind it at that moment.
struct ShownBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QStringList progress;
};

// The progress label of a table step, found as a user's eye would: by its place in the window's column of labels.
inline QLabel* progressLabel(const QWidget& window, int step) {
    return window.findChild<QLabel*>(QStringLiteral("progressLabel%1").arg(step));
}

inline QStringList progressTexts(const QWidget& window) {
    QStringList texts;
    for (const auto& step : sql::tableSteps()) {
        const QLabel* label = progressLabel(window, step.number);
        texts << (label != nullptr ? label->text() : QStringLiteral("(no label)"));
    }
    return texts;
}

inline QStringList initialProgressTexts() {
    QStringList texts;
    for (const auto& step : sql::tableSteps()) {
        texts << QString::number(step.number) + QLatin1Char('.');
    }
    return texts;
}

// The main window while it is open, found among the program's windows.
inline QWidget* visibleMainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("mainWindow") && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// What one of the program's own dialogs showed: its title, its text, its buttons in the order it made them and the
// default one, its message icon, which of its named labels were visible, and whether it fitted on its screen.
struct DialogLook {
    QString caption;
    QString text;
    QStringList buttons;
    QString defaultButton;
    bool hasIcon = false;
    bool fitsOnScreen = false;
    std::map<QString, bool> labelsShown;

    // Whether the label of that name was visible; a dialog without such a label fails the test.
    bool shown(const QString& label) const {
        const auto found = labelsShown.find(label);
        if (found == labelsShown.end()) {
            ADD_FAILURE() << "The dialog had no label " << label.toStdString();
            return false;
        }
        return found->second;
    }
};

inline DialogLook lookAt(QDialog* dialog) {
    DialogLook look;
    look.caption = dialog->windowTitle();
    const auto* text = dialog->findChild<QLabel*>(QStringLiteral("Text"));
    look.text = text != nullptr ? text->text() : QStringLiteral("(no text)");
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        look.buttons << button->text();
        if (const auto* pushButton = qobject_cast<QPushButton*>(button);
            pushButton != nullptr && pushButton->isDefault()) {
            look.defaultButton = button->text();
        }
    }
    const auto* icon = dialog->findChild<QLabel*>(QStringLiteral("Icon"));
    look.hasIcon = icon != nullptr && !icon->pixmap().isNull();
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->objectName().isEmpty()) {
            look.labelsShown[label->objectName()] = label->isVisible();
        }
    }
    look.fitsOnScreen = dialog->screen()->availableGeometry().contains(dialog->frameGeometry());
    return look;
}

// Records a message box, then answers it with a key (Enter by default).
inline std::function<void(QMessageBox*)> recordBox(ShownBox& shown, Qt::Key answer = Qt::Key_Return) {
    return [&shown, answer](QMessageBox* box) {
        shown.caption = box->windowTitle();
        shown.text = box->text();
        shown.icon = box->icon();
        for (QAbstractButton* button : box->buttons()) {
            shown.buttons << button->text();
        }
        if (const QWidget* window = visibleMainWindow()) {
            shown.progress = progressTexts(*window);
        }
        QTest::keyClick(box, answer);
    };
}

// Closes the splash window early, through its title bar, as a user may.
inline ModalScript& closingSplash(ModalScript& script) {
    return script.then<SplashWindow>([](SplashWindow* splash) { splash->close(); });
}

// Types text as keystrokes, one character each; QTest's own typing knows Latin-1 letters only.
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &release);
    }
}

// Types the two passwords and presses Enter.
inline std::function<void(PasswordDialog*)> typePasswords(const QString& first, const QString& second) {
    return [first, second](PasswordDialog* dialog) {
        typeText(dialog->findChild<QLineEdit*>(QStringLiteral("Password")), first);
        typeText(dialog->findChild<QLineEdit*>(QStringLiteral("RepeatedPassword")), second);
        QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("RepeatedPassword")), Qt::Key_Return);
    };
}

inline std::function<void(PasswordDialog*)> typePassword(const QString& password) {
    return typePasswords(password, password);
}

// The program as its entry runs it: the connection, start-up, and the main window unless start-up ended the program.
struct Program {
    std::unique_ptr<Connection> connection;
    std::unique_ptr<MainWindow> window;

    // Yes in the start-up dialog: the program ended before its main window opened.
    bool ended() const { return window == nullptr; }
    QPushButton* createButton() const { return window->findChild<QPushButton*>(QStringLiteral("createButton")); }
    QPushButton* dropButton() const { return window->findChild<QPushButton*>(QStringLiteral("dropButton")); }
    QLabel* progressLabel(int step) const { return testing::progressLabel(*window, step); }
    QStringList progressTexts() const { return testing::progressTexts(*window); }
};

// Starts the program as its entry does; the script answers the splash window and whatever start-up shows. The
// places where the machine's server services are looked for are SERVERSERVICES: by default none, as on a machine
// where no server is installed.
inline Program startProgram(std::vector<std::string> libraries = ClientLibrary::defaultNames(),
                            const QStringList& serverServices = {}) {
    Program program{std::make_unique<Connection>(std::move(libraries)), nullptr};
    if (runStartup(*program.connection, AccessDialog::installedHelper(), serverServices) ==
        StartupOutcome::openMainWindow) {
        program.window = std::make_unique<MainWindow>(*program.connection);
        program.window->show();
    }
    return program;
}

// Starts the program with the splash window closed early by the script.
inline Program startMainWindow(ModalScript& script) {
    closingSplash(script);
    return startProgram();
}

// Waits until the script has answered every window it expects.
inline bool scriptDone(const ModalScript& script) {
    return QTest::qWaitFor([&] { return script.finished(); }, 15000);
}

} // namespace bolvexa::testing
