// Every kind of failure said in English, with its values, the sentence that bolvexa was not changed, and the notes on
// what was left where.

#include "provisioning/connection/error_text.h"

#include "provisioning/texts/sql_text.h"
#include "provisioning/texts/statement_texts.h"

namespace bolvexa {
namespace {

// Turns a DatabaseError into one English text by joining three parts in a fixed order: the kind's
// own text, the sentence that bolvexa was not changed, and a piece for each note. englishText
// drives this; kindText and noteText choose the wording by enum value and fill in the error's
// values through the small helpers, which see to singular, plural and empty lists. The parts are
// set end to end, so their punctuation has to fit: many kind texts end without a full stop, and
// what follows brings its own. Nothing here keeps state or asks the server.
std::string number(unsigned long long value) {
    return std::to_string(value);
}

// "the database X holds 2 tables (a, b)", as a new look after a lost connection says it.
std::string described(const std::optional<std::vector<std::string>>& tables, const std::string& database) {
    // A missing list means here that the database does not exist, whereas holding takes it to mean
    // that the look failed. The two must not be exchanged.
    if (!tables) {
        return "the database " + database + " does not exist";
    }
    if (tables->empty()) {
        return "the database " + database + " exists and holds no table";
    }
    // The noun follows the count: the one table a gives "the database X holds 1 table (a)".
    return "the database " + database + " holds " + number(tables->size()) +
           (tables->size() == 1 ? " table (" : " tables (") + joined(*tables) + ")";
}

// What a database left behind holds: "with no table", "with the tables a, b".
std::string holding(const std::optional<std::vector<std::string>>& tables) {
    // The missing list and the empty one have to stay apart: a database nobody could read may
    // still hold tables, and "with no table" would tell the person that it can go.
    if (!tables) {
        return "(what it holds could not be read)";
    }
    return tables->empty() ? std::string("with no table") : "with the tables " + joined(*tables);
}

// The files in bolvexa's folder that belong to no table, as the folder kinds name them.
std::string strayFiles(const std::vector<std::string>& files) {
    // Without names the sentence still has to read on, so it speaks of one unnamed file and gives
    // an example of what it may be.
    if (files.empty()) {
        return "a file that belongs to no table (such as the .BAK file a repair leaves)";
    }
    // Starts in lower case and ends without a full stop, since both folder texts set it in the
    // middle of a sentence, after "holds".
    return (files.size() == 1 ? "a file that belongs to no table: " : "files that belong to no table: ") +
           joined(files);
}

// The tables of a copy the restore could not open and left there, and the way on.
std::string tablesLeftText(const std::vector<std::string>& tables) {
    // The count is tested twice so that noun and verb agree: "the table a … it stays", "the tables
    // a, b … they stay". An empty list takes the plural. The error kind tablesNotMoved and the
    // note of the same name both use this text after "but for", so a change here shows in both.
    return (tables.size() == 1 ? "the table " : "the tables ") + joined(tables) +
           ", which the server cannot open (its files are damaged or missing): " +
           (tables.size() == 1 ? "it stays" : "they stay") +
           " in the copy. Repair it there (REPAIR TABLE), or drop it (DROP TABLE IF EXISTS) where nothing in it is "
           "worth keeping, then run bolvexa-create-cli restore again";
}

// Gives the line without indent or line end, so that sessionsPart can list it and the text for
// runLockHeld can set it inside a sentence.
std::string sessionLine(const SessionInfo& session) {
    std::string line = "session " + session.id + ": " + session.account + ", " + session.command;
    // A session that runs nothing gets no "running:" part: id 12 with the command Sleep gives
    // "session 12: user@localhost, Sleep".
    if (!session.running.empty()) {
        line += ", running: " + session.running;
    }
    return line;
}

std::string sessionsPart(const std::vector<SessionInfo>& sessions) {
    // Where no session is known the whole part is left out, heading included, and the caller's
    // advice follows directly.
    if (sessions.empty()) {
        return {};
    }
    std::string lines = "Other sessions on the server:\n";
    for (const auto& session : sessions) {
        // The last line ends in a newline too, so that the advice the callers put after the list
        // starts on a line of its own.
        lines += "  " + sessionLine(session) + "\n";
    }
    return lines;
}

// The wait's phase, in the run's words: where it stopped and what that means for what was sent.
std::string whatStopped(const DatabaseError& error) {
    // The seconds come from the constant, not from the error, whose number field holds the phase
    // of the run here.
    const std::string waited = " waited " + number(sql::kLockWaitSeconds) + " seconds for it and ";
    const bool unchanged = error.unchanged();
    // The phase travels as a plain number, so whoever raises tableInUse has to set it. Left at its
    // default 0 it reads as WaitPhase::statement and gets the general wording after the switch.
    switch (static_cast<WaitPhase>(error.values().number)) {
    case WaitPhase::closingCheck:
        // Each of these texts ends in a newline, with or without the sentence on bolvexa, because
        // the list of sessions or the closing advice follows and needs a new line.
        return "the check of the new tables" + waited +
               "stopped there, before they took the earlier installation's place." +
               (unchanged ? " Nothing of the database bolvexa was changed.\n" : "\n");
    case WaitPhase::check:
        // Says that nothing was changed whatever unchanged() holds, since this check by itself
        // changes nothing.
        return "the check of the installation" + waited + "stopped there; nothing was changed.\n";
    case WaitPhase::drop:
        return "the drop" + waited + "stopped there." + (unchanged ? " The database bolvexa was not changed.\n" : "\n");
    // Leaves the switch for the general wording below; a number outside the enum ends there as
    // well.
    case WaitPhase::statement:
        break;
    }
    return "the run" + waited + "stopped there." +
           (unchanged ? " Nothing of the database bolvexa was changed.\n" : "\n");
}

// Why a kept definition was not sent, or waits for the person's word.
std::string faultText(const DefinitionFinding& found) {
    // There is no default branch, so that a compiler can warn when a new fault has no text. The
    // empty return after the switch serves only a value outside the enum.
    switch (found.fault) {
    case DefinitionFault::notCreate:
        return "it is no CREATE statement";
    case DefinitionFault::otherKind:
        // The kind named is the one kept beside the definition, so the person reads what the text
        // should have made; what it makes instead is not said.
        return "it does not make a " + found.kind;
    case DefinitionFault::otherName:
        return "it makes an object of another name";
    case DefinitionFault::otherDatabase:
        return "it makes an object in another database";
    case DefinitionFault::unreadableHead:
        return "its head is not one the server writes";
    case DefinitionFault::definerChanged:
        // This fault and the two after it name the definer, since the person has to decide about
        // that account. For the other faults the definer is not read.
        return "definer " + found.definer + ", not the one the server named when the drop kept it";
    case DefinitionFault::definerRights:
        return "definer " + found.definer + ", who holds rights beyond the database bolvexa";
    case DefinitionFault::definerUnknown:
        return "definer " + found.definer + ", whose rights cannot be looked at";
    }
    return {};
}

std::string findings(const std::vector<DefinitionFinding>& found) {
    std::vector<std::string> items;
    for (const auto& definition : found) {
        // A view v with an unreadable head gives "VIEW v (its head is not one the server writes)".
        // The reason stands in brackets so that the pieces can be joined into one list.
        items.push_back(definition.kind + " " + definition.name + " (" + faultText(definition) + ")");
    }
    return joined(items);
}

// What a lock wait names: a table (or view), or a routine of the kind given.
std::string objectWord(const std::string& kind) {
    // Whatever is neither of the two routine kinds is called a table, the empty name included:
    // tableInUse and tableHeld give a kind only for a routine, and a view is called a table too.
    return kind == "PROCEDURE" ? "procedure" : kind == "FUNCTION" ? "function" : "table";
}

// The server's own tool that backs a database up: MySQL's is mysqldump, MariaDB's mariadb-dump.
std::string dumpTool(const ErrorValues& v) {
    // mySql is false unless the raiser sets it, so a kind whose text names the dump tool gets
    // MariaDB's name by default.
    return v.mySql ? "mysqldump" : "mariadb-dump";
}

std::string wayOnTooLarge(const ErrorValues& v) {
    // Ends without a full stop, as it closes the text for tooManyTables and englishText may add a
    // note that begins with one.
    return "Back up the database first (" + dumpTool(v) +
           " bolvexa > bolvexa.sql) and drop it without keeping its tables (bolvexa-create-cli drop "
           "--discard-records), or move the tables that are no longer needed out of bolvexa, then run again";
}

// The kind's own text, without what was left where.
std::string kindText(const DatabaseError& error) {
    const ErrorValues& v = error.values();
    switch (error.kind()) {
    case ErrorKind::serverRefused:
    case ErrorKind::accessDenied:
    case ErrorKind::noServerAnswered:
    case ErrorKind::connectionLost:
    case ErrorKind::noConnection:
    case ErrorKind::clientLibraryMissing:
        // These six kinds get the fixed wording alone, with no advice and no word on bolvexa;
        // englishText adds the sentence where unchanged is set.
        return fixedText(error);
    case ErrorKind::serverSilent:
        // The flag tells a connect from a statement, and number is the bound that ran out: 30
        // without the flag gives "did not answer the statement within 30 seconds". The text speaks
        // of the run but not of the state of bolvexa, so that sentence is left to englishText.
        return "The database server did not answer " + std::string(v.flag ? "the connection" : "the statement") +
               " within " + number(v.number) +
               " seconds: it is stopped, hangs or waits for something (disk space?). The run stopped here; nothing "
               "after this statement was sent. Client library: " +
               v.server;
    case ErrorKind::replicaServer:
        // A text that says "Nothing was changed" by itself, as this one and many below do, needs
        // its kind listed in saysUnchanged; otherwise englishText would say it a second time.
        return "The database server is a replica of " + joined(v.items) +
               ": a replica receives the database bolvexa from its primary through replication, and changes made on "
               "the replica itself stop that replication later. Nothing was changed; run " +
               v.name + " against the primary";
    case ErrorKind::readOnlyServer:
        return "The database server is read-only (read_only = ON) and names no primary it replicates from. Nothing "
               "was changed; run " +
               v.name +
               " against the server that takes the changes (the primary), or end the read-only state (SET GLOBAL "
               "read_only = OFF) where this server is meant to take them";
    case ErrorKind::galeraWithoutMyIsam:
        return "The database server is a node of a Galera cluster (wsrep_on = ON) whose " + v.name +
               " does not replicate MyISAM rows: the tables of bolvexa are MyISAM, so the other nodes would get the "
               "tables without their rows. Nothing was changed; add REPLICATE_MYISAM to wsrep_mode on every node (SET "
               "GLOBAL wsrep_mode = 'REPLICATE_MYISAM', and in the server's option files) and try again";
    case ErrorKind::groupReplicationMember:
        return "The database server is a member of the Group Replication group " + v.detail + " (" + v.table +
               "): a group takes no MyISAM tables, and the tables of bolvexa are MyISAM. Nothing was changed; run " +
               v.name + " against a server outside the group";
    case ErrorKind::checkMayNotMakeTables:
        return "The check cannot compare the tables of bolvexa: it makes each table as the create run makes it, as a "
               "temporary table in the database bolvexa, and the login " +
               v.name +
               " may not make temporary tables there (it lacks the privilege CREATE TEMPORARY TABLES on bolvexa.*). "
               "Nothing was changed; grant the login that privilege, or check as an administrator (the server said: " +
               v.server + ")";
    case ErrorKind::checkWouldWriteBinaryLog:
        // The privilege that lets a session switch its binary logging off has other names on each
        // server, so the flag (set for MySQL) picks the ones the person can really grant there.
        return "The check compares the tables with temporary tables of its own, and this server would write them into "
               "its binary log (binlog_format = " +
               v.detail + "), where a replica would take them for transactions of its own. The login " + v.name +
               " may not keep its session out of the binary log (SET SESSION sql_log_bin = 0 needs " +
               (v.flag ? "SYSTEM_VARIABLES_ADMIN or SESSION_VARIABLES_ADMIN" : "BINLOG ADMIN") +
               "), so the check was not made. Nothing was changed; check as an administrator, or grant the login "
               "that privilege (the server said: " +
               v.server + ")";
    case ErrorKind::loginMayNotGrant:
        return "The login " + (v.name.empty() ? std::string("the tool's login") : v.name) +
               " may not grant privileges to other accounts (it holds no GRANT OPTION), and the create run grants the "
               "account bolvexa@localhost every privilege. Nothing was changed; run it with an administrator's login "
               "that holds ALL PRIVILEGES ON *.* WITH GRANT OPTION (root, for example)";
    case ErrorKind::passwordTooLong:
        // Both figures are bytes, not characters: where a letter takes more than one byte, a
        // password can pass the limit with fewer letters than the limit's number.
        return "The password is " + number(v.number) + " bytes long, and MySQL takes passwords of at most " +
               number(v.limit) + " bytes (caching_sha2_password). Nothing was changed; choose a shorter password";
    case ErrorKind::passwordPolicy:
        // No separator is put between the colon and detail, so the server's reasons have to bring
        // their own line breaks. The newline after them sets the tool's advice apart.
        return "The server's password policy did not accept the password (" + joined(v.items) +
               "). The server's reasons:" + v.detail +
               "\nNothing was changed. Choose a password the policy accepts (a longer one, for example, with small "
               "and capital letters, a digit and a punctuation mark) and start the create run again";
    case ErrorKind::passwordFormUnavailable:
        return "The database server would store the account's password in a form the tool does not make (" + v.name +
               "): on MySQL the tool sets the password as its caching_sha2_password hash in the CRYPT5 form ($A$), so "
               "that the password itself never reaches the server's logs. Nothing was changed; let the server take "
               "that form (caching_sha2_password_storage_format = CRYPT5, an authentication_policy that allows "
               "caching_sha2_password), then run again";
    case ErrorKind::passwordWouldBeLogged:
        return "The server's password policy (" + joined(v.items) +
               ") must judge the password itself, so the password would go to the server as it was typed, and the "
               "server writes statements to its general log as they arrive (" +
               v.name +
               "): the password would stand in the log in the clear. Nothing was changed; turn the raw log off (SET "
               "GLOBAL log_raw = OFF) or the general log (SET GLOBAL general_log = OFF) for the run, then run again";
    case ErrorKind::viewInPlaceOfTable:
        return "The database bolvexa holds a view named " + v.table +
               " where the create run makes a table: the run would write its demo rows through it into the table "
               "behind it. Nothing was changed. Drop the view (DROP VIEW bolvexa." +
               v.table + ") or rename it, then run again";
    case ErrorKind::viewWhereCopyBrings:
        return "The database bolvexa holds a view named " + v.table + " where the copy " + v.database +
               " brings back a table of that name. Nothing was changed. Rename or drop the view, then restore again";
    case ErrorKind::tableWithTrigger:
        return "The table " + v.table + " of the database bolvexa has the trigger " + v.name +
               ", and a table with a trigger cannot be moved into another database to keep its records. Nothing was "
               "changed. Save the trigger's definition (SHOW CREATE TRIGGER bolvexa." +
               v.name + "), drop it (DROP TRIGGER bolvexa." + v.name + "), then run again";
    case ErrorKind::foreignKeyInto:
        // detail already holds database and table, so the ALTER TABLE command works whatever
        // database the person's session is in; table is the bare name inside bolvexa.
        return "The table " + v.detail + " refers to the table " + v.table +
               " of the database bolvexa with the foreign key " + v.name + ", and stays where it is while " + v.table +
               " is moved into another database to keep its records. Nothing was changed. Drop the foreign key "
               "(ALTER TABLE " +
               v.detail + " DROP FOREIGN KEY " + v.name + "), then run again";
    case ErrorKind::tooManyTables:
        // name begins the sentence here and in statementTooLarge, so the action has to be given in
        // a form that can start one. In replicaServer and its like it stands in mid-sentence,
        // after "run".
        return v.name + " would move " + number(v.number) +
               " tables in one statement, which holds every one of them, and the office's work on them, for several "
               "seconds; it moves at most " +
               number(v.limit) + " at once. Nothing was changed. " + wayOnTooLarge(v);
    case ErrorKind::statementTooLarge:
        // number counts the tables, while the size of the statement comes as text in detail and is
        // to be compared with limit. A server setting can lift this bound, so the advice is to
        // raise it; the bound of tooManyTables is the tool's own and has another way on.
        return v.name + " moves its " + number(v.number) + " tables in one statement of " + v.detail +
               " bytes, and the server takes statements of at most " + number(v.limit) +
               " bytes (max_allowed_packet). Nothing was changed. Raise the server's max_allowed_packet (SET GLOBAL "
               "max_allowed_packet = 16777216), then run again";
    case ErrorKind::namesOutsideWindows1250: {
        // Chosen once and used for the noun, the verb and the pronouns, so that the whole sentence
        // agrees in number.
        const bool one = v.items.size() == 1;
        std::string list;
        for (std::size_t i = 0; i < v.items.size(); ++i) {
            // Each object gets its own "the": one gives "the table a", two "the table a and the
            // view b", three "the table a, the view b and the event c". The test for the first
            // comes before the test for the last, so that a single object, which is both, gets no
            // "and".
            list += (i == 0 ? "the " : i + 1 == v.items.size() ? " and the " : ", the ") + v.items[i];
        }
        return "The database " + v.database + " holds " + list + ", whose name" + (one ? " has" : "s have") +
               " characters that Windows-1250 cannot hold: the tool talks to the server in Windows-1250, as the "
               "invoicing application does, and would read " +
               (one ? "it" : "them") + " with question marks, which name nothing. Nothing was changed. Rename " +
               (one ? "it to a name" : "them to names") +
               " of Windows-1250 characters (a table or view with RENAME TABLE, an event with ALTER EVENT … RENAME "
               "TO; a procedure or function by making it again under the new name and dropping the old one), then "
               "try again";
    }
    case ErrorKind::noSuchCopy:
        return "There is no copy named " + v.database +
               " that holds anything (bolvexa-create-cli copies lists them). Nothing was changed";
    case ErrorKind::eventSchedulerDisabled:
        // With the flag the restore speaks, which cannot make events; without it the drop, which
        // cannot see them. Only the drop has a way round, a backup and then a drop that keeps
        // nothing, so only its text names the dump tool.
        if (v.flag) {
            return "The database server's event scheduler is disabled (event_scheduler = DISABLED), and a server so "
                   "started makes no event: the restore could not make again the events whose definitions the copy " +
                   v.database +
                   " keeps. Nothing was changed. Start the server with the event scheduler OFF or ON (event_scheduler "
                   "in its configuration) and restore again";
        }
        return "The database server's event scheduler is disabled (event_scheduler = DISABLED), and a server so "
               "started shows no event: the drop cannot keep the definitions of the events of bolvexa, which the drop "
               "of the database would take with it. Nothing was changed. Start the server with the event scheduler "
               "OFF or ON (event_scheduler in its configuration) and drop again, or, after a backup of bolvexa (" +
               dumpTool(v) + " --events), drop it with bolvexa-create-cli drop --discard-records";
    case ErrorKind::objectCannotMove:
        return "The database bolvexa holds " + v.name + " " + v.table +
               ", which the drop can neither move nor keep as its definition. Save and drop it, then drop again";
    case ErrorKind::objectsKeepComing:
        // This text, like that of tableHeld, leaves open whether bolvexa was changed. Neither kind
        // is in saysUnchanged, so the error's own flag decides whether the sentence follows.
        return "Another session keeps making tables or other objects in the database bolvexa while the drop puts "
               "them aside";
    case ErrorKind::toolsTableName:
        // The way on stands in brackets, so that the sentence on bolvexa or a note can still
        // follow the finding.
        return "The database bolvexa holds a table named " + v.table +
               ", the name the tool gives a table of its own in the copy it moves bolvexa's tables into (the copy's "
               "mark, or the definitions of views, routines and events), so the drop cannot move it there (rename "
               "the table, RENAME TABLE bolvexa." +
               v.table + " TO bolvexa." + v.table + "_iroda, then drop again)";
    case ErrorKind::tableInUse:
        // The table name "bolvexa" stands for the database itself. A filled name means a routine,
        // which stays in use while a transaction that called it is open, so the words in brackets
        // come only then: FUNCTION and f give "The function f of the database bolvexa is in use by
        // another session (it runs it, …)".
        return (v.table == "bolvexa" ? std::string("The database bolvexa")
                                     : "The " + objectWord(v.name) + " " + v.table + " of the database bolvexa") +
               " is in use by another session" +
               (v.name.empty() ? "" : " (it runs it, or called it in a transaction still open)") + ": " +
               whatStopped(error) + sessionsPart(v.sessions) + "Close the invoicing application and try again";
    case ErrorKind::tableHeld:
        return "The " + objectWord(v.name) + " " + v.table + " is held by another session";
    case ErrorKind::backupLock:
        // The flag is set for MySQL, whose backup lock is LOCK INSTANCE FOR BACKUP where MariaDB
        // has BACKUP STAGE. The statement that ends the lock has to match, so the flag is asked
        // twice. FLUSH TABLES WITH READ LOCK exists on both, hence UNLOCK TABLES in either advice.
        return std::string("The database server is held for a backup by another session (FLUSH TABLES WITH READ LOCK "
                           "or ") +
               (v.flag ? "LOCK INSTANCE FOR BACKUP" : "BACKUP STAGE") +
               "): a statement of the run waited for the backup lock and the run stopped it there." +
               (error.unchanged() ? " Nothing of the database bolvexa was changed.\n" : "\n") +
               sessionsPart(v.sessions) + "Wait until the backup has ended (" +
               (v.flag ? "UNLOCK TABLES or UNLOCK INSTANCE in the session that holds it, or the end of that session"
                       : "UNLOCK TABLES or BACKUP STAGE END in the session that holds it") +
               ") and try again";
    case ErrorKind::runLockHeld:
        // Only the first session is named, as the holder of the lock. The list is tested for being
        // empty first, since front() on an empty vector is undefined. heldFor is added here
        // because sessionLine leaves it out.
        return "Another create run or drop of the database bolvexa is under way on this server (another "
               "Bolvexa_Create window or the command-line tool)." +
               (v.sessions.empty() ? std::string()
                                   : " The run lock is held by " + sessionLine(v.sessions.front()) + " (for " +
                                         v.sessions.front().heldFor + " s).") +
               " Nothing was changed; wait until it has ended (or end the session that holds the lock) and try again";
    case ErrorKind::engineRefused:
        // The server's refusal comes first in its fixed form, and the brackets then explain it
        // with the engine the server insists on.
        return fixedText(error) + " (the server allows new tables only with the storage engine " + v.name +
               "; the tables of bolvexa are MyISAM)";
    case ErrorKind::madeOtherwise:
        // Joined by line breaks instead of the usual separator, as each item is a whole line.
        return "The server made the tables otherwise than the create run asks:\n" + joined(v.items, "\n");
    case ErrorKind::defaultsOtherwise:
        return "The server gave the database bolvexa the defaults " + v.name +
               " where the create run sets latin2/latin2_hungarian_ci";
    case ErrorKind::otherFileSystem:
        return "The database bolvexa is on another file system than the server's data directory (its folder there is "
               "a link to another mount), so the server cannot move tables into it or out of it (into a copy, or from "
               "the database a create run builds in): a table's files cannot be renamed from one file system to "
               "another (the server said: " +
               v.server +
               "). Nothing was changed. Move the folder bolvexa back into the server's data directory (with the "
               "server stopped), or, after a backup of bolvexa (" +
               dumpTool(v) +
               "), drop it with bolvexa-create-cli drop --discard-records, which keeps nothing; then try "
               "again";
    case ErrorKind::accountCheckFailed: {
        // The cause is told by which value is filled, tried in this order: the server's message,
        // another cause's text, the seconds of a silent server, the account the server took, the
        // grants it lists. If several are filled, the first in this order is said and the others
        // are dropped.
        std::string text = "The account bolvexa@localhost was made, but the check that ends the run could not work as "
                           "it through the local socket with the password given: ";
        if (!v.server.empty()) {
            return text + fixedText(error);
        }
        if (!v.name.empty()) {
            return text + v.name;
        }
        // number holds seconds here, and zero means that no wait ran out: 10 gives "the server did
        // not answer within 10 seconds".
        if (v.number > 0) {
            return text + "the server did not answer within " + number(v.number) + " seconds";
        }
        // The account goes before the grants, and the list below is reached only with at least one
        // grant in it, so its heading does not stand alone.
        if (!v.detail.empty() || v.items.empty()) {
            return text + "the server took the login for " + v.detail;
        }
        text += "it does not hold every privilege on every database; the server lists:";
        for (const auto& grant : v.items) {
            // A grant can hold commas of its own, so each gets an indented line instead of a place
            // in a comma list.
            text += "\n  " + grant;
        }
        return text;
    }
    case ErrorKind::folderLeft:
        // The tables are gone in this case, so the text must not say that nothing was changed and
        // saysUnchanged leaves the kind out. folderRefused is the case where the drop failed as a
        // whole, and it does say so.
        return "The tables of the database bolvexa were dropped, but the server left the database's folder behind: it "
               "holds " +
               strayFiles(v.items) +
               ", so bolvexa is still listed as a database. Remove the file from the folder bolvexa in the server's "
               "data "
               "directory and drop again (the server said: " +
               v.server + ")";
    case ErrorKind::folderRefused:
        return "The server refused to drop the database bolvexa: its folder in the server's data directory holds " +
               strayFiles(v.items) +
               ". Nothing was changed; remove the file from the folder bolvexa and drop again (the server said: " +
               v.server + ")";
    case ErrorKind::routineGrantsUnreadable:
        return "bolvexa holds procedures or functions, and the server deletes the grants on them when the drop drops "
               "them, but this login may not read those grants (mysql.procs_priv) to keep them. Nothing was changed; "
               "drop as an administrator who may read the mysql database (the server said: " +
               v.server + ")";
    case ErrorKind::tablesNotMoved:
        // tablesLeftText ends without a full stop, so the sentence on the tables held before
        // brings one itself. An empty detail leaves that sentence out.
        return "The copy " + v.database + " is back in the database bolvexa but for " + tablesLeftText(v.items) +
               (v.detail.empty() ? std::string() : ". The tables bolvexa held before are kept in " + v.detail);
    case ErrorKind::definitionsNotMade:
        // Without the flag no tables were brought back, and the text must not say that they were.
        // The same choice opens the text for definitionsRefused.
        return (v.flag ? "The tables of " + v.database + " are back in the database bolvexa"
                       : "The copy " + v.database + " held no tables") +
               ", but these could not be made again, or given again, from what the copy keeps: " + joined(v.items) +
               ". They stay in " + v.database + "." + v.name +
               (v.detail.empty() ? std::string() : ". The tables bolvexa held before are kept in " + v.detail);
    case ErrorKind::definersNeedConsent:
        // This kind stops the restore before it changes anything and asks for consent;
        // definitionsRefused, in contrast, may come after the tables are back.
        return "The copy " + v.database +
               " keeps definitions that would run with their definer's rights, and anyone who may write the copy "
               "may have written them: " +
               findings(v.definitions) +
               ". Nothing was changed. Look at them in the copy; to make them as they are, run the restore again "
               "with --yes";
    case ErrorKind::definitionsRefused:
        // The two lists mean different things: definitions holds those the tool held back, each
        // with its reason, and items those the server did not make. The second part is left out
        // where there are none, while the first is said in any case.
        return (v.flag ? "The tables of " + v.database + " are back in the database bolvexa"
                       : "The copy " + v.database + " held no tables") +
               ", but these kept definitions were not sent, since they are no CREATE of the kind and name kept "
               "beside them: " +
               findings(v.definitions) +
               (v.items.empty() ? std::string() : "; and these could not be made again: " + joined(v.items)) +
               ". Their definitions stay in " + v.database + "." + v.name +
               (v.detail.empty() ? std::string() : ". The tables bolvexa held before are kept in " + v.detail);
    }
    // Reached only by a value without a case above. A new kind with no case gets the fixed text,
    // which is empty when the server gave no message.
    return fixedText(error);
}

// Whether the kind's text says by itself that bolvexa was not changed.
bool saysUnchanged(ErrorKind kind) {
    // This list has to be kept in step with kindText. A kind whose text says it but which is
    // missing here gets the sentence twice; a kind listed here whose text is silent loses it.
    switch (kind) {
    case ErrorKind::replicaServer:
    case ErrorKind::readOnlyServer:
    case ErrorKind::galeraWithoutMyIsam:
    case ErrorKind::groupReplicationMember:
    case ErrorKind::checkMayNotMakeTables:
    case ErrorKind::checkWouldWriteBinaryLog:
    case ErrorKind::loginMayNotGrant:
    case ErrorKind::passwordTooLong:
    case ErrorKind::passwordPolicy:
    case ErrorKind::passwordFormUnavailable:
    case ErrorKind::passwordWouldBeLogged:
    case ErrorKind::viewInPlaceOfTable:
    case ErrorKind::viewWhereCopyBrings:
    case ErrorKind::tableWithTrigger:
    case ErrorKind::foreignKeyInto:
    case ErrorKind::tooManyTables:
    case ErrorKind::folderRefused:
    case ErrorKind::statementTooLarge:
    case ErrorKind::namesOutsideWindows1250:
    case ErrorKind::noSuchCopy:
    case ErrorKind::eventSchedulerDisabled:
    case ErrorKind::routineGrantsUnreadable:
    // The texts for this kind and for backupLock work the statement in themselves, ahead of the
    // list of sessions and the closing advice, so one more at the end would come after the advice
    // and repeat it.
    case ErrorKind::tableInUse:
    case ErrorKind::backupLock:
    case ErrorKind::runLockHeld:
    case ErrorKind::otherFileSystem:
    case ErrorKind::definersNeedConsent:
        return true;
    // Also the answer for a kind not yet listed: its text gets the sentence whenever the error is
    // marked as unchanged.
    default:
        return false;
    }
}

std::string noteText(const ErrorNote& note) {
    // Each text brings its own join to what stands before it: ". " begins a sentence and "; " goes
    // on with the last one. So englishText can append notes without knowing the text they follow.
    switch (note.kind) {
    case NoteKind::buildLeft:
        return ". The database " + note.database +
               ", in which the run built its new tables, could not be removed and is left " + holding(note.tables) +
               "; nothing of the office's is in it, and the next create run, drop or restore removes it";
    case NoteKind::copyLeft:
        // The later removal is promised only for an empty database, unlike for the build database
        // above: a copy is made to take the office's earlier tables, and such tables must stay.
        return ". The database " + note.database + ", made for the earlier tables, could not be removed and is left " +
               holding(note.tables) + "; the next create run, drop or restore removes it where it is empty";
    case NoteKind::madeBolvexaLeft:
        return ". The database bolvexa, which the run made, could not be removed and is left " + holding(note.tables);
    case NoteKind::restoreBuildLeft:
    case NoteKind::restoreAsideLeft:
    case NoteKind::restoreBolvexaLeft:
        // The three notes share one frame, and only the clause in the middle tells what the
        // database was for. Its commas belong to the clause, so a further branch has to bring
        // both.
        return ". The database " + note.database +
               (note.kind == NoteKind::restoreBuildLeft   ? ", in which the restore built the tables the copy lacks,"
                : note.kind == NoteKind::restoreAsideLeft ? ", made for the tables bolvexa held,"
                                                          : ", which the restore made to bring the copy back into,") +
               " could not be removed and is left " + holding(note.tables) +
               "; the next create run, drop or restore removes it where it holds nothing of the office's";
    case NoteKind::dropCopyLeft:
        return "; the database " + note.database + ", made for its tables, could not be removed and is left " +
               holding(note.tables);
    case NoteKind::copyAsItWas:
        return "; the copy " + note.database + " is as it was";
    case NoteKind::dropPartWay: {
        std::string left;
        // left is put together from two optional halves, the tables still in the copy and the
        // definitions not made again; a missing list of tables leaves the first half out.
        if (note.tables) {
            left = "the tables of bolvexa are in the database " + note.database + " (" + joined(*note.tables) +
                   "), nothing of them lost";
        }
        // The "; " is added only when the first half is there. With the flag set, the first item
        // stands in brackets after "none of them" in place of the joined list; as items is not
        // empty here, front() is valid.
        if (!note.items.empty()) {
            left += std::string(left.empty() ? "" : "; ") +
                    "these views, procedures, functions or events were not made again in bolvexa, and their "
                    "definitions are kept in " +
                    note.database + "." + note.name + ": " +
                    (note.flag ? "none of them (" + note.items.front() + ")" : joined(note.items));
        }
        return ". The drop stopped part way and put back what it could: " + left + " (bolvexa-create-cli restore " +
               note.database + " brings them back)";
    }
    case NoteKind::tablesNotMoved:
        // tablesLeftText takes a plain list, so a missing one is passed as empty; reading an empty
        // optional directly would be undefined.
        return ". The restore brought back all else but " +
               tablesLeftText(note.tables.value_or(std::vector<std::string>{}));
    case NoteKind::newTablesInPlace:
        // Ends in a full stop, because the note keptRecords begins with a mere space and reads
        // rightly only after a finished sentence.
        return ". The new tables are in place in the database bolvexa.";
    case NoteKind::keptRecords:
        // Without a list of tables the note adds nothing. With the flag set it also says why the
        // look stopped, using the server's message where items holds one, and warns that some
        // tables may hold only demo rows. The inner choices need their brackets, since + binds
        // tighter than the conditional operator.
        return note.tables ? " The earlier tables with records are kept in the database " + note.database + " (" +
                                 joined(*note.tables) + ")" +
                                 (note.flag ? "; " +
                                                  lookStopText(note.lookStop, note.items.empty() ? std::string()
                                                                                                 : note.items.front()) +
                                                  ", so some may hold only demo rows"
                                            : std::string()) +
                                 "."
                           : std::string();
    case NoteKind::lostLooked: {
        // described says a missing list as "does not exist", so a look that failed must not be
        // stored as one: the person would read that bolvexa is gone.
        std::string found =
            ". The connection to the server was lost, and a new look found that " + described(note.tables, "bolvexa");
        // An empty name means that there is no copy to speak of, and the sentence ends with what
        // was found in bolvexa.
        if (!note.database.empty()) {
            found += " and " + described(note.copyTables, note.database) +
                     "; whatever of bolvexa is in the copy is whole there (bolvexa-create-cli copies lists it, "
                     "bolvexa-create-cli restore " +
                     note.database + " brings it back)";
        }
        return found;
    }
    case NoteKind::lostDuringExchange:
        // Both places are named, since a connection lost at this point leaves open whether the
        // exchange was carried out.
        return ". The connection was lost during the exchange of the tables: the earlier tables are either still in "
               "the database bolvexa or whole in the database " +
               note.database + ", and the next run finds them in either place";
    case NoteKind::lostUnreached:
        // The empty name is the milder case: nothing had been moved before the last statement, so
        // no other database has to be searched. Otherwise the tables may be in either place, and
        // the text names both.
        return ". The connection to the server was lost, and the server could not be reached again, so it is not "
               "known whether the last statement was carried out" +
               (note.database.empty() ? std::string(": nothing had been moved before it")
                                      : ": the tables are whole either in the database bolvexa or in the database " +
                                            note.database + ", and the next run finds them in either place");
    }
    // Each NoteKind has its case above, so only a value outside the enum comes here; the empty
    // string then leaves the text as it was.
    return {};
}

} // namespace

// Returns a clause without capital or full stop, to be set inside a sentence as the note
// keptRecords does. refusal is read only for LookStop::refused and may be empty otherwise.
std::string lookStopText(LookStop stop, const std::string& refusal) {
    switch (stop) {
    case LookStop::backupLock:
        return "a backup lock kept the tool from looking into all of them";
    case LookStop::connectionLost:
        return "the connection to the server was lost before the tool could look into all of them";
    case LookStop::refused:
        return "the server refused the look into some of them (" + refusal + ")";
    // Shares the general clause below with values outside the enum, so a caller that has no
    // particular reason still gets words that fit its sentence.
    case LookStop::none:
        break;
    }
    return "the tool could not look into all of them";
}

// True for the four kinds said as "SQL Error: " with a message after it. noConnection and
// clientLibraryMissing have fixed texts too, but without that prefix, and so do not count.
bool isFixedSqlError(ErrorKind kind) noexcept {
    return kind == ErrorKind::serverRefused || kind == ErrorKind::accessDenied || kind == ErrorKind::noServerAnswered ||
           kind == ErrorKind::connectionLost;
}

std::string fixedText(const DatabaseError& error) {
    // The two kinds with a wording of their own are tested before the server's message, so they
    // keep that wording even when the error carries a message.
    if (error.kind() == ErrorKind::noConnection) {
        return "Can not connect to SQL server";
    }
    if (error.kind() == ErrorKind::clientLibraryMissing) {
        return "No dynamic library from the list " + joined(error.values().items) + " found";
    }
    // With no message there is nothing to put after the prefix, so the result is empty rather than
    // a bare "SQL Error: ". Callers have to reckon with an empty text.
    if (error.values().server.empty()) {
        return {};
    }
    // Does not ask for the kind: kindText also comes here for engineRefused and
    // accountCheckFailed, to say the server's message in the same form.
    return "SQL Error: " + error.values().server;
}

// Runs inside the DatabaseError constructor, before english_ is built, so neither this function
// nor its helpers may call what() on the error. withUnchanged and withNote run it again on their
// changed copy, so the text is built from the values each time and not added to.
std::string englishText(const DatabaseError& error) {
    std::string text = kindText(error);
    // Only the good news is said: a false flag adds nothing and does not claim that bolvexa was
    // changed. For madeOtherwise with the flag set, the list of differences is followed by ". The
    // database bolvexa was not changed".
    if (error.unchanged() && !saysUnchanged(error.kind())) {
        text += ". The database bolvexa was not changed";
    }
    // The order of the notes is the order in which they were added, and it matters:
    // newTablesInPlace followed by keptRecords reads ". The new tables are in place in the
    // database bolvexa. The earlier tables with records are kept in …".
    for (const auto& note : error.notes()) {
        text += noteText(note);
    }
    return text;
}

} // namespace bolvexa
