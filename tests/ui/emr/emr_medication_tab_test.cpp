// The medication administration tab on the stub: its search, the calendar of days and lines,
// the empty view, and a cell tap that opens the day's details.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/app/dialogs/orders_dialogs.h"
#include "core/inpatient/inpatient_details_context.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/app_loading.h"
#include "ui/common/calendar/calendar_layout.h"
#include "ui/common/context_scope.h"
#include "ui/emr/emr_medication_tab.h"
#include "ui/orders/emr_medication_details_dialog.h"
#include "ui/orders/medication_calendar_slot.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace {
namespace HIS_LOCAL {

constexpr const char* kUsageSearch = "/ipd/product-usage/search";
constexpr const char* kDetailSearch = "/pharmacy/prescription-detail/search";

// Wraps the items as a single-page search reply. The count is read before the items are moved into
// the page; after the move it would no longer be theirs. An empty array gives totalCount 0.
Json pageOf(Json items) {
    Json page = Json::object();
    page["totalCount"] = items.size();
    page["totalPage"] = 1;
    page["data"] = std::move(items);
    return page;
}

// Every usage carries the note "asleep", whatever its status, so a test can tell that the card
// decides by status whether to show a reason. The line id joins the usage to its prescription
// detail.
Json usage(const std::string& id, const std::string& line, const std::string& planned, const std::string& status) {
    return Json{{"id", id}, {"prescriptionDetailId", line}, {"plannedDate", planned}, {"status", status},
                {"note", "asleep"}, {"service", {{"name", "Service " + line}}}};
}

// The quantity is the whole number 2 here, while the column header shows it as 2.0.
Json line(const std::string& id, const std::string& drug) {
    return Json{{"id", id}, {"dose", "500mg"}, {"quantity", 2}, {"routeOfAdministration", "Oral"}, {"drug", {{"name", drug}}}};
}

} // namespace HIS_LOCAL

// Holds four usages of two prescription lines, LA and LB, with time zone and clock set for the
// test. Tests build the tab through mount(), except where the loading state itself is looked at.
class EmrMedicationTabTest : public test::DialogWindowFixture {
protected:
    // Stands before the clock because members are built in the order of declaration, and the local
    // time below must be read in this zone.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2024, 3, 10, 15, 0)};
    // Takes the place of real dialogs and keeps the name and arguments of each opening in
    // `opened`.
    test::ScriptedDialogPort dialogs;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        // The four usages fall into three cells: a1 and a3 share LA on 03/12, b1 is LB on 03/12
        // and a2 is LA on 03/11. They are deliberately not in day order.
        Json usages = Json::array({HIS_LOCAL::usage("a1", "LA", "2024-03-12T08:00:00", "ACTIVE"),
                                   HIS_LOCAL::usage("b1", "LB", "2024-03-12T09:00:00", "GIVEN"),
                                   HIS_LOCAL::usage("a2", "LA", "2024-03-11T20:00:00", "SKIPPED"),
                                   HIS_LOCAL::usage("a3", "LA", "2024-03-12T20:00:00", "REFUSED")});
        stub->on("POST", HIS_LOCAL::kUsageSearch, StubReply::json(HIS_LOCAL::pageOf(usages).dump()));
        // The usages carry just the id of their line; the drug, dose and route come from this
        // second search.
        stub->on("POST", HIS_LOCAL::kDetailSearch,
                 StubReply::json(HIS_LOCAL::pageOf(Json::array({HIS_LOCAL::line("LA", "Парацетамол"),
                                                                HIS_LOCAL::line("LB", "Ибупрофен")}))
                                     .dump()));
        showWindow(QSize(1400, 1000));
    }

    // The tab under a host that carries the admission when one is given.
    EmrMedicationTab* mount(const std::string& parentVisitId, std::optional<Admission> admission = std::nullopt) {
        auto* host = new QWidget;
        // The scope hangs on the host and is put there before the tab is built, so the tab has the
        // admission above it from the start.
        if (admission) new ContextScope<InpatientDetailsContext>(host, InpatientDetailsContext{std::move(admission)});
        auto* column = new QVBoxLayout(host);
        auto* tab = new EmrMedicationTab("v1", parentVisitId, host);
        column->addWidget(tab);
        // QMainWindow takes ownership of the host and drops the previous central widget, so a test
        // can mount one tab after another.
        window_->setCentralWidget(host);
        // The search must have ended before the calendar or the empty view can be read. EXPECT is
        // used because the function returns a value.
        EXPECT_TRUE(test::waitFor([&] { return !tab->isLoading(); }, 5000));
        test::settle();
        return tab;
    }
};

// Lines become columns and days become rows. The search goes by the parent visit, not by the tab's
// own visit v1, and asks for the whole stay in one page of up to 10000.
TEST_F(EmrMedicationTabTest, TheStayBecomesOneColumnALineAndOneRowADay) {
    EmrMedicationTab* tab = mount("pv1");
    const auto searched = stub->requestsTo("POST", HIS_LOCAL::kUsageSearch);
    ASSERT_EQ(searched.size(), 1u);
    Json filter = Json::parse(searched[0].body);
    EXPECT_EQ(filter["filter"][0][0]["key"], "parentVisitId");
    EXPECT_EQ(filter["filter"][0][0]["value"], "pv1");
    EXPECT_EQ(filter["range"]["count"], 10000);
    ASSERT_TRUE(tab->calendar());
    EXPECT_FALSE(tab->emptyView());
    const CalendarLayoutProvider& layout = tab->calendar()->provider();
    (void)layout;
    // 03/10 has no usage; it is the day of the test's clock, and the calendar starts there. The
    // last label is the day of the latest usage.
    EXPECT_EQ(tab->model().dayLabels(), (std::vector<QString>{"03/10", "03/11", "03/12"}));
    const auto headers = tab->calendar()->findChildren<MedicationCalendarHeader*>();
    ASSERT_EQ(headers.size(), 2);
    const QStringList first = headers[0]->texts();
    // LA has three usages, so Times is 3, and none of them is GIVEN, so Given is 0. The trailing
    // spaces belong to the expected texts.
    EXPECT_EQ(first, (QStringList{"Парацетамол", "500mg | " + translate("QTY") + ": 2.0 ", translate("Given") + ": 0 ",
                                  translate("Route") + ": " + translate("Drug_Oral") + " ", translate("Times") + ": 3 "}));
    // LB's single usage b1 has the status GIVEN.
    EXPECT_EQ(headers[1]->texts()[2], translate("Given") + ": 1 ");
    const auto views = tab->calendar()->slotViews();
    ASSERT_EQ(views.size(), 3u);
    // The first number is the line's column and the second the day's row: {0, 2, 0} is LA on
    // 03/12. The cells come in the order in which their first usage stands in the reply.
    EXPECT_EQ(views[0]->slot().position, (CalendarDateTimeModel{0, 2, 0}));
    EXPECT_EQ(views[1]->slot().position, (CalendarDateTimeModel{0, 1, 0}));
    EXPECT_EQ(views[2]->slot().position, (CalendarDateTimeModel{1, 2, 0}));
    EXPECT_EQ(views[0]->slot().duration, 60);
    // Both LA usages of 03/12, a1 at 08:00 and a3 at 20:00, are listed in the one cell.
    const auto items = views[0]->findChildren<MedicationCalendarSlotItem*>();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->timeLabel()->text(), QStringLiteral("08:00 AM"));
    EXPECT_FALSE(items[0]->titleLabel());
    // a1 is ACTIVE and shows no reason although it has a note; the refused a3 below shows the same
    // note as its reason.
    EXPECT_FALSE(items[0]->reasonLabel());
    // fromRgba reads the number as alpha, red, green, blue, so the leading FF makes the colour
    // opaque.
    EXPECT_EQ(items[0]->cardColor(), QColor::fromRgba(0xFFF5F5F5));
    ASSERT_TRUE(items[1]->reasonLabel());
    EXPECT_EQ(items[1]->reasonLabel()->text(), translate("Reason") + QStringLiteral(": asleep"));
    EXPECT_EQ(items[1]->cardColor(), QColor::fromRgba(0xFFFFCDD2));
    EXPECT_EQ(items[1]->statusLabel()->text(), translate("Status") + QStringLiteral(": ") + translate("Refused"));
}

// The match is exact: "given" in small letters, an unknown status and no status all fall to the
// same grey.
TEST(MedicationStatusColor, EachStatusHasItsCardAndAnyOtherIsGrey) {
    const struct {
        std::optional<std::string> status;
        std::uint32_t color;
    } cases[] = {{"ACTIVE", 0xFFF5F5F5}, {"GIVEN", 0xFFBBDEFB}, {"SKIPPED", 0xFFFFE0B2}, {"REFUSED", 0xFFFFCDD2},
                 {"ON HOLD", 0xFFE0E0E0}, {"given", 0xFFE0E0E0}, {std::nullopt, 0xFFE0E0E0}};
    // The status is printed on failure, with "none" for the missing one, to show which case of the
    // loop failed.
    for (const auto& c : cases) EXPECT_EQ(medicationStatusColor(c.status), c.color) << c.status.value_or("none");
}

TEST_F(EmrMedicationTabTest, ACellTapOpensTheDayWithBothLinesAndTheAdmissionsPatient) {
    Admission admission = Admission::fromJson(Json{{"id", "ad1"}, {"voided", false}, {"patient", {{"id", "p1"}, {"name", Json::array()}}}});
    EmrMedicationTab* tab = mount("pv1", admission);
    const auto views = tab->calendar()->slotViews();
    ASSERT_EQ(views.size(), 3u);
    // The third cell belongs to LB on 03/12. The tap goes to LB's cell, yet the dialog must get
    // LA's usages of that day as well.
    auto* tap = views[2]->findChild<MedicationCellTap*>();
    ASSERT_TRUE(tap);
    QTest::mouseClick(tap, Qt::LeftButton);
    test::settle();
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].name, orders_dialogs::kMedicationDetails.name);
    Json arguments = dialogs.opened[0].arguments;
    std::vector<std::string> ids;
    for (const Json& u : arguments["productUsages"]) ids.push_back(u["id"].get<std::string>());
    // a2 is left out because it falls on 03/11. The others keep the order of the reply.
    EXPECT_EQ(ids, (std::vector<std::string>{"a1", "b1", "a3"}));
    // The reply's usage had just the line's id; the full prescription detail is joined in before
    // it is handed to the dialog.
    EXPECT_EQ(arguments["productUsages"][0]["prescriptionDetail"]["id"], "LA");
    // The dialog gets the tab's own visit, not the parent visit pv1 that the search used.
    EXPECT_EQ(arguments["visitId"], "v1");
    EXPECT_EQ(arguments["patient"]["id"], "p1");
    // The tab keeps its data.
    EXPECT_EQ(stub->requestsTo("POST", HIS_LOCAL::kUsageSearch).size(), 1u);
}

// Both cases end in the same view by different ways: pv2 is searched and has no usages, while an
// empty parent visit ends the loading without a request.
TEST_F(EmrMedicationTabTest, NoUsageOrNoParentVisitGivesTheEmptyView) {
    const struct {
        const char* name;
        std::string parentVisitId;
        std::size_t searches;
    } cases[] = {{"no usage", "pv2", 1}, {"no parent visit", "", 0}};
    // Replaces the answer from SetUp for both cases.
    stub->on("POST", HIS_LOCAL::kUsageSearch, StubReply::json(HIS_LOCAL::pageOf(Json::array()).dump()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the count afresh for each case, as both run against the same stub.
        stub->clearRequests();
        EmrMedicationTab* tab = mount(c.parentVisitId);
        EXPECT_EQ(stub->requestsTo("POST", HIS_LOCAL::kUsageSearch).size(), c.searches);
        ASSERT_TRUE(tab->emptyView());
        EXPECT_EQ(tab->emptyView()->title(), translate("Not_found"));
        EXPECT_FALSE(tab->calendar());
    }
}

TEST_F(EmrMedicationTabTest, TheLoadingViewStandsWhileTheSearchRuns) {
    // The reply never comes, so mount() cannot be used here: it would wait for the loading to end.
    // The tab is built directly instead.
    stub->on("POST", HIS_LOCAL::kUsageSearch, StubReply::hangs());
    auto* tab = new EmrMedicationTab("v1", "pv1");
    window_->setCentralWidget(tab);
    test::settle();
    EXPECT_TRUE(tab->isLoading());
    ASSERT_TRUE(tab->loadingView());
    EXPECT_EQ(tab->loadingView()->height(), 200);
    EXPECT_FALSE(tab->calendar());
    EXPECT_FALSE(tab->emptyView());
}

// Checks the tab and the day's dialog in any run and saves their pictures when HIS_SNAPSHOT_DIR
// names a directory.
TEST_F(EmrMedicationTabTest, APictureOfTheTabAndTheDay) {
    EmrMedicationTab* tab = mount("pv1");
    ASSERT_TRUE(tab->calendar());
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) { EXPECT_TRUE(window_->grab().save(dir + QStringLiteral("/medication-tab.png"))); }
    // The 0 is not a position in dayLabels(): the first label is 03/10, a day without usages,
    // while the three tiles below match 03/12 with a1, b1 and a3.
    auto* dialog = new EmrMedicationDetailsDialog(window_.get(), tab->model().usagesOfDay(0), std::string("v1"), std::nullopt);
    (void)showModal(dialog);
    test::settle();
    EXPECT_EQ(dialog->tiles().size(), 3u);
    if (!dir.isEmpty()) { EXPECT_TRUE(window_->grab().save(dir + QStringLiteral("/medication-details-dialog.png"))); }
}

} // namespace
