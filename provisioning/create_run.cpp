#include "provisioning/create_run.h"

#include "provisioning/windows1250.h"

#include <algorithm>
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
    std::string passwordStatement = statementText(sql::kSetAccountPasswordPrefix);
    // Reserved whole first, so that no copy of the password is left behind by growing the buffer.
    passwordStatement.reserve(passwordStatement.size() + passwordLiteral.size());
    passwordStatement.insert(passwordStatement.size() - 2, passwordLiteral);
    plan.addSent(std::move(passwordStatement));
    plan.add(sql::kGrantPrivileges);
    plan.add(sql::kCreateDatabase);
    plan.add(sql::kUseDatabase);
    for (const auto drop : sql::clearingDrops()) {
        plan.add(drop);
    }
    plan.add(sql::kCreateDatabase);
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

void runCreate(Connection& connection, const Secret& password, const StepFinished& onStepFinished) {
    const Secret literal = connection.quoteString(password.view());
    const StatementPlan plan = createRunPlan(literal.view());
    for (const auto& statement : plan.statements()) {
        connection.execute(statement.text);
        if (statement.completes != nullptr && onStepFinished) {
            onStepFinished(*statement.completes);
        }
    }
}

void dropDatabase(Connection& connection) {
    connection.execute(statementText(sql::kDropDatabase));
}

} // namespace bolvexa
