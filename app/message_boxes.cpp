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
    useDialogFrame(&box);
    box.setAttribute(Qt::WA_QuitOnClose, false);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace

void useDialogFrame(QWidget* window) {
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void centreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        // The inside of the window is placed, not its frame, whose size is known only once it is shown.
        window->setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(), screen->availableGeometry()));
    }
}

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

QString articleForNumber(unsigned long long number) {
    while (number >= 1000) {
        if (number < 2000) {
            return QStringLiteral("az"); // "ezer…"
        }
        number /= 1000;
    }
    unsigned long long leading = number;
    while (leading >= 10) {
        leading /= 10;
    }
    return number == 1 || leading == 5 ? QStringLiteral("az") : QStringLiteral("a");
}

QDialogButtonBox* okCancelButtons(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Mégse"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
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
    useDialogFrame(this);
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
}

void StartupErrorDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Placed before it is shown, the window would have its frame, not its inside, put where the inside belongs.
    centreOnScreen(this);
}

void StartupErrorDialog::keyPressEvent(QKeyEvent* event) {
    // There is no cancel button, so Esc has nothing to press.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

const QString StoppedServerDialog::kText =
    QStringLiteral("Az adatbázis-kiszolgáló (MariaDB) telepítve van ezen a gépen, de nem fut, ezért a program nem tud "
                   "kapcsolódni hozzá.\n\n"
                   "A rendszergazda ezzel a paranccsal indíthatja el:\n"
                   "    systemctl start mariadb\n"
                   "vagy, ha a gépen nincs systemd:\n"
                   "    service mariadb start\n\n"
                   "Ha a kiszolgáló elindult, nyomja meg az „Újra” gombot!");
const QString StoppedServerDialog::kStillStopped = QStringLiteral("Az adatbázis-kiszolgáló még mindig nem válaszol.");
const QString StoppedServerDialog::kRetryButton = QStringLiteral("Újra");
const QString StoppedServerDialog::kQuitButton = QStringLiteral("Kilépés");

StoppedServerDialog::StoppedServerDialog(bool again, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("StoppedServerDialog"));
    setWindowTitle(applicationTitle());
    useDialogFrame(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);

    auto* icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize));
    icon->setAlignment(Qt::AlignTop);

    auto* text = new QLabel(kText, this);
    text->setObjectName(QStringLiteral("Text"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFixedWidth(420);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* still = new QLabel(kStillStopped, this);
    still->setObjectName(QStringLiteral("StillStopped"));
    still->setTextFormat(Qt::PlainText);
    still->setVisible(again);

    auto* retry = new QPushButton(kRetryButton, this);
    retry->setObjectName(QStringLiteral("RetryButton"));
    retry->setDefault(true);
    auto* quit = new QPushButton(kQuitButton, this);
    quit->setObjectName(QStringLiteral("QuitButton"));
    quit->setAutoDefault(true);
    connect(retry, &QPushButton::clicked, this, &QDialog::accept);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* texts = new QVBoxLayout;
    texts->addWidget(text);
    texts->addWidget(still);
    auto* message = new QHBoxLayout;
    message->addWidget(icon);
    message->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(retry);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    retry->setFocus();
    adjustSize();
    centreOnScreen(this);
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
