// The command-line tool's reading of MariaDB's client option files: which files, which groups, and the connection
// settings they give.
#pragma once

#include "provisioning/bytes/secret.h"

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

// One option of a client group, as MariaDB's clients take it from the file: the name and the value (none for a
// switch), and where it stands (file:line).
struct ClientOption {
    std::string name;
    std::optional<std::string> value;
    std::string where;
};

// The files that MariaDB's own clients read, in their order: /etc/my.cnf, /etc/mysql/my.cnf and ~/.my.cnf.
std::vector<std::string> defaultOptionFiles();

// Reads the groups [client], [client-server] and [client-mariadb] (in any case) of the files, in order, as MariaDB's
// clients read them: comments ('#' anywhere outside quotes, ';' at a line's start), quotes and escapes, !include and
// !includedir (the directory's .cnf files in name order; a file that includes itself is read once); a later value
// wins, and "loose-" before a name changes nothing. A file that does not exist is passed over; one that cannot be
// read, anyone may write to, or is no regular file (a FIFO, a device, a directory), is skipped with a warning, and
// nothing waits on it. A UTF-8 byte-order mark is skipped. Raises std::runtime_error where MariaDB's clients stop (an
// option before any group, a group without ']', an !include that names nothing, an !includedir that cannot be read),
// for a file in UTF-16 (or holding NUL bytes) and for a port that is no number, naming file and line.
OptionFileSettings readOptionFiles(const std::vector<std::string>& files);

// The one file named with --defaults-file, read as above, except that a file that does not exist, cannot be read or
// is no regular file raises std::runtime_error naming it, as it does for MariaDB's clients.
OptionFileSettings readDefaultsFile(const std::string& file);

// The options of the client groups that FILE (read as by readDefaultsFile) and what it includes give, in their order:
// what "my_print_defaults --defaults-file=FILE client client-server client-mariadb" prints.
std::vector<ClientOption> clientOptions(const std::string& file, std::vector<std::string>& warnings);

} // namespace bolvexa::cli
