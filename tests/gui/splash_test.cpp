#include "gui_support.h"
#include "test_server.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace bolvexa::testing {
namespace {

struct SplashLook {
    bool connectionOpen = true;
    QString caption;
    QSize size;
    bool fixedSize = false;
    bool minimiseOrMaximise = true;
    QRect panel;
    QColor panelColour;
    QStringList texts;
    std::vector<int> middles;
};

SplashLook lookAt(TAboutBox* box) {
    SplashLook look;
    look.connectionOpen = Form1 != nullptr && Form1->ZC0.isOpen();
    look.caption = box->windowTitle();
    look.size = box->size();
    look.fixedSize = box->minimumSize() == box->maximumSize();
    look.minimiseOrMaximise = box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    look.panel = box->Panel1->geometry();
    look.panelColour = box->Panel1->palette().color(QPalette::Window);
    for (QLabel* label : {box->Version, box->Label1, box->Label2, box->Label8, box->Label3, box->Label4, box->Label5,
                          box->Label6, box->Label9, box->Label7, box->Label10}) {
        look.texts << label->text();
        look.middles.push_back(label->x() + label->width() / 2);
    }
    return look;
}

TEST(Splash, ComesBeforeTheConnectionAndClosesItselfAfterThreeSeconds) {
    TestServer server;
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
    ModalScript script;
    SplashLook look;
    script.then<TAboutBox>([&](TAboutBox* box) { look = lookAt(box); });
    QElapsedTimer clock;
    clock.start();
    auto form = openMainWindow();
    const qint64 shownFor = clock.elapsed();

    EXPECT_TRUE(script.finished());
    EXPECT_FALSE(look.connectionOpen);
    EXPECT_TRUE(form->ZC0.isOpen());
    // Nothing but the timer ends the splash here.
    EXPECT_GE(shownFor, 3000);
    EXPECT_EQ(look.caption, QStringLiteral("Betöltés..."));
    EXPECT_EQ(look.size, QSize(440, 311));
    EXPECT_TRUE(look.fixedSize);
    EXPECT_FALSE(look.minimiseOrMaximise);
    EXPECT_EQ(look.panel, QRect(8, 8, 425, 297));
    EXPECT_EQ(look.panelColour, QColor(192, 192, 192));
    EXPECT_EQ(look.texts.mid(0, 4), QStringList({"Bolvexa", "Versió: 7.0", "2010.", "Bolvexa adadbázis létrehozása "}));
    const QStringList makerPrefixes = {"Készítette: ", "Programozó: ", "", "Telefon: ", "Mobil: ", "E-mail: ", ""};
    for (int i = 0; i < makerPrefixes.size(); ++i) {
        EXPECT_TRUE(look.texts[4 + i].startsWith(makerPrefixes[i])) << look.texts[4 + i].toStdString();
        EXPECT_GT(look.texts[4 + i].size(), makerPrefixes[i].size());
    }
    // Every line stands about the panel's middle.
    for (std::size_t i = 0; i < look.middles.size(); ++i) {
        EXPECT_GE(look.middles[i], 204) << look.texts[i].toStdString();
        EXPECT_LE(look.middles[i], 214) << look.texts[i].toStdString();
    }

    // Hidden, then freed once an event loop runs; the program does not end with it.
    EXPECT_TRUE(QTest::qWaitFor([] { return AboutBox.isNull(); }, 1000));
    EXPECT_EQ(lastWindowClosed.count(), 0);
    EXPECT_TRUE(form->isVisible());
}

TEST(Splash, ClosedEarlyStartupGoesOnAtOnceAndTheWindowIsFreedWhenItsTimerFires) {
    TestServer server;
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
    ModalScript script;
    auto form = startMainWindow(script);
    EXPECT_TRUE(form->ZC0.isOpen());
    // Closed, not yet freed: its timer has not fired, so start-up did not wait for it.
    ASSERT_FALSE(AboutBox.isNull());
    EXPECT_FALSE(AboutBox->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([] { return AboutBox.isNull(); }, 10000));
    EXPECT_EQ(lastWindowClosed.count(), 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(Splash, EnterEscAndClicksDoNothing) {
    TestServer server;
    ModalScript script;
    std::vector<bool> stillShown;
    script.then<TAboutBox>([&](TAboutBox* box) {
        QTest::keyClick(box, Qt::Key_Return);
        stillShown.push_back(box->isVisible());
        QTest::keyClick(box, Qt::Key_Escape);
        stillShown.push_back(box->isVisible());
        QTest::mouseClick(box->Panel1, Qt::LeftButton);
        QTest::mouseClick(box->Label10, Qt::LeftButton);
        stillShown.push_back(box->isVisible());
    });
    auto form = openMainWindow();
    EXPECT_EQ(stillShown, std::vector<bool>(3, true));
    EXPECT_TRUE(form->ZC0.isOpen());
}

} // namespace
} // namespace bolvexa::testing
