// The payment order detail on the stub: the loading animation until the order and its services
// are read, the summary with and without a receipt, the status colours, one services table per
// invoice with only its own services, the payment history, and the two tables' own settings keys.
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QScrollArea>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/store/shared_pref.h"
#include "support/picture_language.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/billing/billing_header.h"
#include "ui/billing/payment_order_detail_screen.h"
#include "ui/common/app_loading.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/theme/payment_order_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace payment_order_detail_screen_test {

using test::StubReply;

// %1 takes the status and %2 a whole receipt member or nothing. The figures agree with the
// services below: INV-41 holds od-1 and od-2, 15000 + 25000 = 40000, and INV-42 holds od-3 at
// 23000, 63000 in all.
constexpr const char* kOrder = R"({"id":"po-1","status":"%1","totalAmount":63000,"expiredDate":"2026-03-01T23:59:59",
    "patient":{"id":"p1","code":"P-100002","patientClass":"OUTPATIENT","name":[{"lastName":"Бат","firstName":"Номин"}]},
    "practitioner":{"id":"pr-6","code":"CS-501","name":[{"lastName":"Сүрэн","firstName":"Энхтуяа"}]},
    %2
    "invoices":[{"id":"inv-1","invoiceNumber":"INV-41","paymentStatus":"PAID","totalAmount":40000,
                 "details":[{"id":"d1","sourceId":"od-1"},{"id":"d2","sourceId":"od-2"}]},
                {"id":"inv-2","invoiceNumber":"INV-42","paymentStatus":"PAID","totalAmount":23000,
                 "details":[{"id":"d3","sourceId":"od-3"}]}],
    "payments":[{"id":"pay-1","paymentNumber":"PAY-1","paymentMethod":"QPAY","paid":false,"status":"PENDING","amount":63000},
                {"id":"pay-2","paymentNumber":"PAY-2","paymentMethod":"CASH","paid":true,"status":"PAID","amount":63000}]})";
// The trailing comma belongs to the text: it is followed by "invoices" in the order, and leaving
// the receipt out must still give valid JSON.
constexpr const char* kReceipt = R"("ebarimt":{"id":"e1","ddtd":"0001","lottery":"ТА 51233017","status":"sent"},)";
// The services come in a different order from the invoices, with od-3 first, so tables that merely
// split the list by position would show the wrong rows.
constexpr const char* kDetails = R"({"data":[
    {"id":"od-3","serviceName":"X-ray","quantity":1,"unitPrice":23000,"totalAmount":23000,"paymentStatus":"PAID"},
    {"id":"od-1","serviceName":"Visit","quantity":1,"unitPrice":15000,"totalAmount":15000,"paymentStatus":"PAID"},
    {"id":"od-2","serviceName":"Blood test","quantity":1,"unitPrice":25000,"totalAmount":25000,"paymentStatus":"UNPAID"}],
    "totalCount":3,"totalPage":1})";

// Both places are filled by one arg() call, so a % sign inside an inserted text would not be taken
// for a placeholder.
std::string order(const char* status, bool receipt) {
    return QString::fromUtf8(kOrder).arg(QString::fromUtf8(status), receipt ? QString::fromUtf8(kReceipt) : QString()).toStdString();
}

// The fixture answers the services search; the order itself is registered by open() or by the
// test, since its content differs from test to test.
class PaymentOrderDetailScreenTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
        stub->on("POST", "/main/order-detail/search", StubReply::json(kDetails));
    }
    // The screen is destroyed and pending events are run before the replies are awaited, so
    // nothing of the screen is left when the server goes.
    void TearDown() override {
        screen.reset();
        test::settle();
        ASSERT_TRUE(waitForReplies());
        ServerFixture::TearDown();
    }
    // Shows order po-1 with the given reply. The payments table marks the end of loading, for a
    // failed read as well as a good one. An ASSERT that fails here leaves only this helper, not
    // the calling test.
    void open(const std::string& reply, int status = 200) {
        stub->on("GET", "/billing/payment-order/po-1", StubReply::json(reply, status));
        screen = std::make_unique<PaymentOrderDetailScreen>(QStringLiteral("po-1"));
        screen->resize(1280, 800);
        screen->show();
        ASSERT_TRUE(test::waitFor([&] { return screen->paymentsTable() != nullptr; }, 5000));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    QString item(const char* labelKey) const {
        auto* line = screen->findChild<BillingListTile*>(QStringLiteral("paymentOrderItem:") + QString::fromUtf8(labelKey));
        return line ? line->value()->text() : QStringLiteral("<none>");
    }
    // Finds the column by key, so the tests do not depend on column positions. An unknown key
    // leaves the section at -1, which is no valid column. The empty key is the column of row
    // numbers.
    static QStringList column(AppTable* table, const std::string& key) {
        QStringList texts;
        AppTableModel& model = table->model();
        int section = -1;
        for (int s = 0; s < model.columnCount(); ++s)
            if (model.column(s).key == key) section = s;
        for (int row = 0; row < model.rowCount(); ++row) texts << model.index(row, section).data().toString();
        return texts;
    }

    std::unique_ptr<PaymentOrderDetailScreen> screen;
};

// Does not use open(), which returns only after loading, when the animation is already gone.
TEST_F(PaymentOrderDetailScreenTest, TheAnimationShowsUntilTheOrderAndItsServicesAreRead) {
    stub->on("GET", "/billing/payment-order/po-1", StubReply::json(order("PAID", true)));
    screen = std::make_unique<PaymentOrderDetailScreen>(QStringLiteral("po-1"));
    // Checked before any waiting, so the order cannot have been handled yet.
    EXPECT_NE(screen->findChild<AppLoadingAnimation*>(), nullptr);
    EXPECT_EQ(screen->paymentsTable(), nullptr);
    ASSERT_TRUE(test::waitFor([&] { return screen->paymentsTable() != nullptr; }, 5000));
    EXPECT_EQ(screen->findChild<AppLoadingAnimation*>(), nullptr);
    EXPECT_EQ(stub->requestsTo("GET", "/billing/payment-order/po-1").size(), 1u);
    // One search has to serve both invoices, not one search for each.
    EXPECT_EQ(stub->requestsTo("POST", "/main/order-detail/search").size(), 1u);
}

// The receipt in the reply names no merchant, so that line is still there but shows "-".
TEST_F(PaymentOrderDetailScreenTest, TheSummaryShowsTheOrderThePeopleAndTheReceipt) {
    open(order("PAID", true));
    EXPECT_EQ(item("Total_amount"), QStringLiteral("63,000₮"));
    EXPECT_EQ(item("Patient_code"), QStringLiteral("P-100002"));
    EXPECT_EQ(item("Patient_class"), QStringLiteral("OUTPATIENT"));
    EXPECT_EQ(item("Invoices_count"), QStringLiteral("2"));
    EXPECT_EQ(item("Cashier_code"), QStringLiteral("CS-501"));
    EXPECT_FALSE(item("Cashier_full_name").isEmpty());
    // A missing name would be shown as "-", which is not empty, so the check above is not enough
    // by itself.
    EXPECT_NE(item("Cashier_full_name"), QStringLiteral("-"));
    EXPECT_EQ(item("Status"), QStringLiteral("PAID"));
    EXPECT_EQ(item("DDTD"), QStringLiteral("0001"));
    EXPECT_EQ(item("receiptStatus"), QStringLiteral("sent"));
    EXPECT_EQ(item("Merchant_name"), QStringLiteral("-"));
    EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("paymentOrderSummaryReceipt")), nullptr);
}

TEST_F(PaymentOrderDetailScreenTest, WithoutAReceiptOnlyTheLeftColumnShowsAndTheStatusTakesItsColour) {
    struct Case {
        const char* status;
        theme::ThemedArgb colour;
    };
    // PAID and UNPAID have colours of their own; PARTIALLY_PAID stands for a status that falls to
    // the shared one.
    const Case cases[] = {
        {"PAID", theme::paymentOrder::paid},
        {"UNPAID", theme::paymentOrder::unpaid},
        {"PARTIALLY_PAID", theme::paymentOrder::otherStatus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        open(order(c.status, false));
        EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("paymentOrderSummaryReceipt")), nullptr);
        EXPECT_EQ(item("DDTD"), QStringLiteral("<none>"));
        auto* line = screen->findChild<BillingListTile*>(QStringLiteral("paymentOrderItem:Status"));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->value()->text(), QString::fromUtf8(c.status));
        // The colour is looked for as text in the style sheet, written by the same theme::css()
        // helper, so the whole style need not match.
        EXPECT_TRUE(line->value()->styleSheet().contains(theme::css(QColor::fromRgba(c.colour))))
            << qPrintable(line->value()->styleSheet());
        // Each pass starts without a screen, so nothing from the previous status can be found by
        // name.
        screen.reset();
        test::settle();
    }
}

// Services are matched to invoices by the sourceId of the invoice details: od-1 and od-2 give
// Visit and Blood test in the first table, and od-3 gives X-ray in the second.
TEST_F(PaymentOrderDetailScreenTest, EachInvoiceShowsOnlyItsOwnServicesAndThePaymentsAreListed) {
    open(order("PAID", true));
    const auto tables = screen->invoiceTables();
    // Guards the two indexed reads below.
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(column(tables[0], "serviceName"), (QStringList{"Visit", "Blood test"}));
    EXPECT_EQ(column(tables[1], "serviceName"), (QStringList{"X-ray"}));
    EXPECT_EQ(column(tables[0], ""), (QStringList{"1", "2"}));
    EXPECT_EQ(column(screen->paymentsTable(), "paymentNumber"), (QStringList{"PAY-1", "PAY-2"}));
    EXPECT_EQ(column(screen->paymentsTable(), "paymentMethod"), (QStringList{"QPAY", "CASH"}));
    // A reference into the first table's holder, valid only while the screen lives.
    const AppTableMeta& meta = tables[0]->holder().meta();
    EXPECT_FALSE(meta.showSearch);
    EXPECT_FALSE(meta.showPagination);
    EXPECT_FALSE(meta.fetch);
    EXPECT_EQ(meta.itemCount, 10);
}

TEST_F(PaymentOrderDetailScreenTest, EachTableStoresItsSettingsUnderItsOwnKey) {
    open(order("PAID", true));
    // Saving one services table is enough, because the key carries no invoice id.
    screen->invoiceTables().at(0)->holder().saveTableConfig();
    screen->paymentsTable()->holder().saveTableConfig();
    // The stored column keys of a table.
    const auto storedKeys = [this](const char* key) {
        std::vector<std::string> keys;
        const auto text = prefs().getString(std::string("TABLE-") + key);
        // With nothing stored the list stays empty, so the comparison fails with a readable
        // difference instead of parsing a missing text.
        if (!text) return keys;
        const Json stored = Json::parse(*text);
        for (const auto& column : stored.at("columns")) keys.push_back(column.value("key", ""));
        return keys;
    };
    // The exact list guards both names and order. The first key is empty because the row number
    // column has none, and it is stored with the others.
    EXPECT_EQ(storedKeys("payment_order_detail_services"),
              (std::vector<std::string>{"", "dateCreated", "serviceName", "service/code", "quantity", "unitPrice",
                                        "totalAmount", "paymentStatus"}));
    EXPECT_EQ(storedKeys("payment_order_detail_payments"),
              (std::vector<std::string>{"", "dateCreated", "paymentNumber", "paymentMethod", "amount", "status"}));
}

// A failed order leaves no service ids to look up, so no search may be sent. The payments table is
// still built, with no rows, and that is what lets open() finish.
TEST_F(PaymentOrderDetailScreenTest, AnOrderThatCannotBeReadShowsAnEmptyPaymentHistory) {
    open(R"({"message":"not found"})", 404);
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("paymentOrderSummary")), nullptr);
    EXPECT_TRUE(screen->invoiceTables().empty());
    EXPECT_EQ(screen->paymentsTable()->model().rowCount(), 0);
    EXPECT_TRUE(stub->requestsTo("POST", "/main/order-detail/search").empty());
}

TEST_F(PaymentOrderDetailScreenTest, APictureOfTheOrder) {
    // Set before the screen is opened, so its texts are already the ones meant for pictures when
    // it is built.
    test::usePictureTexts();
    open(order("PAID", true));
    test::settleLayout(screen.get());
    auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("paymentOrderDetailScroll"));
    ASSERT_NE(scroll, nullptr);
    // Grabs the widget inside the scroll area, so the picture holds the whole order and not just
    // the part that fits the window.
    const QImage picture = scroll->widget()->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // The picture is always rendered and checked, but saved only when a folder is given.
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/payment-order-detail.png")));
    }
}

} // namespace payment_order_detail_screen_test
} // namespace his
