// bolvexa-create-setup: gives the login that called it through pkexec an account on the local database server,
// so that the window can prepare the database as that login. It runs as root, started by pkexec under the polkit
// action hu.bolvexa.Create.setup-account, and trusts nothing from its caller: the login is the one pkexec names in
// PKEXEC_UID, never an argument, and only a person's login (a uid in the range of /etc/login.defs, never nobody);
// the server is the machine's own, through the distribution's socket, logged in as its root through that socket;
// the statements are fixed, but for the way in through the socket, which MariaDB and MySQL spell each their own way.
// It never changes an account that exists, nor makes one beside an account of the same name at another host. Its exit
// statuses are in helper/setup_status.h.
#include "helper/setup_status.h"
#include "provisioning/texts/account_statements.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mysql.h>
#include <mysqld_error.h>
#include <pwd.h>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

using bolvexa::setup::Status;

int fail(Status status, const std::string& message) {
    std::fprintf(stderr, "%s%s\n", std::string(bolvexa::setup::kMessagePrefix).c_str(), message.c_str());
    return static_cast<int>(status);
}

// The uids of people's logins: UID_MIN to UID_MAX of /etc/login.defs, each 1000 and 60000 where the file does not
// give it (or gives no number), as useradd takes them.
struct LoginRange {
    uid_t first = 1000;
    uid_t last = 60000;
};

LoginRange loginRange() {
    LoginRange range;
    std::ifstream file("/etc/login.defs");
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string key;
        std::string value;
        if (!(words >> key >> value) || (key != "UID_MIN" && key != "UID_MAX")) {
            continue;
        }
        uid_t number = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (error != std::errc() || end != value.data() + value.size()) {
            continue;
        }
        (key == "UID_MIN" ? range.first : range.last) = number;
    }
    return range;
}

struct Closer {
    void operator()(MYSQL* handle) const noexcept { mysql_close(handle); }
};

bool run(MYSQL* server, std::string_view statement, const bolvexa::Literal& literal) {
    const std::string text = bolvexa::sql::withName(statement, literal);
    return mysql_real_query(server, text.data(), text.size()) == 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc > 1) {
        return fail(Status::wrongCall, std::string("takes no arguments (got '") + argv[1] +
                                           "'): the account is made for the login that starts it through pkexec");
    }
    const char* callerText = std::getenv("PKEXEC_UID");
    if (callerText == nullptr || geteuid() != 0) {
        return fail(Status::notThroughPkexec, "runs only through pkexec, which names the calling login");
    }
    const std::string_view callerView(callerText);
    uid_t caller = 0;
    const auto [end, error] = std::from_chars(callerView.data(), callerView.data() + callerView.size(), caller);
    if (error != std::errc() || end != callerView.data() + callerView.size() || callerView.empty()) {
        return fail(Status::notThroughPkexec, "PKEXEC_UID is not a user id");
    }
    const LoginRange people = loginRange();
    if (caller == 0 || caller == kNobody || caller < people.first || caller > people.last) {
        return fail(Status::loginRefused, "user id " + std::to_string(caller) + " is not a person's login (" +
                                              std::to_string(people.first) + " to " + std::to_string(people.last) +
                                              " in /etc/login.defs, never nobody); only a person's login gets an "
                                              "account");
    }
    const passwd* entry = getpwuid(caller);
    if (entry == nullptr) {
        return fail(Status::loginRefused, "user id " + std::to_string(caller) + " has no login name");
    }
    const std::string login = entry->pw_name;
    for (const std::string_view reserved : bolvexa::setup::kReservedNames) {
        if (login == reserved) {
            return fail(Status::loginRefused, "the name " + login + " is reserved on the database server");
        }
    }
    const std::optional<bolvexa::Literal> literal = bolvexa::sql::accountLiteral(login);
    if (!literal) {
        return fail(Status::loginRefused, "the login name " + login + " is not one the set-up makes an account for");
    }

    std::unique_ptr<MYSQL, Closer> server(mysql_init(nullptr));
    if (!server) {
        return fail(Status::serverFailed, "out of memory");
    }
    const unsigned connectBound = 10;
    const unsigned statementBound = 30;
    mysql_options(server.get(), MYSQL_OPT_CONNECT_TIMEOUT, &connectBound);
    mysql_options(server.get(), MYSQL_OPT_READ_TIMEOUT, &statementBound);
    mysql_options(server.get(), MYSQL_OPT_WRITE_TIMEOUT, &statementBound);
    const std::string socket(bolvexa::setup::kServerSocket);
    if (mysql_real_connect(server.get(), "localhost", "root", nullptr, nullptr, 0, socket.c_str(), 0) == nullptr) {
        const unsigned number = mysql_errno(server.get());
        const std::string reason = mysql_error(server.get());
        if (number == ER_ACCESS_DENIED_ERROR || number == ER_ACCESS_DENIED_NO_PASSWORD_ERROR) {
            return fail(Status::rootRefused, "the server does not let root in through " + socket + ": " + reason);
        }
        return fail(Status::noServer, "no database server answers at " + socket + ": " + reason);
    }
    const auto serverError = [&server] { return std::string(mysql_error(server.get())); };
    // MariaDB names itself in its version ("10.11.6-MariaDB-0+deb12u1"); Oracle's MySQL gives the bare number.
    const char* version = mysql_get_server_info(server.get());
    const bool mySql = version != nullptr && std::string_view(version).find("MariaDB") == std::string_view::npos;

    if (!run(server.get(), bolvexa::sql::kLoginAccountHosts, *literal)) {
        return fail(Status::serverFailed, serverError());
    }
    MYSQL_RES* result = mysql_store_result(server.get());
    if (result == nullptr) {
        return fail(Status::serverFailed, serverError());
    }
    std::string accounts;
    for (MYSQL_ROW row = mysql_fetch_row(result); row != nullptr; row = mysql_fetch_row(result)) {
        std::string host = row[0] != nullptr ? row[0] : "";
        // An administrator may have named a host with anything: no control character reaches the terminal.
        for (char& c : host) {
            c = (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
        }
        accounts += (accounts.empty() ? "'" : ", '") + login + "'@'" + host + "'";
    }
    mysql_free_result(result);
    if (!accounts.empty()) {
        return fail(Status::accountExists, "an account of the login's name " +
                                               std::string(bolvexa::setup::kAccountsBefore) + accounts +
                                               std::string(bolvexa::setup::kAccountsAfter));
    }
    // CREATE USER without IF NOT EXISTS: an account made meanwhile by someone else makes it fail, not change.
    if (!run(server.get(), mySql ? bolvexa::sql::kMySqlCreateLoginAccount : bolvexa::sql::kCreateLoginAccount,
             *literal)) {
        // MySQL loads auth_socket only where it is asked to, as Debian's package does for root.
        if (mySql && mysql_errno(server.get()) == ER_PLUGIN_IS_NOT_LOADED) {
            return fail(Status::serverFailed,
                        "the auth_socket plugin, through which the login would reach its account, is not loaded on "
                        "the server; nothing was made (an administrator loads it with INSTALL PLUGIN auth_socket "
                        "SONAME 'auth_socket.so')");
        }
        if (mysql_errno(server.get()) == ER_CANNOT_USER) {
            return fail(Status::accountExists, "the account " + std::string(bolvexa::setup::kAccountsBefore) + "'" +
                                                   login + "'@'localhost'" +
                                                   std::string(bolvexa::setup::kAccountsAfter));
        }
        return fail(Status::serverFailed, serverError());
    }
    if (!run(server.get(), bolvexa::sql::kGrantLoginAccount, *literal)) {
        const std::string reason = serverError();
        run(server.get(), bolvexa::sql::kDropLoginAccount, *literal);
        return fail(Status::serverFailed, reason);
    }
    std::printf("The login %s has an account on the database server now: '%s'@'localhost', identified through the "
                "socket, with every privilege.\n",
                login.c_str(), login.c_str());
    return static_cast<int>(Status::done);
}
