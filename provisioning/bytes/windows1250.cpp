// The Windows-1250 code page, both ways: UTF-8 texts into its bytes and its bytes back into UTF-8.

#include "provisioning/bytes/windows1250.h"

#include "provisioning/bytes/secret.h"

#include <array>
#include <cstdint>

namespace bolvexa {
namespace {

// Unicode code points of the bytes 0x80 to 0xFF; 0 marks the bytes the code page leaves unassigned.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, 0x0000, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// ASCII keeps its byte. A higher code point is searched for in kUpperHalf, where its index plus
// 0x80 is the byte: U+0160 stands at index 10 and becomes 0x8A. The controls U+0080 to U+009F are
// not in the table, so they yield nothing.
std::optional<char> encode(char32_t code) {
    if (code < 0x80) {
        return static_cast<char>(code);
    }
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
        if (kUpperHalf[i] != 0 && kUpperHalf[i] == code) {
            return static_cast<char>(0x80 + i);
        }
    }
    return std::nullopt;
}

// Reads one code point from valid UTF-8; nothing for a malformed, overlong or surrogate sequence.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& pos) {
    // The caller must pass a pos below text.size(). On success pos ends up just past the sequence;
    // on failure it stays put, so a caller that carried on would read the same byte again.
    const auto lead = static_cast<std::uint8_t>(text[pos]);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // Checked before the loop reads ahead, so a text cut off inside a character is refused without
    // touching bytes past its end.
    if (pos + length > text.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six low bits: C5 A0 starts with 5 and gives 5 * 64 + 0x20 =
        // 0x160.
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by sequence length: the least code point that needs that many bytes. Entries 0 and 1
    // are padding, as one-byte characters have returned above. C0 AF decodes to 0x2F, below 0x80,
    // and is refused as overlong.
    constexpr std::array<char32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return std::nullopt;
    }
    pos += length;
    return code;
}

// Three bytes are the longest form written, which suffices because fromWindows1250 passes only
// 16-bit values. U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::optional<std::string> toWindows1250(std::string_view utf8) {
    std::string out;
    // A character takes at least one byte of UTF-8 and yields exactly one here, so the buffer
    // never has to grow. Growing would free a buffer with part of a password still in it.
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const auto code = nextCodePoint(utf8, pos);
        const auto byte = code ? encode(*code) : std::nullopt;
        if (!byte) {
            wipe(out); // the text may be a password
            return std::nullopt;
        }
        out += *byte;
    }
    return out;
}

std::string fromWindows1250(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            const char16_t code = kUpperHalf[byte - 0x80];
            appendUtf8(out, code != 0 ? code : 0xFFFD);
        }
    }
    return out;
}

} // namespace bolvexa
