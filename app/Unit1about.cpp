#include "Unit1about.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTimer>

QPointer<TAboutBox> AboutBox;

namespace {

struct LabelLook {
    int pixelSize;
    QPalette::ColorRole colour; // QPalette::NoRole: black
    bool transparent;
};

// The label's middle stays where the layout puts it, whatever width the desktop's font gives the text.
QLabel* makeLabel(QWidget* panel, const char* name, const QRect& layout, const LabelLook& look, const QString& text) {
    auto* label = new QLabel(text, panel);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(look.pixelSize);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    const QColor colour = look.colour == QPalette::NoRole ? QColor(Qt::black) : panel->palette().color(look.colour);
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Window, panel->palette().color(QPalette::Window));
    label->setPalette(palette);
    label->setAutoFillBackground(!look.transparent);
    label->adjustSize();
    label->move(layout.left() + layout.width() / 2 - label->width() / 2, layout.top());
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Betöltés..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(440, 311);
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setStyleHint(QFont::SansSerif);
    windowFont.setPixelSize(11);
    setFont(windowFont);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 425, 297);
    // A lowered outer and a raised inner bevel, one pixel each.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(0);
    QPalette silver = Panel1->palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    Panel1->setPalette(silver);
    Panel1->setAutoFillBackground(true);

    const LabelLook title{19, QPalette::NoRole, true};
    const LabelLook light{13, QPalette::Base, true};
    const LabelLook caption{13, QPalette::HighlightedText, true};
    const LabelLook subtitle{13, QPalette::WindowText, false};
    const LabelLook web{19, QPalette::WindowText, true};
    Version = makeLabel(Panel1, "Version", {168, 40, 90, 24}, title, QStringLiteral("Bolvexa"));
    Label1 = makeLabel(Panel1, "Label1", {176, 64, 74, 16}, light, QStringLiteral("Versió: 7.0"));
    Label2 = makeLabel(Panel1, "Label2", {192, 80, 37, 16}, light, QStringLiteral("2010."));
    Label3 = makeLabel(Panel1, "Label3", {80, 160, 251, 16}, light,
                       QStringLiteral("Készítette: Kelvarin Számitástechnika Bt."));
    Label4 = makeLabel(Panel1, "Label4", {112, 176, 195, 16}, light, QStringLiteral("Programozó: Kelemen Árpád"));
    Label5 = makeLabel(Panel1, "Label5", {104, 192, 204, 16}, light, QStringLiteral("7349 Példafalva, Fő utca 12."));
    Label6 = makeLabel(Panel1, "Label6", {128, 208, 154, 16}, light, QStringLiteral("Telefon: 06 72 555 0143"));
    Label7 = makeLabel(Panel1, "Label7", {128, 240, 161, 16}, caption, QStringLiteral("E-mail: info@kelvarin.hu"));
    Label8 = makeLabel(Panel1, "Label8", {96, 96, 234, 16}, subtitle, QStringLiteral("Bolvexa adadbázis létrehozása "));
    Label9 = makeLabel(Panel1, "Label9", {136, 224, 151, 16}, light, QStringLiteral("Mobil: 06 30 555 0178"));
    Label10 = makeLabel(Panel1, "Label10", {136, 264, 145, 24}, web, QStringLiteral("www.kelvarin.hu"));

    // Counted from the window's creation, just before it is shown.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(3000);
    // A coarse timer may end the splash up to 150 ms early or late; the splash stays its full three seconds.
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &TAboutBox::Timer1Timer);
    Timer1->start();

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
    }
}

void TAboutBox::Timer1Timer() {
    close();
    // Freed once control is back in an event loop, never inside its own handler.
    deleteLater();
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    // The window has no buttons: Enter and Esc have nothing to press.
    event->accept();
}

void ShowAboutBox() {
    AboutBox = new TAboutBox;
    AboutBox->exec();
}
