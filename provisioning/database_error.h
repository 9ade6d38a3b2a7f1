#pragma once

#include <stdexcept>
#include <string>

namespace bolvexa {

// The one kind of failure the provisioning layer raises: a refused connect, a rejected statement or a missing
// client library. The message is UTF-8 and is what the user is shown; the number is the client library's.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const std::string& message, unsigned errorNumber = 0)
        : std::runtime_error(message), errorNumber_(errorNumber) {}

    unsigned errorNumber() const noexcept { return errorNumber_; }

private:
    unsigned errorNumber_;
};

} // namespace bolvexa
