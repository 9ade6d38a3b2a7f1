#pragma once

#include "Unit1about.h"
#include "Unit1ceate.h"
#include "modal_script.h"
#include "password_dialog.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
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

inline QStringList progressTexts(const TForm1& form) {
    QStringList texts;
    for (int step = 1; step <= 12; ++step) {
        texts << form.progressLabel(step)->text();
    }
    return texts;
}

inline QStringList initialProgressTexts() {
    QStringList texts;
    for (int step = 1; step <= 12; ++step) {
        texts << QString::number(step) + QLatin1Char('.');
    }
    return texts;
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
        if (Form1 != nullptr) {
            shown.progress = progressTexts(*Form1);
        }
        QTest::keyClick(box, answer);
    };
}

// Closes the splash window early, through its title bar, as a user may.
inline ModalScript& closingSplash(ModalScript& script) {
    return script.then<TAboutBox>([](TAboutBox* box) { box->close(); });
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

// Opens the program's main window as the program entry does; the script answers the splash window and whatever
// start-up shows.
inline std::unique_ptr<TForm1> openMainWindow(std::vector<std::string> libraries = ClientLibrary::defaultNames()) {
    auto form = std::make_unique<TForm1>(std::move(libraries));
    if (!form->startupRefused()) {
        form->show();
    }
    return form;
}

// Opens the main window with the splash window closed early by the script.
inline std::unique_ptr<TForm1> startMainWindow(ModalScript& script) {
    closingSplash(script);
    return openMainWindow();
}

// Waits until the script has answered every window it expects.
inline bool scriptDone(const ModalScript& script) {
    return QTest::qWaitFor([&] { return script.finished(); }, 15000);
}

} // namespace bolvexa::testing
