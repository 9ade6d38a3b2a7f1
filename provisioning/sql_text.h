#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace bolvexa {

// The bytes of a statement whose lines are separated by line feeds, as they are sent: every line followed by CR LF,
// the last one included.
std::string asSent(std::string_view bytes);

// A UTF-8 statement text as it is sent: Windows-1250 bytes, every line followed by CR LF.
std::string statementText(std::string_view utf8Text);

// A name read from the server (Windows-1250 bytes, any characters) as an identifier: in backticks, with a backtick
// inside doubled, so that no name can end the identifier early.
std::string quotedIdentifier(std::string_view name);

// A statement text of sql:: as it is sent, with each mark ({table}, {copy}, ...) replaced by its value. The values are
// bytes as sent (quoted identifiers, numbers, lists of moves) and go in after the text is made Windows-1250, so that a
// name read from the server reaches it unchanged.
std::string filledStatement(std::string_view utf8Text,
                            std::initializer_list<std::pair<std::string_view, std::string_view>> values);

// The same for a connection whose character set is utf8mb4: the text stays UTF-8, and so must the values.
std::string filledUtf8Statement(std::string_view utf8Text,
                                std::initializer_list<std::pair<std::string_view, std::string_view>> values);

} // namespace bolvexa
