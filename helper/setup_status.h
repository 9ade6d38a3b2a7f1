#pragma once

#include <array>
#include <string_view>

// The exit statuses of the set-up helper bolvexa-create-setup, and pkexec's own around them: the helper ends with
// one, and the window says each in its own words.
namespace bolvexa::setup {

enum class Status : int {
    done = 0,
    // The server refused a statement; nothing of the set-up stays.
    serverFailed = 1,
    // An argument was given: the helper takes none.
    wrongCall = 2,
    // Not started through pkexec as root.
    notThroughPkexec = 3,
    // The calling login may not have such an account: root, a uid outside the range of people's logins in
    // /etc/login.defs, nobody, a reserved name, a name outside letters, digits, '_', '.', '-'.
    loginRefused = 4,
    // An account of the login's name exists already, at any host; it is left as it was.
    accountExists = 5,
    // The server does not let root in through its socket.
    rootRefused = 6,
    // No server answers at the distribution's socket.
    noServer = 7,
};

// Where the helper reaches the server: the distribution's socket, logged in as root through it.
constexpr std::string_view kServerSocket = "/run/mysqld/mysqld.sock";

// The names loginRefused keeps for the servers' own accounts (MariaDB's and MySQL's, whichever server it meets) and
// the application's.
constexpr std::array<std::string_view, 7> kReservedNames = {
    "bolvexa", "root", "mysql", "mariadb.sys", "mysql.sys", "mysql.session", "mysql.infoschema"};

// Each refusal's last line on standard error: this prefix, then the reason (in English, for an administrator).
constexpr std::string_view kMessagePrefix = "bolvexa-create-setup: ";

// The refusal of accountExists names the accounts, quoted as 'user'@'host' and separated by ", ", between these
// two texts of the helper's last line on standard error.
constexpr std::string_view kAccountsBefore = "exists already (";
constexpr std::string_view kAccountsAfter = "); nothing was made or changed";

// pkexec's statuses when the helper did not run: the person dismissed the authentication; no authorisation could
// be had, or pkexec failed.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorised = 127;

} // namespace bolvexa::setup
