#pragma once
// The kept definitions: the views, procedures, functions and events of bolvexa, which cannot move with its tables,
// kept as the server shows them in a table of a copy, with the modes they were made under, and made again from there.

#include "provisioning/connection/connection.h"
#include "provisioning/guards/statement_watch.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bolvexa {

// The table of a copy that holds the definitions the drop kept: kind, name and the statement that makes it again, the
// modes it was made under and its bytes in its character_set_client; and a row of the kind DATABASE with bolvexa's
// own defaults.
inline constexpr std::string_view kDefinitionsTable = "mentett_definiciok";

// Whether an object of the kind (the information schema's TABLE_TYPE, ROUTINE_TYPE, or EVENT) is kept by its
// definition: a view, a procedure, a function, an event.
bool keptByDefinition(std::string_view kind);

// The statement that drops an object of such a kind from bolvexa once its definition is kept.
Statement dropKeptObject(std::string_view kind, std::string_view name);

// Before a drop changes anything: where bolvexa has procedures or functions, whose grants the server deletes with
// them, the login must be able to read those grants (mysql.procs_priv) to keep them; refused in words where it cannot.
void refuseUnreadableRoutineGrants(Connection& connection);

// A connection of its own, with the connection's settings but utf8mb4, on which the definitions are read and written
// (and made again), so that no character of them is lost in Windows-1250.
std::unique_ptr<Connection> definitionsConnection(const Connection& connection);

// Keeps definitions of bolvexa's objects in a copy's definitions table, which it makes (and marks in the copy's mark)
// with the first of them.
class DefinitionKeeper {
public:
    DefinitionKeeper(Connection& connection, StatementWatch& watch) : connection_(connection), watch_(watch) {}

    // Keeps the object's definition (kind as keptByDefinition takes it, name in Windows-1250 as the information
    // schema gave it): its text in utf8mb4, the modes it was made under, and its bytes in its own
    // character_set_client, read in that. A procedure's or function's grants are kept beside it, a row for each
    // account and privilege.
    void keep(const std::string& copy, std::string_view kind, const std::string& name);
    // bolvexa's own default character set and collation, where they are others than the create run's: in a row of
    // their own kind, so that the restore makes bolvexa with them again. False where there was nothing to keep.
    bool keepDatabaseDefaults(const std::string& copy);

    // Whether the definitions table stands in the copy; forgotten once the caller has dropped it.
    bool tableMade() const noexcept { return tableMade_; }
    void tableDropped() noexcept { tableMade_ = false; }

private:
    void keepRow(const std::string& copy, const std::string& kind, const std::string& name,
                 const std::string& definition, const std::optional<std::string>& sqlMode,
                 const std::optional<std::string>& timeZone, const std::optional<std::string>& charset,
                 const std::optional<std::string>& collation, const std::optional<std::string>& bytes);
    void keepGrants(const std::string& copy, std::string_view kind, const std::string& name);
    Connection& utf8();

    Connection& connection_;
    StatementWatch& watch_;
    bool tableMade_ = false;
    std::unique_ptr<Connection> utf8_;
};

// Makes again in bolvexa, on a utf8mb4 connection of its own, the views, procedures, functions and events whose
// definitions a drop kept in the copy's definitions table: all of them, or those (kind, UTF-8 name) for which only
// returns true, each under the modes it was made under and sent in its own character set, the session going back to
// the tool's own modes after each. A view may stand on another: what cannot be made is tried again after the others,
// until a round makes nothing more. A definition whose object stands in bolvexa already counts as made where the
// server shows it as it was kept (a restore or a drop that stopped part-way made it), and is named where it shows it
// otherwise. Then the grants kept beside the routines made are given again, each by the tool's own statement for a
// privilege it knows. Returns those not made or given, each as "KIND name (the reason)".
std::vector<std::string> makeKeptDefinitions(Connection& connection, const std::string& copy,
                                             const std::function<bool(std::string_view, std::string_view)>& only = {});

// Whether the copy's definitions table keeps the modes of each definition (a copy from before keeps only its text).
bool definitionsKeepModes(Connection& connection, const std::string& copy);

} // namespace bolvexa
