/*
 * Builds the database window and drives its two actions. The constructor lays out the controls,
 * wires both buttons through guarded and ends with FormCreate, which runs the splash and then
 * opens ZC0. Creating asks for a password, has runCreate report each table step into its progress
 * label and then closes the window; dropping empties those labels and leaves the window open. Both
 * actions work through the one statement object ZQ0 on the connection ZC0.
 */
#include "Unit1ceate.h"

#include "Unit1about.h"
#include "create_run.h"
#include "message_boxes.h"
#include "password_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

TForm1* Form1 = nullptr;

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, int left, int top, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QRect& geometry, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    // The focused button takes Enter as well as Space.
    button->setAutoDefault(true);
    return button;
}

// Labels keep their left edge and fit their width to the text.
void setLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

} // namespace

// ZQ0 is built from ZC0, so ZC0 must stay declared before it in the class: members are initialised
// in declaration order, whatever this list says.
TForm1::TForm1(std::vector<std::string> clientLibraries) : ZC0(std::move(clientLibraries)), ZQ0(ZC0) {
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString(26, QLatin1Char(' ')) + QStringLiteral("Kelvarin Számitástechnika"));
    resize(442, 307);
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setStyleHint(QFont::SansSerif);
    windowFont.setPixelSize(11);
    setFont(windowFont);

    Button1 = makeButton(this, "Button1", {72, 72, 75, 25}, QStringLiteral("Létrehoz"));
    Button1->setToolTip(QStringLiteral("Az üres adatbázis létrehozása"));
    Button1->setToolTipDuration(2500);
    Label1 = makeLabel(this, "Label1", 16, 112, QStringLiteral("1."));
    Label2 = makeLabel(this, "Label2", 16, 128, QStringLiteral("2."));
    Label3 = makeLabel(this, "Label3", 16, 144, QStringLiteral("3."));
    Label4 = makeLabel(this, "Label4", 16, 160, QStringLiteral("4."));
    // Made without makeLabel, because the larger font has to be set before adjustSize measures the
    // text.
    Label55 = new QLabel(this);
    Label55->setObjectName(QStringLiteral("Label55"));
    QFont titleFont = windowFont;
    titleFont.setPixelSize(21);
    Label55->setFont(titleFont);
    Label55->move(8, 16);
    setLabelText(Label55, QStringLiteral("Bolvexa adadbázis létrehozása "));
    Button3 = makeButton(this, "Button3", {272, 72, 99, 25}, QStringLiteral("Adatbásis törlése"));
    Label77 = makeLabel(this, "Label77", 264, 136, QStringLiteral("Törlés után az adatokat "));
    Label5 = makeLabel(this, "Label5", 16, 176, QStringLiteral("5."));
    Label6 = makeLabel(this, "Label6", 16, 192, QStringLiteral("6."));
    Label9 = makeLabel(this, "Label9", 264, 152, QStringLiteral(" nem lehet visszaállitani!"));
    Label7 = makeLabel(this, "Label7", 16, 208, QStringLiteral("7."));
    Label8 = makeLabel(this, "Label8", 16, 224, QStringLiteral("8."));
    Label10 = makeLabel(this, "Label10", 16, 240, QStringLiteral("9."));
    Label12 = makeLabel(this, "Label12", 8, 256, QStringLiteral("10."));
    Label13 = makeLabel(this, "Label13", 8, 272, QStringLiteral("11."));
    Label14 = makeLabel(this, "Label14", 8, 288, QStringLiteral("12."));

    setTabOrder(Button1, Button3);
    Button1->setFocus();
    connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { guarded([this] { Button3Click(); }); });

    // Last, because it blocks in the splash's event loop and perhaps in the error dialog's: the
    // controls must be complete by then.
    FormCreate();
}

TForm1::~TForm1() {
    if (Form1 == this) {
        Form1 = nullptr;
    }
}

// In step order, not name order: Label9 is half of the warning text, so step 9 belongs to Label10,
// and steps 10 to 12 to Label12, Label13 and Label14.
std::array<QLabel*, 12> TForm1::progressLabels() const {
    return {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label10, Label12, Label13, Label14};
}

// Step 9 reads index 8, which is Label10. A step outside 1 to 12 makes at() throw
// std::out_of_range; step 0 becomes a huge index through the cast.
QLabel* TForm1::progressLabel(int step) const {
    return progressLabels().at(static_cast<std::size_t>(step - 1));
}

void TForm1::FormCreate() {
    try {
        if (AboutBox == nullptr) {
            ShowAboutBox();
        }
    } catch (const std::exception& error) {
        // Shown like any error that escapes a handler; start-up goes on without opening the connection.
        showErrorDisplay(QString::fromUtf8(error.what()));
        return;
    }
    try {
        ZC0.open();
    } catch (const std::exception&) {
        // The cause is not shown: the dialog's text is the same whatever went wrong.
        StartupErrorDialog dialog;
        // Any answer but Accepted leaves the flag false, and the window goes on although open()
        // failed.
        startupRefused_ = dialog.exec() == QDialog::Accepted;
    }
}

// Without a password nothing has been touched yet. An exception from runCreate skips both the
// completion message and close(), so the window stays, with the progress texts reached so far.
void TForm1::Button1Click() {
    const std::optional<bolvexa::Secret> password = PasswordDialog::ask(this);
    if (!password) {
        return;
    }
    bolvexa::runCreate(ZQ0, ZC0, *password, [this](const bolvexa::sql::TableStep& step) {
        setLabelText(progressLabel(step.number), QString::fromUtf8(step.progressText));
    });
    showCustomMessage(QStringLiteral("Adatbázis létrehozás befejeződött. "));
    close();
}

// The labels are emptied only after the drop has returned; if it throws, they keep their texts.
void TForm1::Button3Click() {
    bolvexa::runDropDatabase(ZQ0);
    for (QLabel* label : progressLabels()) {
        setLabelText(label, QString());
    }
    showCustomMessage(QStringLiteral("Adatbázis törlése befejeződött. "));
}

void TForm1::showEvent(QShowEvent* event) {
    // Only the first show centres the window, so hiding and showing it again keeps its place. On
    // an available area 1920 wide, the 442 wide window starts at 960 - 221 = 739.
    if (!placed_) {
        placed_ = true;
        if (const QScreen* screen = this->screen()) {
            setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
        }
    }
    QWidget::showEvent(event);
}
