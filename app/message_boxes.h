#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QString>
#include <exception>

// The program's title: the program file's name without folder and extension, first character as it is, the rest
// in lower case. It is the caption of every message box the program shows.
QString applicationTitle();
QString applicationTitleFor(const QString& programPath);

// An error message as the error display shows it: a full stop is added when the text ends in a character whose
// code lies above that of the full stop.
QString withFullStop(const QString& message);

// "a" or "az" before a number written in digits, as the number is said: "az" before "egy", "öt…" and "ezer…" (1, 5,
// 50, 500, 1000–1999, 5000, …), "a" before every other.
QString articleForNumber(unsigned long long number);

// A dialog's frame: a title bar with a close button only. The window fixes its own size, so that it cannot be
// resized either.
void useDialogFrame(QWidget* window);

// Places a top-level window, at its final size, with its middle on the middle of its screen's available area.
void centreOnScreen(QWidget* window);

// "OK" and "Mégse" for a dialog that asks for input: OK is the default and accepts the dialog (through its own
// accept, where it checks the input), Mégse rejects it.
QDialogButtonBox* okCancelButtons(QDialog* dialog);

// The error display: the message with the full-stop rule, the program's title, the stop icon and OK.
void showErrorDisplay(const QString& message);

// A message with the program's title, no icon and one OK button that Enter and Esc both press.
void showCustomMessage(const QString& message);

// The question before a create run clears records of the application's own: the warning icon, the program's title,
// "Igen" and "Nem"; "Nem" is the default, and Esc and the title bar's close answer it. True for "Igen".
bool askReplaceExistingData(const QString& message);

// Runs a window handler; an error that escapes it ends the handler and is shown in the error display, and the
// program goes on.
template <typename Handler> void guarded(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        showErrorDisplay(QString::fromUtf8(error.what()));
    }
}

// Shown once, when no database server can be reached at start: Yes (the only button, and Enter) ends the program;
// closing it through the title bar lets the program go on without a connection. Esc does nothing.
class StartupErrorDialog : public QDialog {
    Q_OBJECT
public:
    explicit StartupErrorDialog(QWidget* parent = nullptr);

    static const QString kText;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// Shown at start instead of the start-up dialog when no database server answers although the distribution's server is
// installed: it says that the server is installed but not running and how an administrator starts it. „Újra” (the
// default button: Enter) tries again; „Kilépés” (also Esc and the title bar's close) ends the program. AGAIN adds
// that the server still does not answer, after an „Újra” that found it stopped.
class StoppedServerDialog : public QDialog {
    Q_OBJECT
public:
    explicit StoppedServerDialog(bool again = false, QWidget* parent = nullptr);

    static const QString kText;
    static const QString kStillStopped;
    static const QString kRetryButton;
    static const QString kQuitButton;
};
