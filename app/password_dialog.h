#pragma once

#include "provisioning/bytes/secret.h"

#include <QDialog>
#include <optional>

class QLineEdit;

// Asks for the password of the application account twice, masked. Only a password that is not empty, typed the
// same twice and made of printable Windows-1250 characters is taken; otherwise the dialog says why and asks again.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(QWidget* parent = nullptr);
    ~PasswordDialog() override;

    // The password as Windows-1250 bytes, or nothing when the user cancelled.
    static std::optional<bolvexa::Secret> ask(QWidget* parent);

    void accept() override;

    static const QString kEmptyMessage;
    static const QString kMismatchMessage;
    static const QString kUnusableCharacterMessage;
    // Shown in the dialog while the password holds a character outside ASCII.
    static const QString kEncodingNote;

private:
    void clearFields();

    QLineEdit* password_;
    QLineEdit* repeated_;
    bolvexa::Secret accepted_;
};
