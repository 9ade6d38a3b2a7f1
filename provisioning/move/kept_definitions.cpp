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

// Makes the kept definitions again in bolvexa, each under the modes it was made under and sent in its own character
// set, the session going back to the tool's own modes after each. A view on another view can only be made after
// it: what could not be made is tried again, round after round, until a round makes nothing more. Returns what was
// not made, with the server's reason.
std::vector<std::string> makeAgain(Connection& utf8, std::vector<Definition> pending) {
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
    for (;;) {
        std::vector<Definition> notYet;
        std::vector<std::string> reasons;
        for (const auto& definition : pending) {
            try {
                make(definition);
            } catch (const DatabaseError& error) {
                notYet.push_back(definition);
                reasons.push_back(definition.kind + " " + harmless(definition.name) + " (" + error.what() + ")");
            }
        }
        if (notYet.empty() || notYet.size() == pending.size()) {
            return reasons;
        }
        pending = std::move(notYet);
    }
}
} // namespace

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
    return makeAgain(*utf8, std::move(definitions));
}

} // namespace bolvexa
