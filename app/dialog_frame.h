#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QString>
#include <QStyle>

class QLabel;

// What every window of the program shares: its title, the frame of its dialogs and its place on the screen.

// The program's title: the program file's name without folder and extension, first character as it is, the rest
// in lower case. It is the caption of every message box the program shows.
QString applicationTitle();
QString applicationTitleFor(const QString& programPath);

// A dialog's frame: a title bar with a close button only. The window fixes its own size, so that it cannot be
// resized either.
void useDialogFrame(QWidget* window);

// The icon of a message box (SP_MessageBoxWarning, SP_MessageBoxQuestion, ...) at a message box's size, at the top of
// its place, for a dialog that is laid out like one.
QLabel* messageIcon(QWidget* dialog, QStyle::StandardPixmap icon);

// Places a top-level window, at its final size, with its middle on the middle of its screen's available area.
void centreOnScreen(QWidget* window);

// "OK" and "Mégse" for a dialog that asks for input: OK is the default and accepts the dialog (through its own
// accept, where it checks the input), Mégse rejects it.
QDialogButtonBox* okCancelButtons(QDialog* dialog);
