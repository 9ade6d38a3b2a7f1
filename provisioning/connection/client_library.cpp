// The loading of the client library and the look-up of every C API function the tool calls; a library that lacks one
// is passed over.

#include "provisioning/connection/client_library.h"

#include "provisioning/connection/database_error.h"
#include "provisioning/texts/sql_text.h"

#include <dlfcn.h>
#include <link.h>

namespace bolvexa {
namespace {

// The cast takes its type from the field, so the compiler cannot tell whether name and entry
// belong together; a wrong pair would show only when called.
template <typename Function> bool lookUp(void* library, const char* name, Function& entry) {
    entry = reinterpret_cast<Function>(dlsym(library, name));
    return entry != nullptr;
}

// Stops at the first missing name and leaves the later fields null, so api is complete only when
// this returns true.
bool lookUpAll(void* library, ClientApi& api) {
    return lookUp(library, "mysql_init", api.init) && lookUp(library, "mysql_options", api.options) &&
           lookUp(library, "mysql_real_connect", api.realConnect) && lookUp(library, "mysql_query", api.query) &&
           lookUp(library, "mysql_errno", api.errorNumber) && lookUp(library, "mysql_error", api.errorText) &&
           lookUp(library, "mysql_field_count", api.fieldCount) &&
           lookUp(library, "mysql_store_result", api.storeResult) &&
           lookUp(library, "mysql_free_result", api.freeResult) && lookUp(library, "mysql_num_fields", api.numFields) &&
           lookUp(library, "mysql_fetch_row", api.fetchRow) &&
           lookUp(library, "mysql_fetch_lengths", api.fetchLengths) && lookUp(library, "mysql_close", api.close) &&
           lookUp(library, "mysql_ping", api.ping) && lookUp(library, "mysql_thread_id", api.threadId) &&
           lookUp(library, "mysql_get_server_info", api.serverInfo);
}

} // namespace

std::vector<std::string> ClientLibrary::defaultNames() {
    return {"libmariadb.so.3", "libmysqlclient.so.24", "libmysqlclient.so.21"};
}

ClientLibrary::ClientLibrary(std::vector<std::string> names) : names_(std::move(names)) {}

const ClientApi& ClientLibrary::api() {
    if (handle_ != nullptr) {
        return api_;
    }
    loadFailures_.clear();
    for (const auto& name : names_) {
        // RTLD_NOW resolves the library's undefined functions here, so one that lacks something
        // fails now, while the next name can still be tried, and not during a later call.
        void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            // dlerror() forgets its message once read, so it is called once and the pointer kept;
            // it may be null.
            const char* reason = dlerror();
            loadFailures_ += (reason != nullptr ? std::string(reason) : name + ": cannot be loaded") + '\n';
            continue;
        }
        // Filled apart from api_, so the pointers of a rejected library, dangling after dlclose,
        // never get there.
        ClientApi api;
        if (!lookUpAll(library, api)) {
            loadFailures_ += name + ": not a MySQL client library (a function of the C API is missing)\n";
            dlclose(library);
            continue;
        }
        const link_map* map = nullptr;
        // The loader knows the full path; the listed name stands in when it cannot be asked.
        loadedFile_ = dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr ? map->l_name : name;
        api_ = api;
        // Set last, since a non-null handle_ is what makes later calls return api_ at once.
        handle_ = library;
        return api_;
    }
    ErrorValues values;
    values.items = names_;
    throw DatabaseError(ErrorKind::clientLibraryMissing, std::move(values), false);
}

} // namespace bolvexa
