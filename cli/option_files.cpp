#include "cli/option_files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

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

// What a file is, where it is no regular file.
std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "no regular file";
}

class Reader {
public:
    explicit Reader(OptionFileSettings& settings) : settings_(settings) {}

    void readFile(const std::filesystem::path& path, int depth, bool required = false) {
        if (depth > kMaxIncludeDepth) {
            throw std::runtime_error(path.string() + ": !include nested too deeply");
        }
        std::optional<std::string> content = contentOf(path, required);
        if (!content) {
            return;
        }
        std::string_view text = *content;
        if (text.starts_with("\xEF\xBB\xBF")) {
            text.remove_prefix(3); // a UTF-8 byte-order mark, as editors on Windows write it
        }
        if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") || text.find('\0') != std::string_view::npos) {
            throw std::runtime_error(path.string() +
                                     ": the option file is in UTF-16 (or holds NUL bytes); option files are read as "
                                     "UTF-8 or plain ASCII, so save it so");
        }
        std::istringstream file{std::string(text)};
        wipe(*content);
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
    // The file's bytes; nothing for a file that does not exist (unless required) or is skipped with a warning. Only a
    // regular file is opened, and without waiting, so that a FIFO or a device in its place cannot hold the tool up.
    std::optional<std::string> contentOf(const std::filesystem::path& path, bool required) {
        const auto problem = [&](const std::string& reason) -> std::optional<std::string> {
            if (required) {
                throw std::runtime_error("Cannot read the option file " + path.string() + ": " + reason);
            }
            settings_.warnings.push_back("warning: the option file " + path.string() + " is skipped: " + reason);
            return std::nullopt;
        };
        struct stat status {};
        if (stat(path.c_str(), &status) != 0) {
            if ((errno == ENOENT || errno == ENOTDIR) && !required) {
                return std::nullopt;
            }
            return problem(std::strerror(errno));
        }
        if (!S_ISREG(status.st_mode)) {
            return problem("it is " + kindOf(status.st_mode) + ", not a regular file");
        }
        const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (descriptor < 0) {
            return problem(std::strerror(errno));
        }
        std::string content;
        // Replaced by something else since the look above: only a regular file is read.
        if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
            close(descriptor);
            return problem("it is no regular file");
        }
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(descriptor, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                const int error = errno;
                close(descriptor);
                explicit_bzero(buffer, sizeof buffer);
                wipe(content);
                return problem(std::strerror(error));
            }
            if (got == 0) {
                break;
            }
            content.append(buffer, static_cast<std::size_t>(got));
        }
        close(descriptor);
        explicit_bzero(buffer, sizeof buffer);
        return content;
    }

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

OptionFileSettings readDefaultsFile(const std::string& file) {
    OptionFileSettings settings;
    Reader reader(settings);
    reader.readFile(file, 0, true);
    return settings;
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
