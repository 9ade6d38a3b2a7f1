#pragma once

#include "provisioning/connection.h"

// How start-up ended: the main window opens, or the user chose to end the program in the start-up dialog.
enum class StartupOutcome { openMainWindow, endProgram };

// Everything before the main window, in order: the splash window for three seconds, then the connection; where the
// connection cannot be opened, the start-up dialog, whose Yes ends the program and whose title-bar close lets the
// main window open without a connection.
StartupOutcome runStartup(bolvexa::Connection& connection);
