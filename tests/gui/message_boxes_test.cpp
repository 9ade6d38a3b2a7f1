// The program's message boxes and start-up dialog: their titles, texts, icons and buttons, their place on the
// screen, and Qt's own boxes under the program's translation.

#include "app/access_dialog.h"
#include "app/application.h"
#include "app/dialog_frame.h"
#include "app/hungarian_text.h"
#include "app/message_boxes.h"
#include "app/startup_dialogs.h"
#include "tests/gui/gui_support.h"

#include <QMenu>
#include <QStyle>
#include <QTranslator>
#include <gtest/gtest.h>

namespace bolvexa::testing {
namespace {

// Checks plain text functions directly and modal windows through a ModalScript. A modal test
// queues its step first and then makes the call that opens the window. That call runs an event
// loop in which the script's timer finds the window and passes it to the step, which copies out
// what the test needs and dismisses it; then the call returns and the copies are compared. A step
// queued after the call would come too late to answer it. The tests share one application object
// and its installed translator, so the test that removes the translator also puts it back.
TEST(ApplicationTitle, IsTheProgramFileNameWithoutExtensionRestInLowerCase) {
    // The name is cut at its first dot, not its last, so BOLVEXA_CREATE.v2.bin loses both .v2 and
    // .bin, while the dot in the directory x.d plays no part. The first letter keeps its case, so
    // bolvexa is not capitalised, and lower-casing reaches accented letters too.
    const std::pair<QString, QString> cases[] = {
        {"/usr/local/bin/Bolvexa_Create", "Bolvexa_create"},
        {"/opt/x/Bolvexa_Create.exe", "Bolvexa_create"},
        {"/opt/x.d/BOLVEXA_CREATE.v2.bin", "Bolvexa_create"},
        {"/opt/ÁRVÍZ", "Árvíz"},
        {"/opt/bolvexa", "bolvexa"},
    };
    for (const auto& [path, title] : cases) {
        EXPECT_EQ(applicationTitleFor(path), title) << path.toStdString();
    }
    EXPECT_EQ(applicationTitle(), applicationTitleFor(QCoreApplication::applicationFilePath()));
}

TEST(ErrorDisplay, AddsAFullStopOnlyAfterACharacterAboveTheFullStop) {
    // The rule compares character codes with that of the full stop, 46. A slash (47), digits, a
    // colon, a question mark and letters lie above it and gain a stop, even where that reads
    // oddly, as in "why?.". A blank (32), an apostrophe (39), a closing bracket (41), a comma (44)
    // and a hyphen (45) lie below it and gain none. An empty message stays empty.
    const std::pair<QString, QString> cases[] = {
        {"ends in a letter", "ends in a letter."},
        {"digit 2", "digit 2."},
        {"a/b/", "a/b/."},
        {"colon:", "colon:."},
        {"why?", "why?."},
        {"done.", "done."},
        {"(2)", "(2)"},
        {"'x'", "'x'"},
        {"a,", "a,"},
        {"a-", "a-"},
        {"blank ", "blank "},
        {"", ""},
        {"ékezet é", "ékezet é."},
    };
    for (const auto& [message, shown] : cases) {
        EXPECT_EQ(withFullStop(message), shown) << message.toStdString();
    }
}

TEST(HungarianText, TheArticleBeforeANumberFollowsHowTheNumberIsSaid) {
    // A leading 5 takes "az" at any length. A leading 1 takes it only when it stands alone in its
    // group of three digits, as in 1, 1000 and 1500000; in 10, 150 or 12000000 the spoken number
    // starts with a consonant.
    const std::pair<unsigned long long, const char*> cases[] = {
        {0, "a"},        {1, "az"},       {2, "a"},       {5, "az"},       {10, "a"},       {11, "a"},
        {15, "a"},       {50, "az"},      {51, "az"},     {100, "a"},      {150, "a"},      {500, "az"},
        {999, "a"},      {1000, "az"},    {1999, "az"},   {2000, "a"},     {5000, "az"},    {10000, "a"},
        {50000, "az"},   {100000, "a"},   {500000, "az"}, {1000000, "az"}, {1500000, "az"}, {2000000, "a"},
        {5000000, "az"}, {12000000, "a"},
    };
    for (const auto& [number, article] : cases) {
        EXPECT_EQ(articleForNumber(number), QString::fromLatin1(article)) << number;
    }
}

TEST(ErrorDisplay, ShowsTheMessageWithTheProgramTitleTheStopIconAndOk) {
    ModalScript script;
    ShownBox shown;
    script.then<QMessageBox>(recordBox(shown));
    showErrorDisplay(QStringLiteral("SQL Error: Unknown database 'test'"));
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(shown.caption, applicationTitle());
    // The text ends in an apostrophe, which is below the full stop in code order, so it is
    // expected back unchanged.
    EXPECT_EQ(shown.text, QStringLiteral("SQL Error: Unknown database 'test'"));
    EXPECT_EQ(shown.icon, QMessageBox::Critical);
    EXPECT_EQ(shown.buttons, QStringList{QStringLiteral("OK")});
}

TEST(CustomMessage, HasTheProgramTitleNoIconAndOneOkThatEnterEscAndTheTitleBarDismiss) {
    // Each way a person dismisses it.
    const std::pair<const char*, std::function<void(QMessageBox*)>> dismissals[] = {
        {"OK clicked", [](QMessageBox* box) { box->buttons().front()->click(); }},
        {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }},
        {"Esc", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }},
        {"the title bar's close", [](QMessageBox* box) { box->close(); }},
    };
    for (const auto& [way, dismiss] : dismissals) {
        // A new script for each way of dismissal keeps a step left over from a failed round from
        // answering the next box.
        ModalScript script;
        ShownBox shown;
        script.then<QMessageBox>([&, &dismiss = dismiss](QMessageBox* box) {
            shown.caption = box->windowTitle();
            shown.icon = box->icon();
            shown.text = box->text();
            // QMessageBox takes a lone button as its escape button, which is what lets Esc and the
            // title bar close the box; a second button could take that away.
            EXPECT_EQ(box->buttons().size(), 1) << way;
            dismiss(box);
        });
        showCustomMessage(QStringLiteral("Adatbázis törlése befejeződött. "));
        EXPECT_TRUE(script.finished()) << way;
        EXPECT_EQ(shown.caption, applicationTitle()) << way;
        EXPECT_EQ(shown.icon, QMessageBox::NoIcon) << way;
        // The blank at the end of the message has to survive, so the text is compared untrimmed.
        EXPECT_EQ(shown.text, QStringLiteral("Adatbázis törlése befejeződött. ")) << way;
    }
}

// Where a message box stood, against the middle of its screen's available area.
struct Placement {
    QRect box;
    QRect available;
};

TEST(MessageBoxes, StandCentredOnTheScreenWhicheverWindowIsActive) {
    // A window off in a corner is active, as the main window may be after the user moved it.
    QWidget elsewhere;
    elsewhere.setGeometry(20, 20, 160, 90);
    elsewhere.show();
    elsewhere.activateWindow();
    // The window must be on the screen before the first box opens, or there would be nothing to
    // draw the box away from the middle.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    const std::pair<const char*, std::function<void()>> boxes[] = {
        {"custom message, short", [] { showCustomMessage(QStringLiteral("Adatbázis törlése befejeződött. ")); }},
        {"error display, long",
         [] {
             showErrorDisplay(QStringLiteral("Can't connect to local server through socket '/run/mysqld/mysqld.sock' "
                                             "(2) and a second line of explanation that wraps"));
         }},
    };
    for (const auto& [name, show] : boxes) {
        ModalScript script;
        Placement placement;
        script.then<QMessageBox>([&placement](QMessageBox* box) {
            // Read while the box is still open, since Enter dismisses it on the next line.
            placement = {box->geometry(), box->screen()->availableGeometry()};
            QTest::keyClick(box, Qt::Key_Return);
        });
        show();
        // Stops here if the step never ran, because the checks below would then compare two empty
        // rectangles.
        ASSERT_TRUE(script.finished()) << name;
        // QRect::center() rounds to whole pixels, hence the tolerance of 1. On an area 1919 px
        // wide the middle is 959; a box 300 px wide placed at 809 ends at 1108 and has its middle
        // at 958, an offset of -1.
        const QPoint offset = placement.box.center() - placement.available.center();
        EXPECT_LE(std::abs(offset.x()), 1) << name << ": " << offset.x() << " px right of the middle";
        EXPECT_LE(std::abs(offset.y()), 1) << name << ": " << offset.y() << " px below the middle";
        // A box larger than the screen could still be centred, so its edges are checked as well.
        EXPECT_TRUE(placement.available.contains(placement.box)) << name;
    }
}

TEST(StartupErrorDialog, ShowsFiveLinesUnderConfirmWithOnlyYesWhichEnterPresses) {
    ModalScript script;
    DialogLook look;
    bool stillOpenAfterEsc = false;
    script.then<StartupErrorDialog>([&](StartupErrorDialog* dialog) {
        // The look is taken before any key is sent. Esc then has to leave the dialog open so that
        // Enter can still accept it.
        look = lookAt(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        stillOpenAfterEsc = dialog->isVisible();
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    StartupErrorDialog dialog;
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(look.caption, QStringLiteral("Confirm"));
    // Comparing a list also fixes the line breaks: a missing or an extra one changes the number of
    // lines.
    EXPECT_EQ(look.text.split(QLatin1Char('\n')),
              QStringList({"Hiba. A MySQL adatbáziskezelöt nem találja.", "A program müködéséhez szükséges.",
                           "Telepítés lépései:", "1.MySQL telepítés", "2.Ezen program futtatás."}));
    EXPECT_EQ(look.buttons, QStringList{QStringLiteral("&Yes")});
    EXPECT_TRUE(look.hasIcon);
    EXPECT_TRUE(stillOpenAfterEsc);
}

TEST(StartupErrorDialog, ClosingItThroughTheTitleBarIsNotYes) {
    ModalScript script;
    // Unlike Esc, which the dialog ignores, closing the window does end it, and with a result the
    // caller can tell from Yes.
    script.then<StartupErrorDialog>([](StartupErrorDialog* dialog) { dialog->close(); });
    StartupErrorDialog dialog;
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(script.finished());
}

// The entries of a field's context menu, without their shortcuts.
QStringList contextMenuEntries(QLineEdit* field) {
    // The caller owns the menu Qt creates here, so it is deleted on return. It is never shown, and
    // so needs no script.
    const std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            // Qt puts the shortcut after a tab in the same text; the part before the tab is kept,
            // with the ampersand that marks the access key.
            entries << action->text().section(QLatin1Char('\t'), 0, 0);
        }
    }
    return entries;
}

// The test program loads Qt's translation as the program does (setUpApplication), whatever the machine's language.
TEST(QtTranslation, AFieldsContextMenuIsHungarian) {
    AccountLoginDialog dialog(QStringLiteral("root"));
    auto* account = dialog.findChild<QLineEdit*>(QStringLiteral("Account"));
    // The helper dereferences the field, so a missing one has to end the test here.
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(contextMenuEntries(account), QStringList({"&Visszavonás", "Új&ra", "&Kivágás", "&Másolás", "&Beillesztés",
                                                        "Törlés", "Összes kijelölése"}));
}

// The buttons of a dialog as shown: their texts and sizes, and the dialog's size.
struct ButtonsLook {
    // The entry at an index here belongs to the size at the same index in the next list.
    QStringList texts;
    QList<QSize> sizes;
    QSize dialog;
    bool operator==(const ButtonsLook&) const = default;
};

// GoogleTest finds this by its name and argument type and uses it when a comparison fails. Button
// sizes are compared but not printed.
void PrintTo(const ButtonsLook& look, std::ostream* out) {
    *out << look.texts.join(QStringLiteral(", ")).toStdString() << " in " << look.dialog.width() << "x"
         << look.dialog.height();
}

// Shows one of the program's boxes and records its buttons, then answers it with Enter.
ButtonsLook buttonsOf(const std::function<void()>& show) {
    ModalScript script;
    ButtonsLook look;
    // Matches any QDialog, because the start-up dialog goes through here as well as the message
    // boxes.
    script.then<QDialog>([&look](QDialog* dialog) {
        QList<QAbstractButton*> buttons = dialog->findChildren<QAbstractButton*>();
        // Sorting by text makes the result independent of the order in which the buttons were
        // created; expected lists must therefore be in that order too, "Igen" before "Nem".
        std::sort(buttons.begin(), buttons.end(),
                  [](const QAbstractButton* a, const QAbstractButton* b) { return a->text() < b->text(); });
        for (const QAbstractButton* button : buttons) {
            look.texts << button->text();
            look.sizes << button->size();
        }
        look.dialog = dialog->size();
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    show();
    // An ASSERT cannot be used in a function that returns a value, so after a failure the caller
    // still gets a look, possibly an empty one.
    EXPECT_TRUE(script.finished());
    return look;
}

// The program's boxes name their buttons themselves: Qt's translation, which renames its standard buttons,
// changes neither their texts nor their sizes.
TEST(QtTranslation, LeavesTheFixedBoxesButtonsAndSizesAsTheyWere) {
    auto* translator = qApp->findChild<QTranslator*>(QStringLiteral("qtbaseTranslator"));
    // Without the translator both rounds below would run untranslated and agree without proving
    // anything.
    ASSERT_NE(translator, nullptr) << "Qt's Hungarian translation is not loaded";
    struct Box {
        const char* name;
        std::function<void()> show;
        QStringList buttons;
    };
    const Box boxes[] = {
        {"error display",
         [] { showErrorDisplay(QStringLiteral("SQL Error: Unknown database 'test'")); },
         {QStringLiteral("OK")}},
        {"custom message",
         [] { showCustomMessage(QStringLiteral("Adatbázis törlése befejeződött. ")); },
         {QStringLiteral("OK")}},
        {"the question before records are cleared",
         [] { askReplaceExistingData(QStringLiteral("Folytatja a létrehozást?")); },
         {QStringLiteral("Igen"), QStringLiteral("Nem")}},
        {"start-up dialog",
         [] {
             StartupErrorDialog dialog;
             dialog.exec();
         },
         {QStringLiteral("&Yes")}},
    };
    for (const auto& box : boxes) {
        // Names the box in failures raised inside buttonsOf, which does not know which one it is
        // showing.
        SCOPED_TRACE(box.name);
        // Each call to show opens the box anew, so its texts are made under whatever translation
        // is installed at that moment.
        const ButtonsLook translated = buttonsOf(box.show);
        EXPECT_EQ(translated.texts, box.buttons);
        QCoreApplication::removeTranslator(translator);
        const ButtonsLook untranslated = buttonsOf(box.show);
        // Put back before the comparison, so that the next box and later tests have the
        // translation again whatever the outcome.
        QCoreApplication::installTranslator(translator);
        // Sizes depend on font and style, so they are compared between the two rounds instead of
        // with fixed numbers.
        EXPECT_EQ(translated, untranslated);
    }
}

} // namespace
} // namespace bolvexa::testing
