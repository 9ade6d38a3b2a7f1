#pragma once

#include <QString>

// The article before a word or a number, as Hungarian wants it: "az" before a vowel, "a" before a consonant.

// "a" or "az" before a word: "az" before a vowel.
QString articleFor(const QString& word);

// "a" or "az" before a number written in digits, as the number is said: "az" before "egy", "öt…" and "ezer…" (1, 5,
// 50, 500, 1000–1999, 5000, …), "a" before every other.
QString articleForNumber(unsigned long long number);
