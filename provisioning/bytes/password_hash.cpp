// The password's stored forms, made by the tool from libcrypto's SHA-1 and SHA-256 so that the account's password
// never reaches the server or its logs as it was typed: mysql_native_password's hash, and caching_sha2_password's
// SHA-256-crypt with a salt of the tool's own.

#include "provisioning/bytes/password_hash.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace bolvexa {
namespace {

constexpr std::size_t kSha256Length = 32;
using Sha256Digest = std::array<std::uint8_t, kSha256Length>;

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};

// One SHA-256 computation after another on the same context; libcrypto wipes a context's state when it lets it go.
class Sha256 {
public:
    Sha256() : context_(EVP_MD_CTX_new()) {
        if (!context_) {
            throw std::runtime_error("libcrypto could not make a SHA-256 context");
        }
        start();
    }

    void add(std::string_view bytes) {
        if (EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) != 1) {
            throw std::runtime_error("libcrypto could not compute SHA-256");
        }
    }
    void add(const Sha256Digest& digest) {
        add(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
    }
    // The digest of what was added; the context starts over.
    void finishInto(Sha256Digest& digest) {
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(context_.get(), digest.data(), &length) != 1 || length != digest.size()) {
            throw std::runtime_error("libcrypto could not compute SHA-256");
        }
        start();
    }

private:
    void start() {
        if (EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1) {
            throw std::runtime_error("libcrypto could not compute SHA-256");
        }
    }

    std::unique_ptr<EVP_MD_CTX, ContextFree> context_;
};

// Wipes the array's bytes when it goes away.
template <std::size_t N> struct WipedBytes {
    std::array<std::uint8_t, N> bytes{};
    ~WipedBytes() { explicit_bzero(bytes.data(), bytes.size()); }
};

// A byte string of the given length made of the digest repeated (crypt's P and S sequences).
void repeatInto(std::string& sequence, const Sha256Digest& digest, std::size_t length) {
    sequence.reserve(length);
    for (std::size_t at = 0; at < length; at += digest.size()) {
        sequence.append(reinterpret_cast<const char*>(digest.data()), std::min(digest.size(), length - at));
    }
}

// crypt's base-64: the alphabet "./0-9A-Za-z", six bits at a time from the low end of each group of three bytes.
constexpr char kCryptBase64[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

void appendBase64(std::string& text, std::uint8_t high, std::uint8_t middle, std::uint8_t low, int characters) {
    std::uint32_t group = std::uint32_t{high} << 16 | std::uint32_t{middle} << 8 | low;
    for (int i = 0; i < characters; ++i) {
        text += kCryptBase64[group & 0x3F];
        group >>= 6;
    }
}

} // namespace

std::array<std::uint8_t, 20> sha1(std::string_view bytes) {
    std::array<std::uint8_t, 20> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha1(), nullptr) != 1 ||
        length != digest.size()) {
        throw std::runtime_error("libcrypto could not compute SHA-1");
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

Secret sha256Crypt(std::string_view passwordBytes, std::string_view salt, unsigned rounds) {
    const std::size_t length = passwordBytes.size();
    Sha256 sha;
    // B: the password, the salt, the password.
    WipedBytes<kSha256Length> b;
    sha.add(passwordBytes);
    sha.add(salt);
    sha.add(passwordBytes);
    sha.finishInto(b.bytes);
    // A: the password, the salt, B for as many bytes as the password has, then for each bit of the password's length
    // from the lowest, B for a one and the password for a zero.
    WipedBytes<kSha256Length> a;
    sha.add(passwordBytes);
    sha.add(salt);
    std::size_t left = length;
    for (; left > kSha256Length; left -= kSha256Length) {
        sha.add(b.bytes);
    }
    sha.add(std::string_view(reinterpret_cast<const char*>(b.bytes.data()), left));
    for (std::size_t bits = length; bits > 0; bits >>= 1) {
        if ((bits & 1) != 0) {
            sha.add(b.bytes);
        } else {
            sha.add(passwordBytes);
        }
    }
    sha.finishInto(a.bytes);
    // P: the digest of the password repeated as often as it has bytes, repeated to the password's length.
    WipedBytes<kSha256Length> dp;
    for (std::size_t i = 0; i < length; ++i) {
        sha.add(passwordBytes);
    }
    sha.finishInto(dp.bytes);
    Secret p;
    {
        std::string sequence;
        repeatInto(sequence, dp.bytes, length);
        p = Secret(std::move(sequence));
    }
    // S: the digest of the salt repeated 16 + A[0] times, repeated to the salt's length.
    WipedBytes<kSha256Length> ds;
    for (unsigned i = 0; i < 16u + a.bytes[0]; ++i) {
        sha.add(salt);
    }
    sha.finishInto(ds.bytes);
    std::string s;
    repeatInto(s, ds.bytes, salt.size());
    // The rounds, each over the one before.
    WipedBytes<kSha256Length> c;
    c.bytes = a.bytes;
    for (unsigned round = 0; round < rounds; ++round) {
        if ((round & 1) != 0) {
            sha.add(p.view());
        } else {
            sha.add(c.bytes);
        }
        if (round % 3 != 0) {
            sha.add(s);
        }
        if (round % 7 != 0) {
            sha.add(p.view());
        }
        if ((round & 1) != 0) {
            sha.add(c.bytes);
        } else {
            sha.add(p.view());
        }
        sha.finishInto(c.bytes);
    }
    const auto& d = c.bytes;
    std::string text;
    text.reserve(43);
    for (int i = 0; i < 10; ++i) {
        // The bytes go out in groups of three, each byte's place in its group turning with the group.
        const int first = i;
        const int second = i + 10;
        const int third = i + 20;
        switch (i % 3) {
        case 0:
            appendBase64(text, d[first], d[second], d[third], 4);
            break;
        case 1:
            appendBase64(text, d[third], d[first], d[second], 4);
            break;
        default:
            appendBase64(text, d[second], d[third], d[first], 4);
            break;
        }
    }
    appendBase64(text, 0, d[31], d[30], 3);
    return Secret(std::move(text));
}

unsigned cachingSha2Rounds(unsigned long long setting) {
    const unsigned long long bounded =
        std::clamp<unsigned long long>(setting, kSha2DefaultRounds, static_cast<unsigned long long>(kSha2MostRounds));
    return static_cast<unsigned>(bounded / 1000 * 1000);
}

std::string cachingSha2Salt() {
    std::string salt;
    while (salt.size() < kSha2SaltLength) {
        std::array<unsigned char, 32> random{};
        if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) {
            throw std::runtime_error("libcrypto's random generator gave no bytes");
        }
        for (const unsigned char byte : random) {
            // 7 bits of each byte, all equally likely; what is not a printable character the salt may hold is left.
            const char character = static_cast<char>(byte & 0x7F);
            if (character > ' ' && character < 0x7F && character != '$' && character != '\'' && character != '"' &&
                character != '\\' && salt.size() < kSha2SaltLength) {
                salt += character;
            }
        }
    }
    return salt;
}

Secret cachingSha2PasswordHash(std::string_view passwordBytes, std::string_view salt, unsigned rounds) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const unsigned thousands = rounds / 1000;
    std::string hash;
    hash.reserve(7 + salt.size() + 43);
    hash += "$A$";
    hash += kHex[(thousands >> 8) & 0xF];
    hash += kHex[(thousands >> 4) & 0xF];
    hash += kHex[thousands & 0xF];
    hash += '$';
    hash += salt;
    hash += sha256Crypt(passwordBytes, salt, thousands * 1000).view();
    return Secret(std::move(hash));
}

Secret cachingSha2PasswordHash(std::string_view passwordBytes, unsigned rounds) {
    return cachingSha2PasswordHash(passwordBytes, cachingSha2Salt(), rounds);
}

} // namespace bolvexa
