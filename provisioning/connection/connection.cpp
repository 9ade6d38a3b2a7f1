// The server connection on the loaded client library's C API: opening it with the tool's session settings, sending
// statements as the bytes they are, and turning the server's refusals into DatabaseError.

#include "provisioning/connection/connection.h"

#include "provisioning/bytes/windows1250.h"
#include "provisioning/connection/database_error.h"
#include "provisioning/texts/error_message.h"
#include "provisioning/texts/sql_text.h"
#include "provisioning/texts/statement_texts.h"

#include <chrono>
#include <errmsg.h>
#include <mysqld_error.h>

namespace bolvexa {
namespace {

// Leading and trailing blanks and control characters removed.
std::string_view trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// What a client-library error number means for the tool and the person: whether a server answered at all, refused
// the login, went away during a statement, or refused the statement.
ErrorKind errorKindOf(unsigned number, bool connecting) {
    switch (number) {
    case CR_CONNECTION_ERROR: // nothing listens on the socket
    case CR_CONN_HOST_ERROR:  // nothing listens at the host and port
    case CR_UNKNOWN_HOST:
        return connecting ? ErrorKind::noServerAnswered : ErrorKind::connectionLost;
    case CR_SERVER_LOST:
    case CR_SERVER_GONE_ERROR:
        // At the connect: something accepted it and went away before the handshake, not a server that answers.
        return connecting ? ErrorKind::noServerAnswered : ErrorKind::connectionLost;
    case ER_ACCESS_DENIED_ERROR:             // 1045: no such account, or a wrong password
    case ER_ACCESS_DENIED_NO_PASSWORD_ERROR: // 1698: a socket login for another name
    case ER_DBACCESS_DENIED_ERROR:           // 1044: let in, but not into the initial database
    case ER_NOT_SUPPORTED_AUTH_MODE:         // 1251: an authentication the client cannot do
    case ER_PLUGIN_IS_NOT_LOADED:            // 1524: the account's authentication is not loaded on the server
    case CR_AUTH_PLUGIN_CANNOT_LOAD:         // 2059: the client library lacks the account's authentication
        return connecting ? ErrorKind::accessDenied : ErrorKind::serverRefused;
    default:
        return ErrorKind::serverRefused;
    }
}

} // namespace

Connection::Connection(std::vector<std::string> libraryNames) : library_(std::move(libraryNames)) {}

Connection::Connection(ConnectionSettings settings, std::vector<std::string> libraryNames)
    : library_(std::move(libraryNames)), settings_(std::move(settings)) {}

Connection::~Connection() {
    close();
    wipe(settings_.password);
}

void Connection::useAccount(std::string user, const Secret& password) {
    close();
    settings_.user = std::move(user);
    wipe(settings_.password);
    settings_.password.assign(password.view());
}

void Connection::close() noexcept {
    handle_.reset();
    mySql_ = false;
}

void Connection::open() {
    if (isOpen()) {
        return;
    }
    const ClientApi& api = library_.api();
    try {
        handle_ = connect(api, settings_.database.c_str(), CLIENT_CONNECT_WITH_DB);
    } catch (const DatabaseError& error) {
        // Current servers ship without the "test" database; the tool needs no current database of its own. MySQL
        // tells a login without any privilege on it that it may not use it, whether it exists or not.
        if (error.errorNumber() != ER_BAD_DB_ERROR &&
            !(error.errorNumber() == ER_DBACCESS_DENIED_ERROR && settings_.database == ConnectionSettings{}.database)) {
            throw;
        }
        handle_ = connect(api, nullptr, 0);
    }
    // MariaDB names itself in its version ("10.11.6-MariaDB-0+deb12u1"); MySQL's is the bare number ("9.7.4").
    const char* version = api.serverInfo(handle_.get());
    mySql_ = version != nullptr && std::string_view(version).find("MariaDB") == std::string_view::npos;
    try {
        setUpSession();
    } catch (...) {
        close();
        throw;
    }
}

void Connection::setUpSession() {
    for (const std::string_view statement : sql::sessionSetup()) {
        // Only the lock wait's statement names its seconds.
        execute(statement.find(marks::seconds.text) == std::string_view::npos
                    ? statementText(statement)
                    : filledStatement(statement, {{marks::seconds, sql::kLockWaitSeconds}}));
    }
    const std::vector<ResultRow> mode = select(statementText(sql::kSessionSqlMode));
    const std::string modes = "," + mode.at(0).at(0).value_or("") + ",";
    noBackslashEscapes_ = modes.find(",NO_BACKSLASH_ESCAPES,") != std::string::npos;
}

bool Connection::isMySql() {
    open();
    return mySql_;
}

void Connection::openForAction() {
    if (isOpen() && library_.api().ping(handle_.get()) != 0) {
        close();
    }
    open();
}

unsigned long Connection::sessionId() {
    return isOpen() ? library_.api().threadId(handle_.get()) : 0;
}

Connection::Handle Connection::connect(const ClientApi& api, const char* database, unsigned long clientFlags) {
    Handle handle(api.init(nullptr), HandleCloser{api.close});
    if (!handle) {
        throw DatabaseError(ErrorKind::noConnection, {}, false);
    }
    api.options(handle.get(), MYSQL_OPT_CONNECT_TIMEOUT, &settings_.connectTimeout);
    api.options(handle.get(), MYSQL_OPT_READ_TIMEOUT, &settings_.readTimeout);
    api.options(handle.get(), MYSQL_OPT_WRITE_TIMEOUT, &settings_.writeTimeout);
    api.options(handle.get(), MYSQL_SET_CHARSET_NAME, settings_.characterSet.c_str());
    const auto started = std::chrono::steady_clock::now();
    if (api.realConnect(handle.get(), settings_.host.c_str(), settings_.user.c_str(), settings_.password.c_str(),
                        database, settings_.port, settings_.socket.empty() ? nullptr : settings_.socket.c_str(),
                        clientFlags) == nullptr) {
        raiseError(handle.get(), true,
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    return handle;
}

void Connection::raiseError(MYSQL* handle, bool connecting, double waitedSeconds) {
    const ClientApi& api = library_.api();
    const unsigned number = api.errorNumber(handle);
    ErrorValues values;
    values.server = withoutFullStop(fromWindows1250(trimmed(api.errorText(handle))));
    // A wait that ran into its bound is said as such: the client library's own words do not tell it from a crash.
    const unsigned bound = connecting ? settings_.connectTimeout : settings_.readTimeout;
    const bool lost = number == CR_SERVER_LOST || number == CR_SERVER_GONE_ERROR || number == CR_CONNECTION_ERROR ||
                      number == CR_CONN_HOST_ERROR;
    if (lost && bound > 0 && waitedSeconds + 0.5 >= bound) {
        values.number = bound;
        values.flag = connecting;
        throw DatabaseError(ErrorKind::serverSilent, std::move(values), false, number);
    }
    if (connecting && (number == 0 || values.server.empty())) {
        throw DatabaseError(ErrorKind::noConnection, {}, false, number);
    }
    throw DatabaseError(errorKindOf(number, connecting), std::move(values), false, number);
}

void Connection::query(const Statement& statement) {
    open();
    const ClientApi& api = library_.api();
    const auto started = std::chrono::steady_clock::now();
    if (api.query(handle_.get(), statement.bytes().c_str()) != 0) {
        raiseError(handle_.get(), false,
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
}

namespace {

// Tells the observer that a statement went out, and that its wait ended however it ended.
class ObservedStatement {
public:
    explicit ObservedStatement(StatementObserver* observer) : observer_(observer) {
        if (observer_ != nullptr) {
            observer_->statementSent();
        }
    }
    ObservedStatement(const ObservedStatement&) = delete;
    ObservedStatement& operator=(const ObservedStatement&) = delete;
    ~ObservedStatement() {
        if (observer_ != nullptr) {
            observer_->answerRead();
        }
    }

private:
    StatementObserver* observer_;
};

} // namespace

void Connection::execute(const Statement& statement) {
    const ObservedStatement observed(observer_);
    query(statement);
    const ClientApi& api = library_.api();
    if (api.fieldCount(handle_.get()) != 0) {
        api.freeResult(api.storeResult(handle_.get()));
    }
}

std::vector<ResultRow> Connection::select(const Statement& statement) {
    const ObservedStatement observed(observer_);
    query(statement);
    const ClientApi& api = library_.api();
    const auto freeResult = [&api](MYSQL_RES* result) { api.freeResult(result); };
    const std::unique_ptr<MYSQL_RES, decltype(freeResult)> result(api.storeResult(handle_.get()), freeResult);
    if (!result) {
        // No result where the statement has columns means the rows could not be read.
        if (api.fieldCount(handle_.get()) != 0) {
            raiseError(handle_.get(), false, 0);
        }
        return {};
    }
    const unsigned columns = api.numFields(result.get());
    std::vector<ResultRow> rows;
    while (const MYSQL_ROW values = api.fetchRow(result.get())) {
        const unsigned long* lengths = api.fetchLengths(result.get());
        ResultRow& row = rows.emplace_back();
        for (unsigned i = 0; i < columns; ++i) {
            row.push_back(values[i] == nullptr ? std::nullopt
                                               : std::optional<std::string>(std::in_place, values[i], lengths[i]));
        }
    }
    return rows;
}

Literal Connection::quoteString(std::string_view bytes) {
    open();
    // Byte by byte is exact for the connection's character sets (cp1250, and utf8mb4, whose characters beyond ASCII
    // hold no quote or backslash byte); it follows the mode read back rather than the client library's idea of it,
    // which may date from the handshake.
    return quotedLiteral(bytes, noBackslashEscapes_);
}

} // namespace bolvexa
