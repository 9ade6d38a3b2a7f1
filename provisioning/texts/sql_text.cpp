// The text helpers of statements and messages: the bytes as sent, identifiers in backticks, marks filled in one pass,
// joined lists.

#include "provisioning/texts/sql_text.h"

#include "provisioning/bytes/windows1250.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace bolvexa {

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

std::string statementText(std::string_view utf8Text) {
    const std::optional<std::string> bytes = toWindows1250(utf8Text);
    if (!bytes) {
        throw std::logic_error("statement text outside Windows-1250");
    }
    return asSent(*bytes);
}

std::string quotedIdentifier(std::string_view name) {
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

std::string forOtherTable(std::string_view text, std::string_view table, std::string_view other, bool temporary) {
    const std::string mention = quotedIdentifier(table);
    std::string written(text);
    const std::size_t at = written.find(mention);
    if (at == std::string::npos) {
        throw std::logic_error("the statement text does not name its table " + mention);
    }
    written.replace(at, mention.size(), other);
    if (temporary) {
        const std::size_t create = written.find("CREATE TABLE");
        if (create == std::string::npos) {
            throw std::logic_error("the definition of " + std::string(table) + " is no CREATE TABLE");
        }
        written.insert(create + std::string_view("CREATE ").size(), "TEMPORARY ");
    }
    return written;
}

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
        if (at >= text.size()) {
            break;
        }
        names.push_back({std::move(name), at + 1 < text.size() && text[at + 1] == '.'});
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
