// bolvexa-create-setup: gives the login that called it through pkexec an account on the local database server,
// so that the window can prepare the database as that login. It runs as root, started by pkexec under the polkit
// action hu.bolvexa.Create.setup-account, and trusts nothing from its caller: the login is the one pkexec names in
// PKEXEC_UID, never an argument; the server is the machine's own, through the distribution's socket, logged in as
// its root through that socket; the statements are fixed. It never changes an account that exists.
//
// Exit status: 0 the account was made; 1 the server refused a statement; 2 an argument was given; 3 not started
// through pkexec; 4 the calling login may not have such an account (root, a system user, a reserved name, a name
// outside letters, digits, '_', '.', '-'); 5 the login has an account already, left as it was; 6 the server does
// not let root in through its socket; 7 no server answers at the socket.
#include "provisioning/account_statements.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mysql.h>
#include <mysqld_error.h>
#include <pwd.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

constexpr const char* kSocket = "/run/mysqld/mysqld.sock";
constexpr uid_t kFirstLoginUid = 1000;
constexpr std::array<std::string_view, 4> kReservedNames = {"bolvexa", "root", "mysql", "mariadb.sys"};

enum Status {
    done = 0,
    serverFailed = 1,
    wrongCall = 2,
    notThroughPkexec = 3,
    loginRefused = 4,
    accountExists = 5,
    rootRefused = 6,
    noServer = 7,
};

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "bolvexa-create-setup: %s\n", message.c_str());
    return status;
}

struct Closer {
    void operator()(MYSQL* handle) const noexcept { mysql_close(handle); }
};

bool run(MYSQL* server, std::string_view statement, std::string_view literal) {
    const std::string text = bolvexa::sql::withName(statement, literal);
    return mysql_real_query(server, text.data(), text.size()) == 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc > 1) {
        return fail(wrongCall, std::string("takes no arguments (got '") + argv[1] +
                                   "'): the account is made for the login that starts it through pkexec");
    }
    const char* callerText = std::getenv("PKEXEC_UID");
    if (callerText == nullptr || geteuid() != 0) {
        return fail(notThroughPkexec, "runs only through pkexec, which names the calling login");
    }
    const std::string_view callerView(callerText);
    uid_t caller = 0;
    const auto [end, error] = std::from_chars(callerView.data(), callerView.data() + callerView.size(), caller);
    if (error != std::errc() || end != callerView.data() + callerView.size() || callerView.empty()) {
        return fail(notThroughPkexec, "PKEXEC_UID is not a user id");
    }
    if (caller < kFirstLoginUid) {
        return fail(loginRefused, "user id " + std::to_string(caller) +
                                      " is root or a system user; only a person's login gets an account");
    }
    const passwd* entry = getpwuid(caller);
    if (entry == nullptr) {
        return fail(loginRefused, "user id " + std::to_string(caller) + " has no login name");
    }
    const std::string login = entry->pw_name;
    for (const std::string_view reserved : kReservedNames) {
        if (login == reserved) {
            return fail(loginRefused, "the name " + login + " is reserved on the database server");
        }
    }
    const std::optional<std::string> literal = bolvexa::sql::accountLiteral(login);
    if (!literal) {
        return fail(loginRefused, "the login name " + login + " is not one the set-up makes an account for");
    }

    std::unique_ptr<MYSQL, Closer> server(mysql_init(nullptr));
    if (!server) {
        return fail(serverFailed, "out of memory");
    }
    const unsigned connectBound = 10;
    const unsigned statementBound = 30;
    mysql_options(server.get(), MYSQL_OPT_CONNECT_TIMEOUT, &connectBound);
    mysql_options(server.get(), MYSQL_OPT_READ_TIMEOUT, &statementBound);
    mysql_options(server.get(), MYSQL_OPT_WRITE_TIMEOUT, &statementBound);
    if (mysql_real_connect(server.get(), "localhost", "root", nullptr, nullptr, 0, kSocket, 0) == nullptr) {
        const unsigned number = mysql_errno(server.get());
        const std::string reason = mysql_error(server.get());
        if (number == ER_ACCESS_DENIED_ERROR || number == ER_ACCESS_DENIED_NO_PASSWORD_ERROR) {
            return fail(rootRefused, "the server does not let root in through " + std::string(kSocket) + ": " + reason);
        }
        return fail(noServer, "no database server answers at " + std::string(kSocket) + ": " + reason);
    }
    const auto serverError = [&server] { return std::string(mysql_error(server.get())); };

    if (!run(server.get(), bolvexa::sql::kLoginAccountExists, *literal)) {
        return fail(serverFailed, serverError());
    }
    MYSQL_RES* result = mysql_store_result(server.get());
    const MYSQL_ROW row = result != nullptr ? mysql_fetch_row(result) : nullptr;
    const bool exists = row != nullptr && row[0] != nullptr && std::string_view(row[0]) != "0";
    const bool read = row != nullptr;
    mysql_free_result(result);
    if (!read) {
        return fail(serverFailed, serverError());
    }
    if (exists) {
        return fail(accountExists, "the account '" + login + "'@'localhost' exists already; it was left as it is");
    }
    // CREATE USER without IF NOT EXISTS: an account made meanwhile by someone else makes it fail, not change.
    if (!run(server.get(), bolvexa::sql::kCreateLoginAccount, *literal)) {
        if (mysql_errno(server.get()) == ER_CANNOT_USER) {
            return fail(accountExists, "the account '" + login + "'@'localhost' exists already; it was left as it is");
        }
        return fail(serverFailed, serverError());
    }
    if (!run(server.get(), bolvexa::sql::kGrantLoginAccount, *literal)) {
        const std::string reason = serverError();
        run(server.get(), bolvexa::sql::kDropLoginAccount, *literal);
        return fail(serverFailed, reason);
    }
    std::printf("The login %s has an account on the database server now: '%s'@'localhost', identified through the "
                "socket, with every privilege.\n",
                login.c_str(), login.c_str());
    return done;
}
