#pragma once
// The application account's password as the server receives it: its mysql_native_password hash, computed by the tool.

#include "provisioning/bytes/secret.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace bolvexa {

// The SHA-1 digest of the bytes (FIPS 180-4).
std::array<std::uint8_t, 20> sha1(std::string_view bytes);

// The stored form of a password under the server's mysql_native_password plugin: '*' and the upper-case hex of
// SHA1(SHA1(password)), computed over the password's bytes as they are sent (Windows-1250). The account statement
// carries this instead of the password, so that the server's logs and its replicas never see the password itself.
Secret nativePasswordHash(std::string_view passwordBytes);

} // namespace bolvexa
