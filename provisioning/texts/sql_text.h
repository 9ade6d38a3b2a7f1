#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The text helpers of the statements and messages: statement bytes as they are sent, identifiers into and out of
// backticks, the filling of marks in statement texts, and joined lists.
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

// A statement text of the catalogue, which names its table first, written for another table: the first mention of
// `table` replaced by other (as it is written in the text: backticks, database and all), and TEMPORARY put after
// CREATE where temporary is true. UTF-8 text; a text that does not name the table, or is no CREATE TABLE where it
// must be, is a fault of the tool and raises std::logic_error.
std::string forOtherTable(std::string_view text, std::string_view table, std::string_view other, bool temporary);

// A name a statement text writes in backticks, and whether a full stop follows it (the name of a database).
struct BacktickedName {
    std::string name;
    bool qualifier = false;
};
// Every name in backticks, in the text's order; a doubled backtick inside one is not read as its end.
std::vector<BacktickedName> backtickedNames(std::string_view text);

// The parts in one line, ", " between them, as messages list names.
std::string joined(const std::vector<std::string>& parts, std::string_view separator = ", ");

} // namespace bolvexa
