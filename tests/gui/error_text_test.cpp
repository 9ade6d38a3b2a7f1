// Every failure as the window says it in Hungarian and the command-line tool in English.

#include "app/error_text.h"
#include "provisioning/connection/error_text.h"
#include "provisioning/texts/statement_texts.h"

#include <gtest/gtest.h>
#include <iterator>
#include <utility>

namespace bolvexa::testing {
namespace {

// Builds database errors out of plain values and checks the words that two renderers make of them.
// Expected texts stand in a table of cases; each case is turned into an error with its notes, then
// rendered by hungarianText for the window and by what() for the command line. A separate sweep
// goes through the error kinds and note kinds by number with filled values, looking for English
// left in the Hungarian, and a last test checks the names given to tables. The expected texts
// spell the names of the copy and the build out in full, so they must change together with these
// constants.
const std::string kCopy = "bolvexa_mentes_20260101_1200";
const std::string kBuild = "bolvexa_epites_20260101_1200";
// The texts quote the first four values in this order, as in "session 12: tester@localhost, Sleep,
// running: SELECT 1"; no expected part asks for the last one.
const SessionInfo kHolder{"12", "tester@localhost", "Sleep", "SELECT 1", "3"};

// One failure as the provisioning layer raises it, and the words each language must say of it.
struct RenderedCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // characters GoogleTest accepts there. The struct holds only the pointer, so it has to point
    // at a string literal or something else that outlives the tests.
    const char* name;
    ErrorKind kind;
    // Which members count depends on the kind, and one member can carry quite different things:
    // number is a wait phase for tableInUse, a count of tables for tooManyTables and a number of
    // seconds for accountCheckFailed.
    ErrorValues values;
    // Handed to the error and read back from it at the end of the test. When true, the texts add
    // that the database was not changed; a case with false must not expect that sentence.
    bool unchanged;
    // Attached in this order, which is also the order in which their sentences follow one another
    // in the text.
    std::vector<ErrorNote> notes;
    // The window's text whole, or the parts it must hold; the same for the command-line tool's English.
    std::vector<QString> hungarian;
    // True compares the first Hungarian entry with the entire text, so a stray or missing sentence
    // fails. False only searches for each entry, and the words between them go unchecked.
    bool hungarianWhole;
    // These are searched for, never compared as a whole, even where an entry spells out the
    // complete message; extra English text around them would not fail the case.
    std::vector<std::string> english;
};

// Notes are added one at a time by keeping the error that withNote returns, so each round builds
// on the one before. The number 1234 is arbitrary but must match the one the test expects, which
// shows that the server's error number survives the adding of notes.
DatabaseError raised(const RenderedCase& c) {
    DatabaseError error(c.kind, c.values, c.unchanged, 1234);
    for (const auto& note : c.notes) {
        error = error.withNote(note);
    }
    return error;
}

// Fills nothing but the server's message, for kinds whose text starts from what the server said.
// Callers that need more, such as the file name of a refused folder, set further members on the
// result.
ErrorValues serverSaid(const std::string& message) {
    ErrorValues values;
    values.server = message;
    return values;
}

// Entries are filled by position, so the order of the members in RenderedCase must not change
// without changing each entry here. Cases with several values sit in their own block, which lets
// each one use the name values again without carrying a member over from the case before.
std::vector<RenderedCase> renderedCases() {
    std::vector<RenderedCase> cases;
    // With unchanged false and no notes there is nothing to add, so both languages give the same
    // line, without a closing full stop. The next case shows what one added sentence does to it.
    cases.push_back({"ServerRefusalAloneIsTheFixedText",
                     ErrorKind::serverRefused,
                     serverSaid("Unknown table 'x'"),
                     false,
                     {},
                     {QStringLiteral("SQL Error: Unknown table 'x'")},
                     true,
                     {"SQL Error: Unknown table 'x'"}});
    // The same kind with unchanged true: the server's message gains a full stop, and the window
    // sets the added sentence off with a blank line while the command line carries on in the same
    // line after a space.
    cases.push_back(
        {"ServerRefusalThatChangedNothingGetsAParagraphBelow",
         ErrorKind::serverRefused,
         serverSaid("Table 'bolvexa.x' doesn't exist"),
         true,
         {},
         {QStringLiteral("SQL Error: Table 'bolvexa.x' doesn't exist.\n\nA bolvexa adatbázis nem változott.")},
         true,
         {"SQL Error: Table 'bolvexa.x' doesn't exist. The database bolvexa was not changed"}});
    cases.push_back({"MissingClientLibraryIsTheFixedText",
                     ErrorKind::clientLibraryMissing,
                     [] {
                         // The lambda is called on the spot because the values must be filled
                         // member by member inside the entry. The two items come out joined by a
                         // comma, and the window shows this sentence in English too, since it is
                         // fixed text.
                         ErrorValues values;
                         values.items = {"libmysql41.so", "libnone.so"};
                         return values;
                     }(),
                     false,
                     {},
                     {QStringLiteral("No dynamic library from the list libmysql41.so, libnone.so found")},
                     true,
                     {"No dynamic library from the list libmysql41.so, libnone.so found"}});
    {
        ErrorValues values;
        values.table = "cikk";
        // The wait phase travels as a plain number, so it has to be cast here and chosen to fit
        // the words expected. The 10 seconds in the Hungarian text are not among these values; the
        // renderer supplies them. The table is "cikk (Cikk)" in the window but plain "cikk" in
        // English.
        values.number = static_cast<unsigned long long>(WaitPhase::statement);
        values.sessions = {kHolder};
        cases.push_back({"TableInUseNamesTheTableAndItsHolder",
                         ErrorKind::tableInUse,
                         values,
                         true,
                         {},
                         {QStringLiteral("A bolvexa adatbázis cikk (Cikk) tábláját egy másik munkamenet használja"),
                          QStringLiteral("10 másodpercig várt rá"),
                          QStringLiteral("12. munkamenet: tester@localhost, Sleep, futó utasítás: SELECT 1"),
                          QStringLiteral("A bolvexa adatbázis nem változott. Zárja be a számlázóprogramot")},
                         false,
                         {"The table cikk of the database bolvexa is in use by another session",
                          "session 12: tester@localhost, Sleep, running: SELECT 1",
                          "Nothing of the database bolvexa was changed", "Close the invoicing application"}});
    }
    {
        ErrorValues values;
        values.table = "vevo";
        // The window joins the trigger's name to the database's for a statement that can be run as
        // it stands, DROP TRIGGER bolvexa.vevo_naplo.
        values.name = "vevo_naplo";
        cases.push_back(
            {"TriggerNamesTableAndTrigger",
             ErrorKind::tableWithTrigger,
             values,
             true,
             {},
             {QStringLiteral("A bolvexa adatbázis vevo (Vevö) táblájához a vevo_naplo trigger tartozik"),
              QStringLiteral("DROP TRIGGER bolvexa.vevo_naplo"), QStringLiteral("A bolvexa adatbázis nem változott.")},
             false,
             {"The table vevo of the database bolvexa has the trigger vevo_naplo",
              "Nothing was changed. Save the trigger's definition"}});
    }
    {
        ErrorValues values;
        values.database = kCopy;
        cases.push_back({"NoSuchCopy",
                         ErrorKind::noSuchCopy,
                         values,
                         true,
                         {},
                         {QStringLiteral("Nincs bolvexa_mentes_20260101_1200 nevű mentés")},
                         false,
                         {"There is no copy named bolvexa_mentes_20260101_1200"}});
    }
    {
        ErrorValues values;
        // The action is given as an English phrase and must come out translated in the window:
        // "the restore" turns into "a visszaállítást". A phrase the Hungarian renderer does not
        // know how to translate would bring English into the window.
        values.name = "the restore";
        cases.push_back({"ReadOnlyServerNamesTheAction",
                         ErrorKind::readOnlyServer,
                         values,
                         true,
                         {},
                         {QStringLiteral("csak olvasható (read_only = ON)"),
                          QStringLiteral("Futtassa a visszaállítást azon a kiszolgálón")},
                         false,
                         {"read-only (read_only = ON)", "run the restore against the server"}});
    }
    {
        ErrorValues values;
        values.items = {"simple_password_check"};
        // The detail brings its own line break and indentation, so the renderer puts it straight
        // after the colon. The expected text then has one more line break between the reasons and
        // the sentence about the unchanged database.
        values.detail = "\n  The password is too short";
        cases.push_back({"PasswordPolicyGivesTheServersReasons",
                         ErrorKind::passwordPolicy,
                         values,
                         true,
                         {},
                         {QStringLiteral("A kiszolgáló jelszószabálya nem fogadta el a jelszót "
                                         "(simple_password_check). A kiszolgáló indoklása:\n  The password is too "
                                         "short\nA bolvexa adatbázis nem változott. Válasszon"),
                          QStringLiteral("indítsa újra a létrehozást!")},
                         false,
                         {"The server's password policy did not accept the password (simple_password_check)",
                          "The password is too short\nNothing was changed"}});
    }
    {
        ErrorValues values;
        // The setting and its value are one string, shown word for word in brackets in both
        // languages, and not taken apart.
        values.name = "caching_sha2_password_storage_format = PBKDF2_SHA512";
        cases.push_back({"PasswordFormNamesTheSetting",
                         ErrorKind::passwordFormUnavailable,
                         values,
                         true,
                         {},
                         {QStringLiteral("olyan formában tárolná, amilyet a program nem készít "
                                         "(caching_sha2_password_storage_format = PBKDF2_SHA512)"),
                          QStringLiteral("A bolvexa adatbázis nem változott. Állítsa be a kiszolgálót")},
                         false,
                         {"would store the account's password in a form the tool does not make "
                          "(caching_sha2_password_storage_format = PBKDF2_SHA512)",
                          "Nothing was changed; let the server take that form"}});
    }
    {
        ErrorValues values;
        // Two settings go into two places of the sentence: items holds the policy that must see
        // the password, name the logs that would record it. Swapping them would still give a
        // readable but false message, which the bracketed parts below would catch.
        values.items = {"validate_password: validate_password.length = 8"};
        values.name = "log_raw = ON, general_log = ON";
        cases.push_back({"PasswordWouldBeLoggedNamesThePolicyAndTheLog",
                         ErrorKind::passwordWouldBeLogged,
                         values,
                         true,
                         {},
                         {QStringLiteral("A kiszolgáló jelszószabályának (validate_password: "
                                         "validate_password.length = 8) magát a jelszót kell megvizsgálnia"),
                          QStringLiteral("(log_raw = ON, general_log = ON): a jelszó olvashatóan állna a naplóban."),
                          QStringLiteral("SET GLOBAL log_raw = OFF")},
                         false,
                         {"The server's password policy (validate_password: validate_password.length = 8) must "
                          "judge the password itself",
                          "(log_raw = ON, general_log = ON): the password would stand in the log in the clear. "
                          "Nothing was changed"}});
    }
    {
        ErrorValues values;
        // This kind is told about MySQL through flag, not through the member mySql that the dump
        // tool cases further down set. The holder is passed along as well, though no expected part
        // asks for it.
        values.flag = true;
        values.sessions = {kHolder};
        cases.push_back({"BackupLockOnMySql",
                         ErrorKind::backupLock,
                         values,
                         true,
                         {},
                         {QStringLiteral("mentéshez zárolta (FLUSH TABLES WITH READ LOCK vagy LOCK INSTANCE FOR "
                                         "BACKUP)"),
                          QStringLiteral("UNLOCK INSTANCE")},
                         false,
                         {"held for a backup by another session (FLUSH TABLES WITH READ LOCK or LOCK INSTANCE FOR "
                          "BACKUP)"}});
    }
    {
        ErrorValues values;
        // The escapes are UTF-8 bytes for the letters that the expected texts show as "ügyfél†". A
        // hex escape runs on as long as hex digits follow, so the "l" after \xA9 ends it; a letter
        // from a to f there would be swallowed. Each item starts with an English word for its
        // type, which the window translates and moves behind the name: "function brutto" becomes
        // "a brutto függvény".
        values.items = {"table ügyf\xC3\xA9l\xE2\x80\xA0", "function brutto"};
        values.database = "bolvexa";
        cases.push_back({"NamesOutsideWindows1250",
                         ErrorKind::namesOutsideWindows1250,
                         values,
                         true,
                         {},
                         {QStringLiteral("az ügyfél† tábla és a brutto függvény"), QStringLiteral("Nevezze át")},
                         false,
                         {"holds the table ügyfél† and the function brutto, whose names have"}});
    }
    // The error is both unchanged and annotated, which fixes the order of the sentences: the
    // server's message, then that the database was not changed, then what was left behind. The
    // list in the note names the tables still in the build database, here just afa.
    cases.push_back({"LostConnectionWithWhatTheTakeBackLeft",
                     ErrorKind::connectionLost,
                     serverSaid("Lost connection to server during query"),
                     true,
                     {{NoteKind::buildLeft, kBuild, std::vector<std::string>{"afa"}, std::nullopt, {}}},
                     {QStringLiteral("SQL Error: Lost connection to server during query.\n\nA bolvexa adatbázis nem "
                                     "változott. A bolvexa_epites_20260101_1200 adatbázist, amelyben a létrehozás az "
                                     "új táblákat építette, nem sikerült törölni; ezek a táblák vannak benne: afa.")},
                     false,
                     {"SQL Error: Lost connection to server during query. The database bolvexa was not changed. The "
                      "database bolvexa_epites_20260101_1200, in which the run built its new tables, could not be "
                      "removed and is left with the tables afa"}});
    // Two notes on one error must be said in the order they were added, first that the new tables
    // are in place, then where the old ones are kept. As unchanged is false, no sentence may claim
    // that the database stayed as it was. One kept table makes the Hungarian singular.
    cases.push_back({"AfterTheExchangeTheNewTablesAndTheKeptRecords",
                     ErrorKind::serverRefused,
                     serverSaid("Access denied"),
                     false,
                     {{NoteKind::newTablesInPlace, {}, std::nullopt, std::nullopt, {}},
                      {NoteKind::keptRecords, kCopy, std::vector<std::string>{"vevo"}, std::nullopt, {}}},
                     {QStringLiteral("SQL Error: Access denied.\n\nAz új táblák a helyükön vannak a bolvexa "
                                     "adatbázisban. A saját adatokat tartalmazó tábla megmaradt a "
                                     "bolvexa_mentes_20260101_1200 adatbázisban: vevo (Vevö).")},
                     false,
                     {"SQL Error: Access denied. The new tables are in place in the database bolvexa. The earlier "
                      "tables with records are kept in the database bolvexa_mentes_20260101_1200 (vevo)."}});
    // The two optional lists stand for two databases. The first is std::nullopt, which is said as
    // "the database bolvexa does not exist"; the second belongs to the copy, and its two names
    // give "holds 2 tables (vevo, afa)". An absent list therefore means something other than an
    // empty one.
    cases.push_back({"LostConnectionAndANewLook",
                     ErrorKind::connectionLost,
                     serverSaid("Server has gone away"),
                     false,
                     {{NoteKind::lostLooked, kCopy, std::nullopt, std::vector<std::string>{"vevo", "afa"}, {}}},
                     {QStringLiteral("a bolvexa adatbázis nem létezik, és a bolvexa_mentes_20260101_1200 "
                                     "adatbázisban 2 tábla van (vevo, afa)")},
                     false,
                     {"a new look found that the database bolvexa does not exist and the database "
                      "bolvexa_mentes_20260101_1200 holds 2 tables (vevo, afa)"}});
    {
        // The message holds quotation marks and brackets of its own, which must come through
        // untouched. In the window the explanation starts a new paragraph below it; for English,
        // only the explanation and the error code are looked for, in no particular order.
        ErrorValues values = serverSaid("Error on rename of 'a' to 'b' (Errcode: 18 \"Invalid cross-device link\")");
        cases.push_back({"OtherFileSystemKeepsTheServersWordsFirst",
                         ErrorKind::otherFileSystem,
                         values,
                         true,
                         {},
                         {QStringLiteral("SQL Error: Error on rename of 'a' to 'b' (Errcode: 18 \"Invalid "
                                         "cross-device link\")\n\nA bolvexa adatbázis más fájlrendszeren van")},
                         false,
                         {"The database bolvexa is on another file system", "Errcode: 18"}});
    }
    {
        ErrorValues values = serverSaid("Error dropping database (can't rmdir './bolvexa/', errno: 17 - File exists)");
        // The server's message gives only the folder, so the file that keeps it from being removed
        // is passed separately and has to be named in both languages.
        values.items = {"szallito.TMD"};
        cases.push_back({"AFolderMySqlWillNotDropNamesTheFileAndNothingChanged",
                         ErrorKind::folderRefused,
                         values,
                         true,
                         {},
                         {QStringLiteral("A kiszolgáló nem törölte a bolvexa adatbázist, mert az adatkönyvtárában "
                                         "lévő mappája nem üres: van benne egy fájl, amely egyik táblához sem "
                                         "tartozik: szallito.TMD."),
                          QStringLiteral("A bolvexa adatbázis nem változott.")},
                         false,
                         {"The server refused to drop the database bolvexa", "szallito.TMD", "Nothing was changed"}});
    }
    {
        ErrorValues values;
        values.name = "the create run";
        // Members are borrowed here: detail carries the name of the replication group and table
        // the state of the member, which the text puts in brackets after the group. No table is
        // meant, so the value must not be run through the catalogue's names.
        values.detail = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";
        values.table = "ONLINE";
        cases.push_back({"AGroupReplicationMemberNamesTheGroup",
                         ErrorKind::groupReplicationMember,
                         values,
                         true,
                         {},
                         {QStringLiteral("az aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee Group Replication-csoport tagja "
                                         "(ONLINE)"),
                          QStringLiteral("MyISAM")},
                         false,
                         {"member of the Group Replication group aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee (ONLINE)",
                          "Nothing was changed"}});
    }
    // The dump tool a way on names is the server's own: MySQL's mysqldump, MariaDB's mariadb-dump.
    for (const bool mySql : {false, true}) {
        // Each round adds two cases, so the loop gives four, and the names chosen by mySql keep
        // them apart. Only that member and the expected tool differ between rounds, so a renderer
        // that ignored it would fail in one of them.
        ErrorValues values;
        values.name = "The drop";
        // One table over the limit, 101 against 100, the smallest number that could bring this
        // refusal.
        values.number = 101;
        values.limit = 100;
        values.mySql = mySql;
        const std::string dump = mySql ? "mysqldump" : "mariadb-dump";
        cases.push_back({mySql ? "TooManyTablesOnMySqlAdvisesMysqldump" : "TooManyTablesOnMariaDbAdvisesMariadbDump",
                         ErrorKind::tooManyTables,
                         values,
                         true,
                         {},
                         {QStringLiteral("Előbb mentse el az adatbázist (%1 bolvexa > bolvexa.sql)")
                              .arg(QString::fromStdString(dump))},
                         false,
                         {"Back up the database first (" + dump + " bolvexa > bolvexa.sql)"}});
        // The same choice of tool is checked for a second kind, whose advice puts the tool's name
        // in brackets and not in a command to run.
        ErrorValues moved = serverSaid("Error on rename of 'a' to 'b' (Errcode: 18 \"Invalid cross-device link\")");
        moved.mySql = mySql;
        cases.push_back(
            {mySql ? "OtherFileSystemOnMySqlAdvisesMysqldump" : "OtherFileSystemOnMariaDbAdvisesMariadbDump",
             ErrorKind::otherFileSystem,
             moved,
             true,
             {},
             {QStringLiteral("a bolvexa mentése után (%1)").arg(QString::fromStdString(dump))},
             false,
             {"after a backup of bolvexa (" + dump + ")"}});
    }
    {
        ErrorValues values;
        values.table = "zaras";
        // The type in name turns the sentence from a table to a stored procedure, "zaras tárolt
        // eljárását", although the procedure's own name still sits in table. The drop phase
        // changes the words for what was waiting, from the statement to "a törlés". No sessions
        // are given, so the text ends without naming a holder.
        values.name = "PROCEDURE";
        values.number = static_cast<unsigned long long>(WaitPhase::drop);
        cases.push_back({"AProcedureInUseIsNamedAsAProcedure",
                         ErrorKind::tableInUse,
                         values,
                         true,
                         {},
                         {QStringLiteral("A bolvexa adatbázis zaras tárolt eljárását egy másik munkamenet használja "
                                         "(futtatja, vagy egy még nyitott tranzakcióban meghívta): a törlés 10 "
                                         "másodpercig várt rá, és ott leállt.")},
                         false,
                         {"The procedure zaras of the database bolvexa is in use by another session (it runs it, or "
                          "called it in a transaction still open): the drop waited 10 seconds for it and stopped "
                          "there. The database bolvexa was not changed."}});
    }
    {
        ErrorValues values;
        // The advice builds the new name by adding "_iroda" to this one, and both names need the
        // database in front for RENAME TABLE to work without a default database.
        values.table = "bolvexa_create_keszitette";
        cases.push_back({"AnOfficeTableUnderTheToolsOwnNameIsRefusedWithTheWayOn",
                         ErrorKind::toolsTableName,
                         values,
                         true,
                         {},
                         {QStringLiteral("A bolvexa adatbázisban van egy bolvexa_create_keszitette nevű tábla."),
                          QStringLiteral("A bolvexa adatbázis nem változott. Nevezze át a táblát (RENAME TABLE "
                                         "bolvexa.bolvexa_create_keszitette TO "
                                         "bolvexa.bolvexa_create_keszitette_iroda), majd törölje újra az "
                                         "adatbázist!")},
                         false,
                         {"The database bolvexa holds a table named bolvexa_create_keszitette",
                          "RENAME TABLE bolvexa.bolvexa_create_keszitette TO bolvexa.bolvexa_create_keszitette_iroda, "
                          "then drop again). The database bolvexa was not changed"}});
    }
    {
        ErrorValues values;
        // Together with the copy's name this gives the wording for a restore: it speaks of events
        // whose definitions the copy keeps, and tells the user to restore again once the scheduler
        // runs.
        values.flag = true;
        values.database = kCopy;
        cases.push_back({"ARestoreOfEventsWithoutTheSchedulerIsRefused",
                         ErrorKind::eventSchedulerDisabled,
                         values,
                         true,
                         {},
                         {QStringLiteral("a visszaállítás nem tudná újra létrehozni azokat az eseményeket, amelyeknek "
                                         "a definícióját a bolvexa_mentes_20260101_1200 másolat őrzi."),
                          QStringLiteral("majd indítsa újra a visszaállítást!")},
                         false,
                         {"the restore could not make again the events whose definitions the copy "
                          "bolvexa_mentes_20260101_1200 keeps. Nothing was changed.",
                          "and restore again"}});
    }
    {
        // The closing true marks that not every kept table was looked into, which adds a sentence
        // that some may hold only demo rows. Without it the same kind of note ends after the
        // table's name, as in the case with the new tables in place.
        ErrorNote kept{NoteKind::keptRecords, kCopy, std::vector<std::string>{"vevo"}, std::nullopt, {}, true};
        // Gives the reason for that sentence. With connectionLost the text must blame the lost
        // connection and not a backup lock. It is set by name because other members lie between it
        // and the values given by position above.
        kept.lookStop = LookStop::connectionLost;
        cases.push_back({"KeptTablesNotAllLookedIntoForALostConnectionSayNoBackupLock",
                         ErrorKind::madeOtherwise,
                         ErrorValues{},
                         false,
                         {kept},
                         {QStringLiteral("(Mivel megszakadt a kapcsolat az adatbázis-kiszolgálóval, nem minden "
                                         "tábla tartalmát lehetett megvizsgálni, ezért lehet, hogy ez a tábla csak "
                                         "mintaadatokat tartalmaz.)")},
                         false,
                         {"kept in the database bolvexa_mentes_20260101_1200 (vevo); the connection to the server "
                          "was lost before the tool could look into all of them, so some may hold only demo rows."}});
    }
    {
        ErrorValues values;
        // Seconds, shown as "within 10 seconds". Unlike the wait for a table in use, this limit
        // comes from the values, so the text follows whatever number is passed.
        values.number = 10;
        cases.push_back({"AnAccountCheckTheServerDidNotAnswer",
                         ErrorKind::accountCheckFailed,
                         values,
                         false,
                         {},
                         {QStringLiteral("a kiszolgáló 10 másodpercen belül nem válaszolt.")},
                         false,
                         {"the server did not answer within 10 seconds"}});
    }
    {
        ErrorValues values;
        values.database = kCopy;
        // Each definition carries its type, name, definer and fault, and the fault picks the words
        // after the definer. Two different faults in one error show that the reason is chosen for
        // each definition and not once for the whole message. The copy's name is used twice in the
        // window, in the first sentence and in the command to run again.
        values.definitions = {{"PROCEDURE", "szamlaz", "root@localhost", DefinitionFault::definerRights},
                              {"VIEW", "szamlak", "iroda2@localhost", DefinitionFault::definerChanged}};
        cases.push_back({"DefinersWhoseRightsWaitForYes",
                         ErrorKind::definersNeedConsent,
                         values,
                         true,
                         {},
                         {QStringLiteral("A bolvexa_mentes_20260101_1200 másolat olyan definíciókat őriz, amelyek a "
                                         "DEFINER fiókjuk jogaival futnának, és bárki átírhatta őket, aki a másolatot "
                                         "írhatja: a szamlaz eljárás (DEFINER fiókja root@localhost, amelynek a "
                                         "bolvexa adatbázison kívül is vannak jogai), a szamlak nézet (DEFINER fiókja "
                                         "iroda2@localhost, nem az, amelyet a kiszolgáló a törléskor megnevezett). A "
                                         "bolvexa adatbázis nem változott. Nézze át őket a másolatban; ha így kell "
                                         "létrehozni őket, indítsa újra a visszaállítást a --yes kapcsolóval: "
                                         "bolvexa-create-cli restore bolvexa_mentes_20260101_1200 --yes")},
                         true,
                         {"PROCEDURE szamlaz (definer root@localhost, who holds rights beyond the database bolvexa), "
                          "VIEW szamlak (definer iroda2@localhost, not the one the server named when the drop kept "
                          "it). Nothing was changed.",
                          "run the restore again with --yes"}});
    }
    {
        ErrorValues values;
        values.database = kCopy;
        values.name = "mentett_definiciok";
        values.flag = true;
        // For these faults the statement itself is the trouble, so the definer stays empty and
        // only the reason stands in brackets. The copy's database and the name above are joined
        // with a dot to say where the definitions remain.
        values.definitions = {{"PROCEDURE", "jegyzet", "", DefinitionFault::notCreate},
                              {"FUNCTION", "brutto", "", DefinitionFault::otherDatabase}};
        cases.push_back({"KeptDefinitionsNotSent",
                         ErrorKind::definitionsRefused,
                         values,
                         false,
                         {},
                         {QStringLiteral("nem küldte el, mert nem a mellettük megőrzött fajtájú és nevű objektumot "
                                         "létrehozó CREATE utasítások: a jegyzet eljárás (nem CREATE utasítás), a "
                                         "brutto függvény (más adatbázisban hoz létre objektumot). A definíciójuk a "
                                         "bolvexa_mentes_20260101_1200.mentett_definiciok táblában marad.")},
                         false,
                         {"PROCEDURE jegyzet (it is no CREATE statement), FUNCTION brutto (it makes an object in "
                          "another database). Their definitions stay in "
                          "bolvexa_mentes_20260101_1200.mentett_definiciok"}});
    }
    return cases;
}

class RenderedError : public ::testing::TestWithParam<RenderedCase> {};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of
// RenderedCase. Without it a failing case would be described by a dump of the bytes of the struct
// instead of its name.
void PrintTo(const RenderedCase& c, std::ostream* out) {
    *out << c.name;
}

// Each case is rendered once in both languages. A part that is missing is reported together with
// the full text, so a failure shows what was said instead.
TEST_P(RenderedError, TheWindowSaysItInHungarianAndTheCommandLineToolInEnglish) {
    const RenderedCase& c = GetParam();
    const DatabaseError error = raised(c);
    const QString hungarian = hungarianText(error);
    if (c.hungarianWhole) {
        // Only the front entry is compared, so a case that asks for the whole text must give at
        // least one entry; front() on an empty list is undefined.
        EXPECT_EQ(hungarian, c.hungarian.front());
    }
    for (const auto& part : c.hungarian) {
        EXPECT_TRUE(hungarian.contains(part)) << "not said: " << part.toStdString() << "\n" << hungarian.toStdString();
    }
    const std::string english = error.what();
    // Ties what() to englishText: the message stored in the error must already include the notes
    // added after it was first made, not just the text of the bare kind.
    EXPECT_EQ(english, englishText(error));
    for (const auto& part : c.english) {
        EXPECT_NE(english.find(part), std::string::npos) << "not said: " << part << "\n" << english;
    }
    // Both values were given before the notes were added, so these lines fail if withNote drops
    // either of them on the way.
    EXPECT_EQ(error.errorNumber(), 1234u);
    EXPECT_EQ(error.unchanged(), c.unchanged);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RenderedError, ::testing::ValuesIn(renderedCases()),
                         [](const ::testing::TestParamInfo<RenderedCase>& info) {
                             // The case's name stands in place of GoogleTest's running number, so
                             // one case can be picked with a filter and keeps its name when others
                             // are added before it.
                             return std::string(info.param.name);
                         });

// Words of the tool's own English sentences; none may reach the window.
const char* const kEnglishMarkers[] = {" the ",    "The ",      " was ",    "Nothing", " changed",  " could ",
                                       " are ",    " and ",     "session",  " held ",  "try again", " which ",
                                       " server ", " database", " tables ", " copy ",  " run ",     "Close "};

// Every value filled, so that every sentence of every kind and note is said; the server's message is English, as a
// server writes it, and is allowed.
ErrorValues everyValue() {
    // The same values serve kinds that read them differently, so they need not make sense
    // together; what matters is that no sentence is skipped for want of a value. The member mySql
    // is left alone, so the two dump tools are not both reached from here; the table of cases does
    // that.
    ErrorValues values;
    values.server = "Lost connection to server during query";
    values.table = "vevo";
    values.database = kCopy;
    values.name = "tester@localhost";
    values.detail = "1024";
    values.items = {"function brutto"};
    // Counts through the faults by number, which needs them to run from zero without gaps. A fault
    // placed after definerUnknown would be left out until this bound is moved.
    for (int fault = 0; fault <= static_cast<int>(DefinitionFault::definerUnknown); ++fault) {
        values.definitions.push_back(
            {"PROCEDURE", "szamlaz", "konyvelo@localhost", static_cast<DefinitionFault>(fault)});
    }
    values.sessions = {kHolder};
    values.number = 2;
    values.limit = 1;
    return values;
}

// Looks at wording no case spells out: each kind is rendered with flag off and on, carrying one
// note of each kind, so a sentence left untranslated anywhere shows up. Unchanged is true
// throughout, which is why the same closing sentence can be demanded of every kind.
TEST(HungarianText, EveryKindAndEveryNoteIsSaidWithoutTheToolsEnglish) {
    // Relies on kLastErrorKind naming the highest value and on the values running on from zero. A
    // new kind is covered by itself once the constant is moved to it, and fails here if it has no
    // Hungarian text. The loop over the notes works the same way with kLastNoteKind.
    for (int kind = 0; kind <= static_cast<int>(kLastErrorKind); ++kind) {
        for (const bool flag : {false, true}) {
            ErrorValues values = everyValue();
            values.flag = flag;
            DatabaseError error(static_cast<ErrorKind>(kind), values, true);
            for (int note = 0; note <= static_cast<int>(kLastNoteKind); ++note) {
                // Every member of the note is filled, with both optional lists present, so the
                // wording for an absent list is not reached here. The flag follows the outer loop,
                // so sentences that hang on the note's flag are tried both ways too.
                error = error.withNote({static_cast<NoteKind>(note),
                                        kCopy,
                                        std::vector<std::string>{"afa"},
                                        std::vector<std::string>{"vevo"},
                                        {"brutto"},
                                        flag,
                                        "mentett_definiciok"});
            }
            QString hungarian = hungarianText(error);
            const std::string english = error.what();
            EXPECT_NE(hungarian.toStdString(), english) << "kind " << kind;
            const QString fixed = QString::fromStdString(fixedText(error));
            // The fixed text has to come first, before any Hungarian. A kind whose fixed text is
            // empty passes, since a string starts with the empty one.
            EXPECT_TRUE(hungarian.startsWith(fixed)) << "kind " << kind << "\n" << hungarian.toStdString();
            // The program's fixed text and the server's own message stand as they are; the rest is Hungarian.
            hungarian.remove(fixed);
            // This must come after the fixed text is removed: that text can contain the server's
            // message, and taking the message out first would leave a remainder that no longer
            // matches. Left in, "Lost connection to server during query" would itself trip the
            // marker " server ".
            hungarian.remove(QString::fromStdString(values.server));
            // Checked on what remains after both removals, so the sentence has to be the window's
            // own and cannot come from the parts that are allowed to stay English.
            EXPECT_TRUE(hungarian.contains(QStringLiteral("A bolvexa adatbázis nem változott.")))
                << "kind " << kind << "\n"
                << hungarian.toStdString();
            for (const char* marker : kEnglishMarkers) {
                // The search minds upper and lower case, hence both "The " and " the " in the
                // list. The spaces in most markers keep them from matching inside a longer word,
                // but also mean that such a word is missed when a comma or full stop touches it.
                EXPECT_FALSE(hungarian.contains(QString::fromUtf8(marker)))
                    << "kind " << kind << ": English \"" << marker << "\" in\n"
                    << hungarian.toStdString();
            }
        }
    }
}

// Every table of the catalogue is named with its Hungarian name as its progress label spells it; a name the catalogue
// does not hold stands alone.
TEST(HungarianText, EveryTableIsNamedAsItsProgressLabelSpellsIt) {
    // The last entry is a trigger's name that resembles a table's; it must come back without
    // brackets, which shows that a lookup takes the whole name and not just its beginning "vevo".
    const std::pair<const char*, const char*> cases[] = {
        {"szallito", "szallito (Szállitó)"},
        {"vevo", "vevo (Vevö)"},
        {"sorszam", "sorszam (Sorszám)"},
        {"cikk", "cikk (Cikk)"},
        {"szlasor", "szlasor (Számlasor)"},
        {"szlafej", "szlafej (Számlafej)"},
        {"afa", "afa (Áfa)"},
        {"mezonev", "mezonev (Mezönév)"},
        {"szlevsor", "szlevsor (Szállitólevélsor)"},
        {"szlevfej", "szlevfej (Szállitólevélfej)"},
        {"munkasor", "munkasor (Munkasor)"},
        {"munkafej", "munkafej (Munkafej)"},
        {"vevo_naplo", "vevo_naplo"},
    };
    // Thirteen entries stand against twelve tables and the one name outside the catalogue. A table
    // added to the catalogue therefore fails here until it is listed. Only the counts are
    // compared, so a renamed table is caught by the loop below instead.
    ASSERT_EQ(std::size(cases), sql::tableSteps().size() + 1) << "every table of the catalogue needs its name above";
    for (const auto& [table, named] : cases) {
        EXPECT_EQ(namedTable(QString::fromUtf8(table)), QString::fromUtf8(named));
    }
}

} // namespace
} // namespace bolvexa::testing
