// The logins a run depends on: whether the tool's own login may grant what a create run grants, and whether the
// application account logs in and works at the end of a create run.

#include "provisioning/guards/login_check.h"

#include "provisioning/bytes/windows1250.h"
#include "provisioning/connection/error_text.h"
#include "provisioning/texts/account_statements.h"
#include "provisioning/texts/sanitiser.h"
#include "provisioning/texts/sql_text.h"
#include "provisioning/texts/statement_texts.h"

#include <pwd.h>
#include <unistd.h>

namespace bolvexa {
namespace {

// One row of SHOW GRANTS gives every privilege on every database with the grant option: what GRANT ALL PRIVILEGES
// ON *.* to the application account asks of whoever sends it. MySQL lists the privileges one by one where MariaDB
// says ALL PRIVILEGES; there, a global grant with the grant option that includes CREATE USER is taken as enough.
bool grantsEverything(std::string_view grant) {
    const auto holds = [grant](std::string_view part) { return grant.find(part) != std::string_view::npos; };
    return grant.starts_with("GRANT ") && holds(" ON *.* TO ") && holds(" WITH GRANT OPTION") &&
           (grant.starts_with("GRANT ALL PRIVILEGES ON *.* TO ") || holds("CREATE USER"));
}

} // namespace

bool refusesLogin(const DatabaseError& error) noexcept {
    return error.kind() == ErrorKind::accessDenied;
}

LoginState openAndCheckLogin(Connection& connection) {
    try {
        connection.open();
    } catch (const DatabaseError& error) {
        if (refusesLogin(error)) {
            return LoginState::refused;
        }
        throw;
    }
    if (mayGrantEverything(connection)) {
        return LoginState::usable;
    }
    connection.close();
    return LoginState::notPrivileged;
}

bool mayGrantEverything(Connection& connection) {
    for (const ResultRow& row : connection.select(statementText(sql::kOwnGrants))) {
        if (!row.empty() && row.front() && grantsEverything(*row.front())) {
            return true;
        }
    }
    return false;
}

std::string accountName(const Connection& connection) {
    return connection.settings().user.empty() ? loginName() : connection.settings().user;
}

std::string loginName() {
    const passwd* entry = getpwuid(geteuid());
    return entry != nullptr ? entry->pw_name : std::to_string(geteuid());
}

bool accountLoginIsTried(const ConnectionSettings& runSettings) {
    return runSettings.host.empty() || runSettings.host == "localhost";
}

namespace {

// Whether the grants give every privilege the application uses on every database, the grant option not needed.
// Global privileges as SHOW GRANTS lists them: MariaDB says ALL PRIVILEGES, MySQL 8 names them one by one.
bool holdsEveryDataPrivilege(const std::vector<ResultRow>& grants) {
    for (const auto& row : grants) {
        const std::string line = row.at(0).value_or("");
        if (!line.starts_with("GRANT ") || line.find(" ON *.* TO ") == std::string::npos) {
            continue;
        }
        if (line.find("ALL PRIVILEGES") != std::string::npos) {
            return true;
        }
        bool all = true;
        for (const char* privilege : {"SELECT", "INSERT", "UPDATE", "DELETE", "CREATE", "DROP", "ALTER", "INDEX"}) {
            all = all && line.find(privilege) != std::string::npos;
        }
        if (all) {
            return true;
        }
    }
    return false;
}

} // namespace

void checkAccountLogsIn(const ConnectionSettings& runSettings, const Secret& password) {
    if (!accountLoginIsTried(runSettings)) {
        return;
    }
    ConnectionSettings account = runSettings;
    wipe(account.password);
    account.user = "bolvexa";
    account.password.assign(password.view());
    account.database = "bolvexa";
    Connection login(std::move(account));
    wipe(account.password);
    std::vector<ResultRow> identity;
    std::vector<ResultRow> grants;
    try {
        identity = login.select(statementText(sql::kAccountIdentity));
        grants = login.select(statementText(sql::kAccountGrants));
    } catch (const DatabaseError& error) {
        ErrorValues values;
        if (isFixedSqlError(error.kind())) {
            values.server = error.values().server;
        } else if (error.kind() == ErrorKind::serverSilent) {
            values.number = error.values().number;
        } else {
            values.name = error.what(); // the program's fixed "Can not connect to SQL server"
        }
        throw DatabaseError(ErrorKind::accountCheckFailed, std::move(values), false, error.errorNumber());
    }
    const std::string taken = identity.empty() ? "" : fromWindows1250(identity.front().at(0).value_or(""));
    if (taken != "bolvexa@localhost") {
        ErrorValues values;
        values.detail = harmless(taken);
        throw DatabaseError(ErrorKind::accountCheckFailed, std::move(values), false);
    }
    if (!holdsEveryDataPrivilege(grants)) {
        ErrorValues values;
        for (const auto& row : grants) {
            values.items.push_back(shownFromServer(row.at(0).value_or("")));
        }
        throw DatabaseError(ErrorKind::accountCheckFailed, std::move(values), false);
    }
}

} // namespace bolvexa
