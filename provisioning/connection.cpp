/*
 * Keeps one MySQL session through a client library loaded at run time and sends statement texts
 * over it. execute, select and quoteString call open first, so the connection comes up on first
 * use, with its session set up before the caller's statement goes out. The set-up reads the
 * server's SQL mode back into noBackslashEscapes_, which quoteString follows. A refused connect or
 * statement ends in raiseError, which turns the handle's error number and Windows-1250 text into a
 * DatabaseError.
 */
#include "provisioning/connection.h"

#include "provisioning/database_error.h"
#include "provisioning/statement_texts.h"
#include "provisioning/windows1250.h"

#include <mysqld_error.h>

namespace bolvexa {
namespace {

// Leading and trailing blanks and control characters removed.
std::string_view trimmed(std::string_view text) {
    // Compared as unsigned: where char is signed, bytes from 0x80 up would be negative, and
    // letters such as 0x8A would be trimmed too.
    const auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

Connection::Connection(std::vector<std::string> libraryNames) : library_(std::move(libraryNames)) {}

Connection::~Connection() {
    close();
}

void Connection::close() noexcept {
    handle_.reset();
}

void Connection::open() {
    if (isOpen()) {
        return;
    }
    const ClientApi& api = library_.api();
    try {
        handle_ = connect(api, settings_.database.c_str(), CLIENT_CONNECT_WITH_DB);
    } catch (const DatabaseError& error) {
        // Current servers ship without the "test" database; the tool needs no current database of its own.
        if (error.errorNumber() != ER_BAD_DB_ERROR) {
            throw;
        }
        handle_ = connect(api, nullptr, 0);
    }
    try {
        // handle_ is already set here, so the open() inside execute and select returns at once
        // instead of recursing.
        setUpSession();
    } catch (...) {
        // A session left half set up would count as open, and the next open() would skip the
        // set-up.
        close();
        throw;
    }
}

void Connection::setUpSession() {
    for (const std::string_view statement : sql::sessionSetup()) {
        execute(std::string(statement));
    }
    const std::vector<ResultRow> mode = select(std::string(sql::kSessionSqlMode));
    // The added commas let the search match whole names, also at either end of the list:
    // "ANSI_QUOTES,NO_BACKSLASH_ESCAPES" is searched as ",ANSI_QUOTES,NO_BACKSLASH_ESCAPES,". A
    // NULL mode counts as empty, while a result without rows makes at() throw.
    const std::string modes = "," + mode.at(0).at(0).value_or("") + ",";
    noBackslashEscapes_ = modes.find(",NO_BACKSLASH_ESCAPES,") != std::string::npos;
}

Connection::Handle Connection::connect(const ClientApi& api, const char* database, unsigned long clientFlags) {
    Handle handle(api.init(nullptr), HandleCloser{api.close});
    if (!handle) {
        throw DatabaseError("Can not connect to SQL server");
    }
    const unsigned int noTimeout = 0;
    api.options(handle.get(), MYSQL_OPT_CONNECT_TIMEOUT, &noTimeout);
    api.options(handle.get(), MYSQL_SET_CHARSET_NAME, settings_.characterSet.c_str());
    if (api.realConnect(handle.get(), settings_.host.c_str(), settings_.user.c_str(), settings_.password.c_str(),
                        database, settings_.port, nullptr, clientFlags) == nullptr) {
        raiseError(handle.get(), true);
    }
    return handle;
}

void Connection::raiseError(MYSQL* handle, bool connecting) {
    const ClientApi& api = library_.api();
    const unsigned number = api.errorNumber(handle);
    // A view into memory the handle owns, so the message is built before the throw leaves
    // connect() and closes a handle that failed to connect.
    const std::string_view text = trimmed(api.errorText(handle));
    if (connecting && (number == 0 || text.empty())) {
        throw DatabaseError("Can not connect to SQL server", number);
    }
    throw DatabaseError("SQL Error: " + fromWindows1250(text), number);
}

void Connection::execute(const std::string& text) {
    open();
    const ClientApi& api = library_.api();
    if (api.query(handle_.get(), text.c_str()) != 0) {
        raiseError(handle_.get(), false);
    }
    // A statement with columns has a result waiting. It must be fetched and freed, or the client
    // library refuses the next statement as out of sync.
    if (api.fieldCount(handle_.get()) != 0) {
        api.freeResult(api.storeResult(handle_.get()));
    }
}

std::vector<ResultRow> Connection::select(const std::string& text) {
    open();
    const ClientApi& api = library_.api();
    if (api.query(handle_.get(), text.c_str()) != 0) {
        raiseError(handle_.get(), false);
    }
    const auto freeResult = [&api](MYSQL_RES* result) { api.freeResult(result); };
    const std::unique_ptr<MYSQL_RES, decltype(freeResult)> result(api.storeResult(handle_.get()), freeResult);
    if (!result) {
        // No result where the statement has columns means the rows could not be read.
        if (api.fieldCount(handle_.get()) != 0) {
            raiseError(handle_.get(), false);
        }
        return {};
    }
    const unsigned columns = api.numFields(result.get());
    std::vector<ResultRow> rows;
    while (const MYSQL_ROW values = api.fetchRow(result.get())) {
        // The lengths belong to the row just fetched, so they are asked for anew each time. They
        // keep values that contain NUL bytes whole.
        const unsigned long* lengths = api.fetchLengths(result.get());
        ResultRow& row = rows.emplace_back();
        for (unsigned i = 0; i < columns; ++i) {
            row.push_back(values[i] == nullptr ? std::nullopt
                                               : std::optional<std::string>(std::in_place, values[i], lengths[i]));
        }
    }
    return rows;
}

Secret Connection::quoteString(std::string_view bytes) {
    open();
    // The connection's character set is single-byte (cp1250), so escaping byte by byte is exact; it follows the mode
    // read back rather than the client library's idea of it, which may date from the handshake.
    std::string literal;
    // Room for the worst case, every byte escaped plus two quotes: 3 bytes need at most 8. The
    // literal may hold a password, and growing would leave an unwiped copy in freed memory.
    literal.reserve(2 * bytes.size() + 2);
    literal += '\'';
    for (const char byte : bytes) {
        // In this mode a backslash is an ordinary character, so the quote is doubled instead: it's
        // becomes 'it''s', where the switch below writes 'it\'s'.
        if (noBackslashEscapes_) {
            if (byte == '\'') {
                literal += '\'';
            }
            literal += byte;
            continue;
        }
        switch (byte) {
        case '\0':
            literal += "\\0";
            break;
        case '\n':
            literal += "\\n";
            break;
        case '\r':
            literal += "\\r";
            break;
        case '\x1a':
            literal += "\\Z";
            break;
        case '\\':
        case '\'':
        case '"':
            literal += '\\';
            literal += byte;
            break;
        default:
            literal += byte;
        }
    }
    literal += '\'';
    return Secret(std::move(literal));
}

} // namespace bolvexa
