// Texts from other sessions made harmless for a message: password values masked, control characters made visible,
// the length bounded.

#include "provisioning/texts/sanitiser.h"

#include "provisioning/bytes/windows1250.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace bolvexa {
namespace {

// The offsets point into the scanned text, so what lies between literals can be copied byte for
// byte. For a token of kind other, upper holds its single byte, which is how '(' and '=' are told
// apart; for a literal it stays empty.
struct Token {
    enum class Kind { word, literal, other } kind;
    std::size_t begin;
    std::size_t end;   // one past the closing quote, or the text's end for a literal left open
    std::string upper; // a word in capitals
};

// One pass from the left; white space separates tokens and leaves none. BY 'a''b' gives the word
// BY at 0 to 2 and one literal at 3 to 9, the doubled quote being part of it.
std::vector<Token> tokens(std::string_view text) {
    std::vector<Token> found;
    std::size_t at = 0;
    while (at < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (std::isspace(c) != 0) {
            ++at;
        } else if (c == '\'' || c == '"') {
            std::size_t end = at + 1;
            while (end < text.size()) {
                // A backslash takes the next byte with it, so an escaped quote does not close the
                // literal. As the text's last byte it has nothing to take and counts as an
                // ordinary byte.
                if (text[end] == '\\' && end + 1 < text.size()) {
                    end += 2;
                } else if (text[end] == static_cast<char>(c)) {
                    if (end + 1 < text.size() && text[end + 1] == static_cast<char>(c)) {
                        end += 2; // a doubled quote stands for one
                    } else {
                        ++end;
                        break;
                    }
                } else {
                    ++end;
                }
            }
            if (end > text.size()) {
                end = text.size();
            }
            found.push_back({Token::Kind::literal, at, end, {}});
            at = end;
        } else if (std::isalnum(c) != 0 || c == '_') {
            std::size_t end = at;
            std::string upper;
            while (end < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[end])) != 0 || text[end] == '_')) {
                upper += static_cast<char>(std::toupper(static_cast<unsigned char>(text[end])));
                ++end;
            }
            found.push_back({Token::Kind::word, at, end, std::move(upper)});
            at = end;
        } else {
            found.push_back({Token::Kind::other, at, at + 1, std::string(1, text[at])});
            ++at;
        }
    }
    return found;
}

bool isWord(const Token& token, std::string_view upper) {
    return token.kind == Token::Kind::word && token.upper == upper;
}

// Whether the literal at index i is the value of a password clause.
bool holdsPassword(const std::vector<Token>& all, std::size_t i, bool identified, bool setPassword) {
    // The word the literal follows, passing over '(' and '='.
    std::size_t before = i;
    // The walk goes back to the first token that is neither '(' nor '=', and that token decides.
    // In SET PASSWORD FOR 'u'@'h' = 'x' the walk from 'x' passes '=' and stops at 'h', so 'x' is
    // masked; from 'h' it stops at '@' with no '=' passed, so the host stays readable.
    bool afterEquals = false;
    while (before > 0) {
        --before;
        const Token& token = all[before];
        if (token.kind == Token::Kind::other && (token.upper == "(" || token.upper == "=")) {
            afterEquals = afterEquals || token.upper == "=";
            continue;
        }
        if (token.kind != Token::Kind::word) {
            // SET PASSWORD FOR 'user'@'host' = '…': the host literal comes before the '='.
            return setPassword && afterEquals;
        }
        // These words decide without either flag, which covers PASSWORD('…') in a statement of any
        // kind as well as IDENTIFIED BY PASSWORD '…'.
        if (token.upper == "PASSWORD" || token.upper == "OLD_PASSWORD" || token.upper == "MASTER_PASSWORD" ||
            token.upper == "USING") {
            return true;
        }
        // BY and AS also come before ordinary literals, as in SELECT id AS 'n', so they count only
        // when IDENTIFIED occurs somewhere in the statement.
        if ((token.upper == "BY" || token.upper == "AS") && identified) {
            return true;
        }
        // Reached with an account name written without quotes: in SET PASSWORD FOR u = 'x' the
        // word before '=' is u.
        return setPassword && afterEquals;
    }
    return false;
}

// The length of the valid UTF-8 sequence starting at text[at], or 0.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    std::size_t length = 0;
    unsigned code = 0;
    if (first < 0x80) {
        return 1;
    } else if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        code = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        code = first & 0x0F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        code = first & 0x07;
    } else {
        // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could start only overlong forms,
        // and 0xF5 upward would lie beyond U+10FFFF.
        return 0;
    }
    // Must come before the loop below, which reads length - 1 further bytes without looking at the
    // text's size.
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits: E2 80 A6 goes from 0x2 to 0x80 to 0x2026, the
        // ellipsis.
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    // Two-byte overlong forms are already excluded by the first byte. Longer ones show only in the
    // code: E0 80 AF decodes to 0x2F, a slash in three bytes.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF) {
        return 0;
    }
    return length;
}

// Writes the low eight bits, high digit first: 0x1B becomes \x1b.
std::string escaped(unsigned code) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text = "\\x";
    text += kHex[(code >> 4) & 0x0F];
    text += kHex[code & 0x0F];
    return text;
}

} // namespace

// The flags are gathered over the whole statement before any literal is judged, since
// holdsPassword needs them for each one. The second pass then copies the text between masked
// literals and writes the mask in place of each: SET PASSWORD = 'abc' becomes SET PASSWORD = '…',
// which does not give away the length.
std::string maskedPasswords(std::string_view statement) {
    const std::vector<Token> all = tokens(statement);
    bool identified = false;
    bool setPassword = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
        identified = identified || isWord(all[i], "IDENTIFIED");
        setPassword = setPassword || (isWord(all[i], "PASSWORD") && i > 0 && isWord(all[i - 1], "SET"));
    }
    std::string shown;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].kind != Token::Kind::literal || !holdsPassword(all, i, identified, setPassword)) {
            continue;
        }
        const char quote = statement[all[i].begin];
        shown.append(statement, copied, all[i].begin - copied);
        // The mask is closed with the same quote even when the literal was left open.
        shown += quote;
        shown += "…";
        shown += quote;
        copied = all[i].end;
    }
    // When the last masked literal reaches the text's end, copied equals the statement's size;
    // append accepts that position and adds nothing.
    shown.append(statement, copied);
    return shown;
}

// Characters are collected first and counted afterwards, an escape such as \x1b counting as one,
// so the cut cannot split an escape or a UTF-8 sequence.
std::string harmless(std::string_view utf8, std::size_t maxCharacters) {
    std::vector<std::string> characters;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t length = sequenceLength(utf8, at);
        if (length == 0) {
            characters.push_back(escaped(static_cast<unsigned char>(utf8[at])));
            // Only the one bad byte is passed over, so a valid character right after it is still
            // recognised.
            ++at;
            continue;
        }
        const unsigned char first = static_cast<unsigned char>(utf8[at]);
        if (length == 1 && (first < 0x20 || first == 0x7F)) {
            characters.push_back(escaped(first));
        } else if (length == 2 && first == 0xC2 && static_cast<unsigned char>(utf8[at + 1]) < 0xA0) {
            // C1 controls, U+0080 to U+009F: some terminals take U+009B as the start of an escape sequence.
            characters.push_back(escaped(static_cast<unsigned char>(utf8[at + 1])));
        } else {
            characters.emplace_back(utf8.substr(at, length));
        }
        at += length;
    }
    std::string shown;
    const bool cut = characters.size() > maxCharacters;
    // One place is kept for the ellipsis: with maxCharacters 3, abcd becomes ab… while abc stays
    // whole.
    const std::size_t kept = cut ? (maxCharacters > 0 ? maxCharacters - 1 : 0) : characters.size();
    for (std::size_t i = 0; i < kept; ++i) {
        shown += characters[i];
    }
    if (cut) {
        shown += "…";
    }
    return shown;
}

// The order matters: escaped first, a line feed between BY and its literal would become \x0a, the
// word before the literal would read as x0a, and the password would be shown.
std::string shownStatement(std::string_view utf8Statement) {
    return harmless(maskedPasswords(utf8Statement));
}

// The conversion comes first because harmless() reads UTF-8: the Windows-1250 byte 0x9A, an š,
// would otherwise be written as \x9a.
std::string shownFromServer(std::string_view windows1250) {
    return harmless(fromWindows1250(windows1250));
}

} // namespace bolvexa
