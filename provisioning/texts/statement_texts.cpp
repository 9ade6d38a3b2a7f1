// Every SQL text the tool sends, and the table catalogue: the one place that lists the application's tables, their
// statements and their demo rows.

#include "provisioning/texts/statement_texts.h"

namespace bolvexa::sql {

// ---------------------------------------------------------------------------------------------------------------
// The application account: created where missing, given the password, granted every privilege on the server.
// ---------------------------------------------------------------------------------------------------------------

const std::string_view kCreateAccount = R"sql(CREATE USER IF NOT EXISTS `bolvexa`@`localhost`)sql";

// The password arrives as its mysql_native_password hash, computed by the tool from the Windows-1250 bytes, so that
// the general log, the binary log and the replicas never hold the password itself, and the server's old_passwords
// setting has no say in how it is stored. Besides the password, the account is made usable whatever state it was
// found in, and kept so: no TLS requirement (the application connects through the socket without TLS), no resource
// limits, unlocked, and a password that never expires, whatever default_password_lifetime the server has. MariaDB and
// MySQL 8.0 both take this form (MariaDB also spells it IDENTIFIED VIA ... USING); an existing grant option is left as
// it is.
const std::string_view kSetAccountPassword =
    R"sql(ALTER USER `bolvexa`@`localhost` IDENTIFIED WITH mysql_native_password AS {password}
 REQUIRE NONE
 WITH MAX_QUERIES_PER_HOUR 0 MAX_UPDATES_PER_HOUR 0 MAX_CONNECTIONS_PER_HOUR 0 MAX_USER_CONNECTIONS 0
 ACCOUNT UNLOCK
 PASSWORD EXPIRE NEVER)sql";

// On MySQL, which no longer has mysql_native_password, the password arrives as its caching_sha2_password hash in the
// CRYPT5 format, computed by the tool with a salt of its own and the server's digest rounds: so the general log, raw
// (log_raw = ON) or not, the binary log and the replicas hold the hash, never the password. CREATE USER carries it
// too, so that no account without a password stands even for a moment; an existing account is left to ALTER USER,
// which makes it usable as on MariaDB.
const std::string_view kCreateAccountWithSha2Password =
    R"sql(CREATE USER IF NOT EXISTS `bolvexa`@`localhost` IDENTIFIED WITH caching_sha2_password AS {password})sql";
const std::string_view kSetAccountSha2Password =
    R"sql(ALTER USER `bolvexa`@`localhost` IDENTIFIED WITH caching_sha2_password AS {password}
 REQUIRE NONE
 WITH MAX_QUERIES_PER_HOUR 0 MAX_UPDATES_PER_HOUR 0 MAX_CONNECTIONS_PER_HOUR 0 MAX_USER_CONNECTIONS 0
 ACCOUNT UNLOCK
 PASSWORD EXPIRE NEVER)sql";

const std::string_view kGrantPrivileges = R"sql(GRANT ALL PRIVILEGES ON *.* TO `bolvexa`@`localhost`)sql";

// ---------------------------------------------------------------------------------------------------------------
// The accounts of the people who run the tool: the grants of the session's own account, and the set-up that gives a
// login an account of its own.
// ---------------------------------------------------------------------------------------------------------------

// The grants of the account the session logs in as, one statement a row.
const std::string_view kOwnGrants = R"sql(SHOW GRANTS)sql";

// A login's account on the local machine: it logs in through the socket as the system's login of the same name, with
// no password, and holds what a create run grants the application account, so every privilege with the grant option.
// Every account of the login's name, at any host: one of them would take the login's place, or lose it to the new
// account, so the set-up leaves them all as they are.
const std::string_view kLoginAccountHosts = R"sql(SELECT Host FROM mysql.user WHERE User = {login} ORDER BY Host)sql";
const std::string_view kCreateLoginAccount = R"sql(CREATE USER {login}@'localhost' IDENTIFIED VIA unix_socket)sql";
// MySQL spells the socket's log-in through its auth_socket plugin.
const std::string_view kMySqlCreateLoginAccount =
    R"sql(CREATE USER {login}@'localhost' IDENTIFIED WITH auth_socket)sql";
const std::string_view kGrantLoginAccount =
    R"sql(GRANT ALL PRIVILEGES ON *.* TO {login}@'localhost' WITH GRANT OPTION)sql";
// Takes back an account the set-up has just made, when its grant failed.
const std::string_view kDropLoginAccount = R"sql(DROP USER {login}@'localhost')sql";

// ---------------------------------------------------------------------------------------------------------------
// The session: set up right after every connect, before any other statement.
// ---------------------------------------------------------------------------------------------------------------

namespace {

constexpr std::string_view kSessionSetup[] = {
    // The dialect the statements are written in, whatever the server's or init_connect's mode: double quotes
    // delimit strings (no ANSI_QUOTES, no ORACLE), backslashes escape in literals, a refused storage engine is an
    // error instead of a silent substitute, and a value that does not fit is an error instead of a truncated row.
    R"sql(SET SESSION sql_mode = 'STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION')sql",
    // The server's own lock wait is a whole day; this session waits at most kLockWaitSeconds for a table another
    // holds ({seconds} is filled in as the session is set up).
    R"sql(SET SESSION lock_wait_timeout = {seconds})sql",
};

} // namespace

std::span<const std::string_view> sessionSetup() {
    return kSessionSetup;
}

const std::string_view kSessionSqlMode = R"sql(SELECT @@SESSION.sql_mode)sql";

// MariaDB's one storage engine allowed for new tables, where the server is started with one.
const std::string_view kEnforcedStorageEngine = R"sql(SELECT @@GLOBAL.enforce_storage_engine)sql";

// ---------------------------------------------------------------------------------------------------------------
// The application database and the clearing of an earlier installation.
// ---------------------------------------------------------------------------------------------------------------

const std::string_view kCreateDatabase =
    R"sql(CREATE DATABASE /*!32312 IF NOT EXISTS*/ `bolvexa` DEFAULT CHARACTER SET latin2 COLLATE latin2_hungarian_ci )sql";

const std::string_view kUseDatabase = R"sql( USE bolvexa )sql";

// CREATE DATABASE IF NOT EXISTS leaves an existing database's defaults as they were.
const std::string_view kSetDatabaseDefaults =
    R"sql(ALTER DATABASE `bolvexa` DEFAULT CHARACTER SET latin2 COLLATE latin2_hungarian_ci)sql";

namespace {

constexpr std::string_view kClearingDrops[] = {
    R"sql(drop table /*!32312 IF  EXISTS*/ `SzlaSor`)sql",
    R"sql(drop table /*!32312 IF  EXISTS*/ `SzlaFej`)sql",
    R"sql(drop table /*!32312 IF  EXISTS*/ `szallito`)sql",
    R"sql(drop table /*!32312 IF  EXISTS*/ `vevo`)sql",
    R"sql(drop table /*!32312 IF  EXISTS*/ `sorszam`)sql",
    R"sql(drop table /*!32312 IF  EXISTS*/ `cikk`)sql",
    R"sql(drop table /*!32312 IF  EXISTS*/ `mezonev`)sql",
    R"sql(drop table /*!32312 IF  EXISTS*/ `nyelv`)sql",
    R"sql(drop table /*!32312 IF  EXISTS*/ `afa`)sql",
    R"sql(drop table /*!32312 IF  EXISTS*/ `memo`)sql",
    R"sql(drop table /*!32312 IF  EXISTS*/ `szlevfej`)sql",
    R"sql(drop table /*!32312 IF  EXISTS*/ `szlevsor`)sql",
    R"sql(drop table /*!32312 IF  EXISTS*/ `munkafej`)sql",
    R"sql(drop table /*!32312 IF  EXISTS*/ `munkasor`)sql",
    // Table names are case-sensitive on Linux: the first two drops miss the tables the run creates.
    R"sql(drop table /*!32312 IF  EXISTS*/ `szlasor`)sql",
    R"sql(drop table /*!32312 IF  EXISTS*/ `szlafej`)sql",
};

} // namespace

std::span<const std::string_view> clearingDrops() {
    return kClearingDrops;
}

const std::string_view kDropDatabase = R"sql(drop database /*!32312 IF  EXISTS*/ `bolvexa`)sql";

// ---------------------------------------------------------------------------------------------------------------
// The guards around a run.
// ---------------------------------------------------------------------------------------------------------------

const std::string_view kTakeRunLock = R"sql(SELECT GET_LOCK('bolvexa-create', 2))sql";
const std::string_view kReleaseRunLock = R"sql(SELECT RELEASE_LOCK('bolvexa-create'))sql";

// The look at an earlier installation's records before anything is cleared, and the copy they are kept in. Marks in
// braces are filled in as the texts are sent, each with the kind of value statement.h declares for it: {table},
// {copy}, {schema}, {build} and {database} with quoted identifiers, {name}, {table_name} and {password} with quoted
// string literals, {limit} with a number, {moves} with a list of kMoveTable.
const std::string_view kExistingTables = R"sql(SELECT TABLE_NAME, TABLE_TYPE, ENGINE FROM information_schema.TABLES
WHERE TABLE_SCHEMA = 'bolvexa' ORDER BY TABLE_NAME)sql";
const std::string_view kExistingCopies = R"sql(SELECT SCHEMA_NAME FROM information_schema.SCHEMATA
WHERE SCHEMA_NAME LIKE 'bolvexa\_mentes\_%' OR SCHEMA_NAME LIKE 'bolvexa\_uj\_%')sql";
const std::string_view kDatabaseExists =
    R"sql(SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = {name})sql";
const std::string_view kDataDirectory = R"sql(SELECT @@GLOBAL.datadir)sql";
// What keeps a table from moving whole into another database: its triggers, and foreign keys that point at it.
const std::string_view kTriggers = R"sql(SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE FROM information_schema.TRIGGERS
WHERE EVENT_OBJECT_SCHEMA = 'bolvexa' ORDER BY 2, 1)sql";
const std::string_view kForeignKeysInto =
    R"sql(SELECT CONSTRAINT_SCHEMA, TABLE_NAME, CONSTRAINT_NAME, REFERENCED_TABLE_NAME
FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE UNIQUE_CONSTRAINT_SCHEMA = 'bolvexa' ORDER BY 1, 2, 3)sql";
// The first rows of a table, one more than its demo rows: enough to tell whether it holds anything else.
const std::string_view kFirstRows = R"sql(SELECT * FROM {schema}.{table} LIMIT {limit})sql";
// MyISAM and Aria keep their row count: this is answered without reading the rows.
const std::string_view kCountRows = R"sql(SELECT COUNT(*) FROM {schema}.{table})sql";
// Other engines count row by row: the count stops after a bound.
const std::string_view kCountRowsUpTo =
    R"sql(SELECT COUNT(*) FROM (SELECT 1 FROM {schema}.{table} LIMIT {limit}) AS `first`)sql";
// Every column, invisible ones included, with its definition: a table whose columns are not the run's own holds
// something of the office's even where its visible rows are the demo rows.
const std::string_view kColumnsOf = R"sql(SHOW FULL COLUMNS FROM {schema}.{table})sql";
const std::string_view kDemoRows = R"sql(SELECT * FROM {schema}.{table})sql";
const std::string_view kDropDemoRows = R"sql(DROP TEMPORARY TABLE IF EXISTS {schema}.{table})sql";
// Whether the server writes a binary log, whether this session's statements go into it, and the session's format,
// by which the server decides whether a temporary table's statements go into it too. A check turns the session's
// part off while its reference tables exist, where the login may, and back on right after.
const std::string_view kBinaryLogState =
    R"sql(SELECT @@GLOBAL.log_bin, @@SESSION.sql_log_bin, @@SESSION.binlog_format)sql";
const std::string_view kBinaryLogOff = R"sql(SET SESSION sql_log_bin = 0)sql";
const std::string_view kBinaryLogOn = R"sql(SET SESSION sql_log_bin = 1)sql";
// The copy, and the database a create run builds the new installation in before it takes the earlier one's place.
const std::string_view kCreateSideDatabase =
    R"sql(CREATE DATABASE {database} DEFAULT CHARACTER SET latin2 COLLATE latin2_hungarian_ci)sql";
const std::string_view kUseBuildDatabase = R"sql(USE {build})sql";
// The mark that tells the tool's own databases beside bolvexa from the office's: a table written right after the
// database is made, holding what made it ({kind}: 'mentes' for a copy, 'uj' for a build database), the server's time
// and the run's session. `definiciok` is set where the drop keeps its definitions table in the copy, so that an office
// table of that name is never taken for it. It holds one row, keyed by what made it: a server that requires a primary
// key on every new table (MySQL's sql_require_primary_key, MariaDB's innodb_force_primary_key) takes it. A mark
// written by an earlier version has no key, and is read the same way.
const std::string_view kCreateMark = R"sql(CREATE TABLE {database}.{table} (
 `fajta` VARCHAR(10) NOT NULL,
 `keszult` DATETIME(6) NOT NULL,
 `kapcsolat` BIGINT UNSIGNED NOT NULL,
 `definiciok` TINYINT NOT NULL DEFAULT 0,
 PRIMARY KEY (`fajta`)
))sql";
const std::string_view kWriteMark = R"sql(INSERT INTO {database}.{table} (`fajta`, `keszult`, `kapcsolat`)
VALUES ({kind}, NOW(6), CONNECTION_ID()))sql";
const std::string_view kReadMark = R"sql(SELECT `fajta`, `definiciok`, `kapcsolat` FROM {database}.{table} LIMIT 1)sql";
// Whether the session that made a database of the tool's is still connected, and whether the login sees other
// logins' sessions at all (PROCESS), without which a session it cannot see may still be there.
const std::string_view kSessionConnected =
    R"sql(SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = {session})sql";
const std::string_view kSeesEverySession = R"sql(SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES
WHERE PRIVILEGE_TYPE = 'PROCESS' AND GRANTEE = CONCAT('''', SUBSTRING_INDEX(CURRENT_USER(), '@', 1), '''@''',
 SUBSTRING_INDEX(CURRENT_USER(), '@', -1), ''''))sql";
const std::string_view kMarkDefinitions = R"sql(UPDATE {database}.{table} SET `definiciok` = 1)sql";
// The exchange: the earlier installation's tables into the copy and the new ones into bolvexa, or a move into the
// copy alone; one statement, which the server carries out whole or not at all.
const std::string_view kRenameTables = R"sql(RENAME TABLE {moves})sql";
const std::string_view kMoveTable = R"sql(`bolvexa`.{table} TO {copy}.{table})sql";
const std::string_view kBringInTable = R"sql({build}.{table} TO `bolvexa`.{table})sql";
const std::string_view kMoveBackTable = R"sql({copy}.{table} TO `bolvexa`.{table})sql";
const std::string_view kTablesOf =
    R"sql(SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = {name} ORDER BY 1)sql";
// Whatever a database of the tool's holds besides tables: a copy holding none of it, nor a table, is empty.
const std::string_view kOtherObjectsOf = R"sql(SELECT
 (SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = {name}) +
 (SELECT COUNT(*) FROM information_schema.EVENTS WHERE EVENT_SCHEMA = {name}))sql";
const std::string_view kDropCopyTable = R"sql(DROP TABLE {copy}.{table})sql";
const std::string_view kDropSideDatabase = R"sql(DROP DATABASE {database})sql";
// The database's defaults: whether a create run sets them after the exchange, and whether a drop keeps them.
const std::string_view kDatabaseDefaults = R"sql(SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME
FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'bolvexa')sql";
// The drop keeps what cannot move with the tables (views, procedures, functions, events) as its definitions, in a
// table of the copy.
const std::string_view kRoutinesAndEvents = R"sql(SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema.ROUTINES
WHERE ROUTINE_SCHEMA = 'bolvexa'
UNION ALL SELECT 'EVENT', EVENT_NAME FROM information_schema.EVENTS WHERE EVENT_SCHEMA = 'bolvexa'
ORDER BY 1, 2)sql";
const std::string_view kShowCreateView = R"sql(SHOW CREATE VIEW `bolvexa`.{table})sql";
const std::string_view kShowCreateProcedure = R"sql(SHOW CREATE PROCEDURE `bolvexa`.{table})sql";
const std::string_view kShowCreateFunction = R"sql(SHOW CREATE FUNCTION `bolvexa`.{table})sql";
const std::string_view kShowCreateEvent = R"sql(SHOW CREATE EVENT `bolvexa`.{table})sql";
// Once its definition is kept, each of them is dropped on its own, before the tables move: the database's drop then
// needs nothing that another session could still be holding.
const std::string_view kDropKeptView = R"sql(DROP VIEW `bolvexa`.{table})sql";
const std::string_view kDropKeptProcedure = R"sql(DROP PROCEDURE `bolvexa`.{table})sql";
const std::string_view kDropKeptFunction = R"sql(DROP FUNCTION `bolvexa`.{table})sql";
const std::string_view kDropKeptEvent = R"sql(DROP EVENT `bolvexa`.{table})sql";
// Beside its text in utf8mb4, each definition keeps the modes SHOW CREATE reports for it and its bytes in its own
// character_set_client, as they are sent to make it again; the row of the kind DATABASE keeps bolvexa's own default
// character set and collation in the last two of the mode columns. Each row is numbered (`id`), the table's primary
// key, which a server that requires one on every new table asks for (a copy made by an earlier version has none, and
// is read the same way).
const std::string_view kCreateDefinitionsTable = R"sql(CREATE TABLE {copy}.{table} (
 `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
 `fajta` VARCHAR(20) NOT NULL,
 `nev` VARCHAR(64) NOT NULL,
 `definicio` LONGTEXT NOT NULL,
 `sql_mode` VARCHAR(1024) NULL,
 `time_zone` VARCHAR(64) NULL,
 `character_set_client` VARCHAR(64) NULL,
 `collation_connection` VARCHAR(64) NULL,
 `definicio_bajtok` LONGBLOB NULL,
 `fiok` VARCHAR(128) NULL,
 `gep` VARCHAR(255) NULL,
 `jog` VARCHAR(64) NULL,
 `definer` VARCHAR(400) NULL,
 PRIMARY KEY (`id`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin)sql";
const std::string_view kKeepDefinition =
    R"sql(INSERT INTO {copy}.{table} (`fajta`, `nev`, `definicio`, `sql_mode`, `time_zone`, `character_set_client`,
 `collation_connection`, `definicio_bajtok`, `definer`)
VALUES ({kind}, {name}, {definition}, {sql_mode}, {time_zone}, {charset}, {collation}, {bytes}, {definer}))sql";
// The grants on a routine, which the server deletes with it: a row for each account and privilege, of the kind
// PROCEDURE GRANT or FUNCTION GRANT, the account in `fiok` and `gep`, the privilege as the server's privileges table
// names it in `jog`, and in `definicio` the statement that gives it, for a reader only: the restore makes its own.
const std::string_view kKeepGrant =
    R"sql(INSERT INTO {copy}.{table} (`fajta`, `nev`, `definicio`, `fiok`, `gep`, `jog`)
VALUES ({kind}, {name}, {definition}, {login}, {host}, {privilege}))sql";
const std::string_view kRoutineGrants = R"sql(SELECT User, Host, Proc_priv FROM mysql.procs_priv
WHERE Db = 'bolvexa' AND Routine_type = {kind} AND Routine_name = {name} ORDER BY 1, 2)sql";
// Whether the login may read those grants, asked before a drop changes anything where bolvexa has routines.
const std::string_view kRoutineCount =
    R"sql(SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = 'bolvexa')sql";
const std::string_view kRoutineGrantsReadable = R"sql(SELECT COUNT(*) FROM mysql.procs_priv WHERE Db = 'bolvexa')sql";
// The definer the server names for a kept object ({kind} as the drop's look gives it), kept beside its definition.
const std::string_view kDefinerOf = R"sql(SELECT DEFINER FROM information_schema.VIEWS
WHERE TABLE_SCHEMA = 'bolvexa' AND CAST(TABLE_NAME AS BINARY) = CAST({name} AS BINARY) AND {kind} = 'VIEW'
UNION ALL SELECT DEFINER FROM information_schema.ROUTINES
WHERE ROUTINE_SCHEMA = 'bolvexa' AND CAST(ROUTINE_NAME AS BINARY) = CAST({name} AS BINARY) AND ROUTINE_TYPE = {kind}
UNION ALL SELECT DEFINER FROM information_schema.EVENTS
WHERE EVENT_SCHEMA = 'bolvexa' AND CAST(EVENT_NAME AS BINARY) = CAST({name} AS BINARY) AND {kind} = 'EVENT')sql";
const std::string_view kKeptDatabaseKind = "DATABASE";
const std::string_view kShowCreateDatabase = R"sql(SHOW CREATE DATABASE `bolvexa`)sql";
// The character set in which SHOW CREATE gives a definition's text.
const std::string_view kSetResultsCharacterSet = R"sql(SET SESSION character_set_results = {charset})sql";
// The way back from a copy: what a copy holds, table by table, and the definitions a drop kept there, made again in
// the order in which they can refer to each other.
const std::string_view kTablesOfCopy = R"sql(SELECT TABLE_NAME, TABLE_TYPE, ENGINE, TABLE_ROWS
FROM information_schema.TABLES WHERE TABLE_SCHEMA = {name} ORDER BY 1)sql";
const std::string_view kKeptDefinitions = R"sql(SELECT fajta, nev, definicio FROM {copy}.{table}
ORDER BY FIELD(fajta, 'FUNCTION', 'PROCEDURE', 'VIEW', 'EVENT'), nev)sql";
// The definitions table of a copy made since the modes are kept with each definition.
const std::string_view kDefinitionsKeepModes = R"sql(SELECT COUNT(*) FROM information_schema.COLUMNS
WHERE TABLE_SCHEMA = {name} AND TABLE_NAME = {table_name} AND COLUMN_NAME = 'definicio_bajtok')sql";
const std::string_view kKeptDefinitionsWithModes = R"sql(SELECT fajta, nev, definicio, sql_mode, time_zone,
 character_set_client, collation_connection, definicio_bajtok FROM {copy}.{table}
WHERE fajta IN ('FUNCTION', 'PROCEDURE', 'VIEW', 'EVENT')
ORDER BY FIELD(fajta, 'FUNCTION', 'PROCEDURE', 'VIEW', 'EVENT'), nev)sql";
// Whether a copy keeps events, and whether the server shows (and so makes) events: one whose event scheduler is
// disabled refuses this look, as it refuses to make an event.
const std::string_view kKeptEvents = R"sql(SELECT COUNT(*) FROM {copy}.{table} WHERE fajta = 'EVENT')sql";
const std::string_view kEventsShown =
    R"sql(SELECT COUNT(*) FROM information_schema.EVENTS WHERE EVENT_SCHEMA = 'bolvexa')sql";
// The definitions table of a copy made since the grants on routines are kept beside their definitions, and those
// grants; each given again by a statement of the tool's own below, for a privilege it knows.
const std::string_view kDefinitionsKeepGrants = R"sql(SELECT COUNT(*) FROM information_schema.COLUMNS
WHERE TABLE_SCHEMA = {name} AND TABLE_NAME = {table_name} AND COLUMN_NAME = 'jog')sql";
const std::string_view kKeptGrants = R"sql(SELECT fajta, nev, fiok, gep, jog FROM {copy}.{table}
WHERE fajta IN ('PROCEDURE GRANT', 'FUNCTION GRANT') ORDER BY 1, 2, 3, 4, 5)sql";
const std::string_view kGrantExecuteOnProcedure =
    R"sql(GRANT EXECUTE ON PROCEDURE `bolvexa`.{table} TO {login}@{host})sql";
const std::string_view kGrantAlterRoutineOnProcedure =
    R"sql(GRANT ALTER ROUTINE ON PROCEDURE `bolvexa`.{table} TO {login}@{host})sql";
const std::string_view kGrantOptionOnProcedure =
    R"sql(GRANT USAGE ON PROCEDURE `bolvexa`.{table} TO {login}@{host} WITH GRANT OPTION)sql";
const std::string_view kGrantExecuteOnFunction =
    R"sql(GRANT EXECUTE ON FUNCTION `bolvexa`.{table} TO {login}@{host})sql";
const std::string_view kGrantAlterRoutineOnFunction =
    R"sql(GRANT ALTER ROUTINE ON FUNCTION `bolvexa`.{table} TO {login}@{host})sql";
const std::string_view kGrantOptionOnFunction =
    R"sql(GRANT USAGE ON FUNCTION `bolvexa`.{table} TO {login}@{host} WITH GRANT OPTION)sql";
// MariaDB makes an account that a GRANT names but that does not exist, without a password, unless the mode says no:
// a grant whose account is gone is refused instead (MySQL never makes one).
const std::string_view kGrantSession =
    R"sql(SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'NO_AUTO_CREATE_USER'))sql";
// The definer the server named for each definition, in a copy made since it is kept.
const std::string_view kDefinitionsKeepDefiners = R"sql(SELECT COUNT(*) FROM information_schema.COLUMNS
WHERE TABLE_SCHEMA = {name} AND TABLE_NAME = {table_name} AND COLUMN_NAME = 'definer')sql";
const std::string_view kKeptDefiners =
    R"sql(SELECT fajta, nev, definer FROM {copy}.{table} WHERE fajta IN ('FUNCTION', 'PROCEDURE', 'VIEW', 'EVENT'))sql";
// A kept definition's bytes as the server reads them in their own character set, given back in utf8mb4: its head is
// checked as the server will read it.
const std::string_view kBytesAsText = R"sql(SELECT CONVERT({bytes} USING {charset}))sql";
// What a definer may do beyond bolvexa: a global privilege other than USAGE (or the right to grant), a privilege on
// another database, its tables, columns or routines, a proxy, a role; and whether the server knows the account at
// all (0: no such account, or this login may not see it). {user} and {host} as the definer names them.
const std::string_view kDefinerRightsMariaDb = R"sql(SELECT
 (SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES WHERE GRANTEE = CONCAT('''', {user}, '''@''', {host}, '''')),
 (SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES WHERE GRANTEE = CONCAT('''', {user}, '''@''', {host}, '''')
   AND (PRIVILEGE_TYPE <> 'USAGE' OR IS_GRANTABLE <> 'NO'))
 + (SELECT COUNT(*) FROM information_schema.SCHEMA_PRIVILEGES
   WHERE GRANTEE = CONCAT('''', {user}, '''@''', {host}, '''') AND CAST(TABLE_SCHEMA AS BINARY) <> 'bolvexa')
 + (SELECT COUNT(*) FROM information_schema.TABLE_PRIVILEGES
   WHERE GRANTEE = CONCAT('''', {user}, '''@''', {host}, '''') AND CAST(TABLE_SCHEMA AS BINARY) <> 'bolvexa')
 + (SELECT COUNT(*) FROM information_schema.COLUMN_PRIVILEGES
   WHERE GRANTEE = CONCAT('''', {user}, '''@''', {host}, '''') AND CAST(TABLE_SCHEMA AS BINARY) <> 'bolvexa')
 + (SELECT COUNT(*) FROM mysql.procs_priv WHERE User = {user} AND Host = {host} AND CAST(Db AS BINARY) <> 'bolvexa')
 + (SELECT COUNT(*) FROM mysql.proxies_priv WHERE User = {user} AND Host = {host})
 + (SELECT COUNT(*) FROM mysql.roles_mapping WHERE User = {user} AND Host = {host}))sql";
const std::string_view kDefinerRightsMySql = R"sql(SELECT
 (SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES WHERE GRANTEE = CONCAT('''', {user}, '''@''', {host}, '''')),
 (SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES WHERE GRANTEE = CONCAT('''', {user}, '''@''', {host}, '''')
   AND (PRIVILEGE_TYPE <> 'USAGE' OR IS_GRANTABLE <> 'NO'))
 + (SELECT COUNT(*) FROM information_schema.SCHEMA_PRIVILEGES
   WHERE GRANTEE = CONCAT('''', {user}, '''@''', {host}, '''') AND CAST(TABLE_SCHEMA AS BINARY) <> 'bolvexa')
 + (SELECT COUNT(*) FROM information_schema.TABLE_PRIVILEGES
   WHERE GRANTEE = CONCAT('''', {user}, '''@''', {host}, '''') AND CAST(TABLE_SCHEMA AS BINARY) <> 'bolvexa')
 + (SELECT COUNT(*) FROM information_schema.COLUMN_PRIVILEGES
   WHERE GRANTEE = CONCAT('''', {user}, '''@''', {host}, '''') AND CAST(TABLE_SCHEMA AS BINARY) <> 'bolvexa')
 + (SELECT COUNT(*) FROM mysql.procs_priv WHERE User = {user} AND Host = {host} AND CAST(Db AS BINARY) <> 'bolvexa')
 + (SELECT COUNT(*) FROM mysql.proxies_priv WHERE User = {user} AND Host = {host})
 + (SELECT COUNT(*) FROM mysql.role_edges WHERE TO_USER = {user} AND TO_HOST = {host})
 + (SELECT COUNT(*) FROM mysql.global_grants WHERE USER = {user} AND HOST = {host}))sql";
const std::string_view kKeptDatabaseDefaults =
    R"sql(SELECT character_set_client, collation_connection FROM {copy}.{table} WHERE fajta = 'DATABASE')sql";
// bolvexa made again by the restore with the defaults a drop kept.
const std::string_view kCreateDatabaseWithDefaults =
    R"sql(CREATE DATABASE /*!32312 IF NOT EXISTS*/ `bolvexa` DEFAULT CHARACTER SET {charset} COLLATE {collation})sql";
// The restore's session while it makes a kept definition again, and its own modes, read before, afterwards.
const std::string_view kDefinitionSession = R"sql(SELECT @@SESSION.sql_mode, @@SESSION.time_zone,
 @@SESSION.character_set_client, @@SESSION.collation_connection)sql";
const std::string_view kSetDefinitionSession = R"sql(SET SESSION sql_mode = {sql_mode}, time_zone = {time_zone},
 character_set_client = {charset}, collation_connection = {collation})sql";
// Whether a table of a copy can be opened, before the restore's one RENAME TABLE: a table whose files are damaged or
// gone would make it refuse the whole move.
const std::string_view kOpenTable = R"sql(SELECT 1 FROM {copy}.{table} LIMIT 0)sql";
// The drop's look at what is left just before the database goes: every table, view, routine and event, by kind.
const std::string_view kObjectsLeft = R"sql(SELECT TABLE_TYPE, TABLE_NAME FROM information_schema.TABLES
WHERE TABLE_SCHEMA = 'bolvexa'
UNION ALL SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = 'bolvexa'
UNION ALL SELECT 'EVENT', EVENT_NAME FROM information_schema.EVENTS WHERE EVENT_SCHEMA = 'bolvexa'
ORDER BY 2, 1)sql";
// The largest statement the server takes from this session, in bytes: a move of many tables is one statement.
const std::string_view kLargestStatement = R"sql(SELECT @@SESSION.max_allowed_packet)sql";
// The names of a database that Windows-1250, the tool's connection, cannot hold and would read as question marks:
// the kind and the name in hexadecimal UTF-8, which reaches the tool whole. Events apart: a server with the event
// scheduler disabled refuses every look at them.
const std::string_view kNamesOutsideWindows1250 =
    R"sql(SELECT TABLE_TYPE, HEX(TABLE_NAME) FROM information_schema.TABLES
WHERE TABLE_SCHEMA = {name} AND HEX(CONVERT(CONVERT(TABLE_NAME USING cp1250) USING utf8mb3)) <> HEX(TABLE_NAME)
UNION ALL SELECT ROUTINE_TYPE, HEX(ROUTINE_NAME) FROM information_schema.ROUTINES
WHERE ROUTINE_SCHEMA = {name} AND HEX(CONVERT(CONVERT(ROUTINE_NAME USING cp1250) USING utf8mb3)) <> HEX(ROUTINE_NAME)
ORDER BY 2, 1)sql";
const std::string_view kEventNamesOutsideWindows1250 = R"sql(SELECT 'EVENT', HEX(EVENT_NAME)
FROM information_schema.EVENTS
WHERE EVENT_SCHEMA = {name} AND HEX(CONVERT(CONVERT(EVENT_NAME USING cp1250) USING utf8mb3)) <> HEX(EVENT_NAME)
ORDER BY 2)sql";
// Which table another session holds, tried on a short connection of its own with lock requests that never wait, and
// the session's lock wait while a statement on the office's tables is tried with short waits, and after.
const std::string_view kShortLockWait = R"sql(SET SESSION lock_wait_timeout = 1)sql";
const std::string_view kRunLockWait = R"sql(SET SESSION lock_wait_timeout = {seconds})sql";
const std::string_view kTryTable = R"sql(LOCK TABLES `bolvexa`.{table} WRITE NOWAIT)sql";
const std::string_view kUnlockTables = R"sql(UNLOCK TABLES)sql";
// MySQL has no NOWAIT: its lock request waits the session's lock wait, at least a second there.
const std::string_view kTryTableWaiting = R"sql(LOCK TABLES `bolvexa`.{table} WRITE)sql";
// MariaDB's lock requests on routines fail at once where they would wait.
const std::string_view kNoLockWait = R"sql(SET SESSION lock_wait_timeout = 0)sql";
// Whether another session uses a procedure or function of bolvexa (runs it, or called it in a transaction still
// open): making one under its name takes the lock its drop would wait for, and then fails, since the routine exists,
// with nothing changed. Where the routine is gone meanwhile the statement makes it, and the look drops it again at
// once (kDropKeptProcedure, kDropKeptFunction). The characteristics keep a server that writes a binary log from
// refusing the function before it looks for the lock.
const std::string_view kTryProcedure = R"sql(CREATE PROCEDURE `bolvexa`.{table}() BEGIN END)sql";
const std::string_view kTryFunction =
    R"sql(CREATE FUNCTION `bolvexa`.{table}() RETURNS INT DETERMINISTIC NO SQL RETURN 0)sql";

// The account statements where the server judges passwords with a validation plugin: the plugin cannot judge a hash,
// and refuses an account made without a password, so the password goes as a literal, in CREATE USER too.
const std::string_view kPasswordValidation = R"sql(SELECT PLUGIN_NAME FROM information_schema.PLUGINS
WHERE PLUGIN_TYPE = 'PASSWORD VALIDATION' AND PLUGIN_STATUS = 'ACTIVE')sql";
const std::string_view kCreateAccountWithPassword =
    R"sql(CREATE USER IF NOT EXISTS `bolvexa`@`localhost` IDENTIFIED BY {password})sql";
const std::string_view kSetAccountPasswordLiteral = R"sql(ALTER USER `bolvexa`@`localhost` IDENTIFIED BY {password}
 REQUIRE NONE
 WITH MAX_QUERIES_PER_HOUR 0 MAX_UPDATES_PER_HOUR 0 MAX_CONNECTIONS_PER_HOUR 0 MAX_USER_CONNECTIONS 0
 ACCOUNT UNLOCK
 PASSWORD EXPIRE NEVER)sql";
// Whether the account's password expires: its own lifetime (-1: the server's default_password_lifetime, 0: never,
// else days), the server's default, and 1 where it has expired already (marked expired, or its lifetime has passed
// since it was last set). MariaDB keeps it in mysql.global_priv (a last change of 0 marks it expired).
const std::string_view kAccountPasswordLifetime = R"sql(SELECT lifetime, @@GLOBAL.default_password_lifetime,
 changed = 0 OR (days > 0 AND changed + days * 86400 <= UNIX_TIMESTAMP())
FROM (SELECT lifetime, IF(lifetime = -1, @@GLOBAL.default_password_lifetime, lifetime) AS days, changed
 FROM (SELECT IFNULL(JSON_VALUE(Priv, '$.password_lifetime'), -1) AS lifetime,
  IFNULL(JSON_VALUE(Priv, '$.password_last_changed'), 1) AS changed
  FROM mysql.global_priv WHERE User = 'bolvexa' AND Host = 'localhost') AS account) AS account)sql";
// The same on MySQL, from mysql.user (a lifetime of NULL: the server's default).
const std::string_view kMySqlAccountPasswordLifetime = R"sql(SELECT lifetime, @@GLOBAL.default_password_lifetime,
 expired = 'Y' OR (days > 0 AND changed + INTERVAL days DAY <= NOW())
FROM (SELECT IFNULL(password_lifetime, -1) AS lifetime, password_expired AS expired,
 IFNULL(password_lifetime, @@GLOBAL.default_password_lifetime) AS days, password_last_changed AS changed
 FROM mysql.user WHERE User = 'bolvexa' AND Host = 'localhost') AS account)sql";
// A refused statement's reasons, which a validation plugin gives only as warnings.
const std::string_view kWarnings = R"sql(SHOW WARNINGS)sql";

// The closing check of a create run, as the account itself on a connection of its own: who the server took the
// login for, and the privileges it holds.
const std::string_view kAccountIdentity = R"sql(SELECT CURRENT_USER())sql";
const std::string_view kAccountGrants = R"sql(SHOW GRANTS)sql";

// The session holding the run lock, for naming it when a run cannot take the lock.
const std::string_view kRunLockHolder =
    R"sql(SELECT ID, USER, HOST, COMMAND, TIME, INFO FROM information_schema.PROCESSLIST
WHERE ID = IS_USED_LOCK('bolvexa-create'))sql";

// The watch over a statement that takes long, on a short connection of its own: what the run's session waits for,
// and the end of its statement where it waits for a backup lock, which account statements wait for without bound.
// {session} stands for the run's session id.
const std::string_view kSessionState = R"sql(SELECT STATE FROM information_schema.PROCESSLIST WHERE ID = {session})sql";
const std::string_view kStopStatement = R"sql(KILL QUERY {session})sql";

// What kind of server the run is about to change, read before anything changes: a read-only server, a replica or
// a Galera node whose MyISAM rows would not reach the other nodes is refused. Servers without one of the settings
// (MySQL has no wsrep_*) simply leave its row out.
const std::string_view kServerRole = R"sql(SHOW GLOBAL VARIABLES
WHERE Variable_name IN ('read_only', 'wsrep_on', 'wsrep_mode', 'wsrep_replicate_myisam',
 'group_replication_group_name'))sql";
// MariaDB names every replication source of a replica; MySQL knows only the one.
const std::string_view kReplicaSources = R"sql(SHOW ALL SLAVES STATUS)sql";
const std::string_view kReplicaSource = R"sql(SHOW SLAVE STATUS)sql";
// MySQL 8.4 and later know only this spelling; its rows name the source where SHOW SLAVE STATUS's do.
const std::string_view kMySqlReplicaSource = R"sql(SHOW REPLICA STATUS)sql";
// Whether the server is a member of a MySQL Group Replication group: its own row in the group's member list, which
// only a running group_replication plugin fills with a state other than OFFLINE. A group takes no MyISAM table.
const std::string_view kMySqlGroupMember = R"sql(SELECT MEMBER_STATE FROM performance_schema.replication_group_members
WHERE MEMBER_ID = @@GLOBAL.server_uuid AND MEMBER_STATE IN ('ONLINE', 'RECOVERING', 'UNREACHABLE'))sql";
// The tables, views, procedures and functions of bolvexa on which another session holds a metadata lock (an open
// transaction that read them or called them, LOCK TABLES, a running statement): read from the performance schema,
// without taking or waiting for any lock. It shows them only where the performance schema is on and its metadata-lock
// instrument enabled (kMySqlMetadataLocksShown); otherwise it lists nothing, and PS_CURRENT_THREAD_ID() fails.
const std::string_view kMySqlHeldObjects =
    R"sql(SELECT DISTINCT OBJECT_TYPE, OBJECT_NAME FROM performance_schema.metadata_locks
WHERE OBJECT_TYPE IN ('TABLE', 'PROCEDURE', 'FUNCTION') AND OBJECT_SCHEMA = 'bolvexa' AND LOCK_STATUS = 'GRANTED'
AND OWNER_THREAD_ID <> PS_CURRENT_THREAD_ID())sql";
// 1 where the performance schema shows metadata locks: it is on (performance_schema = ON, which only a start of the
// server sets) and its instrument for them is enabled (an option of the server, or set at run time).
const std::string_view kMySqlMetadataLocksShown = R"sql(SELECT @@GLOBAL.performance_schema AND EXISTS
(SELECT 1 FROM performance_schema.setup_instruments WHERE NAME = 'wait/lock/metadata/sql/mdl' AND ENABLED = 'YES'))sql";
// MySQL's password policy: the validate_password component (validate_password.length, ...) or the older plugin of
// the same name (validate_password_length, ...); a server without either has none of these settings.
const std::string_view kMySqlPasswordPolicy = R"sql(SHOW GLOBAL VARIABLES LIKE 'validate_password%')sql";
// How MySQL would take the account's password: the digest rounds and the storage format of caching_sha2_password
// (a server without either setting digests CRYPT5 with 5000 rounds), the plugin authentication_policy asks for, and
// whether the general log takes statements as they arrive (log_raw), a literal password with them.
const std::string_view kMySqlPasswordSettings = R"sql(SHOW GLOBAL VARIABLES WHERE Variable_name IN
 ('caching_sha2_password_digest_rounds', 'caching_sha2_password_storage_format', 'authentication_policy',
 'general_log', 'log_raw', 'log_output'))sql";

const std::string_view kOtherSessions =
    R"sql(SELECT ID, USER, HOST, COMMAND, INFO FROM information_schema.PROCESSLIST
WHERE ID <> CONNECTION_ID() AND COMMAND NOT IN ('Daemon', 'Binlog Dump') ORDER BY ID)sql";
const std::string_view kSessionWait =
    R"sql(SELECT STATE, INFO FROM information_schema.PROCESSLIST WHERE ID = {session})sql";

// The check of an installation, in the database it checks (bolvexa, or the database a create run built in): the
// expectation of each table is made as a temporary table of the session from the table's own statement texts, and
// compared with the table as the server describes it.
const std::string_view kShowCreateTable = R"sql(SHOW CREATE TABLE {table})sql";
const std::string_view kDefaultCollationOf =
    R"sql(SELECT DEFAULT_COLLATE_NAME FROM information_schema.CHARACTER_SETS WHERE CHARACTER_SET_NAME = {charset})sql";
const std::string_view kStoredTableFacts = R"sql(SELECT ENGINE, TABLE_COLLATION FROM information_schema.TABLES
WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = {name})sql";
const std::string_view kFullColumns = R"sql(SHOW FULL COLUMNS FROM {table})sql";
const std::string_view kIndexes = R"sql(SHOW INDEX FROM {table})sql";
const std::string_view kColumnNames = R"sql(SHOW COLUMNS FROM {table})sql";
const std::string_view kRowCount = R"sql(SELECT COUNT(*) FROM {table})sql";
const std::string_view kRowCountUpTo = R"sql(SELECT COUNT(*) FROM (SELECT 1 FROM {table} LIMIT {limit}) AS `first`)sql";
const std::string_view kExpectedRows = R"sql(SELECT * FROM {expected} ORDER BY {key})sql";
const std::string_view kRowsOfExpectedKeys =
    R"sql(SELECT * FROM {table} WHERE {key} IN (SELECT {key} FROM {expected}))sql";
const std::string_view kDropExpectation = R"sql(DROP TEMPORARY TABLE IF EXISTS {table})sql";
const std::string_view kFullTables = R"sql(SHOW FULL TABLES)sql";
const std::string_view kCurrentDatabaseDefaults = R"sql(SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME
FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = DATABASE())sql";
const std::string_view kTriggersHere = R"sql(SELECT CONCAT(TRIGGER_NAME, ' on ', EVENT_OBJECT_TABLE)
FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() ORDER BY 1)sql";
const std::string_view kRoutinesHere = R"sql(SELECT CONCAT(ROUTINE_TYPE, ' ', ROUTINE_NAME)
FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() ORDER BY 1)sql";
const std::string_view kEventsHere =
    R"sql(SELECT EVENT_NAME FROM information_schema.EVENTS WHERE EVENT_SCHEMA = DATABASE() ORDER BY 1)sql";

// ---------------------------------------------------------------------------------------------------------------
// The twelve tables and their demo rows.
// ---------------------------------------------------------------------------------------------------------------

namespace {

// Suppliers (`szallito`); starts with the demo company "Demo Kft".
constexpr std::string_view kSzallito = R"sql( CREATE TABLE /*!32312 IF NOT EXISTS*/ `szallito`(
 `zID` INT(10) UNSIGNED NOT NULL AUTO_INCREMENT ,                 
  `zKod`        VARCHAR(5)   collate latin2_hungarian_ci default "",
  `zSzam`       VARCHAR(15)  collate latin2_hungarian_ci default "",
  `zNev1`       VARCHAR(75)  collate latin2_hungarian_ci default "",
  `zNev2`       VARCHAR(75)  collate latin2_hungarian_ci default "",
  `zIrszam`     VARCHAR(4)   collate latin2_hungarian_ci default "",
  `zHely`       VARCHAR(45)  collate latin2_hungarian_ci default "",
  `zUtca`       VARCHAR(45)  collate latin2_hungarian_ci default "",
  `zAdo`        VARCHAR(13)  collate latin2_hungarian_ci default "",
  `zKado`       VARCHAR(13)  collate latin2_hungarian_ci default "",
  `zBanknev`    VARCHAR(45)  collate latin2_hungarian_ci default "",
  `zBankszla`   VARCHAR(30)  collate latin2_hungarian_ci default "",
  `zBanknev2`   VARCHAR(45)  collate latin2_hungarian_ci default "",
  `zBankszla2`  VARCHAR(30)  collate latin2_hungarian_ci default "",
  `zIBAN`       VARCHAR(36)  collate latin2_hungarian_ci default "",
  `zSwift`      VARCHAR(30)  collate latin2_hungarian_ci default "",
  `zThely`      VARCHAR(45)  collate latin2_hungarian_ci default "",
  `zEmail`      VARCHAR(30)  collate latin2_hungarian_ci default "",
  `zTel`        VARCHAR(15)  collate latin2_hungarian_ci default "",
  `zFax`        VARCHAR(15)  collate latin2_hungarian_ci default "",
  `zKiallito`   VARCHAR(45)  collate latin2_hungarian_ci default "",
  `zSzeria`     VARCHAR(45)  collate latin2_hungarian_ci default "",
  `zVerzio`     VARCHAR(45)  collate latin2_hungarian_ci default "",
  `zaFelhaszn`  VARCHAR(1)   collate latin2_hungarian_ci default "",
  `zMemoSzall`  BLOB,
  PRIMARY KEY  (`zID`)                                            
) ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql";

constexpr std::string_view kSzallitoSeed =
    R"sql(INSERT INTO `szallito` (`zID`, `zKod`,  `zNev1`,    `zHely`,      `zUtca`,      `zIrszam`, `zAdo`,          `zTel`) VALUES
                       (1,     "10000", "Demo Kft", "Példafalva", "Fö u. 100.", "7349",    "12345678-1-23", "06 30 00 00 000");)sql";

// Customers (`vevo`); starts with the demo company as its one customer. Its numeric defaults are written
// with a small `default`.
constexpr std::string_view kVevo = R"sql(  CREATE TABLE /*!32312 IF NOT EXISTS*/ `vevo` (                  
  `vID`       INT(10)      UNSIGNED NOT NULL AUTO_INCREMENT ,     
  `vKod`        VARCHAR(5)    collate latin2_hungarian_ci default "",
  `vSzam`       VARCHAR(15)   collate latin2_hungarian_ci default "",
  `vNeve`       VARCHAR(75)   collate latin2_hungarian_ci default "",
  `vIrszam`     VARCHAR(20)   collate latin2_hungarian_ci default "",
  `vHely`       VARCHAR(45)   collate latin2_hungarian_ci default "",
  `vUtca`       VARCHAR(45)   collate latin2_hungarian_ci default "",
  `vAdo`        VARCHAR(13)   collate latin2_hungarian_ci default "",
  `vKado`       VARCHAR(13)   collate latin2_hungarian_ci default "",
  `vBanknev`    VARCHAR(45)   collate latin2_hungarian_ci default "",
  `vBankszla`   VARCHAR(30)   collate latin2_hungarian_ci default "",
  `vIBAN`       VARCHAR(36)   collate latin2_hungarian_ci default "",
  `vSwift`      VARCHAR(30)   collate latin2_hungarian_ci default "",
  `vUzen`       VARCHAR(200)  collate latin2_hungarian_ci default "",
  `vKamat`      DOUBLE(10,2)  default "0.00",
  `vFhat`       INT(3)        default "0",
  `vFizmod`     VARCHAR(30)   collate latin2_hungarian_ci default "",
  `vEnged`      DOUBLE(10,2)  default "0.00",
  `vPnem`       VARCHAR(5)    collate latin2_hungarian_ci default "",
  `vFordado`    CHAR(1)       collate latin2_hungarian_ci default "",
  `vSzcim`      VARCHAR(100)  collate latin2_hungarian_ci default "",
  `vEmail`      VARCHAR(30)   collate latin2_hungarian_ci default "",
  `vTel`        VARCHAR(15)   collate latin2_hungarian_ci default "",
  `vaFelhaszn`  VARCHAR(1)    collate latin2_hungarian_ci default "",
  `vMasolva`    VARCHAR(5)    collate latin2_hungarian_ci default "",
  `vMemoVevo`   BLOB,
  PRIMARY KEY  (`vID`)
) ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql";

constexpr std::string_view kVevoSeed =
    R"sql(INSERT INTO `vevo` (`vID`, `vKod`, `vNeve`,    `vHely`,      `vUtca`,      `vIrszam`, `vAdo`,          `vKamat`, `vFhat`, `vFizmod`,  `vPnem`) VALUES
                   (1,     "1000", "Demo Kft", "Példafalva", "Fö u. 100.", "7349",    "12345678-1-23", "0",      "8",     "átutalás", "HUF");)sql";

// Document-number series (`sorszam`), one row per series; starts with the series "1" and "2".
constexpr std::string_view kSorszam = R"sql( CREATE TABLE /*!32312 IF NOT EXISTS*/ `sorszam` (               
  `aID`        INT(10)      UNSIGNED NOT NULL AUTO_INCREMENT ,
  `aKod`       VARCHAR(9)   collate latin2_hungarian_ci default "",
  `aBszam`     VARCHAR(9)   collate latin2_hungarian_ci default "",
  `aSzeria`    VARCHAR(45)  collate latin2_hungarian_ci default "",
  `aVer`       VARCHAR(45)  collate latin2_hungarian_ci default "",
  `aFelhaszn`  VARCHAR(1)   collate latin2_hungarian_ci default "",
  PRIMARY KEY  (`aID`)
) ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql";

constexpr std::string_view kSorszamSeed =
    R"sql(INSERT INTO `sorszam` (`aID`, `aKod`, `aBszam`,   `aSzeria`, `aVer`) VALUES
                      (1,     "1",    "20100000", "",        ""),
                      (2,     "2",    "10000000", "",        "");)sql";

// Articles (`cikk`); starts with one demo article.
constexpr std::string_view kCikk = R"sql( CREATE TABLE /*!32312 IF NOT EXISTS*/ `cikk` (                 
  `cID`         INT(10)       UNSIGNED NOT NULL AUTO_INCREMENT ,
  `cKod`        VARCHAR(5)    collate latin2_hungarian_ci default "",
  `cSzam`       VARCHAR(15)   collate latin2_hungarian_ci default "",
  `cMegn`       VARCHAR(75)   collate latin2_hungarian_ci default "",
  `cVtsz`       VARCHAR(10)   collate latin2_hungarian_ci default "",
  `cMe`         VARCHAR(10)   collate latin2_hungarian_ci default "",
  `cEar`        DOUBLE(12,3)  DEFAULT "0.000",
  `cPnem`       VARCHAR(10)   collate latin2_hungarian_ci default "",
  `cAfakod`     VARCHAR(5)    collate latin2_hungarian_ci default "",
  `cAfanev`     VARCHAR(20)   collate latin2_hungarian_ci default "",
  `cAfa`        INT(10)       DEFAULT "0",
  `cGolaj`      DOUBLE(10,2)  DEFAULT "0.00",
  `caFelhaszn`  VARCHAR(1)    collate latin2_hungarian_ci default "",
  PRIMARY KEY  (`cID`)
) ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql";

constexpr std::string_view kCikkSeed =
    R"sql(INSERT INTO `cikk` (`cID`, `cKod`,  `cSzam`, `cMegn`,     `cVtsz`, `cMe`, `cEar`, `cPnem`, `cAfa`) VALUES
                   (1,     "10000", "10000", "elsö cikk", "vtsz",  "db",  "1",    "HUF",   "25");)sql";

// Invoice lines (`szlasor`); starts empty.
constexpr std::string_view kSzlasor = R"sql(  CREATE TABLE /*!32312 IF NOT EXISTS*/ `szlasor` (                
  `sID`         INT(10)       UNSIGNED NOT NULL AUTO_INCREMENT ,
  `sBszam`      VARCHAR(9)    collate latin2_hungarian_ci default "",
  `scKod`       VARCHAR(5)    collate latin2_hungarian_ci default "",
  `scSzam`      VARCHAR(15)   collate latin2_hungarian_ci default "",
  `sMegn`       VARCHAR(75)   collate latin2_hungarian_ci default "",
  `sVtsz`       VARCHAR(10)   collate latin2_hungarian_ci default "",
  `sMenny`      DOUBLE        NULL DEFAULT "0.000",
  `sMe`         VARCHAR(10)   collate latin2_hungarian_ci default "",
  `sEar`        DOUBLE        NULL DEFAULT "0.00",
  `sPnem`       VARCHAR(10)   collate latin2_hungarian_ci default "",
  `skAfakod`    VARCHAR(5)    collate latin2_hungarian_ci default "",
  `sAfanev`     VARCHAR(20)   collate latin2_hungarian_ci default "",
  `sAfa`        INT(10)       DEFAULT "0",
  `sAlap`       DOUBLE(12,2)  DEFAULT "0.00",
  `sAdo`        DOUBLE(12,2)  DEFAULT "0.00",
  `sGolaj`      DOUBLE(12,2)  DEFAULT "0.00",
  `saFelhaszn`  VARCHAR(1)    collate latin2_hungarian_ci default "",
  `sMemo`       BLOB,
  PRIMARY KEY  (`sID`)
) ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql";

// Invoice headers (`szlafej`); starts empty.
constexpr std::string_view kSzlafej = R"sql( CREATE TABLE /*!32312 IF NOT EXISTS*/ `szlafej` (                 
  `fID`         INT(10)       UNSIGNED NOT NULL AUTO_INCREMENT ,
  `fBszam`      VARCHAR(9)    collate latin2_hungarian_ci default "",
  `fTkelt`      DATE          DEFAULT "2010-01-01",
  `fRkelt`      DATE          DEFAULT "2010-01-01",
  `fFkelt`      DATE          DEFAULT "2010-01-01",
  `fFizmod`     VARCHAR(30)   collate latin2_hungarian_ci default "",
  `fMegj`       VARCHAR(100)  collate latin2_hungarian_ci default "",
  `fSzerz`      VARCHAR(20)   collate latin2_hungarian_ci default "",
  `fPrn`        CHAR(1)       collate latin2_hungarian_ci default "",
  `fKerek`      DOUBLE(12,2)  DEFAULT "0.00",
  `fArfoly`     DOUBLE(12,2)  DEFAULT "0.00",
  `fPnem`       VARCHAR(10)   collate latin2_hungarian_ci default "",
  `fnSor`       VARCHAR(5)    collate latin2_hungarian_ci default "",
  `fmKod`       VARCHAR(5)    collate latin2_hungarian_ci default "",
  `fzKod`       VARCHAR(5)    collate latin2_hungarian_ci default "",
  `fzSzam`      VARCHAR(15)   collate latin2_hungarian_ci default "",
  `fvKod`       VARCHAR(5)    collate latin2_hungarian_ci default "",
  `fvSzam`      VARCHAR(15)   collate latin2_hungarian_ci default "",
  `flBszam`     VARCHAR(9)    collate latin2_hungarian_ci default "",
  `faFelhaszn`  VARCHAR(1)    collate latin2_hungarian_ci default "",
  `fmemo`       BLOB,
  `fMemoSzall`  BLOB,
  `fMemoVevo`   BLOB,
  PRIMARY KEY  (`fID`)
) ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql";

// VAT rates (`afa`), with a signed identifier; starts with the rates "25%" and "AM".
constexpr std::string_view kAfa = R"sql( CREATE TABLE /*!32312 IF NOT EXISTS*/ `afa` (                     
  `kID`         INT(10)      NOT NULL AUTO_INCREMENT ,
  `kAfakod`     VARCHAR(5)   collate latin2_hungarian_ci default "",
  `kAfanev`     VARCHAR(20)  collate latin2_hungarian_ci default "",
  `kAfa`        INT(10)      DEFAULT "0",
  `kaFelhaszn`  VARCHAR(1)   collate latin2_hungarian_ci default "",
  PRIMARY KEY  (`kID`)
) ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql";

constexpr std::string_view kAfaSeed = R"sql(INSERT INTO `afa` (`kID`, `kAfakod`, `kAfanev`, `kAfa`) VALUES
                  (1,     "10000",   "25%",     "25"),
                  (2,     "10001",   "AM",      "0");)sql";

// Label sets (`mezonev`): the texts printed on invoices and delivery notes, one row per language or language
// pair, with a signed identifier; starts with the Hungarian, Hungarian-English and Hungarian-German sets. The insert
// names the code column `mKod`, which the server takes as `mkod`: column names are compared without regard to case.
constexpr std::string_view kMezonev = R"sql( CREATE TABLE /*!32312 IF NOT EXISTS*/ `mezonev` (                      
  `mID`             INT(10)      NOT NULL AUTO_INCREMENT ,
  `mkod`            VARCHAR(5)   collate latin2_hungarian_ci default "",
  `mtipus`          VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mnyelv`          VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mmegnev`         VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mSzamla`         VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mSzlevel`        VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mMasolatipld`    VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mEredeti`        VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mMasolat`        VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mpeldany`        VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mSzallito`       VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mVevo`           VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mFizmod`         VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mTkelt`          VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mRkelt`          VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mFkelt`          VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mBszam`          VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mMegj`           VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mSzerz`          VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mMegn`           VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mVtsz`           VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mMe`             VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mMenny`          VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mEar`            VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mNetto`          VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mAfaszaz`        VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mAfa`            VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mBrutto`         VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mPnem`           VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mOsszesen`       VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mFizetendo`      VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mAzaz`           VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mAdoosszesites`  VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mAlap`           VARCHAR(45)  collate latin2_hungarian_ci default "",
  `mAdo`            VARCHAR(45)  collate latin2_hungarian_ci default "",
  PRIMARY KEY  (`mID`)
) ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql";

constexpr std::string_view kMezonevSeed =
    R"sql(INSERT INTO `mezonev` (`mID`, `mKod`,  `mtipus`, `mnyelv`,       `mmegnev`,       `mSzamla`,  `mSzlevel`,      `mMasolatipld`, `mEredeti`, `mMasolat`, `mpeldany`,
                       `mSzallito`, `mVevo`,     `mFizmod`,        `mTkelt`,           `mRkelt`,             `mFkelt`,           `mBszam`, `mMegj`,    `mSzerz`,   `mMegn`,       `mAdoosszesites`, `mAlap`,      `mAdo`,
                       `mVtsz`,           `mMe`,     `mMenny`,   `mEar`,          `mNetto`,     `mAfaszaz`, `mAfa`,       `mBrutto`,     `mPnem`,    `mOsszesen`,    `mFizetendo`,     `mAzaz`) VALUES 
                      (1,     "10002", "2",      "magyar",       "magyar",        " ",        " ",             " ",            " ",        " ",        " ",
                       " ",         " ",         " ",              " ",                " ",                  " ",                " ",      " ",        " ",        " ",           " ",              " ",          " ",
                       " ",               " ",       " ",        " ",             " ",          " ",        " ",          " ",           " ",        " ",            " ",              ""),
                      (2,     "10013", "3",      "magyar-angol", "magyar-angol1", "Invoice",  "Delivery Note", "Copy",         "Original", "?",        "issue",
                       "Supplier",  "Custumers", "Payment method", "Fulfillment date", "Date of invoice",    "Payment due date", "ID",     "Remarks",  "Contract", "Description", "",               "Net price",  "VAT",
                       "Tariff number",   "Unit",    "Quantity", "Unit price",    "Net price",  "VAT",      "VAT price",  "Gross price", "Currency", "Total",        "Invoice amount", "i.e."),
                      (3,     "10023", "3",      "magyar-nemet", "magyar-nemet1", "Rechnung", "Lieferschein",  "Kopie",        "Original", "?",        "expl.",
                       "Lieferant", "Kaufer",    "Zahlungsart",    "Erfüllungsdatum",  "Ausfertigungsdatum", "Zalungstermin",    "Nummer", "Vermerke", "Auftrag",  "Artikel",     "",               "Nettopreis", "Steuerwert",
                       "Zolltarifnummer", "Einheit", "Menge",    "Einheitspreis", "Nettopreis", "MwSt",     "Steuerwert", "Bruttopreis", "?",        "Gesamtbetrag", "Gesamtbetrag",   "d.h.");)sql";

// Delivery-note lines (`szlevsor`): the columns of the invoice lines, prefix `e`; starts empty.
constexpr std::string_view kSzlevsor = R"sql(  CREATE TABLE /*!32312 IF NOT EXISTS*/ `szlevsor` (                
  `eID`         INT(10)       UNSIGNED NOT NULL AUTO_INCREMENT ,
  `eBszam`      VARCHAR(9)    collate latin2_hungarian_ci default "",
  `ecKod`       VARCHAR(5)    collate latin2_hungarian_ci default "",
  `ecSzam`      VARCHAR(15)   collate latin2_hungarian_ci default "",
  `eMegn`       VARCHAR(75)   collate latin2_hungarian_ci default "",
  `eVtsz`       VARCHAR(10)   collate latin2_hungarian_ci default "",
  `eMenny`      DOUBLE        NULL DEFAULT "0.000",
  `eMe`         VARCHAR(10)   collate latin2_hungarian_ci default "",
  `eEar`        DOUBLE        NULL DEFAULT "0.00",
  `ePnem`       VARCHAR(10)   collate latin2_hungarian_ci default "",
  `ekAfakod`    VARCHAR(5)    collate latin2_hungarian_ci default "",
  `eAfanev`     VARCHAR(20)   collate latin2_hungarian_ci default "",
  `eAfa`        INT(10)       DEFAULT "0",
  `eAlap`       DOUBLE(12,2)  DEFAULT "0.00",
  `eAdo`        DOUBLE(12,2)  DEFAULT "0.00",
  `eGolaj`      DOUBLE(12,2)  DEFAULT "0.00",
  `eaFelhaszn`  VARCHAR(1)    collate latin2_hungarian_ci default "",
  `eMemo`       BLOB,
  PRIMARY KEY  (`eID`)
) ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql";

// Delivery-note headers (`szlevfej`): the columns of the invoice headers, prefix `l`, except that column 19 is
// the invoice number `lfBszam` where the invoice headers hold the delivery-note number `flBszam`; starts empty.
constexpr std::string_view kSzlevfej = R"sql( CREATE TABLE /*!32312 IF NOT EXISTS*/ `szlevfej` (                 
  `lID`         INT(10)       UNSIGNED NOT NULL AUTO_INCREMENT ,
  `lBszam`      VARCHAR(9)    collate latin2_hungarian_ci default "",
  `lTkelt`      DATE          DEFAULT "2010-01-01",
  `lRkelt`      DATE          DEFAULT "2010-01-01",
  `lFkelt`      DATE          DEFAULT "2010-01-01",
  `lFizmod`     VARCHAR(30)   collate latin2_hungarian_ci default "",
  `lMegj`       VARCHAR(100)  collate latin2_hungarian_ci default "",
  `lSzerz`      VARCHAR(20)   collate latin2_hungarian_ci default "",
  `lPrn`        CHAR(1)       collate latin2_hungarian_ci default "",
  `lKerek`      DOUBLE(12,2)  DEFAULT "0.00",
  `lArfoly`     DOUBLE(12,2)  DEFAULT "0.00",
  `lPnem`       VARCHAR(10)   collate latin2_hungarian_ci default "",
  `lnSor`       VARCHAR(5)    collate latin2_hungarian_ci default "",
  `lmKod`       VARCHAR(5)    collate latin2_hungarian_ci default "",
  `lzKod`       VARCHAR(5)    collate latin2_hungarian_ci default "",
  `lzSzam`      VARCHAR(15)   collate latin2_hungarian_ci default "",
  `lvKod`       VARCHAR(5)    collate latin2_hungarian_ci default "",
  `lvSzam`      VARCHAR(15)   collate latin2_hungarian_ci default "",
  `lfBszam`     VARCHAR(9)    collate latin2_hungarian_ci default "",
  `laFelhaszn`  VARCHAR(1)    collate latin2_hungarian_ci default "",
  `lmemo`       BLOB,
  `lMemoSzall`  BLOB,
  `lMemoVevo`   BLOB,
  PRIMARY KEY  (`lID`)
) ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql";

// Work lines (`munkasor`): the columns of the invoice lines, names included; starts empty.
constexpr std::string_view kMunkasor = R"sql(  CREATE TABLE /*!32312 IF NOT EXISTS*/ `munkasor` (                
  `sID`         INT(10)       UNSIGNED NOT NULL AUTO_INCREMENT ,
  `sBszam`      VARCHAR(9)    collate latin2_hungarian_ci default "",
  `scKod`       VARCHAR(5)    collate latin2_hungarian_ci default "",
  `scSzam`      VARCHAR(15)   collate latin2_hungarian_ci default "",
  `sMegn`       VARCHAR(75)   collate latin2_hungarian_ci default "",
  `sVtsz`       VARCHAR(10)   collate latin2_hungarian_ci default "",
  `sMenny`      DOUBLE        NULL DEFAULT "0.000",
  `sMe`         VARCHAR(10)   collate latin2_hungarian_ci default "",
  `sEar`        DOUBLE        NULL DEFAULT "0.00",
  `sPnem`       VARCHAR(10)   collate latin2_hungarian_ci default "",
  `skAfakod`    VARCHAR(5)    collate latin2_hungarian_ci default "",
  `sAfanev`     VARCHAR(20)   collate latin2_hungarian_ci default "",
  `sAfa`        INT(10)       DEFAULT "0",
  `sAlap`       DOUBLE(12,2)  DEFAULT "0.00",
  `sAdo`        DOUBLE(12,2)  DEFAULT "0.00",
  `sGolaj`      DOUBLE(12,2)  DEFAULT "0.00",
  `saFelhaszn`  VARCHAR(1)    collate latin2_hungarian_ci default "",
  `sMemo`       BLOB,
  PRIMARY KEY  (`sID`)
) ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql";

// Work headers (`munkafej`): the columns of the invoice headers, names included, except that column 19 is named
// `flBsszam`; starts empty.
constexpr std::string_view kMunkafej = R"sql( CREATE TABLE /*!32312 IF NOT EXISTS*/ `munkafej` (                 
  `fID`         INT(10)       UNSIGNED NOT NULL AUTO_INCREMENT ,
  `fBszam`      VARCHAR(9)    collate latin2_hungarian_ci default "",
  `fTkelt`      DATE          DEFAULT "2010-01-01",
  `fRkelt`      DATE          DEFAULT "2010-01-01",
  `fFkelt`      DATE          DEFAULT "2010-01-01",
  `fFizmod`     VARCHAR(30)   collate latin2_hungarian_ci default "",
  `fMegj`       VARCHAR(100)  collate latin2_hungarian_ci default "",
  `fSzerz`      VARCHAR(20)   collate latin2_hungarian_ci default "",
  `fPrn`        CHAR(1)       collate latin2_hungarian_ci default "",
  `fKerek`      DOUBLE(12,2)  DEFAULT "0.00",
  `fArfoly`     DOUBLE(12,2)  DEFAULT "0.00",
  `fPnem`       VARCHAR(10)   collate latin2_hungarian_ci default "",
  `fnSor`       VARCHAR(5)    collate latin2_hungarian_ci default "",
  `fmKod`       VARCHAR(5)    collate latin2_hungarian_ci default "",
  `fzKod`       VARCHAR(5)    collate latin2_hungarian_ci default "",
  `fzSzam`      VARCHAR(15)   collate latin2_hungarian_ci default "",
  `fvKod`       VARCHAR(5)    collate latin2_hungarian_ci default "",
  `fvSzam`      VARCHAR(15)   collate latin2_hungarian_ci default "",
  `flBsszam`    VARCHAR(9)    collate latin2_hungarian_ci default "",
  `faFelhaszn`  VARCHAR(1)    collate latin2_hungarian_ci default "",
  `fmemo`       BLOB,
  `fMemoSzall`  BLOB,
  `fMemoVevo`   BLOB,
  PRIMARY KEY  (`fID`)
) ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql";

constexpr std::string_view kNone;

// Constant-initialised, so that the catalogue is whole before any code of the program runs.
constexpr TableStep kTableSteps[] = {
    {1, "szallito", "Szállitó", "1.Szállitó tábla létrehozva ", kSzallito, kSzallitoSeed},
    {2, "vevo", "Vevö", "2.Vevö tábla létrehozva ", kVevo, kVevoSeed},
    {3, "sorszam", "Sorszám", "3. Sorszám tábla létrehozva ", kSorszam, kSorszamSeed},
    {4, "cikk", "Cikk", "4.Cikk tábla létrehozva ", kCikk, kCikkSeed},
    {5, "szlasor", "Számlasor", "5.Számlasor tábla létrehozva ", kSzlasor, kNone},
    {6, "szlafej", "Számlafej", "6.Számlafej tábla létrehozva ", kSzlafej, kNone},
    {7, "afa", "Áfa", "7. Áfa tábla létrehozva ", kAfa, kAfaSeed},
    {8, "mezonev", "Mezönév", "8. Mezönév tábla létrehozva ", kMezonev, kMezonevSeed},
    {9, "szlevsor", "Szállitólevélsor", "9.Szállitólevélsor tábla létrehozva ", kSzlevsor, kNone},
    {10, "szlevfej", "Szállitólevélfej", "10.Szállitólevélfej tábla létrehozva ", kSzlevfej, kNone},
    {11, "munkasor", "Munkasor", "11.Munkasor tábla létrehozva ", kMunkasor, kNone},
    {12, "munkafej", "Munkafej", "12.Munkafej tábla létrehozva ", kMunkafej, kNone},
};

} // namespace

std::span<const TableStep> tableSteps() {
    return kTableSteps;
}

} // namespace bolvexa::sql
