// The application database as the create run makes it, checked against each table's expected shape written here
// apart from the catalogue: tables, columns, defaults and demo rows.

#include "provisioning/actions/create_run.h"
#include "provisioning/connection/database_error.h"
#include "tests/provisioning/create_outcome.h"
#include "tests/support/test_server.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace bolvexa {
namespace {

using testing::Row;
using testing::TestServer;

// The shape of one table of the application database. The identifier, int(10) and unsigned unless said otherwise,
// comes first; the other columns follow in their order as "name:type", where a bare number n stands for varchar(n).
// The rest follows from the type (see columnsOf): the identifier alone is NOT NULL and auto_increment, character
// columns collate latin2_hungarian_ci and default to '', numbers to zero with the type's decimals, dates to
// 2010-01-01, BLOBs to NULL.
struct TableShape {
    // Goes into the SQL as it stands and is the key by which shapeOf finds the shape.
    const char* name;
    const char* identifier;
    // True for afa and mezonev alone. It picks int(10) over int(10) unsigned in columnsOf and
    // decides whether the test with -5 expects the row to be stored or refused.
    bool signedIdentifier;
    // Counts the identifier too: sorszam has 6, aID and the five tokens after it. Written apart
    // from the list so that a token lost or merged there is noticed before the server is blamed.
    std::size_t columnCount;
    // Split at blanks, so a type holds none (double(10,2), not double(10, 2)), and a literal
    // continued on the next line must end in a blank, or two columns would run together into one
    // token.
    const char* columns;
};

// clang-format off
const std::vector<TableShape> kTables = {
    {"szallito", "zID", false, 25,
     "zKod:5 zSzam:15 zNev1:75 zNev2:75 zIrszam:4 zHely:45 zUtca:45 zAdo:13 zKado:13 zBanknev:45 zBankszla:30 "
     "zBanknev2:45 zBankszla2:30 zIBAN:36 zSwift:30 zThely:45 zEmail:30 zTel:15 zFax:15 zKiallito:45 zSzeria:45 "
     "zVerzio:45 zaFelhaszn:1 zMemoSzall:blob"},
    {"vevo", "vID", false, 26,
     "vKod:5 vSzam:15 vNeve:75 vIrszam:20 vHely:45 vUtca:45 vAdo:13 vKado:13 vBanknev:45 vBankszla:30 vIBAN:36 "
     "vSwift:30 vUzen:200 vKamat:double(10,2) vFhat:int(3) vFizmod:30 vEnged:double(10,2) vPnem:5 vFordado:char(1) "
     "vSzcim:100 vEmail:30 vTel:15 vaFelhaszn:1 vMasolva:5 vMemoVevo:blob"},
    {"sorszam", "aID", false, 6, "aKod:9 aBszam:9 aSzeria:45 aVer:45 aFelhaszn:1"},
    {"cikk", "cID", false, 13,
     "cKod:5 cSzam:15 cMegn:75 cVtsz:10 cMe:10 cEar:double(12,3) cPnem:10 cAfakod:5 cAfanev:20 cAfa:int(10) "
     "cGolaj:double(10,2) caFelhaszn:1"},
    {"szlasor", "sID", false, 18,
     "sBszam:9 scKod:5 scSzam:15 sMegn:75 sVtsz:10 sMenny:double sMe:10 sEar:double sPnem:10 skAfakod:5 "
     "sAfanev:20 sAfa:int(10) sAlap:double(12,2) sAdo:double(12,2) sGolaj:double(12,2) saFelhaszn:1 sMemo:blob"},
    {"szlafej", "fID", false, 23,
     "fBszam:9 fTkelt:date fRkelt:date fFkelt:date fFizmod:30 fMegj:100 fSzerz:20 fPrn:char(1) fKerek:double(12,2) "
     "fArfoly:double(12,2) fPnem:10 fnSor:5 fmKod:5 fzKod:5 fzSzam:15 fvKod:5 fvSzam:15 flBszam:9 faFelhaszn:1 "
     "fmemo:blob fMemoSzall:blob fMemoVevo:blob"},
    {"afa", "kID", true, 5, "kAfakod:5 kAfanev:20 kAfa:int(10) kaFelhaszn:1"},
    {"mezonev", "mID", true, 36,
     "mkod:5 mtipus:45 mnyelv:45 mmegnev:45 mSzamla:45 mSzlevel:45 mMasolatipld:45 mEredeti:45 mMasolat:45 "
     "mpeldany:45 mSzallito:45 mVevo:45 mFizmod:45 mTkelt:45 mRkelt:45 mFkelt:45 mBszam:45 mMegj:45 mSzerz:45 "
     "mMegn:45 mVtsz:45 mMe:45 mMenny:45 mEar:45 mNetto:45 mAfaszaz:45 mAfa:45 mBrutto:45 mPnem:45 mOsszesen:45 "
     "mFizetendo:45 mAzaz:45 mAdoosszesites:45 mAlap:45 mAdo:45"},
    {"szlevsor", "eID", false, 18,
     "eBszam:9 ecKod:5 ecSzam:15 eMegn:75 eVtsz:10 eMenny:double eMe:10 eEar:double ePnem:10 ekAfakod:5 "
     "eAfanev:20 eAfa:int(10) eAlap:double(12,2) eAdo:double(12,2) eGolaj:double(12,2) eaFelhaszn:1 eMemo:blob"},
    {"szlevfej", "lID", false, 23,
     "lBszam:9 lTkelt:date lRkelt:date lFkelt:date lFizmod:30 lMegj:100 lSzerz:20 lPrn:char(1) lKerek:double(12,2) "
     "lArfoly:double(12,2) lPnem:10 lnSor:5 lmKod:5 lzKod:5 lzSzam:15 lvKod:5 lvSzam:15 lfBszam:9 laFelhaszn:1 "
     "lmemo:blob lMemoSzall:blob lMemoVevo:blob"},
    {"munkasor", "sID", false, 18,
     "sBszam:9 scKod:5 scSzam:15 sMegn:75 sVtsz:10 sMenny:double sMe:10 sEar:double sPnem:10 skAfakod:5 "
     "sAfanev:20 sAfa:int(10) sAlap:double(12,2) sAdo:double(12,2) sGolaj:double(12,2) saFelhaszn:1 sMemo:blob"},
    {"munkafej", "fID", false, 23,
     "fBszam:9 fTkelt:date fRkelt:date fFkelt:date fFizmod:30 fMegj:100 fSzerz:20 fPrn:char(1) fKerek:double(12,2) "
     "fArfoly:double(12,2) fPnem:10 fnSor:5 fmKod:5 fzKod:5 fzSzam:15 fvKod:5 fvSzam:15 flBsszam:9 faFelhaszn:1 "
     "fmemo:blob fMemoSzall:blob fMemoVevo:blob"},
};
// clang-format on

const std::vector<const char*> kUnseededTables = {"szlasor", "szlafej", "szlevsor", "szlevfej", "munkasor", "munkafej"};

// Expected in three places: as the default of the database, as the collation of each table and as
// that of each character column.
constexpr const char* kCollation = "latin2_hungarian_ci";

// One column as information_schema describes it, and what a row inserted with its identifier alone holds in it.
struct Column {
    std::string name;
    std::string type;
    std::optional<std::string> columnDefault; // as information_schema.COLUMNS reports it
    std::optional<std::string> storedDefault; // as a SELECT returns it
    // Decides both the default of '' and whether a collation is expected; numbers, dates and BLOBs
    // report none.
    bool character = false;
};

// A blob is deliberately no character type here: it has no collation and its default is NULL, not
// ''.
bool isCharacter(const std::string& type) {
    return type.starts_with("varchar(") || type.starts_with("char(");
}

// Zero as a numeric type shows it: "0" for an integer or a plain double, "0.00" for double(10,2) and so on.
std::string zeroOf(const std::string& type) {
    // int(3) and a bare double have no comma and give "0". For double(12,3) the text after the
    // comma is "3)", of which stoul reads the 3 and stops at the bracket, giving "0.000".
    const auto comma = type.find(',');
    if (comma == std::string::npos) {
        return "0";
    }
    return "0." + std::string(std::stoul(type.substr(comma + 1)), '0');
}

// The order of the result matters: the identifier is at index 0 and the column at index i has
// ordinal position i + 1, which the schema test and fullRow both build on.
std::vector<Column> columnsOf(const TableShape& table) {
    std::vector<Column> columns;
    // Without a default of either kind. Tests that compare stored rows put the identifier's value
    // in themselves, from the seed or by overwriting the first element.
    columns.push_back(
        {table.identifier, table.signedIdentifier ? "int(10)" : "int(10) unsigned", std::nullopt, std::nullopt, false});
    std::istringstream tokens(table.columns);
    for (std::string token; tokens >> token;) {
        // Each token needs a colon with a type after it: "zKod:5" splits into zKod and 5, and
        // front() below must not meet an empty string.
        const auto colon = token.find(':');
        std::string type = token.substr(colon + 1);
        // A leading digit marks the short form, so 75 becomes varchar(75), while char(1) or int(3)
        // is taken as written. The cast is there because isdigit is undefined for negative char
        // values.
        if (std::isdigit(static_cast<unsigned char>(type.front()))) {
            type = "varchar(" + type + ")";
        }
        // The type is copied into the column, not moved, since the branches below still compare
        // it.
        Column column{token.substr(0, colon), type, std::nullopt, std::nullopt, isCharacter(type)};
        if (column.character) {
            // The quotes belong to the reported text: information_schema shows the empty literal
            // as two quote characters, while a SELECT returns an empty string.
            column.columnDefault = "''";
            column.storedDefault = "";
        } else if (type == "date") {
            column.columnDefault = "'2010-01-01'";
            column.storedDefault = "2010-01-01";
        } else if (type == "blob") {
            // This is the four-letter text NULL, which is not the same as an empty optional. The
            // stored default stays empty because a SELECT returns a real NULL for the column.
            column.columnDefault = "NULL";
        } else {
            // A plain double has no decimals of its own: its default of 0.00 or 0.000 shows as 0.
            column.columnDefault = zeroOf(type);
            // Equal to the reported default, because numeric defaults are reported without quotes:
            // cEar, a double(12,3), has 0.000 in both.
            column.storedDefault = zeroOf(type);
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

// The name must be one in kTables, in the same case: an unknown one would dereference the end
// iterator. The reference stays valid for the whole run, as the table list is constant.
const TableShape& shapeOf(std::string_view name) {
    return *std::find_if(kTables.begin(), kTables.end(), [&](const TableShape& t) { return t.name == name; });
}

// Keeps NULL apart from an empty string, which would otherwise look alike in a compared line.
std::string show(const std::optional<std::string>& value) {
    return value ? *value : "(null)";
}

std::string show(const Row& row) {
    std::string text;
    // The separator is left out while the text is still empty. The rows shown here begin with a
    // column name or an identifier, so that is so only before the first value.
    for (const auto& value : row) {
        text += (text.empty() ? "" : " | ") + show(value);
    }
    return text;
}

// Needed because the demo rows may spell a column differently from the table: mKod in the seed is
// mkod in the shape. Names of different length never match, as both ends are given to std::equal.
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The error text of a statement that the server rejects, or nothing when it runs.
std::optional<std::string> rejection(const TestServer& server, const std::string& sql) {
    // Only a runtime_error counts as a refusal; an exception of another kind passes through and
    // fails the calling test.
    try {
        server.execute(sql);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return std::nullopt;
}

// Gives, for example, bolvexa.`vevo`, ready to be put into a statement.
std::string bolvexaTable(const TableShape& table) {
    return std::string("bolvexa.`") + table.name + "`";
}

// The catalogue in its order, with the text each table step shows once its table is done.
TEST(TableCatalogue, ListsTheTablesInStepOrderWithTheirProgressTexts) {
    // Compared as a whole and in order, so the uneven spacing after the numbers and the blank at
    // the end of each text are part of what is checked.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"szallito", "1.Szállitó tábla létrehozva "},
        {"vevo", "2.Vevö tábla létrehozva "},
        {"sorszam", "3. Sorszám tábla létrehozva "},
        {"cikk", "4.Cikk tábla létrehozva "},
        {"szlasor", "5.Számlasor tábla létrehozva "},
        {"szlafej", "6.Számlafej tábla létrehozva "},
        {"afa", "7. Áfa tábla létrehozva "},
        {"mezonev", "8. Mezönév tábla létrehozva "},
        {"szlevsor", "9.Szállitólevélsor tábla létrehozva "},
        {"szlevfej", "10.Szállitólevélfej tábla létrehozva "},
        {"munkasor", "11.Munkasor tábla létrehozva "},
        {"munkafej", "12.Munkafej tábla létrehozva "},
    };
    std::vector<std::pair<std::string, std::string>> catalogue;
    int number = 0;
    for (const auto& step : sql::tableSteps()) {
        // Numbers must run from 1 without gap or repeat, since the counter goes up by one with
        // each step whatever number the step carries.
        EXPECT_EQ(step.number, ++number) << step.table;
        catalogue.emplace_back(step.table, step.progressText);
    }
    EXPECT_EQ(catalogue, expected);
    ASSERT_EQ(kTables.size(), expected.size()) << "every table of the catalogue needs its expected shape above";
}

// A column's default as this server's information schema reports it: MariaDB writes a literal quoted and no default
// as NULL, MySQL the literal's value bare and no default as SQL NULL.
std::optional<std::string> reportedDefault(const std::optional<std::string>& mariaDb) {
    // On MariaDB the expectation is already in the server's form. An empty optional, as the
    // identifier has, means no default on either server and also passes unchanged.
    if (!testing::onMySql() || !mariaDb) {
        return mariaDb;
    }
    // Tested before the quotes are stripped: a literal with the text NULL would arrive as 'NULL'
    // in quotes and so is not mistaken for a missing default.
    if (*mariaDb == "NULL") {
        return std::nullopt;
    }
    // '2010-01-01' loses its quotes and '' becomes an empty string. The length check keeps a
    // single quote character from counting as both the opening and the closing one. Numbers such
    // as 0.00 have no quotes and fall through.
    if (mariaDb->size() >= 2 && mariaDb->front() == '\'' && mariaDb->back() == '\'') {
        return mariaDb->substr(1, mariaDb->size() - 2);
    }
    return mariaDb;
}

// The database is made beforehand with utf8mb4_bin, so a table or column that merely inherited its
// collation from it would show up as different from the expected latin2 one.
TEST(Schema, EveryTableAndColumnComesOutAsDefinedEvenInADatabaseWithOtherDefaults) {
    TestServer server;
    server.execute("CREATE DATABASE bolvexa DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin");
    const auto error = create("pw").error;
    ASSERT_FALSE(error) << *error;

    // The existing database gets the run's defaults; the tables set their own engine and collation.
    EXPECT_EQ(server.value("SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = "
                           "'bolvexa'"),
              kCollation);
    // Whole lists are compared, so a table too many in bolvexa fails as surely as a missing one.
    // Both sides are sorted, as the query asks for no order.
    std::vector<Row> expectedTables;
    for (const auto& table : kTables) {
        expectedTables.push_back({table.name, "MyISAM", kCollation});
    }
    auto actualTables = server.query("SELECT TABLE_NAME, ENGINE, TABLE_COLLATION FROM information_schema.TABLES "
                                     "WHERE TABLE_SCHEMA = 'bolvexa'");
    std::sort(actualTables.begin(), actualTables.end());
    std::sort(expectedTables.begin(), expectedTables.end());
    EXPECT_EQ(actualTables, expectedTables);

    for (const auto& table : kTables) {
        SCOPED_TRACE(table.name);
        const auto columns = columnsOf(table);
        // Stops here if the shape itself is wrong, before its error can look like one of the
        // server's. For sorszam, five tokens and the identifier must make 6.
        ASSERT_EQ(columns.size(), table.columnCount) << "the expectation above miscounts";

        std::vector<std::string> expected;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Column& column = columns[i];
            const bool identifier = i == 0;
            // The values stand in the order of the SELECT list below: name, position, type,
            // nullability, default, collation, extra. A change to one needs the same change to the
            // other.
            expected.push_back(show(Row{column.name, std::to_string(i + 1), column.type, identifier ? "NO" : "YES",
                                        reportedDefault(column.columnDefault),
                                        column.character ? std::optional<std::string>(kCollation) : std::nullopt,
                                        identifier ? "auto_increment" : ""}));
        }
        std::vector<std::string> actual;
        for (const auto& row :
             server.query(std::string("SELECT COLUMN_NAME, ORDINAL_POSITION, COLUMN_TYPE, IS_NULLABLE, "
                                      "COLUMN_DEFAULT, COLLATION_NAME, EXTRA FROM information_schema.COLUMNS WHERE "
                                      "TABLE_SCHEMA = 'bolvexa' AND TABLE_NAME = '") +
                          table.name + "' ORDER BY ORDINAL_POSITION")) {
            actual.push_back(show(row));
        }
        // MySQL writes integer types without their display width.
        if (testing::onMySql()) {
            // Turns int(10) unsigned into int unsigned in the expected lines only; varchar(10) and
            // double(10,2) keep their numbers because the pattern asks for the word int before the
            // bracket.
            static const std::regex width(R"(\bint\(\d+\))");
            for (auto& line : expected) {
                line = std::regex_replace(line, width, "int");
            }
        }
        EXPECT_EQ(actual.size(), table.columnCount);
        // Runs to the longer of the two lists, so a column the server lacks is set against
        // "(missing)" and one the shape does not know against "(extra)", without reading past
        // either end.
        for (std::size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
            EXPECT_EQ(i < actual.size() ? actual[i] : "(missing)", i < expected.size() ? expected[i] : "(extra)");
        }

        // The identifier is the one and only key.
        EXPECT_EQ(server.query(std::string("SELECT INDEX_NAME, NON_UNIQUE, SEQ_IN_INDEX, COLUMN_NAME FROM "
                                           "information_schema.STATISTICS WHERE TABLE_SCHEMA = 'bolvexa' AND "
                                           "TABLE_NAME = '") +
                               table.name + "'"),
                  (std::vector<Row>{{"PRIMARY", "0", "1", table.identifier}}));
        // A foreign key or a further unique key would add rows here, so the single PRIMARY row
        // with no referenced table rules out both.
        EXPECT_EQ(server.query(std::string("SELECT CONSTRAINT_NAME, COLUMN_NAME, REFERENCED_TABLE_NAME FROM "
                                           "information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = 'bolvexa' AND "
                                           "TABLE_NAME = '") +
                               table.name + "'"),
                  (std::vector<Row>{{"PRIMARY", table.identifier, std::nullopt}}));
    }
}

// The demo rows of one table, column by column: each column that the rows name (in any case) with its value in each
// row, as a SELECT returns it. Every other column holds its default.
struct SeedColumn {
    // May differ in case from the name in the shape; fullRow matches the two through sameName.
    const char* name;
    // One value per demo row: element i belongs to row i, so all the columns of a table need lists
    // of the same length.
    Row values;
};
struct Seed {
    const char* table;
    // Must not be empty, as the number of demo rows is read off the first column.
    std::vector<SeedColumn> columns;
};

// Not the same as an empty string: the first label set stores a real blank in most of its labels
// but nothing in mAzaz, and the comparison tells them apart.
const std::string B = " "; // a single blank

// clang-format off
const std::vector<Seed> kSeeds = {
    {"szallito", {{"zID", {"1"}}, {"zKod", {"10000"}}, {"zNev1", {"Demo Kft"}}, {"zHely", {"Példafalva"}},
                  {"zUtca", {"Fö u. 100."}}, {"zIrszam", {"7349"}}, {"zAdo", {"12345678-1-23"}},
                  {"zTel", {"06 30 00 00 000"}}}},
    {"vevo", {{"vID", {"1"}}, {"vKod", {"1000"}}, {"vNeve", {"Demo Kft"}}, {"vHely", {"Példafalva"}},
              {"vUtca", {"Fö u. 100."}}, {"vIrszam", {"7349"}}, {"vAdo", {"12345678-1-23"}}, {"vKamat", {"0.00"}},
              {"vFhat", {"8"}}, {"vFizmod", {"átutalás"}}, {"vPnem", {"HUF"}}}},
    {"sorszam", {{"aID", {"1", "2"}}, {"aKod", {"1", "2"}}, {"aBszam", {"20100000", "10000000"}},
                 {"aSzeria", {"", ""}}, {"aVer", {"", ""}}}},
    {"cikk", {{"cID", {"1"}}, {"cKod", {"10000"}}, {"cSzam", {"10000"}}, {"cMegn", {"elsö cikk"}},
              {"cVtsz", {"vtsz"}}, {"cMe", {"db"}}, {"cEar", {"1.000"}}, {"cPnem", {"HUF"}}, {"cAfa", {"25"}}}},
    {"afa", {{"kID", {"1", "2"}}, {"kAfakod", {"10000", "10001"}}, {"kAfanev", {"25%", "AM"}},
             {"kAfa", {"25", "0"}}}},
    {"mezonev", {
        {"mID",            {"1",      "2",                "3"}},
        {"mKod",           {"10002",  "10013",            "10023"}},
        {"mtipus",         {"2",      "3",                "3"}},
        {"mnyelv",         {"magyar", "magyar-angol",     "magyar-nemet"}},
        {"mmegnev",        {"magyar", "magyar-angol1",    "magyar-nemet1"}},
        {"mSzamla",        {B,        "Invoice",          "Rechnung"}},
        {"mSzlevel",       {B,        "Delivery Note",    "Lieferschein"}},
        {"mMasolatipld",   {B,        "Copy",             "Kopie"}},
        {"mEredeti",       {B,        "Original",         "Original"}},
        {"mMasolat",       {B,        "?",                "?"}},
        {"mpeldany",       {B,        "issue",            "expl."}},
        {"mSzallito",      {B,        "Supplier",         "Lieferant"}},
        {"mVevo",          {B,        "Custumers",        "Kaufer"}},
        {"mFizmod",        {B,        "Payment method",   "Zahlungsart"}},
        {"mTkelt",         {B,        "Fulfillment date", "Erfüllungsdatum"}},
        {"mRkelt",         {B,        "Date of invoice",  "Ausfertigungsdatum"}},
        {"mFkelt",         {B,        "Payment due date", "Zalungstermin"}},
        {"mBszam",         {B,        "ID",               "Nummer"}},
        {"mMegj",          {B,        "Remarks",          "Vermerke"}},
        {"mSzerz",         {B,        "Contract",         "Auftrag"}},
        {"mMegn",          {B,        "Description",      "Artikel"}},
        {"mAdoosszesites", {B,        "",                 ""}},
        {"mAlap",          {B,        "Net price",        "Nettopreis"}},
        {"mAdo",           {B,        "VAT",              "Steuerwert"}},
        {"mVtsz",          {B,        "Tariff number",    "Zolltarifnummer"}},
        {"mMe",            {B,        "Unit",             "Einheit"}},
        {"mMenny",         {B,        "Quantity",         "Menge"}},
        {"mEar",           {B,        "Unit price",       "Einheitspreis"}},
        {"mNetto",         {B,        "Net price",        "Nettopreis"}},
        {"mAfaszaz",       {B,        "VAT",              "MwSt"}},
        {"mAfa",           {B,        "VAT price",        "Steuerwert"}},
        {"mBrutto",        {B,        "Gross price",      "Bruttopreis"}},
        {"mPnem",          {B,        "Currency",         "?"}},
        {"mOsszesen",      {B,        "Total",            "Gesamtbetrag"}},
        {"mFizetendo",     {B,        "Invoice amount",   "Gesamtbetrag"}},
        {"mAzaz",          {"",       "i.e.",             "d.h."}}}},
};
// clang-format on

// Row i of a table's demo rows laid out in the table's own column order, the columns they leave out holding their
// defaults.
Row fullRow(const Seed& seed, std::size_t i) {
    // The shape leads and the seed fills in: for cikk, cMegn comes from the seed, while cAfakod,
    // which the seed does not name, gets '' and cGolaj 0.00.
    Row row;
    for (const auto& column : columnsOf(shapeOf(seed.table))) {
        const auto named = std::find_if(seed.columns.begin(), seed.columns.end(),
                                        [&](const SeedColumn& c) { return sameName(c.name, column.name); });
        // at() throws if the list of values is shorter than the row number, instead of reading
        // past its end.
        row.push_back(named != seed.columns.end() ? named->values.at(i) : column.storedDefault);
    }
    return row;
}

// The quoting and strictness rules of the server change nothing in the stored rows.
class SeedRows : public ::testing::TestWithParam<std::string> {};

// Runs once per SQL mode. The contents are compared first and the counters last, because testing a
// counter adds a row to the table.
TEST_P(SeedRows, HoldEveryValueTheirDefaultsAndLatin2LettersAndTheCountersGoOnAboveThem) {
    // A reason that is not empty means the mode cannot be tried on this server, and the case is
    // skipped rather than failed.
    if (const std::string reason = testing::mariaDbOnlyMode(GetParam()); !reason.empty()) {
        GTEST_SKIP() << "MariaDB only: " << reason;
    }
    // Given at the server's start, the mode is the one new sessions begin with, not a setting of
    // the test's own session alone.
    TestServer server({.arguments = {"--sql-mode=" + GetParam()}, .likeDistribution = false});
    const auto error = create("pw").error;
    ASSERT_FALSE(error) << *error;

    for (const auto& seed : kSeeds) {
        SCOPED_TRACE(seed.table);
        // The first column sets the count and the loop holds the others to it: a mezonev list with
        // two values instead of three is reported by its column name.
        const std::size_t rowCount = seed.columns.front().values.size();
        for (const auto& column : seed.columns) {
            ASSERT_EQ(column.values.size(), rowCount) << column.name << ": the expectation above miscounts";
        }
        const TableShape& shape = shapeOf(seed.table);
        // Sorted by identifier so that the row at index i is the one fullRow builds from the
        // values at index i.
        const auto actual =
            server.query("SELECT * FROM " + bolvexaTable(shape) + " ORDER BY `" + shape.identifier + "`");
        // Has to stop the test: with a row too many, fullRow would ask the seed for a value it
        // does not have.
        ASSERT_EQ(actual.size(), rowCount);
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(show(actual[i]), show(fullRow(seed, i)));
        }
    }

    // The accented letters are stored as single latin2 bytes.
    const std::vector<std::pair<const char*, const char*>> stored = {
        {"SELECT HEX(zHely) FROM bolvexa.szallito", "50E96C646166616C7661"},
        {"SELECT HEX(zUtca) FROM bolvexa.szallito", "46F620752E203130302E"},
        {"SELECT HEX(vHely) FROM bolvexa.vevo", "50E96C646166616C7661"},
        {"SELECT HEX(vFizmod) FROM bolvexa.vevo", "E1747574616CE173"},
        {"SELECT HEX(cMegn) FROM bolvexa.cikk", "656C73F62063696B6B"},
        {"SELECT HEX(mTkelt) FROM bolvexa.mezonev WHERE mID = 3", "457266FC6C6C756E6773646174756D"},
        {"SELECT HEX(mSzamla) FROM bolvexa.mezonev WHERE mID = 1", "20"},
    };
    // HEX shows the bytes as stored, where a plain SELECT would convert them for the connection.
    // The é of Példafalva is the single byte E9 after 50; in UTF-8 it would be C3A9. The last row
    // shows that a blank label is kept as 20.
    for (const auto& [sql, hex] : stored) {
        EXPECT_EQ(server.value(sql), hex) << sql;
    }

    // A row added without an identifier gets the next one above the demo rows.
    const std::vector<std::pair<const char*, const char*>> nextIdentifiers = {
        {"szallito", "2"}, {"vevo", "2"}, {"sorszam", "3"}, {"cikk", "2"}, {"afa", "3"}, {"mezonev", "4"}};
    // The expected value is one above the number of demo rows: sorszam has two and goes on with 3,
    // mezonev has three and goes on with 4. The empty column list leaves the identifier to
    // auto_increment.
    for (const auto& [name, next] : nextIdentifiers) {
        const TableShape& shape = shapeOf(name);
        server.execute("INSERT INTO " + bolvexaTable(shape) + " () VALUES ()");
        EXPECT_EQ(server.value(std::string("SELECT MAX(`") + shape.identifier + "`) FROM " + bolvexaTable(shape)), next)
            << name;
    }
}

// In the order of the modes given to the suite below and as many as those, since modeName picks by
// index. The names are plain letters because the test framework accepts no commas or blanks, which
// the mode strings could bring in.
const char* const kModeNames[] = {"Default", "Lenient", "NoBackslashEscapes", "NoBackslashEscapesStrict"};

std::string modeName(const ::testing::TestParamInfo<std::string>& info) {
    return kModeNames[info.index];
}

// The empty string switches off all modes, strictness included. NO_BACKSLASH_ESCAPES makes the
// backslash an ordinary character in literals, and TRADITIONAL adds strict checking to it.
INSTANTIATE_TEST_SUITE_P(ServerModes, SeedRows,
                         ::testing::Values("STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,"
                                           "NO_ENGINE_SUBSTITUTION",
                                           "", "NO_BACKSLASH_ESCAPES", "NO_BACKSLASH_ESCAPES,TRADITIONAL"),
                         modeName);

TEST(Schema, AViewMadeUnderATableNameWhileTheRunBuildsStopsItBeforeTheExchangeWithBolvexaAsItWas) {
    TestServer server;
    // A view made by another session while the run builds its tables apart; the new delivery-note headers would
    // take the place of an object of their name.
    server.execute("CREATE DATABASE bolvexa");
    // An ordinary table outside the catalogue, which gives the view something to read and must
    // itself survive the refused run.
    server.execute("CREATE TABLE bolvexa.sajat (old INT, note VARCHAR(10))");
    server.execute("INSERT INTO bolvexa.sajat VALUES (1, 'egy'), (2, 'ketto')");

    const auto error =
        create("pw", [&](int step) {
            // Step 9 is szlevsor and szlevfej is step 10, so the view takes a name whose table has
            // not yet had its step, after the run has already begun building.
            if (step == 9) {
                server.execute("CREATE VIEW bolvexa.szlevfej AS SELECT old AS lID, note FROM bolvexa.sajat");
            }
        }).error;
    // Must stop the test when the run went through, because the checks below read the error text.
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->starts_with("The database bolvexa holds a view named szlevfej where the create run makes a "
                                   "table"))
        << *error;
    EXPECT_NE(error->find("Nothing was changed"), std::string::npos) << *error;
    // The list is complete: none of the catalogue's tables has reached bolvexa, not even those
    // whose steps were done before the view appeared.
    EXPECT_EQ(server.query("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                           "'bolvexa' ORDER BY 1"),
              (std::vector<Row>{{"sajat", "BASE TABLE"}, {"szlevfej", "VIEW"}}));
    // Reading through the view proves two things at once, that its definition still works and that
    // both rows of sajat are still there.
    EXPECT_EQ(server.query("SELECT * FROM bolvexa.szlevfej ORDER BY lID"),
              (std::vector<Row>{{"1", "egy"}, {"2", "ketto"}}));
    // What the run had built apart is gone as well; a refused run leaves no database of its own
    // behind.
    EXPECT_TRUE(testing::sideDatabases(server).empty());
}

TEST(Schema, ASecondRunRebuildsTheSameTablesWithOnlyTheDemoRows) {
    TestServer server;
    const auto error = create("pw").error;
    ASSERT_FALSE(error) << *error;
    // Ordered by table and position so that the results of two runs can be compared row for row.
    // Counters are left out here and looked at in the contents.
    const std::string columns = "SELECT TABLE_NAME, ENGINE, TABLE_COLLATION, COLUMN_NAME, ORDINAL_POSITION, "
                                "COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, COLLATION_NAME, EXTRA, COLUMN_KEY FROM "
                                "information_schema.COLUMNS JOIN information_schema.TABLES USING (TABLE_SCHEMA, "
                                "TABLE_NAME) WHERE TABLE_SCHEMA = 'bolvexa' ORDER BY TABLE_NAME, ORDINAL_POSITION";
    // Gathers into a single row the figures that the changes below disturb, so one comparison
    // before and one after are enough.
    const std::string contents = "SELECT (SELECT COUNT(*) FROM bolvexa.szlafej), "
                                 "(SELECT COUNT(*) FROM bolvexa.szlasor), "
                                 "(SELECT COUNT(*) FROM bolvexa.mezonev), "
                                 "(SELECT zNev1 FROM bolvexa.szallito), "
                                 "(SELECT GROUP_CONCAT(kAfa ORDER BY kID) FROM bolvexa.afa), "
                                 "(SELECT AUTO_INCREMENT FROM information_schema.TABLES "
                                 "WHERE TABLE_SCHEMA = 'bolvexa' AND TABLE_NAME = 'mezonev')";
    const auto schemaBefore = server.query(columns);
    // The column counts in the order of kTables, 234 in all. Without this check, two equally
    // incomplete schemas would compare as equal later on.
    ASSERT_EQ(schemaBefore.size(), 25u + 26 + 6 + 13 + 18 + 23 + 5 + 36 + 18 + 23 + 18 + 23);
    EXPECT_EQ(server.query(contents), (std::vector<Row>{{"0", "0", "3", "Demo Kft", "25,0", "4"}}));

    // The invoicing application has been at work.
    server.execute("INSERT INTO bolvexa.szlafej (fBszam) VALUES ('20100001')");
    server.execute("INSERT INTO bolvexa.szlasor (sBszam, sMenny) VALUES ('20100001', 2)");
    // Brings mezonev to four rows and its counter to 5; the second run must bring both back, to 3
    // and 4.
    server.execute("INSERT INTO bolvexa.mezonev (mkod) VALUES ('10099')");
    server.execute("UPDATE bolvexa.szallito SET zNev1 = 'Valami Bt'");
    // Leaves 25 as the only rate, so the later "25,0" can come only from demo rows written anew.
    server.execute("DELETE FROM bolvexa.afa WHERE kID = 2");

    // Asked before they are cleared, and answered yes: they are kept in a copy, bolvexa is built anew.
    const auto again = create("pw", {}, [](const ExistingData&) { return true; }).error;
    ASSERT_FALSE(again) << *again;
    // Same columns, types, defaults, collations and keys as after the first run, compared with the
    // server's own earlier answer and not with the shapes above.
    EXPECT_EQ(server.query(columns), schemaBefore);
    EXPECT_EQ(server.query(contents), (std::vector<Row>{{"0", "0", "3", "Demo Kft", "25,0", "4"}}));
}

// Covers the tables that get no demo rows, whose defaults the seed comparison does not reach.
// Since they start empty, the row put in is the only one and needs no search.
TEST(Schema, ARowGivenOnlyItsIdentifierHoldsEveryColumnsDefault) {
    TestServer server;
    const auto error = create("pw").error;
    ASSERT_FALSE(error) << *error;
    for (const char* name : kUnseededTables) {
        SCOPED_TRACE(name);
        const TableShape& shape = shapeOf(name);
        server.execute("INSERT INTO " + bolvexaTable(shape) + " (`" + shape.identifier + "`) VALUES (7)");
        Row expected;
        for (const auto& column : columnsOf(shape)) {
            expected.push_back(column.storedDefault);
        }
        // columnsOf has no default for the identifier, so its place holds NULL until the inserted
        // 7 is written over it.
        expected.front() = "7";
        const auto rows = server.query("SELECT * FROM " + bolvexaTable(shape));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(show(rows.front()), show(expected));
    }
}

// The value is -5 and not 0, since auto_increment normally answers a 0 with a number of its own,
// which would say nothing about the sign.
TEST(Schema, OnlyTheVatAndLabelSetIdentifiersTakeNegativeValues) {
    TestServer server;
    const auto error = create("pw").error;
    ASSERT_FALSE(error) << *error;
    for (const auto& table : kTables) {
        SCOPED_TRACE(table.name);
        const std::string count = std::string("SELECT COUNT(*) FROM ") + bolvexaTable(table);
        // Taken before the attempt because the tables with demo rows do not start at zero: sorszam
        // already has 2.
        const auto rowsBefore = server.value(count);
        const auto refused =
            rejection(server, "INSERT INTO " + bolvexaTable(table) + " (`" + table.identifier + "`) VALUES (-5)");
        if (table.signedIdentifier) {
            EXPECT_FALSE(refused) << *refused;
            // Looks for -5 itself, so a row stored under another number would not pass.
            EXPECT_EQ(server.value(std::string("SELECT COUNT(*) FROM ") + bolvexaTable(table) + " WHERE `" +
                                   table.identifier + "` = -5"),
                      "1");
        } else {
            // The server runs in strict mode: the value is refused, not clamped.
            ASSERT_TRUE(refused);
            // The message must name the identifier, so that a refusal for some other reason does
            // not count as the range check.
            EXPECT_NE(refused->find("Out of range value for column '" + std::string(table.identifier) + "'"),
                      std::string::npos)
                << *refused;
            EXPECT_EQ(server.value(count), rowsBefore);
        }
    }
}

} // namespace
} // namespace bolvexa
