// The main window and the dialogs around it: the create run and the drop as the person starts them, the questions
// and messages they show, and the start-up dialogs that come before it.

#include "app/dialog_frame.h"
#include "app/message_boxes.h"
#include "app/startup_dialogs.h"
#include "app/window_text.h"
#include "provisioning/actions/create_run.h"
#include "provisioning/connection/connection.h"
#include "tests/gui/gui_support.h"
#include "tests/support/files.h"
#include "tests/support/test_server.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <system_error>

namespace bolvexa::testing {
namespace {

// What each table step writes on its label once its table is done; the exact texts are checked beside the catalogue.
QStringList progressTextsOfTheCatalogue() {
    // Keeps the order of tableSteps(), as progressTexts() does for the labels, so the two lists
    // can be compared element by element and mid(0, n) means the first n steps.
    QStringList texts;
    for (const auto& step : sql::tableSteps()) {
        texts << QString::fromUtf8(step.progressText);
    }
    return texts;
}
// The text ends in a space because the sentence about kept tables follows it directly. A run that
// kept nothing shows the text with that space still at its end, so comparisons must include it.
const QString kCreated = QStringLiteral("Adatbázis létrehozás befejeződött. ");
const QString kDropped = QStringLiteral("Adatbázis törlése befejeződött. ");

// After a drop the labels are blank, not back at their opening "1.", "2." and so on. The list
// therefore holds one empty string per table step, and the cast turns the unsigned size() into the
// signed count that QStringList takes.
QStringList emptyProgressTexts() {
    return QStringList(static_cast<qsizetype>(sql::tableSteps().size()), QString());
}

// COUNT(*) gives a row whether or not the database exists, so the answer is "1" or "0" and a
// missing database needs no separate case.
bool databaseExists(const TestServer& server) {
    return server.value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'bolvexa'") == "1";
}

// Sends a real press and release through the widget instead of calling its slot, so a disabled
// button would not react and the test would notice.
void click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// Runs an action once, when a label's text makes it change its size: that is, when the create run reports its step.
class WhenLabelChanges : public QObject {
public:
    // The label does not own this object. Qt drops an event filter when the filter object is
    // destroyed, so a caller has to keep the object alive until the run has passed the watched
    // step, or the action never happens.
    WhenLabelChanges(QLabel* label, std::function<void()> action) : action_(std::move(action)) {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Resize stands in for "the text changed": a label whose new text left its size alone
        // would send no Resize and the action would not run. Create the object after the window is
        // shown, as the tests do, so that the first layout does not set it off.
        if (event->type() == QEvent::Resize && action_) {
            // std::exchange empties action_ before the old value is called. A second Resize, even
            // one that arrives while the action is still running, finds it empty, so a later run
            // in the same window goes undisturbed.
            std::exchange(action_, nullptr)();
        }
        // Passing the event on lets the label handle its own resize as usual; returning true here
        // would swallow it.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

// A view in the place of the VAT table, made by another session while the run is under way (once the sixth table
// is done, after the run has taken the earlier tables aside): the table's CREATE ... IF NOT EXISTS accepts it and the
// run fails at that table's demo rows.
template <typename Program>
std::unique_ptr<WhenLabelChanges> blockVatTable(const TestServer& server, const Program& program) {
    // The caller must hold the returned pointer for as long as the run may last. The lambda keeps
    // a reference to the server, so the server has to outlive the pointer as well.
    return std::make_unique<WhenLabelChanges>(program.progressLabel(6), [&server] {
        // In the database the run builds in, the only one of the tool's on a fresh server.
        server.execute("CREATE VIEW `" + testing::sideDatabases(server).at(0) + "`.afa AS SELECT 1 AS kID");
    });
}

// Six finished texts come first, then the opening texts from index 6 on, that is "7.", "8." and so
// on. Step 7 itself counts as not done, because its label changes only once its table is complete.
QStringList progressAfterFailureAtStep7() {
    return progressTextsOfTheCatalogue().mid(0, 6) + initialProgressTexts().mid(6);
}

TEST(MainWindow, WithAServerComesUpWithoutADialogAndShowsItsControls) {
    TestServer server;
    ModalScript script;
    // The locals are destroyed in reverse order: first the program, then the script, then the
    // server. Inside Program the window goes before the connection it was built on. Keep this
    // order of declaration, so that nothing outlives what it refers to.
    auto program = startMainWindow(script);
    EXPECT_TRUE(script.finished());
    // The script expects just the splash window here. Another dialog during start-up would be
    // listed in unexpected(), which is how the test proves that none came.
    EXPECT_TRUE(script.unexpected().isEmpty()) << script.unexpected().join(", ").toStdString();
    EXPECT_TRUE(program.connection->isOpen());
    EXPECT_EQ(program.window->windowTitle(),
              QString(26, QLatin1Char(' ')) + QStringLiteral("Kelvarin Számitástechnika"));
    EXPECT_EQ(program.window->size(), QSize(442, 307));

    struct Control {
        QString name;
        QPoint position;
        QString text;
    };
    // The texts are compared exactly, down to the space at the end of "titleLabel" and the one
    // that opens "dropWarningSecondLabel".
    std::vector<Control> controls = {
        {"titleLabel", {8, 16}, "Bolvexa adadbázis létrehozása "},
        {"createButton", {72, 72}, "Létrehoz"},
        {"dropButton", {272, 72}, "Adatbásis törlése"},
        {"dropWarningLabel", {264, 136}, "Törlés után az adatokat "},
        {"dropWarningSecondLabel", {264, 152}, " nem lehet visszaállitani!"},
    };
    // One label per table, in one column 16 pixels apart; the two-digit ones 8 pixels further left.
    for (const auto& step : sql::tableSteps()) {
        // For example, step 1 lies at (16, 112) and step 10 at (8, 112 + 16 * 9) = (8, 256).
        controls.push_back({QStringLiteral("progressLabel%1").arg(step.number),
                            {step.number < 10 ? 16 : 8, 112 + 16 * (step.number - 1)},
                            QString::number(step.number) + QLatin1Char('.')});
    }
    for (const auto& control : controls) {
        auto* widget = program.window->findChild<QWidget*>(control.name);
        // ASSERT leaves the test here, since the next lines use the widget; an EXPECT would go on
        // and dereference null.
        ASSERT_NE(widget, nullptr) << control.name.toStdString();
        EXPECT_EQ(widget->pos(), control.position) << control.name.toStdString();
        const auto* label = qobject_cast<QLabel*>(widget);
        const auto* button = qobject_cast<QPushButton*>(widget);
        // Whatever is not a QLabel is read as a QPushButton, so a control added to the list above
        // has to be one of the two.
        EXPECT_EQ(label != nullptr ? label->text() : button->text(), control.text) << control.name.toStdString();
    }
    EXPECT_EQ(program.progressTexts(), initialProgressTexts());
    EXPECT_EQ(program.window->findChild<QLabel*>(QStringLiteral("titleLabel"))->font().pixelSize(), 21);
    EXPECT_EQ(program.createButton()->size(), QSize(75, 25));
    EXPECT_EQ(program.dropButton()->size(), QSize(99, 25));

    // Only "Létrehoz" has a hint; it comes up after 500 ms and stays 2500 ms.
    EXPECT_EQ(program.createButton()->toolTip(), QStringLiteral("Az üres adatbázis létrehozása"));
    EXPECT_EQ(program.createButton()->toolTipDuration(), 2500);
    // The wake-up delay is not a property of the button: Qt asks the style for it, so the test
    // asks the window's style too.
    EXPECT_EQ(program.window->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
    EXPECT_TRUE(program.dropButton()->toolTip().isEmpty());

    // The focus starts on "Létrehoz", and Tab goes on to "Adatbásis törlése".
    program.window->activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // can be checked only after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(program.window.get()));
    EXPECT_EQ(QApplication::focusWidget(), program.createButton());
    QTest::keyClick(program.createButton(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), program.dropButton());
}

TEST(MainWindow, EnterOnTheFocusedCreateButtonStartsTheCreateRun) {
    TestServer server;
    ModalScript script;
    auto program = startMainWindow(script);
    bool asked = false;
    script.then<PasswordDialog>([&](PasswordDialog* dialog) {
        asked = true;
        dialog->reject();
    });
    QTest::keyClick(program.createButton(), Qt::Key_Return);
    // There is no scriptDone() wait here: the dialog opens, is answered and closes within
    // keyClick, so the flag is already set when the call returns.
    EXPECT_TRUE(asked);
}

TEST(MainWindow, WithoutAServerYesInTheStartupDialogEndsTheProgram) {
    pointClientsAtNoServer();
    ModalScript script;
    // The expected windows are queued before startProgram(), because start-up shows them and waits
    // for their answers inside that call. The splash window has to be queued first, as it is the
    // first to appear.
    closingSplash(script);
    bool yesPressed = false;
    script.then<StartupErrorDialog>([&](StartupErrorDialog* dialog) {
        yesPressed = true;
        // Enter is sent to the dialog and not to a button, so this also shows that Yes is its
        // default button.
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    auto program = startProgram();
    EXPECT_TRUE(yesPressed);
    EXPECT_TRUE(program.ended());
    // The connection object exists even when the program has ended, since startProgram() creates
    // it before start-up; only the window pointer is null.
    EXPECT_FALSE(program.connection->isOpen());
    EXPECT_EQ(visibleMainWindow(), nullptr);
}

TEST(MainWindow, AfterTheStartupDialogIsClosedTheFirstActionOpensTheConnection) {
    TestServer server;
    // The server is started and then stopped, so that the clients still point to its socket. The
    // error text below can then be checked with that path, and the same server can come back later
    // in the test.
    server.stop();
    ModalScript script;
    closingSplash(script).then<StartupErrorDialog>([](StartupErrorDialog* dialog) { dialog->close(); });
    // No server services are passed, so a stopped server brings the start-up error dialog here.
    // With an installed service it would be the stopped-server dialog, which the StoppedServer
    // tests cover.
    auto program = startProgram();
    ASSERT_FALSE(program.ended());
    EXPECT_TRUE(program.window->isVisible());
    EXPECT_FALSE(program.connection->isOpen());

    ShownBox error;
    script.then<PasswordDialog>(typePassword("jelszo")).then<QMessageBox>(recordBox(error));
    click(program.createButton());
    EXPECT_TRUE(scriptDone(script));
    // The text ends in a parenthesis: no full stop is added.
    EXPECT_EQ(error.text, QStringLiteral("SQL Error: Can't connect to local server through socket '%1' (2)")
                              .arg(QString::fromStdString(server.socketPath())));
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_EQ(error.caption, applicationTitle());
    EXPECT_EQ(program.progressTexts(), initialProgressTexts());
    EXPECT_TRUE(program.window->isVisible());

    // The window and its connection object stay the same as in the failed attempt, so this run
    // shows that a failed opening is tried again at the next action.
    server.start();
    ShownBox done;
    script.then<PasswordDialog>(typePassword("jelszo")).then<QMessageBox>(recordBox(done));
    click(program.createButton());
    EXPECT_TRUE(scriptDone(script));
    EXPECT_EQ(done.text, kCreated);
    EXPECT_FALSE(program.window->isVisible());
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "jelszo"));
}

// The places the program looks for a server's service, under a root of the test's own instead of the machine's, whose
// server may or may not be installed.
QStringList servicesUnder(const std::string& root) {
    QStringList services;
    for (const QString& path : installedServerServices()) {
        // The paths are absolute, so they are joined without a separator: the root "/tmp/x" and
        // "/etc/init.d/mysql" give "/tmp/x/etc/init.d/mysql". The order of the program's own list
        // is kept.
        services << QString::fromStdString(root) + path;
    }
    return services;
}

// A file at PATH under ROOT, as a package installs it; an init script or a program may be run, others not.
void installFile(const std::string& root, const std::string& path, bool runnable = false) {
    namespace fs = std::filesystem;
    // An ofstream creates the file but not its folders, so these have to exist first. The stream
    // in the next line is a temporary, closed at the end of its statement and so before the
    // permissions are set.
    fs::create_directories(fs::path(root + path).parent_path());
    std::ofstream(root + path) << "#!/bin/sh\n";
    // Sets the permissions exactly, whatever the umask: 0700 for a runnable file and 0600 for the
    // others. The execute bit is what the cases about removed packages turn on.
    fs::permissions(root + path, runnable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
}

void installLink(const std::string& root, const std::string& path, const std::string& target) {
    std::filesystem::create_directories(std::filesystem::path(root + path).parent_path());
    // The target is stored as given, without the root. "mariadb.service" is therefore looked up
    // beside the link, within the test's own tree, while "/dev/null" means the machine's real one.
    std::filesystem::create_symlink(target, root + path);
}

// MariaDB's server as Debian installs it, under ROOT: its unit, the unit's mysql.service alias and its init script.
QStringList installedMariaDb(const std::string& root) {
    // The files are put in place before the list is returned, so a call can stand directly as an
    // argument of startProgram(): the arguments are evaluated before start-up looks for the
    // services.
    installFile(root, "/usr/lib/systemd/system/mariadb.service");
    installLink(root, "/usr/lib/systemd/system/mysql.service", "mariadb.service");
    installFile(root, "/etc/init.d/mariadb", true);
    installFile(root, "/usr/sbin/mariadbd", true);
    return servicesUnder(root);
}

TEST(StoppedServer, IsSaidWithHowToStartItAndUjraOpensTheMainWindowOnceItRunsAgain) {
    TestServer server;
    // This database is the marker for the end of the test: finding it again shows that the program
    // reached the same server with its data, not a fresh one.
    server.execute("CREATE DATABASE kept_across_the_restart");
    server.stop();
    const std::string folder = makeTemporaryDirectory("bolvexa-installed");
    ModalScript script;
    DialogLook first;
    DialogLook second;
    closingSplash(script)
        .then<StoppedServerDialog>([&](StoppedServerDialog* dialog) {
            // The look is taken before the key is sent, because the labels are visible only while
            // the dialog is open. DialogLook holds copies, so it stays valid after the dialog is
            // gone.
            first = lookAt(dialog);
            // „Újra” while the server is still stopped: the dialog comes again.
            QTest::keyClick(dialog, Qt::Key_Return);
        })
        .then<StoppedServerDialog>([&](StoppedServerDialog* dialog) {
            second = lookAt(dialog);
            // The server has to be up before the click, since the retry looks for it at once.
            // Otherwise a third dialog would come that the script does not expect.
            server.start();
            click(dialog->findChild<QPushButton*>(QStringLiteral("RetryButton")));
        });
    auto program = startProgram(ClientLibrary::defaultNames(), installedMariaDb(folder));
    EXPECT_TRUE(scriptDone(script));
    ASSERT_FALSE(program.ended());
    EXPECT_TRUE(program.window->isVisible());
    EXPECT_TRUE(program.connection->isOpen());
    EXPECT_EQ(server.value("SHOW DATABASES LIKE 'kept_across_the_restart'"), "kept_across_the_restart");

    EXPECT_EQ(first.caption, applicationTitle());
    EXPECT_EQ(first.text, StoppedServerDialog::textFor(QStringLiteral("mariadb")));
    // textFor() belongs to the program, so the comparison above would accept whatever wording it
    // returned. These parts pin down what the person must be told: which server it is, that it is
    // not running, and both commands.
    for (const char* part :
         {"(MariaDB) telepítve van", "nem fut", "systemctl start mariadb", "service mariadb start"}) {
        EXPECT_TRUE(first.text.contains(QString::fromUtf8(part))) << part;
    }
    EXPECT_EQ(first.buttons, QStringList({QStringLiteral("Újra"), QStringLiteral("Kilépés")}));
    EXPECT_EQ(first.defaultButton, QStringLiteral("Újra"));
    // The label is hidden the first time and visible after a retry that found the server still
    // stopped, so the person can tell the second dialog from the first.
    EXPECT_FALSE(first.shown(QStringLiteral("StillStopped")));
    EXPECT_TRUE(first.fitsOnScreen);
    EXPECT_TRUE(second.shown(QStringLiteral("StillStopped")));
    EXPECT_EQ(second.buttons, first.buttons);
    std::filesystem::remove_all(folder);
}

TEST(StoppedServer, KilepesEscAndTheTitleBarEndTheProgramAndWithoutAServerServiceTheStartupDialogStays) {
    TestServer server;
    server.stop();
    const std::string folder = makeTemporaryDirectory("bolvexa-installed");
    // Two separate trees under one folder keep the runnable MariaDB files away from the init
    // script that may not be run. Each start below sees just the tree whose list it is given.
    const QStringList installed = installedMariaDb(folder + "/installed");
    // An init script that may not be run, as Debian leaves it where the server was removed, starts no server.
    installFile(folder + "/removed", "/etc/init.d/mysql");
    const std::vector<std::pair<const char*, std::function<void(StoppedServerDialog*)>>> leavings = {
        {"Kilépés", [](StoppedServerDialog* d) { click(d->findChild<QPushButton*>(QStringLiteral("QuitButton"))); }},
        {"Esc", [](StoppedServerDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"the title bar's close", [](StoppedServerDialog* d) { d->close(); }},
    };
    // Each way of leaving gets a fresh script and a fresh program, while the server stays stopped
    // throughout, so the dialog comes again every time.
    for (const auto& [name, leave] : leavings) {
        SCOPED_TRACE(name);
        ModalScript script;
        closingSplash(script).then<StoppedServerDialog>(leave);
        auto program = startProgram(ClientLibrary::defaultNames(), installed);
        EXPECT_TRUE(scriptDone(script));
        EXPECT_TRUE(program.ended());
        EXPECT_EQ(visibleMainWindow(), nullptr);
    }
    ModalScript script;
    bool startupDialog = false;
    closingSplash(script).then<StartupErrorDialog>([&](StartupErrorDialog* dialog) {
        startupDialog = true;
        dialog->close();
    });
    auto program = startProgram(ClientLibrary::defaultNames(), servicesUnder(folder + "/removed"));
    EXPECT_TRUE(scriptDone(script));
    EXPECT_TRUE(startupDialog);
    // Closing this dialog goes on to the main window, whereas closing the stopped-server dialog in
    // the loop above ended the program.
    EXPECT_FALSE(program.ended());
    std::filesystem::remove_all(folder);
}

// Which dialog a stopped server brings, by what the machine has installed: the stopped-server dialog names the server
// an installed service starts, and that service's commands; without such a service, the start-up dialog.
TEST(StoppedServer, NamesTheServerAndTheCommandsOfTheInstalledServiceAndWithoutOneTheStartupDialogStands) {
    // A case fills an empty root through install() and names the service the dialog must then
    // offer.
    struct Installed {
        const char* name;
        std::function<void(const std::string& root)> install;
        QString service; // empty: the start-up dialog
    };
    // The first case has no usable service: a server program alone is not one, and its init script
    // lacks the execute bit. In the second, mysql.service is a link to mariadb.service, so the
    // dialog must say "mariadb" although a file with the other name exists.
    const Installed cases[] = {
        {"the server package removed, its server program and configuration left",
         [](const std::string& root) {
             installFile(root, "/usr/sbin/mariadbd", true);
             installFile(root, "/etc/init.d/mariadb");
         },
         {}},
        {"MariaDB's unit, its mysql.service alias and its init script",
         [](const std::string& root) { installedMariaDb(root); }, QStringLiteral("mariadb")},
        {"MySQL's unit and init script instead of MariaDB's",
         [](const std::string& root) {
             installFile(root, "/lib/systemd/system/mysql.service");
             installFile(root, "/etc/init.d/mysql", true);
             installFile(root, "/usr/sbin/mysqld", true);
         },
         QStringLiteral("mysql")},
        {"MySQL's init script alone, on a machine without systemd",
         [](const std::string& root) { installFile(root, "/etc/init.d/mysql", true); }, QStringLiteral("mysql")},
        {"MariaDB's unit masked",
         [](const std::string& root) {
             // Everything of a working installation is there, including the runnable init script.
             // The link to /dev/null is systemd's way of masking a unit, and it alone must turn
             // the result into the start-up dialog.
             installedMariaDb(root);
             installLink(root, "/etc/systemd/system/mariadb.service", "/dev/null");
         },
         {}},
    };
    TestServer server;
    server.stop();
    for (const auto& installed : cases) {
        SCOPED_TRACE(installed.name);
        const std::string root = makeTemporaryDirectory("bolvexa-installed");
        installed.install(root);
        ModalScript script;
        QString dialogName;
        QString text;
        // The condition accepts either dialog, so the wrong one is still answered and then shows
        // up as a wrong dialogName. Had the script waited for one type only, the wrong dialog
        // would have stayed unanswered.
        closingSplash(script).then(
            [](QWidget* widget) {
                return qobject_cast<StoppedServerDialog*>(widget) != nullptr ||
                       qobject_cast<StartupErrorDialog*>(widget) != nullptr;
            },
            [&](QWidget* dialog) {
                // Both values are read before the key is pressed, because the key closes the
                // dialog.
                dialogName = dialog->objectName();
                text = dialog->findChild<QLabel*>(QStringLiteral("Text"))->text();
                // Enter: „Újra” tries again (the server is still stopped), Yes ends the program.
                QTest::keyClick(dialog, qobject_cast<StoppedServerDialog*>(dialog) != nullptr ? Qt::Key_Escape
                                                                                              : Qt::Key_Return);
            });
        auto program = startProgram(ClientLibrary::defaultNames(), servicesUnder(root));
        EXPECT_TRUE(scriptDone(script));
        EXPECT_TRUE(program.ended());
        if (installed.service.isEmpty()) {
            EXPECT_EQ(dialogName, QStringLiteral("StartupErrorDialog"));
            EXPECT_EQ(text, StartupErrorDialog::kText);
        } else {
            const QString server =
                installed.service == QStringLiteral("mysql") ? QStringLiteral("MySQL") : QStringLiteral("MariaDB");
            // Looks for the name of the server that is not installed. "maria" without regard to
            // case catches both "MariaDB" and "mariadb", and "mysql" does the same for the other
            // server.
            const QString other = server == QStringLiteral("MySQL") ? QStringLiteral("maria") : QStringLiteral("mysql");
            EXPECT_EQ(dialogName, QStringLiteral("StoppedServerDialog"));
            EXPECT_EQ(text, StoppedServerDialog::textFor(installed.service));
            // The line breaks and the four spaces are part of the search, so each command has to
            // stand on a line of its own, with nothing after it that a person might copy along.
            // For "mysql" the second part is "\n    systemctl start mysql\n".
            for (const QString& part : {QStringLiteral("(%1) telepítve van").arg(server),
                                        QStringLiteral("\n    systemctl start %1\n").arg(installed.service),
                                        QStringLiteral("\n    service %1 start\n").arg(installed.service)}) {
                EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in " << text.toStdString();
            }
            EXPECT_FALSE(text.contains(other, Qt::CaseInsensitive)) << text.toStdString();
        }
        std::filesystem::remove_all(root);
    }
}

TEST(MainWindow, AMissingClientLibraryGivesTheStartupDialogAndLaterItsOwnError) {
    TestServer server;
    ModalScript script;
    closingSplash(script).then<StartupErrorDialog>([](StartupErrorDialog* dialog) { dialog->close(); });
    // The server is running, but the only library name given cannot be found. Start-up therefore
    // fails on the client's side, and the later error quotes the list of names that was tried.
    auto program = startProgram({"libmysql41.so"});
    ShownBox error;
    script.then<QMessageBox>(recordBox(error));
    click(program.dropButton());
    EXPECT_TRUE(scriptDone(script));
    EXPECT_EQ(error.text, QStringLiteral("No dynamic library from the list libmysql41.so found."));
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    // The library is missing before there is a connection, so the running server must have
    // received nothing from the drop.
    EXPECT_TRUE(server.receivedStatements().empty());
}

// Where the work of an action cannot be started, the window says so in the error display and stays usable: the
// buttons start actions again, and the window closes.
TEST(MainWindow, AnActionWhoseWorkCannotBeStartedIsShownAndLeavesTheWindowUsable) {
    struct Refusal {
        const char* name;
        // Takes the place of the window's usual way of starting work, so that a refusal can be
        // brought about without using up the machine's threads.
        MainWindow::WorkStarter start;
        QString said;
    };
    const Refusal refusals[] = {
        // As std::thread and QThread refuse where the system gives no more threads.
        {"no thread to be had",
         [](const std::function<void()>&) -> QFuture<void> {
             // The refusal comes as an exception out of the starter itself. Its error code
             // supplies the words in parentheses in the expected text.
             throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
         },
         QStringLiteral("A művelet nem indult el: a program nem tudott hozzá új szálat indítani (Resource temporarily "
                        "unavailable). Próbálja újra!")},
        // QtConcurrent without a thread pool cancels the work before it runs.
        {"no thread pool",
         [](std::function<void()> work) {
             // Nothing is thrown in this case. The window gets back a future that is already
             // cancelled and carries no reason, so the expected text has no parentheses.
             return QtConcurrent::run(static_cast<QThreadPool*>(nullptr), std::move(work));
         },
         QStringLiteral("A művelet nem indult el: a program nem tudott hozzá új szálat indítani. Próbálja újra!")},
    };
    TestServer server;
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        // The window is built by hand, without start-up, because it needs its own work starter.
        // The connection is declared first, as the window refers to it and must be destroyed
        // before it.
        Connection connection;
        MainWindow window(connection, refusal.start);
        window.show();
        auto* dropButton = window.findChild<QPushButton*>(QStringLiteral("dropButton"));
        auto* createButton = window.findChild<QPushButton*>(QStringLiteral("createButton"));
        ModalScript script;
        ShownBox dropRefused;
        ShownBox dropRefusedAgain;
        ShownBox createRefused;
        script.then<QMessageBox>(recordBox(dropRefused));
        click(dropButton);
        // The second drop shows that the first refusal released the window: a window still busy
        // would not start another action, and this box would not come.
        script.then<QMessageBox>(recordBox(dropRefusedAgain));
        click(dropButton);
        script.then<PasswordDialog>(typePassword("pw")).then<QMessageBox>(recordBox(createRefused));
        click(createButton);
        EXPECT_TRUE(scriptDone(script));
        EXPECT_TRUE(script.unexpected().isEmpty()) << script.unexpected().join(", ").toStdString();
        for (const ShownBox* shown : {&dropRefused, &dropRefusedAgain, &createRefused}) {
            EXPECT_EQ(shown->text, refusal.said);
            EXPECT_EQ(shown->icon, QMessageBox::Critical);
        }
        EXPECT_FALSE(window.busy());
        EXPECT_EQ(progressTexts(window), initialProgressTexts());
        window.close();
        EXPECT_FALSE(window.isVisible());
    }
    // Neither the database nor the account may exist on the server, so even the first steps of the
    // refused create run were not carried out.
    EXPECT_FALSE(databaseExists(server));
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM mysql.user WHERE User = 'bolvexa'"), "0");
}

// Dismissed by OK, Enter, Esc or the title bar, the completion message closes the main window.
enum class Dismissal { OkButton, Enter, Esc, TitleBar };

// The fixture has no state of its own; it only hands the way of dismissal to the test through
// GetParam().
class CompletedRun : public ::testing::TestWithParam<Dismissal> {};

TEST_P(CompletedRun, ShowsEveryProgressTextBehindTheCompletionMessageAndEndsTheProgram) {
    TestServer server({.arguments = {}, .likeDistribution = true});
    ModalScript script;
    auto program = startMainWindow(script);
    ShownBox done;
    // The password mixes characters that SQL quoting and LIKE patterns treat specially (both
    // quotes, backslash, percent, underscore, semicolon) with a space and two accented letters. In
    // Windows-1250 é is the byte E9 and ő is F5, as the login below spells them.
    script.then<PasswordDialog>(typePassword(QStringLiteral("Titok'\"\\é ő%_;")))
        .then<QMessageBox>([&](QMessageBox* box) {
            done.caption = box->windowTitle();
            done.text = box->text();
            done.icon = box->icon();
            done.buttons = QStringList{box->buttons().front()->text()};
            // The labels are read while the box is open, because dismissing it closes the main
            // window.
            done.progress = program.progressTexts();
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
    click(program.createButton());
    EXPECT_TRUE(scriptDone(script));
    EXPECT_TRUE(script.unexpected().isEmpty()) << script.unexpected().join(", ").toStdString();
    EXPECT_EQ(done.caption, applicationTitle());
    EXPECT_EQ(done.text, kCreated);
    EXPECT_EQ(done.icon, QMessageBox::NoIcon);
    EXPECT_EQ(done.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(done.progress, progressTextsOfTheCatalogue());
    EXPECT_FALSE(program.window->isVisible());
    // The invoicing application logs in with the password's Windows-1250 bytes.
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "Titok'\"\\\xE9 \xF5%_;"));
    // The count of tables must equal the count of steps, so a helper table left behind by the run
    // would fail the test as surely as a missing one.
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'bolvexa'"),
              std::to_string(sql::tableSteps().size()));
}

std::string dismissalName(const ::testing::TestParamInfo<Dismissal>& info) {
    // Indexed by the value of the enumerator, so the names have to stay in the order in which
    // Dismissal declares them. GoogleTest accepts only letters, digits and underscores in such
    // names.
    static const char* const kNames[] = {"OkButton", "Enter", "Esc", "TitleBar"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Dismissals, CompletedRun,
                         ::testing::Values(Dismissal::OkButton, Dismissal::Enter, Dismissal::Esc, Dismissal::TitleBar),
                         dismissalName);

// A password with a letter outside ASCII is stored as its Windows-1250 bytes; the dialog says so while it is typed,
// in words for an office, within its own size, which does not change.
TEST(PasswordDialog, SaysHowAPasswordWithAccentedLettersIsStoredWhileItIsTyped) {
    // Shown with show() and not run as a modal dialog, so the test keeps control and can type and
    // look in turn.
    PasswordDialog dialog;
    dialog.show();
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("Password"));
    const auto* note = dialog.findChild<QLabel*>(QStringLiteral("EncodingNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());
    // Taken before the first letter is typed, while the note is hidden, so a dialog that grew to
    // make room for the note would differ from it.
    const QSize size = dialog.size();
    struct Typed {
        QString text;
        bool noted;
    };
    // The noted and plain cases alternate, so the note has to disappear again as well as appear.
    // "€uro" shows that a character need not be a letter to count, and the empty text that
    // clearing the field hides the note.
    const Typed cases[] = {{"alma", false}, {"almá", true}, {"alma1!", false}, {"€uro", true}, {"", false}};
    for (const auto& typed : cases) {
        field->clear();
        typeText(field, typed.text);
        // Qt posts the new layout as an event when a label appears. Without this call the geometry
        // checked below could still be the old one.
        QCoreApplication::processEvents();
        EXPECT_EQ(note->isVisible(), typed.noted) << typed.text.toStdString();
        EXPECT_EQ(dialog.size(), size) << typed.text.toStdString();
        if (typed.noted) {
            // The note stands whole within the dialog, its text wrapped to the note's width.
            EXPECT_TRUE(dialog.rect().contains(note->geometry())) << typed.text.toStdString();
            EXPECT_GE(note->height(), note->heightForWidth(note->width()));
        }
    }
    EXPECT_EQ(note->text(), PasswordDialog::kEncodingNote);
    // Stems are searched for without regard to case, so inflected forms are found too: "kódol"
    // also matches "Kódolás".
    for (const char* word : {"ASCII", "bájt", "Windows", "kódol"}) {
        EXPECT_FALSE(note->text().contains(QString::fromUtf8(word), Qt::CaseInsensitive)) << word;
    }
}

TEST(CreateRun, CancellingThePasswordDialogSendsNothing) {
    TestServer server;
    ModalScript script;
    auto program = startMainWindow(script);
    // Start-up may already have sent statements over the connection. Clearing them here means that
    // whatever is found later comes from the click.
    server.clearReceivedStatements();
    script.then<PasswordDialog>([](PasswordDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    click(program.createButton());
    EXPECT_TRUE(scriptDone(script));
    EXPECT_TRUE(server.receivedStatements().empty());
    EXPECT_TRUE(program.window->isVisible());
    EXPECT_EQ(program.progressTexts(), initialProgressTexts());
}

TEST(CreateRun, ThePasswordDialogRefusesBadPasswordsAndAsksAgain) {
    TestServer server;
    ModalScript script;
    auto program = startMainWindow(script);
    server.clearReceivedStatements();

    struct Attempt {
        QString first;
        QString second;
        QString message;
    };
    // In the last two attempts both fields hold the same text, so the reason for the refusal can
    // only be the characters: Windows-1250 has neither the Japanese letters nor the snowman.
    const Attempt refused[] = {
        {"", "", PasswordDialog::kEmptyMessage},
        {"alma", "almaa", PasswordDialog::kMismatchMessage},
        {"日本", "日本", PasswordDialog::kUnusableCharacterMessage},
        {"snow☃", "snow☃", PasswordDialog::kUnusableCharacterMessage},
    };
    // Sized in advance because recordBox() keeps a reference to its element. Growing the vector
    // later would move the elements and leave those references dangling.
    std::vector<ShownBox> messages(std::size(refused));
    QStringList statementsWhileAsking;
    QString focusAtStart;
    QString focusAfterTab;
    script.then<PasswordDialog>([&](PasswordDialog* dialog) {
        // The focus can be read only once the dialog is the active window, so the test waits for
        // that first.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        focusAtStart = QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        focusAfterTab = QApplication::focusWidget()->objectName();
        typePasswords(refused[0].first, refused[0].second)(dialog);
    });
    // Queues the message for each refused attempt, then the dialog with the next one: message 0,
    // attempt 1, message 1, attempt 2, message 2, attempt 3, message 3. Attempt 0 was queued
    // above, and after the last message comes the accepted password queued below.
    for (std::size_t i = 0; i < std::size(refused); ++i) {
        script.then<QMessageBox>(recordBox(messages[i]));
        if (i + 1 < std::size(refused)) {
            script.then<PasswordDialog>(typePasswords(refused[i + 1].first, refused[i + 1].second));
        }
    }
    ShownBox done;
    // The statements are read while this last dialog is still open, before a usable password has
    // been given. After the run the list would be full of the run's own statements.
    script.then<PasswordDialog>([&](PasswordDialog* dialog) {
        for (const auto& statement : server.receivedStatements()) {
            statementsWhileAsking << QString::fromStdString(statement);
        }
        typePassword("végre jó")(dialog);
    });
    script.then<QMessageBox>(recordBox(done));
    click(program.createButton());
    EXPECT_TRUE(scriptDone(script));

    EXPECT_EQ(focusAtStart, QStringLiteral("Password"));
    EXPECT_EQ(focusAfterTab, QStringLiteral("RepeatedPassword"));
    for (std::size_t i = 0; i < std::size(refused); ++i) {
        EXPECT_EQ(messages[i].text, refused[i].message) << i;
        EXPECT_EQ(messages[i].caption, applicationTitle());
    }
    EXPECT_TRUE(statementsWhileAsking.isEmpty()) << statementsWhileAsking.join("\n").toStdString();
    EXPECT_EQ(done.text, kCreated);
    // The escape \xE9 ends before the "g", which is not a hexadecimal digit, so the literal is the
    // word in Windows-1250 as intended. Take care with a password where a letter from a to f or a
    // digit follows the escape.
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "v\xE9gre j\xF3"));
}

// A create run that fails part way: something of the office's meddles once a table step is done.
struct FailedRun {
    const char* name;
    // The step whose label sets off the meddling. It need not equal the number of steps shown as
    // done: in the munkafej case the meddling follows step 11, yet the run gets through 12 steps
    // and fails only at the check afterwards.
    int meddleAfterStep;
    std::function<void(TestServer&)> meddle;
    // The error display's text, whole or (where the server's words vary) its start.
    QString said;
    // False for the killed server, where the rest of the text depends on what the client library
    // reports. Then only the start is compared.
    bool saidWhole;
    // The table steps the labels show as done.
    int stepsShown;
};

// GoogleTest prints the parameter of a failing test through this function; without it the output
// would be the raw bytes of the struct.
void PrintTo(const FailedRun& run, std::ostream* out) {
    *out << run.name;
}

const FailedRun kFailedRuns[] = {
    // A view in the place of the VAT table, made by another session after the run has taken the earlier tables
    // aside: the table's CREATE ... IF NOT EXISTS accepts it and the run fails at that table's demo rows.
    {"ViewInPlaceOfATableWithDemoRows", 6,
     [](TestServer& server) {
         server.execute("CREATE VIEW `" + testing::sideDatabases(server).at(0) + "`.afa AS SELECT 1 AS kID");
     },
     QStringLiteral("SQL Error: The target table afa of the INSERT is not insertable-into.\n\n"
                    "A bolvexa adatbázis nem változott."),
     true, 6},
    // A view where an empty table belongs: every statement succeeds, and the check before the exchange finds it.
    {"ViewInPlaceOfAnEmptyTable", 11,
     [](TestServer& server) {
         server.execute("CREATE VIEW `" + testing::sideDatabases(server).at(0) + "`.munkafej AS SELECT 1 AS wID");
     },
     QStringLiteral("A kiszolgáló másképp hozta létre ezeket a táblákat, mint ahogy a létrehozás kéri: munkafej. A "
                    "bolvexa adatbázis nem változott. Az eltéréseket a parancssori program sorolja fel "
                    "(bolvexa-create-cli create)."),
     true, 12},
    {"ServerKilled", 3, [](TestServer& server) { server.stop(true); }, QStringLiteral("SQL Error: "), false, 3},
};

class FailedCreateRun : public ::testing::TestWithParam<FailedRun> {};

// The error display says why, the labels keep the steps done, bolvexa is as it was, the window stays, and the next
// run, once the server is back, starts again from the account and completes.
TEST_P(FailedCreateRun, ShowsTheErrorKeepsTheWindowAndTheNextRunStartsFromTheGrant) {
    const FailedRun& failure = GetParam();
    TestServer server;
    ModalScript script;
    auto program = startMainWindow(script);
    // The meddling happens in the first run only, because WhenLabelChanges drops its action after
    // one use. The second run below passes the same step with this object still in place and has
    // to complete.
    WhenLabelChanges meddle(program.progressLabel(failure.meddleAfterStep), [&] { failure.meddle(server); });

    ShownBox error;
    script.then<PasswordDialog>(typePassword("pw")).then<QMessageBox>(recordBox(error));
    click(program.createButton());
    EXPECT_TRUE(scriptDone(script));
    if (failure.saidWhole) {
        EXPECT_EQ(error.text, failure.said);
    } else {
        EXPECT_TRUE(error.text.startsWith(failure.said)) << error.text.toStdString();
    }
    // Nothing of the office's changed, and the box says so in Hungarian, in a paragraph of its own.
    EXPECT_TRUE(error.text.contains(QStringLiteral("A bolvexa adatbázis nem változott."))) << error.text.toStdString();
    // The English wording of the same statement must not appear beside the Hungarian one.
    EXPECT_FALSE(error.text.contains(QStringLiteral("not changed"))) << error.text.toStdString();
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_EQ(error.caption, applicationTitle());
    // For the killed server, with stepsShown = 3, this gives the finished texts of steps 1 to 3,
    // followed by "4.", "5." and so on.
    const QStringList stepsShown =
        progressTextsOfTheCatalogue().mid(0, failure.stepsShown) + initialProgressTexts().mid(failure.stepsShown);
    EXPECT_EQ(error.progress, stepsShown);
    EXPECT_EQ(program.progressTexts(), stepsShown);
    EXPECT_TRUE(program.window->isVisible());
    EXPECT_TRUE(program.createButton()->isEnabled());
    EXPECT_FALSE(program.window->busy());

    // Only the case that kills the server leaves it stopped; where a view was put in the way, it
    // is still running.
    if (!server.running()) {
        server.start();
    }
    // The server was fresh, so bolvexa did not exist before the failed run either. The run builds
    // in a side database, and the name bolvexa must not appear when it fails.
    EXPECT_FALSE(databaseExists(server));
    // From here on the list holds the second run alone, which the search below relies on.
    server.clearReceivedStatements();
    ShownBox done;
    script.then<PasswordDialog>(typePassword("pw")).then<QMessageBox>(recordBox(done));
    click(program.createButton());
    EXPECT_TRUE(scriptDone(script));
    EXPECT_EQ(done.text, kCreated);
    // After the look at what an earlier run left behind, the run starts again from the account.
    const auto rerun = server.receivedStatements();
    const auto grant = std::find(rerun.begin(), rerun.end(), "CREATE USER IF NOT EXISTS `bolvexa`@`localhost`");
    // Has to be an ASSERT: with grant at the end of the list, the count below would cover the
    // whole run instead of the part before the account.
    ASSERT_NE(grant, rerun.end());
    EXPECT_EQ(std::count_if(rerun.begin(), grant, [](const std::string& s) { return s.starts_with("drop"); }), 0);
}

// Each test takes its name from the FailedRun, so those names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Failures, FailedCreateRun, ::testing::ValuesIn(kFailedRuns),
                         [](const ::testing::TestParamInfo<FailedRun>& info) { return std::string(info.param.name); });

TEST(DropAction, RemovesTheWholeDatabaseEmptiesTheLabelsAndCanRunAgain) {
    TestServer server;
    {
        // The block ends this connection before the window opens its own. The database is made by
        // calling runCreate() directly, as the create run in the window is not what this test is
        // about.
        Connection connection;
        runCreate(connection, Secret("pw"), {});
    }
    // An unrelated database with a table of its own, to show at the end that the drop touched
    // nothing but the application's.
    server.execute("CREATE DATABASE keep");
    server.execute("CREATE TABLE keep.t (x INT)");
    ModalScript script;
    auto program = startMainWindow(script);

    // The first round drops an existing database. The second finds none and must still report
    // success with the same message and labels.
    for (int round = 0; round < 2; ++round) {
        ShownBox done;
        script.then<QMessageBox>(recordBox(done));
        click(program.dropButton());
        EXPECT_TRUE(scriptDone(script));
        EXPECT_EQ(done.text, kDropped);
        EXPECT_EQ(done.icon, QMessageBox::NoIcon);
        EXPECT_EQ(done.progress, emptyProgressTexts());
        EXPECT_TRUE(program.window->isVisible());
        EXPECT_FALSE(databaseExists(server));
    }
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'keep'"), "1");
    // The drop removes the database but not the account, so the password set by the create run
    // still works.
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw"));
    EXPECT_TRUE(program.createButton()->isEnabled());
    EXPECT_TRUE(program.dropButton()->isEnabled());
}

TEST(DropAction, AfterAFailedRunRemovesThePartlyBuiltDatabase) {
    TestServer server;
    ModalScript script;
    auto program = startMainWindow(script);
    // Kept in a variable on purpose: a discarded return value would be destroyed at once, and the
    // run would go through unblocked.
    const auto blocked = blockVatTable(server, program);
    ShownBox error;
    ShownBox done;
    script.then<PasswordDialog>(typePassword("pw")).then<QMessageBox>(recordBox(error));
    click(program.createButton());
    script.then<QMessageBox>(recordBox(done));
    click(program.dropButton());
    EXPECT_TRUE(scriptDone(script));
    // The labels were recorded while the error box was open. By now the drop has blanked them,
    // which the check below covers.
    EXPECT_EQ(error.progress, progressAfterFailureAtStep7());
    EXPECT_EQ(done.text, kDropped);
    EXPECT_EQ(program.progressTexts(), emptyProgressTexts());
    EXPECT_FALSE(databaseExists(server));
}

TEST(DropAction, ARefusedDropShowsTheErrorAndLeavesTheLabels) {
    TestServer server;
    // An empty application database, which the failed run leaves as it was.
    server.execute("CREATE DATABASE bolvexa");
    ModalScript script;
    auto program = startMainWindow(script);
    const auto blocked = blockVatTable(server, program);
    ShownBox runError;
    script.then<PasswordDialog>(typePassword("pw")).then<QMessageBox>(recordBox(runError));
    click(program.createButton());
    // A file the server does not know keeps it from removing the database's folder.
    std::ofstream(server.directory() + "/data/bolvexa/stray.txt") << "x";

    ShownBox dropError;
    script.then<QMessageBox>(recordBox(dropError));
    click(program.dropButton());
    EXPECT_TRUE(scriptDone(script));
    // It says that the tables are gone and which file is left, not the server's bare words.
    // The server's own words stand first, as the program has always shown them; the tool's Hungarian follows below.
    EXPECT_TRUE(dropError.text.startsWith(QStringLiteral("SQL Error: "))) << dropError.text.toStdString();
    EXPECT_TRUE(dropError.text.contains(
        QStringLiteral("\n\nA bolvexa adatbázis táblái törlődtek, de a kiszolgáló ott hagyta az adatbázis mappáját: "
                       "van benne egy fájl, amely egyik táblához sem tartozik: stray.txt, ezért a bolvexa továbbra is "
                       "adatbázisként szerepel. Távolítsa el a fájlt a kiszolgáló adatkönyvtárában lévő bolvexa "
                       "mappából, és indítsa újra a törlést!")))
        << dropError.text.toStdString();
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'bolvexa'"), "0");
    EXPECT_EQ(dropError.icon, QMessageBox::Critical);
    // A successful drop blanks the labels; this one failed, so they still show how far the create
    // run got.
    EXPECT_EQ(program.progressTexts(), progressAfterFailureAtStep7());
    EXPECT_TRUE(databaseExists(server));
    EXPECT_TRUE(program.window->isVisible());
}

TEST(DropAction, AViewTheOfficeHoldsStopsTheDropWithEverythingInItsPlaceAndTheLabelsAsTheyWere) {
    TestServer server;
    {
        Connection connection;
        runCreate(connection, Secret("pw"), {});
    }
    server.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'saját')");
    server.execute("CREATE VIEW bolvexa.vevok AS SELECT vNeve FROM bolvexa.vevo");
    // Taken before the other session opens its transaction, and compared at the end, to show that
    // the refused drop restored or never touched what the database held.
    const auto before = testing::bolvexaState(server);
    HeldSession application(server);
    // The transaction makes the SELECT hold its metadata lock on the view until COMMIT. Without it
    // the lock would go as soon as the SELECT ended, and the drop would not be stopped.
    application.execute("START TRANSACTION");
    application.execute("SELECT COUNT(*) FROM bolvexa.vevok");
    ModalScript script;
    auto program = startMainWindow(script);
    const auto labels = program.progressTexts();

    ShownBox error;
    script.then<QMessageBox>(recordBox(error));
    click(program.dropButton());
    // The drop gives up after 10 seconds, within the 15 seconds that scriptDone() waits. Raising
    // the bound above that would make this wait run out first.
    EXPECT_TRUE(scriptDone(script));
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_TRUE(error.text.contains(QStringLiteral("egy másik munkamenet használja: a törlés 10 másodpercig várt rá")))
        << error.text.toStdString();
    EXPECT_TRUE(error.text.contains(QStringLiteral("A bolvexa adatbázis nem változott."))) << error.text.toStdString();
    EXPECT_EQ(error.progress, labels);
    application.execute("COMMIT");
    EXPECT_EQ(testing::bolvexaState(server), before);
    // The drop may not leave behind the databases it uses on the side, such as a copy it had
    // begun.
    EXPECT_TRUE(testing::sideDatabases(server).empty());
    EXPECT_TRUE(program.window->isVisible());
}

TEST(LostConnection, TheNextDropAndCreateRunAfterARestartAndAnIdleTimeoutSucceed) {
    TestServer server;
    // A session takes its wait_timeout from the global value when it connects, so the value is set
    // before the program opens its connection.
    server.execute("SET GLOBAL wait_timeout = 2");
    ModalScript script;
    auto program = startMainWindow(script);

    server.stop();
    server.start();
    ShownBox dropped;
    script.then<QMessageBox>(recordBox(dropped));
    click(program.dropButton());
    EXPECT_TRUE(scriptDone(script));
    EXPECT_EQ(dropped.text, kDropped);

    server.execute("SET GLOBAL wait_timeout = 2");
    server.stop();
    server.start();
    // SET GLOBAL does not survive a restart, so the value is set again before the drop below makes
    // the window connect anew.
    server.execute("SET GLOBAL wait_timeout = 2");
    // The window's connection is the restarted server's now; it sits idle past the server's wait_timeout.
    ShownBox droppedAgain;
    script.then<QMessageBox>(recordBox(droppedAgain));
    click(program.dropButton());
    EXPECT_TRUE(scriptDone(script));
    EXPECT_EQ(droppedAgain.text, kDropped);
    // Four seconds is longer than the wait_timeout of 2, so by the end the server has closed the
    // idle connection and the create run has to open a new one.
    QTest::qWait(4000);

    ShownBox created;
    script.then<PasswordDialog>(typePassword("pw")).then<QMessageBox>(recordBox(created));
    click(program.createButton());
    EXPECT_TRUE(scriptDone(script));
    EXPECT_EQ(created.text, kCreated);
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "pw"));
}

TEST(HeldTable, TheErrorDisplaySaysWhichTableAndWhoHoldsItAndTheWindowStays) {
    TestServer server;
    {
        Connection connection;
        runCreate(connection, Secret("pw"), {});
    }
    HeldSession application(server);
    // A READ lock still lets other sessions read the table but not change or replace it, so the
    // run can look into cikk and is held up only when it needs the table for itself.
    application.execute("LOCK TABLES bolvexa.cikk READ");
    ModalScript script;
    auto program = startMainWindow(script);

    ShownBox error;
    script.then<PasswordDialog>(typePassword("pw2")).then<QMessageBox>(recordBox(error));
    click(program.createButton());
    EXPECT_TRUE(scriptDone(script));
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_EQ(error.caption, applicationTitle());
    EXPECT_TRUE(error.text.startsWith(
        QStringLiteral("A bolvexa adatbázis cikk (Cikk) tábláját egy másik munkamenet használja: a művelet 10 "
                       "másodpercig várt rá, és ott leállt.")))
        << error.text.toStdString();
    // The account under which the holding session is logged in, so the person can find out whose
    // program it is.
    EXPECT_TRUE(error.text.contains(QStringLiteral("tester@localhost"))) << error.text.toStdString();
    EXPECT_TRUE(error.text.endsWith(
        QStringLiteral("A bolvexa adatbázis nem változott. Zárja be a számlázóprogramot, és próbálja újra!")))
        << error.text.toStdString();
    EXPECT_TRUE(program.window->isVisible());

    // Ending the session releases its table lock. The same window can then complete the run, as
    // the message told the person to try.
    application.close();
    ShownBox created;
    script.then<PasswordDialog>(typePassword("pw2")).then<QMessageBox>(recordBox(created));
    click(program.createButton());
    EXPECT_TRUE(scriptDone(script));
    EXPECT_EQ(created.text, kCreated);
}

// While the run waits for a table another session holds, the line below the drop warning names the table and the
// session and counts the seconds down to the bound; it is gone when the error display comes.
TEST(HeldTable, TheWaitingLineNamesTheTableAndTheSessionAndCountsDownToTheBound) {
    TestServer server;
    {
        Connection connection;
        runCreate(connection, Secret("pw"), {});
    }
    HeldSession application(server);
    // The holder's own connection number, asked from that session itself, because the waiting line
    // must name exactly this one.
    const std::string holder = application.value("SELECT CONNECTION_ID()").value_or("?");
    application.execute("LOCK TABLES bolvexa.vevo WRITE");
    ModalScript script;
    auto program = startMainWindow(script);
    const auto* line = program.window->findChild<QLabel*>(QStringLiteral("waitLabel"));
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->isVisible());

    QStringList seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The timer looks every 50 ms, but the text changes about once a second, so a text is kept
        // only when it differs from the last one. That leaves one entry per value of the
        // countdown.
        if (line->isVisible() && (seen.isEmpty() || seen.back() != line->text())) {
            seen << line->text();
        }
    });
    watch.start(50);
    // Starts as true, so the check below also fails if the error box never comes and the value is
    // never set.
    bool shownWithError = true;
    ShownBox error;
    script.then<PasswordDialog>(typePassword("pw2")).then<QMessageBox>([&](QMessageBox* box) {
        shownWithError = line->isVisible();
        recordBox(error)(box);
    });
    click(program.createButton());
    EXPECT_TRUE(scriptDone(script));
    watch.stop();

    EXPECT_TRUE(error.text.startsWith(QStringLiteral("A bolvexa adatbázis vevo (Vevö) tábláját egy másik munkamenet "
                                                     "használja")))
        << error.text.toStdString();
    EXPECT_FALSE(shownWithError);
    EXPECT_FALSE(line->isVisible());
    // The same line, with one second less each time, from at most the bound down.
    const QRegularExpression pattern(
        QStringLiteral("^Várakozás a vevo \\(Vevö\\) táblára, amelyet egy másik munkamenet foglal \\(azonosító: %1, "
                       "tester@localhost\\)\\. A program (\\d+) másodperc múlva feladja a várakozást\\.$")
            .arg(QString::fromStdString(holder)));
    ASSERT_GE(seen.size(), 3) << seen.join(QLatin1Char('\n')).toStdString();
    // One more than the bound of 10 seconds, so the first number may be at most 10. After that
    // each has to be smaller than the one before: 10, 9, 8 passes, and so does 10, 8, 7 if a
    // second was missed, but a repeated or rising number fails.
    int previous = 11;
    for (const QString& text : seen) {
        const auto match = pattern.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        const int left = match.captured(1).toInt();
        EXPECT_LT(left, previous) << seen.join(QLatin1Char('\n')).toStdString();
        previous = left;
    }
    // The geometry the window had before stays: the line lies in the free part of the right-hand column.
    EXPECT_EQ(program.window->size(), QSize(442, 307));
    // Under the second line of the drop warning, which starts at (264, 152): the same left edge,
    // 24 pixels lower.
    EXPECT_EQ(line->geometry().topLeft(), QPoint(264, 176));
}

// The ways of answering the question before records of the application's own are cleared.
enum class Answer { enter, escape, titleBar, yes };

class OwnRecordsQuestion : public ::testing::TestWithParam<Answer> {};

TEST_P(OwnRecordsQuestion, NamesTheRecordsAndOnlyYesReplacesThemKeepingACopy) {
    TestServer server;
    {
        // The first run sets the password "old" and the one in the window asks for "new", so a
        // login at the end tells which of the two took effect.
        Connection connection;
        runCreate(connection, Secret("old"), {});
    }
    server.execute("INSERT INTO bolvexa.szlafej (fID, fBszam) VALUES (1, '20260001')");
    // The list of databases is compared again after a refusal, to show that no copy or side
    // database was made before the question was answered.
    const auto schemataBefore = server.query("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA ORDER BY 1");
    ModalScript script;
    auto program = startMainWindow(script);

    ShownBox question;
    QString defaultButton;
    ShownBox done;
    script.then<PasswordDialog>(typePassword("new")).then<QMessageBox>([&](QMessageBox* box) {
        // A box without a default button gives an empty string here, which fails the comparison
        // below instead of crashing the test.
        defaultButton = box->defaultButton() != nullptr ? box->defaultButton()->text() : QString();
        // recordBox() finishes by pressing a key, so it serves only for Enter and Esc. The other
        // two answers record just the text and then close the box in their own way, which is why
        // the caption, icon and buttons are checked only in the Enter case.
        switch (GetParam()) {
        case Answer::enter:
            recordBox(question, Qt::Key_Return)(box);
            break;
        case Answer::escape:
            recordBox(question, Qt::Key_Escape)(box);
            break;
        case Answer::titleBar:
            question.text = box->text();
            box->close();
            break;
        case Answer::yes:
            question.text = box->text();
            // Enter would choose the default "Nem", so the button has to be found by its text and
            // clicked.
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == QStringLiteral("Igen")) {
                    button->click();
                }
            }
            break;
        }
    });
    // After „Igen” the completion message; after any other answer, that nothing was changed.
    script.then<QMessageBox>(recordBox(done));
    click(program.createButton());
    EXPECT_TRUE(scriptDone(script));
    EXPECT_TRUE(script.unexpected().isEmpty()) << script.unexpected().join(", ").toStdString();

    EXPECT_TRUE(question.text.contains(QStringLiteral("szlafej (Számlafej): 1 sor"))) << question.text.toStdString();
    // One table, one row: the sentences agree.
    EXPECT_TRUE(question.text.contains(
        QStringLiteral("A létrehozás ezt a táblát kiüríti, az 1 sor nem állítható vissza a bolvexa adatbázisban. Ha "
                       "folytatja, a tábla előbb egészben átkerül egy új adatbázisba: ")))
        << question.text.toStdString();
    // The name of the copy is made anew for each run and cannot be known in advance. It is taken
    // from the question and then used to check the completion message and the tables in that
    // database.
    const QRegularExpression copyName(QStringLiteral("bolvexa_mentes_\\d{8}_\\d{6}_\\d+"));
    const QString copy = copyName.match(question.text).captured();
    EXPECT_FALSE(copy.isEmpty()) << question.text.toStdString();
    if (GetParam() == Answer::enter) {
        EXPECT_EQ(question.caption, applicationTitle());
        EXPECT_EQ(question.icon, QMessageBox::Warning);
        EXPECT_EQ(defaultButton, QStringLiteral("Nem"));
        // Sorted before comparing, because QMessageBox orders its buttons by the platform's
        // conventions.
        QStringList buttons = question.buttons;
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("Igen"), QStringLiteral("Nem")}));
    }
    if (GetParam() != Answer::yes) {
        EXPECT_EQ(done.text, kNotCreated);
        EXPECT_EQ(done.text, QStringLiteral("Az adatbázis létrehozása elmaradt, az adatbázis-kiszolgálón semmi sem "
                                            "változott."));
        EXPECT_EQ(done.caption, applicationTitle());
        EXPECT_EQ(done.icon, QMessageBox::NoIcon);
        EXPECT_EQ(done.buttons, QStringList{QStringLiteral("OK")});
        EXPECT_EQ(server.value("SELECT fBszam FROM bolvexa.szlafej"), "20260001");
        EXPECT_EQ(server.query("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA ORDER BY 1"), schemataBefore);
        EXPECT_TRUE(server.clientLogsIn("bolvexa", "old"));
        EXPECT_TRUE(program.window->isVisible());
        EXPECT_EQ(program.progressTexts(), initialProgressTexts());
        // Everything below applies to "Igen" alone.
        return;
    }
    // The completion message says where the records were kept.
    EXPECT_EQ(done.text, kCreated + QStringLiteral("A saját adatokat tartalmazó tábla megmaradt a ") + copy +
                             QStringLiteral(" adatbázisban: szlafej (Számlafej). Visszaállítása a parancssorból: "
                                            "bolvexa-create-cli restore ") +
                             copy);
    // The application's table is empty again, and the next line finds the old row in the copy.
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.szlafej"), "0");
    EXPECT_EQ(server.value("SELECT fBszam FROM " + copy.toStdString() + ".szlafej"), "20260001");
    EXPECT_TRUE(server.clientLogsIn("bolvexa", "new"));
}

// Answers the question with "Igen", after the given work of the office's.
std::function<void(QMessageBox*)> answerYesAfter(ShownBox& shown, const std::function<void()>& meanwhile) {
    // The text is recorded before the work runs, so it is the question as the person first saw it.
    // The function keeps a reference to shown, which must outlive the script, but its own copy of
    // the work.
    return [&shown, meanwhile](QMessageBox* box) {
        shown.text = box->text();
        meanwhile();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("Igen")) {
                button->click();
            }
        }
    };
}

TEST(OwnRecordsQuestion, RowsAddedWhileItIsOpenAreKeptAndTheCompletionMessageNamesEveryKeptTable) {
    TestServer server;
    {
        Connection connection;
        runCreate(connection, Secret("old"), {});
    }
    server.execute("INSERT INTO bolvexa.szlafej (fID, fBszam) VALUES (1, '20260001')");
    ModalScript script;
    auto program = startMainWindow(script);
    ShownBox question;
    ShownBox done;
    script.then<PasswordDialog>(typePassword("new"))
        .then<QMessageBox>(answerYesAfter(question,
                                          [&] {
                                              server.execute(
                                                  "INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'Vevő')");
                                              server.execute("INSERT INTO bolvexa.afa (kID, kAfanev) VALUES (3, '5%')");
                                          }))
        .then<QMessageBox>(recordBox(done));
    click(program.createButton());
    EXPECT_TRUE(scriptDone(script));
    // Asked about the one table that held records then; kept are all three.
    EXPECT_TRUE(question.text.contains(QStringLiteral("szlafej (Számlafej): 1 sor"))) << question.text.toStdString();
    // The customer was added only after the question had appeared, so the question cannot have
    // named that table. The completion message has to.
    EXPECT_FALSE(question.text.contains(QStringLiteral("vevo"))) << question.text.toStdString();
    const QString copy =
        QRegularExpression(QStringLiteral("bolvexa_mentes_\\d{8}_\\d{6}_\\d+")).match(question.text).captured();
    ASSERT_FALSE(copy.isEmpty());
    // The tables come in an order that does not depend on when their rows arrived: szlafej got its
    // row first and is named last.
    EXPECT_EQ(done.text, kCreated + QStringLiteral("A saját adatokat tartalmazó táblák megmaradtak a ") + copy +
                             QStringLiteral(" adatbázisban: vevo (Vevö), afa (Áfa), szlafej (Számlafej). "
                                            "Visszaállításuk a parancssorból: bolvexa-create-cli restore ") +
                             copy);
    EXPECT_EQ(server.value("SELECT vNeve FROM " + copy.toStdString() + ".vevo WHERE vID = 2"), "Vevő");
    EXPECT_EQ(server.value("SELECT kAfanev FROM " + copy.toStdString() + ".afa WHERE kID = 3"), "5%");
    // One row is what the create run itself puts in; the customer added during the question is
    // found only in the copy.
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.vevo"), "1");
}

TEST(DropAction, KeepsTheTablesWithRecordsInACopyAndItsMessageSaysWhere) {
    TestServer server;
    {
        Connection connection;
        runCreate(connection, Secret("pw"), {});
    }
    server.execute("INSERT INTO bolvexa.szlafej (fID, fBszam) VALUES (1, '20260001')");
    server.execute("INSERT INTO bolvexa.cikk (cID, cMegn) VALUES (2, 'saját')");
    ModalScript script;
    auto program = startMainWindow(script);
    ShownBox done;
    script.then<QMessageBox>(recordBox(done));
    click(program.dropButton());
    EXPECT_TRUE(scriptDone(script));
    // The \1 at the end refers back to the name captured earlier, so the restore command has to
    // name the same database in which the message says the tables were kept.
    const QRegularExpressionMatch said =
        QRegularExpression(QStringLiteral("^Adatbázis törlése befejeződött. A saját adatokat tartalmazó táblák "
                                          "megmaradtak a (bolvexa_mentes_\\d{8}_\\d{6}_\\d+) adatbázisban: cikk "
                                          "\\(Cikk\\), szlafej \\(Számlafej\\)\\. Visszaállításuk a "
                                          "parancssorból: bolvexa-create-cli restore \\1$"))
            .match(done.text);
    // Without a match the captured name would be empty and the queries below would be malformed,
    // so the test stops here.
    ASSERT_TRUE(said.hasMatch()) << done.text.toStdString();
    const std::string copy = said.captured(1).toStdString();
    EXPECT_FALSE(databaseExists(server));
    EXPECT_EQ(server.value("SELECT fBszam FROM " + copy + ".szlafej"), "20260001");
    // The whole table is kept and not just the office's rows: one row from the create run and the
    // one inserted above.
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM " + copy + ".cikk"), "2");
    // The two tables and the tool's mark.
    EXPECT_EQ(server.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + copy + "'"), "3");
    EXPECT_EQ(program.progressTexts(), emptyProgressTexts());
}

// The sentence about the kept tables agrees with their number, also where not all of them could be looked into, and
// then says why: a backup lock only where there was one.
TEST(KeptSentence, AgreesWithTheNumberOfKeptTablesAndSaysWhyTheLookStopped) {
    struct Case {
        std::vector<std::string> tables;
        LookStop lookStopped;
        std::string refusal;
        QString said;
    };
    const QString one = QStringLiteral("A saját adatokat tartalmazó tábla megmaradt a bolvexa_mentes_20260101_0900 "
                                       "adatbázisban: szlafej (Számlafej). Visszaállítása a parancssorból: "
                                       "bolvexa-create-cli restore bolvexa_mentes_20260101_0900");
    const QString two = QStringLiteral("A saját adatokat tartalmazó táblák megmaradtak a bolvexa_mentes_20260101_0900 "
                                       "adatbázisban: vevo (Vevö), szlafej (Számlafej). Visszaállításuk a "
                                       "parancssorból: bolvexa-create-cli restore bolvexa_mentes_20260101_0900");
    // The expected remark is put together from parts. For one table and a backup it reads one +
    // backup + notAll + onlyThis, where backup opens the parenthesis and onlyThis closes it; with
    // two tables the ending is among instead.
    const QString notAll = QStringLiteral(" nem minden tábla tartalmát lehetett megvizsgálni, ezért lehet");
    const QString onlyThis = QStringLiteral(", hogy ez a tábla csak mintaadatokat tartalmaz.)");
    const QString among = QStringLiteral(" köztük olyan is, amely csak mintaadatokat tartalmaz.)");
    const QString backup = QStringLiteral(" (Egy mentés miatt");
    const QString lost = QStringLiteral(" (Mivel megszakadt a kapcsolat az adatbázis-kiszolgálóval,");
    // With no kept tables the sentence is empty, so a message that appends it stays as it is. The
    // refusal text matters only for LookStop::refused, where it appears in parentheses inside the
    // remark.
    const Case cases[] = {
        {{}, LookStop::none, {}, QString()},
        {{"szlafej"}, LookStop::none, {}, one},
        {{"szlafej"}, LookStop::backupLock, {}, one + backup + notAll + onlyThis},
        {{"szlafej"}, LookStop::connectionLost, {}, one + lost + notAll + onlyThis},
        {{"vevo", "szlafej"}, LookStop::none, {}, two},
        {{"vevo", "szlafej"}, LookStop::backupLock, {}, two + backup + notAll + among},
        {{"vevo", "szlafej"}, LookStop::connectionLost, {}, two + lost + notAll + among},
        {{"vevo", "szlafej"},
         LookStop::refused,
         "Disk full",
         two + QStringLiteral(" (Mivel az adatbázis-kiszolgáló visszautasította a vizsgálatot (Disk full),") + notAll +
             among},
    };
    for (const auto& [tables, lookStopped, refusal, said] : cases) {
        KeptRecords kept{"bolvexa_mentes_20260101_0900", tables};
        kept.lookStopped = lookStopped;
        kept.lookRefusal = refusal;
        EXPECT_EQ(keptSentence(kept), said)
            << tables.size() << " tables, look stopped: " << static_cast<int>(lookStopped);
    }
}

// These tests run under the name Answers/OwnRecordsQuestion, which keeps them apart from the plain
// TEST of the same suite name above.
INSTANTIATE_TEST_SUITE_P(Answers, OwnRecordsQuestion,
                         ::testing::Values(Answer::enter, Answer::escape, Answer::titleBar, Answer::yes));

} // namespace
} // namespace bolvexa::testing
