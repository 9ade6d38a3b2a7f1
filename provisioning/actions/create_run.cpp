// The create run: its statement plan, the refusals before anything changes, the build database, the question before
// the office's records are cleared, the exchange with bolvexa's tables and the closing check.

#include "provisioning/actions/create_run.h"

#include "provisioning/actions/installation_check.h"
#include "provisioning/bytes/password_hash.h"
#include "provisioning/bytes/windows1250.h"
#include "provisioning/connection/database_error.h"
#include "provisioning/guards/login_check.h"
#include "provisioning/guards/run_lock.h"
#include "provisioning/guards/server_kind.h"
#include "provisioning/guards/short_lock_waits.h"
#include "provisioning/guards/statement_watch.h"
#include "provisioning/guards/wait_reports.h"
#include "provisioning/move/lost_connection.h"
#include "provisioning/move/side_databases.h"
#include "provisioning/move/table_moves.h"
#include "provisioning/texts/account_statements.h"
#include "provisioning/texts/sanitiser.h"
#include "provisioning/texts/sql_text.h"

#include <algorithm>
#include <cctype>
#include <mysqld_error.h>
#include <optional>

namespace bolvexa {

StatementPlan::~StatementPlan() {
    for (auto& statement : statements_) {
        statement.text.wipe();
    }
}

void StatementPlan::add(std::string_view utf8Text, const sql::TableStep* completes) {
    statements_.push_back({statementText(utf8Text), completes});
}

namespace {

// An account statement with the password literal in place of its mark (filled in a buffer reserved whole first, so
// that no copy of the password is left behind).
Statement withPassword(std::string_view utf8Text, const Literal& passwordLiteral) {
    return filledStatement(utf8Text, {{marks::password, passwordLiteral}});
}

std::vector<std::string> catalogueTables() {
    std::vector<std::string> names;
    for (const auto& step : sql::tableSteps()) {
        names.emplace_back(step.table);
    }
    return names;
}

} // namespace

StatementPlan createRunPlan(const Literal& passwordLiteral, std::string_view build, PasswordForm form) {
    StatementPlan plan;
    if (form == PasswordForm::hash) {
        plan.add(sql::kCreateAccount);
        plan.addSent(withPassword(sql::kSetAccountPassword, passwordLiteral));
    } else if (form == PasswordForm::cachingSha2Hash) {
        plan.addSent(withPassword(sql::kCreateAccountWithSha2Password, passwordLiteral));
        plan.addSent(withPassword(sql::kSetAccountSha2Password, passwordLiteral));
    } else {
        plan.addSent(withPassword(sql::kCreateAccountWithPassword, passwordLiteral));
        plan.addSent(withPassword(sql::kSetAccountPasswordLiteral, passwordLiteral));
    }
    plan.add(sql::kGrantPrivileges);
    const Identifier database = quotedIdentifier(build);
    plan.addSent(filledStatement(sql::kCreateSideDatabase, {{marks::database, database}}));
    for (auto& mark : markStatements(build, kBuildPrefix)) {
        plan.addSent(std::move(mark));
    }
    plan.addSent(filledStatement(sql::kUseBuildDatabase, {{marks::build, database}}));
    for (const auto drop : sql::clearingDrops()) {
        plan.add(drop);
    }
    for (const auto& step : sql::tableSteps()) {
        const bool seeded = !step.seed.empty();
        plan.add(step.definition, seeded ? nullptr : &step);
        if (seeded) {
            plan.add(step.seed, &step);
        }
    }
    return plan;
}

std::vector<Statement> takeOverStatements() {
    return {statementText(sql::kCreateDatabase), statementText(sql::kSetDatabaseDefaults)};
}

Statement exchangeStatement(const std::vector<std::string>& earlier, std::string_view copy, std::string_view build) {
    const Fragment moves =
        listed({movesOf(sql::kMoveTable, earlier, copy), movesOf(sql::kBringInTable, catalogueTables(), build)});
    return filledStatement(sql::kRenameTables, {{marks::moves, moves}});
}

StatementPlan freshRunStatements(const Literal& passwordLiteral, std::string_view build) {
    StatementPlan plan = createRunPlan(passwordLiteral, build);
    plan.addSent(checkSelection(std::string(build)));
    // bolvexa is missing, so it is made; made with the run's defaults, it needs no ALTER DATABASE after the exchange.
    plan.addSent(takeOverStatements().at(0));
    plan.addSent(exchangeStatement({}, {}, build));
    plan.addSent(dropSideDatabaseStatement(build));
    plan.add(sql::kUseDatabase);
    return plan;
}

StatementPlan freshRunStatements(const Literal& passwordLiteral) {
    return freshRunStatements(passwordLiteral, std::string(kBuildPrefix) + "YYYYMMDD_HHMMSS_N");
}

namespace {

// The server's own text for a table refused under --enforce-storage-engine blames NO_ENGINE_SUBSTITUTION; the user
// needs to hear which engine the server insists on. The same error number stands for --read-only and
// --skip-grant-tables, where the engine is not the cause and is not named.
void explainRefusedEngine(Connection& connection, const DatabaseError& error) {
    if (error.errorNumber() != ER_OPTION_PREVENTS_STATEMENT ||
        std::string_view(error.values().server).find("NO_ENGINE_SUBSTITUTION") == std::string_view::npos) {
        return;
    }
    std::optional<std::string> engine;
    try {
        engine = connection.select(statementText(sql::kEnforcedStorageEngine)).at(0).at(0);
    } catch (const DatabaseError&) {
        return; // a server without the setting: its own text stands
    }
    if (engine && !engine->empty()) {
        ErrorValues values;
        values.server = error.values().server;
        values.name = harmless(*engine);
        throw DatabaseError(ErrorKind::engineRefused, std::move(values), false, error.errorNumber());
    }
}

std::string currentAccount(Connection& connection) {
    try {
        return harmless(
            fromWindows1250(connection.select(statementText(sql::kAccountIdentity)).at(0).at(0).value_or("")));
    } catch (const std::exception&) {
        return {}; // said as "the tool's login"
    }
}

// The run grants the account every privilege, which a login without the grant option may not: refused before the
// account is made. Where the login may not read its grants (a server started without its grant tables), the account
// statements say why.
void refuseLoginWithoutGrantOption(Connection& connection) {
    std::vector<ResultRow> grants;
    try {
        grants = connection.select(statementText(sql::kOwnGrants));
    } catch (const DatabaseError&) {
        return;
    }
    // Only the global privileges count: a proxy grant (root's PROXY ON ''@'%' ... WITH GRANT OPTION) grants no
    // privilege.
    const bool mayGrant = std::any_of(grants.begin(), grants.end(), [](const ResultRow& row) {
        const std::string line = row.at(0).value_or("");
        return line.starts_with("GRANT ") && line.find(" ON *.* TO ") != std::string::npos &&
               line.find("GRANT OPTION") != std::string::npos;
    });
    const bool viaRole = std::any_of(grants.begin(), grants.end(), [](const ResultRow& row) {
        const std::string line = row.at(0).value_or("");
        return line.starts_with("GRANT ") && line.find(" ON ") == std::string::npos;
    });
    if (grants.empty() || mayGrant || viaRole) {
        return;
    }
    ErrorValues values;
    values.name = currentAccount(connection);
    throw DatabaseError(ErrorKind::loginMayNotGrant, std::move(values), true);
}

// A server whose password-validation plugin judges every password set cannot judge a hash: the password goes as a
// literal there.
std::vector<std::string> passwordValidators(Connection& connection) {
    std::vector<std::string> plugins;
    if (connection.isMySql()) {
        // MySQL's usual policy is the validate_password component; its settings say what it asks for.
        std::string settings;
        try {
            for (const auto& row : connection.select(statementText(sql::kMySqlPasswordPolicy))) {
                settings += (settings.empty() ? "" : ", ") + shownFromServer(row.at(0).value_or("")) + " = " +
                            shownFromServer(row.at(1).value_or(""));
            }
        } catch (const DatabaseError&) {
        }
        if (!settings.empty()) {
            plugins.push_back("validate_password: " + settings);
        }
        return plugins;
    }
    try {
        for (const auto& row : connection.select(statementText(sql::kPasswordValidation))) {
            plugins.push_back(shownFromServer(row.at(0).value_or("")));
        }
    } catch (const DatabaseError&) {
    }
    return plugins;
}

// The plugin's refusal comes as a bare "Operation ... failed" or "does not satisfy the current policy"; its reasons
// only as warnings, read right after.
DatabaseError passwordPolicyError(Connection& connection, const DatabaseError& error,
                                  const std::vector<std::string>& plugins) {
    std::string reasons;
    try {
        for (const auto& row : connection.select(statementText(sql::kWarnings))) {
            reasons += "\n  " + shownFromServer(row.at(2).value_or(""));
        }
    } catch (const DatabaseError&) {
    }
    if (reasons.empty()) {
        reasons = "\n  " + std::string(error.what());
    }
    ErrorValues values;
    values.items = plugins;
    values.detail = reasons;
    return DatabaseError(ErrorKind::passwordPolicy, std::move(values), true, error.errorNumber());
}

// How MySQL would take the account's password (kMySqlPasswordSettings), as the settings read.
struct MySqlPasswordSettings {
    unsigned rounds = kSha2DefaultRounds;
    std::string storageFormat;
    std::string authenticationPolicy;
    bool rawGeneralLog = false;
};

MySqlPasswordSettings mySqlPasswordSettings(Connection& connection) {
    std::string generalLog;
    std::string rawLog;
    std::string logOutput;
    MySqlPasswordSettings settings;
    for (const auto& row : connection.select(statementText(sql::kMySqlPasswordSettings))) {
        const std::string name = row.at(0).value_or("");
        const std::string value = row.at(1).value_or("");
        if (name == "caching_sha2_password_digest_rounds") {
            unsigned long long rounds = kSha2DefaultRounds;
            try {
                rounds = std::stoull(value);
            } catch (const std::exception&) {
            }
            settings.rounds = cachingSha2Rounds(rounds);
        } else if (name == "caching_sha2_password_storage_format") {
            settings.storageFormat = value;
        } else if (name == "authentication_policy") {
            settings.authenticationPolicy = value;
        } else if (name == "general_log") {
            generalLog = value;
        } else if (name == "log_raw") {
            rawLog = value;
        } else if (name == "log_output") {
            logOutput = value;
        }
    }
    settings.rawGeneralLog = generalLog == "ON" && rawLog == "ON" && logOutput.find("NONE") == std::string::npos;
    return settings;
}

// The plugin authentication_policy demands for an account's first factor: its first element, unless that is "*" or
// "*:plugin", which let a statement name any plugin; empty where none is demanded.
std::string demandedPlugin(std::string_view policy) {
    std::string first(policy.substr(0, policy.find(',')));
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    first.erase(first.begin(), std::find_if_not(first.begin(), first.end(), blank));
    first.erase(std::find_if_not(first.rbegin(), first.rend(), blank).base(), first.end());
    return first.starts_with('*') ? std::string() : first;
}

// How the password goes to the server, refused before anything changes where MySQL would store the tool's hash in
// another form, or would write the password's text in its general log.
PasswordForm passwordForm(Connection& connection, const std::vector<std::string>& validators, unsigned& rounds) {
    if (!connection.isMySql()) {
        return validators.empty() ? PasswordForm::hash : PasswordForm::literal;
    }
    MySqlPasswordSettings settings;
    try {
        settings = mySqlPasswordSettings(connection);
    } catch (const DatabaseError& error) {
        throw error.withUnchanged(true);
    }
    rounds = settings.rounds;
    if (!validators.empty()) {
        // The policy needs the text; MySQL writes <secret> for it in its logs, but not with log_raw in the general log.
        if (settings.rawGeneralLog) {
            ErrorValues values;
            values.items = validators;
            values.name = "log_raw = ON, general_log = ON";
            throw DatabaseError(ErrorKind::passwordWouldBeLogged, std::move(values), true);
        }
        return PasswordForm::literal;
    }
    ErrorValues values;
    if (!settings.storageFormat.empty() && settings.storageFormat != "CRYPT5") {
        values.name = "caching_sha2_password_storage_format = " + shownFromServer(settings.storageFormat);
    } else if (const std::string plugin = demandedPlugin(settings.authenticationPolicy);
               !plugin.empty() && plugin != "caching_sha2_password") {
        values.name = "authentication_policy = " + shownFromServer(settings.authenticationPolicy);
    } else {
        return PasswordForm::cachingSha2Hash;
    }
    throw DatabaseError(ErrorKind::passwordFormUnavailable, std::move(values), true);
}

void sendPlan(Connection& connection, StatementWatch& watch, const StatementPlan& plan,
              const std::vector<std::string>& validators, const StepFinished& onStepFinished) {
    constexpr std::size_t kAccountStatements = 3;
    std::size_t sent = 0;
    for (const auto& statement : plan.statements()) {
        try {
            sendWatched(connection, watch, statement.text);
        } catch (const DatabaseError& error) {
            if (sent < kAccountStatements && !validators.empty() &&
                (error.errorNumber() == ER_CANNOT_USER || error.errorNumber() == ER_NOT_VALID_PASSWORD)) {
                throw passwordPolicyError(connection, error, validators);
            }
            explainRefusedEngine(connection, error);
            throw;
        }
        ++sent;
        if (statement.completes != nullptr && onStepFinished) {
            onStepFinished(*statement.completes);
        }
    }
}

// A server may accept every statement and still make something else (another engine, character set or default):
// the new tables take the earlier ones' place only where they are what the statements ask for.
void checkBuilt(Connection& connection, const std::string& build) {
    InstallationReport report;
    try {
        report = checkMadeAsAsked(connection, build);
    } catch (const TableLockWait& wait) {
        throw lockWaitError(connection, wait.table(), WaitPhase::closingCheck);
    }
    if (!report.madeAsAsked()) {
        ErrorValues values;
        const std::string differences = describeDifferences(report);
        for (std::size_t start = 0; start < differences.size();) {
            const std::size_t end = std::min(differences.find('\n', start), differences.size());
            values.items.push_back(differences.substr(start, end - start));
            start = end + 1;
        }
        std::vector<std::string> tables;
        for (const auto& table : report.tables) {
            if (table.state != TableFinding::State::matches && table.state != TableFinding::State::notMadeByRun) {
                tables.push_back(shownFromServer(table.table));
            }
        }
        values.table = joined(tables);
        throw DatabaseError(ErrorKind::madeOtherwise, std::move(values), false);
    }
}

// What the run changes before the exchange, and takes back where it stops before it: the build database and the copy
// it made, and bolvexa itself, where the run made it and it still holds nothing.
class BeforeExchange {
public:
    BeforeExchange(Connection& connection, StatementWatch& watch) : connection_(connection), watch_(watch) {}
    BeforeExchange(const BeforeExchange&) = delete;
    BeforeExchange& operator=(const BeforeExchange&) = delete;
    ~BeforeExchange() {
        if (!done_) {
            takeBack();
        }
    }

    std::string build;
    std::string copy;

    // Makes bolvexa where it is missing. An existing one keeps its defaults until the exchange is done (see
    // setDefaults), so that a run ended while the exchange waits, even without any clean-up, leaves them as they were.
    void takeOver(const std::vector<std::string>& present) {
        existed_ = databaseDefaults().has_value();
        tookOver_ = true;
        // It locks the database's name against every session that changes a table's definition in it, so it is sent
        // only where bolvexa is missing.
        if (!existed_) {
            send(takeOverStatements().at(0), present);
        }
    }

    // Right after the exchange: bolvexa gets the create run's defaults where it has others.
    void setDefaults(const std::vector<std::string>& present) {
        const std::string declared = "latin2/latin2_hungarian_ci";
        std::optional<std::string> now = databaseDefaults();
        if (now != declared) {
            send(takeOverStatements().at(1), present);
            now = databaseDefaults();
        }
        if (now != declared) {
            ErrorValues values;
            values.name = harmless(now.value_or("none"));
            throw DatabaseError(ErrorKind::defaultsOtherwise, std::move(values), false);
        }
    }
    void exchanged() { done_ = true; }

private:
    void send(const Statement& text, const std::vector<std::string>& present) {
        sendWithShortWaits(connection_, watch_, {[text] { return text; }, [present] { return present; }, {}});
    }

    // bolvexa's default character set and collation ("latin2/latin2_hungarian_ci"); nothing where it does not exist.
    std::optional<std::string> databaseDefaults() {
        const auto rows = connection_.select(statementText(sql::kDatabaseDefaults));
        if (rows.empty()) {
            return std::nullopt;
        }
        return rows.front().at(0).value_or("") + "/" + rows.front().at(1).value_or("");
    }

public:
    // Takes back what the run changed before the exchange, once. Its own failures never stop it or replace the cause
    // of the stop: they come back as notes that say what is left where (none where nothing is).
    std::vector<ErrorNote> takeBack() noexcept {
        done_ = true;
        std::vector<ErrorNote> left;
        const auto say = [&](NoteKind kind, const std::string& database) {
            try {
                left.push_back({kind, database, tablesHeld(connection_, database), std::nullopt, {}});
            } catch (const std::exception&) {
            }
        };
        try {
            if (!build.empty()) {
                dropSideDatabase(connection_, watch_, build);
            }
        } catch (const std::exception&) {
            say(NoteKind::buildLeft, build);
        }
        try {
            if (!copy.empty() && holdsNothing(connection_, copy)) {
                dropSideDatabase(connection_, watch_, copy);
            }
        } catch (const std::exception&) {
            say(NoteKind::copyLeft, copy);
        }
        if (!tookOver_) {
            return left;
        }
        // Before the exchange the run only makes bolvexa where it is missing; its defaults change with the exchange.
        try {
            if (!existed_ && holdsNothing(connection_, "bolvexa")) {
                dropSideDatabase(connection_, watch_, "bolvexa");
            }
        } catch (const std::exception&) {
            say(NoteKind::madeBolvexaLeft, "bolvexa");
        }
        return left;
    }

private:
    Connection& connection_;
    StatementWatch& watch_;
    bool done_ = false;
    bool tookOver_ = false;
    bool existed_ = false;
};

// The exchange, tried with short waits; the tables under the clearing names are read again before each try, so that
// one made or dropped meanwhile goes with the others or is no longer asked for. Returns the tables moved into the
// copy, which is made once there is anything to move.
std::vector<PresentTable> exchange(Connection& connection, StatementWatch& watch, BeforeExchange& run,
                                   const std::string& copyName) {
    std::vector<PresentTable> earlier;
    ExclusiveStatement statement;
    statement.text = [&] {
        const std::vector<PresentTable> present = presentTables(connection);
        // What was made meanwhile under the clearing names may keep them from moving too.
        refuseWhatCannotMove(connection, present, MoveScope::clearingNames);
        earlier = movable(present, MoveScope::clearingNames);
        if (!earlier.empty() && run.copy.empty()) {
            run.copy = createSideDatabase(connection, watch, copyName.empty() ? freeCopyName(connection) : copyName,
                                          kCopyPrefix);
        }
        return exchangeStatement(namesOf(earlier), run.copy, run.build);
    };
    statement.tables = [&] {
        std::vector<std::string> names = namesOf(earlier);
        for (const auto& name : catalogueTables()) {
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                names.push_back(name);
            }
        }
        return names;
    };
    statement.tablesChanged = {ER_TABLE_EXISTS_ERROR, ER_NO_SUCH_TABLE};
    sendWithShortWaits(connection, watch, statement);
    return earlier;
}

// A failure before the exchange: bolvexa is as it was, and what the take-back left where follows the cause.
DatabaseError unchangedWithTakeBack(const DatabaseError& cause, BeforeExchange& run) {
    DatabaseError error = cause.withUnchanged(true);
    for (auto& note : run.takeBack()) {
        error = error.withNote(std::move(note));
    }
    return error;
}

// Where the tables with records are kept, as a note after a failure.
ErrorNote keptNote(const KeptRecords& kept) {
    std::vector<std::string> tables;
    for (const auto& table : kept.tables) {
        tables.push_back(shownFromServer(table));
    }
    return kept.note(std::move(tables));
}

// MySQL's caching_sha2_password, the account's plugin there, takes passwords of at most 256 bytes: a longer literal
// is refused with a bare "Operation CREATE USER failed", and a longer password's hash would never let the account in.
constexpr std::size_t kMySqlPasswordLimit = 256;

void refuseTooLongForMySql(Connection& connection, const Secret& password) {
    if (connection.isMySql() && password.view().size() > kMySqlPasswordLimit) {
        ErrorValues values;
        values.number = password.view().size();
        values.limit = kMySqlPasswordLimit;
        throw DatabaseError(ErrorKind::passwordTooLong, std::move(values), true);
    }
}

} // namespace

bool runCreate(Connection& connection, const Secret& password, const StepFinished& onStepFinished,
               const ConfirmReplace& confirmReplace, KeptRecords* kept) {
    connection.openForAction();
    refuseTooLongForMySql(connection, password);
    refuseUnsuitableServer(connection);
    refuseLoginWithoutGrantOption(connection);
    const RunLock lock(connection);
    StatementWatch watch(connection.settings(), connection.sessionId());
    removeLeftovers(connection, watch);

    std::vector<PresentTable> present;
    std::string copyName;
    try {
        present = presentTables(connection);
        if (!clearingTables(present).empty()) {
            refuseWhatCannotMove(connection, present, MoveScope::clearingNames);
            const ExistingData data = lookAtExistingData(connection);
            if (!data.empty()) {
                copyName = freeCopyName(connection);
                ExistingData asked = data;
                asked.copyDatabase = copyName;
                if (!confirmReplace || !confirmReplace(asked)) {
                    return false;
                }
            }
        }
    } catch (const TableLockWait& wait) {
        throw lockWaitError(connection, heldTableName(wait));
    }

    const std::vector<std::string> validators = passwordValidators(connection);
    // MySQL 8.4 and later no longer load mysql_native_password, so the hash MySQL gets is caching_sha2_password's.
    unsigned rounds = kSha2DefaultRounds;
    const PasswordForm form = passwordForm(connection, validators, rounds);
    const Secret hash = form == PasswordForm::hash              ? nativePasswordHash(password.view())
                        : form == PasswordForm::cachingSha2Hash ? cachingSha2PasswordHash(password.view(), rounds)
                                                                : Secret();
    const Literal literal = connection.quoteString(form == PasswordForm::literal ? password.view() : hash.view());
    BeforeExchange run(connection, watch);
    std::vector<PresentTable> moved;
    bool exchanging = false;
    try {
        run.build = freeSideName(connection, kBuildPrefix);
        const StatementPlan plan = createRunPlan(literal, run.build, form);
        sendPlan(connection, watch, plan, validators, onStepFinished);
        checkBuilt(connection, run.build);
        run.takeOver(namesOf(present));
        exchanging = true;
        moved = exchange(connection, watch, run, copyName);
        run.exchanged();
    } catch (const TableLockWait& wait) {
        throw unchangedWithTakeBack(lockWaitError(connection, heldTableName(wait)), run);
    } catch (const DatabaseError& error) {
        if (exchanging && !run.copy.empty() && connectionLost(error) && error.kind() != ErrorKind::noServerAnswered) {
            // The server may or may not have carried out the exchange before the connection went.
            run.exchanged();
            throw error.withNote({NoteKind::lostDuringExchange, run.copy, {}, {}, {}});
        }
        throw unchangedWithTakeBack(explainedMoveError(connection, error), run);
    }

    // From here on the new installation is in bolvexa, whatever happens; the earlier tables are in the copy.
    std::optional<DatabaseError> defaultsRefused;
    try {
        run.setDefaults(catalogueTables());
    } catch (const TableLockWait& wait) {
        defaultsRefused = lockWaitError(connection, heldTableName(wait));
    } catch (const DatabaseError& error) {
        defaultsRefused = error;
    }
    try {
        dropSideDatabase(connection, watch, run.build);
    } catch (const DatabaseError&) {
        // Empty, and removed by the next run.
    }
    KeptRecords keptNow;
    if (!run.copy.empty()) {
        keptNow = keepOnlyRecords(connection, watch, run.copy, moved);
    }
    if (kept != nullptr) {
        *kept = keptNow;
    }
    try {
        if (defaultsRefused) {
            throw *defaultsRefused;
        }
        connection.execute(statementText(sql::kUseDatabase));
        checkAccountLogsIn(connection.settings(), password);
    } catch (const DatabaseError& error) {
        DatabaseError said = error.withUnchanged(false).withNote({NoteKind::newTablesInPlace, {}, {}, {}, {}});
        if (!keptNow.empty()) {
            said = said.withNote(keptNote(keptNow));
        }
        throw said;
    }
    return true;
}

} // namespace bolvexa
