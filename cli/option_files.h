#pragma once

#include "provisioning/secret.h"

#include <optional>
#include <string>
#include <vector>

namespace bolvexa::cli {

// The connection settings that MariaDB's client option files may give the command-line tool. The connection's
// character set and initial database are the tool's own and are never taken from a file.
struct OptionFileSettings {
    std::optional<std::string> user;
    std::optional<Secret> password;
    std::optional<std::string> host;
    std::optional<unsigned> port;
    std::optional<std::string> socket;
    // One line each, for standard error: option files that were skipped and why.
    std::vector<std::string> warnings;
};

// The files that MariaDB's own clients read, in their order: /etc/my.cnf, /etc/mysql/my.cnf and ~/.my.cnf.
std::vector<std::string> defaultOptionFiles();

// Reads the groups [client], [client-server] and [client-mariadb] of the files, in order, following !include and
// !includedir (the directory's .cnf files in name order) as MariaDB's clients do; a later value wins. A file that
// does not exist is passed over; one that cannot be read, or is no regular file (a FIFO, a device, a directory), is
// skipped with a warning, and nothing waits on it. A UTF-8 byte-order mark is skipped. Raises std::runtime_error
// for a file in UTF-16 (or holding NUL bytes) and for a line that cannot be read, naming file and line.
OptionFileSettings readOptionFiles(const std::vector<std::string>& files);

// The one file named with --defaults-file, read as above, except that a file that does not exist, cannot be read or
// is no regular file raises std::runtime_error naming it, as it does for MariaDB's clients.
OptionFileSettings readDefaultsFile(const std::string& file);

} // namespace bolvexa::cli
