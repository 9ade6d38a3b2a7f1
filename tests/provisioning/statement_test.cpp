// A statement as the connection sends it: made only by the text helpers, each mark filled with a value of its kind,
// and a text whose marks and values do not match refused before anything reaches the server.

#include "provisioning/connection/connection.h"
#include "provisioning/connection/database_error.h"
#include "provisioning/texts/statement.h"
#include "provisioning/texts/statement_texts.h"
#include "tests/support/test_server.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace bolvexa {
namespace {

using testing::TestServer;

// A mark takes a value of its own kind and of no other: the wrong one does not compile.
static_assert(std::is_constructible_v<MarkValue, const Mark<Identifier>&, const Identifier&>);
static_assert(std::is_constructible_v<MarkValue, const Mark<Literal>&, const Literal&>);
static_assert(std::is_constructible_v<MarkValue, const Mark<Number>&, unsigned long>);
static_assert(std::is_constructible_v<MarkValue, const Mark<Fragment>&, const Fragment&>);
// A name goes between backticks and a literal between single quotes, as the cases below show, so a
// value swapped for the other kind would still be text but mean something else in the SQL.
static_assert(!std::is_constructible_v<MarkValue, const Mark<Identifier>&, const Literal&>);
static_assert(!std::is_constructible_v<MarkValue, const Mark<Literal>&, const Identifier&>);
static_assert(!std::is_constructible_v<MarkValue, const Mark<Fragment>&, const Identifier&>);
// Raw strings are refused for each kind of mark: they carry no quoting, and a quote inside one
// would end the literal or name early.
static_assert(!std::is_constructible_v<MarkValue, const Mark<Identifier>&, std::string>);
static_assert(!std::is_constructible_v<MarkValue, const Mark<Literal>&, const char*>);
static_assert(!std::is_constructible_v<MarkValue, const Mark<Number>&, std::string>);
static_assert(!std::is_constructible_v<MarkValue, const Mark<Fragment>&, std::string>);
// Only the text helpers make a statement or a value, and the connection sends nothing else.
static_assert(!std::is_constructible_v<Statement, std::string>);
// These traits look from outside the class, so a private constructor counts as none, while a
// friend could still use it.
static_assert(!std::is_constructible_v<Identifier, std::string>);
static_assert(!std::is_constructible_v<Literal, std::string>);
static_assert(!std::is_constructible_v<Fragment, std::string>);
// The trait counts implicit conversions too, so this would also fail if Statement gained a
// converting constructor from std::string, even with execute itself unchanged.
static_assert(!std::is_invocable_v<decltype(&Connection::execute), Connection&, std::string>);
static_assert(!std::is_invocable_v<decltype(&Connection::select), Connection&, const char*>);
// This keeps the refusal for execute above from holding for the wrong reason: if execute came to
// need a second argument, that check would still pass and only this one would fail.
static_assert(std::is_invocable_v<decltype(&Connection::execute), Connection&, const Statement&>);

TEST(Statement, ValuesGoInAsSentAndAMarksTextInAValueStaysAsItIs) {
    struct Case {
        const char* what;
        std::function<Statement()> made;
        std::string sent;
    };
    const std::vector<Case> cases = {
        {"a name in Windows-1250 and one holding a backtick and a mark's text",
         [] {
             // The backtick in the second name is doubled, giving `a``{table}`. The {table} within
             // it stays, so a value put in is not searched for marks again.
             return filledStatement(sql::kCountRows, {{marks::schema, quotedIdentifier("sz\xE1ml\xE1k")},
                                                      {marks::table, quotedIdentifier("a`{table}")}});
         },
         "SELECT COUNT(*) FROM `sz\xE1ml\xE1k`.`a``{table}`\r\n"},
        {"a literal, escaped",
         [] {
             // The quote gets a backslash before it: it's becomes it\'s, written with two
             // backslashes in the C++ string below.
             return filledStatement(sql::kTablesOf, {{marks::name, quotedLiteral("it's {name}")}});
         },
         "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'it\\'s {name}' ORDER BY 1\r\n"},
        {"a number",
         [] {
             return filledStatement(
                 sql::kFirstRows,
                 {{marks::schema, quotedIdentifier("c")}, {marks::table, quotedIdentifier("t")}, {marks::limit, 21u}});
         },
         "SELECT * FROM `c`.`t` LIMIT 21\r\n"},
        {"moves listed, an empty list left out",
         [] {
             // The filled fragments are joined with a comma and a space. The empty inner list adds
             // no separator; if it did, a stray comma would stand between the two moves and break
             // the RENAME.
             const Fragment moves =
                 listed({filledFragment(sql::kMoveTable, {{marks::table, quotedIdentifier("vevo")},
                                                          {marks::copy, quotedIdentifier("bolvexa_mentes_x")}}),
                         listed({}),
                         filledFragment(sql::kBringInTable, {{marks::table, quotedIdentifier("afa")},
                                                             {marks::build, quotedIdentifier("bolvexa_uj_y")}})});
             return filledStatement(sql::kRenameTables, {{marks::moves, moves}});
         },
         "RENAME TABLE `bolvexa`.`vevo` TO `bolvexa_mentes_x`.`vevo`, `bolvexa_uj_y`.`afa` TO `bolvexa`.`afa`\r\n"},
        {"a UTF-8 text for a utf8mb4 connection, NULL and a binary string",
         [] {
             // The ő keeps its two UTF-8 bytes, C5 91, both in the text and in the value, where
             // Windows-1250 would have the single byte F5. NULL goes in without quotes, since
             // 'NULL' would be a string.
             return filledUtf8Statement(
                 "SELECT {name}, {bytes}, 'ő'",
                 {{marks::name, nullLiteral()}, {marks::bytes, binaryLiteral(quotedLiteral("\xC5\x91"))}});
         },
         "SELECT NULL, _binary '\xC5\x91', '\xC5\x91'\r\n"},
        {"a kept definition, its bytes as the server gave them, braces and all",
         [] { return keptDefinitionStatement("CREATE VIEW v AS SELECT '{name}' AS x\n"); },
         "CREATE VIEW v AS SELECT '{name}' AS x\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.made().bytes(), c.sent) << c.what;
    }
    EXPECT_EQ(quotedLiteral("a'b\\", true).view(), "'a''b\\'");
}

// A text whose marks and values do not match one for one is a fault of the tool: refused where the statement is
// made, so that the connection never sends it (nothing reaches the server, and the connection is not even opened).
TEST(Statement, AMarkLeftUnfilledOrAValueForAMarkTheTextLacksIsRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* what;
        // A function and not a finished Statement, because making it throws: the throw has to come
        // inside the try below, not while this list is being built.
        std::function<Statement()> made;
        // A part of the expected message, so the wording around it may change freely.
        std::string said;
    };
    const std::vector<Case> cases = {
        {"a text with a mark, sent as it is", [] { return statementText(sql::kTablesOf); }, "{name} is not filled"},
        {"a mark left unfilled",
         [] {
             return filledStatement(sql::kCountRows, {{marks::schema, quotedIdentifier("c")}});
         },
         "{table} is not filled"},
        {"a value for a mark the text lacks",
         [] {
             return filledStatement(sql::kDropSideDatabase,
                                    {{marks::database, quotedIdentifier("d")}, {marks::table, quotedIdentifier("t")}});
         },
         "{table}, which the statement text does not have"},
        {"a number for a text without one",
         [] {
             return filledStatement(sql::kTablesOf, {{marks::name, quotedLiteral("d")}, {marks::limit, 1}});
         },
         "{limit}, which the statement text does not have"},
        {"one mark given twice",
         [] {
             // The two values differ, so taking either one silently would name a database the
             // caller may not have meant.
             return filledStatement(sql::kDropSideDatabase, {{marks::database, quotedIdentifier("d")},
                                                             {marks::database, quotedIdentifier("e")}});
         },
         "{database} is given two values"},
        {"a utf8mb4 text with a mark left unfilled",
         [] { return filledUtf8Statement(sql::kSetResultsCharacterSet, {}); }, "{charset} is not filled"},
        {"a move with a mark left unfilled",
         [] {
             // The inner fragment is refused while it is being made, before the outer text is
             // filled, so the message names {copy} and not {moves}.
             return filledStatement(
                 sql::kRenameTables,
                 {{marks::moves, filledFragment(sql::kMoveTable, {{marks::table, quotedIdentifier("t")}})}});
         },
         "{copy} is not filled"},
    };
    TestServer server;
    Connection connection;
    for (const auto& c : cases) {
        try {
            // The argument is made before execute is entered, so a refusal leaves the connection
            // untouched.
            connection.execute(c.made());
            ADD_FAILURE() << c.what << ": sent";
        } catch (const std::logic_error& error) {
            // The message is checked too, since a logic_error about another mark would otherwise
            // pass for the expected one.
            EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << c.what << ": " << error.what();
        } catch (const DatabaseError& error) {
            ADD_FAILURE() << c.what << ": sent, and the server said " << error.what();
        }
    }
    // One connection serves all the cases, so checking once after the loop covers each of them.
    EXPECT_FALSE(connection.isOpen());
    EXPECT_EQ(server.receivedStatements(), std::vector<std::string>{});
}

} // namespace
} // namespace bolvexa
