// The reception's visit list on the stub: the grid's cells from the visits and their
// enrichments, the row action by status, the claim line's hover card, the double tap and the two
// buttons that open their tabs.
#include <chrono>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/mounted_window.h"
#include "support/picture_language.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_hover.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/frame/my_app.h"
#include "ui/reception/reception_screen.h"

namespace his {
namespace {

using test::StubReply;

// Visit v1 has an order name, a patient and a practitioner, while v2 is complete and has none of
// them. The tests play the two against each other: filled against empty cells, an action against
// none, a tab against a warning.
constexpr const char* kVisits = R"({"data":[
  {"id":"v1","status":"IN_PROGRESS","visitDate":"2026-03-04T09:00:00","saleOrderName":"S001","serviceName":"Consultation",
   "type":"OUTPATIENT","patient":{"id":"p1","firstName":"Bat","lastName":"Dorj","nationalityId":"AB12345678"},
   "practitioner":{"id":"d1","code":"D-7","firstName":"Saran","lastName":"Bold"}},
  {"id":"v2","status":"COMPLETE","visitDate":"2026-03-04T10:00:00","serviceName":"Glucose","type":"LABORATORY"}
 ],"totalCount":2,"totalPage":1})";

// open() builds the screen and returns once the visits and their enrichments are in. The helpers
// after it then find cells by visit id and column label, so tests do not depend on column
// positions.
class ReceptionScreenTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", "/main/visit/search", StubReply::json(kVisits));
        // The claim line points to its visit by visitId, and the order below matches v1 by name,
        // S001. Nothing in either reply belongs to v2.
        stub->on("POST", "/emd/emdDiagnosis/search",
                 StubReply::json(R"({"data":[{"id":"v1","visitId":"v1","parentServiceNumber":"EMD-100"}]})"));
        stub->on("POST", "/odoo/jsonrpc",
                 StubReply::json(R"({"records":[{"id":41,"name":"S001","state":"sale","invoice_status":"to invoice",)"
                                 R"("amount_total":120000,"amount_unpaid":20000.0}],"length":1})"));
    }
    void TearDown() override {
        // The screen goes first, and replies still on their way are awaited before the base
        // fixture tears down.
        screen.reset();
        test::settle();
        ASSERT_TRUE(waitForReplies());
        ServerFixture::TearDown();
    }
    void open() {
        screen = std::make_unique<ReceptionScreen>();
        screen->resize(1600, 900);
        screen->show();
        // Two waits are needed: the holder stops loading when the visits are there, but the claim
        // lines and orders are separate requests whose replies may still be due.
        ASSERT_TRUE(test::waitFor([&] { return !screen->holder().isLoading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    AppTable* table() { return screen->table(); }
    // The label is the column's untranslated key, such as "Order_ref". Gives -1 when no column has
    // it.
    int sectionLabelled(const std::string& label) {
        for (int s = 0; s < table()->model().columnCount(); ++s)
            if (table()->model().column(s).label == label) return s;
        return -1;
    }
    // The model can hold entries that are not visits, so the kind is checked before rowAt() is
    // asked for the visit. Gives -1 when the id is not in the grid.
    int rowOf(const std::string& id) {
        for (int r = 0; r < table()->model().rowCount(); ++r)
            if (table()->model().entryKind(r) == AppTableModel::EntryKind::row && table()->model().rowAt(r).idText() == id)
                return r;
        return -1;
    }
    QString text(const std::string& id, const std::string& label) {
        return table()->model().index(rowOf(id), sectionLabelled(label)).data(Qt::DisplayRole).toString();
    }
    // The column's value before its label is looked up.
    Json value(const std::string& id, const std::string& label) {
        // Neither lookup is checked here, and one that finds nothing hands on -1, so the id and
        // the label must both exist in the grid.
        return table()->model().column(sectionLabelled(label)).valueOf(table()->model().rowAt(rowOf(id)));
    }
    QStringList menuOf(const std::string& id) {
        QStringList out;
        // A menu entry without a value appears as an empty string instead of being dropped, so the
        // list keeps one item per entry.
        for (const auto& item : table()->rowMenuItems(rowOf(id))) out << item.value.value_or(QString());
        return out;
    }

    ScopedClock clock{DateTime::local(2026, 3, 4, 10, 30)};
    // Neither recorder is handed to the screen: they collect its toasts and tab requests just by
    // existing. Being declared before the screen, they also outlive it.
    test::RecordingNotifier toasts;
    test::RecordingTabPort tabs;
    std::unique_ptr<ReceptionScreen> screen;
};

TEST_F(ReceptionScreenTest, TheGridShowsTheVisitsWithTheirClaimLinesAndOrders) {
    open();
    // The rows keep the order of the reply. Asserted first, because the lookups below depend on
    // both visits being found.
    ASSERT_EQ(rowOf("v1"), 0);
    ASSERT_EQ(rowOf("v2"), 1);
    EXPECT_EQ(text("v1", "Date"), "2026-03-04");
    EXPECT_EQ(text("v1", "Order_ref"), "S001");
    EXPECT_EQ(text("v1", "Patient"), "Bat Dorj");
    // The identity number is masked except for its first and last character: the ten characters of
    // AB12345678 become A, eight stars and 8.
    EXPECT_EQ(text("v1", "National_ID"), "A********8");
    EXPECT_EQ(text("v1", "Service_name"), "Consultation");
    EXPECT_EQ(value("v1", "Emd_service_number"), "EMD-100");
    EXPECT_EQ(text("v1", "Doctor_code"), "D-7");
    EXPECT_EQ(text("v1", "Doctor_full_name"), "Saran Bold");
    // Only the grouped digits are checked, so whatever the cell puts around the amount does not
    // matter.
    EXPECT_TRUE(text("v1", "Total_amount").contains(QStringLiteral("120,000")));
    EXPECT_TRUE(text("v1", "Unpaid").contains(QStringLiteral("20,000")));
    // This column shows the order's state, not the visit's IN_PROGRESS. The value comes with its
    // first letter raised: "sale" gives "Sale", and "to invoice" gives "To invoice" in the next
    // column.
    EXPECT_EQ(value("v1", "Status"), "Sale");
    EXPECT_EQ(value("v1", "Invoice_status"), "To invoice");
    // Without a claim line or an order the columns stay empty.
    EXPECT_TRUE(value("v2", "Emd_service_number").is_null());
    EXPECT_EQ(text("v2", "Total_amount"), "");
    EXPECT_EQ(text("v2", "Unpaid"), "");
    EXPECT_TRUE(value("v2", "Status").is_null());
    // The pager shows the holder's totals.
    EXPECT_EQ(table()->holder().meta().totalCount, 2);
}

TEST_F(ReceptionScreenTest, ACompletedVisitHasNoActionAndCancelIsNotAvailable) {
    open();
    // The menu lists Cancel for the open visit even though the action behind it is disabled, as
    // the next checks show.
    EXPECT_EQ(menuOf("v1"), QStringList{QStringLiteral("Cancel")});
    EXPECT_TRUE(menuOf("v2").isEmpty());
    const auto actions = table()->holder().meta().rowActions(table()->model().rowAt(rowOf("v1")));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_FALSE(actions.front().enabled);
    EXPECT_EQ(actions.front().tooltip, "Not_available");
    EXPECT_EQ(actions.front().width, 40);
    EXPECT_EQ(actions.front().iconSize, 20);
    // Choosing it sends nothing.
    const std::size_t sent = stub->requestCount();
    // Calls the handler directly, without the menu. A disabled entry could not be clicked there,
    // so this shows that the handler itself sends nothing.
    table()->handleRowMenuChoice(rowOf("v1"), QStringLiteral("Cancel"));
    test::settle();
    EXPECT_EQ(stub->requestCount(), sent);
}

TEST_F(ReceptionScreenTest, TheClaimNumberShowsItsCardAfter100Ms) {
    // Made before the screen, so that the hover delay runs only by advance() and the 100 ms limit
    // can be tested exactly.
    ManualTimers timers;
    open();
    const int claim = sectionLabelled("Emd_service_number");
    ASSERT_GE(claim, 0);
    auto* hover = qobject_cast<AppHover*>(table()->view()->indexWidget(table()->model().index(rowOf("v1"), claim)));
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(hover->child()->accessibleName(), "EMD-100");
    // Only a cell with a claim number gets a hover widget; the one of v2 has none.
    EXPECT_EQ(table()->view()->indexWidget(table()->model().index(rowOf("v2"), claim)), nullptr);
    // Sent by hand, so the test does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(hover, &enter);
    timers.advance(std::chrono::milliseconds(99));
    EXPECT_EQ(hover->popup(), nullptr);
    // 99 + 1 = 100 ms: the popup was still absent one step earlier and must exist now.
    timers.advance(std::chrono::milliseconds(1));
    ASSERT_NE(hover->popup(), nullptr);
    auto* card = hover->popup()->findChild<EmdDiagnoseHover*>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->lines().contains("EMD service number: EMD-100"));
    // The card opens 10 pixels below the number's lower edge, in window coordinates. A number at y
    // 200 with a height of 20 would put it at 230.
    EXPECT_EQ(hover->popupPosition().y(), hover->mapTo(hover->window(), QPoint(0, 0)).y() + hover->height() + 10);
}

TEST_F(ReceptionScreenTest, ADoubleTapOpensTheVisitWithAnOrderReference) {
    open();
    // The view's signal is emitted directly instead of simulating two clicks. Visit v2 has no
    // order name, so it gives a warning and no tab.
    emit table()->view()->doubleClicked(table()->model().index(rowOf("v2"), 1));
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries.front().kind, "warning");
    EXPECT_EQ(toasts.entries.front().description, translate("Order_not_found"));
    EXPECT_TRUE(tabs.opened.empty());
    emit table()->view()->doubleClicked(table()->model().index(rowOf("v1"), 1));
    // Exactly one tab, from the second tap. Its title is the patient's name and its path carries
    // the visit's id.
    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened.front().title, "Bat Dorj");
    EXPECT_EQ(tabs.opened.front().path, "/visitDetail?visitId=v1");
}

TEST_F(ReceptionScreenTest, QuickAndCreateOpenTheirTabs) {
    open();
    QTest::mouseClick(qobject_cast<QAbstractButton*>(screen->quickButton()), Qt::LeftButton);
    QTest::mouseClick(qobject_cast<QAbstractButton*>(screen->createButton()), Qt::LeftButton);
    test::settle();
    // Both tabs are compared by position, so the order follows the two clicks above.
    ASSERT_EQ(tabs.opened.size(), 2u);
    EXPECT_EQ(tabs.opened[0].title, translate("Quick").toStdString());
    EXPECT_EQ(tabs.opened[0].path, "/quick-appointment");
    EXPECT_EQ(tabs.opened[1].title, translate("Visit_create").toStdString());
    EXPECT_EQ(tabs.opened[1].path, "/visit-create");
}

TEST_F(ReceptionScreenTest, APictureOfTheVisitList) {
    test::usePictureTexts();
    open();
    // The layout must be finished before the grab, or the picture would show an unfinished
    // arrangement.
    test::settleLayout(screen.get());
    const QImage picture = screen->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/reception-visit-list.png")));
    }
}

// A full page of visits, more than the smallest window shows at once.
std::string pageOfVisits() {
    Json rows = Json::array();
    // The rows differ only in their visit and patient ids, which run from 0 to kCount - 1.
    for (int i = 0; i < ReceptionProvider::kCount; ++i)
        rows.push_back(Json{{"id", "v" + std::to_string(i)}, {"status", "IN_PROGRESS"},
                            {"visitDate", "2026-03-04T09:00:00"}, {"serviceName", "Consultation"}, {"type", "OUTPATIENT"},
                            {"patient", Json{{"id", "p" + std::to_string(i)}, {"firstName", "Bat"}, {"lastName", "Dorj"}}}});
    // The totals are fixed numbers, not counted from the rows: the reply claims 40 visits on 3
    // pages and carries just one page.
    return Json{{"data", rows}, {"totalCount", 40}, {"totalPage", 3}}.dump();
}

// The visit list in the whole window at the workstation's smallest size.
class ReceptionWindowTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The token and the user are stored before the window is mounted, so that the app finds
        // them when it starts.
        prefs().setToken("token-1");
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
        stub->on("POST", "/main/visit/search", StubReply::json(pageOfVisits()));
        // Starts on the dashboard; the test goes to the reception itself.
        mounted_ = std::make_unique<test::MountedWindow>(QStringLiteral("/dashboard"), QSize(1280, 800));
    }
    void TearDown() override {
        mounted_.reset();
        ServerFixture::TearDown();
    }
    QWidget& window() { return mounted_->window(); }
    // Where the widget stands in the window.
    QRect placed(const QWidget* w) { return {w->mapTo(&window(), QPoint(0, 0)), w->size()}; }

    ScopedClock clock{DateTime::local(2026, 3, 4, 10, 30)};
    std::unique_ptr<test::MountedWindow> mounted_;
};

// The grid takes the height the screen leaves and its rows scroll inside it; nothing between the
// grid and its container feeds back, so the window keeps its size however often it lays out.
TEST_F(ReceptionWindowTest, TheVisitListFitsTheWindowAndItsRowsScrollInside) {
    mounted_->app().router().go(QStringLiteral("/reception"));
    test::settle();
    // Gives null when another page is current, so the check below also proves that the navigation
    // arrived.
    auto* screen = qobject_cast<ReceptionScreen*>(mounted_->currentPage());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return !screen->holder().isLoading(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    // Several passes, because a layout that feeds back into itself may grow a little each time and
    // still look right after one.
    for (int pass = 0; pass < 5; ++pass) test::settle();
    ASSERT_EQ(screen->table()->model().rowCount(), ReceptionProvider::kCount);
    EXPECT_EQ(window().size(), QSize(1280, 800));
    auto* card = screen->findChild<QWidget*>(QStringLiteral("receptionGridCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(window().rect().contains(placed(card))) << placed(card).bottom();
    // A maximum above 0 means that the rows are taller than the view and scroll inside it.
    EXPECT_GT(screen->table()->view()->verticalScrollBar()->maximum(), 0);

    // A taller window gives the grid the height; the smallest one takes it back.
    const int shortHeight = card->height();
    window().resize(1280, 1000);
    test::settle();
    EXPECT_EQ(window().size(), QSize(1280, 1000));
    // The whole difference of 1000 - 800 = 200 pixels goes to the grid's card; nothing else on the
    // screen takes a share.
    EXPECT_EQ(card->height(), shortHeight + 200);
    window().resize(1280, 800);
    for (int pass = 0; pass < 5; ++pass) test::settle();
    EXPECT_EQ(window().size(), QSize(1280, 800));
    // Shrinking must give back the first height exactly. A card that held on to its larger size
    // would fail here or push the window up.
    EXPECT_EQ(card->height(), shortHeight);
}

} // namespace
} // namespace his
