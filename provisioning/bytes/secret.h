#pragma once
// Passwords held in memory: strings that are wiped before they let go of their bytes.

#include <string>
#include <string_view>

namespace bolvexa {

// Overwrites the string's bytes before it lets go of them, so that a password does not linger in freed memory.
void wipe(std::string& text) noexcept;

// A password held in settings that are copied and moved about (the connection's): every copy wipes its bytes when it
// goes away, is assigned over or is moved from. It is a std::string for the code that reads it and for wipe();
// std::string's own assign and append may let go of a buffer unwiped, so wipe it before changing it through them.
class WipedString : public std::string {
public:
    WipedString() = default;
    WipedString(const WipedString&) = default;
    WipedString(WipedString&& other) noexcept : std::string(std::move(other)) { wipe(other); }
    WipedString& operator=(const WipedString& other);
    WipedString& operator=(WipedString&& other) noexcept;
    WipedString& operator=(std::string_view bytes);
    ~WipedString() { wipe(*this); }
};

// A byte string that holds a password or a text containing one. It cannot be copied, and it wipes itself when it
// goes away.
class Secret {
public:
    Secret() = default;
    // Takes the bytes and wipes what the move leaves in the string (a short one keeps its bytes inside it).
    explicit Secret(std::string&& bytes) noexcept : bytes_(std::move(bytes)) { wipe(bytes); }
    explicit Secret(const std::string& bytes) : bytes_(bytes) {}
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
