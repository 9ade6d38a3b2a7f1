// The splash window: its labels, each centred where the layout puts it, and its close after three seconds.

#include "app/splash_window.h"

#include "app/dialog_frame.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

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

SplashWindow::SplashWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("splashWindow"));
    setWindowTitle(QStringLiteral("Betöltés..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(440, 311);
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setStyleHint(QFont::SansSerif);
    windowFont.setPixelSize(11);
    setFont(windowFont);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setGeometry(8, 8, 425, 297);
    // A lowered outer and a raised inner bevel, one pixel each.
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setMidLineWidth(0);
    QPalette silver = panel->palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    panel->setPalette(silver);
    panel->setAutoFillBackground(true);

    const LabelLook title{19, QPalette::NoRole, true};
    const LabelLook light{13, QPalette::Base, true};
    const LabelLook caption{13, QPalette::HighlightedText, true};
    const LabelLook subtitle{13, QPalette::WindowText, false};
    const LabelLook web{19, QPalette::WindowText, true};
    // From top to bottom.
    makeLabel(panel, "productLabel", {168, 40, 90, 24}, title, QStringLiteral("Bolvexa"));
    makeLabel(panel, "versionLabel", {176, 64, 74, 16}, light, QStringLiteral("Versió: " BOLVEXA_VERSION));
    makeLabel(panel, "yearLabel", {192, 80, 37, 16}, light, QStringLiteral("2010."));
    makeLabel(panel, "purposeLabel", {96, 96, 234, 16}, subtitle, QStringLiteral("Bolvexa adadbázis létrehozása "));
    makeLabel(panel, "makerLabel", {80, 160, 251, 16}, light,
              QStringLiteral("Készítette: Kelvarin Számitástechnika Bt."));
    makeLabel(panel, "programmerLabel", {112, 176, 195, 16}, light, QStringLiteral("Programozó: Kelemen Árpád"));
    makeLabel(panel, "addressLabel", {104, 192, 204, 16}, light, QStringLiteral("7349 Példafalva, Fő utca 12."));
    makeLabel(panel, "phoneLabel", {128, 208, 154, 16}, light, QStringLiteral("Telefon: 06 72 555 0143"));
    makeLabel(panel, "mobileLabel", {136, 224, 151, 16}, light, QStringLiteral("Mobil: 06 30 555 0178"));
    makeLabel(panel, "emailLabel", {128, 240, 161, 16}, caption, QStringLiteral("E-mail: info@kelvarin.hu"));
    makeLabel(panel, "webLabel", {136, 264, 145, 24}, web, QStringLiteral("www.kelvarin.hu"));

    // Counted from the window's creation, just before it is shown. A coarse timer may end the splash up to 150 ms
    // early or late; the splash stays its full three seconds.
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("displayTimer"));
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, &QDialog::close);
    timer->start(kDisplayMilliseconds);

    centreOnScreen(this);
}

void SplashWindow::keyPressEvent(QKeyEvent* event) {
    // The window has no buttons: Enter and Esc have nothing to press.
    event->accept();
}
