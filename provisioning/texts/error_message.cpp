// The full stop at the end of error messages, added or taken off.

#include "provisioning/texts/error_message.h"

namespace bolvexa {

std::string withFullStop(std::string_view message) {
    std::string shown(message);
    // Every byte of a multi-byte UTF-8 character lies above '.', so its last byte decides as its code would.
    if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') {
        shown += '.';
    }
    return shown;
}

std::string withoutFullStop(std::string_view message) {
    if (message.ends_with('.') && !message.ends_with("..")) {
        message.remove_suffix(1);
    }
    return std::string(message);
}

} // namespace bolvexa
