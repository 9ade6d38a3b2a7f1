#pragma once

#include "provisioning/texts/statement.h"
#include "provisioning/texts/statement_texts.h"

#include <optional>
#include <string>
#include <string_view>

// The login's name in the statements about the accounts of the people who run the tool (see statement_texts.h): it
// takes the place of {login} as a string literal that accountLiteral() has checked.
namespace bolvexa::sql {

// A login name as a single-quoted SQL string literal, or nothing when the name holds anything but ASCII letters,
// digits, '_', '.' and '-', starts with '-' or '.', or is empty or longer than 32 characters: such a name needs no
// escaping in any SQL mode.
std::optional<Literal> accountLiteral(std::string_view login);

// The statement's bytes as sent, with {login} replaced by the literal.
std::string withName(std::string_view statement, const Literal& literal);

} // namespace bolvexa::sql
