// DatabaseError, and its copies with the unchanged flag or a note set.

#include "provisioning/connection/database_error.h"

#include "provisioning/connection/error_text.h"

namespace bolvexa {

// Builds the English text at construction, from the finished object: english_ is declared last, so
// what englishText reads is set by then. The two with-functions change a copy and build its text
// anew.
DatabaseError::DatabaseError(ErrorKind kind, ErrorValues values, bool unchanged, unsigned errorNumber)
    : std::runtime_error(std::string()), kind_(kind), values_(std::move(values)), unchanged_(unchanged),
      errorNumber_(errorNumber), english_(englishText(*this)) {}

DatabaseError DatabaseError::withUnchanged(bool unchanged) const {
    DatabaseError error = *this;
    error.unchanged_ = unchanged;
    error.english_ = englishText(error);
    return error;
}

DatabaseError DatabaseError::withNote(ErrorNote note) const {
    DatabaseError error = *this;
    // Appended, so the text says the notes in the order they were added.
    error.notes_.push_back(std::move(note));
    error.english_ = englishText(error);
    return error;
}

} // namespace bolvexa
