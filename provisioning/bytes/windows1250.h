#pragma once
// The conversion between the UTF-8 of the sources and the user interface and the Windows-1250 bytes of the server.

#include <optional>
#include <string>
#include <string_view>

namespace bolvexa {

// Every statement text goes to the server as Windows-1250 bytes; the sources and the user interface speak UTF-8.

// The Windows-1250 bytes of a UTF-8 text, or nothing when the text is not valid UTF-8 or holds a character that
// Windows-1250 cannot encode.
std::optional<std::string> toWindows1250(std::string_view utf8);

// The UTF-8 text of Windows-1250 bytes; the five bytes the code page leaves unassigned become U+FFFD.
std::string fromWindows1250(std::string_view bytes);

} // namespace bolvexa
