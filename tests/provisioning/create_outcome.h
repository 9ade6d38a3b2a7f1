#pragma once

// What the provisioning tests share about a create run: how it ended, and the question it asked before it cleared
// records of the application's own.

#include "provisioning/actions/create_run.h"
#include "provisioning/connection/database_error.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bolvexa {

// How a create run ended: the table steps it finished and the error that stopped it, if any.
struct CreateOutcome {
    std::vector<int> finishedSteps;
    std::optional<std::string> error;
    bool declined = false;
};

// A create run on a connection of its own, as a fresh start of the program makes it. afterStep runs as each table
// step finishes, before the run goes on.
// confirmReplace answers the question before records of the application's own are cleared (none declines).
inline CreateOutcome create(const std::string& password, const std::function<void(int)>& afterStep = {},
                            const ConfirmReplace& confirmReplace = {}) {
    Connection connection;
    CreateOutcome outcome;
    try {
        outcome.declined = !runCreate(
            connection, Secret(password),
            [&](const sql::TableStep& step) {
                outcome.finishedSteps.push_back(step.number);
                if (afterStep) {
                    afterStep(step.number);
                }
            },
            confirmReplace);
    } catch (const DatabaseError& error) {
        outcome.error = error.what();
    }
    return outcome;
}

// A create run on a connection of its own whose question before records of the application's own are cleared is
// answered yes: the tables every question named, in order, with their rows, the copy the last one named, whether the
// run completed, and the records it kept.
struct AnsweredRun {
    bool completed = false;
    std::vector<std::pair<std::string, std::size_t>> asked;
    std::string copyDatabase;
    KeptRecords kept;

    std::vector<std::string> askedTables() const {
        std::vector<std::string> names;
        for (const auto& table : asked) {
            names.push_back(table.first);
        }
        return names;
    }
};

inline AnsweredRun createAnsweringYes(const std::string& password) {
    Connection connection;
    AnsweredRun run;
    run.completed = runCreate(
        connection, Secret(password), {},
        [&run](const ExistingData& data) {
            for (const auto& table : data.tables) {
                run.asked.emplace_back(table.name, table.rows);
            }
            run.copyDatabase = data.copyDatabase;
            return true;
        },
        &run.kept);
    return run;
}

} // namespace bolvexa
