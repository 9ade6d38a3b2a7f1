#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bolvexa {

// Texts that come from the server and are written by other sessions (statement texts, user and host names), made
// harmless before a message shows them on a terminal or in the window.

// A statement text with the values of its password clauses replaced by '…': IDENTIFIED BY '…', IDENTIFIED BY
// PASSWORD '…', IDENTIFIED VIA/WITH plugin USING/AS '…', PASSWORD('…'), OLD_PASSWORD('…'), SET PASSWORD … = '…',
// MASTER_PASSWORD = '…'. A literal left open (a text cut short) is masked to its end.
std::string maskedPasswords(std::string_view statement);

// UTF-8 text with every control character (C0, DEL, C1) and every byte that is no part of valid UTF-8 written as a
// visible escape (\x1b), so that no escape sequence, carriage return, line break or bell reaches the terminal; cut to
// at most maxCharacters characters, the last of them an ellipsis, where it is longer.
std::string harmless(std::string_view utf8, std::size_t maxCharacters = 200);

// A name or text as the server sends it on the tool's connections (Windows-1250 bytes), made harmless: tables,
// triggers, routines, hosts and the server's own reasons.
std::string shownFromServer(std::string_view windows1250);

// Another session's statement text as a message shows it: passwords masked, then made harmless.
std::string shownStatement(std::string_view utf8Statement);

} // namespace bolvexa
