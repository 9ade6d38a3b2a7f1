#pragma once

#include "connection.h"

#include <ostream>

namespace bolvexa::cli {

// Compares the application database with what the create run makes, table by table, and writes the report. The
// expectation comes from the create run's own statement texts: each table definition is made again as a temporary
// table of the session, and each seed statement fills it, so that the server itself says what the run would have
// made. Reads only: temporary tables live in the session alone and go with it. True when everything matches.
bool verifyDatabase(Connection& zc0, Query& zq0, std::ostream& report);

} // namespace bolvexa::cli
