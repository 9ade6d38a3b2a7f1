// The check of an installation as the command-line tool prints it.
#pragma once

#include "provisioning/actions/installation_check.h"

#include <ostream>

namespace bolvexa::cli {

// The report as the command-line tool prints it: the database's differences, a line per table with its differences
// indented below it, the extras, and a closing line that says whether the database matches.
void printReport(const InstallationReport& report, std::ostream& out);

} // namespace bolvexa::cli
