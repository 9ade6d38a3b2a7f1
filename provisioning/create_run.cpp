#include "provisioning/create_run.h"

#include "provisioning/database_error.h"
#include "provisioning/installation_check.h"
#include "provisioning/windows1250.h"

#include <algorithm>
#include <mysqld_error.h>
#include <stdexcept>

namespace bolvexa {

std::string asSent(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + 2 + std::count(bytes.begin(), bytes.end(), '\n'));
    for (const char byte : bytes) {
        if (byte == '\n') {
            text += '\r';
        }
        text += byte;
    }
    text += "\r\n";
    return text;
}

std::string statementText(std::string_view utf8Text) {
    const std::optional<std::string> bytes = toWindows1250(utf8Text);
    if (!bytes) {
        throw std::logic_error("statement text outside Windows-1250");
    }
    return asSent(*bytes);
}

StatementPlan::~StatementPlan() {
    for (auto& statement : statements_) {
        wipe(statement.text);
    }
}

void StatementPlan::add(std::string_view utf8Text, const sql::TableStep* completes) {
    statements_.push_back({statementText(utf8Text), completes});
}

StatementPlan createRunPlan(std::string_view passwordLiteral) {
    StatementPlan plan;
    plan.add(sql::kCreateAccount);
    const std::string withMark = statementText(sql::kSetAccountPassword);
    const std::size_t mark = withMark.find(sql::kPasswordMark);
    std::string passwordStatement;
    // Reserved whole first, so that no copy of the password is left behind by growing the buffer.
    passwordStatement.reserve(withMark.size() + passwordLiteral.size());
    passwordStatement.append(withMark, 0, mark);
    passwordStatement.append(passwordLiteral);
    passwordStatement.append(withMark, mark + sql::kPasswordMark.size());
    plan.addSent(std::move(passwordStatement));
    plan.add(sql::kGrantPrivileges);
    plan.add(sql::kCreateDatabase);
    plan.add(sql::kUseDatabase);
    for (const auto drop : sql::clearingDrops()) {
        plan.add(drop);
    }
    plan.add(sql::kCreateDatabase);
    plan.add(sql::kSetDatabaseDefaults);
    plan.add(sql::kUseDatabase);
    for (const auto& step : sql::tableSteps()) {
        const bool seeded = !step.seed.empty();
        plan.add(step.definition, seeded ? nullptr : &step);
        if (seeded) {
            plan.add(step.seed, &step);
        }
    }
    return plan;
}

namespace {

// The server's own text for a table refused under --enforce-storage-engine blames NO_ENGINE_SUBSTITUTION; the user
// needs to hear which engine the server insists on.
void explainRefusedEngine(Connection& connection, const DatabaseError& error) {
    if (error.errorNumber() != ER_OPTION_PREVENTS_STATEMENT) {
        return;
    }
    std::optional<std::string> engine;
    try {
        engine = connection.select(std::string(sql::kEnforcedStorageEngine)).at(0).at(0);
    } catch (const DatabaseError&) {
        return; // a server without the setting: its own text stands
    }
    if (engine && !engine->empty()) {
        throw DatabaseError(std::string(error.what()) + " (the server allows new tables only with the storage engine " +
                                *engine + "; the tables of bolvexa are MyISAM)",
                            error.errorNumber());
    }
}

void sendPlan(Connection& connection, const Secret& password, const StepFinished& onStepFinished) {
    const Secret literal = connection.quoteString(password.view());
    const StatementPlan plan = createRunPlan(literal.view());
    for (const auto& statement : plan.statements()) {
        try {
            connection.execute(statement.text);
        } catch (const DatabaseError& error) {
            explainRefusedEngine(connection, error);
            throw;
        }
        if (statement.completes != nullptr && onStepFinished) {
            onStepFinished(*statement.completes);
        }
    }
}

// A server may accept every statement and still make something else (another engine, character set or default);
// the run succeeds only where the database is what the statements ask for.
void checkResult(Connection& connection) {
    const InstallationReport report = checkInstallation(connection);
    if (!report.madeAsAsked()) {
        std::string differences = describeDifferences(report);
        if (!differences.empty()) {
            differences.pop_back(); // the last line end; the message is shown with a full stop of its own
        }
        throw DatabaseError("The server made the database bolvexa otherwise than the create run asks:\n" + differences);
    }
}

} // namespace

void runCreate(Connection& connection, const Secret& password, const StepFinished& onStepFinished) {
    sendPlan(connection, password, onStepFinished);
    checkResult(connection);
}

void dropDatabase(Connection& connection) {
    connection.execute(statementText(sql::kDropDatabase));
}

} // namespace bolvexa
