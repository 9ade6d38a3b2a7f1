// The access dialog, shown when the server refuses the login: what it says, how setting up an account and logging
// in with another one go, and that leaving it sends nothing.

#include "app/access_dialog.h"
#include "app/dialog_frame.h"
#include "helper/setup_status.h"
#include "tests/gui/gui_support.h"
#include "tests/support/files.h"
#include "tests/support/test_server.h"

#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace bolvexa::testing {
namespace {

// A connection that logs in as ACCOUNT, as the window does for the login of that name.
std::unique_ptr<Connection> connectionAs(const std::string& account) {
    // The user alone is filled in. The password keeps its default, which the cancelling test later
    // reads back as empty. The connection is returned unopened; runStartup is what tries the
    // login.
    ConnectionSettings settings;
    settings.user = account;
    return std::make_unique<Connection>(settings);
}

// NAME is the button's Qt object name, not its caption. It has to match exactly: findChild gives
// null for an unknown name, and the callers use the result without a check.
QPushButton* button(AccessDialog* dialog, const char* name) {
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

// How the person leaves the dialog without an account: every way answers as quitting does.
enum class Leaving { QuitButton, Esc, TitleBar };

// The server may refuse the login outright, or let it in as the anonymous account, which may do nothing.
struct Refusal {
    // Also becomes the last part of the test's name, so it may hold letters, digits and
    // underscores.
    const char* name;
    // True for a server that refuses anna outright, false for one that lets her in as the
    // anonymous account.
    bool likeDistribution;
    Leaving leaving;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of Refusal; without
// it a failing parameter is printed as raw bytes.
void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class RefusedLogin : public ::testing::TestWithParam<Refusal> {};

// The dialogs are modal and run inside runStartup, so what the person does is queued in the script
// beforehand. The step records the dialog's look and leaves it by the way under test; the checks
// follow once startup has returned.
TEST_P(RefusedLogin, GetsTheAccessDialogNotTheStartupDialogAndQuittingEndsTheProgramWithNothingSent) {
    TestServer server({.arguments = {}, .likeDistribution = GetParam().likeDistribution});
    ModalScript script;
    DialogLook look;
    closingSplash(script).then<AccessDialog>([&](AccessDialog* dialog) {
        // Taken first, because each branch below closes the dialog and there is nothing to look at
        // afterwards.
        look = lookAt(dialog);
        switch (GetParam().leaving) {
        case Leaving::QuitButton:
            QTest::mouseClick(button(dialog, "QuitButton"), Qt::LeftButton);
            break;
        case Leaving::Esc:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case Leaving::TitleBar:
            dialog->close();
            break;
        }
    });
    auto connection = connectionAs("anna");
    EXPECT_EQ(runStartup(*connection), StartupOutcome::endProgram);
    // Together these two tie the run to the script: the planned dialogs came, and no other did,
    // which is how a startup dialog shown by mistake would be noticed.
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(script.unexpected().isEmpty()) << script.unexpected().join(", ").toStdString();
    EXPECT_FALSE(connection->isOpen());

    EXPECT_EQ(look.caption, applicationTitle());
    EXPECT_EQ(look.text, AccessDialog::textFor(QStringLiteral("anna")));
    EXPECT_TRUE(look.text.startsWith(
        QStringLiteral("Az adatbázis-kiszolgáló fut, de nem engedi, hogy ez a felhasználó (anna) előkészítse")));
    EXPECT_NE(look.text.indexOf(QStringLiteral("véglegesen az adatbázis-kiszolgáló teljes jogú felhasználója")), -1);
    // The lists are compared in order, so a change in the order of the buttons fails here too.
    EXPECT_EQ(look.buttons,
              QStringList({AccessDialog::kSetUpButton, AccessDialog::kLogInButton, AccessDialog::kQuitButton}));
    EXPECT_EQ(look.defaultButton, AccessDialog::kSetUpButton);
    // The label for problems belongs to a failed set-up; on the first showing it must stay hidden.
    EXPECT_FALSE(look.shown(QStringLiteral("Problem")));
    // Only the session set-up and the look at the grants reached the server; no account exists for anna.
    for (const std::string& statement : server.receivedStatements()) {
        // A server that refused the login may have received nothing, and then this loop has
        // nothing to check. SHOW GRANTS can arrive where the anonymous account was let in.
        EXPECT_EQ(statement, "SHOW GRANTS");
    }
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM mysql.user WHERE User = 'anna'"), "0");
}

// The three ways of leaving are tried against an outright refusal. The anonymous login needs one
// way, since what it adds is the path to the dialog, not the way out of it.
INSTANTIATE_TEST_SUITE_P(Ways, RefusedLogin,
                         ::testing::Values(Refusal{"RefusedByQuit", true, Leaving::QuitButton},
                                           Refusal{"RefusedByEsc", true, Leaving::Esc},
                                           Refusal{"RefusedByTitleBar", true, Leaving::TitleBar},
                                           Refusal{"AnonymousByEsc", false, Leaving::Esc}),
                         [](const auto& info) { return std::string(info.param.name); });

// Types into a field of the account dialog.
void fill(AccountLoginDialog* dialog, const char* field, const QString& text) {
    auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(field));
    // A field may be filled already: the account dialog can open with an account name in it, and
    // typing would add to that text.
    edit->clear();
    typeText(edit, text);
}

// Follows one login through a refusal, a wrong password and the right one, then uses the accepted
// account for a real create run. This shows that the account chosen in the dialog is stored in the
// connection and not just used for the first login.
TEST(AccessDialog, RootWithAPasswordAsksAgainAfterAWrongOneThenTheMainWindowMakesACreateRun) {
    TestServer server({.arguments = {}, .likeDistribution = true});
    // The server's administrator has a password: the program's own login (root, without one) is refused.
    server.execute("ALTER USER root@localhost IDENTIFIED BY 'Gyökér-jelszó'");
    ModalScript script;
    QString shownText;
    ShownBox wrong;
    QString secondAccount;
    QString secondPassword;
    // The steps stand in the order in which the dialogs appear. Clicking LogInButton opens the
    // account dialog from within the first step, so the later steps run before that click returns.
    // The variables they fill must therefore outlive runStartup.
    closingSplash(script)
        .then<AccessDialog>([&](AccessDialog* dialog) {
            shownText = dialog->findChild<QLabel*>(QStringLiteral("Text"))->text();
            QTest::mouseClick(button(dialog, "LogInButton"), Qt::LeftButton);
        })
        .then<AccountLoginDialog>([](AccountLoginDialog* dialog) {
            EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("Password"))->echoMode(), QLineEdit::Password);
            fill(dialog, "Password", QStringLiteral("rossz"));
            QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("Password")), Qt::Key_Return);
        })
        .then<QMessageBox>(recordBox(wrong))
        .then<AccountLoginDialog>([&](AccountLoginDialog* dialog) {
            // Read before anything is typed, to see what the dialog carries over after a failure:
            // the account name stays, the wrong password is gone.
            secondAccount = dialog->account();
            secondPassword = dialog->findChild<QLineEdit*>(QStringLiteral("Password"))->text();
            fill(dialog, "Password", QStringLiteral("Gyökér-jelszó"));
            QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("Password")), Qt::Key_Return);
        });
    // The connection comes first and the window is left null, because the main window is built
    // over a connection that startup has already opened.
    Program program{std::make_unique<Connection>(), nullptr};
    // An assertion, since the rest of the test needs a connection that is logged in.
    ASSERT_EQ(runStartup(*program.connection), StartupOutcome::openMainWindow);
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(script.unexpected().isEmpty()) << script.unexpected().join(", ").toStdString();
    EXPECT_NE(shownText.indexOf(QStringLiteral("(root)")), -1) << shownText.toStdString();
    EXPECT_EQ(wrong.text, AccessDialog::kWrongAccount);
    EXPECT_EQ(wrong.caption, applicationTitle());
    EXPECT_EQ(secondAccount, QStringLiteral("root"));
    EXPECT_EQ(secondPassword, QString());
    EXPECT_TRUE(program.connection->isOpen());

    // The main window's actions run as that account, also over a new connection before each action.
    program.window = std::make_unique<MainWindow>(*program.connection);
    program.window->show();
    // Forces the action to log in anew. The program's own login, root without a password, would be
    // refused by this server, so the run can succeed only with the account accepted in the dialog.
    program.connection->close();
    ShownBox done;
    // Queued before the click, which brings up both dialogs.
    script.then<PasswordDialog>(typePassword("jelszo")).then<QMessageBox>(recordBox(done));
    QTest::mouseClick(program.createButton(), Qt::LeftButton);
    EXPECT_TRUE(scriptDone(script));
    // The space at the end is part of the message and of the comparison.
    EXPECT_EQ(done.text, QStringLiteral("Adatbázis létrehozás befejeződött. "));
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "jelszo"));
    // The expected number is taken from the table steps themselves, so it follows when a table is
    // added.
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'bolvexa'"),
              std::to_string(sql::tableSteps().size()));
}

// The account here has a valid password, so its login succeeds and the refusal comes from the
// check of its privileges. The test then goes back out: from the account dialog to the access
// dialog, and from there out of the program.
TEST(AccessDialog, AnAccountWithoutThePrivilegesIsToldSoAndCancellingReturnsToTheDialog) {
    TestServer server({.arguments = {}, .likeDistribution = true});
    server.execute("CREATE USER olvaso@localhost IDENTIFIED BY 'olvas'");
    // Reading everything is still not enough to create databases and accounts.
    server.execute("GRANT SELECT ON *.* TO olvaso@localhost");
    ModalScript script;
    ShownBox refused;
    bool backAtTheDialog = false;
    closingSplash(script)
        .then<AccessDialog>([&](AccessDialog* dialog) {
            // Returns after the account dialog and the message box have been dealt with by the
            // steps below. The visibility read on the next line thus tells whether cancelling led
            // back here, and Esc then leaves this dialog.
            QTest::mouseClick(button(dialog, "LogInButton"), Qt::LeftButton);
            backAtTheDialog = dialog->isVisible();
            QTest::keyClick(dialog, Qt::Key_Escape);
        })
        .then<AccountLoginDialog>([](AccountLoginDialog* dialog) {
            fill(dialog, "Account", QStringLiteral("olvaso"));
            fill(dialog, "Password", QStringLiteral("olvas"));
            QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("Password")), Qt::Key_Return);
        })
        .then<QMessageBox>(recordBox(refused))
        .then<AccountLoginDialog>([](AccountLoginDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    auto connection = connectionAs("anna");
    EXPECT_EQ(runStartup(*connection), StartupOutcome::endProgram);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(refused.text, AccessDialog::notPrivileged(QStringLiteral("olvaso")));
    EXPECT_TRUE(backAtTheDialog);
    // The refused account is not kept: the connection is the login's again, without a password.
    EXPECT_EQ(connection->settings().user, "anna");
    EXPECT_TRUE(connection->settings().password.empty());
}

TEST(AccessDialog, WithoutPkexecTheSetUpSaysSoAndChangesNothing) {
    TestServer server({.arguments = {}, .likeDistribution = true});
    const std::string emptyFolder = makeTemporaryDirectory("bolvexa-no-pkexec");
    // Copied into a string before PATH changes, because the pointer from getenv may not stay valid
    // after setenv.
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    // An empty folder as the whole PATH means that no pkexec can be found, even where one is
    // installed. The test server was started before this.
    setenv("PATH", emptyFolder.c_str(), 1);
    ModalScript script;
    QString problem;
    bool answered = false;
    closingSplash(script).then<AccessDialog>([&](AccessDialog* dialog) {
        // Return presses the default button, which is the set-up.
        QTest::keyClick(dialog, Qt::Key_Return);
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("Problem"));
        // The set-up runs while the dialog's event loop goes on, so the answer has to be waited
        // for. The label must be visible and past its waiting text, since either condition alone
        // could hold too early. The result is kept rather than asserted, so that the Esc below
        // ends the modal dialog even after a timeout.
        answered = QTest::qWaitFor([&] { return label->text() != AccessDialog::kWaiting && label->isVisible(); });
        problem = label->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    auto connection = connectionAs("anna");
    // Kept in a variable so that PATH is restored before any check.
    const StartupOutcome outcome = runStartup(*connection);
    setenv("PATH", path.c_str(), 1);
    rmdir(emptyFolder.c_str());
    EXPECT_EQ(outcome, StartupOutcome::endProgram);
    EXPECT_TRUE(answered);
    EXPECT_EQ(problem, AccessDialog::kNoPkexec);
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM mysql.user WHERE User = 'anna'"), "0");
}

// Works on the text alone, without a dialog or a server. The helper's English detail lists the
// accounts in parentheses, and their number decides the Hungarian grammar: one gives "van fiókja",
// two give "vannak fiókjai" with "őket" and "melléjük". An empty detail gives a sentence without
// names.
TEST(AccessDialog, AnExistingAccountRefusalNamesTheAccountsTheHelperFoundInAgreeingSentences) {
    struct Case {
        QString detail;
        QString said;
    };
    const Case cases[] = {
        {QStringLiteral("an account of the login's name exists already ('anna'@'%'); nothing was made or changed"),
         QStringLiteral("Ennek a felhasználónak (anna) már van fiókja az adatbázis-kiszolgálón ('anna'@'%'). A "
                        "beállítás nem módosítja, és mellette újat sem hoz létre.")},
        {QStringLiteral("an account of the login's name exists already ('anna'@'127.0.0.1', 'anna'@'192.168.%'); "
                        "nothing was made or changed"),
         QStringLiteral(
             "Ennek a felhasználónak (anna) már vannak fiókjai az adatbázis-kiszolgálón ('anna'@'127.0.0.1', "
             "'anna'@'192.168.%'). A beállítás nem módosítja őket, és melléjük újat sem hoz létre.")},
        {QString(), QStringLiteral("Ennek a felhasználónak (anna) már van fiókja az adatbázis-kiszolgálón, a "
                                   "beállítás nem módosítja.")},
    };
    for (const auto& [detail, said] : cases) {
        // The helper's status arrives as a plain number, as a process exit code does, hence the
        // cast. Start and end of the text are checked; what stands between them is left open.
        const QString text =
            AccessDialog::helperRefusal(static_cast<int>(setup::Status::accountExists), QStringLiteral("anna"), detail);
        EXPECT_TRUE(text.startsWith(said)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("vagy jelentkezzen be más fiókkal!"))) << text.toStdString();
    }
}

// A program of the test's own in a folder of its own.
void writeProgram(const std::string& path, const std::string& text) {
    // The file is closed at the end of this statement. Linux refuses to execute a file that is
    // still open for writing.
    std::ofstream(path) << text;
    // Sets the execute bit, which a newly written file lacks.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// A set-up helper that is killed by a signal, after a last line on its standard error or without one: the dialog
// says in words that the set-up program stopped unexpectedly, with that line, and stays for another way.
TEST(AccessDialog, ASetUpHelperKilledBySignalIsSaidToHaveStoppedUnexpectedly) {
    struct Crash {
        const char* name;
        // A piece of shell put directly before the kill, so it is either empty or ends with its
        // own separator.
        const char* lastWords;
        QString said;
    };
    // In the first case the line on standard error starts with the program's name and a colon. The
    // dialog leaves that prefix out and closes the sentence: "lost the server midway" becomes
    // "lost the server midway." in the text shown.
    const Crash crashes[] = {
        {"with a last line", "echo 'bolvexa-create-setup: lost the server midway' >&2; ",
         QStringLiteral("A beállító program váratlanul, rendellenesen leállt, ezért a beállítás nem fejeződött be. "
                        "Utolsó üzenete: lost the server midway.")},
        {"without a word", "",
         QStringLiteral("A beállító program váratlanul, rendellenesen leállt, ezért a beállítás nem fejeződött be.")},
    };
    TestServer server({.arguments = {}, .likeDistribution = true});
    const std::string folder = makeTemporaryDirectory("bolvexa-crashing-helper");
    // pkexec, once the permission is given, replaces itself with the helper: the dialog sees the helper's own end.
    writeProgram(folder + "/pkexec", "#!/bin/sh\nexec \"$@\"\n");
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    // The folder goes in front of the old PATH, so this pkexec is found before an installed one
    // while the shell's usual commands stay within reach.
    setenv("PATH", (folder + ":" + path).c_str(), 1);
    for (const auto& crash : crashes) {
        SCOPED_TRACE(crash.name);
        const std::string helper = folder + "/bolvexa-create-setup";
        // $$ is the shell's own process id, so the script ends by SIGKILL and not with an exit
        // status. The file is written anew for each crash, under the same path.
        writeProgram(helper, std::string("#!/bin/sh\n") + crash.lastWords + "kill -KILL $$\n");
        ModalScript script;
        QString problem;
        bool answered = false;
        bool setUpEnabled = false;
        closingSplash(script).then<AccessDialog>([&](AccessDialog* dialog) {
            QTest::keyClick(dialog, Qt::Key_Return);
            auto* label = dialog->findChild<QLabel*>(QStringLiteral("Problem"));
            answered = QTest::qWaitFor([&] { return label->text() != AccessDialog::kWaiting && label->isVisible(); });
            problem = label->text();
            // Read while the dialog is still open: after the crash both ways on must be usable
            // again, not left disabled from the waiting.
            setUpEnabled = button(dialog, "SetUpButton")->isEnabled() && button(dialog, "LogInButton")->isEnabled();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        auto connection = connectionAs("anna");
        // The helper's path is handed in, so the script above runs in place of an installed
        // helper. Script and connection are new for each crash, while the server is shared.
        EXPECT_EQ(runStartup(*connection, QString::fromStdString(helper), {}), StartupOutcome::endProgram);
        EXPECT_TRUE(script.finished());
        EXPECT_TRUE(answered);
        EXPECT_EQ(problem, crash.said);
        EXPECT_TRUE(setUpEnabled);
    }
    setenv("PATH", path.c_str(), 1);
    std::filesystem::remove_all(folder);
    // Asked once after both crashes, since neither may have left an account behind.
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM mysql.user WHERE User = 'anna'"), "0");
}

// The real pkexec, which finds no system bus here and so no one to grant the permission: it ends with 127, as it does
// when polkit refuses.
TEST(AccessDialog, AfterTheAdministratorsPermissionIsRefusedItSaysItIsNeededAndEnterLeadsToTheOtherAccount) {
    if (access("/usr/bin/pkexec", X_OK) != 0) {
        GTEST_SKIP() << "pkexec is not installed";
    }
    TestServer server({.arguments = {}, .likeDistribution = true});
    // Points at a socket that does not exist, so the result is the same on a machine whose system
    // bus is running.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket", 1);
    ModalScript script;
    QString problem;
    DialogLook before;
    DialogLook after;
    bool answered = false;
    bool logInFocused = false;
    closingSplash(script).then<AccessDialog>([&](AccessDialog* dialog) {
        // The look before the attempt is kept for comparison: the same buttons must be there
        // afterwards, with the default moved from the set-up to the other login.
        before = lookAt(dialog);
        QTest::keyClick(dialog, Qt::Key_Return);
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("Problem"));
        answered = QTest::qWaitFor([&] { return label->text() != AccessDialog::kWaiting && label->isVisible(); });
        problem = label->text();
        after = lookAt(dialog);
        // Default button and keyboard focus are separate in Qt. A focused button takes Enter
        // itself, so both have to move for Enter to lead to the other account.
        logInFocused = dialog->focusWidget() == button(dialog, "LogInButton");
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    auto connection = connectionAs("anna");
    const StartupOutcome outcome = runStartup(*connection);
    // Undone before the checks, so that an assertion which ends the test early leaves no changed
    // environment to later tests.
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    EXPECT_EQ(outcome, StartupOutcome::endProgram);
    // The text and the second look mean something only if the dialog answered in time.
    ASSERT_TRUE(answered);
    EXPECT_EQ(problem, AccessDialog::kNotAuthorised);
    EXPECT_TRUE(problem.contains(QStringLiteral("rendszergazdájának engedélye kell")));
    EXPECT_TRUE(problem.contains(QStringLiteral("hitelesítési ügynök"))) << problem.toStdString();
    EXPECT_EQ(before.defaultButton, AccessDialog::kSetUpButton);
    EXPECT_EQ(after.defaultButton, AccessDialog::kLogInButton);
    EXPECT_TRUE(logInFocused);
    EXPECT_EQ(after.buttons, before.buttons);
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM mysql.user WHERE User = 'anna'"), "0");
}

// pkexec where no authentication agent runs in the session (a bare window manager): it says so on its standard error
// and ends with 127, as it does when the permission is refused. The dialog names both causes, never asks for an
// administrator's password that nothing could take, and Enter leads to the other account.
TEST(AccessDialog, WithoutAnAuthenticationAgentItNamesBothCausesAndEnterLeadsToTheOtherAccount) {
    TestServer server({.arguments = {}, .likeDistribution = true});
    const std::string folder = makeTemporaryDirectory("bolvexa-no-agent");
    // This pkexec prints its complaint and exits without running what it was given. That is why no
    // helper is written into the folder, although startup receives a path to one.
    writeProgram(folder + "/pkexec", "#!/bin/sh\n"
                                     "echo 'Error executing command as another user: No authentication agent found.' "
                                     ">&2\nexit 127\n");
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (folder + ":" + path).c_str(), 1);
    ModalScript script;
    QString problem;
    DialogLook after;
    bool answered = false;
    bool otherAccountAsked = false;
    closingSplash(script)
        .then<AccessDialog>([&](AccessDialog* dialog) {
            QTest::keyClick(dialog, Qt::Key_Return);
            auto* label = dialog->findChild<QLabel*>(QStringLiteral("Problem"));
            answered = QTest::qWaitFor([&] { return label->text() != AccessDialog::kWaiting && label->isVisible(); });
            problem = label->text();
            after = lookAt(dialog);
            // Sent to the widget with the focus, as a real key press would be, so the test shows
            // where Enter leads and not just which button is marked. The account dialog opens and
            // is cancelled within this line; the Esc below then closes the access dialog.
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            QTest::keyClick(dialog, Qt::Key_Escape);
        })
        .then<AccountLoginDialog>([&](AccountLoginDialog* dialog) {
            // Set when the account dialog really appears, which proves that Enter went to the
            // other login and did not start the set-up again.
            otherAccountAsked = true;
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
    auto connection = connectionAs("anna");
    const StartupOutcome outcome =
        runStartup(*connection, QString::fromStdString(folder + "/bolvexa-create-setup"), {});
    setenv("PATH", path.c_str(), 1);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(outcome, StartupOutcome::endProgram);
    ASSERT_TRUE(answered);
    EXPECT_EQ(problem, AccessDialog::kNotAuthorised);
    // Checks the parts of the message a person needs: both possible causes, the way on, and that
    // the server is unchanged. The comparison with the constant above would not notice if one of
    // them were dropped from the constant itself.
    for (const char* cause : {"az engedélyt megtagadták", "nem fut hitelesítési ügynök (polkit-ügynök)",
                              "Jelentkezzen be más fiókkal", "Az adatbázis-kiszolgálón semmi sem változott."}) {
        EXPECT_TRUE(problem.contains(QString::fromUtf8(cause))) << cause << " in " << problem.toStdString();
    }
    // pkexec's own words are not shown, nor the earlier request to have the administrator type the password.
    EXPECT_FALSE(problem.contains(QStringLiteral("agent"))) << problem.toStdString();
    EXPECT_FALSE(problem.contains(QStringLiteral("Kérje meg a rendszergazdát"))) << problem.toStdString();
    EXPECT_EQ(after.defaultButton, AccessDialog::kLogInButton);
    EXPECT_TRUE(otherAccountAsked);
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM mysql.user WHERE User = 'anna'"), "0");
}

} // namespace
} // namespace bolvexa::testing
