#pragma once

#include <QLineEdit>

// A masked line edit for a password. What is typed never leaves the program through the input method: asked for the
// text around the cursor, the selection or a position in the text, the field answers with nothing, so neither the
// compositor nor the desktop's input method program (nor a debug log of either) receives the password. The input
// method itself stays on, told that the text is hidden and sensitive, so that on-screen keyboards and composed
// letters still work.
class PasswordField : public QLineEdit {
    Q_OBJECT
public:
    explicit PasswordField(QWidget* parent = nullptr);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // Platform code may also ask through the meta-object, with an argument; that way answers the same.
    Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const;
};
