#pragma once

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace bolvexa::testing {

// One entry of a server's general log: the command (Query, Init DB, Connect, ...) and its argument, whole.
struct LogEntry {
    std::string command;
    std::string argument;
};

// The entries of a general log, in order. Each entry starts a line with its time or with two tabs, then the thread,
// the command and its argument; the argument of a statement of several lines goes on in the lines after it. No line
// of a statement starts that way.
inline std::vector<LogEntry> readGeneralLog(const std::string& path) {
    static const std::regex entry(R"(^(\d{6} [ \d]\d:\d\d:\d\d|\t)\t *\d+ (\w[\w ]*)\t([\s\S]*)$)");
    std::ifstream log(path, std::ios::binary);
    std::vector<LogEntry> entries;
    std::string line;
    while (std::getline(log, line)) {
        std::smatch match;
        if (std::regex_match(line, match, entry)) {
            entries.push_back({match[2], match[3]});
        } else if (!entries.empty()) {
            entries.back().argument += "\n" + line;
        }
    }
    return entries;
}

} // namespace bolvexa::testing
