/*
 * Builds the bytes of SQL statements from texts with marks, and writes the names, literals and
 * fragments that fill them. A text with marks is first checked against its values, then encoded
 * where the connection needs Windows-1250, given its line ends if it is a whole statement, and
 * filled last. That order leaves the values' own bytes untouched by encoding and line ends.
 * Definitions kept from the server skip all these steps. A mismatch between text and values raises
 * std::logic_error while the statement is being built, so no half-filled statement comes out.
 */
#include "provisioning/texts/statement.h"

#include "provisioning/bytes/windows1250.h"
#include "provisioning/texts/sql_text.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace bolvexa {
namespace {

// Capitals and digits are left out, so {A}, {1} and {} are plain text and ask for no value.
bool isMarkByte(char byte) {
    return (byte >= 'a' && byte <= 'z') || byte == '_';
}

// The marks of a text: each a word of small letters and underscores in braces.
std::vector<std::string_view> marksOf(std::string_view text) {
    std::vector<std::string_view> found;
    // The search resumes one byte after the brace, not after the word, so {{name} still yields
    // {name}. The views found point into text and are valid only as long as it is.
    for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        std::size_t end = open + 1;
        while (end < text.size() && isMarkByte(text[end])) {
            ++end;
        }
        if (end > open + 1 && end < text.size() && text[end] == '}') {
            found.push_back(text.substr(open, end - open + 1));
        }
    }
    return found;
}

// Refuses a text whose marks and values do not match one for one: a mark left unfilled would reach the server as
// it stands, and a value for a mark the text lacks says the text is not the one meant.
void refuseUnmatched(std::string_view utf8Text, std::initializer_list<MarkValue> values) {
    const std::vector<std::string_view> found = marksOf(utf8Text);
    for (const std::string_view mark : found) {
        if (std::none_of(values.begin(), values.end(), [&](const MarkValue& value) { return value.mark() == mark; })) {
            throw std::logic_error("the statement text's mark " + std::string(mark) + " is not filled");
        }
    }
    // A mark may occur several times in the text and takes the same value each time, but it may be
    // listed only once among the values.
    for (auto value = values.begin(); value != values.end(); ++value) {
        if (std::find(found.begin(), found.end(), value->mark()) == found.end()) {
            throw std::logic_error("a value is given for the mark " + std::string(value->mark()) +
                                   ", which the statement text does not have");
        }
        // The range ends before value itself, which would otherwise match its own mark.
        if (std::any_of(values.begin(), value,
                        [&](const MarkValue& earlier) { return earlier.mark() == value->mark(); })) {
            throw std::logic_error("the mark " + std::string(value->mark()) + " is given two values");
        }
    }
}

// A character that Windows-1250 lacks is refused rather than replaced, since a replacement would
// change what the statement says.
std::string windows1250Text(std::string_view utf8Text) {
    std::optional<std::string> bytes = toWindows1250(utf8Text);
    if (!bytes) {
        throw std::logic_error("statement text outside Windows-1250");
    }
    return std::move(*bytes);
}

// Each mark is replaced in one pass from the left, so that a value holding another mark's text stays as it is. The
// result is reserved whole first, so that no copy of a password is left behind by growing the buffer.
std::string filled(const std::string& text, std::initializer_list<MarkValue> values) {
    std::size_t size = text.size();
    for (const MarkValue& value : values) {
        size += value.bytes().size();
    }
    std::string result;
    result.reserve(size);
    for (std::size_t at = 0; at < text.size();) {
        // Marks include their braces, so none is the beginning of another and the order of the
        // values does not matter. They are ASCII, so they are found in Windows-1250 and UTF-8 text
        // alike.
        const auto mark = std::find_if(values.begin(), values.end(), [&](const MarkValue& value) {
            return text.compare(at, value.mark().size(), value.mark()) == 0;
        });
        if (mark != values.end()) {
            result += mark->bytes();
            // Moves on in the text, not in the result: in x{limit}y with the value 10, at goes
            // from 1 to 8 and the result is x10y.
            at += mark->mark().size();
        } else {
            result += text[at++];
        }
    }
    return result;
}

} // namespace

Statement statementText(std::string_view utf8Text) {
    // With no values given, any mark in the text counts as unfilled and is refused.
    refuseUnmatched(utf8Text, {});
    return Statement(asSent(windows1250Text(utf8Text)));
}

Statement filledStatement(std::string_view utf8Text, std::initializer_list<MarkValue> values) {
    refuseUnmatched(utf8Text, values);
    // Line ends are added before the values go in, so a line feed inside a value gets no carriage
    // return.
    return Statement(filled(asSent(windows1250Text(utf8Text)), values));
}

Statement filledUtf8Statement(std::string_view utf8Text, std::initializer_list<MarkValue> values) {
    refuseUnmatched(utf8Text, values);
    return Statement(filled(asSent(utf8Text), values));
}

Statement keptDefinitionStatement(std::string_view bytes) {
    // Not checked for marks, because braces in a routine's body are its own content.
    return Statement(std::string(bytes));
}

// The name a`b becomes `a``b`.
Identifier quotedIdentifier(std::string_view name) {
    std::string quoted = "`";
    for (const char byte : name) {
        quoted += byte;
        if (byte == '`') {
            quoted += '`';
        }
    }
    return Identifier(quoted + "`");
}

Identifier qualified(const Identifier& database, const Identifier& name) {
    // The full stop stays outside the backticks; inside them it would be part of a single name.
    return Identifier(database.bytes() + "." + name.bytes());
}

Literal quotedLiteral(std::string_view bytes, bool noBackslashEscapes) {
    std::string literal;
    // Each byte takes at most two, plus the two quotes, so the buffer does not grow and leaves no
    // part of a password behind in an outgrown one.
    literal.reserve(2 * bytes.size() + 2);
    literal += '\'';
    for (const char byte : bytes) {
        // In this mode a backslash is an ordinary character, and escaping it would change the
        // value. It's becomes 'It''s' here and 'It\'s' below.
        if (noBackslashEscapes) {
            if (byte == '\'') {
                literal += '\'';
            }
            literal += byte;
            continue;
        }
        switch (byte) {
        case '\0':
            literal += "\\0";
            break;
        case '\n':
            literal += "\\n";
            break;
        case '\r':
            literal += "\\r";
            break;
        case '\x1a':
            literal += "\\Z";
            break;
        case '\\':
        case '\'':
        case '"':
            literal += '\\';
            literal += byte;
            break;
        default:
            literal += byte;
        }
    }
    literal += '\'';
    return Literal(std::move(literal));
}

// Written without quotes, so the server reads the null value and not a four-letter text.
Literal nullLiteral() {
    return Literal(std::string("NULL"));
}

Literal binaryLiteral(const Literal& literal) {
    std::string bytes;
    // The 8 is the length of the prefix with its space, so this buffer does not grow either.
    bytes.reserve(literal.view().size() + 8);
    bytes += "_binary ";
    bytes += literal.view();
    return Literal(std::move(bytes));
}

Fragment filledFragment(std::string_view utf8Text, std::initializer_list<MarkValue> values) {
    refuseUnmatched(utf8Text, values);
    // No line ends are added, because a fragment goes inside a line of the statement it fills.
    return Fragment(filled(windows1250Text(utf8Text), values));
}

// Skipping empty parts leaves no stray comma: a, an empty part and b give a, b. If all are empty,
// the result is empty too, which empty() tells the caller.
Fragment listed(const std::vector<Fragment>& parts) {
    std::string text;
    for (const Fragment& part : parts) {
        if (part.empty()) {
            continue;
        }
        if (!text.empty()) {
            text += ", ";
        }
        text += part.bytes();
    }
    return Fragment(std::move(text));
}

} // namespace bolvexa
