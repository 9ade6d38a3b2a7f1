#pragma once

#include <string>
#include <string_view>

namespace bolvexa {

// An error message (UTF-8) as the user is shown it: a full stop is added when the text ends in a character whose
// code lies above that of the full stop.
std::string withFullStop(std::string_view message);

} // namespace bolvexa
