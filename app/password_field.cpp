// The masked password field, which tells the input method nothing of what is typed.

#include "app/password_field.h"

PasswordField::PasswordField(QWidget* parent) : QLineEdit(parent) {
    // The echo mode also sets the hints for hidden, sensitive text without prediction.
    setEchoMode(QLineEdit::Password);
}

QVariant PasswordField::inputMethodQuery(Qt::InputMethodQuery query) const {
    return inputMethodQuery(query, QVariant());
}

QVariant PasswordField::inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const {
    switch (query) {
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor:
        return QString();
    // Positions in an empty text; a real one would tell the password's length.
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
    case Qt::ImAbsolutePosition:
        return 0;
    default:
        return QLineEdit::inputMethodQuery(query, std::move(argument));
    }
}
