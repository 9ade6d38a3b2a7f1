#include "cli/option_files.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace bolvexa::cli {
namespace {

constexpr int kMaxIncludeDepth = 10;

std::string_view trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A value as the option files write it: quoted with ' or " (escapes \n, \t, \\, \s, \", \' inside), or bare up to a
// comment that a blank introduces.
std::string valueOf(std::string_view raw, const std::string& where) {
    raw = trimmed(raw);
    if (!raw.empty() && (raw.front() == '"' || raw.front() == '\'')) {
        const char quote = raw.front();
        std::string value;
        for (std::size_t i = 1; i < raw.size(); ++i) {
            const char c = raw[i];
            if (c == quote) {
                const std::string_view rest = trimmed(raw.substr(i + 1));
                if (!rest.empty() && rest.front() != '#' && rest.front() != ';') {
                    throw std::runtime_error(where + ": text after a quoted value");
                }
                return value;
            }
            if (c == '\\' && i + 1 < raw.size()) {
                const char next = raw[++i];
                value += next == 'n' ? '\n' : next == 't' ? '\t' : next == 's' ? ' ' : next;
                continue;
            }
            value += c;
        }
        throw std::runtime_error(where + ": a quoted value is not closed");
    }
    for (std::size_t i = 1; i < raw.size(); ++i) {
        if ((raw[i] == '#' || raw[i] == ';') && (raw[i - 1] == ' ' || raw[i - 1] == '\t')) {
            raw = trimmed(raw.substr(0, i));
            break;
        }
    }
    return std::string(raw);
}

class Reader {
public:
    explicit Reader(OptionFileSettings& settings) : settings_(settings) {}

    void readFile(const std::filesystem::path& path, int depth) {
        if (depth > kMaxIncludeDepth) {
            throw std::runtime_error(path.string() + ": !include nested too deeply");
        }
        std::ifstream file(path);
        if (!file) {
            return;
        }
        bool wanted = false;
        std::string line;
        for (int number = 1; std::getline(file, line); ++number) {
            const std::string where = path.string() + ":" + std::to_string(number);
            const std::string_view text = trimmed(line);
            if (text.empty() || text.front() == '#' || text.front() == ';') {
                continue;
            }
            if (text.starts_with("!includedir")) {
                readDirectory(std::string(trimmed(text.substr(11))), depth + 1);
                continue;
            }
            if (text.starts_with("!include")) {
                readFile(std::string(trimmed(text.substr(8))), depth + 1);
                continue;
            }
            if (text.front() == '[') {
                const std::size_t end = text.find(']');
                if (end == std::string_view::npos) {
                    throw std::runtime_error(where + ": a group name without ']'");
                }
                const std::string_view group = trimmed(text.substr(1, end - 1));
                wanted = group == "client" || group == "client-server" || group == "client-mariadb";
                continue;
            }
            if (wanted) {
                take(text, where);
            }
        }
    }

private:
    void readDirectory(const std::filesystem::path& directory, int depth) {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
            if (entry.path().extension() == ".cnf") {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            readFile(file, depth);
        }
    }

    void take(std::string_view text, const std::string& where) {
        const std::size_t equals = text.find('=');
        std::string key(trimmed(text.substr(0, equals)));
        std::replace(key.begin(), key.end(), '_', '-');
        if (equals == std::string_view::npos) {
            return; // a switch; none of them concerns how the tool connects
        }
        std::string value = valueOf(text.substr(equals + 1), where);
        if (key == "user") {
            settings_.user = std::move(value);
        } else if (key == "password") {
            settings_.password.emplace(std::move(value));
        } else if (key == "host") {
            settings_.host = std::move(value);
        } else if (key == "socket") {
            settings_.socket = std::move(value);
        } else if (key == "port") {
            unsigned port = 0;
            const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (failure != std::errc() || end != value.data() + value.size() || port == 0 || port > 65535) {
                throw std::runtime_error(where + ": port " + value + " is no port number");
            }
            settings_.port = port;
        }
        wipe(value);
    }

    OptionFileSettings& settings_;
};

} // namespace

std::vector<std::string> defaultOptionFiles() {
    std::vector<std::string> files = {"/etc/my.cnf", "/etc/mysql/my.cnf"};
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        files.push_back(std::string(home) + "/.my.cnf");
    }
    return files;
}

OptionFileSettings readOptionFiles(const std::vector<std::string>& files) {
    OptionFileSettings settings;
    Reader reader(settings);
    for (const auto& file : files) {
        reader.readFile(file, 0);
    }
    return settings;
}

} // namespace bolvexa::cli
