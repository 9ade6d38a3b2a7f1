#pragma once

#include "provisioning/connection.h"
#include "provisioning/existing_data.h"
#include "provisioning/secret.h"
#include "provisioning/statement_texts.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bolvexa {

// The bytes of a statement whose lines are separated by line feeds, as they are sent: every line followed by CR LF,
// the last one included.
std::string asSent(std::string_view bytes);

// A UTF-8 statement text as it is sent: Windows-1250 bytes, every line followed by CR LF.
std::string statementText(std::string_view utf8Text);

// One statement of a run as it is sent, and the table step it completes, if any.
struct PlannedStatement {
    std::string text;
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
    void addSent(std::string text) { statements_.push_back({std::move(text)}); }
    const std::vector<PlannedStatement>& statements() const noexcept { return statements_; }

private:
    std::vector<PlannedStatement> statements_;
};

// Every statement of a create run, with the given password literal (the password's hash, see nativePasswordHash,
// quoted) in the password statement. The account is granted first; the database is made sure of before it is selected,
// so that a run succeeds on a server that has no application database yet.
StatementPlan createRunPlan(std::string_view passwordLiteral);

using StepFinished = std::function<void(const sql::TableStep&)>;
// Asked once, before anything is changed, where the tables to be cleared hold records of the application's own:
// true lets the run move those tables into the named copy and go on.
using ConfirmReplace = std::function<bool(const ExistingData&)>;

// The create run: first refuses a server it must not change (a replica, a read-only server, a Galera node that does
// not replicate MyISAM rows; see refuseUnsuitableServer); grants the account with the given password (Windows-1250
// bytes; sent only as its hash), clears an earlier installation's tables, creates the database and its tables with
// their demo rows, and reports each finished table step; then checks the installation (read-only) and, on the local
// server, logs in as the account (see checkAccountLogsIn). Where the tables to be cleared hold records other than the
// demo rows, it first asks confirmReplace (no callback declines). Returns false, having changed nothing, when
// declined. The tables under the clearing names are never dropped: they are moved whole into a new database once no
// session writes to them any more, and the ones that hold anything but demo rows stay there (kept, where given, says
// which); a view, a trigger or a foreign key that keeps them from moving whole stops the run before anything changes.
// Raises DatabaseError at the first statement that fails, nothing sent before it undone, and where the database
// differs from what the statements ask for, naming each difference.
bool runCreate(Connection& connection, const Secret& password, const StepFinished& onStepFinished,
               const ConfirmReplace& confirmReplace = {}, KeptRecords* kept = nullptr);

// Drops the application database. Its tables that hold anything but demo rows are first moved into a new database
// and kept there (returned); with discardRecords everything is dropped at once.
KeptRecords dropDatabase(Connection& connection, bool discardRecords = false);

} // namespace bolvexa
