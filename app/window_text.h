#pragma once

#include <QString>
#include <optional>

namespace bolvexa {
struct ExistingData;
struct KeptRecords;
struct WaitSubject;
} // namespace bolvexa

// What the main window says in Hungarian of its actions: the question before records are cleared, the messages at an
// action's end and the line that says what an action waits for.

// Said where the work of an action could not be started, with the reason where one is known.
QString notStarted(const QString& reason);

// Said where the person answered „Nem” to the question before records are cleared: the run changed nothing.
extern const QString kNotCreated;

// The sentence that says where the tables with records were kept, agreeing with their number; empty where nothing was
// kept.
QString keptSentence(const bolvexa::KeptRecords& kept);

// Said once a create run or a drop has gone through, with where the records were kept.
QString createdText(const bolvexa::KeptRecords& kept);
QString droppedText(const bolvexa::KeptRecords& kept);

// The question before a create run clears records: which tables hold how many records that the run would clear, that
// they cannot be brought back in the new database, and where they are kept.
QString replaceQuestion(const bolvexa::ExistingData& data);

// The waiting line: what the action waits for (the server's answer where SUBJECT is not known) and how many seconds
// are left before it gives up.
QString waitText(const std::optional<bolvexa::WaitSubject>& subject, unsigned secondsLeft);
