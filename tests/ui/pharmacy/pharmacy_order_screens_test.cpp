// The order collection's detail and the list of collections over the stub: the workflow button
// by status and its step, the line grid, "Create" opening the dialog with the chosen period and
// a row's detail opened in a tab.
#include <memory>
#include <optional>
#include <string>

#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/dialogs/pharmacy_dialogs.h"
#include "core/base/json_parse.h"
#include "core/store/shared_pref.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/pharmacy/pharmacy_order_details_screen.h"
#include "ui/pharmacy/pharmacy_orders_screen.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// The status lands on the collection and on line l1 only. Line l2 carries none, so each reply also
// holds a line without a status. The text is spliced in unescaped, so pass a plain word such as
// REQUESTED.
std::string collection(const char* status) {
    return std::string(R"({"id":"C1","status":")") + status +
           R"(","location":{"id":"W1","name":"Ward 1"},"details":[{"id":"l1","service":{"id":"S11"},)"
           R"("requestedQuantity":2,"status":")" + status + R"("},{"id":"l2","service":{"id":"S12"},"requestedQuantity":1}]})";
}

} // namespace HIS_LOCAL

// The routes set up here describe collection C1 moving from REQUESTED to CONFIRMED. A test that
// needs another status registers the same route again before it calls detail().
class PharmacyOrderScreensTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The pause is a static setting shared by the whole class of buttons, not by one screen,
        // so it has to be put back in TearDown.
        AppSolidButton::setPauseMs(0);
        stub->on("GET", "/pharmacy/order-collection/C1", StubReply::json(HIS_LOCAL::collection("REQUESTED")));
        stub->on("POST", "/pharmacy/order-collection/confirm-order-collection",
                 StubReply::json(HIS_LOCAL::collection("CONFIRMED")));
        // Only S11 gets a name; the reply has no entry for S12 of the second line.
        stub->on("POST", "/main/app/entity-map", StubReply::json(R"({"services":{"S11":{"name":"Paracetamol"}}})"));
    }
    void TearDown() override {
        // Without this the zero pause would carry over into later tests of the same process.
        AppSolidButton::setPauseMs(1000);
        ServerFixture::TearDown();
    }

    // Returns the screen once its load has been answered and the layout has settled, so callers
    // can read buttons and table at once. The wait is an EXPECT because ASSERT macros need a void
    // function; after a failed wait the caller still gets the screen and owns it.
    std::unique_ptr<PharmacyOrderDetailsScreen> detail() {
        auto screen = std::make_unique<PharmacyOrderDetailsScreen>(QStringLiteral("C1"));
        screen->resize(1200, 700);
        screen->show();
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return screen;
    }
};

TEST_F(PharmacyOrderScreensTest, TheDetailConfirmsARequestedCollectionAndThenOffersPrepare) {
    const auto screen = detail();
    EXPECT_TRUE(screen->printButton()->isVisible());
    ASSERT_TRUE(screen->stepButton()->isVisible());
    EXPECT_EQ(screen->stepButton()->text(), "Confirm");
    // Kept to compare with the table shown after the confirmation.
    AppTable* grid = screen->table();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model().rowCount(), 2);
    EXPECT_FALSE(screen->notFound()->isVisible());

    QTest::mouseClick(screen->stepButton(), Qt::LeftButton);
    // The click only starts the request, so the test waits until the holder has taken in the
    // CONFIRMED reply and moved its next step to Prepare.
    ASSERT_TRUE(test::waitFor([&] { return screen->holder().nextStep() == PharmacyOrderDetailsProvider::Step::Prepare; }));
    test::settle();
    const auto sent = stub->requestsTo("POST", "/pharmacy/order-collection/confirm-order-collection");
    ASSERT_EQ(sent.size(), 1u);
    // Parsing and dumping the body again makes the comparison independent of its spacing.
    EXPECT_EQ(parseJsonOrDiscarded(sent[0].body).dump(), R"({"orderCollectionId":"C1"})");
    EXPECT_EQ(screen->stepButton()->text(), "Prepare");
    EXPECT_NE(screen->table(), grid);  // built afresh from the returned lines
}

// The grab is checked on every run; a file is written only when HIS_SNAPSHOT_DIR names a folder.
TEST_F(PharmacyOrderScreensTest, APictureOfTheDetail) {
    const auto screen = detail();
    const QPixmap picture = screen->grab();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) { EXPECT_TRUE(picture.save(folder + QStringLiteral("/pharmacy-order-details.png"))); }
}

TEST_F(PharmacyOrderScreensTest, ADeliveredCollectionShowsOnlyPrint) {
    // Must come before detail(), because the screen's load would otherwise get the REQUESTED reply
    // from SetUp.
    stub->on("GET", "/pharmacy/order-collection/C1", StubReply::json(HIS_LOCAL::collection("DELIVERED")));
    const auto screen = detail();
    EXPECT_TRUE(screen->printButton()->isVisible());
    EXPECT_FALSE(screen->stepButton()->isVisible());
}

TEST_F(PharmacyOrderScreensTest, AnEmptyIdShowsNotFoundAndSendsNothing) {
    // Built directly, since detail() is tied to C1.
    auto screen = std::make_unique<PharmacyOrderDetailsScreen>(QString());
    screen->show();
    test::settle();
    EXPECT_TRUE(screen->notFound()->isVisible());
    EXPECT_FALSE(screen->stepButton()->isVisible());
    // Counts requests to any route, so a load attempted with an empty id would show up here.
    EXPECT_TRUE(stub->requests().empty());
}

TEST_F(PharmacyOrderScreensTest, TheListOpensTheDialogWithThePeriodAndARowsDetailInATab) {
    Json user = Json::object();
    user["practitionerId"] = "D1";
    // The user is stored before the screen is built, so the practitioner id is there when its load
    // starts.
    prefs().setLoggedInUser(user);
    stub->on("POST", "/main/location-practitioner/search",
             StubReply::json(R"({"data":[{"id":"lp1","locationId":"W1","location":{"id":"W1","name":"Ward 1"}}],"totalCount":1})"));
    // Both ports are declared before the screen and are therefore destroyed after it.
    test::ScriptedDialogPort dialogs;
    // The scripted dialog answers true, which stands for a finished creation and leads to the grid
    // version checked below.
    dialogs.results[pharmacy_dialogs::kCreateOrderCollection.name] = Json(true);
    test::RecordingTabPort tabs;
    PharmacyOrdersScreen screen;
    screen.show();
    ASSERT_TRUE(waitForReplies());
    test::settle();
    ASSERT_EQ(screen.wardField()->items().size(), 1u);
    EXPECT_EQ(screen.wardField()->items()[0].label, "Ward 1");
    ASSERT_NE(screen.table(), nullptr);
    EXPECT_EQ(screen.table()->model().rowCount(), 0);

    // The end has a time of day, 23:59, so the check below would notice if only the date reached
    // the dialog.
    screen.holder().onChangeDateValue(DateTime::local(2025, 3, 1), DateTime::local(2025, 3, 5, 23, 59));
    QTest::mouseClick(screen.createButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !dialogs.opened.empty(); }));
    EXPECT_EQ(dialogs.opened[0].name, pharmacy_dialogs::kCreateOrderCollection.name);
    const auto period = OrderCollectionPeriodArgs::read(dialogs.opened[0].arguments);
    ASSERT_TRUE(period);
    EXPECT_EQ(period->startDate, DateTime::local(2025, 3, 1));
    EXPECT_EQ(period->endDate, DateTime::local(2025, 3, 5, 23, 59));
    // The grid is renewed only after the dialog's result has come back, so this is waited for and
    // not read at once.
    ASSERT_TRUE(test::waitFor([&] { return screen.holder().gridVersion() == 1; }));

    // The call is static and takes the collection itself, so no grid row is needed; the path gets
    // its C1 from the collection's id.
    PharmacyOrdersScreen::openDetail(PharmacyOrderCollection::fromJson(parseJsonOrDiscarded(HIS_LOCAL::collection("REQUESTED"))));
    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened[0].path, "/pharmacy-order-details/C1");
    EXPECT_NE(tabs.opened[0].title.find("Ward 1"), std::string::npos);
}

} // namespace
} // namespace his
