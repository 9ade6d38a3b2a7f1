#pragma once

#include "app/error_text.h"

#include <QString>
#include <exception>

// The program's message boxes, and its policy for errors: an error that escapes a window's handler is shown in the
// error display, and the program goes on.

// An error message as the error display shows it: a full stop is added when the text ends in a character whose
// code lies above that of the full stop.
QString withFullStop(const QString& message);

// The error display: the message with the full-stop rule, the program's title, the stop icon and OK.
void showErrorDisplay(const QString& message);

// A message with the program's title, no icon and one OK button that Enter and Esc both press.
void showCustomMessage(const QString& message);

// The question before a create run clears records of the application's own: the warning icon, the program's title,
// "Igen" and "Nem"; "Nem" is the default, and Esc and the title bar's close answer it. True for "Igen".
bool askReplaceExistingData(const QString& message);

// Runs a window handler; an error that escapes it ends the handler and is shown in the error display, and the
// program goes on.
template <typename Handler> void guarded(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        showErrorDisplay(windowText(error));
    }
}
