#include "cli/option_files.h"
#include "tests/support/files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace bolvexa::cli {
namespace {

class OptionFiles : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::string write(const std::string& name, const std::string& text) {
        const std::string path = directory_ + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
        return path;
    }

    std::string directory_ = testing::makeTemporaryDirectory("bolvexa-options");
};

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
    const std::string second = write("home.cnf", "# the login's own\n"
                                                 "[client-mariadb]\n"
                                                 "password = \"a b#c\\\"d\"  # quoted, comment after\n"
                                                 "host=localhost ; comment\n"
                                                 "[mysql]\n"
                                                 "user = not-for-us\n");
    const OptionFileSettings settings = readOptionFiles({first, directory_ + "/missing.cnf", second});
    EXPECT_EQ(settings.user, "admin");
    ASSERT_TRUE(settings.password);
    EXPECT_EQ(settings.password->view(), "a b#c\"d");
    EXPECT_EQ(settings.host, "localhost");
    EXPECT_EQ(settings.socket, "/run/first.sock");
    EXPECT_FALSE(settings.port);
}

TEST_F(OptionFiles, FollowsIncludesAndReadsADirectorysFilesInNameOrder) {
    write("conf.d/20-late.cnf", "[client]\nuser = late\n");
    write("conf.d/10-early.cnf", "[client]\nuser = early\nport = 3310\n");
    write("conf.d/ignored.txt", "[client]\nuser = ignored\n");
    write("extra.cnf", "[client]\nhost = db.example\n");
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
    const Case cases[] = {
        {"[client]\nport = 33o6\n", ":2: port 33o6 is no port number"},
        {"[client]\nport = 70000\n", ":2: port 70000 is no port number"},
        {"[client\n", ":1: a group name without ']'"},
        {"[client]\n\npassword = \"open\n", ":3: a quoted value is not closed"},
    };
    for (const auto& c : cases) {
        const std::string path = write("bad.cnf", c.text);
        try {
            readOptionFiles({path});
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), path + c.message);
        }
    }
}

} // namespace
} // namespace bolvexa::cli
