#pragma once
// The tool's one server connection: its settings, the rows it returns, and the observer a window uses to see how long
// the server has not answered.

#include "provisioning/bytes/secret.h"
#include "provisioning/connection/client_library.h"
#include "provisioning/texts/statement.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bolvexa {

// The settings of the tool's server connection. The window keeps them as they stand here: the local server, no user
// and no password of its own (the client library supplies its defaults for the empty host, user and socket), "test"
// as the initial database. The command-line tool may give user, password, host, port and socket.
struct ConnectionSettings {
    std::string host;
    unsigned port = 3306;
    std::string database = "test";
    std::string user;
    WipedString password;
    // Empty: the client library's choice (MYSQL_UNIX_PORT, or its compiled default).
    std::string socket;
    // The statement texts are Windows-1250 bytes; the client library's own default would misread them.
    std::string characterSet = "cp1250";
    // Bounds on waiting for the server, in seconds; the client library's own default is to wait for ever. A local
    // server answers a connect at once. The slowest statement of a run takes well under a second on a legitimate
    // server, and a table held by another session ends a statement after the session's lock wait (10 s), so 30 s
    // without an answer means a stopped server, not a slow one.
    unsigned connectTimeout = 10;
    unsigned readTimeout = 30;
    unsigned writeTimeout = 30;
};

// One row of a result: each value as the server sends it (Windows-1250 bytes for text), nothing for NULL.
using ResultRow = std::vector<std::optional<std::string>>;

// Closes a client-library handle through the loaded library's mysql_close.
struct HandleCloser {
    decltype(&mysql_close) close = nullptr;
    void operator()(MYSQL* handle) const noexcept { close(handle); }
};

// Told, on the thread that uses the connection, when a statement has been sent and when its answer has been read
// (or the wait for it has ended in an error): a window can say how long the server has not answered.
class StatementObserver {
public:
    virtual ~StatementObserver() = default;
    virtual void statementSent() = 0;
    virtual void answerRead() = 0;
    // A statement that takes the office's tables is tried again and again, each try waiting at most a second for a
    // lock, until its bound: from triesBegin to triesEnd the tries count as one statement, and heldTable names the
    // table another session holds once it has been found (Windows-1250 bytes, as the server names it).
    virtual void triesBegin() {}
    virtual void heldTable(const std::string& table) { static_cast<void>(table); }
    virtual void triesEnd() {}
};

// The database connection: at most one open server connection, kept for the whole run of the program once it has
// opened. Statements are sent through it one at a time, each as one text.
class Connection {
public:
    explicit Connection(std::vector<std::string> libraryNames = ClientLibrary::defaultNames());
    explicit Connection(ConnectionSettings settings,
                        std::vector<std::string> libraryNames = ClientLibrary::defaultNames());
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Returns with the connection open and its session set up (the statements of sql::sessionSetup()) or raises
    // DatabaseError; opening an open connection does nothing.
    void open();
    void close() noexcept;
    bool isOpen() const noexcept { return handle_ != nullptr; }
    // Before an action sends its first statement: a connection the server has let go of since the last action
    // (restarted, idle past its wait_timeout) is closed and a new one opened. Never used within a run, so that a
    // run does not go on over a session the user did not start it in.
    void openForAction();
    // The server's id of the open session (0 when closed).
    unsigned long sessionId();
    const ConnectionSettings& settings() const noexcept { return settings_; }
    // Whether the server is Oracle's MySQL rather than MariaDB, as its version string in the handshake says; read
    // once per session, when the connection opens. The two differ in a few statements (see statement_texts.h) and
    // in how a password may be sent. Opens the connection first.
    bool isMySql();
    // Closes the connection and logs in from now on as USER with PASSWORD (bytes as the server checks them; none for
    // an empty one), for every later opening, the one before each action included. The password is kept only in
    // memory, in the connection's settings, and wiped when it is replaced or the connection goes away.
    void useAccount(std::string user, const Secret& password);
    const ClientLibrary& library() const noexcept { return library_; }
    // The observer of the statements sent from now on (none: nullptr); it must outlive its use.
    void setObserver(StatementObserver* observer) noexcept { observer_ = observer; }
    StatementObserver* observer() const noexcept { return observer_; }

    // Sends one statement (its bytes as the text helpers made them; a NUL byte would end it early, as mysql_query
    // reads up to one) and throws its result away; raises DatabaseError when the server rejects it. Opens the
    // connection first when it is closed.
    void execute(const Statement& statement);

    // Sends one statement that returns rows (SHOW, SELECT) and returns all of them; raises DatabaseError when the
    // server rejects it. Opens the connection first when it is closed.
    std::vector<ResultRow> select(const Statement& statement);

    // A single-quoted string literal holding the bytes, escaped for the session's SQL mode as read back after the
    // session was set up: backslash escapes, or under NO_BACKSLASH_ESCAPES doubled quotes alone. Opens the
    // connection first. The literal is wiped when it goes away, as it may hold a password.
    Literal quoteString(std::string_view bytes);

private:
    using Handle = std::unique_ptr<MYSQL, HandleCloser>;

    Handle connect(const ClientApi& api, const char* database, unsigned long clientFlags);
    [[noreturn]] void raiseError(MYSQL* handle, bool connecting, double waitedSeconds);
    // Sends the session set-up statements and reads back the SQL mode they leave, which init_connect may have
    // changed before them.
    void setUpSession();
    void query(const Statement& statement);

    ClientLibrary library_;
    ConnectionSettings settings_;
    Handle handle_;
    bool noBackslashEscapes_ = false;
    bool mySql_ = false;
    StatementObserver* observer_ = nullptr;
};

} // namespace bolvexa
