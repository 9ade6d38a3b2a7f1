#include "connection.h"
#include "create_run.h"
#include "gui_support.h"
#include "message_boxes.h"
#include "test_server.h"

#include <QPushButton>
#include <QStyle>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace bolvexa::testing {
namespace {

const QStringList kProgressTexts = {
    "1.Szállitó tábla létrehozva ",
    "2.Vevö tábla létrehozva ",
    "3. Sorszám tábla létrehozva ",
    "4.Cikk tábla létrehozva ",
    "5.Számlasor tábla létrehozva ",
    "6.Számlafej tábla létrehozva ",
    "7. Áfa tábla létrehozva ",
    "8. Mezönév tábla létrehozva ",
    "9.Szállitólevélsor tábla létrehozva ",
    "10.Szállitólevélfej tábla létrehozva ",
    "11.Munkasor tábla létrehozva ",
    "12.Munkafej tábla létrehozva ",
};
const QString kCreated = QStringLiteral("Adatbázis létrehozás befejeződött. ");
const QString kDropped = QStringLiteral("Adatbázis törlése befejeződött. ");

QStringList emptyProgressTexts() {
    return QStringList(12, QString());
}

bool databaseExists(const TestServer& server) {
    return server.value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'bolvexa'") == "1";
}

void click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// An earlier installation's view in the place of the VAT table: the run fails at that table's demo rows.
void blockVatTable(const TestServer& server) {
    server.execute("CREATE DATABASE bolvexa");
    server.execute("CREATE VIEW bolvexa.afa AS SELECT 1 AS kID");
}

QStringList progressAfterFailureAtStep7() {
    return kProgressTexts.mid(0, 6) + initialProgressTexts().mid(6);
}

TEST(MainWindow, WithAServerComesUpWithoutADialogAndShowsItsControls) {
    TestServer server;
    ModalScript script;
    auto form = startMainWindow(script);
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(script.unexpected().isEmpty()) << script.unexpected().join(", ").toStdString();
    EXPECT_TRUE(form->ZC0.isOpen());
    EXPECT_EQ(Form1, form.get());
    EXPECT_EQ(form->windowTitle(), QString(26, QLatin1Char(' ')) + QStringLiteral("Kelvarin Számitástechnika"));
    EXPECT_EQ(form->size(), QSize(442, 307));

    struct Control {
        const char* name;
        QPoint position;
        QString text;
    };
    const Control controls[] = {
        {"Label55", {8, 16}, "Bolvexa adadbázis létrehozása "},
        {"Button1", {72, 72}, "Létrehoz"},
        {"Button3", {272, 72}, "Adatbásis törlése"},
        {"Label77", {264, 136}, "Törlés után az adatokat "},
        {"Label9", {264, 152}, " nem lehet visszaállitani!"},
        {"Label1", {16, 112}, "1."},
        {"Label2", {16, 128}, "2."},
        {"Label3", {16, 144}, "3."},
        {"Label4", {16, 160}, "4."},
        {"Label5", {16, 176}, "5."},
        {"Label6", {16, 192}, "6."},
        {"Label7", {16, 208}, "7."},
        {"Label8", {16, 224}, "8."},
        {"Label10", {16, 240}, "9."},
        {"Label12", {8, 256}, "10."},
        {"Label13", {8, 272}, "11."},
        {"Label14", {8, 288}, "12."},
    };
    for (const auto& control : controls) {
        auto* widget = form->findChild<QWidget*>(QString::fromLatin1(control.name));
        ASSERT_NE(widget, nullptr) << control.name;
        EXPECT_EQ(widget->pos(), control.position) << control.name;
        const auto* label = qobject_cast<QLabel*>(widget);
        const auto* button = qobject_cast<QPushButton*>(widget);
        EXPECT_EQ(label != nullptr ? label->text() : button->text(), control.text) << control.name;
    }
    EXPECT_EQ(progressTexts(*form), initialProgressTexts());
    EXPECT_EQ(form->Label55->font().pixelSize(), 21);
    EXPECT_EQ(form->Button1->size(), QSize(75, 25));
    EXPECT_EQ(form->Button3->size(), QSize(99, 25));

    // Only "Létrehoz" has a hint; it comes up after 500 ms and stays 2500 ms.
    EXPECT_EQ(form->Button1->toolTip(), QStringLiteral("Az üres adatbázis létrehozása"));
    EXPECT_EQ(form->Button1->toolTipDuration(), 2500);
    EXPECT_EQ(form->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
    EXPECT_TRUE(form->Button3->toolTip().isEmpty());

    // The focus starts on "Létrehoz", and Tab goes on to "Adatbásis törlése".
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(QApplication::focusWidget(), form->Button1);
    QTest::keyClick(form->Button1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->Button3);
}

TEST(MainWindow, EnterOnTheFocusedCreateButtonStartsTheCreateRun) {
    TestServer server;
    ModalScript script;
    auto form = startMainWindow(script);
    bool asked = false;
    script.then<PasswordDialog>([&](PasswordDialog* dialog) {
        asked = true;
        dialog->reject();
    });
    QTest::keyClick(form->Button1, Qt::Key_Return);
    EXPECT_TRUE(asked);
}

TEST(MainWindow, WithoutAServerYesInTheStartupDialogEndsTheProgram) {
    const std::string nowhere = "/nonexistent/bolvexa-test.sock";
    setenv("MYSQL_UNIX_PORT", nowhere.c_str(), 1);
    ModalScript script;
    closingSplash(script);
    bool yesPressed = false;
    script.then<StartupErrorDialog>([&](StartupErrorDialog* dialog) {
        yesPressed = true;
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    TForm1 form;
    EXPECT_TRUE(yesPressed);
    EXPECT_TRUE(form.startupRefused());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.ZC0.isOpen());
}

TEST(MainWindow, AfterTheStartupDialogIsClosedTheFirstActionOpensTheConnection) {
    TestServer server;
    server.stop();
    ModalScript script;
    closingSplash(script).then<StartupErrorDialog>([](StartupErrorDialog* dialog) { dialog->close(); });
    auto form = openMainWindow();
    ASSERT_FALSE(form->startupRefused());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->ZC0.isOpen());

    ShownBox error;
    script.then<PasswordDialog>(typePassword("jelszo")).then<QMessageBox>(recordBox(error));
    click(form->Button1);
    EXPECT_TRUE(scriptDone(script));
    // The text ends in a parenthesis: no full stop is added.
    EXPECT_EQ(error.text, QStringLiteral("SQL Error: Can't connect to local server through socket '%1' (2)")
                              .arg(QString::fromStdString(server.socketPath())));
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_EQ(error.caption, applicationTitle());
    EXPECT_EQ(progressTexts(*form), initialProgressTexts());
    EXPECT_TRUE(form->isVisible());

    server.start();
    ShownBox done;
    script.then<PasswordDialog>(typePassword("jelszo")).then<QMessageBox>(recordBox(done));
    click(form->Button1);
    EXPECT_TRUE(scriptDone(script));
    EXPECT_EQ(done.text, kCreated);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "jelszo"));
}

TEST(MainWindow, AMissingClientLibraryGivesTheStartupDialogAndLaterItsOwnError) {
    TestServer server;
    ModalScript script;
    closingSplash(script).then<StartupErrorDialog>([](StartupErrorDialog* dialog) { dialog->close(); });
    auto form = openMainWindow({"libmysql41.so"});
    ShownBox error;
    script.then<QMessageBox>(recordBox(error));
    click(form->Button3);
    EXPECT_TRUE(scriptDone(script));
    EXPECT_EQ(error.text, QStringLiteral("No dynamic library from the list libmysql41.so found."));
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_TRUE(server.receivedStatements().empty());
}

// Dismissed by OK, Enter, Esc or the title bar, the completion message closes the main window.
enum class Dismissal { OkButton, Enter, Esc, TitleBar };

class CompletedRun : public ::testing::TestWithParam<Dismissal> {};

TEST_P(CompletedRun, ShowsEveryProgressTextBehindTheCompletionMessageAndEndsTheProgram) {
    TestServer server({.arguments = {}, .likeDistribution = true});
    ModalScript script;
    auto form = startMainWindow(script);
    ShownBox done;
    script.then<PasswordDialog>(typePassword(QStringLiteral("Titok'\"\\é ő%_;")))
        .then<QMessageBox>([&](QMessageBox* box) {
            done.caption = box->windowTitle();
            done.text = box->text();
            done.icon = box->icon();
            done.buttons = QStringList{box->buttons().front()->text()};
            done.progress = progressTexts(*form);
            switch (GetParam()) {
            case Dismissal::OkButton:
                box->buttons().front()->click();
                break;
            case Dismissal::Enter:
                QTest::keyClick(box, Qt::Key_Return);
                break;
            case Dismissal::Esc:
                QTest::keyClick(box, Qt::Key_Escape);
                break;
            case Dismissal::TitleBar:
                box->close();
            }
        });
    click(form->Button1);
    EXPECT_TRUE(scriptDone(script));
    EXPECT_TRUE(script.unexpected().isEmpty()) << script.unexpected().join(", ").toStdString();
    EXPECT_EQ(done.caption, applicationTitle());
    EXPECT_EQ(done.text, kCreated);
    EXPECT_EQ(done.icon, QMessageBox::NoIcon);
    EXPECT_EQ(done.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(done.progress, kProgressTexts);
    EXPECT_FALSE(form->isVisible());
    // The invoicing application logs in with the password's Windows-1250 bytes.
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "Titok'\"\\\xE9 \xF5%_;"));
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'bolvexa'"), "12");
}

std::string dismissalName(const ::testing::TestParamInfo<Dismissal>& info) {
    static const char* const kNames[] = {"OkButton", "Enter", "Esc", "TitleBar"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Dismissals, CompletedRun,
                         ::testing::Values(Dismissal::OkButton, Dismissal::Enter, Dismissal::Esc, Dismissal::TitleBar),
                         dismissalName);

TEST(CreateRun, CancellingThePasswordDialogSendsNothing) {
    TestServer server;
    ModalScript script;
    auto form = startMainWindow(script);
    server.clearReceivedStatements();
    script.then<PasswordDialog>([](PasswordDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    click(form->Button1);
    EXPECT_TRUE(scriptDone(script));
    EXPECT_TRUE(server.receivedStatements().empty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(progressTexts(*form), initialProgressTexts());
}

TEST(CreateRun, ThePasswordDialogRefusesBadPasswordsAndAsksAgain) {
    TestServer server;
    ModalScript script;
    auto form = startMainWindow(script);
    server.clearReceivedStatements();

    struct Attempt {
        QString first;
        QString second;
        QString message;
    };
    const Attempt refused[] = {
        {"", "", PasswordDialog::kEmptyMessage},
        {"alma", "almaa", PasswordDialog::kMismatchMessage},
        {"日本", "日本", PasswordDialog::kUnusableCharacterMessage},
        {"snow☃", "snow☃", PasswordDialog::kUnusableCharacterMessage},
    };
    std::vector<ShownBox> messages(std::size(refused));
    QStringList statementsWhileAsking;
    QString focusAtStart;
    QString focusAfterTab;
    script.then<PasswordDialog>([&](PasswordDialog* dialog) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        focusAtStart = QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        focusAfterTab = QApplication::focusWidget()->objectName();
        typePasswords(refused[0].first, refused[0].second)(dialog);
    });
    for (std::size_t i = 0; i < std::size(refused); ++i) {
        script.then<QMessageBox>(recordBox(messages[i]));
        if (i + 1 < std::size(refused)) {
            script.then<PasswordDialog>(typePasswords(refused[i + 1].first, refused[i + 1].second));
        }
    }
    ShownBox done;
    script.then<PasswordDialog>([&](PasswordDialog* dialog) {
        for (const auto& statement : server.receivedStatements()) {
            statementsWhileAsking << QString::fromStdString(statement);
        }
        typePassword("végre jó")(dialog);
    });
    script.then<QMessageBox>(recordBox(done));
    click(form->Button1);
    EXPECT_TRUE(scriptDone(script));

    EXPECT_EQ(focusAtStart, QStringLiteral("Password"));
    EXPECT_EQ(focusAfterTab, QStringLiteral("RepeatedPassword"));
    for (std::size_t i = 0; i < std::size(refused); ++i) {
        EXPECT_EQ(messages[i].text, refused[i].message) << i;
        EXPECT_EQ(messages[i].caption, applicationTitle());
    }
    EXPECT_TRUE(statementsWhileAsking.isEmpty()) << statementsWhileAsking.join("\n").toStdString();
    EXPECT_EQ(done.text, kCreated);
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "v\xE9gre j\xF3"));
}

TEST(CreateRun, AFailedRunShowsTheErrorKeepsTheWindowAndTheNextRunStartsFromTheGrant) {
    TestServer server;
    blockVatTable(server);
    ModalScript script;
    auto form = startMainWindow(script);

    ShownBox error;
    script.then<PasswordDialog>(typePassword("pw")).then<QMessageBox>(recordBox(error));
    click(form->Button1);
    EXPECT_TRUE(scriptDone(script));
    EXPECT_EQ(error.text, QStringLiteral("SQL Error: The target table afa of the INSERT is not insertable-into."));
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_EQ(error.progress, progressAfterFailureAtStep7());
    EXPECT_EQ(progressTexts(*form), progressAfterFailureAtStep7());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Button1->isEnabled());

    server.execute("DROP VIEW bolvexa.afa");
    server.clearReceivedStatements();
    ShownBox done;
    script.then<PasswordDialog>(typePassword("pw")).then<QMessageBox>(recordBox(done));
    click(form->Button1);
    EXPECT_TRUE(scriptDone(script));
    EXPECT_EQ(done.text, kCreated);
    EXPECT_EQ(server.receivedStatements().front(), "CREATE USER IF NOT EXISTS `bolvexa`@`localhost`");
}

// Runs an action once, when a label's text makes it change its size: that is, when the create run reports its step.
class WhenLabelChanges : public QObject {
public:
    WhenLabelChanges(QLabel* label, std::function<void()> action) : action_(std::move(action)) {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && action_) {
            std::exchange(action_, nullptr)();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

TEST(CreateRun, AServerKilledDuringTheRunShowsTheErrorAndKeepsTheWindowAndTheFinishedSteps) {
    TestServer server;
    ModalScript script;
    auto form = startMainWindow(script);
    WhenLabelChanges killAfterStep3(form->Label3, [&] { server.stop(true); });

    ShownBox error;
    script.then<PasswordDialog>(typePassword("pw")).then<QMessageBox>(recordBox(error));
    click(form->Button1);
    EXPECT_TRUE(scriptDone(script));
    EXPECT_TRUE(error.text.startsWith(QStringLiteral("SQL Error: "))) << error.text.toStdString();
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_EQ(progressTexts(*form), kProgressTexts.mid(0, 3) + initialProgressTexts().mid(3));
    EXPECT_TRUE(form->isVisible());
}

TEST(DropAction, RemovesTheWholeDatabaseEmptiesTheLabelsAndCanRunAgain) {
    TestServer server;
    {
        Connection zc0;
        Query zq0(zc0);
        runCreate(zq0, zc0, Secret("pw"), {});
    }
    server.execute("CREATE DATABASE keep");
    server.execute("CREATE TABLE keep.t (x INT)");
    ModalScript script;
    auto form = startMainWindow(script);

    for (int round = 0; round < 2; ++round) {
        ShownBox done;
        script.then<QMessageBox>(recordBox(done));
        click(form->Button3);
        EXPECT_TRUE(scriptDone(script));
        EXPECT_EQ(done.text, kDropped);
        EXPECT_EQ(done.icon, QMessageBox::NoIcon);
        EXPECT_EQ(done.progress, emptyProgressTexts());
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(databaseExists(server));
    }
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'keep'"), "1");
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw"));
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_TRUE(form->Button3->isEnabled());
}

TEST(DropAction, AfterAFailedRunRemovesThePartlyBuiltDatabase) {
    TestServer server;
    blockVatTable(server);
    ModalScript script;
    auto form = startMainWindow(script);
    ShownBox error;
    ShownBox done;
    script.then<PasswordDialog>(typePassword("pw")).then<QMessageBox>(recordBox(error));
    click(form->Button1);
    script.then<QMessageBox>(recordBox(done));
    click(form->Button3);
    EXPECT_TRUE(scriptDone(script));
    EXPECT_EQ(error.progress, progressAfterFailureAtStep7());
    EXPECT_EQ(done.text, kDropped);
    EXPECT_EQ(progressTexts(*form), emptyProgressTexts());
    EXPECT_FALSE(databaseExists(server));
}

TEST(DropAction, ARefusedDropShowsTheErrorAndLeavesTheLabels) {
    TestServer server;
    blockVatTable(server);
    ModalScript script;
    auto form = startMainWindow(script);
    ShownBox runError;
    script.then<PasswordDialog>(typePassword("pw")).then<QMessageBox>(recordBox(runError));
    click(form->Button1);
    // A file the server does not know keeps it from removing the database's folder.
    std::ofstream(server.directory() + "/data/bolvexa/stray.txt") << "x";

    ShownBox dropError;
    script.then<QMessageBox>(recordBox(dropError));
    click(form->Button3);
    EXPECT_TRUE(scriptDone(script));
    EXPECT_TRUE(dropError.text.startsWith(QStringLiteral("SQL Error: Error dropping database")))
        << dropError.text.toStdString();
    EXPECT_EQ(dropError.icon, QMessageBox::Critical);
    EXPECT_EQ(progressTexts(*form), progressAfterFailureAtStep7());
    EXPECT_TRUE(databaseExists(server));
    EXPECT_TRUE(form->isVisible());
}

} // namespace
} // namespace bolvexa::testing
