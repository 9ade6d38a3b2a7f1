#pragma once

#include "provisioning/connection/connection.h"

#include <optional>
#include <string>
#include <vector>

namespace bolvexa {

// Where a check makes the catalogue's tables as the create run makes them, to compare a table of the database with:
// temporary tables of the session, on MariaDB and MySQL alike, which a read-only server, a replica and a member of a
// Group Replication group take too. A look writes nothing into the binary log: while the reference tables exist the
// session's statements stay out of it (sql_log_bin = 0) where the login may say so, and go into it again right after,
// so that what an action changes afterwards reaches the replicas. Where the login may not, the server leaves
// temporary tables out of its binary log only in the row format (MariaDB: ROW; MySQL: ROW or MIXED); in any other
// format the reference tables are refused before one is made (ErrorKind::checkWouldWriteBinaryLog).
class ReferenceTables {
public:
    explicit ReferenceTables(Connection& connection);
    ReferenceTables(const ReferenceTables&) = delete;
    ReferenceTables& operator=(const ReferenceTables&) = delete;
    // Drops what is left of the reference tables (each is dropped once read, but a failure may leave one), then puts
    // the session's binary log back as it was.
    ~ReferenceTables();

    // A column's Extra (SHOW FULL COLUMNS) of a reference table as a stored table of the same definition shows it:
    // MySQL describes a temporary table otherwise (Extra as the word NULL for none, and without DEFAULT_GENERATED for
    // a default that is an expression, whose Default it gives in parentheses instead).
    std::string referenceExtra(const std::optional<std::string>& extra, const std::optional<std::string>& shownDefault,
                               const std::optional<std::string>& type) const;
    // The table's reference as a statement names it: the session's temporary table under the given temporary name
    // (`expected#table`, ...) in the current database, or in database.
    Identifier name(const std::string& temporaryName, const std::string& temporaryDatabase = {}) const;
    // The catalogue statement text that names its table first, rewritten to make or fill the reference instead.
    Statement forReference(std::string_view text, const std::string& table, const std::string& temporaryName,
                           bool definition, const std::string& temporaryDatabase = {}) const;

private:
    Connection& connection_;
    bool binaryLogTurnedOff_ = false;
    // Every reference table made, for the drop of those a failure left.
    mutable std::vector<Identifier> made_;
};

} // namespace bolvexa
