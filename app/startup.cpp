#include "app/startup.h"

#include "app/access_dialog.h"
#include "app/message_boxes.h"
#include "app/splash_window.h"
#include "app/startup_dialogs.h"
#include "provisioning/database_error.h"
#include "provisioning/login_check.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// Whether the client library found nothing answering where the server should be, rather than a server that refused.
bool noServerAnswered(const bolvexa::DatabaseError& error) {
    // A server that accepts the connect and then does not answer within the bound is as good as stopped.
    return error.kind() == bolvexa::ErrorKind::noServerAnswered ||
           (error.kind() == bolvexa::ErrorKind::serverSilent && error.values().flag);
}

bool anyExecutable(const QStringList& programs) {
    return std::any_of(programs.begin(), programs.end(), [](const QString& program) {
        const QFileInfo file(program);
        return file.isFile() && file.isExecutable();
    });
}

// The start-up dialog: Yes ends the program, its title-bar close goes on to the main window.
StartupOutcome askAtStartupError() {
    StartupErrorDialog dialog;
    return dialog.exec() == QDialog::Accepted ? StartupOutcome::endProgram : StartupOutcome::openMainWindow;
}

} // namespace

QStringList installedServerPrograms() {
    return {QStringLiteral("/usr/sbin/mariadbd"), QStringLiteral("/usr/sbin/mysqld")};
}

StartupOutcome runStartup(bolvexa::Connection& connection, const QString& helper, const QStringList& serverPrograms) {
    try {
        SplashWindow splash;
        splash.exec();
    } catch (const std::exception& error) {
        // Shown like any error that escapes a handler; start-up goes on without opening the connection.
        showErrorDisplay(QString::fromUtf8(error.what()));
        return StartupOutcome::openMainWindow;
    }
    for (bool again = false;; again = true) {
        try {
            if (bolvexa::openAndCheckLogin(connection) == bolvexa::LoginState::usable) {
                return StartupOutcome::openMainWindow;
            }
            break;
        } catch (const bolvexa::DatabaseError& error) {
            // An installed server that does not answer is stopped: the person is told how to start it, not to
            // install it. Other causes are not shown; the start-up dialog's text is the same whatever went wrong.
            if (!noServerAnswered(error) || !anyExecutable(serverPrograms)) {
                return askAtStartupError();
            }
            StoppedServerDialog dialog(again);
            if (dialog.exec() != QDialog::Accepted) {
                return StartupOutcome::endProgram;
            }
        } catch (const std::exception&) {
            return askAtStartupError();
        }
    }
    // The server answers but does not let this login prepare the database.
    AccessDialog dialog(connection, helper);
    return dialog.exec() == QDialog::Accepted ? StartupOutcome::openMainWindow : StartupOutcome::endProgram;
}

StartupOutcome runStartup(bolvexa::Connection& connection) {
    return runStartup(connection, AccessDialog::installedHelper(), installedServerPrograms());
}
