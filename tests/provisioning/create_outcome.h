#pragma once

#include "provisioning/create_run.h"
#include "provisioning/database_error.h"

#include <functional>
#include <optional>
#include <string>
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

} // namespace bolvexa
