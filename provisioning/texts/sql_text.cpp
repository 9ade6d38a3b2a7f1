// The text helpers of statements and messages: the bytes as sent, identifiers in backticks, marks filled in one pass,
// joined lists.

#include "provisioning/texts/sql_text.h"

#include <algorithm>
#include <stdexcept>

namespace bolvexa {

// The reserved size is exact: one byte more for each line feed and two for the last line end, so
// A\nB takes 3 + 1 + 2 = 6 bytes. The input must have bare line feeds and no final one: a CR LF
// would become CR CR LF, and a final line feed would give an empty last line.
std::string asSent(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + 2 + std::count(bytes.begin(), bytes.end(), '\n'));
    for (const char byte : bytes) {
        if (byte == '\n') {
            text += '\r';
        }
        text += byte;
    }
    text += "\r\n";
    return text;
}

std::string forOtherTable(std::string_view text, std::string_view table, const Identifier& other, bool temporary) {
    // The backticks are part of what is searched for, so a table log is not found inside log_old.
    // Bytes are compared as they are, so table must be in the encoding of text.
    const std::string mention = quotedIdentifier(table).bytes();
    std::string written(text);
    const std::size_t at = written.find(mention);
    if (at == std::string::npos) {
        throw std::logic_error("the statement text does not name its table " + mention);
    }
    written.replace(at, mention.size(), other.bytes());
    if (temporary) {
        const std::size_t create = written.find("CREATE TABLE");
        if (create == std::string::npos) {
            throw std::logic_error("the definition of " + std::string(table) + " is no CREATE TABLE");
        }
        // The word goes in directly before TABLE, giving CREATE TEMPORARY TABLE.
        written.insert(create + std::string_view("CREATE ").size(), "TEMPORARY ");
    }
    return written;
}

// From `a`.`b``c` come a, marked as a qualifier, and b`c, which is not.
std::vector<BacktickedName> backtickedNames(std::string_view text) {
    std::vector<BacktickedName> names;
    for (std::size_t start = text.find('`'); start != std::string_view::npos; start = text.find('`', start)) {
        std::string name;
        std::size_t at = start + 1;
        for (; at < text.size(); ++at) {
            if (text[at] == '`') {
                if (at + 1 < text.size() && text[at + 1] == '`') {
                    name += '`';
                    ++at;
                    continue;
                }
                break;
            }
            name += text[at];
        }
        // A name without a closing backtick is dropped, and the scan ends with the names found so
        // far.
        if (at >= text.size()) {
            break;
        }
        names.push_back({std::move(name), at + 1 < text.size() && text[at + 1] == '.'});
        // Steps past the closing backtick, which the next search would otherwise take for an
        // opening one.
        start = at + 1;
    }
    return names;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty()) {
            text += separator;
        }
        text += part;
    }
    return text;
}

} // namespace bolvexa
