// The check of a password typed twice for the application account: not empty, the same both times, and printable in
// Windows-1250.

#include "provisioning/bytes/password_rule.h"

#include "provisioning/bytes/windows1250.h"

#include <algorithm>

namespace bolvexa {
namespace {

bool printable(std::string_view windows1250) {
    // Control characters cannot be typed sensibly, and a NUL byte would cut the statement short.
    return std::none_of(windows1250.begin(), windows1250.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

} // namespace

CheckedPassword checkPassword(std::string_view utf8, std::string_view repeatedUtf8) {
    if (utf8.empty()) {
        return {PasswordProblem::empty, Secret()};
    }
    if (utf8 != repeatedUtf8) {
        return {PasswordProblem::mismatch, Secret()};
    }
    std::optional<std::string> encoded = toWindows1250(utf8);
    if (!encoded) {
        return {PasswordProblem::unusableCharacter, Secret()};
    }
    Secret password(std::move(*encoded));
    wipe(*encoded); // what the move left behind
    if (!printable(password.view())) {
        return {PasswordProblem::unusableCharacter, Secret()};
    }
    return {PasswordProblem::none, std::move(password)};
}

} // namespace bolvexa
