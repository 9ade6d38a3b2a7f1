#pragma once
// The application account's password as the server receives it: its stored form under the server's authentication
// plugin, computed by the tool (mysql_native_password on MariaDB, caching_sha2_password on MySQL).

#include "provisioning/bytes/secret.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bolvexa {

// The SHA-1 digest of the bytes (FIPS 180-4), from libcrypto.
std::array<std::uint8_t, 20> sha1(std::string_view bytes);

// The stored form of a password under the server's mysql_native_password plugin: '*' and the upper-case hex of
// SHA1(SHA1(password)), computed over the password's bytes as they are sent (Windows-1250). The account statement
// carries this instead of the password, so that the server's logs and its replicas never see the password itself.
Secret nativePasswordHash(std::string_view passwordBytes);

// SHA-256-crypt, the "$5$" algorithm of crypt(3) (Ulrich Drepper's), run over the password with the salt and the given
// number of rounds: its 43 characters in crypt's own base-64. The salt is taken whole: crypt's "$5$" form cuts it to
// 16 bytes before, caching_sha2_password keeps 20.
Secret sha256Crypt(std::string_view passwordBytes, std::string_view salt, unsigned rounds);

// caching_sha2_password's bounds on its digest rounds, and the rounds of a server without the setting
// caching_sha2_password_digest_rounds.
inline constexpr unsigned kSha2DefaultRounds = 5000;
inline constexpr unsigned kSha2MostRounds = 0xFFF * 1000;
// The length of caching_sha2_password's salt.
inline constexpr std::size_t kSha2SaltLength = 20;

// The rounds caching_sha2_password digests with under the setting caching_sha2_password_digest_rounds: whole
// thousands (its stored form counts thousands), within its bounds.
unsigned cachingSha2Rounds(unsigned long long setting);

// A salt as caching_sha2_password makes its own: kSha2SaltLength random bytes from libcrypto's generator, each kept
// to printable ASCII, and never '$' (which ends the salt in the stored form), a quote or a backslash, so that the
// stored form travels as an ordinary string literal in any SQL mode.
std::string cachingSha2Salt();

// The stored form of a password under MySQL's caching_sha2_password in its CRYPT5 format: "$A$", the rounds in
// thousands as three hex digits ("005"), '$', the 20-byte salt and sha256Crypt of the password's bytes (Windows-1250)
// with that salt and those rounds. The account statement carries this instead of the password, so that the server's
// logs, raw or not, and its replicas never see the password itself. rounds are whole thousands (cachingSha2Rounds).
Secret cachingSha2PasswordHash(std::string_view passwordBytes, std::string_view salt, unsigned rounds);
// The same with a fresh salt (cachingSha2Salt).
Secret cachingSha2PasswordHash(std::string_view passwordBytes, unsigned rounds);

} // namespace bolvexa
