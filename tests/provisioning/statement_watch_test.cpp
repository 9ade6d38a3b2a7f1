// The watch: a statement answered while the watch still connects returns, and one that waits for a backup lock is
// ended and said as such.

#include "provisioning/connection/database_error.h"
#include "provisioning/guards/statement_watch.h"
#include "provisioning/texts/sql_text.h"
#include "tests/support/test_server.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace bolvexa {
namespace {

using namespace std::chrono_literals;
using testing::TestServer;

// A socket that takes connections and never says a word: a client's connect to it waits for the server's greeting
// until its connect timeout.
class SilentSocket {
public:
    explicit SilentSocket(std::string path) : path_(std::move(path)) {
        descriptor_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        if (descriptor_ < 0 || bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(descriptor_, 8) != 0) {
            throw std::runtime_error("cannot listen on " + path_);
        }
    }
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;
    ~SilentSocket() {
        close(descriptor_);
        unlink(path_.c_str());
    }
    const std::string& path() const noexcept { return path_; }

private:
    std::string path_;
    int descriptor_ = -1;
};

// The watch looks at a statement that takes long from a connection of its own. Where that connection is slow to
// open (a server that no longer takes new sessions), the run's statement still returns as soon as the server answers
// it, not when the watch's connect gives up.
TEST(StatementWatch, AStatementReturnsWhenItIsAnsweredWhileTheWatchIsStillConnecting) {
    TestServer server;
    Connection connection;
    connection.open();
    const SilentSocket silent(server.directory() + "/silent.sock");
    ConnectionSettings lookSettings = connection.settings();
    lookSettings.socket = silent.path();
    lookSettings.connectTimeout = 8;
    lookSettings.readTimeout = 8;
    StatementWatch watch(lookSettings, connection.sessionId());

    // The watch begins its look after 0.2 s and waits in its connect for 8 s; the statement is answered after 1 s.
    const auto started = std::chrono::steady_clock::now();
    sendWatched(connection, watch, statementText("SELECT SLEEP(1)"), 200ms);
    const auto took = std::chrono::steady_clock::now() - started;

    EXPECT_LT(took, 5s) << "the statement waited for the watch's connect";
    EXPECT_FALSE(watch.sawBackupLock());
}

// What the watch is for: a statement that waits for a backup lock another session holds, which the account
// statements do without any bound, is ended once it has waited its look time, and is said as what it waited for.
TEST(StatementWatch, EndsAStatementThatWaitsForABackupLockAndSaysSo) {
    TestServer server;
    Connection connection;
    connection.open();
    StatementWatch watch(connection.settings(), connection.sessionId());
    testing::HeldSession backup(server);
    backup.execute("FLUSH TABLES WITH READ LOCK");

    std::optional<std::string> error;
    try {
        sendWatched(connection, watch, statementText("CREATE USER watched@localhost"), 500ms);
    } catch (const DatabaseError& raised) {
        error = raised.what();
    }
    EXPECT_TRUE(watch.sawBackupLock());
    ASSERT_TRUE(error) << "the statement went through under the backup lock";
    EXPECT_NE(error->find("backup"), std::string::npos) << *error;

    backup.close();
    EXPECT_EQ(testing::accountCount(server, "watched"), "0");
    // The watch and the connection go on: the next statement is answered as usual.
    sendWatched(connection, watch, statementText("SELECT 1"));
    EXPECT_FALSE(watch.sawBackupLock());
}

} // namespace
} // namespace bolvexa
