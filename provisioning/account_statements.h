#pragma once

#include <optional>
#include <string>
#include <string_view>

// The statements about the accounts of the people who run the tool: reading the grants of the session's own account,
// and the set-up that gives a login an account of its own. The login's name is the one value not written here: it
// takes the place of kNameMark as a string literal that accountLiteral() has checked.
namespace bolvexa::sql {

extern const std::string_view kOwnGrants;

extern const std::string_view kNameMark;
extern const std::string_view kLoginAccountHosts;
extern const std::string_view kCreateLoginAccount;
extern const std::string_view kGrantLoginAccount;
extern const std::string_view kDropLoginAccount;

// A login name as a single-quoted SQL string literal, or nothing when the name holds anything but ASCII letters,
// digits, '_', '.' and '-', starts with '-' or '.', or is empty or longer than 32 characters: such a name needs no
// escaping in any SQL mode.
std::optional<std::string> accountLiteral(std::string_view login);

// The statement with kNameMark replaced by the literal.
std::string withName(std::string_view statement, std::string_view literal);

} // namespace bolvexa::sql
