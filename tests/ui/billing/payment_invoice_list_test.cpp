// The visit invoice list on the stub: the loading indicator until its one search has answered,
// then the empty page, after a page of invoices or a failure alike.
#include <memory>

#include <QScrollArea>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/billing/payment_invoice_list.h"
#include "ui/common/app_loading.h"

namespace his {
namespace payment_invoice_list_test {

using test::StubReply;

// The path is used both to register the stub's answer and to look up what was sent, so the two
// cannot drift apart.
constexpr const char* kSearch = "/billing/invoice/search";

class PaymentInvoiceListTest : public test::ServerFixture {
protected:
    // The screen goes first, while the stub can still answer it. Settling then lets deferred
    // deletions run, and outstanding replies are awaited before the base class tears the server
    // down.
    void TearDown() override {
        screen.reset();
        test::settle();
        ASSERT_TRUE(waitForReplies());
        ServerFixture::TearDown();
    }
    // Looks through the screen's stack for the page in front. It needs a live screen, since the
    // pointer is not checked.
    QWidget* shown() const { return screen->findChild<QStackedWidget*>()->currentWidget(); }

    std::unique_ptr<PaymentInvoiceList> screen;
};

TEST_F(PaymentInvoiceListTest, TheLoadingIndicatorGivesWayToAPageSayingNoInvoiceIsShownAfterTheOneSearch) {
    struct Case {
        const char* what;
        StubReply reply;
    };
    // The first reply does carry an invoice and a total of 1, yet both cases must end on the same
    // empty page.
    const Case cases[] = {
        {"a page", StubReply::json(R"({"data":[{"id":"inv-1","invoiceNumber":"INV-41","totalAmount":5000}],"totalCount":1,"totalPage":1})")},
        {"a failure", StubReply::json(R"({"message":"Server error"})", 500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the requests of the previous case. Without this the second pass would count two
        // searches instead of one.
        stub->clearRequests();
        stub->on("POST", kSearch, c.reply);
        screen = std::make_unique<PaymentInvoiceList>();
        screen->resize(1280, 800);
        screen->show();

        // Read straight after show(), with no waiting in between, so the indicator is seen before
        // the answer is handled.
        auto* loading = qobject_cast<AppLoading*>(shown());
        ASSERT_TRUE(loading);
        EXPECT_EQ(loading->objectName(), "paymentInvoiceListLoading");
        EXPECT_EQ(loading->text(), "Loading...");

        ASSERT_TRUE(test::waitFor([&] { return !screen->holder().isLoading(); }));
        test::settle();
        auto* page = qobject_cast<QScrollArea*>(shown());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->objectName(), "paymentInvoiceListPage");
        EXPECT_EQ(page->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // The page holds only the word that no invoice is shown.
        auto* empty = page->widget()->findChild<AppNotfound*>("paymentInvoiceListEmpty");
        ASSERT_TRUE(empty);
        EXPECT_TRUE(empty->isVisible());
        EXPECT_EQ(empty->title(), "No invoices to show");
        EXPECT_EQ(page->widget()->findChildren<AppNotfound*>().size(), 1);

        // Waiting for replies before counting means a second search sent late would still be
        // counted.
        ASSERT_TRUE(waitForReplies());
        const auto sent = stub->requestsTo("POST", kSearch);
        ASSERT_EQ(sent.size(), 1u);
        // Both sides are parsed, so key order and spacing do not matter, only the values.
        EXPECT_EQ(Json::parse(sent[0].body),
                  Json::parse(R"({"filter":[],"range":{"count":16,"page":0},"sort":[{"ascending":false,"name":"dateCreated"}]})"));
        screen.reset();
        test::settle();
    }
}

} // namespace payment_invoice_list_test
} // namespace his
