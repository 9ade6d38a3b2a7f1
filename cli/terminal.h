// What the command-line tool reads from whoever runs it: passwords without echo, and a yes before a drop.
#pragma once

#include "provisioning/bytes/secret.h"

#include <optional>
#include <string_view>

namespace bolvexa::cli {

// Reads one line from standard input, without its line end, into a buffer that is wiped after use; nothing when the
// input ends before a single byte. Raises std::runtime_error for a line longer than the limit.
std::optional<Secret> readLine(std::size_t limit);

// The account password as Windows-1250 bytes, under the window's rule (not empty, typed the same twice, printable
// Windows-1250). On a terminal it is asked twice with echo off, again after a refused pair, until the input ends;
// otherwise one line of standard input is the password. Says on standard error why a password is refused; nothing
// when none was taken.
std::optional<Secret> askPassword();

// The password of the account the tool connects as (-p): asked once on the terminal with echo off, or the first line
// of standard input where it is no terminal. Its bytes are taken as typed, as MariaDB's own clients send them.
// Nothing when the input ends first.
std::optional<Secret> askServerPassword(std::string_view prompt);

// Asks on standard error and reads one line of standard input; true only for "yes".
bool confirm(std::string_view question);

} // namespace bolvexa::cli
