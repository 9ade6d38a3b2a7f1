// The login's name checked and put into the statements about accounts, for the set-up helper and the create run.

#include "provisioning/texts/account_statements.h"

#include "provisioning/texts/statement.h"

#include <algorithm>

namespace bolvexa::sql {

std::optional<Literal> accountLiteral(std::string_view login) {
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-';
    };
    if (login.empty() || login.size() > 32 || login.front() == '-' || login.front() == '.' ||
        !std::all_of(login.begin(), login.end(), allowed)) {
        return std::nullopt;
    }
    return quotedLiteral(login);
}

std::string withName(std::string_view statement, const Literal& literal) {
    return filledStatement(statement, {{marks::login, literal}}).bytes();
}

} // namespace bolvexa::sql
