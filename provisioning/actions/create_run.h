#pragma once
// The create run: the statements it sends, in the order it sends them, and the run itself, which builds the new
// installation in a build database, exchanges it with bolvexa's tables and ends with the closing check.

#include "provisioning/actions/drop_database.h"
#include "provisioning/bytes/secret.h"
#include "provisioning/connection/connection.h"
#include "provisioning/move/earlier_records.h"
#include "provisioning/texts/sql_text.h"
#include "provisioning/texts/statement.h"
#include "provisioning/texts/statement_texts.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bolvexa {

// One statement of a run as it is sent, and the table step it completes, if any.
struct PlannedStatement {
    Statement text;
    const sql::TableStep* completes = nullptr;
};

// The statements of a create run in the order they are sent. The plan wipes its texts when it goes away, since the
// password statement holds the account password.
class StatementPlan {
public:
    StatementPlan() = default;
    StatementPlan(StatementPlan&&) = default;
    StatementPlan& operator=(StatementPlan&&) = default;
    ~StatementPlan();

    void add(std::string_view utf8Text, const sql::TableStep* completes = nullptr);
    void addSent(Statement text) { statements_.push_back({std::move(text)}); }
    const std::vector<PlannedStatement>& statements() const noexcept { return statements_; }

private:
    std::vector<PlannedStatement> statements_;
};

// How the password enters the account statements: as its mysql_native_password hash (see nativePasswordHash), so that
// only the hash reaches MariaDB's logs, or as the password itself in CREATE USER and ALTER USER: where a
// password-validation plugin must judge it, and on MySQL, which no longer takes that hash and keeps the password out
// of its logs.
enum class PasswordForm { hash, literal };

// The statements a create run sends before the new installation takes the earlier one's place, in their order: the
// account statements, with the given password literal (quoted) in place of the password; the build database made and
// selected; the clearing drops, which find nothing there; the twelve tables with their demo rows. build is the name of
// the build database.
StatementPlan createRunPlan(const Literal& passwordLiteral, std::string_view build,
                            PasswordForm form = PasswordForm::hash);

// The statements that make the database bolvexa ready, sent only where they change something: its definition (where
// it is missing) right before the exchange, its defaults (where they are others) right after it.
std::vector<Statement> takeOverStatements();

// The exchange as it is sent: the earlier installation's tables (earlier) into the copy, the build database's tables
// into bolvexa, in one RENAME TABLE.
Statement exchangeStatement(const std::vector<std::string>& earlier, std::string_view copy, std::string_view build);

// Every statement that changes something which a create run sends on a fresh MariaDB server (no bolvexa yet, no
// password-validation plugin), in order, with the given password literal for the hash and the given build database:
// the plan, the check's selection of the build database, bolvexa's definition, the exchange, the build database's
// drop and the selection of bolvexa at the end; the run's reads and session settings are left out. Made from the
// functions the run sends them with. What the command-line tool prints as the run's statements.
StatementPlan freshRunStatements(const Literal& passwordLiteral, std::string_view build);
// The same, with the build database named as a run names it (YYYYMMDD_HHMMSS_N standing for the date, the time to
// the second and the run's session).
StatementPlan freshRunStatements(const Literal& passwordLiteral);

using StepFinished = std::function<void(const sql::TableStep&)>;
// Asked once, before anything is changed, where the tables to be cleared hold records of the application's own:
// true lets the run move those tables into the named copy and go on.
using ConfirmReplace = std::function<bool(const ExistingData&)>;

// The create run. Either it completes, or the database bolvexa is left as it was (the application account aside):
// - First, before anything changes, it refuses a server it must not change (see refuseUnsuitableServer) and a login
//   that may not grant privileges, takes the run lock, removes the empty copies and build databases that earlier runs
//   left, and looks at the tables the run clears: where they hold records other than the demo rows it asks
//   confirmReplace (no callback declines), and returns false, having changed nothing, when declined. A view, a
//   trigger or a foreign key that keeps those tables from moving whole stops the run there.
// - It grants the account with the given password (Windows-1250 bytes; sent as its hash, or as a literal where a
//   validation plugin must judge it, see PasswordForm), builds the twelve tables with their demo rows in a build
//   database of its own, reporting each finished table step, and checks them there (read-only).
// - Then, in one statement that the server carries out whole or not at all, the earlier installation's tables under
//   the clearing names go into a new copy and the new tables into bolvexa (each try waits at most a second for a held
//   table, retried up to the bound); right after it bolvexa gets the latin2 defaults where it has others (never
//   before, so that a run ended while the exchange waits leaves them as they were); the tables of the copy that hold
//   only what the run makes are dropped from it and the rest kept (kept, where given, says which).
// - Last, on the local server, it logs in as the account (see checkAccountLogsIn).
// A failure before the exchange removes what the run built and raises DatabaseError saying that bolvexa was not
// changed; a failure after it names the copy.
bool runCreate(Connection& connection, const Secret& password, const StepFinished& onStepFinished,
               const ConfirmReplace& confirmReplace = {}, KeptRecords* kept = nullptr);

} // namespace bolvexa
