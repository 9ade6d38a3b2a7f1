#include "create_run.h"

#include "windows1250.h"

#include <stdexcept>

namespace bolvexa {

StatementPlan::~StatementPlan() {
    for (auto& statement : statements_) {
        for (auto& line : statement.lines) {
            wipe(line);
        }
    }
}

void StatementPlan::add(std::string_view utf8Text, const sql::TableStep* completes) {
    statements_.push_back({statementLines(utf8Text), completes});
}

std::vector<std::string> statementLines(std::string_view utf8Text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = utf8Text.find('\n', start);
        const auto line = toWindows1250(utf8Text.substr(start, end - start));
        if (!line) {
            throw std::logic_error("statement text outside Windows-1250");
        }
        lines.push_back(*line);
        if (end == std::string_view::npos) {
            return lines;
        }
        start = end + 1;
    }
}

StatementPlan createRunPlan(std::string_view passwordLiteral) {
    StatementPlan plan;
    plan.add(sql::kCreateAccount);
    std::vector<std::string> passwordLines = statementLines(sql::kSetAccountPasswordPrefix);
    passwordLines.back().reserve(passwordLines.back().size() + passwordLiteral.size());
    passwordLines.back() += passwordLiteral;
    plan.addWindows1250(std::move(passwordLines));
    plan.add(sql::kGrantPrivileges);
    plan.add(sql::kCreateDatabase);
    plan.add(sql::kUseDatabase);
    for (const auto drop : sql::kClearingDrops) {
        plan.add(drop);
    }
    plan.add(sql::kCreateDatabase);
    plan.add(sql::kUseDatabase);
    for (const auto& step : sql::tableSteps()) {
        // A table without a definition has no step to run.
        if (step.definition.empty()) {
            continue;
        }
        const bool seeded = !step.seed.empty();
        plan.add(step.definition, seeded ? nullptr : &step);
        if (seeded) {
            plan.add(step.seed, &step);
        }
    }
    return plan;
}

void sendStatement(Query& zq0, const std::vector<std::string>& lines) {
    zq0.close();
    zq0.clear();
    for (const auto& line : lines) {
        zq0.addLine(line);
    }
    zq0.execute();
}

void runCreate(Query& zq0, Connection& zc0, const Secret& password, const StepFinished& onStepFinished) {
    const Secret literal = zc0.quoteString(password.view());
    const StatementPlan plan = createRunPlan(literal.view());
    for (const auto& statement : plan.statements()) {
        try {
            sendStatement(zq0, statement.lines);
        } catch (...) {
            zq0.clear(); // the failed statement may be the one that holds the password
            throw;
        }
        if (statement.completes != nullptr && onStepFinished) {
            onStepFinished(*statement.completes);
        }
    }
}

void runDropDatabase(Query& zq0) {
    sendStatement(zq0, statementLines(sql::kDropDatabase));
}

} // namespace bolvexa
