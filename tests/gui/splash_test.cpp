// The splash window: it comes before the connection, closes itself after three seconds or when closed early, and
// takes no keys or clicks.

#include "tests/gui/gui_support.h"
#include "tests/support/test_server.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>
#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>

namespace bolvexa::testing {
namespace {

// What the splash showed while it was open, copied out because the window is already destroyed
// when the checks run. The three flags start at the opposite of what the test expects, so a look
// that was never taken fails.
struct SplashLook {
    bool connectionOpen = true;
    QString caption;
    QSize size;
    bool fixedSize = false;
    bool minimiseOrMaximise = true;
    QRect panel;
    QColor panelColour;
    QStringList texts;
    // Runs parallel to texts: the same index means the same label.
    std::vector<int> middles;
};

// Children are found by object name, so the names used here have to match those the window sets.
SplashLook lookAt(SplashWindow* box, const Connection& connection) {
    SplashLook look;
    look.connectionOpen = connection.isOpen();
    look.caption = box->windowTitle();
    look.size = box->size();
    look.fixedSize = box->minimumSize() == box->maximumSize();
    // True if either hint is set, so the test's EXPECT_FALSE rules out both buttons.
    look.minimiseOrMaximise = box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    const auto* panel = box->findChild<QFrame*>(QStringLiteral("panel"));
    look.panel = panel->geometry();
    look.panelColour = panel->palette().color(QPalette::Window);
    // From top to bottom.
    for (const char* name :
         {"productLabel", "versionLabel", "yearLabel", "purposeLabel", "makerLabel", "programmerLabel", "addressLabel",
          "phoneLabel", "mobileLabel", "emailLabel", "webLabel"}) {
        const auto* label = box->findChild<QLabel*>(QString::fromLatin1(name));
        look.texts << label->text();
        // x() counts from the label's parent, and the halving drops a remainder: x 10 and width
        // 405 give 10 + 202 = 212.
        look.middles.push_back(label->x() + label->width() / 2);
    }
    return look;
}

TEST(Splash, ComesBeforeTheConnectionAndClosesItselfAfterThreeSeconds) {
    TestServer server;
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
    ModalScript script;
    SplashLook look;
    Connection connection;
    // Turns null when the window is destroyed, so the last checks can ask about it without
    // touching a dead object.
    QPointer<SplashWindow> splash;
    // Registered before runStartup, which returns only after the splash has ended. The step reads
    // the connection's state at that moment and leaves the window open.
    script.then<SplashWindow>([&](SplashWindow* box) {
        splash = box;
        look = lookAt(box, connection);
    });
    QElapsedTimer clock;
    clock.start();
    const StartupOutcome outcome = runStartup(connection);
    const qint64 shownFor = clock.elapsed();

    EXPECT_TRUE(script.finished());
    EXPECT_EQ(outcome, StartupOutcome::openMainWindow);
    EXPECT_TRUE(connection.isOpen());
    EXPECT_FALSE(look.connectionOpen);
    // Nothing but the timer ends the splash here.
    EXPECT_GE(shownFor, 3000);
    EXPECT_EQ(look.caption, QStringLiteral("Betöltés..."));
    EXPECT_EQ(look.size, QSize(440, 311));
    EXPECT_TRUE(look.fixedSize);
    EXPECT_FALSE(look.minimiseOrMaximise);
    EXPECT_EQ(look.panel, QRect(8, 8, 425, 297));
    EXPECT_EQ(look.panelColour, QColor(192, 192, 192));
    // Compared whole, including the trailing space of the purpose line.
    EXPECT_EQ(look.texts.mid(0, 4), QStringList({"Bolvexa", "Versió: 7.0", "2010.", "Bolvexa adadbázis létrehozása "}));
    // These belong to texts[4] to texts[10], in the order lookAt reads the labels. The address and
    // web lines have no prefix; for them only the size check below says something, namely that
    // they are not empty.
    const QStringList makerPrefixes = {"Készítette: ", "Programozó: ", "", "Telefon: ", "Mobil: ", "E-mail: ", ""};
    for (int i = 0; i < makerPrefixes.size(); ++i) {
        EXPECT_TRUE(look.texts[4 + i].startsWith(makerPrefixes[i])) << look.texts[4 + i].toStdString();
        EXPECT_GT(look.texts[4 + i].size(), makerPrefixes[i].size());
    }
    // Every line stands about the panel's middle.
    for (std::size_t i = 0; i < look.middles.size(); ++i) {
        // Half of the panel's width of 425 is 212, so a line may stand 8 pixels to the left of
        // that or 2 to the right.
        EXPECT_GE(look.middles[i], 204) << look.texts[i].toStdString();
        EXPECT_LE(look.middles[i], 214) << look.texts[i].toStdString();
    }

    // Gone once start-up has moved on; the program does not end with it.
    EXPECT_TRUE(splash.isNull());
    EXPECT_EQ(lastWindowClosed.count(), 0);
}

TEST(Splash, ClosedEarlyStartupGoesOnAtOnce) {
    TestServer server;
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
    ModalScript script;
    QElapsedTimer clock;
    clock.start();
    auto program = startMainWindow(script);
    EXPECT_LT(clock.elapsed(), SplashWindow::kDisplayMilliseconds);
    EXPECT_TRUE(program.connection->isOpen());
    EXPECT_TRUE(program.window->isVisible());
    // Its timer is gone with it: nothing closes anything later, and the program does not end.
    QTest::qWait(SplashWindow::kDisplayMilliseconds + 200);
    // The splash's timer would have started before this wait did, so waiting the full display time
    // and 200 ms more outlasts it. The spy has been listening since before start-up.
    EXPECT_EQ(lastWindowClosed.count(), 0);
    EXPECT_TRUE(program.window->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // topLevelWidgets() lists hidden windows too, so this shows that the splash was destroyed and
    // not merely hidden.
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(windows.begin(), windows.end(),
                             [](QWidget* window) { return qobject_cast<SplashWindow*>(window) != nullptr; }));
}

TEST(Splash, EnterEscAndClicksDoNothing) {
    TestServer server;
    ModalScript script;
    std::vector<bool> stillShown;
    script.then<SplashWindow>([&](SplashWindow* box) {
        QTest::keyClick(box, Qt::Key_Return);
        stillShown.push_back(box->isVisible());
        QTest::keyClick(box, Qt::Key_Escape);
        stillShown.push_back(box->isVisible());
        QTest::mouseClick(box->findChild<QFrame*>(QStringLiteral("panel")), Qt::LeftButton);
        QTest::mouseClick(box->findChild<QLabel*>(QStringLiteral("webLabel")), Qt::LeftButton);
        // One entry covers both clicks, which makes three in all.
        stillShown.push_back(box->isVisible());
    });
    auto program = startProgram();
    // Also fails if the step never ran, since the vector would then be empty.
    EXPECT_EQ(stillShown, std::vector<bool>(3, true));
    EXPECT_TRUE(program.connection->isOpen());
}

} // namespace
} // namespace bolvexa::testing
