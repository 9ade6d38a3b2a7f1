#pragma once
// The full stop at the end of an error message: added where the user is shown one, taken off a server's message that
// the tool's own sentences follow.

#include <string>
#include <string_view>

namespace bolvexa {

// An error message (UTF-8) as the user is shown it: a full stop is added when the text ends in a character whose
// code lies above that of the full stop.
std::string withFullStop(std::string_view message);
// A server's message (UTF-8) as the tool's messages carry it, without a full stop of its own at the end: MySQL ends
// some of its messages with one ("Account is locked."), and the tool joins a further sentence after ". ", or adds the
// full stop when it shows the message. An ellipsis stays as it is.
std::string withoutFullStop(std::string_view message);

} // namespace bolvexa
