// Text from other sessions, as a message shows it: passwords masked, control characters visible, length bounded.

#include "provisioning/texts/sanitiser.h"

#include <gtest/gtest.h>

namespace bolvexa {
namespace {

// Each row pairs a statement with the exact text maskedPasswords must give back. The quotes of a
// masked literal stay and one … stands for the content whatever its length, so the length is not
// shown either.
TEST(ShownText, EveryPasswordClauseIsMaskedAndNothingElse) {
    struct Case {
        const char* statement;
        const char* shown;
    };
    // A doubled quote ('it''s') and a backslashed one ('a\'b') do not end a literal; taking them
    // for its end would show the rest of the password. The last two rows hold AS and BY before
    // literals without any password clause, and must come back unchanged.
    const Case cases[] = {
        {"ALTER USER a@b IDENTIFIED BY 'hunter2'", "ALTER USER a@b IDENTIFIED BY '…'"},
        {"create user 'u'@'h' identified by password '*ABC'", "create user 'u'@'h' identified by password '…'"},
        {"ALTER USER u IDENTIFIED VIA mysql_native_password USING PASSWORD(\"x\") OR unix_socket",
         "ALTER USER u IDENTIFIED VIA mysql_native_password USING PASSWORD(\"…\") OR unix_socket"},
        {"ALTER USER u IDENTIFIED WITH mysql_native_password AS '*AB'",
         "ALTER USER u IDENTIFIED WITH mysql_native_password AS '…'"},
        {"SET PASSWORD FOR 'u'@'localhost' = PASSWORD('x')", "SET PASSWORD FOR 'u'@'localhost' = PASSWORD('…')"},
        {"SET PASSWORD FOR 'u'@'h' = 'x'", "SET PASSWORD FOR 'u'@'h' = '…'"},
        {"set password = old_password('x')", "set password = old_password('…')"},
        {"GRANT ALL ON *.* TO u IDENTIFIED BY 'it''s' WITH GRANT OPTION",
         "GRANT ALL ON *.* TO u IDENTIFIED BY '…' WITH GRANT OPTION"},
        {"GRANT ALL ON *.* TO u IDENTIFIED BY 'a\\'b', v IDENTIFIED BY 'c'",
         "GRANT ALL ON *.* TO u IDENTIFIED BY '…', v IDENTIFIED BY '…'"},
        {"CHANGE MASTER TO MASTER_PASSWORD = 'x', MASTER_USER = 'r'",
         "CHANGE MASTER TO MASTER_PASSWORD = '…', MASTER_USER = 'r'"},
        // Cut short by whoever showed it: the open literal is masked to the end.
        {"ALTER USER u IDENTIFIED BY 'secr", "ALTER USER u IDENTIFIED BY '…'"},
        {"SELECT 'a' AS 'b' FROM t ORDER BY 'c'", "SELECT 'a' AS 'b' FROM t ORDER BY 'c'"},
        {"UPDATE vevo SET vNev = 'by' WHERE vID = 1", "UPDATE vevo SET vNev = 'by' WHERE vID = 1"},
    };
    for (const auto& [statement, shown] : cases) {
        EXPECT_EQ(maskedPasswords(statement), shown) << statement;
    }
}

TEST(ShownText, ControlCharactersBecomeVisibleEscapesAndLongTextsAreCut) {
    struct Case {
        // A std::string and not a pointer, because some rows are built at run time from repeated
        // characters.
        std::string text;
        std::string shown;
    };
    // U+009B, encoded as C2 9B, shows as its code point \x9b, while bytes that are not UTF-8 show
    // one by one. At most 200 characters come out: 200 pass whole, 201 become 199 and the
    // ellipsis.
    const Case cases[] = {
        {"a\x1b]0;title\x07z", "a\\x1b]0;title\\x07z"},
        {"line\r\nfake\tline\x7f", "line\\x0d\\x0afake\\x09line\\x7f"},
        {"C1 \xC2\x9B"
         "31m and \xC2\x85",
         "C1 \\x9b31m and \\x85"},
        {"not UTF-8: \xFF\xC3", "not UTF-8: \\xff\\xc3"},
        {"árvíztűrő tükörfúrógép €", "árvíztűrő tükörfúrógép €"},
        {std::string(200, 'x'), std::string(200, 'x')},
        {std::string(201, 'x'), std::string(199, 'x') + "…"},
        {std::string(190, 'x') + std::string(20, '\n'), std::string(190, 'x') +
                                                            [] {
                                                                std::string escapes;
                                                                // The bound counts an escape as one character, not
                                                                // four: 190 letters and 9 escapes make 199, and the
                                                                // ellipsis is the 200th.
                                                                for (int i = 0; i < 9; ++i) {
                                                                    escapes += "\\x0a";
                                                                }
                                                                return escapes + "…";
                                                            }()},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(harmless(text), shown) << text;
    }
    // The escape character sits inside the password, so it goes with the literal and leaves no
    // \x1b behind.
    EXPECT_EQ(shownStatement("SET PASSWORD = '\x1b[2K'"), "SET PASSWORD = '…'");
}

} // namespace
} // namespace bolvexa
