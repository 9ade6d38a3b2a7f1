// The program's message boxes, centred once their size is final, the error display, and the question before the
// office's records are cleared.

#include "app/message_boxes.h"

#include "app/dialog_frame.h"
#include "provisioning/texts/error_message.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// A message box lays itself out and is placed by the toolkit, with a guess at the frame, only as it is shown; it is
// centred again once its size is final.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        centreOnScreen(this);
    }
};

// Message boxes open while the main window may not exist yet; none of them may end the program by closing.
void showModal(QMessageBox::Icon icon, const QString& message) {
    CentredMessageBox box(icon, applicationTitle(), message, QMessageBox::Ok);
    // Named here, so that Qt's translation of its standard buttons leaves the program's fixed "OK" as it was.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    useDialogFrame(&box);
    box.setAttribute(Qt::WA_QuitOnClose, false);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace

QString withFullStop(const QString& message) {
    return QString::fromStdString(bolvexa::withFullStop(message.toStdString()));
}

void showErrorDisplay(const QString& message) {
    showModal(QMessageBox::Critical, withFullStop(message));
}

void showCustomMessage(const QString& message) {
    showModal(QMessageBox::NoIcon, message);
}

bool askReplaceExistingData(const QString& message) {
    QMessageBox box(QMessageBox::Warning, applicationTitle(), message, QMessageBox::Yes | QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Igen"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Nem"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
