// The start-up dialog and the stopped-server dialog, with the start commands of the installed server's service.

#include "app/startup_dialogs.h"

#include "app/dialog_frame.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Builds the two modal dialogs that can appear when no database server answers at start, and gives
// the person's choice back as the QDialog result. Each constructor sets up the frame, then the
// icon, labels and buttons, then the layouts, and fixes the size last. The two results mean
// different things: accepting the first dialog ends the program, while accepting the second tries
// the server again and rejecting it ends the program. The texts are fixed apart from the service
// name, which textFor puts into the commands.
const QString StartupErrorDialog::kText = QStringLiteral("Hiba. A MySQL adatbáziskezelöt nem találja.\n"
                                                         "A program müködéséhez szükséges.\n"
                                                         "Telepítés lépései:\n"
                                                         "1.MySQL telepítés\n"
                                                         "2.Ezen program futtatás.");

StartupErrorDialog::StartupErrorDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("StartupErrorDialog"));
    setWindowTitle(QStringLiteral("Confirm"));
    useDialogFrame(this);
    // Closing the dialog must not count as closing the application's last window, or Qt could quit
    // by itself before the caller has acted on the result.
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);

    auto* icon = messageIcon(this, QStyle::SP_MessageBoxQuestion);
    icon->setObjectName(QStringLiteral("Icon"));

    auto* text = new QLabel(kText, this);
    text->setObjectName(QStringLiteral("Text"));
    text->setTextFormat(Qt::PlainText);

    auto* yes = new QPushButton(QStringLiteral("&Yes"), this);
    yes->setObjectName(QStringLiteral("YesButton"));
    yes->setDefault(true);
    // Yes gives Accepted, while the title bar's close goes through QDialog's reject and gives
    // Rejected; the result tells the two apart.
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
    // QDialog may place the window itself while it handles this event, so the centring has to come
    // after it.
    QDialog::showEvent(event);
    // Placed before it is shown, the window would have its frame, not its inside, put where the inside belongs.
    centreOnScreen(this);
}

void StartupErrorDialog::keyPressEvent(QKeyEvent* event) {
    // There is no cancel button, so Esc has nothing to press.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Left to QDialog, Esc would call reject and count as closing through the title bar.
        // Accepting the event also keeps it from going on to a parent widget.
        event->accept();
        return;
    }
    // Enter still reaches QDialog here, which presses the default button.
    QDialog::keyPressEvent(event);
}

// One call of arg fills both markers, so %2 takes the service name in both commands. "mysql" gives
// "(MySQL)", "systemctl start mysql" and "service mysql start"; any other name is shown as
// MariaDB.
QString StoppedServerDialog::textFor(const QString& service) {
    return QStringLiteral("Az adatbázis-kiszolgáló (%1) telepítve van ezen a gépen, de nem fut, ezért a program nem "
                          "tud kapcsolódni hozzá.\n\n"
                          "A rendszergazda ezzel a paranccsal indíthatja el:\n"
                          "    systemctl start %2\n"
                          "vagy, ha a gépen nincs systemd:\n"
                          "    service %2 start\n\n"
                          "Ha a kiszolgáló elindult, nyomja meg az „Újra” gombot!")
        .arg(service == QStringLiteral("mysql") ? QStringLiteral("MySQL") : QStringLiteral("MariaDB"), service);
}

const QString StoppedServerDialog::kStillStopped = QStringLiteral("Az adatbázis-kiszolgáló még mindig nem válaszol.");
// The last sentence of textFor quotes this label, so the two must change together.
const QString StoppedServerDialog::kRetryButton = QStringLiteral("Újra");
const QString StoppedServerDialog::kQuitButton = QStringLiteral("Kilépés");

StoppedServerDialog::StoppedServerDialog(const QString& service, bool again, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("StoppedServerDialog"));
    setWindowTitle(applicationTitle());
    useDialogFrame(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);

    auto* icon = messageIcon(this, QStyle::SP_MessageBoxWarning);

    auto* text = new QLabel(textFor(service), this);
    text->setObjectName(QStringLiteral("Text"));
    // As plain text, the line feeds and the indent of the commands stay as written, and nothing in
    // the service name is read as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    // The height of a wrapped label depends on its width; a fixed width gives the layout one
    // definite height to work with.
    text->setFixedWidth(420);
    // Lets the commands be selected and copied instead of typed.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* still = new QLabel(kStillStopped, this);
    still->setObjectName(QStringLiteral("StillStopped"));
    still->setTextFormat(Qt::PlainText);
    // The label is made either way, but a hidden widget takes no room in the layout, so the dialog
    // is shorter the first time.
    still->setVisible(again);

    auto* retry = new QPushButton(kRetryButton, this);
    retry->setObjectName(QStringLiteral("RetryButton"));
    retry->setDefault(true);
    auto* quit = new QPushButton(kQuitButton, this);
    quit->setObjectName(QStringLiteral("QuitButton"));
    // An auto-default button acts as the default while it has the focus: after Tab to it, Enter
    // quits rather than retries.
    quit->setAutoDefault(true);
    connect(retry, &QPushButton::clicked, this, &QDialog::accept);
    // Esc and the title bar's close end in reject too, so all three ways out give the same result.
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
    // The size is settled before the centring, since a later resize would shift the middle.
    adjustSize();
    centreOnScreen(this);
}
