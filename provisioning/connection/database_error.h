#pragma once
// The one exception of the provisioning layer, DatabaseError: the kind of failure with its values, whether bolvexa was
// left unchanged, and notes on what the failure left where.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bolvexa {

// What went wrong, as the provisioning layer decides it where it happens. Each kind is said in English by
// englishText (error_text.h) and in Hungarian by the window; the values it needs travel with it (ErrorValues).
enum class ErrorKind {
    // The connection's. The first four are the program's fixed "SQL Error: " with the server's or the client
    // library's own message; they differ in what the tool and the person can do about them. The next and the last
    // of them are the program's own fixed texts too.
    serverRefused,        // the server refused a statement
    accessDenied,         // the server answered the connect but did not let the login in
    noServerAnswered,     // nothing answered the connect where the server should be
    connectionLost,       // the server went away while a statement ran
    noConnection,         // the program's fixed "Can not connect to SQL server": no handle, or no reason given
    serverSilent,         // no answer within the connection's bound (number: seconds; flag: while connecting)
    clientLibraryMissing, // none of the client libraries loads (items: the files tried)
    // The checks before an action changes anything.
    replicaServer,           // items: the primaries; name: the action
    readOnlyServer,          // name: the action
    galeraWithoutMyIsam,     // name: the setting that keeps MyISAM rows from the other nodes
    groupReplicationMember,  // name: the action; detail: the group; table: the member's state
    loginMayNotGrant,        // name: the login
    passwordTooLong,         // number: the password's bytes; limit: MySQL's bound
    passwordPolicy,          // items: the plugins; detail: the server's reasons, one a line
    passwordFormUnavailable, // name: the setting (with its value) under which MySQL would store the password in a
                             // form the tool does not make
    passwordWouldBeLogged,   // items: the policy that needs the password's text; name: the settings that log it raw
    viewInPlaceOfTable,      // table: the view
    viewWhereCopyBrings,     // table: the view; database: the copy
    tableWithTrigger,        // table, name: the trigger
    foreignKeyInto,          // table: the table moved; detail: the referring table (database.table); name: the key
    tooManyTables,           // name: the action; number: tables; limit: the most moved at once; mySql
    statementTooLarge,       // name: the action; number: tables; detail: the statement's bytes; limit: the server's
    namesOutsideWindows1250, // database; items: the objects ("table x")
    noSuchCopy,              // database: the copy asked for
    eventSchedulerDisabled,  // the drop cannot see the events it would have to keep; flag: the restore cannot make
                             // those the copy (database) keeps; mySql
    objectCannotMove,        // name: the object's kind; table: its name
    objectsKeepComing,       // another session keeps making objects in bolvexa during the drop
    toolsTableName,          // table: the office's table under the name of the tool's own table in a copy
    routineGrantsUnreadable, // server: the server's refusal of the look at the routines' grants (mysql.procs_priv)
    // Waits and locks.
    tableInUse,  // table ("bolvexa": the database itself); number: where it waited (WaitPhase); sessions; name:
                 // PROCEDURE or FUNCTION where it is a routine of bolvexa
    tableHeld,   // table: the table another session holds while the drop looks at it; name as for tableInUse
    backupLock,  // flag: MySQL; sessions
    runLockHeld, // sessions: the holder, where known
    // The create run's own findings.
    engineRefused,            // server: the server's message; name: the engine the server insists on
    madeOtherwise,            // items: the differences, a line each; table: the tables that differ
    checkMayNotMakeTables,    // name: the login; server: the server's message
    checkWouldWriteBinaryLog, // name: the login; detail: the session's binlog_format; flag: MySQL; server: the
                              // server's message
    defaultsOtherwise,        // name: the defaults the server gave
    otherFileSystem,          // server: the server's message; mySql
    accountCheckFailed,       // server: the server's message (name: another cause's text), or detail: the account the
                              // server took, or items: the grants it lists
    // The drop and the restore.
    folderLeft,          // items: the stray files; server: the server's message (MariaDB: the tables are dropped)
    folderRefused,       // items: the stray files; server: the server's message (MySQL: nothing was dropped)
    definitionsNotMade,  // database: the copy; name: its definitions table; items: the definitions; flag: tables were
                         // brought back; detail: where
                         // the tables bolvexa held before are kept
    tablesNotMoved,      // database: the copy; items: its tables that cannot be opened, left there; detail: where the
                         // tables bolvexa held before are kept
    definersNeedConsent, // database: the copy; definitions: those that run with a definer's rights the restore may not
                         // grant by itself (nothing was changed)
    definitionsRefused,  // database: the copy; name: its definitions table; definitions: those not sent, each with why;
                         // items: those the server did not make; flag: tables were brought back; detail: where the
                         // tables bolvexa held before are kept
};

// The last kind above: the kinds run from 0 to it, so that a test can walk them all. A new kind goes before it, or
// becomes it.
inline constexpr ErrorKind kLastErrorKind = ErrorKind::definitionsRefused;

// Where in the run a wait stopped it.
enum class WaitPhase {
    statement,    // a statement of the run or the drop; nothing after it was sent
    closingCheck, // the check that ends a create run; every statement had been sent and accepted
    check,        // the check of an installation by itself (verify), which changes nothing
    drop,         // a statement of the drop; nothing after it was sent
};

// One session of the server, as a message names it.
struct SessionInfo {
    std::string id;
    std::string account; // user@host
    std::string command;
    std::string running; // the statement it runs, shortened; empty where none
    std::string heldFor; // seconds it has held the run lock; empty where not asked
};

// Why a definition kept in a copy is not sent (the first five), or is sent only when the person says so (the last
// three): what the restore found in its head.
enum class DefinitionFault {
    notCreate,      // it is no CREATE statement
    otherKind,      // it makes an object of another kind than the one kept beside it
    otherName,      // it makes an object of another name
    otherDatabase,  // it makes an object in another database than bolvexa
    unreadableHead, // its head is none the server writes for that kind (a comment, an unknown attribute)
    definerChanged, // its definer is not the one the server named when the drop kept it
    definerRights,  // its definer holds rights beyond bolvexa
    definerUnknown, // its definer's rights cannot be told (no such account, a role, or the login may not look)
};

// A kept definition a restore names: kind (VIEW, PROCEDURE, FUNCTION, EVENT), name, the definer it would run with
// (user@host, where the fault is the definer's) and why.
struct DefinitionFinding {
    std::string kind;
    std::string name;
    std::string definer;
    DefinitionFault fault;
    bool operator==(const DefinitionFinding&) const = default;
};

// The values a kind names. All UTF-8, and made harmless for showing where they come from the server.
struct ErrorValues {
    std::string server;             // the server's or the client library's own message, as it gave it
    std::string table;              // a table (or view) of bolvexa
    std::string database;           // a database: a copy, a build database
    std::string name;               // what else the kind names: an action, a setting, a login, a trigger, an engine
    std::string detail;             // a further value the kind names (see ErrorKind)
    std::vector<std::string> items; // a list the kind names
    std::vector<SessionInfo> sessions;
    std::vector<DefinitionFinding> definitions; // kept definitions the kind names
    unsigned long long number = 0;
    unsigned long long limit = 0;
    bool flag = false;
    // The server is MySQL: a way on that backs bolvexa up names mysqldump, where MariaDB's is mariadb-dump.
    bool mySql = false;
};

// Why the look into a copy stopped before every table of it was looked at; the tables not looked at are kept whole.
enum class LookStop {
    none,           // every table was looked at
    backupLock,     // another session holds a backup lock
    connectionLost, // the connection to the server was lost (or the server went away)
    refused,        // the server refused a statement of the look, for a reason of its own (given beside)
};

// What a failure left where, added after its cause: a value of its own, said in each language.
enum class NoteKind {
    buildLeft,          // database: the build database the create run could not remove; tables
    copyLeft,           // database: the copy made for the earlier tables, not removed; tables
    madeBolvexaLeft,    // the database bolvexa, made by the run, not removed; tables
    restoreBuildLeft,   // database: the restore's build database; tables
    restoreAsideLeft,   // database: the copy made for bolvexa's tables; tables
    restoreBolvexaLeft, // bolvexa, made by the restore; tables
    dropCopyLeft,       // database: the copy the drop made for bolvexa's tables; tables
    copyAsItWas,        // database: the copy a restore stopped on, unchanged
    dropPartWay,        // database: the copy; tables: bolvexa's tables still in it; items: definitions not made again
    newTablesInPlace,   // the create run's new tables are in bolvexa
    keptRecords,        // database: where the tables with records are kept; tables; flag: not all were looked at,
                        // lookStop: why; items: the server's message where it refused the look
    lostLooked,         // tables: what bolvexa holds (none: it does not exist); database: the copy; copyTables
    lostUnreached,      // database: the copy (empty: nothing had been moved)
    lostDuringExchange, // database: the copy that holds the earlier tables, or bolvexa still does
    tablesNotMoved,     // database: the copy; tables: its tables that cannot be opened, left there
};

// The last kind of note above, for walking them all.
inline constexpr NoteKind kLastNoteKind = NoteKind::tablesNotMoved;

struct ErrorNote {
    NoteKind kind;
    std::string database;
    // The tables named; none where they could not be read (or, after a lost connection, the database is missing).
    std::optional<std::vector<std::string>> tables;
    std::optional<std::vector<std::string>> copyTables;
    std::vector<std::string> items;
    bool flag = false;
    std::string name = {}; // a table the note names: where the drop keeps the definitions it did not make again
    LookStop lookStop = LookStop::none;
};

// The one exception the provisioning layer raises: a kind with its values, whether the action says the office's
// database was left unchanged, what was left where, and the client library's error number. what() is the English
// text (englishText). The connection's own errors leave "unchanged" to the action that sent the statement.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(ErrorKind kind, ErrorValues values, bool unchanged, unsigned errorNumber = 0);

    ErrorKind kind() const noexcept { return kind_; }
    const ErrorValues& values() const noexcept { return values_; }
    // Whether the office's database bolvexa is as it was before the action.
    bool unchanged() const noexcept { return unchanged_; }
    const std::vector<ErrorNote>& notes() const noexcept { return notes_; }
    unsigned errorNumber() const noexcept { return errorNumber_; }
    const char* what() const noexcept override { return english_.c_str(); }

    // The same failure, now known to have left bolvexa as it was (or not).
    DatabaseError withUnchanged(bool unchanged) const;
    // The same failure with what it left where added after it.
    DatabaseError withNote(ErrorNote note) const;

private:
    ErrorKind kind_;
    ErrorValues values_;
    bool unchanged_;
    std::vector<ErrorNote> notes_;
    unsigned errorNumber_;
    std::string english_;
};

} // namespace bolvexa
