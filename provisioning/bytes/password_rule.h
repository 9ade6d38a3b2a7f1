#pragma once
// The rules a password typed for the application account must keep before a create run takes it.

#include "provisioning/bytes/secret.h"

#include <string_view>

namespace bolvexa {

// Why a password typed for the application account cannot be taken.
enum class PasswordProblem { none, empty, mismatch, unusableCharacter };

struct CheckedPassword {
    PasswordProblem problem = PasswordProblem::none;
    Secret password; // Windows-1250 bytes; empty unless the password is taken
};

// The rule for the account password, typed twice as UTF-8, whoever asks for it: not empty, the same both times, and
// made of printable Windows-1250 characters only. The first problem found in that order is named.
CheckedPassword checkPassword(std::string_view utf8, std::string_view repeatedUtf8);

} // namespace bolvexa
