#pragma once

#include "connection.h"
#include "secret.h"
#include "statement_texts.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bolvexa {

// One statement of a run, as Windows-1250 lines, and the table step it completes, if any.
struct PlannedStatement {
    std::vector<std::string> lines;
    const sql::TableStep* completes = nullptr;
};

// The statements of a create run in the order they are sent. The plan wipes its lines when it goes away, since the
// password statement holds the account password.
class StatementPlan {
public:
    StatementPlan() = default;
    StatementPlan(StatementPlan&&) = default;
    StatementPlan& operator=(StatementPlan&&) = default;
    ~StatementPlan();

    void add(std::string_view utf8Text, const sql::TableStep* completes = nullptr);
    void addWindows1250(std::vector<std::string> lines) { statements_.push_back({std::move(lines)}); }
    const std::vector<PlannedStatement>& statements() const noexcept { return statements_; }

private:
    std::vector<PlannedStatement> statements_;
};

// The Windows-1250 lines of a UTF-8 statement text.
std::vector<std::string> statementLines(std::string_view utf8Text);

// Every statement of a create run, with the given password literal (Windows-1250 bytes, quoted and escaped) in the
// password statement. The account is granted first; the database is made sure of before it is selected, so that a
// run succeeds on a server that has no application database yet.
StatementPlan createRunPlan(std::string_view passwordLiteral);

// Sends one statement through the statement object: close it, empty it, add the lines, execute.
void sendStatement(Query& zq0, const std::vector<std::string>& lines);

using StepFinished = std::function<void(const sql::TableStep&)>;

// The create run: grants the account with the given password (Windows-1250 bytes), clears an earlier
// installation's tables, creates the database and its twelve tables with their demo rows, and reports each finished
// table step. Raises DatabaseError at the first statement that fails; nothing sent before it is undone.
void runCreate(Query& zq0, Connection& zc0, const Secret& password, const StepFinished& onStepFinished);

// Drops the whole application database.
void runDropDatabase(Query& zq0);

} // namespace bolvexa
