#include "app/startup.h"

#include "app/message_boxes.h"
#include "app/splash_window.h"

StartupOutcome runStartup(bolvexa::Connection& connection) {
    try {
        SplashWindow splash;
        splash.exec();
    } catch (const std::exception& error) {
        // Shown like any error that escapes a handler; start-up goes on without opening the connection.
        showErrorDisplay(QString::fromUtf8(error.what()));
        return StartupOutcome::openMainWindow;
    }
    try {
        connection.open();
    } catch (const std::exception&) {
        // The cause is not shown: the dialog's text is the same whatever went wrong.
        StartupErrorDialog dialog;
        if (dialog.exec() == QDialog::Accepted) {
            return StartupOutcome::endProgram;
        }
    }
    return StartupOutcome::openMainWindow;
}
