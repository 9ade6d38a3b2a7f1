// SHA-1 and the mysql_native_password hash made from it, so that the account's password never reaches the server or
// its logs as it was typed.

#include "provisioning/bytes/password_hash.h"

#include <bit>
#include <cstring>

namespace bolvexa {
namespace {

// One 64-byte block of the message into the running state.
void compress(std::array<std::uint32_t, 5>& state, const std::uint8_t* block) {
    std::array<std::uint32_t, 80> w{};
    for (int i = 0; i < 16; ++i) {
        w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
               std::uint32_t{block[4 * i + 2]} << 8 | std::uint32_t{block[4 * i + 3]};
    }
    for (int i = 16; i < 80; ++i) {
        w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    }
    auto [a, b, c, d, e] = state;
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f = 0;
        std::uint32_t k = 0;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const std::uint32_t next = std::rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    // The schedule holds words of the message, a password's among them.
    explicit_bzero(w.data(), sizeof w);
}

} // namespace

std::array<std::uint8_t, 20> sha1(std::string_view bytes) {
    std::array<std::uint32_t, 5> state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t whole = bytes.size() / 64;
    for (std::size_t i = 0; i < whole; ++i) {
        compress(state, data + 64 * i);
    }
    // The rest, the 0x80 mark, zeros and the length in bits, in one or two last blocks.
    std::array<std::uint8_t, 128> tail{};
    const std::size_t rest = bytes.size() - 64 * whole;
    if (rest > 0) {
        std::memcpy(tail.data(), data + 64 * whole, rest);
    }
    tail[rest] = 0x80;
    const std::size_t tailSize = rest + 1 + 8 <= 64 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
    for (int i = 0; i < 8; ++i) {
        tail[tailSize - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    for (std::size_t at = 0; at < tailSize; at += 64) {
        compress(state, tail.data() + at);
    }
    explicit_bzero(tail.data(), tail.size());
    std::array<std::uint8_t, 20> digest{};
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 4; ++j) {
            digest[4 * i + j] = static_cast<std::uint8_t>(state[i] >> (24 - 8 * j));
        }
    }
    return digest;
}

Secret nativePasswordHash(std::string_view passwordBytes) {
    std::array<std::uint8_t, 20> first = sha1(passwordBytes);
    const std::array<std::uint8_t, 20> second =
        sha1(std::string_view(reinterpret_cast<const char*>(first.data()), first.size()));
    explicit_bzero(first.data(), first.size());
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hash;
    hash.reserve(41);
    hash += '*';
    for (const std::uint8_t byte : second) {
        hash += kHex[byte >> 4];
        hash += kHex[byte & 0x0F];
    }
    return Secret(std::move(hash));
}

} // namespace bolvexa
