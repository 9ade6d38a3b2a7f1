#pragma once

#include "client_library.h"
#include "secret.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bolvexa {

// The fixed settings of the tool's one server connection: the local server, no user and no password of its own
// (the client library supplies its defaults for the empty host and user), "test" as the initial database.
struct ConnectionSettings {
    std::string host;
    unsigned port = 3306;
    std::string database = "test";
    std::string user;
    std::string password;
    // The statement texts are Windows-1250 bytes; the client library's own default would misread them.
    std::string characterSet = "cp1250";
};

// One row of a result: each value as the server sends it (Windows-1250 bytes for text), nothing for NULL.
using ResultRow = std::vector<std::optional<std::string>>;

// Closes a client-library handle through the loaded library's mysql_close.
struct HandleCloser {
    decltype(&mysql_close) close = nullptr;
    void operator()(MYSQL* handle) const noexcept { close(handle); }
};

// The database connection (the main window's ZC0): at most one open server connection, kept for the whole run of
// the program once it has opened.
class Connection {
public:
    explicit Connection(std::vector<std::string> libraryNames = ClientLibrary::defaultNames());
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Returns with the connection open or raises DatabaseError; opening an open connection does nothing.
    void open();
    void close() noexcept;
    bool isOpen() const noexcept { return handle_ != nullptr; }
    const ConnectionSettings& settings() const noexcept { return settings_; }

    // Sends one statement text (Windows-1250 bytes; a NUL byte would end it early, as mysql_query reads up to one)
    // and throws its result away; raises DatabaseError when the server rejects it. Opens the connection first when
    // it is closed.
    void execute(const std::string& text);

    // Sends one statement text that returns rows (SHOW, SELECT) and returns all of them; raises DatabaseError when
    // the server rejects it. Opens the connection first when it is closed.
    std::vector<ResultRow> select(const std::string& text);

    // A single-quoted string literal holding the bytes, escaped by the client library for the open connection and
    // the server's current quoting rules. Opens the connection first.
    Secret quoteString(std::string_view bytes);

private:
    using Handle = std::unique_ptr<MYSQL, HandleCloser>;

    Handle connect(const ClientApi& api, const char* database, unsigned long clientFlags);
    [[noreturn]] void raiseError(MYSQL* handle, bool connecting);

    ClientLibrary library_;
    ConnectionSettings settings_;
    Handle handle_;
};

// The statement object (the main window's ZQ0): the lines of one statement text, sent through its connection.
class Query {
public:
    explicit Query(Connection& connection) : connection_(connection) {}
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query() { clear(); }

    // The object is never opened for reading and so never holds a result: closing has nothing to end.
    void close() noexcept {}
    // Removes all lines; their bytes are wiped, since a line may hold the account password.
    void clear() noexcept;
    void addLine(std::string_view line) { lines_.emplace_back(line); }
    // Sends the lines, each followed by CR LF, as one statement; opens the connection first when it is closed.
    void execute();

    const std::vector<std::string>& lines() const noexcept { return lines_; }

private:
    Connection& connection_;
    std::vector<std::string> lines_;
};

} // namespace bolvexa
