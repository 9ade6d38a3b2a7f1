// The access dialog and the account dialog: the set-up through pkexec with the helper's exit statuses said in
// Hungarian, and the log-in with another account, kept by the connection once it has what a create run needs.

#include "app/access_dialog.h"

#include "app/dialog_frame.h"
#include "app/error_text.h"
#include "app/message_boxes.h"
#include "app/password_field.h"
#include "helper/setup_status.h"
#include "provisioning/guards/login_check.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <cstring>

namespace {

// Must stay above the AccessDialog constants that append it: objects in one source file are
// initialised in order of definition. The leading space separates it from the sentence before.
const QString kUnchanged = QStringLiteral(" Az adatbázis-kiszolgálón semmi sem változott.");

// The length is passed explicitly because a string_view need not end in a null character.
QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The names the set-up keeps for the server's own accounts and the application's, as the refusal lists them.
QString reservedNames() {
    QStringList names;
    for (const std::string_view name : bolvexa::setup::kReservedNames) {
        names << fromView(name);
    }
    return names.join(QStringLiteral(", "));
}

// The last line the set-up helper wrote on its standard error, without its name.
QString helperDetail(QProcess& process) {
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty()) {
        return {};
    }
    QString last = lines.last().trimmed();
    const QString prefix = fromView(bolvexa::setup::kMessagePrefix);
    return last.startsWith(prefix) ? last.mid(prefix.size()) : last;
}

void warn(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, applicationTitle(), text, QMessageBox::Ok, parent);
    // The text can carry a typed account name or the server's own words; without this, Qt might
    // take markup in them for formatting.
    box.setTextFormat(Qt::PlainText);
    useDialogFrame(&box);
    box.exec();
}

} // namespace

const QString AccessDialog::kSetUpButton = QStringLiteral("Beállítás rendszergazdai engedéllyel");
const QString AccessDialog::kLogInButton = QStringLiteral("Bejelentkezés más fiókkal");
const QString AccessDialog::kQuitButton = QStringLiteral("Kilépés");
const QString AccessDialog::kWaiting = QStringLiteral("Várakozás a rendszergazda engedélyére…");
const QString AccessDialog::kDismissed =
    QStringLiteral("A rendszergazdai engedélykérést bezárták, a beállítás elmaradt. A beállításhoz a számítógép "
                   "rendszergazdájának engedélye kell: kérje meg, hogy adja meg a jelszavát, vagy jelentkezzen be más "
                   "fiókkal!") +
    kUnchanged;
const QString AccessDialog::kNotAuthorised =
    QStringLiteral("A rendszer nem adott engedélyt a beállításra, amelyhez a számítógép rendszergazdájának "
                   "engedélye kell. Ennek két oka lehet: az engedélyt megtagadták, vagy ebben a munkamenetben nem "
                   "fut hitelesítési ügynök (polkit-ügynök), amely elkérhetné a rendszergazda jelszavát (például ha "
                   "asztali környezet nélkül, csak egy ablakkezelő fut). Jelentkezzen be más fiókkal, vagy indítsa el "
                   "a programot egy asztali munkamenetben, ahol a rendszergazda megadhatja a jelszavát!") +
    kUnchanged;
const QString AccessDialog::kNoPkexec =
    QStringLiteral("A beállításhoz szükséges pkexec program nincs telepítve (Debian-csomag: pkexec).") + kUnchanged;
const QString AccessDialog::kStillRefused =
    QStringLiteral("A fiók elkészült, de az adatbázis-kiszolgáló mégsem engedi be ezt a felhasználót (%1).");
const QString AccessDialog::kWrongAccount = QStringLiteral(
    "Az adatbázis-kiszolgáló nem fogadta el a bejelentkezést: hibás a fiók neve vagy a jelszó. Kérem, adja meg újra!");

QString AccessDialog::textFor(const QString& login) {
    // The three values go in with one arg call, which fills both %1 places and does not search the
    // inserted text again. Chained calls would replace a "%2" that happened to be part of the
    // login.
    return QStringLiteral(
               "Az adatbázis-kiszolgáló fut, de nem engedi, hogy ez a felhasználó (%1) előkészítse a bolvexa "
               "adatbázist.\n\n"
               "A „%2” gomb a rendszergazda jóváhagyásával fiókot hoz létre ennek a felhasználónak az "
               "adatbázis-kiszolgálón, minden jogosultsággal. A felhasználó (%1) ezzel véglegesen az "
               "adatbázis-kiszolgáló teljes jogú felhasználója lesz: minden adatbázist olvashat, módosíthat és "
               "törölhet. (A fiók később törölhető, lásd a program leírását.)\n\n"
               "Ha a kiszolgálón van jelszóval védett rendszergazdai fiók, a „%3” gombbal azzal is folytathatja.")
        .arg(login, kSetUpButton, kLogInButton);
}

// Turns an exit status into the sentence for the dialog. LOGIN is the name to show, and DETAIL is
// the helper's last line, which only serverFailed and accountExists use. Statuses that mean the
// server was left alone end with kUnchanged.
QString AccessDialog::helperRefusal(int status, const QString& login, const QString& detail) {
    using bolvexa::setup::Status;
    switch (static_cast<Status>(status)) {
    case Status::serverFailed:
        return QStringLiteral("A beállítás nem sikerült, az adatbázis-kiszolgáló üzenete: %1.").arg(detail) +
               kUnchanged;
    case Status::wrongCall:
    case Status::notThroughPkexec:
        return QStringLiteral("A beállító program csak a pkexec útján, paraméter nélkül indítható.") + kUnchanged;
    case Status::loginRefused:
        return QStringLiteral("A beállítás nem ad fiókot ennek a felhasználónak (%1): a rendszergazda (root), a "
                              "rendszerfelhasználók és a foglalt nevek (%2) nem kaphatnak. Jelentkezzen be más "
                              "fiókkal!")
                   .arg(login, reservedNames()) +
               kUnchanged;
    case Status::accountExists: {
        // The helper names the accounts it found; shown with their number's agreement.
        const qsizetype from = detail.indexOf(fromView(bolvexa::setup::kAccountsBefore));
        const qsizetype to = detail.lastIndexOf(fromView(bolvexa::setup::kAccountsAfter));
        // Covers a missing opening marker, a missing closing one (-1 is below any found position)
        // and the two in the wrong order; the sentence then does without the list. The closing
        // marker is searched from the end, so the same words inside an account name do not cut the
        // list short.
        if (from < 0 || to < from) {
            return QStringLiteral("Ennek a felhasználónak (%1) már van fiókja az adatbázis-kiszolgálón, a beállítás "
                                  "nem módosítja. Kérje meg az adatbázis rendszergazdáját, hogy adjon a fióknak "
                                  "minden jogosultságot, vagy jelentkezzen be más fiókkal!")
                .arg(login);
        }
        const qsizetype start = from + static_cast<qsizetype>(bolvexa::setup::kAccountsBefore.size());
        const QString accounts = detail.mid(start, to - start);
        // Each account is expected as 'name'@'host', so the number of '@' with its quotes is the
        // number of accounts. 'anna'@'localhost' alone gives 1 and the singular sentence; together
        // with 'anna'@'%' it gives 2 and the plural one. Both values go in with a single arg call,
        // so a percent sign in a host is not taken for a placeholder.
        if (accounts.count(QStringLiteral("'@'")) <= 1) {
            return QStringLiteral("Ennek a felhasználónak (%1) már van fiókja az adatbázis-kiszolgálón (%2). A "
                                  "beállítás nem módosítja, és mellette újat sem hoz létre. Kérje meg az adatbázis "
                                  "rendszergazdáját, hogy adjon a fióknak minden jogosultságot, vagy jelentkezzen be "
                                  "más fiókkal!")
                .arg(login, accounts);
        }
        return QStringLiteral("Ennek a felhasználónak (%1) már vannak fiókjai az adatbázis-kiszolgálón (%2). A "
                              "beállítás nem módosítja őket, és melléjük újat sem hoz létre. Kérje meg az adatbázis "
                              "rendszergazdáját, hogy adjon az egyik fióknak minden jogosultságot, vagy jelentkezzen "
                              "be más fiókkal!")
            .arg(login, accounts);
    }
    case Status::rootRefused:
        return QStringLiteral("Az adatbázis-kiszolgáló rendszergazdai fiókja (root) nem léphet be jelszó nélkül a "
                              "helyi kapcsolaton, ezért a beállítás nem lehetséges. Jelentkezzen be más fiókkal!") +
               kUnchanged;
    case Status::noServer:
        return QStringLiteral("A beállítás nem érte el az adatbázis-kiszolgálót a rendszer szokásos helyén (%1).")
                   .arg(fromView(bolvexa::setup::kServerSocket)) +
               kUnchanged;
    // setUpFinished handles done before it calls here, so this branch serves numbers outside the
    // enum. It shows the number and leaves out kUnchanged, since an unknown status does not tell
    // what was done on the server.
    case Status::done:
    default:
        return QStringLiteral("A beállítás nem sikerült (kilépési kód: %1).").arg(status);
    }
}

// Unlike most refusals, this one does not say that the server is unchanged: the helper may have
// been stopped at any point of its work.
QString AccessDialog::helperCrashed(const QString& detail) {
    // Qt does not say which signal ended it; what the helper wrote last says how far it came.
    QString text =
        QStringLiteral("A beállító program váratlanul, rendellenesen leállt, ezért a beállítás nem fejeződött be.");
    if (!detail.isEmpty()) {
        text += QStringLiteral(" Utolsó üzenete: %1").arg(withFullStop(detail));
    }
    return text;
}

QString AccessDialog::notPrivileged(const QString& account) {
    return QStringLiteral("Ez a fiók (%1) beléphet, de nincs meg minden jogosultsága, amely a bolvexa adatbázis "
                          "előkészítéséhez kell. Adjon meg másik fiókot!")
        .arg(account);
}

QString AccessDialog::installedHelper() {
    // As 8-bit text in the program, where the package check finds the same path as in the polkit action.
    return QString::fromUtf8(BOLVEXA_HELPER_PATH);
}

// The dialog keeps only a reference, so the connection must outlive it. login_ is the user from
// the settings at this moment, kept because useAccount later changes the connection's account and
// the dialog has to find its way back. loginName_ is for the texts only.
AccessDialog::AccessDialog(bolvexa::Connection& connection, QString helper, QWidget* parent)
    : QDialog(parent), connection_(connection), helper_(std::move(helper)), login_(connection.settings().user),
      loginName_(QString::fromStdString(bolvexa::accountName(connection))) {
    setObjectName(QStringLiteral("AccessDialog"));
    setWindowTitle(applicationTitle());
    useDialogFrame(this);
    // Without this, closing the dialog while no other window is open could make Qt end the
    // application's event loop.
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);

    auto* icon = messageIcon(this, QStyle::SP_MessageBoxWarning);

    auto* text = new QLabel(textFor(loginName_), this);
    text->setObjectName(QStringLiteral("Text"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFixedWidth(460);

    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("Problem"));
    problem_->setTextFormat(Qt::PlainText);
    problem_->setWordWrap(true);
    problem_->setFixedWidth(460);
    problem_->setVisible(false);

    setUpButton_ = new QPushButton(kSetUpButton, this);
    setUpButton_->setObjectName(QStringLiteral("SetUpButton"));
    setUpButton_->setDefault(true);
    logInButton_ = new QPushButton(kLogInButton, this);
    logInButton_->setObjectName(QStringLiteral("LogInButton"));
    logInButton_->setAutoDefault(true);
    quitButton_ = new QPushButton(kQuitButton, this);
    quitButton_->setObjectName(QStringLiteral("QuitButton"));
    quitButton_->setAutoDefault(true);
    connect(setUpButton_, &QPushButton::clicked, this, &AccessDialog::setUp);
    connect(logInButton_, &QPushButton::clicked, this, &AccessDialog::logInWithAnotherAccount);
    // Esc and the title bar's close button reach the same virtual reject(), so its handling of a
    // running process covers all three ways out.
    connect(quitButton_, &QPushButton::clicked, this, &AccessDialog::reject);

    auto* texts = new QVBoxLayout;
    texts->addWidget(text);
    texts->addSpacing(6);
    texts->addWidget(problem_);
    auto* message = new QHBoxLayout;
    message->addWidget(icon);
    message->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(setUpButton_);
    buttons->addWidget(logInButton_);
    buttons->addWidget(quitButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addLayout(buttons);
    // Keeps the dialog at its layout's size hint, so it grows and shrinks by itself when the
    // problem text appears, changes length or is hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setUpButton_->setFocus();
    adjustSize();
    centreOnScreen(this);
}

// The signals are cut before kill(), because the end of the process would otherwise run
// setUpFinished during the wait and change a dialog that is closing. The wait is limited to two
// seconds so that leaving cannot hang; the process object is a child of the dialog and is
// destroyed with it.
void AccessDialog::reject() {
    if (process_ != nullptr) {
        // Leaving while the desktop still asks: the request goes with the program.
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(2000);
    }
    QDialog::reject();
}

// The quit button is left enabled, so the user can leave while the permission is pending. Going
// idle does not remove the waiting text: the caller replaces it or closes the dialog. It also puts
// the focus on the set-up button, so preferLogIn has to be called after setBusy(false), not
// before.
void AccessDialog::setBusy(bool busy) {
    for (QPushButton* button : {setUpButton_, logInButton_}) {
        button->setEnabled(!busy);
    }
    if (busy) {
        showProblem(kWaiting);
    } else {
        setUpButton_->setFocus();
    }
}

// The set-up button stays enabled and can be tried again. The focus moves as well, since a focused
// auto-default button takes Enter ahead of the default one.
void AccessDialog::preferLogIn() {
    // Without the administrator's permission the set-up would only be refused again: Enter leads to the other way.
    setUpButton_->setDefault(false);
    logInButton_->setDefault(true);
    logInButton_->setFocus();
}

void AccessDialog::showProblem(const QString& text) {
    problem_->setText(text);
    problem_->setVisible(!text.isEmpty());
}

// Starts the helper and returns at once; the outcome arrives in setUpFinished or
// setUpFailedToStart. A non-null process_ means a request is still pending, and both of those
// handlers reset it to null so that a new attempt is possible.
void AccessDialog::setUp() {
    if (process_ != nullptr) {
        return;
    }
    process_ = new QProcess(this);
    process_->setProgram(QStringLiteral("pkexec"));
    // Passed as a list without a shell, so a space in the path does not split it.
    process_->setArguments({helper_});
    // The helper finds end of file on its input at once instead of waiting on a pipe that nobody
    // writes to.
    process_->setStandardInputFile(QProcess::nullDevice());
    connect(process_, &QProcess::finished, this, &AccessDialog::setUpFinished);
    connect(process_, &QProcess::errorOccurred, this, &AccessDialog::setUpFailedToStart);
    // Busy is set, and the signals are connected, before the start: if a failure were reported
    // straight away, its handler would call setBusy(false), and a later setBusy(true) would leave
    // the buttons disabled.
    setBusy(true);
    // pkexec waits while the desktop's agent asks for the administrator's password; the dialog answers meanwhile.
    process_->start();
}

void AccessDialog::setUpFailedToStart(QProcess::ProcessError error) {
    // A crash is reported through errorOccurred and then through finished as well, so it is left
    // to setUpFinished. Dropping process_ here in that case would leave setUpFinished with a null
    // pointer. After FailedToStart no finished signal follows, so the clean-up must happen here.
    if (error != QProcess::FailedToStart) {
        return;
    }
    // Deleted later, not now, because this runs inside a signal of that very object.
    process_->deleteLater();
    process_ = nullptr;
    setBusy(false);
    showProblem(kNoPkexec);
}

void AccessDialog::setUpFinished(int exitCode, QProcess::ExitStatus exitStatus) {
    const QString detail = helperDetail(*process_);
    process_->deleteLater();
    process_ = nullptr;
    setBusy(false);
    // Tested before the exit code, which has no meaning when the process did not end normally.
    if (exitStatus != QProcess::NormalExit) {
        showProblem(helperCrashed(detail));
        return;
    }
    // Two of the numbers are pkexec's own and say that the helper was not run; they are sorted out
    // before the rest is read as a helper status. Only done leaves the switch, all others return
    // with the dialog still open.
    switch (exitCode) {
    case static_cast<int>(bolvexa::setup::Status::done):
        break;
    case bolvexa::setup::kPkexecDismissed:
        showProblem(kDismissed);
        preferLogIn();
        return;
    case bolvexa::setup::kPkexecNotAuthorised:
        showProblem(kNotAuthorised);
        preferLogIn();
        return;
    default:
        showProblem(helperRefusal(exitCode, loginName_, detail));
        return;
    }
    // The helper's success is not taken as proof. The start account, now without a password, has
    // to get through the same check as an account typed by hand before the dialog is accepted.
    connection_.useAccount(login_, bolvexa::Secret());
    const QString problem = tryConnection();
    if (!problem.isEmpty()) {
        showProblem(kStillRefused.arg(loginName_) + QLatin1Char(' ') + problem);
        return;
    }
    accept();
}

// Turns both the login states and exceptions into text, so that callers only test for an empty
// result. The account named in the notPrivileged sentence is read from the connection, because it
// may be the typed one and not login_.
QString AccessDialog::tryConnection() {
    try {
        switch (bolvexa::openAndCheckLogin(connection_)) {
        case bolvexa::LoginState::usable:
            return {};
        case bolvexa::LoginState::refused:
            return kWrongAccount;
        case bolvexa::LoginState::notPrivileged:
            return notPrivileged(QString::fromStdString(bolvexa::accountName(connection_)));
        }
    } catch (const std::exception& error) {
        return QStringLiteral("A kapcsolódás nem sikerült: %1").arg(withFullStop(windowText(error)));
    }
    return {};
}

// Asks until an account works or the user cancels. The first round suggests root; if "admin" is
// typed and refused, the next round opens with "admin" filled in and, being a new dialog, an empty
// password field. Cancelling only returns to the access dialog, where the set-up is still on
// offer.
void AccessDialog::logInWithAnotherAccount() {
    QString account = QStringLiteral("root");
    for (;;) {
        AccountLoginDialog login(account, this);
        if (login.exec() != QDialog::Accepted) {
            return;
        }
        account = login.account();
        // On success the connection keeps this account, and accept() follows without any reset.
        connection_.useAccount(account.toStdString(), login.takePassword());
        const QString problem = tryConnection();
        if (problem.isEmpty()) {
            accept();
            return;
        }
        // Back to the program's own login, so that nothing of the refused account stays.
        connection_.useAccount(login_, bolvexa::Secret());
        warn(this, problem);
    }
}

const QString AccountLoginDialog::kIntro =
    QStringLiteral("Adja meg egy minden jogosultsággal rendelkező adatbázis-fiók nevét és jelszavát! A program "
                   "a jelszót csak a futása idejére, a memóriában őrzi.");

AccountLoginDialog::AccountLoginDialog(const QString& account, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AccountLoginDialog"));
    setWindowTitle(applicationTitle());
    useDialogFrame(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);

    auto* intro = new QLabel(kIntro, this);
    intro->setWordWrap(true);
    intro->setFixedWidth(360);
    account_ = new QLineEdit(account, this);
    account_->setObjectName(QStringLiteral("Account"));
    account_->setMaxLength(128);
    password_ = new PasswordField(this);
    password_->setObjectName(QStringLiteral("Password"));
    password_->setMaxLength(256);

    auto* buttons = okCancelButtons(this);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Fiók neve:"), account_);
    fields->addRow(QStringLiteral("Jelszó:"), password_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The password field gets the focus when a name is already filled in, as with the suggested
    // root; an empty name has to be typed first.
    setTabOrder(account_, password_);
    (account.isEmpty() ? account_ : password_)->setFocus();
}

// A cancelled dialog never reaches takePassword, so its field is emptied here.
AccountLoginDialog::~AccountLoginDialog() {
    password_->clear();
}

QString AccountLoginDialog::account() const {
    // Spaces around the name, for example from pasting, are dropped; the password is taken exactly
    // as typed.
    return account_->text().trimmed();
}

// Works once: the field is empty afterwards, so a second call returns an empty password. The size
// counts bytes and not characters: "né" is 3 bytes in UTF-8.
bolvexa::Secret AccountLoginDialog::takePassword() {
    QByteArray bytes = password_->text().toUtf8();
    password_->clear();
    bolvexa::Secret password(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // The intermediate copy is overwritten before its memory is released. A plain memset just
    // before the end of a buffer's life may be optimised away, explicit_bzero may not. BYTES
    // shares its buffer with no other QByteArray, so data() gives the buffer itself and not a
    // fresh copy.
    explicit_bzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    return password;
}
