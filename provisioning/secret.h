#pragma once

#include <string>
#include <string_view>

namespace bolvexa {

// Overwrites the string's bytes before it lets go of them, so that a password does not linger in freed memory.
void wipe(std::string& text) noexcept;

// A byte string that holds a password or a text containing one. It cannot be copied, and it wipes itself when it
// goes away.
class Secret {
public:
    Secret() = default;
    explicit Secret(std::string bytes) noexcept : bytes_(std::move(bytes)) {}
    Secret(Secret&& other) noexcept : bytes_(std::move(other.bytes_)) { wipe(other.bytes_); }
    Secret& operator=(Secret&& other) noexcept;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    ~Secret() { wipe(bytes_); }

    std::string_view view() const noexcept { return bytes_; }
    // NUL-terminated, for the C API.
    const std::string& bytes() const noexcept { return bytes_; }
    bool empty() const noexcept { return bytes_.empty(); }

private:
    std::string bytes_;
};

} // namespace bolvexa
