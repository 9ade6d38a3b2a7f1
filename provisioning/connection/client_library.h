#pragma once
// The client library, loaded at run time from a list of file names, and the C API functions the tool looks up in it.

#include <mysql.h>
#include <string>
#include <vector>

namespace bolvexa {

// The entry points of the MySQL C API that the tool calls, looked up in a client library loaded at run time.
//
// The program needs one more function of the C API: add its pointer here and its look-up to lookUpAll() in
// client_library.cpp. Nothing else changes; a library that lacks a function of the list is passed over like a missing
// one, so a function that only some client libraries have is looked up apart and may stay empty.
struct ClientApi {
    decltype(&mysql_init) init = nullptr;
    decltype(&mysql_options) options = nullptr;
    decltype(&mysql_real_connect) realConnect = nullptr;
    decltype(&mysql_query) query = nullptr;
    decltype(&mysql_errno) errorNumber = nullptr;
    decltype(&mysql_error) errorText = nullptr;
    decltype(&mysql_field_count) fieldCount = nullptr;
    decltype(&mysql_store_result) storeResult = nullptr;
    decltype(&mysql_free_result) freeResult = nullptr;
    decltype(&mysql_num_fields) numFields = nullptr;
    decltype(&mysql_fetch_row) fetchRow = nullptr;
    decltype(&mysql_fetch_lengths) fetchLengths = nullptr;
    decltype(&mysql_close) close = nullptr;
    decltype(&mysql_ping) ping = nullptr;
    decltype(&mysql_thread_id) threadId = nullptr;
    decltype(&mysql_get_server_info) serverInfo = nullptr;
};

// Loads the first client library of a list of file names and keeps it loaded for the rest of the run. This object
// is the one owner of the loaded library.
class ClientLibrary {
public:
    // MariaDB Connector/C first, then the sonames of MySQL's client library.
    static std::vector<std::string> defaultNames();

    explicit ClientLibrary(std::vector<std::string> names = defaultNames());
    ClientLibrary(const ClientLibrary&) = delete;
    ClientLibrary& operator=(const ClientLibrary&) = delete;

    // The entry points; loads the library on the first call. Raises "No dynamic library from the list %s found"
    // when no name of the list loads; the next call tries again.
    const ClientApi& api();

    const std::vector<std::string>& names() const noexcept { return names_; }
    // The file the library was loaded from, with its folder; empty until it has loaded.
    const std::string& loadedFile() const noexcept { return loadedFile_; }
    // The loader's own reasons, one line per name, why the last attempt to load found no usable library.
    const std::string& loadFailures() const noexcept { return loadFailures_; }

private:
    std::vector<std::string> names_;
    ClientApi api_;
    void* handle_ = nullptr; // never closed: once loaded, the library serves the rest of the run
    std::string loadedFile_;
    std::string loadFailures_;
};

} // namespace bolvexa
