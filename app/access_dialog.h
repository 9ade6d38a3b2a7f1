#pragma once
// The dialogs for a login the server refuses at start: the access dialog, which offers the set-up and another
// account, and the dialog that asks for that other account.

#include "provisioning/connection/connection.h"

#include <QDialog>
#include <QProcess>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// Shown at start instead of the start-up dialog when the database server answers but does not let the login
// prepare the database: it refuses the login, or lets it in without the privileges a create run needs. It offers the
// set-up with the administrator's permission (the default button, until that permission is refused: then the log-in
// with another account is), a log-in with another account, and quitting (Esc and the title bar's close answer the
// same). Accepted once the connection logs in with what a create run needs,
// through the set-up or the other account; the connection then keeps that account for every later action.
class AccessDialog : public QDialog {
    Q_OBJECT
public:
    // HELPER is the set-up helper's installed path, which pkexec is asked to start.
    AccessDialog(bolvexa::Connection& connection, QString helper, QWidget* parent = nullptr);

    static QString installedHelper();

    static QString textFor(const QString& login);
    static const QString kSetUpButton;
    static const QString kLogInButton;
    static const QString kQuitButton;
    static const QString kWaiting;
    static const QString kDismissed;
    // pkexec's 127: the permission was refused, or no authentication agent in the session could ask for it; pkexec
    // ends the same in both cases, so both are named.
    static const QString kNotAuthorised;
    static const QString kNoPkexec;
    // The sentence for an exit status of the set-up helper (helper/setup_status.h; others say the status).
    static QString helperRefusal(int status, const QString& login, const QString& detail);
    // The sentence for a set-up helper that was killed (by a signal) before it ended, with its last line if any.
    static QString helperCrashed(const QString& detail);
    static const QString kStillRefused;
    static const QString kWrongAccount;
    static QString notPrivileged(const QString& account);

protected:
    void reject() override;

private:
    void setUp();
    void setUpFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void setUpFailedToStart(QProcess::ProcessError error);
    void logInWithAnotherAccount();
    // Opens the connection with its current account: an empty text when it may make a create run, otherwise why not.
    QString tryConnection();
    void showProblem(const QString& text);
    // After the administrator's permission was refused: the log-in with another account becomes the default button.
    void preferLogIn();
    void setBusy(bool busy);

    bolvexa::Connection& connection_;
    QString helper_;
    std::string login_; // the account the program started with (the login's, or the one its settings name)
    QString loginName_;
    QLabel* problem_;
    QPushButton* setUpButton_;
    QPushButton* logInButton_;
    QPushButton* quitButton_;
    QProcess* process_ = nullptr;
};

// Asks for an account name and its password (masked). The password is held only until the caller has taken it.
class AccountLoginDialog : public QDialog {
    Q_OBJECT
public:
    AccountLoginDialog(const QString& account, QWidget* parent = nullptr);
    ~AccountLoginDialog() override;

    QString account() const;
    // The password's UTF-8 bytes; the field is emptied.
    bolvexa::Secret takePassword();

    static const QString kIntro;

private:
    QLineEdit* account_;
    QLineEdit* password_;
};
