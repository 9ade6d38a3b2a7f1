#include "app/startup.h"

#include "app/access_dialog.h"
#include "app/message_boxes.h"
#include "app/splash_window.h"
#include "provisioning/login_check.h"

StartupOutcome runStartup(bolvexa::Connection& connection, const QString& helper) {
    try {
        SplashWindow splash;
        splash.exec();
    } catch (const std::exception& error) {
        // Shown like any error that escapes a handler; start-up goes on without opening the connection.
        showErrorDisplay(QString::fromUtf8(error.what()));
        return StartupOutcome::openMainWindow;
    }
    try {
        if (bolvexa::openAndCheckLogin(connection) == bolvexa::LoginState::usable) {
            return StartupOutcome::openMainWindow;
        }
    } catch (const std::exception&) {
        // No server answers, or the client library is missing: the cause is not shown, the dialog's text is the
        // same whatever went wrong.
        StartupErrorDialog dialog;
        if (dialog.exec() == QDialog::Accepted) {
            return StartupOutcome::endProgram;
        }
        return StartupOutcome::openMainWindow;
    }
    // The server answers but does not let this login prepare the database.
    AccessDialog dialog(connection, helper);
    return dialog.exec() == QDialog::Accepted ? StartupOutcome::openMainWindow : StartupOutcome::endProgram;
}

StartupOutcome runStartup(bolvexa::Connection& connection) {
    return runStartup(connection, AccessDialog::installedHelper());
}
