#include "provisioning/secret.h"

#include <cstring>

namespace bolvexa {

void wipe(std::string& text) noexcept {
    // explicit_bzero is not optimised away although the memory is released right after.
    explicit_bzero(text.data(), text.capacity());
    text.clear();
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
