#pragma once
// Start-up: the splash window, the connection and the dialogs shown where it cannot be made, and the server services
// that a stopped-server dialog names.

#include "provisioning/connection/connection.h"

#include <QString>
#include <QStringList>

// How start-up ended: the main window opens, or the user chose to end the program in a start-up dialog.
enum class StartupOutcome { openMainWindow, endProgram };

// Where the distribution installs the services that start a database server: the systemd units mariadb.service and
// mysql.service (in /etc/systemd/system, /usr/lib/systemd/system and /lib/systemd/system), then the init scripts
// /etc/init.d/mariadb and /etc/init.d/mysql. MariaDB's come first, since its package also names its unit
// mysql.service.
QStringList installedServerServices();

// The service that starts an installed database server, "mariadb" or "mysql", among SERVICES (paths in the order of
// installedServerServices); empty where there is none. The first path of a name that is there decides for that name:
// a unit that is /dev/null is masked and cannot start; a unit that links to another counts as that one; an init
// script counts only where it may be run (Debian's package takes that away when the server is removed but its
// configuration is kept). A server program without its service, left behind by the server package's removal, does not
// count.
QString installedServerService(const QStringList& services);

// Everything before the main window, in order: the splash window for three seconds, then the connection. Where no
// server answers but a service that starts one is installed, the stopped-server dialog, which names that server and
// its start commands, and whose „Újra” tries again (and goes on as below once a server answers) and whose „Kilépés”
// ends the program. Where no server answers and none is installed (or the client library is missing), the start-up
// dialog, whose Yes ends the program and whose title-bar close lets the main window open without a connection. Where
// the server answers but refuses the login, or lets it in without what a create run needs, the access dialog: its
// set-up or its other account lead to the main window on that connection, quitting ends the program.
StartupOutcome runStartup(bolvexa::Connection& connection);
// The same with the set-up helper at HELPER and the server services looked for at SERVERSERVICES instead of the
// installed ones.
StartupOutcome runStartup(bolvexa::Connection& connection, const QString& helper, const QStringList& serverServices);
