#pragma once

#include "provisioning/connection/connection.h"

#include <optional>
#include <string>

namespace bolvexa {

// Where a check makes the catalogue's tables as the create run makes them, to compare a table of the database with:
// on MariaDB temporary tables of the session, which the server describes like any other; on MySQL a database of the
// tool's own, for MySQL describes a temporary table otherwise than a stored one (SHOW FULL COLUMNS gives its Extra as
// NULL) and its information schema does not list one at all; for a login that may not make a database (one that
// may only read bolvexa and make temporary tables there, for verify) temporary tables there too. The database is named
// like a build database (bolvexa_uj_…), carries the tool's mark (of the kind 'minta'), holds only catalogue tables
// under their own names, and is dropped when this object goes; one left behind by a tool that was stopped is removed by
// the next create run as a build database left behind.
class ReferenceTables {
public:
    explicit ReferenceTables(Connection& connection);
    ReferenceTables(const ReferenceTables&) = delete;
    ReferenceTables& operator=(const ReferenceTables&) = delete;
    ~ReferenceTables();

    // Whether the reference tables are stored tables of a database of their own rather than temporary ones.
    bool stored() const noexcept { return !database_.empty(); }
    // A column's Extra (SHOW FULL COLUMNS) as the comparison with a reference table takes it, for the reference and
    // the table alike: as the server gives it, or, for MySQL's temporary tables (a login that may not make the
    // database), without what tells MySQL's stored tables from them (the word NULL for none, DEFAULT_GENERATED).
    std::string comparableExtra(const std::optional<std::string>& extra) const;
    // The table's reference as a statement names it: `database`.`table` where stored, otherwise the session's
    // temporary table under the given temporary name (`expected#table`, ...) in the current database, or in database.
    Identifier name(const std::string& table, const std::string& temporaryName,
                    const std::string& temporaryDatabase = {}) const;
    // The catalogue statement text that names its table first, rewritten to make or fill the reference instead.
    Statement forReference(std::string_view text, const std::string& table, const std::string& temporaryName,
                           bool definition, const std::string& temporaryDatabase = {}) const;

private:
    void dropDatabase() noexcept;

    Connection& connection_;
    std::string database_;
    bool temporaryOnMySql_ = false;
};

} // namespace bolvexa
