#pragma once

#include "provisioning/texts/statement.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The text helpers of the statements and messages besides the statement type (statement.h): statement bytes as they
// are sent, identifiers out of backticks, a catalogue text written for another table, and joined lists.
namespace bolvexa {

// The bytes of a statement whose lines are separated by line feeds, as they are sent: every line followed by CR LF,
// the last one included.
std::string asSent(std::string_view bytes);

// A statement text of the catalogue, which names its table first, written for another table: the first mention of
// `table` replaced by other (as it is written in the text: backticks, database and all), and TEMPORARY put after
// CREATE where temporary is true. UTF-8 text; a text that does not name the table, or is no CREATE TABLE where it
// must be, is a fault of the tool and raises std::logic_error.
std::string forOtherTable(std::string_view text, std::string_view table, const Identifier& other, bool temporary);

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
