// Prints the check of an installation, a line per table, for the command-line tool's verify.

#include "cli/installation_report.h"

#include "provisioning/texts/sanitiser.h"

namespace bolvexa::cli {

// Writes the report in one pass, from the database itself through tables, extras and accounts to
// the verdict. It only formats what the check has already found, and a failed write is left in the
// stream's state for the caller to see.
void printReport(const InstallationReport& report, std::ostream& out) {
    // With no database there is nothing to compare, so this line stands alone, without the closing
    // verdict.
    if (!report.databaseExists) {
        out << "The database bolvexa does not exist.\n";
        return;
    }
    for (const auto& difference : report.databaseDifferences) {
        out << difference << '\n';
    }
    for (const auto& finding : report.tables) {
        // There is no default: a state added without a case would print no line, and its
        // differences would seem to belong to the table before.
        switch (finding.state) {
        case TableFinding::State::matches:
            out << finding.table << ": matches (" << finding.rows << ")\n";
            break;
        case TableFinding::State::differs:
            out << finding.table << ": differs (" << finding.rows << ")\n";
            break;
        case TableFinding::State::missing:
            out << finding.table << ": missing\n";
            break;
        case TableFinding::State::notMadeByRun:
            out << finding.table << ": not made by the create run\n";
            break;
        }
        for (const auto& difference : finding.differences) {
            out << "    " << difference << '\n';
        }
    }
    for (const auto& extra : report.extras) {
        out << "extra: " << extra << '\n';
    }
    for (const auto& problem : report.accountProblems) {
        out << problem << '\n';
    }
    if (!report.ownRecords.empty()) {
        out << "A create run asks before it clears these rows of the application's own:";
        for (const auto& table : report.ownRecords.tables) {
            // With moreThan set, rows is a lower bound: 500 prints as "(more than 500)", otherwise
            // as "(500)".
            out << ' ' << shownFromServer(table.name) << " (" << (table.moreThan ? "more than " : "") << table.rows
                << ')';
        }
        out << '\n';
    }
    // The verdict comes from matches(), not from whether anything was printed above.
    out << (report.matches() ? "The database bolvexa matches what the create run makes.\n"
                             : "The database bolvexa differs from what the create run makes.\n");
}

} // namespace bolvexa::cli
