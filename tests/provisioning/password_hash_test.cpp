// The account's password reaches the server only as its hash, computed by the tool: on MariaDB its
// mysql_native_password hash, the digest against the standard's test vectors and the hash against the server's own
// PASSWORD() for the same bytes; on MySQL its caching_sha2_password hash, SHA-256-crypt against the algorithm's
// published test vectors, and the account logging in after a create run with every kind of password.

#include "provisioning/bytes/password_hash.h"
#include "tests/provisioning/create_outcome.h"
#include "tests/support/files.h"
#include "tests/support/test_server.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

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

// The test vectors published with the SHA-crypt algorithm ("$5$", SHA-256), which glibc's crypt() gives too. Their
// "$5$" form cuts a salt to 16 bytes first: the salts below are cut already.
TEST(Sha256Crypt, GivesTheAlgorithmsPublishedDigests) {
    struct Case {
        std::string password;
        std::string salt;
        unsigned rounds;
        const char* digest;
    };
    const Case cases[] = {
        {"Hello world!", "saltstring", 5000, "5B8vYYiY.CVt1RlTTf8KbXBH3hsxY/GNooZaBBGWEc5"},
        {"Hello world!", "saltstringsaltst", 10000, "3xv.VbSHBb41AL9AvLeujZkZRBAwqFMz2.opqey6IcA"},
        {"This is just a test", "toolongsaltstrin", 5000, "Un/5jzAHMgOGZ5.mWJpuVolil07guHPvOW8mGRcvxa5"},
        {"a very much longer text to encrypt.  This one even stretches over morethan one line.", "anotherlongsalts",
         1400, "Rx.j8H.h8HjEDGomFU8bDkXm3XIUnzyxf12oP84Bnq1"},
        {"we have a short salt string but not a short password", "short", 77777,
         "JiO1O3ZpDAxGJeaDIuqCoEFysAe1mZNJRs3pw0KQRd/"},
        {"a short string", "asaltof16chars..", 123456, "gP3VQ/6X7UUEW3HkBn2w1/Ptq2jxPyzV/cZKmF/wJvD"},
    };
    for (const auto& [password, salt, rounds, digest] : cases) {
        EXPECT_EQ(sha256Crypt(password, salt, rounds).view(), digest) << password << " / " << salt << " / " << rounds;
    }
}

// MySQL's stored form: "$A$", the rounds in thousands as three hex digits, '$', the salt, the digest; the rounds are
// the server's setting in whole thousands, within caching_sha2_password's bounds.
TEST(CachingSha2PasswordHash, IsTheStoredFormOfTheDigestWithTheServersRounds) {
    EXPECT_EQ(cachingSha2PasswordHash("Hello world!", "saltstring", 5000).view(),
              "$A$005$saltstring5B8vYYiY.CVt1RlTTf8KbXBH3hsxY/GNooZaBBGWEc5");
    EXPECT_EQ(cachingSha2PasswordHash("Hello world!", "saltstringsaltst", 10000).view(),
              "$A$00A$saltstringsaltst3xv.VbSHBb41AL9AvLeujZkZRBAwqFMz2.opqey6IcA");
    const std::pair<unsigned long long, unsigned> rounds[] = {
        {0, 5000}, {4999, 5000}, {5000, 5000}, {10000, 10000}, {27500, 27000}, {4095000, 4095000}, {9999999, 4095000},
    };
    for (const auto& [setting, used] : rounds) {
        EXPECT_EQ(cachingSha2Rounds(setting), used) << setting;
    }
}

// Each salt is fresh, 20 bytes of printable ASCII without '$', a quote or a backslash, and over many salts every such
// character turns up.
TEST(CachingSha2PasswordHash, SaltsAreFreshAndTravelAsOrdinaryLiterals) {
    std::set<std::string> salts;
    std::set<char> seen;
    for (int i = 0; i < 300; ++i) {
        const std::string salt = cachingSha2Salt();
        ASSERT_EQ(salt.size(), kSha2SaltLength);
        for (const char c : salt) {
            ASSERT_TRUE(c > ' ' && c < 0x7F && c != '$' && c != '\'' && c != '"' && c != '\\') << salt;
            seen.insert(c);
        }
        salts.insert(salt);
        const Secret hash = cachingSha2PasswordHash("pw", 5000);
        EXPECT_EQ(hash.view().substr(0, 7), "$A$005$");
        EXPECT_EQ(hash.view().size(), 7 + kSha2SaltLength + 43);
    }
    EXPECT_EQ(salts.size(), 300u);
    EXPECT_EQ(seen.size(), 94u - 4u);
}

// After a create run the account logs in with exactly the password given, whatever bytes it holds, and the server's
// general log holds the password nowhere: on MySQL with log_raw = ON, which writes every statement as it arrives.
TEST(AccountPasswordHash, TheAccountLogsInWithEveryKindOfPasswordAndTheRawLogHoldsNoneOfThem) {
    std::vector<std::string> arguments;
    if (testing::onMySql()) {
        arguments = {"--log-raw=ON"};
    }
    testing::TestServer server({.arguments = arguments});
    struct Case {
        const char* name;
        std::string password;
    };
    const Case cases[] = {
        {"one letter", "a"},
        {"one blank", " "},
        {"Windows-1250 letters", "J\xF3 id\xF5, \x8A\x9E\xE1rga \xE9s \xF5sz"},
        {"quotes, backslashes and dollar signs", "it's \"$A$005$\" \\ back\\slash \\' $$ \\"},
        {"MySQL's longest", std::string(128, '\xE9') + std::string(128, '$')},
    };
    for (const auto& [name, password] : cases) {
        SCOPED_TRACE(name);
        const CreateOutcome outcome = create(password);
        ASSERT_FALSE(outcome.error) << *outcome.error;
        EXPECT_TRUE(server.clientLogsIn("bolvexa", password, "SELECT COUNT(*) FROM bolvexa.vevo"));
        EXPECT_FALSE(server.clientLogsIn("bolvexa", password + "a"));
        const std::string stored = testing::accountPasswordHash(server);
        if (testing::onMySql()) {
            EXPECT_EQ(server.value("SELECT @@log_raw"), "1");
            EXPECT_EQ(server.value("SELECT plugin FROM mysql.user WHERE User = 'bolvexa'"), "caching_sha2_password");
            // The server's rounds (10000 by default on MySQL 9.7), the tool's salt, the password's digest.
            const unsigned rounds =
                cachingSha2Rounds(std::stoull(server.value("SELECT @@caching_sha2_password_digest_rounds").value()));
            ASSERT_EQ(stored.size(), 7 + kSha2SaltLength + 43) << stored;
            EXPECT_EQ(stored, cachingSha2PasswordHash(password, stored.substr(7, kSha2SaltLength), rounds).view());
        } else {
            EXPECT_EQ(stored, nativePasswordHash(password).view());
        }
        if (password.size() > 3) {
            const std::string log = testing::fileText(server.directory() + "/general.log");
            EXPECT_EQ(log.find(password), std::string::npos);
            EXPECT_NE(log.find(stored), std::string::npos);
        }
    }
}

// The hash follows the server's digest rounds, read before the run sends it (the setting is read-only while the server
// runs): a server started with other rounds than MySQL 9.7's 10000 gets a hash of those rounds, and the account logs
// in. One server to a process: the client library reads the socket's path once.
struct DigestRounds {
    const char* argument;
    const char* stored;
};

void PrintTo(const DigestRounds& rounds, std::ostream* out) {
    *out << rounds.argument;
}

class ServersDigestRounds : public ::testing::TestWithParam<DigestRounds> {};

TEST_P(ServersDigestRounds, MakeTheHashAndTheAccountLogsIn) {
    if (!testing::onMySql()) {
        GTEST_SKIP() << "MySQL only: caching_sha2_password_digest_rounds is MySQL's";
    }
    testing::TestServer server({.arguments = {GetParam().argument}});
    const CreateOutcome outcome = create("J\xF3 titok");
    ASSERT_FALSE(outcome.error) << *outcome.error;
    // The tool sent the hash, with the server's rounds in it, not the password for the server to hash.
    const std::string stored = testing::accountPasswordHash(server);
    EXPECT_TRUE(stored.starts_with(GetParam().stored)) << stored;
    const std::string log = testing::fileText(server.directory() + "/general.log");
    EXPECT_NE(log.find("IDENTIFIED WITH caching_sha2_password AS '" + stored + "'"), std::string::npos);
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "J\xF3 titok"));
    EXPECT_FALSE(server.clientLogsIn("bolvexa", "J\xF3 titkok"));
}

INSTANTIATE_TEST_SUITE_P(AccountPasswordHash, ServersDigestRounds,
                         ::testing::Values(DigestRounds{"--caching-sha2-password-digest-rounds=5000", "$A$005$"},
                                           DigestRounds{"--caching-sha2-password-digest-rounds=27000", "$A$01B$"}),
                         [](const ::testing::TestParamInfo<DigestRounds>& info) {
                             return std::string(info.index == 0 ? "Rounds5000" : "Rounds27000");
                         });

} // namespace
} // namespace bolvexa
