// The tables a check compares with, made as the create run makes them: temporary tables of the session, kept out of
// the binary log.

#include "provisioning/move/reference_database.h"

#include "provisioning/connection/database_error.h"
#include "provisioning/guards/login_check.h"
#include "provisioning/texts/sanitiser.h"
#include "provisioning/texts/sql_text.h"
#include "provisioning/texts/statement_texts.h"

namespace bolvexa {

namespace {

// Whether the server writes a temporary table's statements into its binary log in this session's format. Measured
// on MariaDB 10.11 and MySQL 9.7: MariaDB leaves them out in ROW alone (MIXED, its default, and STATEMENT write
// them); MySQL in ROW, its default, and MIXED (STATEMENT writes them).
bool formatLogsTemporaryTables(Connection& connection, const std::string& format) {
    if (format == "ROW") {
        return false;
    }
    return !connection.isMySql() || format != "MIXED";
}

} // namespace

ReferenceTables::ReferenceTables(Connection& connection) : connection_(connection) {
    const ResultRow state = connection_.select(statementText(sql::kBinaryLogState)).at(0);
    const bool logging = state.at(0).value_or("0") == "1" && state.at(1).value_or("0") == "1";
    if (!logging) {
        return; // no binary log, or this session's statements stay out of it already
    }
    try {
        connection_.execute(statementText(sql::kBinaryLogOff));
        binaryLogTurnedOff_ = true;
        return;
    } catch (const DatabaseError& error) {
        const std::string format = state.at(2).value_or("");
        if (!formatLogsTemporaryTables(connection_, format)) {
            return; // the login may not, but the server leaves the temporary tables out anyway
        }
        ErrorValues values;
        values.name = harmless(accountName(connection_));
        values.detail = harmless(format);
        values.flag = connection_.isMySql();
        values.server = error.values().server.empty() ? std::string(error.what()) : error.values().server;
        throw DatabaseError(ErrorKind::checkWouldWriteBinaryLog, std::move(values), true, error.errorNumber());
    }
}

ReferenceTables::~ReferenceTables() {
    for (const auto& table : made_) {
        try {
            connection_.execute(filledStatement(sql::kDropExpectation, {{marks::table, table}}));
        } catch (const std::exception&) {
            // A temporary table goes with the session at the latest.
        }
    }
    if (!binaryLogTurnedOff_) {
        return;
    }
    try {
        connection_.execute(statementText(sql::kBinaryLogOn));
    } catch (const std::exception&) {
        // A session whose connection is gone has no statements left to log; one that cannot set it back fails its
        // next statement, which says why.
    }
}

Identifier ReferenceTables::name(const std::string& temporaryName, const std::string& temporaryDatabase) const {
    return temporaryDatabase.empty() ? quotedIdentifier(temporaryName)
                                     : qualified(quotedIdentifier(temporaryDatabase), quotedIdentifier(temporaryName));
}

Statement ReferenceTables::forReference(std::string_view text, const std::string& table,
                                        const std::string& temporaryName, bool definition,
                                        const std::string& temporaryDatabase) const {
    const Identifier reference = name(temporaryName, temporaryDatabase);
    if (definition) {
        made_.push_back(reference);
    }
    return statementText(forOtherTable(text, table, reference, definition));
}

std::string ReferenceTables::referenceExtra(const std::optional<std::string>& extra,
                                            const std::optional<std::string>& shownDefault,
                                            const std::optional<std::string>& type) const {
    std::string shown = extra.value_or("");
    if (!connection_.isMySql()) {
        return shown; // MariaDB describes a temporary table as it describes a stored one
    }
    if (shown == "NULL") {
        shown.clear();
    }
    // A default that is an expression: in parentheses, or the current time of a temporal column, which MySQL's stored
    // tables mark DEFAULT_GENERATED.
    const std::string value = shownDefault.value_or("");
    const std::string kind = type.value_or("");
    const bool temporal = kind.starts_with("timestamp") || kind.starts_with("datetime");
    const bool expression = (value.starts_with("(") && value.ends_with(")")) ||
                            (temporal && (value.starts_with("CURRENT_TIMESTAMP") || value.starts_with("now(")));
    if (expression && shown.find("DEFAULT_GENERATED") == std::string::npos) {
        shown = shown.empty() ? "DEFAULT_GENERATED" : "DEFAULT_GENERATED " + shown;
    }
    return shown;
}

} // namespace bolvexa
