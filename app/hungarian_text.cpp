// The Hungarian article, "a" or "az", before a word and before a number as it is said.

#include "app/hungarian_text.h"

QString articleFor(const QString& word) {
    static const QString vowels = QStringLiteral("aáeéiíoóöőuúüűAÁEÉIÍOÓÖŐUÚÜŰ");
    return !word.isEmpty() && vowels.contains(word.front()) ? QStringLiteral("az") : QStringLiteral("a");
}

QString articleForNumber(unsigned long long number) {
    while (number >= 1000) {
        if (number < 2000) {
            return QStringLiteral("az"); // "ezer…"
        }
        number /= 1000;
    }
    unsigned long long leading = number;
    while (leading >= 10) {
        leading /= 10;
    }
    return number == 1 || leading == 5 ? QStringLiteral("az") : QStringLiteral("a");
}
