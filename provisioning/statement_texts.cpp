/*
 * Holds the SQL that sets up the application account and database, clears an earlier installation,
 * and describes the twelve tables in the order of their steps. The texts are UTF-8 with plain line
 * feeds and become sendable bytes only through the functions of sql_text. The clearing drops name
 * no database, so they act on whichever one the connection has selected. The table names in the
 * steps also decide which tables the removal of leftover build databases recognises as the tool's
 * own.
 */
#include "statement_texts.h"

namespace bolvexa::sql {

// ---------------------------------------------------------------------------------------------------------------
// The application account: created where missing, given the password, granted every privilege on the server.
// ---------------------------------------------------------------------------------------------------------------

const std::string_view kCreateAccount = R"sql(CREATE USER IF NOT EXISTS `bolvexa`@`localhost`)sql";

// Not a statement by itself: the password has to follow as a quoted literal, so the finished text
// contains it. It is needed besides kCreateAccount because CREATE USER IF NOT EXISTS leaves the
// password of an account that already exists as it was.
const std::string_view kSetAccountPasswordPrefix = R"sql(ALTER USER `bolvexa`@`localhost` IDENTIFIED BY )sql";

// ALL PRIVILEGES does not include GRANT OPTION, so this statement does not let the account pass
// its rights on to others.
const std::string_view kGrantPrivileges = R"sql(GRANT ALL PRIVILEGES ON *.* TO `bolvexa`@`localhost`)sql";

// ---------------------------------------------------------------------------------------------------------------
// The application database and the clearing of an earlier installation.
// ---------------------------------------------------------------------------------------------------------------

const std::string_view kCreateDatabase =
    R"sql(CREATE DATABASE /*!32312 IF NOT EXISTS*/ `bolvexa` DEFAULT CHARACTER SET latin2 COLLATE latin2_hungarian_ci )sql";

// Selects the database for every later statement that names a table without one, kClearingDrops
// among them.
const std::string_view kUseDatabase = R"sql( USE bolvexa )sql";

// Sixteen drops for twelve tables: the twelve of kTableSteps, nyelv and memo, which no step
// creates, and the spellings SzlaSor and SzlaFej. IF EXISTS makes a missing table a note instead
// of an error, so the list can run on a partly cleared database. The server commits at each DROP
// TABLE, so a stop halfway cannot be rolled back.
const std::array<std::string_view, 16> kClearingDrops = {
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

// Takes everything in the database with it, including tables that kClearingDrops does not list.
const std::string_view kDropDatabase = R"sql(drop database /*!32312 IF  EXISTS*/ `bolvexa`)sql";

// ---------------------------------------------------------------------------------------------------------------
// The twelve tables and their demo rows.
// ---------------------------------------------------------------------------------------------------------------

namespace {

// TABLE TEXTS BEGIN
const std::string_view kSzallito = {};
const std::string_view kSzallitoSeed = {};
const std::string_view kVevo = {};
const std::string_view kVevoSeed = {};
const std::string_view kSorszam = {};
const std::string_view kSorszamSeed = {};
const std::string_view kCikk = {};
const std::string_view kCikkSeed = {};
const std::string_view kSzlasor = {};
const std::string_view kSzlafej = {};
const std::string_view kAfa = {};
const std::string_view kAfaSeed = {};
const std::string_view kMezonev = {};
const std::string_view kMezonevSeed = {};
const std::string_view kSzlevsor = {};
const std::string_view kSzlevfej = {};
const std::string_view kMunkasor = {};
const std::string_view kMunkafej = {};
// TABLE TEXTS END

constexpr std::string_view kNone;

// The number at the start of each step is repeated in its message, so both change together when
// steps are moved. The names are compared byte for byte with what the server lists: a name that
// differs only in case counts as foreign, and a build database holding it is left in place. Six of
// the tables start without demo rows and carry kNone.
const std::array<TableStep, 12> kTableSteps = {{
    {1, "szallito", "1.Szállitó tábla létrehozva ", kSzallito, kSzallitoSeed},
    {2, "vevo", "2.Vevö tábla létrehozva ", kVevo, kVevoSeed},
    {3, "sorszam", "3. Sorszám tábla létrehozva ", kSorszam, kSorszamSeed},
    {4, "cikk", "4.Cikk tábla létrehozva ", kCikk, kCikkSeed},
    {5, "szlasor", "5.Számlasor tábla létrehozva ", kSzlasor, kNone},
    {6, "szlafej", "6.Számlafej tábla létrehozva ", kSzlafej, kNone},
    {7, "afa", "7. Áfa tábla létrehozva ", kAfa, kAfaSeed},
    {8, "mezonev", "8. Mezönév tábla létrehozva ", kMezonev, kMezonevSeed},
    {9, "szlevsor", "9.Szállitólevélsor tábla létrehozva ", kSzlevsor, kNone},
    {10, "szlevfej", "10.Szállitólevélfej tábla létrehozva ", kSzlevfej, kNone},
    {11, "munkasor", "11.Munkasor tábla létrehozva ", kMunkasor, kNone},
    {12, "munkafej", "12.Munkafej tábla létrehozva ", kMunkafej, kNone},
}};

} // namespace

// The span refers to the array above, which lives as long as the program, so callers may keep it.
// Its fixed length must equal the array's, or this does not compile.
std::span<const TableStep, 12> tableSteps() { return kTableSteps; }

} // namespace bolvexa::sql
