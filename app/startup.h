#pragma once

#include "provisioning/connection.h"

#include <QString>
#include <QStringList>

// How start-up ended: the main window opens, or the user chose to end the program in a start-up dialog.
enum class StartupOutcome { openMainWindow, endProgram };

// The distribution's server programs: where one is there, a server is installed, whether it runs or not.
QStringList installedServerPrograms();

// Everything before the main window, in order: the splash window for three seconds, then the connection. Where no
// server answers but one of the server programs is installed, the stopped-server dialog, whose „Újra” tries again
// (and goes on as below once a server answers) and whose „Kilépés” ends the program. Where no server answers and none
// is installed (or the client library is missing), the start-up dialog, whose Yes ends the program and whose
// title-bar close lets the main window open without a connection. Where the server answers but refuses the login,
// or lets it in without what a create run needs, the access dialog: its set-up or its other account lead to the
// main window on that connection, quitting ends the program.
StartupOutcome runStartup(bolvexa::Connection& connection);
// The same with the set-up helper at HELPER and the server programs SERVERPROGRAMS instead of the installed ones.
StartupOutcome runStartup(bolvexa::Connection& connection, const QString& helper, const QStringList& serverPrograms);
