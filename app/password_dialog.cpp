// The dialog that asks twice for the application account's password and says why a password cannot be taken.

#include "app/password_dialog.h"

#include "app/dialog_frame.h"
#include "app/password_field.h"
#include "provisioning/bytes/password_rule.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The UTF-8 bytes of a field's text, wiped when done.
// The field's text as UTF-8 bytes, held as a Secret; the bytes between are wiped at once.
bolvexa::Secret fieldBytes(const QLineEdit* field) {
    QByteArray utf8 = field->text().toUtf8();
    bolvexa::Secret bytes(std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    explicit_bzero(utf8.data(), static_cast<std::size_t>(utf8.size()));
    return bytes;
}

QString messageFor(bolvexa::PasswordProblem problem) {
    switch (problem) {
    case bolvexa::PasswordProblem::empty:
        return PasswordDialog::kEmptyMessage;
    case bolvexa::PasswordProblem::mismatch:
        return PasswordDialog::kMismatchMessage;
    case bolvexa::PasswordProblem::unusableCharacter:
        return PasswordDialog::kUnusableCharacterMessage;
    case bolvexa::PasswordProblem::none:
        break;
    }
    return {};
}

} // namespace

const QString PasswordDialog::kEmptyMessage = QStringLiteral("A jelszó nem lehet üres.");
const QString PasswordDialog::kMismatchMessage = QStringLiteral("A két jelszó nem egyezik. Kérem, adja meg újra!");
const QString PasswordDialog::kUnusableCharacterMessage =
    QStringLiteral("A jelszó olyan karaktert tartalmaz, amely nem használható. Csak a közép-európai (Windows-1250) "
                   "kódlap betűi, számjegyei és írásjelei adhatók meg.");

const QString PasswordDialog::kEncodingNote =
    QStringLiteral("A jelszóban ékezetes betű vagy különleges jel van. A Bolvexa számlázóprogram így is belép vele, "
                   "de más programok (például a parancssori mariadb) nem mindig tudnak vele belépni.");

PasswordDialog::PasswordDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PasswordDialog"));
    setWindowTitle(applicationTitle());
    useDialogFrame(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);

    auto* intro = new QLabel(QStringLiteral("Adja meg a bolvexa adatbázis-felhasználó jelszavát!"), this);
    password_ = new PasswordField(this);
    password_->setObjectName(QStringLiteral("Password"));
    repeated_ = new PasswordField(this);
    repeated_->setObjectName(QStringLiteral("RepeatedPassword"));
    for (QLineEdit* field : {password_, repeated_}) {
        field->setMaxLength(256);
    }

    // The account's password is stored as the Windows-1250 bytes the invoicing application sends; a client on a UTF-8
    // terminal sends other bytes for the same letters, so whoever types such a password is told before the run.
    auto* encodingNote = new QLabel(kEncodingNote, this);
    encodingNote->setObjectName(QStringLiteral("EncodingNote"));
    encodingNote->setTextFormat(Qt::PlainText);
    encodingNote->setWordWrap(true);
    encodingNote->setVisible(false);
    // The note has its room from the start, so the dialog keeps its size while the password is typed.
    QSizePolicy notePolicy = encodingNote->sizePolicy();
    notePolicy.setRetainSizeWhenHidden(true);
    encodingNote->setSizePolicy(notePolicy);
    connect(password_, &QLineEdit::textChanged, encodingNote, [encodingNote](const QString& text) {
        encodingNote->setVisible(std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x7F; }));
    });

    auto* buttons = okCancelButtons(this);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Jelszó:"), password_);
    fields->addRow(QStringLiteral("Jelszó még egyszer:"), repeated_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Wrapped within the width the other rows give the dialog, the note does not widen it.
    const QMargins margins = layout->contentsMargins();
    encodingNote->setFixedWidth(layout->sizeHint().width() - margins.left() - margins.right());
    layout->insertWidget(2, encodingNote);

    setTabOrder(password_, repeated_);
    password_->setFocus();
}

PasswordDialog::~PasswordDialog() {
    clearFields();
}

void PasswordDialog::clearFields() {
    password_->clear();
    repeated_->clear();
}

void PasswordDialog::accept() {
    const bolvexa::Secret first = fieldBytes(password_);
    const bolvexa::Secret second = fieldBytes(repeated_);
    bolvexa::CheckedPassword checked = bolvexa::checkPassword(first.view(), second.view());
    clearFields();
    if (checked.problem != bolvexa::PasswordProblem::none) {
        QMessageBox box(QMessageBox::Warning, applicationTitle(), messageFor(checked.problem), QMessageBox::Ok, this);
        useDialogFrame(&box);
        box.exec();
        password_->setFocus();
        return;
    }
    accepted_ = std::move(checked.password);
    QDialog::accept();
}

std::optional<bolvexa::Secret> PasswordDialog::ask(QWidget* parent) {
    PasswordDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return std::move(dialog.accepted_);
}
