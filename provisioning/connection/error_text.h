#pragma once
// A failure said in English, as the command-line tool and the logs say it, and the program's fixed texts that both
// languages keep as they stand.

#include "provisioning/connection/database_error.h"

#include <string>

namespace bolvexa {

// A failure as the command-line tool and the logs say it, in English: the kind's text with its values, the sentence
// that the database bolvexa was not changed where the kind's text does not say so itself, and what was left where.
std::string englishText(const DatabaseError& error);

// Why the look into a copy did not look into every table, as a clause of the sentence that names the tables kept
// whole ("a backup lock kept the tool from looking into all of them"); refusal is the server's message, where it
// refused the look.
std::string lookStopText(LookStop stop, const std::string& refusal);

// Whether the kind is one of the program's fixed "SQL Error: " with the server's own message.
bool isFixedSqlError(ErrorKind kind) noexcept;

// The program's fixed text the kind starts from ("SQL Error: …", "Can not connect to SQL server", "No dynamic
// library from the list … found"); empty for a kind that is the tool's own. Said in both languages as it stands.
std::string fixedText(const DatabaseError& error);

} // namespace bolvexa
