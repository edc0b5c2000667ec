// The paid invoice list on the stub: the grid's columns under its own settings key, the state
// colours of the built state cells, what QPay and cash paid, a QPay entry in the header search and the pager.
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QTableView>

#include <gtest/gtest.h>

#include "core/app/table/app_table_provider.h"
#include "core/app/table/table_meta.h"
#include "core/base/json_parse.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/billing/patient_payment_paid_lists.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_pagination.h"
#include "ui/theme/theme.h"

namespace his {
namespace patient_payment_paid_lists_test {

using test::StubReply;

// The screen loads two invoices from a stubbed search, and the tests compare the built cells and
// the posted search bodies with what the list should show and ask. Every reply is the same, so
// progress is measured by how many searches have been posted since SetUp. A filter or page change
// therefore has to be followed by a wait for the next count before the grid or the latest body is
// read.
constexpr const char* kSearch = "/billing/invoice/search";
// The first invoice's paid entries, 54000 by QPay and 40000 in cash, add up to its total of 94000;
// the pending cash entry of 1 must stay out. The second has no payments at all. At 20 rows a page,
// 45 invoices make three pages, numbered 0 to 2.
constexpr const char* kPage = R"({"data":[
    {"id":"inv-1","dateCreated":"2024-05-01T09:10:00","invoiceNumber":"INV-41","sequenceNumber":"7","status":"EXPIRED",
     "paymentStatus":"PAID","totalAmount":94000.0,"patient":{"id":"p1","code":"P-1","firstName":"Bat","lastName":"Dorj"},
     "payments":[{"id":"a","paymentMethod":"QPAY","paid":true,"status":"PAID","amount":54000.0},
                 {"id":"b","paymentMethod":"CASH","paid":true,"status":"PAID","amount":40000.0},
                 {"id":"c","paymentMethod":"CASH","paid":false,"status":"PENDING","amount":1.0}]},
    {"id":"inv-2","status":"REFUNDED","paymentStatus":"UNPAID","totalAmount":100.0}
  ],"totalCount":45,"totalPage":3})";

class PatientPaymentPaidListsTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", kSearch, StubReply::json(kPage));
        screen = std::make_unique<PatientPaymentPaidLists>();
        screen->resize(1280, 800);
        screen->show();
        settleSearches(1);
    }
    void TearDown() override {
        screen.reset();
        test::settle();
        ASSERT_TRUE(waitForReplies());
        ServerFixture::TearDown();
    }
    // The count is the running total, so tests pass 1, 2 and then 3. Once the posts are seen, the
    // replies are awaited and the grid is given time to take them in.
    void settleSearches(std::size_t count) {
        ASSERT_TRUE(test::waitFor([&] { return searches().size() >= count; }, 5000));
        ASSERT_TRUE(waitForReplies());
        test::settle();
        ASSERT_EQ(table()->model().rowCount(), 2);
    }
    AppTable* table() const { return screen->table(); }
    // Finds the column's current position by key and gives -1 when no column has it.
    int sectionOf(const std::string& key) const {
        for (int s = 0; s < table()->model().columnCount(); ++s)
            if (table()->model().column(s).key == key) return s;
        return -1;
    }
    QVariant cell(int row, const std::string& key, int role = Qt::DisplayRole) const {
        return table()->model().index(row, sectionOf(key)).data(role);
    }
    // Bodies come in the order they were posted, so the last one belongs to the latest search.
    std::vector<Json> searches() const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", kSearch)) out.push_back(parseJsonOrThrow(r.body));
        return out;
    }

    std::unique_ptr<PatientPaymentPaidLists> screen;
};

TEST_F(PatientPaymentPaidListsTest, TheGridShowsTheInvoicesWithTheirStateColoursAndPaidAmounts) {
    const AppTableMeta& meta = table()->holder().meta();
    EXPECT_EQ(meta.tableKey, std::optional<std::string>("payment_paid_list"));
    EXPECT_DOUBLE_EQ(meta.rowHeight, 44.2);
    std::vector<std::string> keys;
    for (const auto& [number, c] : meta.columns) keys.push_back(c.key);
    // The first column has an empty key. The last two are no plain fields of the invoice but are
    // worked out from its payments.
    EXPECT_EQ(keys, (std::vector<std::string>{"", "dateCreated", "patient/code", "patient/firstName", "patient/lastName",
                                              "invoiceNumber", "sequenceNumber", "status", "paymentStatus", "totalAmount",
                                              "qpay", "cash"}));
    struct State {
        int row;
        const char* key;
        const char* text;
        Argb argb;
    };
    const auto& t = theme::current();
    // Covers both state columns on both rows. REFUNDED and UNPAID share one colour although they
    // stand in different columns.
    const State states[] = {
        {0, "status", "EXPIRED", 0xFFF45252u},
        {0, "paymentStatus", "PAID", 0xFF15757Fu},
        {1, "status", "REFUNDED", 0xFFFAA219u},
        {1, "paymentStatus", "UNPAID", 0xFFFAA219u},
    };
    for (const State& c : states) {
        SCOPED_TRACE(c.text);
        // These cells are real labels placed in the view, so the text and colour are taken from
        // the widget and not from the model.
        const auto* label = qobject_cast<QLabel*>(table()->view()->indexWidget(table()->model().index(c.row, sectionOf(c.key))));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(c.text));
        // Qt settles a widget's final palette when it is polished; reading the colour before that
        // could give an unstyled one.
        label->ensurePolished();
        // The expected ink is the state colour after it has been made readable on the theme's
        // surface, so a comparison with the raw value could fail. Alpha is left out.
        EXPECT_EQ(label->palette().color(QPalette::WindowText).rgb(),
                  theme::readableInk(t, QColor::fromRgba(c.argb), t.surface).rgb());
    }
    EXPECT_EQ(cell(0, "patient/firstName").toString(), QStringLiteral("Bat"));
    EXPECT_EQ(cell(0, "qpay").toString(), QStringLiteral("54000.0"));
    // The result is 40000 and not 40001, because the pending cash payment is not counted.
    EXPECT_EQ(cell(0, "cash").toString(), QStringLiteral("40000.0"));
    // An invoice without payments shows a blank cell, not a zero.
    EXPECT_EQ(cell(1, "qpay").toString(), QString());
}

TEST_F(PatientPaymentPaidListsTest, AQpayEntrySearchesThePaymentsAndThePagerKeepsThatSearch) {
    table()->holder().onChangeFilter("qpay", QStringLiteral("5000"), "li", std::nullopt, std::nullopt);
    settleSearches(2);
    const Json typed = searches().back();
    // One typed value becomes three conditions: an amount containing 5000, the QPAY method on the
    // same payments, and the invoice's own paid status, which has no obj. Comparing the dumped
    // text fixes the order of conditions and keys too.
    EXPECT_EQ(typed["filter"].dump(),
              R"([[{"key":"amount","operation":"li","value":"%5000%","obj":"payments"},)"
              R"({"key":"paymentMethod","operation":"EQ","value":"QPAY","obj":"payments"},)"
              R"({"key":"paymentStatus","operation":"EQ","value":"PAID","obj":null}]])");
    // Page 2 is the last of the three pages. The pager must carry the typed filter along
    // unchanged.
    table()->pagination()->goToPage(2);
    settleSearches(3);
    EXPECT_EQ(searches().back()["filter"], typed["filter"]);
    EXPECT_EQ(searches().back()["range"], Json({{"count", 20}, {"page", 2}}));
}

} // namespace patient_payment_paid_lists_test
} // namespace his
