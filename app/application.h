#pragma once

class QApplication;

// Application-wide behaviour: hints come up after the pointer has rested 500 ms on a control, the windows name the
// desktop entry they belong to, and Qt's own texts are Hungarian (loadQtTranslation).
void setUpApplication(QApplication& application);

// Installs Qt's Hungarian translation (qtbase_hu, Debian's qt6-translations-l10n) as the application's translator
// named "qtbaseTranslator". False where it is not installed: Qt's texts then stay English.
bool loadQtTranslation(QApplication& application);
