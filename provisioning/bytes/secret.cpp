// The wiping of a string's bytes, on which every held password relies.

#include "provisioning/bytes/secret.h"

#include <cstring>

namespace bolvexa {

void wipe(std::string& text) noexcept {
    // explicit_bzero is not optimised away although the memory is released right after.
    explicit_bzero(text.data(), text.capacity());
    text.clear();
}

WipedString& WipedString::operator=(const WipedString& other) {
    if (this != &other) {
        wipe(*this);
        std::string::operator=(other);
    }
    return *this;
}

WipedString& WipedString::operator=(WipedString&& other) noexcept {
    if (this != &other) {
        // The old bytes may be handed over to other, which is wiped after.
        wipe(*this);
        std::string::operator=(std::move(other));
        wipe(other);
    }
    return *this;
}

WipedString& WipedString::operator=(std::string_view bytes) {
    wipe(*this);
    assign(bytes);
    return *this;
}

Secret& Secret::operator=(Secret&& other) noexcept {
    if (this != &other) {
        wipe(bytes_);
        bytes_ = std::move(other.bytes_);
        wipe(other.bytes_);
    }
    return *this;
}

} // namespace bolvexa
