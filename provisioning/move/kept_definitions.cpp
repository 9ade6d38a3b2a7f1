// The kept definitions: kept from bolvexa into a copy's definitions table as the server shows them, and made again
// from there under the modes they were made under.

#include "provisioning/move/kept_definitions.h"

#include "provisioning/bytes/windows1250.h"
#include "provisioning/connection/database_error.h"
#include "provisioning/move/side_databases.h"
#include "provisioning/texts/sanitiser.h"
#include "provisioning/texts/sql_text.h"
#include "provisioning/texts/statement_texts.h"

#include <algorithm>
#include <iterator>
#include <mysqld_error.h>
#include <utility>

namespace bolvexa {
namespace {

// The statement that shows how an object of a kept kind is made, and the column of its answer that holds it; the
// two after it hold its character_set_client and collation_connection. Views report no sql_mode (their text is kept
// in a form no mode changes), and only events a time zone (0: none). Last, the statement that drops it once it is
// kept.
struct ShownDefinition {
    std::string_view kind;
    std::string_view statement;
    std::size_t column;
    std::size_t sqlModeColumn;
    std::size_t timeZoneColumn;
    std::string_view drop;
};
const ShownDefinition kShownDefinitions[] = {
    {"VIEW", sql::kShowCreateView, 1, 0, 0, sql::kDropKeptView},
    {"PROCEDURE", sql::kShowCreateProcedure, 2, 1, 0, sql::kDropKeptProcedure},
    {"FUNCTION", sql::kShowCreateFunction, 2, 1, 0, sql::kDropKeptFunction},
    {"EVENT", sql::kShowCreateEvent, 3, 1, 2, sql::kDropKeptEvent},
};

const ShownDefinition* shownDefinition(std::string_view kind) {
    const auto found = std::find_if(std::begin(kShownDefinitions), std::end(kShownDefinitions),
                                    [&](const ShownDefinition& shown) { return shown.kind == kind; });
    return found == std::end(kShownDefinitions) ? nullptr : found;
}

Literal literal(Connection& connection, std::string_view bytes) {
    return connection.quoteString(bytes);
}

// The grants on a routine the tool keeps and gives again: the kind of the row that keeps one, and for each privilege
// as the server's privileges table names it (mysql.procs_priv), its word in a GRANT and the tool's own statement that
// gives it. A privilege outside this list is never sent.
struct RoutineGrant {
    std::string_view keptKind;
    std::string_view privilege;
    std::string_view word;
    std::string_view statement;
};
const RoutineGrant kRoutineGrants[] = {
    {"PROCEDURE GRANT", "Execute", "EXECUTE", sql::kGrantExecuteOnProcedure},
    {"PROCEDURE GRANT", "Alter Routine", "ALTER ROUTINE", sql::kGrantAlterRoutineOnProcedure},
    {"PROCEDURE GRANT", "Grant", "GRANT OPTION", sql::kGrantOptionOnProcedure},
    {"FUNCTION GRANT", "Execute", "EXECUTE", sql::kGrantExecuteOnFunction},
    {"FUNCTION GRANT", "Alter Routine", "ALTER ROUTINE", sql::kGrantAlterRoutineOnFunction},
    {"FUNCTION GRANT", "Grant", "GRANT OPTION", sql::kGrantOptionOnFunction},
};

const RoutineGrant* routineGrant(std::string_view keptKind, std::string_view privilege) {
    const auto found = std::find_if(std::begin(kRoutineGrants), std::end(kRoutineGrants), [&](const RoutineGrant& g) {
        return g.keptKind == keptKind && g.privilege == privilege;
    });
    return found == std::end(kRoutineGrants) ? nullptr : found;
}

bool keepsGrants(std::string_view kind) {
    return kind == "PROCEDURE" || kind == "FUNCTION";
}

// The routine's kind (PROCEDURE, FUNCTION) of a row that keeps a grant on it.
std::string routineOf(std::string_view keptKind) {
    return std::string(keptKind.substr(0, keptKind.find(' ')));
}

// A grant as a message names it: GRANT EXECUTE ON PROCEDURE name TO 'user'@'host', the privilege as kept (made
// harmless) where the tool does not know it.
std::string grantShown(std::string_view keptKind, std::string_view privilege, const std::string& name,
                       const std::string& user, const std::string& host) {
    const RoutineGrant* known = routineGrant(keptKind, privilege);
    return "GRANT " + (known != nullptr ? std::string(known->word) : harmless(std::string(privilege))) + " ON " +
           routineOf(keptKind) + " " + harmless(name) + " TO '" + harmless(user) + "'@'" + harmless(host) + "'";
}

// A definition a drop kept: kind, name (UTF-8) and the statement that makes it again; since the modes are kept, also
// the modes it was made under and the statement's bytes in its character_set_client (none in an older copy).
struct Definition {
    std::string kind;
    std::string name;
    std::string text;
    std::optional<std::string> sqlMode;
    std::optional<std::string> timeZone;
    std::optional<std::string> characterSet;
    std::optional<std::string> collation;
    std::optional<std::string> bytes;
};

std::vector<Definition> keptDefinitions(Connection& utf8, const std::string& copy, bool modesKept) {
    std::vector<Definition> definitions;
    for (const auto& row : utf8.select(filledUtf8Statement(
             modesKept ? sql::kKeptDefinitionsWithModes : sql::kKeptDefinitions,
             {{marks::copy, quotedIdentifier(copy)}, {marks::table, quotedIdentifier(kDefinitionsTable)}}))) {
        Definition& definition =
            definitions.emplace_back(row.at(0).value_or(""), row.at(1).value_or(""), row.at(2).value_or(""));
        if (modesKept && row.at(5) && row.at(7)) {
            definition.sqlMode = row.at(3);
            definition.timeZone = row.at(4);
            definition.characterSet = row.at(5);
            definition.collation = row.at(6);
            definition.bytes = row.at(7);
        }
    }
    return definitions;
}

// The statement that shows an object of a kept kind in bolvexa, by its UTF-8 name.
Statement showStatement(const ShownDefinition& shown, const std::string& name) {
    return filledUtf8Statement(shown.statement, {{marks::table, quotedIdentifier(name)}});
}

// Whether the object a definition makes stands in bolvexa as it was kept: the server shows the same statement (and,
// where kept, the same sql_mode). The server shows a view's tables without their database where the session's own
// database is theirs: so it is asked on a connection like the one the drop kept it on, in utf8mb4 and without a
// database of its own, and the text is compared as the server gives it.
bool standsAsKept(Connection& looker, const Definition& definition) {
    const ShownDefinition* shown = shownDefinition(definition.kind);
    if (shown == nullptr) {
        return false;
    }
    try {
        const auto rows = looker.select(showStatement(*shown, definition.name));
        if (rows.empty() || rows.front().at(shown->column).value_or("") != definition.text) {
            return false;
        }
        return !definition.bytes || shown->sqlModeColumn == 0 || !definition.sqlMode ||
               rows.front().at(shown->sqlModeColumn) == definition.sqlMode;
    } catch (const DatabaseError&) {
        // Not of the kind kept (a table under a view's name), or not readable: not as kept.
        return false;
    }
}

// The server's refusals of a definition whose object stands there already.
bool alreadyThere(const DatabaseError& error) {
    return error.errorNumber() == ER_SP_ALREADY_EXISTS || error.errorNumber() == ER_TABLE_EXISTS_ERROR ||
           error.errorNumber() == ER_EVENT_ALREADY_EXISTS;
}

// What makeAgain did not make: each with its reason, and by kind and name.
struct NotMade {
    std::vector<std::string> reasons;
    std::vector<std::pair<std::string, std::string>> objects;
};

// Makes the kept definitions again in bolvexa, each under the modes it was made under and sent in its own character
// set, the session going back to the tool's own modes after each. A view on another view can only be made after
// it: what could not be made is tried again, round after round, until a round makes nothing more. An object there
// already counts as made where it stands as kept, and is named where it stands otherwise. Returns what was not made,
// with the reason.
NotMade makeAgain(Connection& utf8, const std::function<Connection&()>& looker, std::vector<Definition> pending) {
    utf8.execute(statementText(sql::kUseDatabase));
    const ResultRow own = utf8.select(statementText(sql::kDefinitionSession)).at(0);
    const auto session = [&](const Definition& definition) {
        return filledStatement(
            sql::kSetDefinitionSession,
            {{marks::sqlMode, literal(utf8, definition.sqlMode.value_or(own.at(0).value_or("")))},
             {marks::timeZone, literal(utf8, definition.timeZone.value_or(own.at(1).value_or("")))},
             {marks::charset, literal(utf8, definition.characterSet.value_or(own.at(2).value_or("")))},
             {marks::collation, literal(utf8, definition.collation.value_or(own.at(3).value_or("")))}});
    };
    const Statement ownSession = session({});
    // The definitions are the one text sent that is not the tool's own: the server wrote them, and they go back as
    // they were kept, so they become statements by a way of their own.
    const auto make = [&](const Definition& definition) {
        if (!definition.bytes) {
            utf8.execute(keptDefinitionStatement(definition.text));
            return;
        }
        utf8.execute(session(definition));
        try {
            utf8.execute(keptDefinitionStatement(*definition.bytes));
        } catch (const DatabaseError&) {
            utf8.execute(ownSession);
            throw;
        }
        utf8.execute(ownSession);
    };
    NotMade otherwise;
    for (;;) {
        std::vector<Definition> notYet;
        NotMade notMade;
        for (const auto& definition : pending) {
            try {
                make(definition);
            } catch (const DatabaseError& error) {
                if (alreadyThere(error)) {
                    if (!standsAsKept(looker(), definition)) {
                        // Never made over: what stands there is the office's now, and the kept one stays in the copy.
                        otherwise.reasons.push_back(definition.kind + " " + harmless(definition.name) +
                                                    " (stands in bolvexa already, other than kept)");
                        otherwise.objects.emplace_back(definition.kind, definition.name);
                    }
                    continue;
                }
                notYet.push_back(definition);
                notMade.reasons.push_back(definition.kind + " " + harmless(definition.name) + " (" + error.what() +
                                          ")");
                notMade.objects.emplace_back(definition.kind, definition.name);
            }
        }
        if (notYet.empty() || notYet.size() == pending.size()) {
            notMade.reasons.insert(notMade.reasons.end(), otherwise.reasons.begin(), otherwise.reasons.end());
            notMade.objects.insert(notMade.objects.end(), otherwise.objects.begin(), otherwise.objects.end());
            return notMade;
        }
        pending = std::move(notYet);
    }
}

// A grant kept beside a routine: the row's kind (PROCEDURE GRANT, FUNCTION GRANT), the routine's UTF-8 name, the
// account and the privilege as kept.
struct KeptGrant {
    std::string kind;
    std::string name;
    std::string user;
    std::string host;
    std::string privilege;
};

std::vector<KeptGrant> keptGrants(Connection& utf8, const std::string& copy) {
    const bool kept = utf8.select(filledUtf8Statement(sql::kDefinitionsKeepGrants,
                                                      {{marks::name, utf8.quoteString(copy)},
                                                       {marks::tableName, utf8.quoteString(kDefinitionsTable)}}))
                          .at(0)
                          .at(0)
                          .value_or("0") != "0";
    std::vector<KeptGrant> grants;
    if (!kept) {
        return grants;
    }
    for (const auto& row :
         utf8.select(filledUtf8Statement(sql::kKeptGrants, {{marks::copy, quotedIdentifier(copy)},
                                                            {marks::table, quotedIdentifier(kDefinitionsTable)}}))) {
        grants.push_back({row.at(0).value_or(""), row.at(1).value_or(""), row.at(2).value_or(""),
                          row.at(3).value_or(""), row.at(4).value_or("")});
    }
    return grants;
}

// Whether the account holds the privilege on the routine already, as the server's privileges table says; not known
// (false) where the login may not read it.
bool givenAlready(Connection& utf8, const KeptGrant& grant) {
    try {
        for (const auto& row : utf8.select(
                 filledUtf8Statement(sql::kRoutineGrants, {{marks::kind, utf8.quoteString(routineOf(grant.kind))},
                                                           {marks::name, utf8.quoteString(grant.name)}}))) {
            const std::string privileges = "," + row.at(2).value_or("") + ",";
            if (row.at(0) == grant.user && row.at(1) == grant.host &&
                privileges.find("," + grant.privilege + ",") != std::string::npos) {
                return true;
            }
        }
    } catch (const DatabaseError&) {
    }
    return false;
}

// Gives the kept grants again, each by the tool's own statement for its privilege; the account and the routine's
// name go in as values. A grant the account holds already counts as given. Returns those not given, with the reason.
std::vector<std::string> giveAgain(Connection& utf8, const std::vector<KeptGrant>& grants) {
    std::vector<std::string> notGiven;
    if (grants.empty()) {
        return notGiven;
    }
    const ResultRow own = utf8.select(statementText(sql::kDefinitionSession)).at(0);
    const bool mariaDb = !utf8.isMySql();
    if (mariaDb) {
        utf8.execute(statementText(sql::kGrantSession));
    }
    for (const auto& grant : grants) {
        const std::string shown = grantShown(grant.kind, grant.privilege, grant.name, grant.user, grant.host);
        const RoutineGrant* known = routineGrant(grant.kind, grant.privilege);
        if (known == nullptr) {
            notGiven.push_back(shown + " (a privilege the tool does not give)");
            continue;
        }
        if (givenAlready(utf8, grant)) {
            continue;
        }
        try {
            utf8.execute(filledUtf8Statement(known->statement, {{marks::table, quotedIdentifier(grant.name)},
                                                                {marks::login, utf8.quoteString(grant.user)},
                                                                {marks::host, utf8.quoteString(grant.host)}}));
        } catch (const DatabaseError& error) {
            notGiven.push_back(shown + " (" + error.what() + ")");
        }
    }
    if (mariaDb) {
        utf8.execute(filledStatement(sql::kSetDefinitionSession,
                                     {{marks::sqlMode, utf8.quoteString(own.at(0).value_or(""))},
                                      {marks::timeZone, utf8.quoteString(own.at(1).value_or(""))},
                                      {marks::charset, utf8.quoteString(own.at(2).value_or(""))},
                                      {marks::collation, utf8.quoteString(own.at(3).value_or(""))}}));
    }
    return notGiven;
}
} // namespace

void refuseUnreadableRoutineGrants(Connection& connection) {
    if (connection.select(statementText(sql::kRoutineCount)).at(0).at(0).value_or("0") == "0") {
        return;
    }
    try {
        connection.select(statementText(sql::kRoutineGrantsReadable));
    } catch (const DatabaseError& error) {
        if (error.errorNumber() != ER_TABLEACCESS_DENIED_ERROR && error.errorNumber() != ER_DBACCESS_DENIED_ERROR &&
            error.errorNumber() != ER_NO_SUCH_TABLE) {
            throw;
        }
        ErrorValues values;
        values.server = error.values().server;
        throw DatabaseError(ErrorKind::routineGrantsUnreadable, std::move(values), true, error.errorNumber());
    }
}

bool keptByDefinition(std::string_view kind) {
    return shownDefinition(kind) != nullptr;
}

Statement dropKeptObject(std::string_view kind, std::string_view name) {
    return filledStatement(shownDefinition(kind)->drop, {{marks::table, quotedIdentifier(name)}});
}

// Keeps the object's definition in the copy's definitions table, which is made with the first of them: its text
// in utf8mb4, the modes it was made under, and its bytes in its own character_set_client, read in that.
void DefinitionKeeper::keep(const std::string& copy, std::string_view kind, const std::string& found) {
    Connection& utf8 = this->utf8();
    const ShownDefinition& shown = *shownDefinition(kind);
    // The name was read in Windows-1250; on this connection it is asked for in UTF-8.
    const std::string name = fromWindows1250(found);
    const Statement show = filledUtf8Statement(shown.statement, {{marks::table, quotedIdentifier(name)}});
    const ResultRow row = utf8.select(show).at(0);
    const auto column = [&](std::size_t at) -> std::optional<std::string> {
        return at == 0 ? std::nullopt : row.at(at);
    };
    const std::string charset = row.at(shown.column + 1).value_or("utf8mb4");
    const Literal results = utf8.quoteString(charset);
    utf8.execute(filledUtf8Statement(sql::kSetResultsCharacterSet, {{marks::charset, results}}));
    std::string bytes;
    try {
        bytes = utf8.select(show).at(0).at(shown.column).value_or("");
    } catch (...) {
        utf8.execute(filledUtf8Statement(sql::kSetResultsCharacterSet, {{marks::charset, quotedLiteral("utf8mb4")}}));
        throw;
    }
    utf8.execute(filledUtf8Statement(sql::kSetResultsCharacterSet, {{marks::charset, quotedLiteral("utf8mb4")}}));
    keepRow(copy, std::string(kind), name, row.at(shown.column).value_or(""), column(shown.sqlModeColumn),
            column(shown.timeZoneColumn), charset, row.at(shown.column + 2), bytes);
    if (keepsGrants(kind)) {
        keepGrants(copy, kind, name);
    }
}

// The routine's grants, which its drop deletes (automatic_sp_privileges): a row for each account and privilege, as
// the server's privileges table names them.
void DefinitionKeeper::keepGrants(const std::string& copy, std::string_view kind, const std::string& name) {
    Connection& utf8 = this->utf8();
    const std::string keptKind = std::string(kind) + " GRANT";
    for (const auto& row : utf8.select(filledUtf8Statement(
             sql::kRoutineGrants, {{marks::kind, utf8.quoteString(kind)}, {marks::name, utf8.quoteString(name)}}))) {
        const std::string user = row.at(0).value_or("");
        const std::string host = row.at(1).value_or("");
        const std::string privileges = row.at(2).value_or("");
        for (std::size_t from = 0; from < privileges.size();) {
            const std::size_t comma = std::min(privileges.find(',', from), privileges.size());
            const std::string privilege = privileges.substr(from, comma - from);
            from = comma + 1;
            utf8.execute(filledUtf8Statement(
                sql::kKeepGrant,
                {{marks::copy, quotedIdentifier(copy)},
                 {marks::table, quotedIdentifier(kDefinitionsTable)},
                 {marks::kind, utf8.quoteString(keptKind)},
                 {marks::name, utf8.quoteString(name)},
                 {marks::definition, utf8.quoteString(grantShown(keptKind, privilege, name, user, host))},
                 {marks::login, utf8.quoteString(user)},
                 {marks::host, utf8.quoteString(host)},
                 {marks::privilege, utf8.quoteString(privilege)}}));
        }
    }
}

// bolvexa's own default character set and collation, where they are others than the create run's: in a row of
// their own kind, so that the restore makes bolvexa with them again.
bool DefinitionKeeper::keepDatabaseDefaults(const std::string& copy) {
    const auto defaults = connection_.select(statementText(sql::kDatabaseDefaults));
    if (defaults.empty()) {
        return false;
    }
    const std::string charset = defaults.front().at(0).value_or("");
    const std::string collation = defaults.front().at(1).value_or("");
    if (charset == "latin2" && collation == "latin2_hungarian_ci") {
        return false;
    }
    const std::string shown = utf8().select(statementText(sql::kShowCreateDatabase)).at(0).at(1).value_or("");
    keepRow(copy, std::string(sql::kKeptDatabaseKind), "bolvexa", shown, std::nullopt, std::nullopt, charset, collation,
            std::nullopt);
    return true;
}

void DefinitionKeeper::keepRow(const std::string& copy, const std::string& kindOf, const std::string& name,
                               const std::string& definition, const std::optional<std::string>& sqlMode,
                               const std::optional<std::string>& timeZone, const std::optional<std::string>& charset,
                               const std::optional<std::string>& collation, const std::optional<std::string>& bytes) {
    if (!tableMade_) {
        sendWatched(
            connection_, watch_,
            filledStatement(sql::kCreateDefinitionsTable, {{marks::copy, quotedIdentifier(copy)},
                                                           {marks::table, quotedIdentifier(kDefinitionsTable)}}),
            StatementWatch::kLookAtShortTry);
        tableMade_ = true;
        // The mark says that the table of that name is the drop's, not a table of the office's moved along.
        sendWatched(connection_, watch_,
                    filledStatement(sql::kMarkDefinitions, {{marks::database, quotedIdentifier(copy)},
                                                            {marks::table, quotedIdentifier(kMarkTable)}}),
                    StatementWatch::kLookAtShortTry);
    }
    Connection& utf8 = this->utf8();
    const auto literalOrNull = [&](const std::optional<std::string>& value) {
        return value ? utf8.quoteString(*value) : nullLiteral();
    };
    const Literal kind = utf8.quoteString(kindOf);
    const Literal quotedName = utf8.quoteString(name);
    const Literal quotedDefinition = utf8.quoteString(definition);
    utf8.execute(filledUtf8Statement(sql::kKeepDefinition,
                                     {{marks::copy, quotedIdentifier(copy)},
                                      {marks::table, quotedIdentifier(kDefinitionsTable)},
                                      {marks::kind, kind},
                                      {marks::name, quotedName},
                                      {marks::definition, quotedDefinition},
                                      {marks::sqlMode, literalOrNull(sqlMode)},
                                      {marks::timeZone, literalOrNull(timeZone)},
                                      {marks::charset, literalOrNull(charset)},
                                      {marks::collation, literalOrNull(collation)},
                                      {marks::bytes, bytes ? binaryLiteral(literalOrNull(bytes)) : nullLiteral()}}));
}

Connection& DefinitionKeeper::utf8() {
    if (!utf8_) {
        utf8_ = definitionsConnection(connection_);
    }
    return *utf8_;
}

std::unique_ptr<Connection> definitionsConnection(const Connection& connection) {
    ConnectionSettings settings = connection.settings();
    settings.characterSet = "utf8mb4";
    auto utf8 = std::make_unique<Connection>(std::move(settings));
    wipe(settings.password);
    return utf8;
}

bool definitionsKeepModes(Connection& connection, const std::string& copy) {
    return connection
               .select(filledStatement(sql::kDefinitionsKeepModes,
                                       {{marks::name, connection.quoteString(copy)},
                                        {marks::tableName, connection.quoteString(kDefinitionsTable)}}))
               .at(0)
               .at(0)
               .value_or("0") != "0";
}

std::vector<std::string> makeKeptDefinitions(Connection& connection, const std::string& copy,
                                             const std::function<bool(std::string_view, std::string_view)>& only) {
    const bool modesKept = definitionsKeepModes(connection, copy);
    const auto utf8 = definitionsConnection(connection);
    std::vector<Definition> definitions = keptDefinitions(*utf8, copy, modesKept);
    if (only) {
        std::erase_if(definitions,
                      [&](const Definition& definition) { return !only(definition.kind, definition.name); });
    }
    std::unique_ptr<Connection> looking;
    const auto looker = [&]() -> Connection& {
        if (!looking) {
            looking = definitionsConnection(connection);
        }
        return *looking;
    };
    NotMade notMade = makeAgain(*utf8, looker, std::move(definitions));
    // The grants of the routines made (or found as kept); a routine not made keeps its grants in the copy.
    std::vector<KeptGrant> grants = keptGrants(*utf8, copy);
    std::erase_if(grants, [&](const KeptGrant& grant) {
        const std::string routine = routineOf(grant.kind);
        return (only && !only(routine, grant.name)) ||
               std::find(notMade.objects.begin(), notMade.objects.end(), std::pair(routine, grant.name)) !=
                   notMade.objects.end();
    });
    std::vector<std::string> notGiven = giveAgain(*utf8, grants);
    notMade.reasons.insert(notMade.reasons.end(), notGiven.begin(), notGiven.end());
    return notMade.reasons;
}

} // namespace bolvexa
