#pragma once

#include "provisioning/connection.h"
#include "provisioning/database_error.h"

#include <string>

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
bool holdsEveryPrivilege(Connection& connection);

// The account the connection logs in as, as the user knows it: the one named in its settings, or else the login
// name of whoever runs the program, which the client library sends for an empty user name.
std::string accountName(const Connection& connection);

// The login name of whoever runs the program.
std::string loginName();

} // namespace bolvexa
