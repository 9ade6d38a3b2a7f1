#include "provisioning/account_statements.h"

#include <algorithm>

namespace bolvexa::sql {

// The grants of the account the session logs in as, one statement a row.
const std::string_view kOwnGrants = R"sql(SHOW GRANTS)sql";

const std::string_view kNameMark = "{login}";

// A login's account on the local machine: it logs in through the socket as the system's login of the same name, with
// no password, and holds what a create run grants the application account, so every privilege with the grant option.
// Every account of the login's name, at any host: one of them would take the login's place, or lose it to the new
// account, so the set-up leaves them all as they are.
const std::string_view kLoginAccountHosts = R"sql(SELECT Host FROM mysql.user WHERE User = {login} ORDER BY Host)sql";
const std::string_view kCreateLoginAccount = R"sql(CREATE USER {login}@'localhost' IDENTIFIED VIA unix_socket)sql";
const std::string_view kGrantLoginAccount =
    R"sql(GRANT ALL PRIVILEGES ON *.* TO {login}@'localhost' WITH GRANT OPTION)sql";
// Takes back an account the set-up has just made, when its grant failed.
const std::string_view kDropLoginAccount = R"sql(DROP USER {login}@'localhost')sql";

std::optional<std::string> accountLiteral(std::string_view login) {
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-';
    };
    if (login.empty() || login.size() > 32 || login.front() == '-' || login.front() == '.' ||
        !std::all_of(login.begin(), login.end(), allowed)) {
        return std::nullopt;
    }
    return "'" + std::string(login) + "'";
}

std::string withName(std::string_view statement, std::string_view literal) {
    std::string text(statement);
    for (std::size_t at = text.find(kNameMark); at != std::string::npos;
         at = text.find(kNameMark, at + literal.size())) {
        text.replace(at, kNameMark.size(), literal);
    }
    return text;
}

} // namespace bolvexa::sql
