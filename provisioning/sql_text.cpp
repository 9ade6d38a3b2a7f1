/*
 * Turns statement templates written in UTF-8 into the bytes a connection sends. The text is
 * converted and given its line ends first, and the marks are filled in last, so the values pass
 * through neither step and must already be in the connection's character set, with identifiers
 * quoted.
 */
#include "provisioning/sql_text.h"

#include "provisioning/windows1250.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace bolvexa {

std::string asSent(std::string_view bytes) {
    std::string text;
    // Room for one extra byte per line feed and the final CR LF: "a\nb" is 3 bytes and becomes
    // "a\r\nb\r\n", 3 + 2 + 1 = 6.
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

std::string statementText(std::string_view utf8Text) {
    const std::optional<std::string> bytes = toWindows1250(utf8Text);
    if (!bytes) {
        // A logic_error and not a DatabaseError: the text is the program's own, so the server has
        // no part in this failure.
        throw std::logic_error("statement text outside Windows-1250");
    }
    return asSent(*bytes);
}

std::string quotedIdentifier(std::string_view name) {
    // A name a`b comes out as `a``b`.
    std::string quoted = "`";
    for (const char byte : name) {
        quoted += byte;
        if (byte == '`') {
            quoted += '`';
        }
    }
    return quoted + "`";
}

namespace {

// Each mark is replaced in one pass from the left, so that a value holding another mark's text stays as it is.
std::string filled(const std::string& text,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto mark = std::find_if(values.begin(), values.end(), [&](const auto& value) {
            // Near the end of the text, compare takes only the bytes that are left, so a mark that
            // is cut off does not match. A mark without a value in the list is copied as it
            // stands.
            return text.compare(at, value.first.size(), value.first) == 0;
        });
        if (mark != values.end()) {
            result += mark->second;
            at += mark->first.size();
        } else {
            result += text[at++];
        }
    }
    return result;
}

} // namespace

std::string filledStatement(std::string_view utf8Text,
                            std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    return filled(statementText(utf8Text), values);
}

std::string filledUtf8Statement(std::string_view utf8Text,
                                std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    return filled(asSent(utf8Text), values);
}

} // namespace bolvexa
