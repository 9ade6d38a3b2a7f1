#pragma once
// A server's general log read back, so that the tests see what each session sent.

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace bolvexa::testing {

// One entry of a server's general log: the command (Query, Init DB, Connect, ...) and its argument, whole.
struct LogEntry {
    std::string command;
    std::string argument;
    // The session's number, with the count of server starts before it: numbers start again after a restart.
    std::string thread;
};

// The entries of a general log, in order. Each entry starts a line with its time or with two tabs (MariaDB), or with
// its time in ISO 8601 (MySQL), then the thread, the command and its argument; the argument of a statement of several
// lines goes on in the lines after it. No line of a statement starts that way.
inline std::vector<LogEntry> readGeneralLog(const std::string& path) {
    static const std::regex entry(
        R"(^(?:\d{6} [ \d]\d:\d\d:\d\d\t|\t\t|\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(?:\.\d+)?(?:Z|[+-]\d\d:\d\d)\t) *(\d+) )"
        R"((\w[\w ]*)\t([\s\S]*)$)");
    std::ifstream log(path, std::ios::binary);
    std::vector<LogEntry> entries;
    std::string line;
    unsigned starts = 0;
    while (std::getline(log, line)) {
        std::smatch match;
        if (line.find(", Version: ") != std::string::npos && line.ends_with("started with:")) {
            ++starts;
        }
        if (std::regex_match(line, match, entry)) {
            entries.push_back({match[2], match[3], std::to_string(starts) + ":" + match[1].str()});
        } else if (!entries.empty()) {
            entries.back().argument += "\n" + line;
        }
    }
    return entries;
}

} // namespace bolvexa::testing
