#pragma once

#include <span>
#include <string_view>

// Every SQL text the tool sends, as UTF-8 source text: one raw string literal per statement, its lines separated by
// line feeds. The create run and the drop action turn them into Windows-1250 lines.
namespace bolvexa::sql {

// The session's own bound on waiting for a table another session holds, in seconds: the texts that set the session's
// lock wait name it as {seconds}, and the messages of a wait that ran out say it.
inline constexpr unsigned kLockWaitSeconds = 10;

// The accounts of the people who run the tool; the login's name, checked, takes the place of {login}.
extern const std::string_view kOwnGrants;
extern const std::string_view kLoginAccountHosts;
extern const std::string_view kCreateLoginAccount;
extern const std::string_view kMySqlCreateLoginAccount;
extern const std::string_view kGrantLoginAccount;
extern const std::string_view kDropLoginAccount;

// The statements sent right after a connection opens, in this order, before any other.
std::span<const std::string_view> sessionSetup();
// Reads the session's SQL mode back once it is set up.
extern const std::string_view kSessionSqlMode;
extern const std::string_view kEnforcedStorageEngine;

// The application account. Its password is the one value not written here: the create run puts its hash (see
// nativePasswordHash; on MySQL cachingSha2PasswordHash), as a string literal, in place of {password} in
// kSetAccountPassword (MySQL: kCreateAccountWithSha2Password and kSetAccountSha2Password).
extern const std::string_view kCreateAccount;
extern const std::string_view kSetAccountPassword;
extern const std::string_view kCreateAccountWithSha2Password;
extern const std::string_view kSetAccountSha2Password;
extern const std::string_view kGrantPrivileges;

extern const std::string_view kCreateDatabase;
extern const std::string_view kUseDatabase;
extern const std::string_view kSetDatabaseDefaults;
// The tables of an earlier installation, in the order they are dropped.
std::span<const std::string_view> clearingDrops();

extern const std::string_view kDropDatabase;

// The named server lock that lets one create run or drop at a time go on against a server: 1 when taken, 0 when
// another session held it for the whole short wait.
extern const std::string_view kTakeRunLock;
extern const std::string_view kReleaseRunLock;
// The look at an earlier installation's records, the copy they are kept in, the database a create run builds in and
// the exchange; marks in braces are filled in as the texts are sent (see statement_texts.cpp).
extern const std::string_view kExistingTables;
extern const std::string_view kExistingCopies;
extern const std::string_view kDatabaseExists;
extern const std::string_view kDataDirectory;
extern const std::string_view kTriggers;
extern const std::string_view kForeignKeysInto;
extern const std::string_view kFirstRows;
extern const std::string_view kCountRows;
extern const std::string_view kCountRowsUpTo;
extern const std::string_view kColumnsOf;
extern const std::string_view kDemoRows;
extern const std::string_view kDropDemoRows;
// The binary log and the session's part in it, around the reference tables (see reference_database.h).
extern const std::string_view kBinaryLogState;
extern const std::string_view kBinaryLogOff;
extern const std::string_view kBinaryLogOn;
extern const std::string_view kCreateSideDatabase;
extern const std::string_view kUseBuildDatabase;
extern const std::string_view kCreateMark;
extern const std::string_view kWriteMark;
extern const std::string_view kReadMark;
extern const std::string_view kSessionConnected;
extern const std::string_view kSeesEverySession;
extern const std::string_view kMarkDefinitions;
extern const std::string_view kRenameTables;
extern const std::string_view kMoveTable;
extern const std::string_view kBringInTable;
extern const std::string_view kMoveBackTable;
extern const std::string_view kTablesOf;
extern const std::string_view kOtherObjectsOf;
extern const std::string_view kDropCopyTable;
extern const std::string_view kDropSideDatabase;
extern const std::string_view kDatabaseDefaults;
extern const std::string_view kRoutinesAndEvents;
extern const std::string_view kShowCreateView;
extern const std::string_view kShowCreateProcedure;
extern const std::string_view kShowCreateFunction;
extern const std::string_view kShowCreateEvent;
extern const std::string_view kDropKeptView;
extern const std::string_view kDropKeptProcedure;
extern const std::string_view kDropKeptFunction;
extern const std::string_view kDropKeptEvent;
extern const std::string_view kCreateDefinitionsTable;
extern const std::string_view kKeepDefinition;
extern const std::string_view kDefinerOf;
extern const std::string_view kObjectsLeft;
extern const std::string_view kNamesOutsideWindows1250;
extern const std::string_view kEventNamesOutsideWindows1250;
extern const std::string_view kTablesOfCopy;
extern const std::string_view kKeptDefinitions;
extern const std::string_view kLargestStatement;
extern const std::string_view kKeepGrant;
extern const std::string_view kRoutineGrants;
extern const std::string_view kRoutineCount;
extern const std::string_view kRoutineGrantsReadable;
extern const std::string_view kDefinitionsKeepGrants;
extern const std::string_view kKeptGrants;
extern const std::string_view kGrantExecuteOnProcedure;
extern const std::string_view kGrantAlterRoutineOnProcedure;
extern const std::string_view kGrantOptionOnProcedure;
extern const std::string_view kGrantExecuteOnFunction;
extern const std::string_view kGrantAlterRoutineOnFunction;
extern const std::string_view kGrantOptionOnFunction;
extern const std::string_view kGrantSession;
extern const std::string_view kOpenTable;
extern const std::string_view kKeptDatabaseKind;
extern const std::string_view kShowCreateDatabase;
extern const std::string_view kSetResultsCharacterSet;
extern const std::string_view kDefinitionsKeepModes;
extern const std::string_view kKeptDefinitionsWithModes;
extern const std::string_view kDefinitionsKeepDefiners;
extern const std::string_view kKeptDefiners;
extern const std::string_view kBytesAsText;
extern const std::string_view kDefinerRightsMariaDb;
extern const std::string_view kDefinerRightsMySql;
extern const std::string_view kKeptDatabaseDefaults;
extern const std::string_view kKeptEvents;
extern const std::string_view kEventsShown;
extern const std::string_view kCreateDatabaseWithDefaults;
extern const std::string_view kDefinitionSession;
extern const std::string_view kSetDefinitionSession;
extern const std::string_view kShortLockWait;
extern const std::string_view kRunLockWait;
extern const std::string_view kTryTable;
extern const std::string_view kUnlockTables;
extern const std::string_view kTryTableWaiting;
extern const std::string_view kNoLockWait;
extern const std::string_view kTryProcedure;
extern const std::string_view kTryFunction;
extern const std::string_view kPasswordValidation;
extern const std::string_view kCreateAccountWithPassword;
extern const std::string_view kSetAccountPasswordLiteral;
extern const std::string_view kWarnings;
extern const std::string_view kAccountPasswordLifetime;
extern const std::string_view kMySqlAccountPasswordLifetime;
extern const std::string_view kAccountIdentity;
extern const std::string_view kAccountGrants;
// The check of an installation; marks in braces are filled in as the texts are sent.
extern const std::string_view kShowCreateTable;
extern const std::string_view kDefaultCollationOf;
extern const std::string_view kStoredTableFacts;
extern const std::string_view kFullColumns;
extern const std::string_view kIndexes;
extern const std::string_view kColumnNames;
extern const std::string_view kRowCount;
extern const std::string_view kRowCountUpTo;
extern const std::string_view kExpectedRows;
extern const std::string_view kRowsOfExpectedKeys;
extern const std::string_view kDropExpectation;
extern const std::string_view kFullTables;
extern const std::string_view kCurrentDatabaseDefaults;
extern const std::string_view kTriggersHere;
extern const std::string_view kRoutinesHere;
extern const std::string_view kEventsHere;
extern const std::string_view kRunLockHolder;
extern const std::string_view kSessionState;
extern const std::string_view kStopStatement;
extern const std::string_view kServerRole;
extern const std::string_view kReplicaSources;
extern const std::string_view kReplicaSource;
// What MySQL says otherwise than MariaDB: its replica status, the sessions that hold tables of bolvexa (MySQL has no
// LOCK TABLES ... NOWAIT), its password policy (the validate_password component's settings), how it would take the
// account's password.
extern const std::string_view kMySqlReplicaSource;
extern const std::string_view kMySqlGroupMember;
extern const std::string_view kMySqlHeldObjects;
extern const std::string_view kMySqlMetadataLocksShown;
extern const std::string_view kMySqlPasswordPolicy;
extern const std::string_view kMySqlPasswordSettings;
// The server's other sessions, for saying who holds a table: id, user, host, command and what it runs.
extern const std::string_view kOtherSessions;
// What a session of the server is doing and the statement it runs; {session} is the session's number.
extern const std::string_view kSessionWait;

// One table of the invoicing database, in the order the create run builds them.
struct TableStep {
    int number;                    // counted from 1, in the order of the catalogue
    std::string_view table;        // as the statements write it
    std::string_view name;         // the table's Hungarian name, spelt as its progress label spells it
    std::string_view progressText; // shown on the step's progress label once the table is done
    std::string_view definition;   // CREATE TABLE
    std::string_view seed;         // INSERT of the demo rows; empty for a table that starts empty
};

// The table catalogue. Adding a table is one entry here; the run, the window's progress labels and the check of an
// installation all follow it.
std::span<const TableStep> tableSteps();

} // namespace bolvexa::sql
