// The application-wide payment methods state over the stub: the current invoice's read as the
// holder is made (a total, a failed read, an invoice without a total), the focus pre-fill of the
// methods' fields and the method changes, a known key or not.
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/base/money.h"
#include "core/billing/payment_provider.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace payment_provider_test {

using test::StubReply;

// Checks how the payment methods' state takes its amount due from one invoice read and shares it
// out among the methods. The read starts as the holder is made and goes to an address with nothing
// after the final slash; make() scripts the reply first and returns once it has been handled. Each
// method keeps an amount and a field text separately, and the balance is the amount due less the
// amounts. Focus, typing and method changes act on these in different ways, so the tests check
// amount, text and the number of signals side by side.
constexpr const char* kInvoice = "/billing/invoice/";

class PaymentProviderTest : public test::ServerFixture {
protected:
    // The holder over the stub's answer to the invoice read, once that answer has been handled.
    void make(StubReply reply) {
        // The reply must be in place before the holder is made, because its constructor already
        // sends the read.
        stub->on("GET", kInvoice, std::move(reply));
        holder = std::make_unique<PaymentProvider>();
        QObject::connect(holder.get(), &PaymentProvider::changed, [this] { ++changes; });
        // Expects exactly one read in the log, so a test that calls make() again has to clear the
        // recorded requests first.
        ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("GET", kInvoice).size() == 1; }));
        ASSERT_TRUE(waitForReplies());
    }
    void TearDown() override {
        // The holder is dropped before the wait, so replies still open find no holder to change.
        holder.reset();
        ASSERT_TRUE(waitForReplies());
        ServerFixture::TearDown();
    }
    // For the offered keys only: method() gives a null pointer for any other, as the CHEQUE check
    // shows, and this dereferences it unchecked.
    const PaymentMethodItem& item(const char* key) const { return *holder->method(key); }

    std::unique_ptr<PaymentProvider> holder;
    int changes = 0;
};

TEST_F(PaymentProviderTest, TheMethodsAreCashQpayAndCardEachAtZeroAndOffered) {
    make(StubReply::json(R"({"id":"inv-1","totalAmount":50000})"));
    ASSERT_EQ(holder->methods().size(), 3u);
    EXPECT_EQ(holder->methods()[0].first, "CASH");
    EXPECT_EQ(holder->methods()[1].first, "QPAY");
    EXPECT_EQ(holder->methods()[2].first, "CREDIT_CARD");
    for (const auto& [key, method] : holder->methods()) {
        SCOPED_TRACE(key);
        // The zero amount is written as 0.0, a decimal even for whole sums, and the field's text
        // does not appear in the JSON.
        EXPECT_EQ(method.toJson().dump(), R"({"amount":0.0,"enable":true})");
        EXPECT_EQ(method.text, "");
    }
    EXPECT_EQ(holder->method("CHEQUE"), nullptr);
}

TEST_F(PaymentProviderTest, TheInvoiceReadSetsTheAmountDueOrLeavesItAtZero) {
    // Each case pairs a reply with the amount due and the number of signals. A failed read still
    // notifies once, while an invoice without a total notifies no one; both leave the amount at
    // zero.
    struct Case {
        const char* what;
        StubReply reply;
        Money amountDue;
        int changes;
    };
    const Case cases[] = {
        {"an invoice with its total", StubReply::json(R"({"id":"inv-1","totalAmount":50000.0})"), Money::whole(50000), 1},
        {"a failed read", StubReply::json(R"({"message":"Not found"})", 404), Money(), 1},
        {"an invoice without a total", StubReply::json(R"({"id":"inv-1","status":"PENDING"})"), Money(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is shared by the three rounds, so the counter and the request log start
        // afresh for each.
        changes = 0;
        stub->clearRequests();
        make(c.reply);
        const auto sent = stub->requestsTo("GET", kInvoice);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].body, "");
        EXPECT_EQ(holder->amountDue(), c.amountDue);
        EXPECT_EQ(holder->calculateBalance(), c.amountDue);
        EXPECT_EQ(changes, c.changes);
    }
}

TEST_F(PaymentProviderTest, AFocusedFieldTakesWhatRemainsOfTheAmountDue) {
    make(StubReply::json(R"({"id":"inv-1","totalAmount":50000})"));
    // Nothing is entered yet, so the focused field takes the full 50000 as its amount, and as text
    // with one decimal.
    holder->onFocusChange("QPAY", true);
    EXPECT_TRUE(item("QPAY").amount == 50000.0);
    EXPECT_EQ(item("QPAY").text, "50000.0");
    EXPECT_TRUE(holder->calculateBalance().isZero());

    // Sets QPAY back to zero, which frees the whole sum again; with 20000 in cash, the card is
    // then offered 50000 - 20000 = 30000.
    holder->onChangeMethods("QPAY", Money());
    holder->onChangeMethods("CASH", Money::whole(20000));
    holder->onFocusChange("CREDIT_CARD", true);
    EXPECT_TRUE(item("CREDIT_CARD").amount == 30000.0);
    EXPECT_EQ(item("CREDIT_CARD").text, "30000.0");

    // Nothing remains: the cash field keeps its amount and text.
    const int before = changes;
    holder->onFocusChange("CASH", true);
    EXPECT_EQ(item("CASH").amount, Money::whole(20000));
    // The text is still empty because onChangeMethods() set the amount alone; only focus and
    // typing have written text in these tests.
    EXPECT_EQ(item("CASH").text, "");
    EXPECT_EQ(changes, before);
}

TEST_F(PaymentProviderTest, ALostFocusAndTypingLeaveTheAmountsAlone) {
    make(StubReply::json(R"({"id":"inv-1","totalAmount":1250.5})"));
    holder->onFocusChange("QPAY", false);
    EXPECT_TRUE(item("QPAY").amount.isZero());
    // Typing changes the text but not the amount, so the 700 does not count towards the balance
    // and cash is offered the full 1250.5 below.
    holder->onChangeText("QPAY", "700");
    EXPECT_EQ(item("QPAY").text, "700");
    EXPECT_TRUE(item("QPAY").amount.isZero());
    holder->onFocusChange("CASH", true);
    EXPECT_EQ(item("CASH").text, "1250.5");
    EXPECT_EQ(item("CASH").toJson().dump(), R"({"amount":1250.5,"enable":true})");
}

TEST_F(PaymentProviderTest, AnUnknownMethodChangesNothingButStillNotifies) {
    make(StubReply::json(R"({"id":"inv-1","totalAmount":50000})"));
    const int before = changes;
    // The signal is sent even though no method matches, so listeners cannot take it as proof that
    // an amount changed.
    holder->onChangeMethods("CHEQUE", Money::whole(100));
    EXPECT_EQ(changes, before + 1);
    for (const auto& [key, method] : holder->methods()) EXPECT_TRUE(method.amount.isZero()) << key;
    EXPECT_EQ(holder->calculateBalance(), Money::whole(50000));
    holder->onChangeMethods("CASH", Money::whole(100));
    EXPECT_EQ(changes, before + 2);
    // Only the known method counts: 50000 - 100 = 49900.
    EXPECT_EQ(holder->calculateBalance(), Money::whole(49900));
}

TEST_F(PaymentProviderTest, AHolderGoneBeforeTheReplyIsLeftAlone) {
    stub->on("GET", kInvoice, StubReply::json(R"({"id":"inv-1","totalAmount":50000})"));
    auto early = std::make_unique<PaymentProvider>();
    QObject::connect(early.get(), &PaymentProvider::changed, [this] { ++changes; });
    // Reset before the test waits for anything, so the reply comes when the holder is already
    // gone; the counter belongs to the fixture and outlives it.
    early.reset();
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(changes, 0);
}

} // namespace payment_provider_test
} // namespace his
