// The tables a check compares with, made as the create run makes them: temporary tables on MariaDB, a database of
// the tool's own on MySQL.

#include "provisioning/move/reference_database.h"

#include "provisioning/connection/database_error.h"
#include "provisioning/guards/short_lock_waits.h"
#include "provisioning/guards/wait_reports.h"
#include "provisioning/move/side_databases.h"
#include "provisioning/texts/sql_text.h"
#include "provisioning/texts/statement_texts.h"

#include <mysqld_error.h>

namespace bolvexa {

namespace {

// Whether the server refused a statement because the login lacks a privilege for it.
bool lacksPrivilege(const DatabaseError& error) {
    return error.errorNumber() == ER_DBACCESS_DENIED_ERROR || error.errorNumber() == ER_TABLEACCESS_DENIED_ERROR ||
           error.errorNumber() == ER_SPECIFIC_ACCESS_DENIED_ERROR;
}

} // namespace

ReferenceTables::ReferenceTables(Connection& connection) : connection_(connection) {
    if (!connection_.isMySql()) {
        return;
    }
    // A login that may only read bolvexa and make temporary tables there (a check's own, for verify) cannot make the
    // database: its check compares with temporary tables, as on MariaDB.
    try {
        // Making a database waits for a backup lock or a global read lock up to the session's lock wait, with no
        // watch over it: one held now is said as the backup lock it is. Where the performance schema does not show
        // metadata locks, it cannot be seen before: a database of a new name waits for nothing else, so a wait that
        // runs out is said as the backup lock too.
        const bool locksShown = metadataLocksShown(connection_);
        if (locksShown &&
            connection_.select(statementText(sql::kMySqlBackupLockHeld)).at(0).at(0).value_or("0") != "0") {
            throw backupLockError(connection_);
        }
        const std::string name = freeSideName(connection_, kBuildPrefix);
        try {
            connection_.execute(filledStatement(sql::kCreateSideDatabase, {{marks::database, quotedIdentifier(name)}}));
        } catch (const DatabaseError& error) {
            if (!locksShown && error.errorNumber() == ER_LOCK_WAIT_TIMEOUT) {
                throw backupLockError(connection_);
            }
            throw;
        }
        database_ = name;
    } catch (const DatabaseError& error) {
        if (!lacksPrivilege(error)) {
            throw;
        }
        temporaryOnMySql_ = true;
        return;
    }
    // Marked, one left behind by a tool that was stopped is removed by the clean-up of a later run; where the mark
    // cannot be written, the database goes again at once.
    try {
        for (const auto& statement : referenceMarkStatements(database_)) {
            connection_.execute(statement);
        }
    } catch (const DatabaseError&) {
        dropDatabase();
        throw;
    }
}

ReferenceTables::~ReferenceTables() {
    dropDatabase();
}

void ReferenceTables::dropDatabase() noexcept {
    if (database_.empty()) {
        return;
    }
    try {
        connection_.execute(filledStatement(sql::kDropSideDatabase, {{marks::database, quotedIdentifier(database_)}}));
    } catch (const std::exception&) {
        // Left behind, it holds only catalogue tables and its mark: the next create run removes it.
    }
    database_.clear();
}

Identifier ReferenceTables::name(const std::string& table, const std::string& temporaryName,
                                 const std::string& temporaryDatabase) const {
    if (stored()) {
        return qualified(quotedIdentifier(database_), quotedIdentifier(table));
    }
    return temporaryDatabase.empty() ? quotedIdentifier(temporaryName)
                                     : qualified(quotedIdentifier(temporaryDatabase), quotedIdentifier(temporaryName));
}

Statement ReferenceTables::forReference(std::string_view text, const std::string& table,
                                        const std::string& temporaryName, bool definition,
                                        const std::string& temporaryDatabase) const {
    return statementText(
        forOtherTable(text, table, name(table, temporaryName, temporaryDatabase), definition && !stored()));
}

std::string ReferenceTables::comparableExtra(const std::optional<std::string>& extra) const {
    std::string shown = extra.value_or("");
    if (!temporaryOnMySql_) {
        return shown;
    }
    // MySQL gives a temporary table's Extra as the word NULL where a stored table's is empty, and without
    // DEFAULT_GENERATED: the stored table's is read alike.
    if (shown == "NULL") {
        return {};
    }
    constexpr std::string_view generated = "DEFAULT_GENERATED";
    if (const auto at = shown.find(generated); at != std::string::npos) {
        shown.erase(at, generated.size());
        while (!shown.empty() && shown.front() == ' ') {
            shown.erase(0, 1);
        }
    }
    return shown;
}

} // namespace bolvexa
