// The e-receipt list's holder against the stub: the period with the grid's first search, and the
// cancellation of a receipt: its question, what it sends, the popups and the reload it asks for.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/billing/ebarimt_provider.h"
#include "support/delayed_replies.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace ebarimt_provider_test {

// An id that is one path segment only when encoded: unencoded, its "/" would add a segment and
// its "?" start a query.
constexpr const char* kId = "eb/7 x?y=1";
constexpr const char* kDeleted = "/billing/ebarimt/eb/7 x?y=1";

struct Shown {
    std::string kind;
    QString text;
    bool operator==(const Shown&) const = default;
};

std::vector<Shown> shownOf(const test::RecordingPopupPort& popups) {
    std::vector<Shown> out;
    for (const auto& s : popups.shown) out.push_back({s.kind, s.text});
    return out;
}

using test::StubReply;

class EbarimtProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("DELETE", kDeleted, StubReply::json(R"({"id":"eb/7 x?y=1","status":"cancelled"})"));
        holder = std::make_unique<EbarimtProvider>();
        QObject::connect(holder.get(), &EbarimtProvider::changed, [this] { ++changes; });
        QObject::connect(holder.get(), &EbarimtProvider::reloadRequested, [this] { ++reloads; });
    }
    void TearDown() override {
        holder.reset();
        ASSERT_TRUE(waitForReplies());
        ServerFixture::TearDown();
    }
    void run(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }
    std::size_t deletes() const { return stub->requestsTo("DELETE", kDeleted).size(); }

    ScopedClock clock{DateTime::local(2024, 5, 1, 9, 30)};
    test::RecordingPopupPort popups;
    std::unique_ptr<EbarimtProvider> holder;
    int changes = 0;
    int reloads = 0;
};

TEST_F(EbarimtProviderTest, ThePeriodStartsTodayAndTheFirstSearchHoldsItsWholeDays) {
    EXPECT_EQ(holder->startDate(), Clock::now());
    EXPECT_EQ(holder->endDate(), Clock::now());
    EXPECT_EQ(holder->filterValue(), "2024-05-01 00:00:00 - 2024-05-01 23:59:59");
    const BaseFilter first = holder->initialFilter();
    ASSERT_EQ(first.filter.size(), 1u);
    ASSERT_EQ(first.filter[0].size(), 1u);
    EXPECT_EQ(first.filter[0][0].key, "dateCreated");
    EXPECT_EQ(first.filter[0][0].operation, "BET");
    EXPECT_EQ(first.filter[0][0].value, Json("2024-05-01 00:00:00 - 2024-05-01 23:59:59"));
    EXPECT_EQ(first.range.count, 100);
    EXPECT_EQ(first.range.page, 0);
    EXPECT_TRUE(first.sort.empty());

    holder->onChangeDateValue(DateTime::local(2024, 4, 29, 0, 0), DateTime::local(2024, 5, 5, 0, 0));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(holder->startDate(), DateTime::local(2024, 4, 29, 0, 0));
    EXPECT_EQ(holder->endDate(), DateTime::local(2024, 5, 5, 0, 0));
    EXPECT_EQ(holder->filterValue(), "2024-04-29 00:00:00 - 2024-05-05 23:59:59");
    EXPECT_EQ(holder->initialFilter().filter[0][0].value, Json("2024-04-29 00:00:00 - 2024-05-05 23:59:59"));
}

TEST_F(EbarimtProviderTest, OnlyYesCancelsTheReceipt) {
    struct Case {
        const char* what;
        std::optional<bool> answer;
        bool sent;
    };
    const Case cases[] = {
        {"yes", true, true},
        {"no", false, false},
        {"closed without an answer", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stub->clearRequests();
        popups.shown.clear();
        popups.answers = {c.answer};
        reloads = 0;
        run(holder->removeRequest(std::string(kId)));
        ASSERT_TRUE(waitForReplies());

        std::vector<Shown> expected{{"confirmation", QStringLiteral("Are_you_sure")}};
        if (c.sent) expected.push_back({"success", QStringLiteral("Амжилттай.")});
        EXPECT_EQ(shownOf(popups), expected);
        ASSERT_FALSE(popups.shown.empty());
        EXPECT_EQ(popups.shown[0].messages, QStringList{QStringLiteral("Warning")});
        EXPECT_EQ(stub->requestCount(), c.sent ? 1u : 0u);
        ASSERT_EQ(deletes(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(stub->requestsTo("DELETE", kDeleted)[0].query, "");
        }
        EXPECT_EQ(reloads, c.sent ? 1 : 0);
    }
}

TEST_F(EbarimtProviderTest, AReceiptWithoutAnIdIsNeitherAskedNorSent) {
    for (const std::optional<std::string>& id : {std::optional<std::string>(), std::optional<std::string>("")}) {
        popups.shown.clear();
        popups.answers = {true};
        run(holder->removeRequest(id));
        EXPECT_EQ(shownOf(popups), (std::vector<Shown>{{"error", QStringLiteral("id хоосон байна.")}}));
    }
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_EQ(reloads, 0);
}

TEST_F(EbarimtProviderTest, ARefusedCancellationShowsTheServersMessageAndReloadsNothing) {
    stub->on("DELETE", kDeleted, StubReply::json(R"({"message":"Баримт буцаагдсан байна"})", 400));
    run(holder->onRemoveAsync(kId));
    EXPECT_EQ(shownOf(popups), (std::vector<Shown>{{"error", QStringLiteral("Баримт буцаагдсан байна")}}));
    EXPECT_EQ(deletes(), 1u);
    EXPECT_EQ(reloads, 0);
}

TEST_F(EbarimtProviderTest, AHolderGoneBeforeTheReplyIsLeftAlone) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("DELETE", kDeleted, test::slowFirstReply(R"({"status":"cancelled"})", "{}", calls));
    popups.answers = {true};
    QCoro::Task<void> task = holder->removeRequest(std::string(kId));
    ASSERT_TRUE(test::waitFor([&] { return *calls == 1; }, 5000));
    holder.reset();
    QCoro::waitFor(std::move(task));
    EXPECT_EQ(shownOf(popups), (std::vector<Shown>{{"confirmation", QStringLiteral("Are_you_sure")}}));
    EXPECT_EQ(reloads, 0);
}

} // namespace ebarimt_provider_test
} // namespace his
