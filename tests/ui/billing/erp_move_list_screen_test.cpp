// The invoice and credit-note lists on the stub: the grid's rows with their joined products, the
// back button of a sale order's list, the pager asking the ERP for its page, and a double click
// that opens the payment desk in a new tab.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/billing/erp_move_list_provider.h"
#include "support/picture_language.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/billing/erp_move_list_screen.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_header_search.h"
#include "ui/common/table/table_pagination.h"

namespace his {
namespace erp_move_list_screen_test {

using test::StubReply;

// Each test drives a real list screen against one stubbed JSON-RPC path, whose handler picks its
// reply from the model and method in the posted body. Opening a screen waits until the row and its
// joined products are shown, so later steps begin from a finished load. Tests then act through the
// grid, pager or header search and read the effect from the recorded requests or from the
// recording tab port. The fixture owns the screen and must destroy it before the stub goes down.
constexpr const char* kErp = "/odoo/jsonrpc";

class ErpMoveListScreenTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The order of the checks matters: product lines and sale orders are recognised by model
        // first, and what remains is taken as a call for moves. A "read" gets a bare array, while
        // a search gets the same row wrapped with a length of 40, so the pager has further pages
        // although one row is sent.
        stub->on("POST", kErp, [](const test::RecordedRequest& r) {
            const Json body = parseJsonOrThrow(r.body);
            const std::string model = body.value("model", "");
            if (model == "account.move.line")
                return StubReply::json(R"([{"id":"71","product_id":[1,"Consultation"]},{"id":"72","product_id":[2,"X-ray"]}])");
            if (model == "sale.order") return StubReply::json(R"([{"id":5,"invoice_ids":[7]}])");
            const char* moves =
                R"([{"id":7,"name":"INV/7","ref":"R7","invoice_line_ids":[71,72],"partner_id":[3,"Bat Dorj"],)"
                R"("write_uid":[2,"Cashier"],"state":"posted","payment_state":"partial","invoice_date":"2026-03-04",)"
                R"("create_date":"2026-03-04 09:20:00","amount_total_signed":85000.0,"amount_tax_signed":9107.0,)"
                R"("amount_residual":35000.0}])";
            if (body.value("method", "") == "read") return StubReply::json(moves);
            return StubReply::json(std::string(R"({"records":)") + moves + R"(,"length":40})");
        });
    }
    // The screen goes first, then the requests it still had under way are waited for, and only
    // then does the base fixture take down the stub they talk to.
    void TearDown() override {
        screen.reset();
        test::settle();
        ASSERT_TRUE(waitForReplies());
        ServerFixture::TearDown();
    }
    // Builds the screen from the test's own arguments followed by the patient lookup and a null
    // parent. The row count alone would not do as the sign of a finished load, because the product
    // names come from a separate request.
    template <class S, class... A> void open(A&&... args) {
        screen = std::make_unique<S>(std::forward<A>(args)..., lookup(), nullptr);
        screen->resize(1280, 800);
        screen->show();
        ASSERT_TRUE(test::waitFor([&] { return rows() == 1 && products() == "Consultation, X-ray"; }, 5000));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    // Finishes at once with P9 and V9. These differ from the P1 and V1 a test passes in, so the
    // opened path shows which of the two sources was used.
    MovePatientLookup lookup() {
        return [](AccountMove) -> QCoro::Task<MovePatientVisit> { co_return MovePatientVisit{"P9", "V9"}; };
    }
    AppTable* table() const { return screen->table(); }
    int rows() const { return table()->model().rowCount(); }
    // Looks the column up by key, so the test does not depend on its position. It reads row 0,
    // which is why callers check the row count first. A missing column gives an empty string.
    QString products() const {
        for (int s = 0; s < table()->model().columnCount(); ++s)
            if (table()->model().column(s).key == "products") return table()->model().index(0, s).data().toString();
        return {};
    }
    // Counts only paged searches; "read" calls and the product lookups go to the same path and are
    // skipped. Tests can therefore use the size as the number of pages loaded.
    std::vector<Json> searches() const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", kErp)) {
            Json body = parseJsonOrThrow(r.body);
            if (body.value("method", "") == "web_search_read") out.push_back(std::move(body));
        }
        return out;
    }
    TableSearchCell* searchCellOf(const std::string& key) const {
        for (int s = 0; s < table()->model().columnCount(); ++s)
            if (table()->model().column(s).key == key) return table()->headerSearch()->cell(s);
        return nullptr;
    }
    // Emits the view's signal directly, so no mouse position is involved. The patient may come
    // from a coroutine, hence the wait for the tab instead of an immediate check.
    void doubleClickFirstRow() {
        QTableView* view = table()->view();
        emit view->doubleClicked(view->model()->index(0, 0));
        ASSERT_TRUE(test::waitFor([&] { return !tabs.opened.empty(); }, 5000));
    }

    // Members exist before SetUp runs, so the time is fixed before a screen is built.
    ScopedClock clock{DateTime::local(2026, 3, 4, 10, 30)};
    test::RecordingTabPort tabs;
    std::unique_ptr<ErpMoveListScreen> screen;
};

TEST_F(ErpMoveListScreenTest, ASaleOrdersInvoicesWithBackButtonOpenTheDeskWithTheGivenPatient) {
    open<InvoiceListScreen>(std::int64_t(5), std::optional<std::string>("P1"), std::optional<std::string>("V1"));
    ASSERT_NE(screen->backButton(), nullptr);
    // The order's list is filled without a single paged search.
    EXPECT_TRUE(searches().empty());
    doubleClickFirstRow();
    // An invoice's tab is titled by its name INV/7, not by its ref R7, and the path carries the
    // given P1 and V1 instead of the lookup's P9 and V9.
    EXPECT_EQ(tabs.opened.front().title, "INV/7");
    EXPECT_EQ(tabs.opened.front().path,
              "/billing/billing_details?id=7&patientId=P1&visitId=V1&baseType=&paymentType=inbound");
    screen->backButton()->click();
    EXPECT_EQ(tabs.removed, 1);
}

TEST_F(ErpMoveListScreenTest, TheInvoiceListPagesThroughTheErp) {
    open<InvoiceListScreen>(std::int64_t(0), std::optional<std::string>(), std::optional<std::string>());
    EXPECT_EQ(screen->backButton(), nullptr);
    // Pages count from zero, so this is the third page.
    table()->pagination()->goToPage(2);
    ASSERT_TRUE(test::waitFor([&] { return searches().size() == 2; }, 5000));
    ASSERT_TRUE(waitForReplies());
    // The value 32 is page 2 times 16 rows. With a length of 40 the pages start at 0, 16 and 32,
    // which makes this the last one.
    EXPECT_EQ(searches().back().at("params")[2], 32);
    EXPECT_EQ(screen->holder().page(), 2);
}

TEST_F(ErpMoveListScreenTest, ACreditNoteOpensAnOutgoingDeskTitledByItsRef) {
    open<CreditNotesScreen>();
    EXPECT_EQ(screen->backButton(), nullptr);
    // The first parameter is the list of conditions, and its first entry limits the search to
    // credit notes.
    EXPECT_EQ(searches().front().at("params")[0][0], Json::array({"move_type", "=", "out_refund"}));
    doubleClickFirstRow();
    EXPECT_EQ(tabs.opened.front().title, "R7");
    EXPECT_EQ(tabs.opened.front().path,
              "/billing/billing_details?id=7&patientId=P9&visitId=V9&baseType=&paymentType=outbound");
}

TEST_F(ErpMoveListScreenTest, TypingAPatientNarrowsTheCreditNotesFromTheFirstPageOfTheSamePeriod) {
    open<CreditNotesScreen>();
    // Leaves the first page on purpose; otherwise the return to page 0 checked at the end would
    // prove nothing.
    table()->pagination()->goToPage(1);
    ASSERT_TRUE(test::waitFor([&] { return searches().size() == 2; }, 5000));
    ASSERT_TRUE(waitForReplies());
    // The products are no ERP field: their column offers no search.
    TableSearchCell* products = searchCellOf("products");
    EXPECT_TRUE(products == nullptr || products->editor() == nullptr);
    TableSearchCell* patient = searchCellOf("partnerName");
    ASSERT_NE(patient, nullptr);
    ASSERT_NE(patient->editor(), nullptr);
    QTest::keyClicks(patient->editor()->lineEdit(), "Bat");
    // Three in all: the opening search, page 1, and one for the typed word. The three key presses
    // are expected to end in one search holding the whole "Bat".
    ASSERT_TRUE(test::waitFor([&] { return searches().size() == 3; }, 5000));
    ASSERT_TRUE(waitForReplies());
    const Json params = searches().back().at("params");
    const Json first = searches().front().at("params");
    // The move type, two period conditions that must equal those of the first search, and the new
    // patient condition at the end.
    ASSERT_EQ(params[0].size(), 4u);
    EXPECT_EQ(params[0][1], first[0][1]);
    EXPECT_EQ(params[0][2], first[0][2]);
    EXPECT_EQ(params[0][3][0], "partner_id");
    EXPECT_NE(params[0][3][2].get<std::string>().find("Bat"), std::string::npos);
    EXPECT_EQ(params[2], 0);
    EXPECT_EQ(screen->holder().page(), 0);
}

TEST_F(ErpMoveListScreenTest, PicturesOfBothLists) {
    // Set before a screen is built, so both pictures are made with these texts.
    test::usePictureTexts();
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    open<InvoiceListScreen>(std::int64_t(5), std::optional<std::string>("P1"), std::optional<std::string>("V1"));
    test::settleLayout(screen.get());
    const QImage invoices = screen->grab().toImage();
    EXPECT_FALSE(invoices.isNull());
    // Without the folder variable the test still checks that the screen can be drawn, but writes
    // no file.
    if (!folder.isEmpty()) {
        EXPECT_TRUE(invoices.save(folder + QStringLiteral("/invoice-list.png")));
    }
    // The assignment destroys the invoice list only after the credit-note screen has been
    // constructed, so for a moment both exist.
    open<CreditNotesScreen>();
    test::settleLayout(screen.get());
    const QImage notes = screen->grab().toImage();
    EXPECT_FALSE(notes.isNull());
    if (!folder.isEmpty()) {
        EXPECT_TRUE(notes.save(folder + QStringLiteral("/credit-notes.png")));
    }
}

} // namespace erp_move_list_screen_test
} // namespace his
