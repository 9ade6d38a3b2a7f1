// The command-line tool reads MariaDB's client option files as MariaDB's own reader does: the same files, groups,
// includes and values.

#include "cli/option_files.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace bolvexa::cli {
namespace {

// Tests the option reader in two ways: against settings spelled out in the test, and against
// MariaDB's my_print_defaults run on the same file. The fixture gives a test its own temporary
// directory, where write places files and whose removal in TearDown takes them away again. For the
// comparison, mariadbReads and weRead bring both readers' results into one form, a list of
// "name=value" lines or nothing when the reader stopped. Where the two differ on purpose, on files
// that include themselves, lastValues reduces both lists to what a client would end up with.
class OptionFiles : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(directory_); }

    // Puts TEXT into NAME below the test's directory and returns the full path. Missing parent
    // folders are made, so "conf.d/10-early.cnf" works, and a file of that name is replaced, which
    // the loops over cases rely on when they reuse one name.
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = directory_ + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // Binary mode keeps carriage returns and odd bytes as the case gives them. The stream is a
        // temporary, so the file is flushed and closed at the end of this statement, before a
        // reader opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        // The mode must not depend on the umask: MariaDB's reader ignores an option file that
        // others may write to. It also puts back 0644 after a case that left the same file at
        // 0666.
        chmod(path.c_str(), 0644);
        return path;
    }

    std::string directory_ = testing::makeTemporaryDirectory("bolvexa-options");
};

// The two files together fill one set of settings. The user comes from [client] in the first and
// survives the second, whose [mysql] user belongs to another program; the port stands under
// [mysqld] alone and so stays unset.
TEST_F(OptionFiles, TakesTheClientGroupsInFileOrderAndLeavesTheOthers) {
    const std::string first = write("my.cnf", "[client-server]\n"
                                              "socket = /run/first.sock\n"
                                              "[mysqld]\n"
                                              "user = mysql\n"
                                              "port = 3307\n"
                                              "[client]\n"
                                              "user = admin\n"
                                              "default-character-set = utf8mb4\n"
                                              "database = elsewhere\n");
    // The quoted password carries three traps: a '#' inside the quotes belongs to the value, \"
    // stands for a plain quote, and the comment after the closing quote is dropped. What remains
    // is a b#c"d. The bare host value ends before its comment.
    const std::string second = write("home.cnf", "# the login's own\n"
                                                 "[client-mariadb]\n"
                                                 "password = \"a b#c\\\"d\"  # quoted, comment after\n"
                                                 "host=localhost # comment\n"
                                                 "[mysql]\n"
                                                 "user = not-for-us\n");
    // The path in the middle names no file. It is passed over without an error, and the file after
    // it is still read.
    const OptionFileSettings settings = readOptionFiles({first, directory_ + "/missing.cnf", second});
    EXPECT_EQ(settings.user, "admin");
    ASSERT_TRUE(settings.password);
    EXPECT_EQ(settings.password->view(), "a b#c\"d");
    EXPECT_EQ(settings.host, "localhost");
    EXPECT_EQ(settings.socket, "/run/first.sock");
    EXPECT_FALSE(settings.port);
}

// An include takes effect at the place where it stands. In conf.d, 10-early sets user early and
// port 3310, then 20-late sets user late, so the result is late with port 3310. The .txt file must
// leave no trace.
TEST_F(OptionFiles, FollowsIncludesAndReadsADirectorysFilesInNameOrder) {
    write("conf.d/20-late.cnf", "[client]\nuser = late\n");
    write("conf.d/10-early.cnf", "[client]\nuser = early\nport = 3310\n");
    write("conf.d/ignored.txt", "[client]\nuser = ignored\n");
    write("extra.cnf", "[client]\nhost = db.example\n");
    // The main file's own group ends with an option the settings have no field for and a switch
    // without a value; neither may stop the reading.
    const std::string main = write("my.cnf", "!includedir " + directory_ + "/conf.d/\n!include " + directory_ +
                                                 "/extra.cnf\n[client]\nmax_allowed_packet = 16M\nskip-ssl\n");
    const OptionFileSettings settings = readOptionFiles({main});
    EXPECT_EQ(settings.user, "late");
    EXPECT_EQ(settings.port, 3310u);
    EXPECT_EQ(settings.host, "db.example");
}

TEST_F(OptionFiles, ALineThatCannotBeReadIsNamedWithItsFileAndLine) {
    struct Case {
        std::string text;
        std::string message;
    };
    // The two ports fail for different reasons: 33o6 holds a letter, while 70000 is a number but
    // above 65535, the highest port.
    const Case cases[] = {
        {"[client]\nport = 33o6\n", ":2: port 33o6 is no port number"},
        {"[client]\nport = 70000\n", ":2: port 70000 is no port number"},
        {"[client\n", ":1: a group name without ']'"},
        {"user = early\n[client]\n", ":1: an option before the first [group]"},
        {"[client]\n\n!include   \n", ":3: !include names no file"},
    };
    for (const auto& c : cases) {
        const std::string path = write("bad.cnf", c.text);
        try {
            readOptionFiles({path});
            // Reached when the reader returns normally, which would mean that it accepted the bad
            // line.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), path + c.message);
        }
    }
}

// What MariaDB's own reader takes from FILE: my_print_defaults' lines "--name=value" (or "--name"), or nothing when
// it stops with an error. A value may hold a newline, so the lines are split where a newline is followed by "--".
std::optional<std::vector<std::string>> mariadbReads(const std::string& file, const std::string& directory) {
    const std::string program = "/usr/bin/my_print_defaults";
    // A missing program has to fail the test. Returning nothing here would read as "MariaDB's
    // reader stopped" and could pass for agreement with our reader.
    if (!std::filesystem::exists(program)) {
        throw std::runtime_error(program + " is missing (Debian package mariadb-client-core)");
    }
    const std::string output = directory + "/printed";
    // The groups named here are the ones a MariaDB client reads. With --defaults-file the program
    // looks at FILE and what it includes, not at the option files of the machine the test runs on.
    const pid_t pid = testing::startProcess(
        {.arguments = {program, "--defaults-file=" + file, "client", "client-server", "client-mariadb"},
         .output = testing::Stream::replace(output),
         .error = testing::Stream::appendTo("/dev/null")});
    if (testing::exitStatusOf(pid) != 0) {
        return std::nullopt;
    }
    std::string text = testing::fileText(output);
    std::vector<std::string> lines;
    // No output means that the file sets nothing for these groups, which differs from a reader
    // that stopped. The return must come before the cutting below, since substr(2) throws on an
    // empty string.
    if (text.empty()) {
        return lines;
    }
    EXPECT_TRUE(text.starts_with("--") && text.ends_with("\n")) << text;
    // Cuts the leading "--" and the final newline, so that the loop sees nothing but separators
    // between options. "--user=x\n" has 9 characters; the 6 from position 2 on are "user=x".
    text = text.substr(2, text.size() - 3);
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find("\n--", at);
        // For the last option next is npos, and the huge length that results is cut by substr to
        // the end of the text.
        lines.push_back(text.substr(at, next - at));
        if (next == std::string::npos) {
            return lines;
        }
        // Skips the newline and both dashes: in "user=x\n--host=h" the separator is found at 6 and
        // the next name starts at 9.
        at = next + 3;
    }
}

// The same lines from our reader, or nothing when it stops with an error.
std::optional<std::vector<std::string>> weRead(const std::string& file) {
    // The reader wants a place for its warnings; the comparison leaves them out.
    std::vector<std::string> warnings;
    try {
        std::vector<std::string> lines;
        for (const auto& option : clientOptions(file, warnings)) {
            // A switch becomes its bare name and an option with an empty value becomes "name=",
            // the same distinction my_print_defaults prints.
            lines.push_back(option.name + (option.value ? "=" + *option.value : ""));
        }
        return lines;
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// What a client ends up with: each option's last value.
std::map<std::string, std::string> lastValues(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> values;
    for (const auto& line : lines) {
        const std::size_t equals = line.find('=');
        // The stored value keeps its '=' in front. An empty value is thus "=" and cannot be
        // confused with a switch or with a value that reads "(switch)". The first '=' splits the
        // line, so later ones stay in the value.
        values[line.substr(0, equals)] = equals == std::string::npos ? std::string("(switch)") : line.substr(equals);
    }
    return values;
}

TEST_F(OptionFiles, EachTextIsReadAsMariaDbsOwnReaderReadsIt) {
    write("g.cnf", "[client]\nport = 3311\n");
    write("conf.d/b.cnf", "[client]\nhost = from-cnf\n");
    write("conf.d/a.ini", "[client]\nhost = from-ini\n");
    write("conf.d/c.cnf", "[mysqld]\nuser = mysql\n[client-server]\nsocket = /run/c.sock\n");
    write("loop.cnf", "[client]\nuser = before\n!include " + directory_ + "/f.cnf\nuser = after\n");
    struct Case {
        const char* name;
        std::string text;
        mode_t mode = 0644;
        // A file that includes itself: MariaDB's reader reads it again to its depth limit, ours once; a client ends
        // with the same values.
        bool readOnce = false;
    };
    // The table gives no expected results: MariaDB's reader, run on the same text, decides what is
    // right. A text at which both readers stop counts as agreement.
    const Case cases[] = {
        {"'#' inside a bare value", "[client]\npassword=ab#cd\n"},
        {"';' after a blank", "[client]\npassword=abc ;def\nuser = u ; v\n"},
        {"an unquoted tab", "[client]\npassword=abc\tdef\nuser =\tx\t\n"},
        {"a backslash the reader does not know", "[client]\npassword=\"C:\\dir\\x\"\n"},
        {"\\r and the other escapes", "[client]\npassword=\"a\\rb\"\nuser=a\\sb\\\\c\\t\\b\\'\\\n"},
        {"loose- before a name", "[client]\nloose-password=x\nloose_user = y\n"},
        {"a quote that does not end the value", "[client]\npassword=\"a\"b\nuser='it''s'\nhost=\"a'\n"},
        {"a lone quote", "[client]\npassword=\"\n"},
        {"a file that includes itself", "[client]\nuser = x\n!include {dir}/f.cnf\npassword = y\n", 0644, true},
        {"two files that include each other", "[client]\nuser = x\n!include {dir}/loop.cnf\n", 0644, true},
        {"[CLIENT] in capitals", "[CLIENT]\nuser=u\n[Client-Server]\nhost = h\n"},
        {"blanks inside the brackets", "[ client ]\nuser=u\n[client ] # c\nhost=h\n"},
        {"groups of other programs", "[mysql]\nuser=no\n[client-server]\nuser_name=x\n[client-mariadb]\nhost=h\n"},
        {"an option before any group", "user=u\n[client]\nuser=v\n"},
        {"a group without ']'", "[client\nuser=u\n"},
        {"an !includedir that does not exist", "[client]\n!includedir {dir}/none\nuser=x\n"},
        {"an !includedir: .cnf files in name order", "[client]\n!includedir {dir}/conf.d\n"},
        {"!include spaced out", "[client]\n!  include   {dir}/g.cnf   \n"},
        {"!include on a last line without a newline", "[client]\nuser=x\n!include {dir}/g.cnf"},
        {"!include of a file that does not exist", "[client]\n!include {dir}/none.cnf\nuser=x\n"},
        {"!include naming nothing", "[client]\n!include \nuser=x\n"},
        {"an unknown directive", "[client]\n!foo bar\nuser=x\n!includes x\n"},
        {"!include alone", "[client]\nuser=x\n!include\n"},
        {"!include alone on a last line without a newline", "[client]\nuser=x\n!include"},
        {"a file anyone may write to", "[client]\nuser=x\n", 0666},
        {"a switch, an empty value", "[client]\npassword\nuser = \n"},
        {"a backslash before a quote outside quotes", "[client]\npassword=a\\\"b#c\n"},
        {"comments and blanks", "# top\n[client]\n   # x\n ; y\n  user=y  \nhost = a # b=c\n"},
        {"a comment after a quoted value", "[client]\npassword = \"x y\"  # c\nuser = 'a#b' ; c\n"},
        {"Windows line ends", "[client]\r\nuser=x\r\n"},
        {"no-break spaces around a value", "[client]\nuser=x\xC2\xA0\npassword=\xA0y\xA0\n"},
        {"a name with a blank in it", "[client]\nmy user = x\nuser\t= z\n"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        // Puts the test's directory in for each {dir}, a marker of 5 characters. The search starts
        // anew after a replacement and ends because the directory's path does not contain the
        // marker.
        for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}")) {
            text.replace(at, 5, directory_);
        }
        const std::string file = write("f.cnf", text);
        // Must follow write, which sets 0644 whatever the case asks for.
        chmod(file.c_str(), c.mode);
        const auto theirs = mariadbReads(file, directory_);
        const auto ours = weRead(file);
        // Ends the test at the first disagreement. Past this line, having THEIRS means having OURS
        // as well, which the dereferences below need.
        ASSERT_EQ(theirs.has_value(), ours.has_value()) << c.name << ": only one of the readers stopped";
        if (!theirs) {
            continue;
        }
        // For the including files the lists differ in length by design, so the final values are
        // compared. The shorter list then shows that our reader did not go round the loop as
        // MariaDB's does.
        if (c.readOnce) {
            EXPECT_EQ(lastValues(*ours), lastValues(*theirs)) << c.name;
            EXPECT_LT(ours->size(), theirs->size()) << c.name << ": read more than once";
        } else {
            EXPECT_EQ(*ours, *theirs) << c.name;
        }
    }
}

TEST_F(OptionFiles, TheDistributionsOwnFilesAreReadAsMariaDbsOwnReaderReadsThem) {
    const std::string file = "/etc/mysql/my.cnf";
    if (!std::filesystem::exists(file)) {
        GTEST_SKIP() << file << " is not installed";
    }
    const auto theirs = mariadbReads(file, directory_);
    // Without this, two readers that both stopped would compare equal, and the test would pass
    // with nothing read.
    ASSERT_TRUE(theirs.has_value());
    EXPECT_EQ(weRead(file), theirs);
}

// Upper-case group names count, and loose- or loose_ in front of a name is taken off before the
// option is looked up. The user is set twice, anna and then bea in a later group, and the later
// one stands.
TEST_F(OptionFiles, TheSettingsAreTheLastValuesWhateverTheGroupsCaseAndTheLoosePrefix) {
    const std::string file = write("my.cnf", "[CLIENT]\n"
                                             "loose-user = anna\n"
                                             "loose_password = \"pw#1\"\n"
                                             "[client-server]\n"
                                             "host = db\n"
                                             "port = 3307\n"
                                             "loose-socket = /run/x.sock\n"
                                             "[client-mariadb]\n"
                                             "user = bea\n");
    const OptionFileSettings settings = readDefaultsFile(file);
    EXPECT_EQ(settings.user, "bea");
    ASSERT_TRUE(settings.password);
    EXPECT_EQ(settings.password->view(), "pw#1");
    EXPECT_EQ(settings.host, "db");
    EXPECT_EQ(settings.port, 3307u);
    EXPECT_EQ(settings.socket, "/run/x.sock");
}

} // namespace
} // namespace bolvexa::cli
