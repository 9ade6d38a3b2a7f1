#pragma once

#include "provisioning/connection/connection.h"
#include "provisioning/connection/database_error.h"

#include <string>

// After the connection went in the middle of a move: the server may or may not have carried out the statement it was
// sent, so the drop and the restore say only what a new look finds.
namespace bolvexa {

// Whether the error says that the connection to the server was lost (or the server did not answer in time).
bool connectionLost(const DatabaseError& error);

// Connects again, for up to kLockWaitSeconds, and tells where the tables are: what bolvexa holds now and what the
// copy holds, or, where the server cannot be reached, that it is not known (the note to add after the cause).
ErrorNote lookAgainAfterLoss(const ConnectionSettings& settings, const std::string& copy);

} // namespace bolvexa
