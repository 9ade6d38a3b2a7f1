// The account's password reaches the server only as its mysql_native_password hash, computed by the tool: the digest
// against the standard's test vectors, the hash against the server's own PASSWORD() for the same bytes.

#include "provisioning/bytes/password_hash.h"
#include "tests/support/test_server.h"

#include <gtest/gtest.h>

namespace bolvexa {
namespace {

std::string hex(const std::array<std::uint8_t, 20>& digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : digest) {
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0F];
    }
    return text;
}

TEST(Sha1, GivesTheStandardsDigests) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
         "nopqrstu",
         "a49b2446a02c645bf419f995b67091253a04a259"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
    };
    for (const auto& [message, digest] : cases) {
        EXPECT_EQ(hex(sha1(message)), digest) << message.substr(0, 60) << " (" << message.size() << " bytes)";
    }
}

TEST(NativePasswordHash, IsWhatTheServerComputesForTheSameBytes) {
    BOLVEXA_MARIADB_ONLY("MySQL 8 and later have no PASSWORD(); the tool sends MySQL no hash");
    testing::TestServer server;
    // Lengths around the block's edges (55, 56, 63, 64, 65 bytes), Windows-1250 letters, quotes and a backslash.
    const std::string passwords[] = {
        "titok",
        std::string(55, 'x'),
        std::string(56, 'y'),
        std::string(63, 'z'),
        std::string(64, 'w'),
        std::string(65, 'v'),
        "J\xF3 id\xF5 \x8A\x9E",
        "a'b\"c\\",
        std::string(1024, '\xE9'),
    };
    for (const auto& password : passwords) {
        std::string literal = "x'";
        for (const char byte : password) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            literal += kHex[static_cast<unsigned char>(byte) >> 4];
            literal += kHex[static_cast<unsigned char>(byte) & 0x0F];
        }
        literal += "'";
        EXPECT_EQ(nativePasswordHash(password).view(), server.value("SELECT PASSWORD(" + literal + ")"))
            << password.size() << " bytes";
    }
}

} // namespace
} // namespace bolvexa
