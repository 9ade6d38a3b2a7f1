// Everything before the main window: the splash window, the connection, and the start-up, stopped-server and access
// dialogs shown where the server does not answer or refuses the login.

#include "app/startup.h"

#include "app/access_dialog.h"
#include "app/message_boxes.h"
#include "app/splash_window.h"
#include "app/startup_dialogs.h"
#include "provisioning/connection/database_error.h"
#include "provisioning/guards/login_check.h"

#include <QFileInfo>

namespace {

// Whether the client library found nothing answering where the server should be, rather than a server that refused.
bool noServerAnswered(const bolvexa::DatabaseError& error) {
    // A server that accepts the connect and then does not answer within the bound is as good as stopped.
    return error.kind() == bolvexa::ErrorKind::noServerAnswered ||
           (error.kind() == bolvexa::ErrorKind::serverSilent && error.values().flag);
}

// The server a service file starts, by its name without folder and suffix: "mariadb" or "mysql"; empty for others.
QString serviceName(const QString& path) {
    const QString name = QFileInfo(path).completeBaseName();
    return name == QStringLiteral("mariadb") || name == QStringLiteral("mysql") ? name : QString();
}

// The start-up dialog: Yes ends the program, its title-bar close goes on to the main window.
StartupOutcome askAtStartupError() {
    StartupErrorDialog dialog;
    return dialog.exec() == QDialog::Accepted ? StartupOutcome::endProgram : StartupOutcome::openMainWindow;
}

} // namespace

QStringList installedServerServices() {
    QStringList services;
    for (const QString& name : {QStringLiteral("mariadb"), QStringLiteral("mysql")}) {
        for (const QString& folder : {QStringLiteral("/etc/systemd/system"), QStringLiteral("/usr/lib/systemd/system"),
                                      QStringLiteral("/lib/systemd/system")}) {
            services << folder + QLatin1Char('/') + name + QStringLiteral(".service");
        }
        services << QStringLiteral("/etc/init.d/") + name;
    }
    return services;
}

QString installedServerService(const QStringList& services) {
    QStringList decided;
    for (const QString& path : services) {
        const QFileInfo file(path);
        const QString name = serviceName(path);
        if (name.isEmpty() || decided.contains(name) || !file.exists()) {
            continue;
        }
        decided << name;
        const QString target = file.canonicalFilePath();
        if (target == QStringLiteral("/dev/null") || !QFileInfo(target).isFile()) {
            continue;
        }
        if (path.endsWith(QStringLiteral(".service"))) {
            // An alias, such as MariaDB's mysql.service, is the unit it links to, and cannot start a masked one.
            const QString unit = serviceName(target);
            if (unit.isEmpty() || unit == name) {
                return name;
            }
            if (!decided.contains(unit)) {
                return unit;
            }
            continue;
        }
        if (file.isExecutable()) {
            return name;
        }
    }
    return {};
}

StartupOutcome runStartup(bolvexa::Connection& connection, const QString& helper, const QStringList& serverServices) {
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
            const QString service = noServerAnswered(error) ? installedServerService(serverServices) : QString();
            if (service.isEmpty()) {
                return askAtStartupError();
            }
            StoppedServerDialog dialog(service, again);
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
    return runStartup(connection, AccessDialog::installedHelper(), installedServerServices());
}
