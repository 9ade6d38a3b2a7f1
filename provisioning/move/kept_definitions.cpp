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
#include <cctype>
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

using Definition = KeptDefinition;

// Reads the head of a statement token by token: between tokens only spaces and line ends, never a comment.
class HeadReader {
public:
    HeadReader(std::string_view text, bool ansiQuotes) : text_(text), ansiQuotes_(ansiQuotes) {}

    // Skips the space before the next token; false where a comment stands there instead.
    bool space() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n')) {
            ++at_;
        }
        const std::string_view rest = text_.substr(at_);
        return !(rest.starts_with("/*") || rest.starts_with("#") || rest.starts_with("--"));
    }
    // The next word of letters, digits and underscores, in capitals; empty where none stands there.
    std::string peekWord() {
        if (!space()) {
            return {};
        }
        std::string word;
        for (std::size_t end = at_; end < text_.size() && isWordByte(text_[end]); ++end) {
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(text_[end])));
        }
        return word;
    }
    bool word(std::string_view expected) {
        const std::string found = peekWord();
        if (found.empty() || found != expected) {
            return false;
        }
        at_ += found.size();
        return true;
    }
    bool sign(char expected) {
        if (!space() || at_ >= text_.size() || text_[at_] != expected) {
            return false;
        }
        ++at_;
        return true;
    }
    bool peekSign(char expected) { return space() && at_ < text_.size() && text_[at_] == expected; }
    // A quoted identifier (backquotes, or double quotes under ANSI_QUOTES), its doubled quotes made single.
    std::optional<std::string> identifier() {
        if (!space() || at_ >= text_.size() || !(text_[at_] == '`' || (ansiQuotes_ && text_[at_] == '"'))) {
            return std::nullopt;
        }
        return quoted(false);
    }
    // A string in single quotes, or an identifier; nullopt where the quoted part holds a backslash (read otherwise
    // under other modes) or does not end.
    std::optional<std::string> quoted(bool backslashRefused = true) {
        const char quote = text_[at_];
        std::string value;
        for (std::size_t end = at_ + 1; end < text_.size(); ++end) {
            if (text_[end] == '\\' && backslashRefused) {
                return std::nullopt;
            }
            if (text_[end] == quote) {
                if (end + 1 < text_.size() && text_[end + 1] == quote) {
                    value += quote;
                    ++end;
                    continue;
                }
                at_ = end + 1;
                return value;
            }
            value += text_[end];
        }
        return std::nullopt;
    }
    // Skips a list in parentheses with what is quoted in it; false where it holds a comment, or cannot be read whole.
    bool parenthesised() {
        if (!sign('(')) {
            return false;
        }
        for (int depth = 1; depth > 0;) {
            if (at_ >= text_.size()) {
                return false;
            }
            const char byte = text_[at_];
            const std::string_view rest = text_.substr(at_);
            if (rest.starts_with("/*") || rest.starts_with("#") || rest.starts_with("--")) {
                return false;
            }
            if (byte == '\'' || byte == '"' || byte == '`') {
                if (!quoted()) {
                    return false;
                }
                continue;
            }
            depth += byte == '(' ? 1 : byte == ')' ? -1 : 0;
            ++at_;
        }
        return true;
    }
    bool quotedStringNext() { return peekSign('\''); }

private:
    static bool isWordByte(char byte) { return std::isalnum(static_cast<unsigned char>(byte)) != 0 || byte == '_'; }

    std::string_view text_;
    bool ansiQuotes_;
    std::size_t at_ = 0;
};

CheckedHead refusedHead(DefinitionFault fault) {
    CheckedHead head;
    head.refused = fault;
    return head;
}

// Whether a routine whose head was read up to its name runs with its definer's rights: only where its
// characteristics, read for sure, say SQL SECURITY INVOKER and nothing else.
bool routineRunsAsDefiner(HeadReader& reader, bool function) {
    if (!reader.parenthesised()) {
        return true;
    }
    if (function) {
        if (!reader.word("RETURNS") || reader.peekWord().empty()) {
            return true;
        }
        reader.word(reader.peekWord());
        if (reader.peekSign('(') && !reader.parenthesised()) {
            return true;
        }
        for (;;) {
            const std::string word = reader.peekWord();
            if (word == "UNSIGNED" || word == "SIGNED" || word == "ZEROFILL" || word == "BINARY" || word == "ASCII" ||
                word == "UNICODE" || word == "BYTE") {
                reader.word(word);
            } else if (word == "CHARSET" || word == "COLLATE" || word == "CHARACTER") {
                reader.word(word);
                if (word == "CHARACTER" && !reader.word("SET")) {
                    return true;
                }
                const std::string value = reader.peekWord();
                if (value.empty() || !reader.word(value)) {
                    return true;
                }
            } else {
                break;
            }
        }
    }
    bool invoker = false;
    for (;;) {
        if (reader.word("LANGUAGE")) {
            if (!reader.word("SQL")) {
                return true;
            }
        } else if (reader.word("NOT")) {
            if (!reader.word("DETERMINISTIC")) {
                return true;
            }
        } else if (reader.word("DETERMINISTIC")) {
        } else if (reader.word("CONTAINS") || reader.word("NO")) {
            if (!reader.word("SQL")) {
                return true;
            }
        } else if (reader.word("READS") || reader.word("MODIFIES")) {
            if (!reader.word("SQL") || !reader.word("DATA")) {
                return true;
            }
        } else if (reader.word("SQL")) {
            if (!reader.word("SECURITY")) {
                return true;
            }
            if (reader.word("INVOKER")) {
                invoker = true;
            } else {
                return true;
            }
        } else if (reader.word("COMMENT")) {
            if (!reader.quotedStringNext() || !reader.quoted()) {
                return true;
            }
        } else {
            return !invoker;
        }
    }
}

// Whether a statement sent under the SQL mode reads double quotes as identifiers' (the mode itself, or a mode that
// sets it).
bool readsAnsiQuotes(std::string_view sqlMode) {
    for (const std::string_view mode : {"ANSI_QUOTES", "ANSI", "DB2", "MAXDB", "MSSQL", "ORACLE", "POSTGRESQL"}) {
        for (std::size_t at = sqlMode.find(mode); at != std::string_view::npos; at = sqlMode.find(mode, at + 1)) {
            const std::size_t end = at + mode.size();
            if ((at == 0 || sqlMode[at - 1] == ',') && (end == sqlMode.size() || sqlMode[end] == ',')) {
                return true;
            }
        }
    }
    return false;
}

std::vector<Definition> keptDefinitions(Connection& utf8, const std::string& copy, bool modesKept) {
    std::vector<Definition> definitions;
    for (const auto& row : utf8.select(filledUtf8Statement(
             modesKept ? sql::kKeptDefinitionsWithModes : sql::kKeptDefinitions,
             {{marks::copy, quotedIdentifier(copy)}, {marks::table, quotedIdentifier(kDefinitionsTable)}}))) {
        Definition& definition = definitions.emplace_back();
        definition.kind = row.at(0).value_or("");
        definition.name = row.at(1).value_or("");
        definition.text = row.at(2).value_or("");
        if (modesKept && row.at(5) && row.at(7)) {
            definition.sqlMode = row.at(3);
            definition.timeZone = row.at(4);
            definition.characterSet = row.at(5);
            definition.collation = row.at(6);
            definition.bytes = row.at(7);
        }
    }
    const bool definersKept =
        utf8.select(filledUtf8Statement(sql::kDefinitionsKeepDefiners,
                                        {{marks::name, utf8.quoteString(copy)},
                                         {marks::tableName, utf8.quoteString(kDefinitionsTable)}}))
            .at(0)
            .at(0)
            .value_or("0") != "0";
    if (definersKept) {
        for (const auto& row : utf8.select(
                 filledUtf8Statement(sql::kKeptDefiners, {{marks::copy, quotedIdentifier(copy)},
                                                          {marks::table, quotedIdentifier(kDefinitionsTable)}}))) {
            for (auto& definition : definitions) {
                if (definition.kind == row.at(0).value_or("") && definition.name == row.at(1).value_or("")) {
                    definition.definer = row.at(2);
                }
            }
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

// The head of what makeAgain sends for the definition, checked as the server will read it: its bytes, where kept,
// read in their own character set by the server, under the mode it is sent under (the session's own otherwise).
CheckedHead checkedDefinition(Connection& utf8, const Definition& definition, const std::string& ownSqlMode) {
    if (!definition.bytes) {
        return checkedHead(definition.kind, definition.name, definition.text, readsAnsiQuotes(ownSqlMode));
    }
    std::string text;
    try {
        text =
            utf8.select(filledUtf8Statement(sql::kBytesAsText,
                                            {{marks::bytes, binaryLiteral(utf8.quoteString(*definition.bytes))},
                                             {marks::charset, utf8.quoteString(definition.characterSet.value_or(""))}}))
                .at(0)
                .at(0)
                .value_or("");
    } catch (const DatabaseError&) {
        return refusedHead(DefinitionFault::unreadableHead);
    }
    return checkedHead(definition.kind, definition.name, text,
                       readsAnsiQuotes(definition.sqlMode.value_or(ownSqlMode)));
}

DefinitionFinding finding(const Definition& definition, DefinitionFault fault, std::string definer = {}) {
    return {harmless(definition.kind), harmless(definition.name), harmless(definer), fault};
}

// What a round of makeAgain did not make: each with its reason, and by kind and name.
struct NotMade {
    std::vector<std::string> reasons;
    std::vector<std::pair<std::string, std::string>> objects;
};

// Makes the kept definitions again in bolvexa, each under the modes it was made under and sent in its own character
// set, the session going back to the tool's own modes after each; a definition whose head does not pass is not
// sent. A view on another view can only be made after it: what could not be made is tried again, round after round,
// until a round makes nothing more. An object there already counts as made where it stands as kept, and is named
// where it stands otherwise. Returns what was not made, with the reason, and what was refused.
MadeAgain makeAgain(Connection& utf8, const std::function<Connection&()>& looker, std::vector<Definition> pending) {
    utf8.execute(statementText(sql::kUseDatabase));
    const ResultRow own = utf8.select(statementText(sql::kDefinitionSession)).at(0);
    MadeAgain made;
    // The connection takes one statement at a time (no CLIENT_MULTI_STATEMENTS): a second statement after the
    // checked one is refused by the server whole.
    std::erase_if(pending, [&](const Definition& definition) {
        const CheckedHead head = checkedDefinition(utf8, definition, own.at(0).value_or(""));
        if (head.refused) {
            made.refused.push_back(finding(definition, *head.refused));
            made.objectsNotMade.emplace_back(definition.kind, definition.name);
        }
        return head.refused.has_value();
    });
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
    // they were kept, once their heads are checked, so they become statements by a way of their own.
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
            made.notMade = std::move(notMade.reasons);
            made.notMade.insert(made.notMade.end(), otherwise.reasons.begin(), otherwise.reasons.end());
            made.objectsNotMade = std::move(notMade.objects);
            made.objectsNotMade.insert(made.objectsNotMade.end(), otherwise.objects.begin(), otherwise.objects.end());
            return made;
        }
        pending = std::move(notYet);
    }
}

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

// A definer as the information schema names it: user@host (a role: its name and @).
std::string definerText(const std::string& user, const std::optional<std::string>& host) {
    return user + "@" + host.value_or("");
}
// Gives again the grants of the routines made (or found as kept); a routine not made, or refused, keeps its grants in
// the copy, and a grant not given is named among what was not made.
void giveGrantsOfMade(Connection& utf8, MadeAgain& made, std::vector<KeptGrant> grants) {
    std::erase_if(grants, [&](const KeptGrant& grant) {
        const std::pair<std::string, std::string> routine(routineOf(grant.kind), grant.name);
        return std::find(made.objectsNotMade.begin(), made.objectsNotMade.end(), routine) != made.objectsNotMade.end();
    });
    std::vector<std::string> notGiven = giveAgain(utf8, grants);
    made.notMade.insert(made.notMade.end(), notGiven.begin(), notGiven.end());
}

// Makes the definitions again on the utf8mb4 connection and gives the grants of the routines made; what stands in
// bolvexa already is looked at on a connection of its own, opened at the first need.
MadeAgain makeAndGive(Connection& connection, Connection& utf8, std::vector<Definition> definitions,
                      std::vector<KeptGrant> grants) {
    std::unique_ptr<Connection> looking;
    const auto looker = [&]() -> Connection& {
        if (!looking) {
            looking = definitionsConnection(connection);
        }
        return *looking;
    };
    MadeAgain made = makeAgain(utf8, looker, std::move(definitions));
    giveGrantsOfMade(utf8, made, std::move(grants));
    return made;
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

CheckedHead checkedHead(std::string_view kind, std::string_view name, std::string_view text, bool ansiQuotes) {
    if (!keptByDefinition(kind)) {
        return refusedHead(DefinitionFault::otherKind);
    }
    HeadReader reader(text, ansiQuotes);
    if (!reader.space()) {
        return refusedHead(DefinitionFault::unreadableHead);
    }
    if (!reader.word("CREATE")) {
        return refusedHead(DefinitionFault::notCreate);
    }
    CheckedHead head;
    const bool view = kind == "VIEW";
    if (view && reader.word("ALGORITHM")) {
        if (!reader.sign('=') || !(reader.word("UNDEFINED") || reader.word("MERGE") || reader.word("TEMPTABLE"))) {
            return refusedHead(DefinitionFault::unreadableHead);
        }
    }
    if (reader.word("DEFINER")) {
        if (!reader.sign('=') || !(head.definerUser = reader.identifier())) {
            return refusedHead(DefinitionFault::unreadableHead);
        }
        if (reader.sign('@') && !(head.definerHost = reader.identifier())) {
            return refusedHead(DefinitionFault::unreadableHead);
        }
    }
    if (view && reader.word("SQL")) {
        if (!reader.word("SECURITY")) {
            return refusedHead(DefinitionFault::unreadableHead);
        }
        if (reader.word("INVOKER")) {
            head.definerRights = false;
        } else if (!reader.word("DEFINER")) {
            return refusedHead(DefinitionFault::unreadableHead);
        }
    }
    if (kind == "FUNCTION") {
        reader.word("AGGREGATE");
    }
    if (!reader.word(kind)) {
        return refusedHead(reader.peekWord().empty() ? DefinitionFault::unreadableHead : DefinitionFault::otherKind);
    }
    std::optional<std::string> made = reader.identifier();
    if (!made) {
        return refusedHead(DefinitionFault::unreadableHead);
    }
    if (reader.sign('.')) {
        if (*made != "bolvexa") {
            return refusedHead(DefinitionFault::otherDatabase);
        }
        if (!(made = reader.identifier())) {
            return refusedHead(DefinitionFault::unreadableHead);
        }
    }
    if (*made != name) {
        return refusedHead(DefinitionFault::otherName);
    }
    if (kind == "PROCEDURE" || kind == "FUNCTION") {
        head.definerRights = routineRunsAsDefiner(reader, kind == "FUNCTION");
    }
    return head;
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
    const auto definers = utf8.select(filledUtf8Statement(
        sql::kDefinerOf, {{marks::name, utf8.quoteString(name)}, {marks::kind, utf8.quoteString(kind)}}));
    const std::optional<std::string> definer = definers.empty() ? std::nullopt : definers.front().at(0);
    keepRow(copy, std::string(kind), name, row.at(shown.column).value_or(""), column(shown.sqlModeColumn),
            column(shown.timeZoneColumn), charset, row.at(shown.column + 2), bytes, definer);
    kept_.push_back({std::string(kind), name, row.at(shown.column).value_or(""), column(shown.sqlModeColumn),
                     column(shown.timeZoneColumn), charset, row.at(shown.column + 2), bytes, definer});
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
            keptGrants_.push_back({keptKind, name, user, host, privilege});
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
            std::nullopt, std::nullopt);
    return true;
}

void DefinitionKeeper::keepRow(const std::string& copy, const std::string& kindOf, const std::string& name,
                               const std::string& definition, const std::optional<std::string>& sqlMode,
                               const std::optional<std::string>& timeZone, const std::optional<std::string>& charset,
                               const std::optional<std::string>& collation, const std::optional<std::string>& bytes,
                               const std::optional<std::string>& definer) {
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
                                      {marks::bytes, bytes ? binaryLiteral(literalOrNull(bytes)) : nullLiteral()},
                                      {marks::definer, literalOrNull(definer)}}));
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

MadeAgain makeKeptDefinitions(Connection& connection, const std::string& copy,
                              const std::function<bool(std::string_view, std::string_view)>& only) {
    const bool modesKept = definitionsKeepModes(connection, copy);
    const auto utf8 = definitionsConnection(connection);
    std::vector<Definition> definitions = keptDefinitions(*utf8, copy, modesKept);
    if (only) {
        std::erase_if(definitions,
                      [&](const Definition& definition) { return !only(definition.kind, definition.name); });
    }
    std::vector<KeptGrant> grants = keptGrants(*utf8, copy);
    if (only) {
        std::erase_if(grants, [&](const KeptGrant& grant) { return !only(routineOf(grant.kind), grant.name); });
    }
    return makeAndGive(connection, *utf8, std::move(definitions), std::move(grants));
}

MadeAgain makeDefinitionsAgain(Connection& connection, std::vector<KeptDefinition> definitions,
                               std::vector<KeptGrant> grants) {
    const auto utf8 = definitionsConnection(connection);
    return makeAndGive(connection, *utf8, std::move(definitions), std::move(grants));
}

std::vector<DefinitionFinding> definersNeedingConsent(Connection& connection, const std::string& copy) {
    const bool modesKept = definitionsKeepModes(connection, copy);
    const auto utf8 = definitionsConnection(connection);
    const std::vector<Definition> definitions = keptDefinitions(*utf8, copy, modesKept);
    const std::string ownMode = utf8->select(statementText(sql::kDefinitionSession)).at(0).at(0).value_or("");
    // The login that makes a definition naming no definer becomes its definer.
    const std::string login = utf8->select(statementText(sql::kAccountIdentity)).at(0).at(0).value_or("");
    const std::size_t at = login.rfind('@');
    const std::string loginUser = login.substr(0, at);
    const std::string loginHost = at == std::string::npos ? std::string() : login.substr(at + 1);
    std::vector<DefinitionFinding> found;
    for (const auto& definition : definitions) {
        const CheckedHead head = checkedDefinition(*utf8, definition, ownMode);
        if (head.refused || !head.definerRights) {
            continue; // a refused one is not sent; one that runs with its caller's rights gives none of its own
        }
        const std::string user = head.definerUser.value_or(loginUser);
        const std::optional<std::string> host = head.definerUser ? head.definerHost : loginHost;
        const std::string definer = definerText(user, host);
        std::optional<DefinitionFault> fault;
        if (!host) {
            fault = DefinitionFault::definerUnknown; // a role: what it holds is not looked at
        } else {
            try {
                const ResultRow rights =
                    utf8->select(filledUtf8Statement(
                                     connection.isMySql() ? sql::kDefinerRightsMySql : sql::kDefinerRightsMariaDb,
                                     {{marks::user, utf8->quoteString(user)}, {marks::host, utf8->quoteString(*host)}}))
                        .at(0);
                if (rights.at(0).value_or("0") == "0") {
                    fault = DefinitionFault::definerUnknown;
                } else if (rights.at(1).value_or("0") != "0") {
                    fault = DefinitionFault::definerRights;
                }
            } catch (const DatabaseError&) {
                fault = DefinitionFault::definerUnknown; // this login may not read the privilege tables
            }
        }
        if (!fault && definition.definer && *definition.definer != definer) {
            fault = DefinitionFault::definerChanged;
        }
        if (fault) {
            found.push_back(finding(definition, *fault, definer));
        }
    }
    return found;
}

} // namespace bolvexa
