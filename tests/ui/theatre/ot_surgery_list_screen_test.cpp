// The planned-surgery list, the queue and the cancel dialog offscreen against the stub: ticks
// across tabs, the row actions by status, the table card's height with a surgery open, the
// queue's fixed filter, shading and scheduling, and a cancel only after a reason.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include <QCheckBox>
#include <QCoroTask>
#include <QStackedWidget>
#include <QTabBar>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/theatre/ot_surgery_cancel_dialog.h"
#include "ui/theatre/ot_surgery_details_screen.h"
#include "ui/theatre/ot_surgery_list_screen.h"
#include "ui/theatre/ot_surgery_queue_screen.h"

using namespace his;
using his::test::StubReply;

namespace ot_surgery_list_screen_test {

// The order and the statuses matter to the tests: s1 comes first and is the one cancelled through
// the dialog, s6 comes last and is the one opened in the details, and the two PLANNED rows, s1 and
// s2, account for the two tick boxes.
constexpr const char* kList = R"({"data":[
    {"id":"s1","status":"PLANNED","patientId":"p1","patient":{"id":"p1","firstName":"Anu","lastName":"Bat"}},
    {"id":"s2","status":"PLANNED","patientId":"p2"},
    {"id":"s3","status":"SCHEDULED","patientId":"p3"},
    {"id":"s4","status":"CANCELLED","patientId":"p4"},
    {"id":"s5","status":"COMPLETED","patientId":"p5"},
    {"id":"s6","status":"CONFIRMED","patientId":"p6","patient":{"id":"p6","firstName":"Bold","lastName":"Dorj"}}],
    "totalCount":6,"totalPage":1})";

class OtSurgeryScreensTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        test::DialogWindowFixture::SetUp();
        // openList() waits until the cancel reasons have arrived, so without this reply it would
        // run into its time limit.
        stub->on("GET", "/ot/enums/all", StubReply::json(R"({"cancellationReason":["PATIENT_REFUSED"]})"));
        stub->on("POST", "/ot/surgery/search", StubReply::json(kList));
        stub->on("POST", "/ot/surgery/confirm", StubReply::json("{}"));
        stub->on("PUT", "/ot/surgery/cancel", StubReply::json("{}"));
        showWindow({1280, 800});
    }
    // The window takes ownership of the screen as its central widget, so no test deletes it. The
    // list and the reasons come from separate requests, and both are waited for. The check is an
    // EXPECT because gtest's ASSERT macros return without a value and cannot stand in a function
    // that returns one.
    OTPSurgeryListScreen* openList() {
        auto* screen = new OTPSurgeryListScreen(window_.get());
        window_->setCentralWidget(screen);
        EXPECT_TRUE(test::waitFor([screen] {
            return !screen->provider().isLoading() && !screen->provider().surgeries().empty() &&
                   !screen->provider().cancelReasons().empty();
        }, 5000));
        test::settle();
        return screen;
    }
    // Gives -1 when no row has the id. The callers hand the result straight on to the table, so
    // they must ask for ids that are in the stubbed list.
    static int rowOf(AppTable* table, const std::string& id) {
        for (int row = 0; row < table->model().rowCount(); ++row)
            if (table->model().rowAt(row).idText() == id) return row;
        return -1;
    }
    // The History entry is dropped, so that the expected lists hold just the entries that differ
    // by status; a test that is about History has to read rowMenuItems() itself.
    static QStringList menuOf(AppTable* table, const std::string& id) {
        QStringList out;
        for (const auto& item : table->rowMenuItems(rowOf(table, id)))
            if (item.label != translate("History")) out << item.label;
        return out;
    }
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2025, 3, 4, 9, 30)};
    test::RecordingPopupPort popups;
    test::RecordingTabPort tabs;
};

TEST_F(OtSurgeryScreensTest, TicksSurviveATabChangeWhileTheColumnAndConfirmShowOnlyUnderPlanned) {
    OTPSurgeryListScreen* screen = openList();
    AppTable* table = screen->table();
    // The first tab lists the planned surgeries too, yet has no boxes: the column hangs on the
    // chosen tab, not on the rows.
    EXPECT_TRUE(table->findChildren<QCheckBox*>(QStringLiteral("otSurgeryTickBox")).isEmpty());
    EXPECT_FALSE(screen->confirmButton()->isVisible());

    screen->statusTabs()->setCurrentIndex(2);  // "All", "SCHEDULED", "PLANNED", ...
    test::settle();
    // The tab was chosen by its number, so this makes sure that number 2 is still the planned one;
    // a reordered tab bar fails here rather than in the checks below.
    EXPECT_EQ(screen->statusTabs()->tabText(2), translate("Planned"));
    auto ticks = table->findChildren<QCheckBox*>(QStringLiteral("otSurgeryTickBox"));
    ASSERT_EQ(ticks.size(), 2);
    ticks[0]->click();
    test::settle();
    EXPECT_EQ(screen->provider().selectedSurgeries().size(), 1u);
    EXPECT_TRUE(screen->confirmButton()->isVisible());

    screen->statusTabs()->setCurrentIndex(0);
    test::settle();
    EXPECT_TRUE(table->findChildren<QCheckBox*>(QStringLiteral("otSurgeryTickBox")).isEmpty());
    EXPECT_FALSE(screen->confirmButton()->isVisible());
    screen->statusTabs()->setCurrentIndex(2);
    test::settle();
    // The boxes are looked up again, because the column went away in between and the pointers from
    // before may no longer be valid.
    ticks = table->findChildren<QCheckBox*>(QStringLiteral("otSurgeryTickBox"));
    ASSERT_EQ(ticks.size(), 2);
    // Adding the two states asks for exactly one tick, 1 + 0 or 0 + 1, without relying on the
    // order in which findChildren returns the boxes.
    EXPECT_EQ(int(ticks[0]->isChecked()) + int(ticks[1]->isChecked()), 1);
    EXPECT_TRUE(screen->confirmButton()->isVisible());

    QCoro::waitFor(screen->confirmButton()->press());
    test::settle();
    const auto sent = stub->requestsTo("POST", "/ot/surgery/confirm");
    ASSERT_EQ(sent.size(), 1u);
    // One of the two planned surgeries was ticked, so one id goes out; two would mean that the
    // whole tab was sent.
    EXPECT_EQ(Json::parse(sent[0].body)["surgeryIds"].size(), 1u);
}

TEST_F(OtSurgeryScreensTest, RowActionsFollowTheStatus) {
    OTPSurgeryListScreen* screen = openList();
    AppTable* table = screen->table();
    const QString view = translate("View"), plan = translate("To_plan"), cancel = translate("Cancel");
    EXPECT_EQ(menuOf(table, "s3"), (QStringList{view, plan, cancel}));
    EXPECT_EQ(menuOf(table, "s4"), (QStringList{view}));
    EXPECT_EQ(menuOf(table, "s5"), (QStringList{view})) << "a finished surgery is not cancelled";
    EXPECT_EQ(menuOf(table, "s1"), (QStringList{view, cancel}));
    const auto items = table->rowMenuItems(rowOf(table, "s1"));
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const auto& i) { return i.label == translate("History"); }))
        << "the row menu offers the surgery's audit";
}

TEST_F(OtSurgeryScreensTest, OpeningASurgeryShrinksTheCardAndTheCrossRestoresIt) {
    OTPSurgeryListScreen* screen = openList();
    // With no surgery open, the card may take the 800 of the window's height less the margin.
    EXPECT_EQ(screen->tableCard()->maximumHeight(), 800 - OTPSurgeryListScreen::kHeightMargin);
    // The surgery is chosen through the provider and not by a click on the row, so this also shows
    // that the screen follows the provider's selection.
    screen->provider().selectSurgery(screen->provider().surgeries().back());
    ASSERT_TRUE(test::waitFor([screen] { return screen->details() != nullptr; }, 2000));
    // The height is polled for, as it need not have reached 200 at the moment the details appear.
    ASSERT_TRUE(test::waitFor([screen] { return screen->tableCard()->maximumHeight() == 200; }, 2000));
    ASSERT_NE(screen->detailsScreen(), nullptr);
    EXPECT_EQ(screen->detailsTabs()->count(), 4);

    // The toggle hides the table and keeps the details.
    screen->collapseButton()->click();
    test::settle();
    EXPECT_FALSE(screen->tableCard()->isVisible());
    EXPECT_NE(screen->details(), nullptr);
    screen->collapseButton()->click();
    test::settle();

    screen->closeDetailsButton()->click();
    test::settle();
    EXPECT_EQ(screen->details(), nullptr);
    ASSERT_TRUE(test::waitFor([screen] { return screen->tableCard()->maximumHeight() == 505; }, 2000));
}

TEST_F(OtSurgeryScreensTest, TheCancelDialogOffersSaveOnlyAfterAReason) {
    OTPSurgeryListScreen* screen = openList();
    // The task ends when the dialog closes. It is held here and waited for after the cancel
    // button's click; waiting at once would leave nobody to close the dialog.
    auto shown = screen->openCancel(screen->provider().surgeries().front());
    test::settle();
    auto* dialog = window_->findChild<OtSurgeryCancelDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->saveButton()->isVisible());
    EXPECT_FALSE(dialog->cancelButton()->isVisible());
    dialog->chooseReason(QStringLiteral("PATIENT_REFUSED"));
    test::settle();
    EXPECT_TRUE(dialog->saveButton()->isVisible());
    dialog->cancelButton()->click();
    QCoro::waitFor(std::move(shown));
    test::settle();
    EXPECT_TRUE(stub->requestsTo("PUT", "/ot/surgery/cancel").empty());

    auto again = screen->openCancel(screen->provider().surgeries().front());
    test::settle();
    // The second opening has its own dialog, so the pointer from the first one must not be used
    // again.
    dialog = window_->findChild<OtSurgeryCancelDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->chooseReason(QStringLiteral("PATIENT_REFUSED"));
    QCoro::waitFor(dialog->saveButton()->press());
    QCoro::waitFor(std::move(again));
    ASSERT_TRUE(test::waitFor([this] { return !stub->requestsTo("PUT", "/ot/surgery/cancel").empty(); }, 2000));
    // The reason travels as its code and not as the translated label. Both sides are parsed, so
    // spacing in the body does not count.
    EXPECT_EQ(Json::parse(stub->requestsTo("PUT", "/ot/surgery/cancel")[0].body),
              Json::parse(R"({"reason":"PATIENT_REFUSED","id":"s1"})"));
    // The stub still lists s1 as PLANNED and answers the cancel with an empty object, so the new
    // status can come only from the provider changing its own copy.
    ASSERT_TRUE(test::waitFor([screen] { return screen->provider().surgeries().front()->status == "CANCELLED"; }, 2000));
}

TEST_F(OtSurgeryScreensTest, TheQueueAsksForQueuedByPriorityShadesEmergenciesAndSchedulesOnTheCalendar) {
    // This takes the place of the list reply from SetUp and has to stand before the screen is
    // made, since the queue loads without further prompting.
    stub->on("POST", "/ot/surgery/search", StubReply::json(R"({"data":[
        {"id":"q1","status":"QUEUED","priority":"EMERGENCY","patient":{"id":"p1","firstName":"Anu","lastName":"Bat"}},
        {"id":"q2","status":"QUEUED","priority":"ROUTINE"}],"totalCount":2,"totalPage":1})"));
    auto* screen = new OTSurgeryQueueScreen(window_.get());
    window_->setCentralWidget(screen);
    ASSERT_TRUE(test::waitFor([screen] { return screen->table()->model().rowCount() == 2; }, 5000));
    const Json body = Json::parse(stub->requestsTo("POST", "/ot/surgery/search").back().body);
    EXPECT_EQ(body["filter"][0][0], Json::parse(R"({"key":"status","operation":"EQ","value":"QUEUED","obj":null})"));
    EXPECT_EQ(body["sort"], Json::parse(R"([{"ascending":true,"name":"priority"}])"));
    EXPECT_EQ(body["range"]["count"], OTSurgeryQueueScreen::kRowsPerPage);
    // Reads the background of the cell in column 1. A cell without a colour gives an invalid
    // QColor, which differs from the emergency red, so the check on q2 holds for a plain row as
    // well.
    const auto shade = [&](int row) {
        return screen->table()->model().data(screen->table()->model().index(row, 1), Qt::BackgroundRole).value<QColor>();
    };
    EXPECT_EQ(shade(rowOf(screen->table(), "q1")), QColor::fromRgba(0xFFFFCDD2));
    EXPECT_NE(shade(rowOf(screen->table(), "q2")), QColor::fromRgba(0xFFFFCDD2));

    EXPECT_EQ(menuOf(screen->table(), "q1"), (QStringList{translate("Schedule"), translate("Edit")}));
    // The entry is found by its label, and its own value is passed to the handler, so the test
    // does not depend on how the table numbers its menu entries and needs no open menu.
    for (const auto& item : screen->table()->rowMenuItems(rowOf(screen->table(), "q1")))
        if (item.label == translate("Schedule")) screen->table()->handleRowMenuChoice(rowOf(screen->table(), "q1"), item.value);
    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened[0].path, "/ot-plan-calendar");
    // The calendar learns which surgery to plan from this id alone. It is compared as a JSON
    // string inside an optional, so a tab opened without the extra fails here.
    EXPECT_EQ(tabs.opened[0].extra, std::optional<Json>(Json("q1")));
    EXPECT_EQ(tabs.opened[0].title, translate("Surgery_plan").toStdString());
}

} // namespace ot_surgery_list_screen_test
