#include "app/message_boxes.h"

#include "provisioning/error_message.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Message boxes open while the main window may not exist yet; none of them may end the program by closing.
void showModal(QMessageBox::Icon icon, const QString& message) {
    QMessageBox box(icon, applicationTitle(), message, QMessageBox::Ok);
    box.setAttribute(Qt::WA_QuitOnClose, false);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace

QString applicationTitleFor(const QString& programPath) {
    const QString name = QFileInfo(programPath).fileName();
    const QString stem = name.left(name.indexOf(QLatin1Char('.')));
    return stem.left(1) + stem.mid(1).toLower();
}

QString applicationTitle() {
    return applicationTitleFor(QCoreApplication::applicationFilePath());
}

QString withFullStop(const QString& message) {
    return QString::fromStdString(bolvexa::withFullStop(message.toStdString()));
}

void showErrorDisplay(const QString& message) {
    showModal(QMessageBox::Critical, withFullStop(message));
}

void showCustomMessage(const QString& message) {
    showModal(QMessageBox::NoIcon, message);
}

const QString StartupErrorDialog::kText = QStringLiteral("Hiba. A MySQL adatbáziskezelöt nem találja.\n"
                                                         "A program müködéséhez szükséges.\n"
                                                         "Telepítés lépései:\n"
                                                         "1.MySQL telepítés\n"
                                                         "2.Ezen program futtatás.");

StartupErrorDialog::StartupErrorDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("StartupErrorDialog"));
    setWindowTitle(QStringLiteral("Confirm"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Icon"));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(iconSize));
    icon->setAlignment(Qt::AlignTop);

    auto* text = new QLabel(kText, this);
    text->setObjectName(QStringLiteral("Text"));
    text->setTextFormat(Qt::PlainText);

    auto* yes = new QPushButton(QStringLiteral("&Yes"), this);
    yes->setObjectName(QStringLiteral("YesButton"));
    yes->setDefault(true);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);

    auto* message = new QHBoxLayout;
    message->addWidget(icon);
    message->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void StartupErrorDialog::keyPressEvent(QKeyEvent* event) {
    // There is no cancel button, so Esc has nothing to press.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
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
