// The main window's Hungarian sentences, with the numbers and table names agreeing with their words.

#include "app/window_text.h"

#include "app/error_text.h"
#include "app/hungarian_text.h"
#include "provisioning/guards/wait_reports.h"
#include "provisioning/move/office_records.h"
#include "provisioning/texts/sanitiser.h"

#include <QStringList>

namespace {

// A table's name as the server gives it (Windows-1250 bytes, any characters), made harmless for showing.
QString shownTableName(const std::string& bytes) {
    // fromStdString reads UTF-8, so the name must go through shownFromServer first; the raw
    // Windows-1250 bytes would be misread.
    return QString::fromStdString(bolvexa::shownFromServer(bytes));
}

} // namespace

// A known reason brings its own leading space and brackets, as in "indítani (reason)."; an empty
// one leaves the full stop directly after the word.
QString notStarted(const QString& reason) {
    return QStringLiteral("A művelet nem indult el: a program nem tudott hozzá új szálat indítani%1. Próbálja újra!")
        .arg(reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason));
}

const QString kNotCreated =
    QStringLiteral("Az adatbázis létrehozása elmaradt, az adatbázis-kiszolgálón semmi sem változott.");

QString keptSentence(const bolvexa::KeptRecords& kept) {
    QStringList tables;
    for (const auto& table : kept.tables) {
        // Table names come as server bytes and are cleaned one by one, in the order of
        // kept.tables; keptRecordsText then makes the sentence agree with them.
        tables << shownTableName(table);
    }
    return keptRecordsText(QString::fromStdString(kept.database), tables, kept.lookStopped,
                           QString::fromStdString(kept.lookRefusal));
}

QString createdText(const bolvexa::KeptRecords& kept) {
    return QStringLiteral("Adatbázis létrehozás befejeződött. ") + keptSentence(kept);
}

QString droppedText(const bolvexa::KeptRecords& kept) {
    return QStringLiteral("Adatbázis törlése befejeződött. ") + keptSentence(kept);
}

// Builds the question from top to bottom: a line for each table, what will be emptied, how many
// records that concerns, where they go first, and the question itself.
QString replaceQuestion(const bolvexa::ExistingData& data) {
    QString text = QStringLiteral("A bolvexa adatbázisban már vannak saját adatok (nem a mintaadatok):\n\n");
    for (const auto& table : data.tables) {
        // With moreThan set, the count is only a lower bound: 12 rows read "több mint 12 sor"
        // instead of "12 sor".
        text += (table.moreThan ? QStringLiteral("    %1: több mint %2 sor\n") : QStringLiteral("    %1: %2 sor\n"))
                    .arg(namedTable(shownTableName(table.name)))
                    .arg(table.rows);
    }
    // Chooses singular or plural for both this sentence and the one about the copy, so they agree;
    // only a list of exactly one table takes the singular.
    const bool one = data.tables.size() == 1;
    text += one ? QStringLiteral("\nA létrehozás ezt a táblát kiüríti, ")
                : QStringLiteral("\nA létrehozás ezeket a táblákat kiüríti, ");
    // The article depends on how the number is spoken, except before "több mint", where it is
    // fixed. In the exact form the inner arg fills %1 with the article, and the outer one then
    // fills the lowest marker left, %2: with "az" for 5, the text becomes "az %2 sor", then "az 5
    // sor".
    text += (data.moreThan() ? QStringLiteral("a több mint %1 sor nem állítható vissza a bolvexa adatbázisban. ")
                             : QStringLiteral("%1 %2 sor nem állítható vissza a bolvexa adatbázisban. ")
                                   .arg(articleForNumber(static_cast<unsigned long long>(data.rows()))))
                .arg(data.rows());
    text += (one ? QStringLiteral("Ha folytatja, a tábla előbb egészben átkerül egy új adatbázisba: %1\n\n")
                 : QStringLiteral("Ha folytatja, a táblák előbb egészben átkerülnek egy új adatbázisba: %1\n\n"))
                .arg(QString::fromStdString(data.copyDatabase));
    text += QStringLiteral("Folytatja a létrehozást?");
    return text;
}

QString waitText(const std::optional<bolvexa::WaitSubject>& subject, unsigned secondsLeft) {
    QString text;
    // A subject that names no held table is treated like no subject at all.
    if (!subject || !subject->heldTable()) {
        text = QStringLiteral("Várakozás az adatbázis-kiszolgáló válaszára.");
    } else {
        const QString table = QString::fromStdString(subject->table);
        // The name "bolvexa" stands for the whole database here, so the sentence speaks of a
        // database and needs no article chosen for a table.
        text = table == QStringLiteral("bolvexa")
                   ? QStringLiteral("Várakozás a bolvexa adatbázisra, amelyet ")
                   : QStringLiteral("Várakozás %1 %2 táblára, amelyet ").arg(articleFor(table), namedTable(table));
        // A holderSession of 0 means the holder is not known, and the identifier and account are
        // left out.
        text += subject->holderSession != 0 ? QStringLiteral("egy másik munkamenet foglal (azonosító: %1, %2).")
                                                  .arg(subject->holderSession)
                                                  .arg(QString::fromStdString(subject->holderAccount))
                                            : QStringLiteral("egy másik munkamenet foglal.");
    }
    // WaitingLine::tick rounds the seconds up and stops at 0: a bound of 10 after 2.3 seconds
    // leaves 7.7, shown as 8.
    text += QStringLiteral(" A program %1 másodperc múlva feladja a várakozást.").arg(secondsLeft);
    return text;
}
