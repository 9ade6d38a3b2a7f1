#pragma once
// The dialogs shown at start where no database server answers: the start-up dialog, and the stopped-server dialog
// where a service that starts one is installed.

#include <QDialog>
#include <QString>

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

// Shown at start instead of the start-up dialog when no database server answers although a service that starts one
// is installed (SERVICE, "mariadb" or "mysql"): it says that the server, named MariaDB or MySQL, is installed but not
// running and how an administrator starts it with that service. „Újra” (the default button: Enter) tries again;
// „Kilépés” (also Esc and the title bar's close) ends the program. AGAIN adds that the server still does not answer,
// after an „Újra” that found it stopped.
class StoppedServerDialog : public QDialog {
    Q_OBJECT
public:
    explicit StoppedServerDialog(const QString& service, bool again = false, QWidget* parent = nullptr);

    static QString textFor(const QString& service);
    static const QString kStillStopped;
    static const QString kRetryButton;
    static const QString kQuitButton;
};
