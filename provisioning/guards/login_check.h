#pragma once

#include "provisioning/bytes/secret.h"
#include "provisioning/connection/connection.h"
#include "provisioning/connection/database_error.h"

#include <string>

// The logins a run depends on: the tool's own (who the window or the command-line tool connects as, and whether it
// may grant what a create run grants), and the application account's, tried at the end of a create run.
namespace bolvexa {

// What the server makes of the connection's account.
enum class LoginState {
    usable,        // it lets the account in with every privilege on every database, with the grant option
    refused,       // it answers but does not let the account in (access denied, an authentication it cannot use)
    notPrivileged, // it lets the account in without what a create run needs (the anonymous account, for example)
};

// Whether an error of opening the connection means that the server answered and refused the account, rather than
// that no server answered.
bool refusesLogin(const DatabaseError& error) noexcept;

// Opens the connection and tells whether its account may make a create run. A refused account leaves the
// connection closed, and so does one without the privileges. Every other failure of the opening (no server behind
// the socket, the connect bound, no client library) is raised as it stands.
LoginState openAndCheckLogin(Connection& connection);

// Whether the account of the open session holds every privilege on every database with the grant option (what a
// create run grants the application account), as the server's SHOW GRANTS says. Opens the connection first.
bool mayGrantEverything(Connection& connection);

// The account the connection logs in as, as the user knows it: the one named in its settings, or else the login
// name of whoever runs the program, which the client library sends for an empty user name.
std::string accountName(const Connection& connection);

// The login name of whoever runs the program.
std::string loginName();

// Whether the closing check of a create run logs in as the account: only where the run went to the local server
// through its socket (no host, or "localhost"), the one place from which bolvexa@localhost can log in.
bool accountLoginIsTried(const ConnectionSettings& runSettings);

// The end of a create run's closing check: on a connection of its own to the same local server, logs in as
// bolvexa@localhost with the password just set (Windows-1250 bytes), runs a statement as that account and reads back
// its privileges. Raises DatabaseError where it cannot log in, is taken for another account or lacks the privileges
// on every database; does nothing where accountLoginIsTried is false.
void checkAccountLogsIn(const ConnectionSettings& runSettings, const Secret& password);

} // namespace bolvexa
