// The look at an earlier installation's records while the office deletes rows meanwhile.

#include "provisioning/move/earlier_records.h"
#include "tests/provisioning/create_outcome.h"
#include "tests/support/test_server.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace bolvexa {
namespace {

using testing::TestServer;

// The office's application, deleting every row of a table from a session of its own the moment the look has had the
// answer to its statement number `after`.
class DeletesAfterAnswer : public StatementObserver {
public:
    DeletesAfterAnswer(const TestServer& server, std::size_t after, std::string table)
        : server_(server), after_(after), table_(std::move(table)) {}
    void statementSent() override {}
    void answerRead() override {
        if (++answers_ == after_) {
            server_.execute("DELETE FROM bolvexa." + table_);
        }
    }

private:
    const TestServer& server_;
    std::size_t after_;
    std::string table_;
    std::size_t answers_ = 0;
};

// The look reads a table's first rows, and counts the rest with a second statement. Rows the office deletes in
// between must not turn the count of its own rows into a wrapped-around figure of twenty digits.
TEST(EarlierRecords, RowsDeletedBetweenTheLookAndTheCountAreNotCountedAsMore) {
    TestServer server;
    ASSERT_FALSE(create("pw").error);
    server.execute("INSERT INTO bolvexa.vevo (vID, vNeve) VALUES (2, 'saját'), (3, 'saját'), (4, 'saját')");
    Connection connection;
    connection.open();

    // Which of the look's statements reads vevo's first rows: the same look, once without the office.
    const std::size_t before = server.receivedStatements().size();
    const ExistingData quiet = lookAtExistingData(connection);
    const auto sent = server.receivedStatements();
    const auto firstRows =
        std::find_if(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end(),
                     [](const std::string& text) { return text.starts_with("SELECT * FROM `bolvexa`.`vevo` LIMIT"); });
    ASSERT_NE(firstRows, sent.end());
    ASSERT_EQ(quiet.tables.size(), 1u);
    EXPECT_EQ(quiet.tables.front().rows, 3u);

    DeletesAfterAnswer office(server, static_cast<std::size_t>(firstRows - sent.begin()) - before + 1, "vevo");
    connection.setObserver(&office);
    const ExistingData looked = lookAtExistingData(connection);
    connection.setObserver(nullptr);

    EXPECT_EQ(server.value("SELECT COUNT(*) FROM bolvexa.vevo"), "0") << "the office's delete did not come in between";
    ASSERT_EQ(looked.tables.size(), 1u);
    EXPECT_EQ(looked.tables.front().name, "vevo");
    EXPECT_GE(looked.tables.front().rows, 1u);
    EXPECT_LE(looked.tables.front().rows, 3u);
}

} // namespace
} // namespace bolvexa
