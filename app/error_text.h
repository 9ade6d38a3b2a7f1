#pragma once
// Failures said in Hungarian, as the window shows them, and the names of the tables a copy kept.

#include "provisioning/connection/database_error.h"

#include <QString>
#include <QStringList>
#include <exception>

// A failure as the window says it, in Hungarian: the program's own fixed text (and the server's message in it)
// as it stands, and what the tool adds (that nothing was changed, where the records are, what to do next) in a
// paragraph of its own below it; a failure that is the tool's own is Hungarian throughout.
QString hungarianText(const bolvexa::DatabaseError& error);

// Any failure as the window says it: a DatabaseError in Hungarian, any other by its own text. The one place where an
// exception becomes the window's words.
QString windowText(const std::exception& error);

// The sentence that says where the tables with records were kept (their names as shown, with the catalogue's
// Hungarian names beside them), and why not all of them could be looked into where the look stopped (refusal: the
// server's message, where it refused the look); empty where nothing was kept.
QString keptRecordsText(const QString& database, const QStringList& shownTables, bolvexa::LookStop lookStopped,
                        const QString& refusal = {});

// A table as the person is told of it: its SQL name, with the catalogue's Hungarian name beside it.
QString namedTable(const QString& table);
