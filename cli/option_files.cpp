// Reads MariaDB's client option files as its own clients do, for the settings the command-line tool connects with.

#include "cli/option_files.h"

#include <algorithm>
#include <cctype>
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

// Past this depth of !include, MariaDB's reader skips the directive with a warning.
constexpr int kMaxIncludeDepth = 10;

// The blanks of MariaDB's reader (latin1's table): the no-break space 0xA0 is one too.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\xA0';
}

std::string_view withoutLeadingBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

std::string_view withoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The line up to a '#' outside quotes: a ' or " opens a quote that the same mark closes, and inside a quote a
// backslash keeps the next mark from closing it. ';' starts a comment only at the start of a line.
std::string_view withoutComment(std::string_view line) {
    char quote = 0;
    bool escaped = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if ((c == '\'' || c == '"') && !escaped) {
            if (quote == 0) {
                quote = c;
            } else if (quote == c) {
                quote = 0;
            }
        }
        if (quote == 0 && c == '#') {
            return line.substr(0, i);
        }
        escaped = quote != 0 && c == '\\' && !escaped;
    }
    return line;
}

// A value as MariaDB's reader takes it: blanks around it dropped; one pair of the same quote mark around it dropped
// (only where it both starts and ends the value); then \n, \t, \r, \b, \s, \", \', \\ replaced, and any other
// backslash kept with the character after it, as is a backslash that ends the value.
std::string valueOf(std::string_view raw) {
    raw = withoutTrailingBlanks(withoutLeadingBlanks(raw));
    if (raw.size() > 1 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
        raw = raw.substr(1, raw.size() - 2);
    }
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            value += raw[i];
            continue;
        }
        switch (const char next = raw[++i]) {
        case 'n':
            value += '\n';
            break;
        case 't':
            value += '\t';
            break;
        case 'r':
            value += '\r';
            break;
        case 'b':
            value += '\b';
            break;
        case 's':
            value += ' ';
            break;
        case '"':
        case '\'':
        case '\\':
            value += next;
            break;
        default:
            value += '\\';
            value += next;
            break;
        }
    }
    return value;
}

// The word after "!include" or "!includedir", as MariaDB's reader cuts it: the line's last character (its newline,
// where it has one) goes, then the blanks before it. So an !include on a last line without a newline loses the last
// character of its file name, as it does for MariaDB's clients.
std::string directiveArgument(std::string_view rest, bool endsWithNewline, const std::string& where,
                              std::string_view keyword) {
    rest = withoutLeadingBlanks(rest);
    if (!endsWithNewline && !rest.empty()) {
        rest.remove_suffix(1);
    }
    rest = withoutTrailingBlanks(rest);
    if (rest.empty()) {
        throw std::runtime_error(where + ": !" + std::string(keyword) + " names no file");
    }
    return std::string(rest);
}

bool isClientGroup(std::string_view group) {
    const auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    return same(group, "client") || same(group, "client-server") || same(group, "client-mariadb");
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
    explicit Reader(std::vector<std::string>& warnings) : warnings_(warnings) {}
    ~Reader() {
        for (auto& option : options_) {
            wipe(option.name);
            if (option.value) {
                wipe(*option.value);
            }
        }
    }

    std::vector<ClientOption>& options() { return options_; }

    void readFile(const std::filesystem::path& path, int depth, bool required = false) {
        std::optional<std::string> content = contentOf(path, required);
        if (!content) {
            return;
        }
        std::string_view text = *content;
        if (text.starts_with("\xEF\xBB\xBF")) {
            text.remove_prefix(3); // a UTF-8 byte-order mark, as editors on Windows write it
        }
        if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") || text.find('\0') != std::string_view::npos) {
            wipe(*content);
            throw std::runtime_error(path.string() +
                                     ": the option file is in UTF-16 (or holds NUL bytes); option files are read as "
                                     "UTF-8 or plain ASCII, so save it so");
        }
        reading_.push_back(identityOf(path));
        bool inGroup = false;
        bool wanted = false;
        int number = 0;
        try {
            while (!text.empty()) {
                ++number;
                const std::size_t newline = text.find('\n');
                const bool endsWithNewline = newline != std::string_view::npos;
                const std::string_view line = withoutLeadingBlanks(text.substr(0, newline));
                text.remove_prefix(endsWithNewline ? newline + 1 : text.size());
                const std::string where = path.string() + ":" + std::to_string(number);
                if (line.empty() || line.front() == '#' || line.front() == ';') {
                    continue;
                }
                if (line.front() == '!') {
                    directive(line.substr(1), endsWithNewline, where, depth);
                    continue;
                }
                if (line.front() == '[') {
                    const std::size_t end = line.find(']');
                    if (end == std::string_view::npos) {
                        throw std::runtime_error(where + ": a group name without ']'");
                    }
                    // Blanks before the name belong to it, as MariaDB's reader has it: "[ client]" is no [client].
                    inGroup = true;
                    wanted = isClientGroup(withoutTrailingBlanks(line.substr(1, end - 1)));
                    continue;
                }
                if (!inGroup) {
                    throw std::runtime_error(where + ": an option before the first [group]");
                }
                if (wanted) {
                    take(line, where);
                }
            }
        } catch (...) {
            wipe(*content);
            throw;
        }
        wipe(*content);
        reading_.pop_back();
    }

private:
    // The file's bytes; nothing for a file that does not exist (unless required) or is skipped with a warning. Only a
    // regular file is opened, and without waiting, so that a FIFO or a device in its place cannot hold the tool up.
    std::optional<std::string> contentOf(const std::filesystem::path& path, bool required) {
        const auto problem = [&](const std::string& reason) -> std::optional<std::string> {
            if (required) {
                throw std::runtime_error("Cannot read the option file " + path.string() + ": " + reason);
            }
            warnings_.push_back("warning: the option file " + path.string() + " is skipped: " + reason);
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
        // Anyone could have written such a file: MariaDB's clients pass it over with a warning, even one named.
        if ((status.st_mode & S_IWOTH) != 0) {
            warnings_.push_back("warning: the option file " + path.string() +
                                " is skipped: anyone may write to it, as MariaDB's clients skip it");
            return std::nullopt;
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

    void directive(std::string_view line, bool endsWithNewline, const std::string& where, int depth) {
        if (depth >= kMaxIncludeDepth) {
            warnings_.push_back("warning: " + where + ": !include nested too deeply; skipped");
            return;
        }
        line = withoutLeadingBlanks(line);
        // The line's newline is a blank too: "!include" alone names nothing, while on a last line without a
        // newline it is no directive at all, as for MariaDB's reader.
        const auto followedByBlank = [&](std::string_view keyword) {
            return line.starts_with(keyword) &&
                   (line.size() > keyword.size() ? isBlank(line[keyword.size()]) : endsWithNewline);
        };
        if (followedByBlank("includedir")) {
            readDirectory(directiveArgument(line.substr(10), endsWithNewline, where, "includedir"), depth + 1, where);
        } else if (followedByBlank("include")) {
            const std::filesystem::path file = directiveArgument(line.substr(7), endsWithNewline, where, "include");
            if (includesItself(file)) {
                warnings_.push_back("warning: " + where + ": " + file.string() +
                                    " is being read already; it is read once");
                return;
            }
            readFile(file, depth + 1);
        }
        // Other directives are passed over, as MariaDB's clients pass them over.
    }

    void readDirectory(const std::filesystem::path& directory, int depth, const std::string& where) {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        std::filesystem::directory_iterator entries(directory, error);
        if (error) {
            throw std::runtime_error(where + ": cannot read the directory " + directory.string() + ": " +
                                     error.message());
        }
        for (const auto& entry : entries) {
            if (entry.path().extension() == ".cnf") {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            if (!includesItself(file)) {
                readFile(file, depth);
            }
        }
    }

    // An option line of a client group: the name before the first '=' of the line without its comment, the value
    // after it; a line without '=' is a switch.
    void take(std::string_view line, const std::string& where) {
        line = withoutComment(line);
        const std::size_t equals = line.find('=');
        ClientOption option;
        option.where = where;
        option.name = std::string(withoutTrailingBlanks(line.substr(0, equals)));
        if (equals != std::string_view::npos) {
            option.value = valueOf(line.substr(equals + 1));
        }
        options_.push_back(std::move(option));
    }

    static std::pair<dev_t, ino_t> identityOf(const std::filesystem::path& path) {
        struct stat status {};
        if (stat(path.c_str(), &status) != 0) {
            return {0, 0};
        }
        return {status.st_dev, status.st_ino};
    }

    // Whether FILE is one of the files being read, which includes it again.
    bool includesItself(const std::filesystem::path& file) const {
        const auto identity = identityOf(file);
        return identity != std::pair<dev_t, ino_t>{0, 0} &&
               std::find(reading_.begin(), reading_.end(), identity) != reading_.end();
    }

    std::vector<std::string>& warnings_;
    std::vector<ClientOption> options_;
    std::vector<std::pair<dev_t, ino_t>> reading_;
};

// The settings the tool takes from the options, as MariaDB's clients take them: a later value wins; '_' and '-' are
// the same in a name; a "loose-" prefix only says that an unknown option is no error.
OptionFileSettings settingsOf(const std::vector<ClientOption>& options, std::vector<std::string> warnings) {
    OptionFileSettings settings;
    settings.warnings = std::move(warnings);
    for (const auto& option : options) {
        std::string key = option.name;
        std::replace(key.begin(), key.end(), '_', '-');
        if (key.starts_with("loose-")) {
            key.erase(0, 6);
        }
        if (!option.value) {
            continue; // a switch; none of them concerns how the tool connects
        }
        const std::string& value = *option.value;
        if (key == "user") {
            settings.user = value;
        } else if (key == "password") {
            settings.password.emplace(std::string(value));
        } else if (key == "host") {
            settings.host = value;
        } else if (key == "socket") {
            settings.socket = value;
        } else if (key == "port") {
            unsigned port = 0;
            const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (failure != std::errc() || end != value.data() + value.size() || port == 0 || port > 65535) {
                throw std::runtime_error(option.where + ": port " + value + " is no port number");
            }
            settings.port = port;
        }
    }
    return settings;
}

} // namespace

std::vector<std::string> defaultOptionFiles() {
    std::vector<std::string> files = {"/etc/my.cnf", "/etc/mysql/my.cnf"};
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        files.push_back(std::string(home) + "/.my.cnf");
    }
    return files;
}

std::vector<ClientOption> clientOptions(const std::string& file, std::vector<std::string>& warnings) {
    Reader reader(warnings);
    reader.readFile(file, 0, true);
    return std::move(reader.options());
}

OptionFileSettings readDefaultsFile(const std::string& file) {
    std::vector<std::string> warnings;
    Reader reader(warnings);
    reader.readFile(file, 0, true);
    return settingsOf(reader.options(), std::move(warnings));
}

OptionFileSettings readOptionFiles(const std::vector<std::string>& files) {
    std::vector<std::string> warnings;
    Reader reader(warnings);
    for (const auto& file : files) {
        reader.readFile(file, 0);
    }
    return settingsOf(reader.options(), std::move(warnings));
}

} // namespace bolvexa::cli
