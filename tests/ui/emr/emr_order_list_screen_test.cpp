// The work-list screen against the loopback stub: six tabs under the day range, changed only by a
// tap; the outpatient grid with the merged rows grouped by kind, its own cells (call, end of call,
// record, insurance, claim line, clinical facts), its row menu and tools; a new range handed to
// the dated tabs; and a patient handed over by another screen.
#include <memory>

#include <QEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/dialogs/appointment_dialogs.h"
#include "core/app/tab_controller.h"
#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/base/date_extensions.h"
#include "core/lookup/work_list_tabs.h"
#include "core/patient/patient.h"
#include "core/store/color_tables.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "support/filter_line.h"
#include "support/mounted_window.h"
#include "support/note_dialog.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/picture_language.h"
#include "support/wait_for.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_delegate.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_hover.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/table/table_pagination.h"
#include "ui/common/modal_surface.h"
#include "ui/appointment/booking/appointment_time_slots.h"
#include "ui/appointment/create_appointment_drawer.h"
#include "ui/common/drawer_surface.h"
#include "ui/common/stand_in_dialog.h"
#include "ui/emr/emr_order_list_screen.h"
#include "ui/frame/my_app.h"
#include "ui/frame/router_view.h"
#include "ui/screens.h"

namespace his {
namespace {

using test::StubReply;

// The outpatient grid merges the answers of two searches, the queue's tickets and the
// appointments. Tests count queue searches to see whether the grid was loaded again.
constexpr const char* kQueueSearch = "/queue/queue-entry/search";
constexpr const char* kAppointmentSearch = "/appointment/appointment/search";
constexpr const char* kFormResults = "/encounter/encounter/composition/results-many";
// Where the clinical forms keep the primary diagnosis and the consultation type.
constexpr const char* kFormKeys =
    "DIAGNOSE_ID=dg\nCHIEF_COMPLAINT_ID=cc\nDIAGNOSE_PRIMARY_KEY=gb1:0/gb2:replaceIndex/gb7\n"
    "CHIEF_COMPLAINT_TYPE_KEY=cw39/cw60:replaceThis\n";

// A visit's forms as the results lookup answers them: a diagnosis and, when given, a consultation type.
std::string visitForms(const std::string& diagnosis, const std::string& type) {
    // Builds the reply for one visit under the form ids dg and cc that kFormKeys names, with the
    // index 0 in place of replaceIndex. An empty type leaves out the cc form: ("A00 - Cholera",
    // "") gives one dg entry and nothing else.
    std::string out = R"({"dg":[{"gb1:0/gb2:0/gb7|value":")" + diagnosis + R"("}])";
    if (!type.empty()) out += R"(,"cc":[{"cw39/cw60|value":")" + type + R"("}])";
    return out + "}";
}

// One appointment of the day as the server sends it.
std::string appointmentJson(const std::string& id, const std::string& status, const std::string& payment,
                            const std::string& visit, int hour) {
    // The hour is put after a written 0, so it must be a single digit. It is UTC: hour 1 gives
    // 01:30Z, which is 09:30 in the test's zone. Without a visit the top-level patientId is left
    // out too, though the nested patient stays.
    std::string out = R"({"id":")" + id + R"(","status":")" + status + R"(","paymentStatus":")" + payment + R"(")";
    if (!visit.empty()) out += R"(,"visitId":")" + visit + R"(","patientId":"p-)" + id + R"(")";
    out += R"(,"patient":{"id":"p-)" + id + R"("},"appointmentSlot":{"startDateTime":"2025-05-02T0)" +
           std::to_string(hour) + R"(:30:00.000Z"}})";
    return out;
}

// Joins ready JSON objects into a search reply whose total equals the number of items; page({})
// gives an empty list with totalCount 0.
std::string page(const std::vector<std::string>& items) {
    std::string out = R"({"data":[)";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out + R"(],"totalCount":)" + std::to_string(items.size()) + "}";
}

// Runs the screen over the stub with a signed-in practitioner p1, one appointment a1 and one queue
// ticket q1. Tests change answers first and then call open(), which loads the outpatient page. The
// helpers look up rows and cells anew at each call, because a reload may replace the widgets.
class EmrOrderListScreenTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The user names practitioner p1, whose full record is answered next. Both are in place
        // before the providers are built.
        prefs().setLoggedInUser(Json{{"practitionerId", "p1"}, {"exp", 4102444800}});
        stub->on("GET", "/main/practitioner/p1/full", StubReply::json(R"({"id":"p1"})"));
        stub->on("POST", "/main/location/search", StubReply::json(R"({"data":[],"totalCount":0})"));
        // a1 is booked and paid and has both a visit and a top-level patientId, which is what the
        // call, the consultation and the record cell need. It has no service and no insurance
        // flag.
        stub->on("POST", kAppointmentSearch,
                 StubReply::json(R"({"data":[{"id":"a1","visitId":"v1","status":"BOOKED","patientId":"pa1","paymentStatus":"PAID",)"
                                 R"("patient":{"id":"pa1"},"appointmentSlot":{"startDateTime":"2025-05-02T01:30:00.000Z"}}],"totalCount":1})"));
        // The ticket has what a1 lacks: a priority, the emd flag, a service and a patient's full
        // name.
        stub->on("POST", kQueueSearch,
                 StubReply::json(R"({"data":[{"id":"q1","visitId":"v2","patientId":"pa2","priority":3,"emd":true,)"
                                 R"("checkInAt":"2025-05-02T01:00:00.000Z","patient":{"id":"pa2","fullName":"Bold Dorj"},)"
                                 R"("service":{"name":"Dental"}}],"totalCount":1})"));
        stub->on("POST", "/emd/emdDiagnosis/search", StubReply::json(R"({"data":[]})"));
        stub->on("POST", "/encounter/encounter/composition/results-many", StubReply::json("{}"));
        stub->on("POST", "/ipd/admission/search", StubReply::json(R"({"data":[],"totalCount":0})"));
        // Made after the answers are registered, so that a request sent while the providers start
        // up finds its reply.
        providers = std::make_unique<AppProviders>();
        providers->makeCurrent();
        // Record tabs opened by the screen land in this controller, where the tests read their
        // addresses.
        tabs.makeActive();
    }
    void TearDown() override {
        // The screen was built on the providers' app object, so it goes first, and pending events
        // run before the providers follow.
        screen.reset();
        test::settle();
        providers.reset();
        ServerFixture::TearDown();
    }
    // Loading starts with the screen, so answers and form keys must be registered before this
    // call.
    void open() {
        screen = std::make_unique<EmrOrderListScreen>(providers->app());
        screen->resize(1500, 800);
        screen->show();
        settleLoad();
    }
    // Waits in three steps: for the outpatient grid's own loading flag, for replies still on their
    // way, such as those of other tabs, and for the events that put them on the screen.
    void settleLoad() {
        ASSERT_TRUE(his::test::waitFor([&] { return !screen->outpatientTab()->holder().loading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    // Loads the environment again with the clinical form keys beside the stub's address. Call it
    // before open(), as the lookup of the forms depends on these keys.
    void useFormKeys() { Env::loadFromText("BASE_URL=" + url("").toStdString() + "\n" + kFormKeys); }
    // Asks the tab each time instead of keeping the pointer, since the tab may build another
    // table.
    AppTable* table() { return screen->outpatientTab()->table(); }
    // Gives the first column with this key, or -1.
    int sectionOf(const std::string& key) {
        for (int s = 0; s < table()->model().columnCount(); ++s)
            if (table()->model().column(s).key == key) return s;
        return -1;
    }
    // Finds a column by its label, for a test that wants to check the key behind it.
    int sectionLabelled(const std::string& label) {
        for (int s = 0; s < table()->model().columnCount(); ++s)
            if (table()->model().column(s).label == label) return s;
        return -1;
    }
    // The model row showing the record with that id; -1 when none does.
    int rowOf(const std::string& id) {
        // The bands between the kinds of rows are rows of the model too, so they are skipped
        // before a record is read. Appointments and tickets share one record type here, so one
        // lookup serves both.
        for (int r = 0; r < table()->model().rowCount(); ++r) {
            if (table()->model().entryKind(r) != AppTableModel::EntryKind::row) continue;
            const auto* queued = table()->model().rowAt(r).as<LcAppointmentQueue>();
            if (queued && queued->id == id) return r;
        }
        return -1;
    }
    // Reads what the model shows as text. Cells with widgets of their own are read through cell()
    // instead.
    QString text(const std::string& id, const std::string& key) {
        return table()->model().index(rowOf(id), sectionOf(key)).data(Qt::DisplayRole).toString();
    }
    // The own cell named `name` in the record's row; null when the row shows none.
    template <class W = QWidget> W* cell(const std::string& id, const char* name) {
        // Tries every column of the row and knows the widget by its object name, so the caller
        // need not know the column. The cast gives null when the widget is of another type than W.
        const int row = rowOf(id);
        if (row < 0) return nullptr;
        for (int s = 0; s < table()->model().columnCount(); ++s)
            if (QWidget* w = table()->view()->indexWidget(table()->model().index(row, s)))
                if (w->objectName() == QLatin1String(name)) return qobject_cast<W*>(w);
        return nullptr;
    }
    // Taps the tab's label.
    void showTab(int index) {
        // Clicks the label as a user would, since the screen changes tabs by a tap. The first
        // settle lets the page build and send its requests, and the second shows their replies.
        QTabBar* bar = screen->tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        test::settle();
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    // The search lines sent to the path; for the appointment search, only those of the requests tab.
    std::vector<std::string> sent(const std::string& path) {
        // Turns each request into one line, the filter followed by the page, as in "... #10 @0".
        // The outpatient page and the requests tab search the same appointment address, so there
        // just the lines that begin with the PENDING status are kept.
        std::vector<std::string> out;
        for (const auto& r : stub->requestsTo("POST", path)) {
            const Json body = Json::parse(r.body);
            const std::string line = test::filterLine(body) + " @" + std::to_string(body.at("range").at("page").get<int>());
            if (path != kAppointmentSearch || line.rfind("status EQ PENDING", 0) == 0) out.push_back(line);
        }
        return out;
    }
    // The counterpart of rowOf() for the other tabs' tables, whose records have other types; it
    // compares the row's id text.
    static int rowIn(AppTable* grid, const std::string& id) {
        for (int r = 0; r < grid->model().rowCount(); ++r)
            if (grid->model().entryKind(r) == AppTableModel::EntryKind::row && grid->model().rowAt(r).idText() == id) return r;
        return -1;
    }
    // A missing column gives a marker text, so that it cannot pass for an empty cell.
    static QString cellIn(AppTable* grid, const std::string& id, const std::string& key) {
        for (int s = 0; s < grid->model().columnCount(); ++s)
            if (grid->model().column(s).key == key) return grid->model().index(rowIn(grid, id), s).data(Qt::DisplayRole).toString();
        return QStringLiteral("<no column>");
    }
    // Collects the values of the menu items, which are also what handleRowMenuChoice() takes.
    QStringList menuOf(const std::string& id) {
        QStringList out;
        for (const auto& item : table()->rowMenuItems(rowOf(id))) out << item.value.value_or(QString());
        return out;
    }

    // Declared before the clock, whose local time must be read in this zone.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    // The day of the appointment and the ticket, so the screen opens on a range that holds both.
    ScopedClock clock{DateTime::local(2025, 5, 2, 11, 0)};
    TabController tabs;
    std::unique_ptr<AppProviders> providers;
    std::unique_ptr<EmrOrderListScreen> screen;
};

// The loaded page has four model rows: two bands and one record under each.
TEST_F(EmrOrderListScreenTest, ShowsTheRowsByKindWithBothDatesAndOpensARecord) {
    open();
    ASSERT_EQ(screen->tabs()->count(), 6);
    EXPECT_EQ(screen->tabs()->tabText(0), "Outpatient appointments");
    EXPECT_EQ(screen->tabs()->tabText(5), "My orders");
    // The range starts as the whole day of the test's clock, from midnight to the last second.
    EXPECT_EQ(screen->dates().dateRange(), "2025-05-02 00:00:00 - 2025-05-02 23:59:59");

    // An "Appointment" band over the appointment, a "Queue" band over the ticket.
    ASSERT_EQ(table()->model().rowCount(), 4);
    EXPECT_EQ(table()->model().entryKind(0), AppTableModel::EntryKind::group);
    EXPECT_EQ(rowOf("a1"), 1);
    EXPECT_EQ(table()->model().entryKind(2), AppTableModel::EntryKind::group);
    EXPECT_EQ(rowOf("q1"), 3);
    // 01:30 UTC is 09:30 in Ulaanbaatar, eight hours ahead.
    EXPECT_EQ(text("a1", "dateOrPriority"), "2025-05-02 09:30");
    // A ticket has no slot, so the column shows the day of its check-in and its priority instead
    // of a time.
    EXPECT_EQ(text("q1", "dateOrPriority"), "2025-05-02 / 3");
    EXPECT_EQ(text("q1", "patient/fullName"), "Bold Dorj");
    EXPECT_EQ(text("q1", "service/name"), "Dental");
    // a1 was sent without a service, which leaves the cell empty.
    EXPECT_EQ(text("a1", "service/name"), "");
    // The insured ticket's mark, with its untranslated tooltip.
    QWidget* insured = cell("q1", "opdInsured");
    ASSERT_NE(insured, nullptr);
    EXPECT_EQ(insured->property("codePoint").toUInt(), Glyph::healthAndSafety);
    EXPECT_EQ(insured->toolTip(), QString::fromUtf8("Даатгалтай үзлэг"));
    EXPECT_EQ(cell("a1", "opdInsured"), nullptr);

    // The open-record cell: the record tab, the patient and visit in the encoded address.
    auto* open = cell<AppIconButton>("a1", "opdOpenRecord");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->codePoint(), Glyph::openRecord);
    QTest::mouseClick(open, Qt::LeftButton);
    test::settle();
    ASSERT_EQ(tabs.tabs().size(), 1u);
    // Compares just the start of the address; more parameters may follow after the last sign.
    EXPECT_EQ(tabs.tabs()[0].path.rfind("/emr-home?visitId=v1&emrType=opd&patientId=pa1&", 0), 0u);
}

// Follows one row through call, end and a second call. Each reply changes the row's status, and
// the status decides which of the two buttons the row shows.
TEST_F(EmrOrderListScreenTest, ABookedRowIsCalledEndedAndCalledAgain) {
    test::RecordingNotifier toasts;
    // A call has an address of its own, while ending it is a plain update of the appointment.
    stub->on("PUT", "/appointment/appointment/a1/status/calling", StubReply::json(R"({"id":"a1","status":"CALLING"})"));
    stub->on("PUT", "/appointment/appointment/a1", StubReply::json(R"({"id":"a1","status":"BOOKED"})"));
    open();
    // Taken after the first load, so that the check at the end can show that no search was added.
    const std::size_t searches = stub->requestsTo("POST", kAppointmentSearch).size();
    auto* call = cell<AppIconButton>("a1", "opdCall");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->codePoint(), Glyph::call);
    EXPECT_EQ(cell("a1", "opdEndCall"), nullptr);

    QTest::mouseClick(call, Qt::LeftButton);
    // The other button appears once the reply with CALLING has been put into the row.
    ASSERT_TRUE(his::test::waitFor([&] { return cell("a1", "opdEndCall") != nullptr; }, 5000));
    auto* end = cell<AppIconButton>("a1", "opdEndCall");
    EXPECT_EQ(end->codePoint(), Glyph::callEnd);
    EXPECT_EQ(end->iconColor(), theme::current().danger);
    EXPECT_EQ(cell("a1", "opdCall"), nullptr);
    EXPECT_EQ(text("a1", "status"), "Calling");

    QTest::mouseClick(end, Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return cell("a1", "opdCall") != nullptr; }, 5000));
    EXPECT_EQ(text("a1", "status"), "Booked");
    ASSERT_EQ(stub->requestsTo("PUT", "/appointment/appointment/a1").size(), 1u);
    // Ending a call sends nothing but the status BOOKED. Parsed values are compared, so the
    // spacing and order of the JSON do not matter.
    EXPECT_EQ(Json::parse(stub->requestsTo("PUT", "/appointment/appointment/a1")[0].body),
              Json::parse(R"({"status":"BOOKED"})"));

    // The button is looked up again, because the widget found at the start went when the row
    // changed.
    QTest::mouseClick(cell("a1", "opdCall"), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return cell("a1", "opdEndCall") != nullptr; }, 5000));
    EXPECT_EQ(stub->requestsTo("PUT", "/appointment/appointment/a1/status/calling").size(), 2u);
    // Every change came from memory, without a new search.
    EXPECT_EQ(stub->requestsTo("POST", kAppointmentSearch).size(), searches);
    // One message for each of the three replies: called, ended and called again.
    ASSERT_EQ(toasts.entries.size(), 3u);
    EXPECT_EQ(toasts.entries[0].description, "Called");
    EXPECT_EQ(toasts.entries[1].description, "Call ended");
}

// A refused call leaves the row as it was and shows the server's message as an error.
TEST_F(EmrOrderListScreenTest, AFailedCallKeepsTheCallButton) {
    test::RecordingNotifier toasts;
    stub->on("PUT", "/appointment/appointment/a1/status/calling", StubReply::json(R"({"message":"Room closed"})", 400));
    open();
    AppTable* before = table();
    QTest::mouseClick(cell("a1", "opdCall"), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return !toasts.entries.empty(); }, 5000));
    test::settle();
    // The same table object stands there as before the click, so the failure did not rebuild the
    // grid.
    EXPECT_EQ(table(), before);
    EXPECT_NE(cell("a1", "opdCall"), nullptr);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    EXPECT_EQ(toasts.entries[0].description, "Room closed");
}

// Runs through statuses where the patient is being called, is in service or is done with; none of
// them offers a new call.
TEST_F(EmrOrderListScreenTest, ServedAndClosedRowsOfferNoCall) {
    const char* statuses[] = {"CALLING", "IN_SERVICE", "FULFILLED", "CANCELLED", "POSTPONED", "ENTERED_IN_ERROR", "COMPLETED"};
    std::vector<std::string> items;
    // The row's id carries the position of its status: s0 is CALLING, s2 FULFILLED and s3
    // CANCELLED.
    for (int i = 0; i < 7; ++i) items.push_back(appointmentJson("s" + std::to_string(i), statuses[i], "PAID", "v" + std::to_string(i), 1));
    stub->on("POST", kAppointmentSearch, StubReply::json(page(items)));
    // A ticket without an id has nothing to address a call to; one without a status can be called.
    stub->on("POST", kQueueSearch, StubReply::json(page({R"({"visitId":"v9"})", R"({"id":"q8"})"})));
    open();
    for (int i = 0; i < 7; ++i) {
        const std::string id = "s" + std::to_string(i);
        SCOPED_TRACE(statuses[i]);
        EXPECT_EQ(cell(id, "opdCall"), nullptr);
        // Just s0, the row being called, has a call to end.
        EXPECT_EQ(cell(id, "opdEndCall") != nullptr, i == 0);
    }
    EXPECT_EQ(cell("", "opdCall"), nullptr);
    EXPECT_EQ(text("", "status"), "");
    EXPECT_NE(cell("q8", "opdCall"), nullptr);
    EXPECT_EQ(text("q8", "status"), "");
    // A cancelled row opens no record; the others with a visit do.
    EXPECT_EQ(cell("s3", "opdOpenRecord"), nullptr);
    EXPECT_NE(cell("s2", "opdOpenRecord"), nullptr);
    // Fulfilled rows are tinted, with the legend's label.
    const auto& rules = *table()->holder().meta().conditions;
    // One rule with a label, from which the legend is drawn.
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].label, "Fulfilled");
    EXPECT_TRUE(table()->model().index(rowOf("s2"), 0).data(Qt::BackgroundRole).isValid());
    // Being tinted is not enough, as other rows may have a background too; the fulfilled row must
    // differ from the one in service.
    EXPECT_NE(table()->model().index(rowOf("s2"), 0).data(Qt::BackgroundRole),
              table()->model().index(rowOf("s1"), 0).data(Qt::BackgroundRole));
}

// Payment decides about the consultation in the row menu, while the record button depends on the
// visit.
TEST_F(EmrOrderListScreenTest, AnUnpaidRowOffersNoConsultationButItsRecordOpens) {
    stub->on("POST", kAppointmentSearch,
             StubReply::json(page({appointmentJson("paid", "BOOKED", "PAID", "v1", 1),
                                   appointmentJson("owed", "BOOKED", "PENDING", "v2", 2),
                                   appointmentJson("novisit", "BOOKED", "PAID", "", 3)})));
    // No tickets, so that the three appointments are the whole grid.
    stub->on("POST", kQueueSearch, StubReply::json(page({})));
    open();
    EXPECT_EQ(menuOf("paid"), (QStringList{"Start_consultation", "Encounter_history"}));
    // The payment is PENDING, so the consultation drops out and the history remains.
    EXPECT_EQ(menuOf("owed"), (QStringList{"Encounter_history"}));
    // No visit: nothing to open.
    EXPECT_EQ(cell("novisit", "opdOpenRecord"), nullptr);

    // The record of the unpaid visit still opens from its cell.
    QTest::mouseClick(cell("owed", "opdOpenRecord"), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(tabs.tabs().size(), 1u);
    // The patient id comes from the record's patientId, which appointmentJson() builds as "p-" and
    // the row's id.
    EXPECT_EQ(tabs.tabs()[0].path.rfind("/emr-home?visitId=v2&emrType=opd&patientId=p-owed&", 0), 0u);

    // The consultation from the row menu opens the paid row's record.
    table()->handleRowMenuChoice(rowOf("paid"), QStringLiteral("Start_consultation"));
    test::settle();
    ASSERT_EQ(tabs.tabs().size(), 2u);
    EXPECT_EQ(tabs.tabs()[1].path.rfind("/emr-home?visitId=v1&emrType=opd&patientId=p-paid&", 0), 0u);
}

TEST_F(EmrOrderListScreenTest, TheEncounterHistoryReadsTheRowsAuditByAnEncodedId) {
    EXPECT_EQ(encounterAuditPath("a1"), "encounter/encounter-audit/entity/audit/a1");
    // The id must stay one segment of the path, so the slash becomes %2F and the question mark
    // %3F; the dots stay as they are.
    EXPECT_EQ(encounterAuditPath("../x?y"), "encounter/encounter-audit/entity/audit/..%2Fx%3Fy");
    stub->on("GET", "/encounter/encounter-audit/entity/audit/a1", StubReply::json(R"({"data":[]})"));
    open();
    table()->handleRowMenuChoice(rowOf("a1"), QStringLiteral("Encounter_history"));
    test::settle();
    // The dialog sends its request on its own after the menu choice, so the test waits until the
    // stub has seen it.
    ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("GET", "/encounter/encounter-audit/entity/audit/a1").empty(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    // The history dialog is a top-level window that the test holds no pointer to, so it is found
    // among all windows and closed before the fixture is taken down.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<ModalSurface*>(w); dialog && dialog->isVisible()) dialog->leave();
    test::settle();
}

// The row has a visit and a nested patient but no top-level patientId. The record cell is shown
// because of the visit, yet neither the cell nor the menu opens a tab.
TEST_F(EmrOrderListScreenTest, ARowWithoutItsPatientOpensNothing) {
    stub->on("POST", kAppointmentSearch,
             StubReply::json(R"({"data":[{"id":"x1","visitId":"v1","status":"BOOKED","paymentStatus":"PAID",)"
                             R"("patient":{"id":"pa1"}}],"totalCount":1})"));
    open();
    QTest::mouseClick(cell("x1", "opdOpenRecord"), Qt::LeftButton);
    table()->handleRowMenuChoice(rowOf("x1"), QStringLiteral("Start_consultation"));
    test::settle();
    EXPECT_TRUE(tabs.tabs().empty());
}

TEST_F(EmrOrderListScreenTest, ClaimLinesAndClinicalFactsFillTheirCells) {
    // Made before the screen, so that the hover's delay runs on the test's time.
    ManualTimers timers;
    // The claim line finds its row by the visit: v1 belongs to a1, and nothing is sent for q1's
    // visit v2.
    stub->on("POST", "/emd/emdDiagnosis/search",
             StubReply::json(R"({"data":[{"id":"d1","visitId":"v1","parentServiceNumber":"S-100"}]})"));
    // Must come before open(), which asks for the forms and reads them by these keys.
    useFormKeys();
    // v1 is a1's visit and has both facts; v2 is q1's and has just the diagnosis.
    stub->on("POST", kFormResults,
             StubReply::json(R"({"v1":)" + visitForms("I10 - Essential hypertension", "Initial") + R"(,"v2":)" +
                             visitForms("A00 - Cholera", "") + "}"));
    open();
    EXPECT_EQ(cell("a1", "opdConsultationType")->accessibleName(), "Initial");
    EXPECT_EQ(cell("a1", "opdPrimaryDiagnosis")->accessibleName(), "I10 - Essential hypertension");
    // A visit with forms but no consultation type.
    EXPECT_EQ(cell("q1", "opdConsultationType"), nullptr);
    EXPECT_EQ(cell("q1", "opdPrimaryDiagnosis")->accessibleName(), "A00 - Cholera");
    auto* claim = cell<AppHover>("a1", "opdClaimLine");
    ASSERT_NE(claim, nullptr);
    // The hover wraps the widget that shows the number; the name and the colour are checked on
    // that inner widget.
    QWidget* number = claim->child();
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->accessibleName(), "S-100");
    // Drawn in the colour of an open claim line.
    const QImage shot = number->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Counts the pixels of exactly this colour. The smoothed edges of the letters have mixed
    // colours and are not counted, so a low limit is enough to prove the ink.
    int inked = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y).rgb() == QColor::fromRgba(material::kBlue).rgb()) ++inked;
    EXPECT_GT(inked, 5);
    EXPECT_EQ(cell("q1", "opdClaimLine"), nullptr);
    // Resting on the number shows the claim line's card under it after 100 ms.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(claim, &enter);
    // 99 ms and then 1 ms more meet the delay of 100 ms exactly, from both sides.
    timers.advance(std::chrono::milliseconds(99));
    EXPECT_EQ(claim->popup(), nullptr);
    timers.advance(std::chrono::milliseconds(1));
    ASSERT_NE(claim->popup(), nullptr);
    auto* card = claim->popup()->findChild<EmdDiagnoseHover*>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->lines().contains("EMD service number: S-100"));
    // The card's top lies 10 pixels under the number's lower edge, in window coordinates: a number
    // at y 200 with height 30 puts it at 240.
    EXPECT_EQ(claim->popupPosition().y(), claim->mapTo(claim->window(), QPoint(0, 0)).y() + claim->height() + 10);
    // The consultation type has a column of its own, without a header search.
    const int consultation = sectionLabelled("Consultation_type");
    ASSERT_GE(consultation, 0);
    EXPECT_EQ(table()->model().column(consultation).key, "consultationType");
    EXPECT_TRUE(table()->model().column(consultation).disableSearch);
}

TEST_F(EmrOrderListScreenTest, TheToolsOpenTheirDialogsAndTheToolbarHoldsTheReports) {
    // The dialogs are recorded by name instead of being shown, so both buttons can be pressed one
    // after the other.
    test::ScriptedDialogPort dialogs;
    open();
    // The two tools are looked for in the whole screen, while the export and the report below must
    // lie inside the table.
    auto* fhir = screen->findChild<AppIconButton*>(QStringLiteral("opdFhirBatches"));
    auto* query = screen->findChild<AppIconButton*>(QStringLiteral("opdQueryBuilder"));
    ASSERT_TRUE(fhir && query);
    EXPECT_EQ(fhir->toolTip(), "FHIR");
    QTest::mouseClick(fhir, Qt::LeftButton);
    QTest::mouseClick(query, Qt::LeftButton);
    ASSERT_EQ(dialogs.opened.size(), 2u);
    EXPECT_EQ(dialogs.opened[0].name, "FhirBatchListDialog");
    EXPECT_EQ(dialogs.opened[1].name, "OpenEhrQueryBuilderDialog");
    auto* exporter = table()->findChild<AppIconButton*>(QStringLiteral("appointmentReportExportButton"));
    ASSERT_NE(exporter, nullptr);
    EXPECT_EQ(exporter->codePoint(), Glyph::fileOutline);
    EXPECT_EQ(exporter->toolTip(), translate("Export"));
    EXPECT_NE(table()->findChild<AppOutlinedButton*>(QStringLiteral("opd1bReport")), nullptr);
}

// The screen holds one range for all its dated pages. A change must reach pages that have not been
// shown yet as well as the visible one.
TEST_F(EmrOrderListScreenTest, ANewPeriodReachesAllFiveDatedPages) {
    open();
    const std::size_t searches = stub->requestsTo("POST", kQueueSearch).size();
    // Two days are given without times; the range is widened to run from the first midnight to the
    // last second of the second day.
    screen->dates().onChangeDate(DateTime::local(2025, 5, 3), DateTime::local(2025, 5, 4));
    const std::string range = "2025-05-03 00:00:00 - 2025-05-04 23:59:59";
    settleLoad();
    EXPECT_EQ(screen->outpatientTab()->holder().dateRange(), range);
    // A new range starts at the first page again.
    EXPECT_EQ(screen->outpatientTab()->holder().page(), 0);
    // Exactly one more search: the change must not load the visible page twice.
    EXPECT_EQ(stub->requestsTo("POST", kQueueSearch).size(), searches + 1);
    // The cast gives all four entries the same pointer type, which the list in the loop needs.
    for (DayRangeTableTab* tab : {screen->inpatientTab(), screen->episodesTab(), static_cast<DayRangeTableTab*>(screen->requestsTab()),
                                  screen->myOrdersTab()->tableTab()})
        EXPECT_EQ(tab->dateRange(), range) << tab->objectName().toStdString();

    // The inpatient tab builds its grid for the range once it is shown.
    screen->tabs()->setCurrentWidget(screen->inpatientTab());
    test::settle();
    ASSERT_TRUE(waitForReplies());
    const auto admissions = stub->requestsTo("POST", "/ipd/admission/search");
    ASSERT_FALSE(admissions.empty());
    // The last admission search must carry the new range, which was set before this page was ever
    // shown.
    EXPECT_NE(admissions.back().body.find(range), std::string::npos);
}

// Counts how often each tab has built its table, and checks which inputs may change the page.
TEST_F(EmrOrderListScreenTest, TabsChangeOnlyByATapAndTheRequestsAreBuiltAfresh) {
    open();
    QTabBar* bar = screen->tabs()->tabBar();
    // One notch of the wheel downwards, which a plain QTabBar takes as a step to the next tab.
    QWheelEvent wheel(QPointF(10, 10), bar->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
    // Ctrl+Tab is QTabWidget's own shortcut for the next page. Here it must leave the first page
    // in place, as the wheel does.
    QKeyEvent next(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(screen->tabs(), &next);
    EXPECT_EQ(screen->tabs()->currentIndex(), 0);

    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(4).center());
    test::settle();
    EXPECT_EQ(screen->tabs()->currentWidget(), screen->requestsTab());
    EXPECT_EQ(screen->requestsTab()->builds(), 1);
    // Away from the requests, back to them and away again: the second showing makes their second
    // build, while the inpatient page, shown twice too, keeps its first table.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(4).center());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    test::settle();
    // The requests and referrals are built again at every showing; the other pages keep their grids.
    EXPECT_EQ(screen->requestsTab()->builds(), 2);
    EXPECT_EQ(screen->inpatientTab()->builds(), 1);
    // Shows episodes, referrals and own orders twice each, so that a page which is built at every
    // showing reaches 2 and one that keeps its grid stays at 1.
    for (int pass = 0; pass < 2; ++pass)
        for (int tab : {2, 3, 5}) QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    test::settle();
    EXPECT_EQ(screen->referralsTab()->builds(), 2);
    EXPECT_EQ(screen->episodesTab()->builds(), 1);
    EXPECT_EQ(screen->myOrdersTab()->tableTab()->builds(), 1);
    // Back on the outpatient page: the rows loaded before, without a new search.
    const std::size_t searches = stub->requestsTo("POST", kQueueSearch).size();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    test::settle();
    EXPECT_EQ(rowOf("q1"), 3);
    EXPECT_EQ(stub->requestsTo("POST", kQueueSearch).size(), searches);
}

// Patients handed to the app are taken up by the work list when it is the page on show: the first
// one goes into the booking drawer and the list is emptied.
TEST_F(EmrOrderListScreenTest, AHandedOverPatientOpensTheBookingDrawerOnceOnlyOnTheWorkList) {
    prefs().setToken("token-1");
    screen.reset();
    {
        test::MountedWindow mounted;
        AppProvider& app = mounted.app();
        app.router().go(QStringLiteral("/outpatient"));
        test::settle();
        // The page comes from the router, so this test reads it through a local pointer and not
        // through the fixture's screen.
        auto* page = qobject_cast<EmrOrderListScreen*>(mounted.currentPage());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(his::test::waitFor([&] { return !page->outpatientTab()->holder().loading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
        // The number before the handover; the rebuilt work list must go above it.
        const std::size_t searches = stub->requestsTo("POST", kQueueSearch).size();

        // Two patients are handed over, but just one drawer may open, and it is for the first.
        app.setPatients({Patient(std::string("pa1")), Patient(std::string("pa2"))});
        test::settle();
        std::vector<DrawerSurface*> drawers;
        std::vector<CreateAppointmentByPractitioner*> bookings;
        // Drawers are windows of their own, so they are found among the top-level widgets. Visible
        // drawers and those with a booking form are counted apart, to catch a second drawer of any
        // kind.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<DrawerSurface*>(w); d && d->isVisible()) {
                drawers.push_back(d);
                if (auto* booking = d->findChild<CreateAppointmentByPractitioner*>()) bookings.push_back(booking);
            }
        ASSERT_EQ(drawers.size(), 1u);
        ASSERT_EQ(bookings.size(), 1u);
        EXPECT_EQ(bookings[0]->state().options().patient.id, "pa1");
        // An emptied list is what keeps the same handover from opening a second drawer later.
        EXPECT_TRUE(app.patients().empty());
        // The work list was rebuilt: the outpatient page searched again.
        ASSERT_TRUE(his::test::waitFor([&] { return !page->outpatientTab()->holder().loading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
        EXPECT_GT(stub->requestsTo("POST", kQueueSearch).size(), searches);
        // Closed before the next part, which expects no visible drawer.
        drawers[0]->leave();
        test::settle();

        // On another route the patients stay for the screen shown there.
        app.router().go(QStringLiteral("/dashboard"));
        test::settle();
        app.setPatients({Patient(std::string("pa3"))});
        test::settle();
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<DrawerSurface*>(w) && w->isVisible());
        // The patient is still in the app, because no work list was on show to take the handover.
        EXPECT_EQ(app.patients().size(), 1u);
    }
    // The mounted window went with the block above; what it left to be deleted later goes now,
    // before TearDown.
    test::settle();
}

// Goes through the real screen registration and application window instead of building the screen
// by hand.
TEST_F(EmrOrderListScreenTest, TheRouteOpensTheWorkList) {
    prefs().setToken("token-1");
    registerScreens();
    // The window starts on another page, so that the work list is reached by the route and not by
    // default. The setting is static and is put back at the end for later tests.
    AppProvider::setDefaultRoute(QStringLiteral("/dashboard"));
    auto window = std::make_unique<MyApp>();
    window->mount(*providers);
    window->show();
    test::settle();
    providers->app().router().go(QStringLiteral("/outpatient"));
    test::settle();
    auto* page = qobject_cast<EmrOrderListScreen*>(window->routerView()->currentPage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(his::test::waitFor([&] { return !page->outpatientTab()->holder().loading(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // The appointment and the ticket; the bands above them are not counted as body rows.
    EXPECT_EQ(page->outpatientTab()->table()->model().bodyRows().size(), 2u);
    // The window was mounted on the providers, so it goes before TearDown drops them.
    window.reset();
    test::settle();
    AppProvider::setDefaultRoute(QStringLiteral("/"));
}

// The day of the test's clock in the form in which the searches send it.
constexpr const char* kWorkListDay = "2025-05-02 00:00:00 - 2025-05-02 23:59:59";
constexpr const char* kAdmissionSearch = "/ipd/admission/search";

// Both stays belong to the same patient, so the address must carry the admission's id to keep
// their tabs apart.
TEST_F(EmrOrderListScreenTest, TwoAdmissionsOfOnePatientOpenTheirOwnNursingTabs) {
    test::RecordingTabPort opened;
    const std::string patient = R"("patient":{"id":"pa1","firstName":"Bold","lastName":"Dorj","gender":"MALE"})";
    // ad1 has a bed and ad2 has none, which gives both forms of the bed cell.
    stub->on("POST", kAdmissionSearch,
             StubReply::json(R"({"data":[{"id":"ad1","voided":false,)" + patient + R"(,"status":"ADMITTED","room":"R1",)"
                             R"("bed":{"id":"b1","voided":false,"code":"B-3","bedType":{"id":"t1","voided":false,"name":"Ward bed"}}},)"
                             R"({"id":"ad2","voided":false,)" + patient + R"(,"status":"DISCHARGED"}],"totalCount":2})"));
    open();
    showTab(1);
    AppTable* grid = screen->inpatientTab()->table();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), "emr_tab_view_ipd_patients_table");
    // One search on the first showing: the day, the practitioner, ten rows and page 0.
    EXPECT_EQ(sent(kAdmissionSearch),
              std::vector<std::string>{std::string("admissionDate BET ") + kWorkListDay + " AND practitionerId EQ p1 #10 sort admissionDate desc @0"});
    ASSERT_EQ(grid->model().bodyRows().size(), 2u);
    // The type of the bed and its code are joined with " - ".
    EXPECT_EQ(cellIn(grid, "ad1", "fullBed"), "Ward bed - B-3");
    EXPECT_EQ(cellIn(grid, "ad1", "patient/gender"), "Male");
    // The admission carries no room, whatever the reply holds.
    EXPECT_EQ(cellIn(grid, "ad1", "room"), "");
    // A stay without a bed shows the bare separator.
    EXPECT_EQ(cellIn(grid, "ad2", "fullBed"), " - ");

    // The second row is opened first, so the order of the tabs below proves that each choice used
    // its own row.
    grid->handleRowMenuChoice(rowIn(grid, "ad2"), QStringLiteral("Start_consultation"));
    grid->handleRowMenuChoice(rowIn(grid, "ad1"), QStringLiteral("Start_consultation"));
    test::settle();
    ASSERT_EQ(opened.opened.size(), 2u);
    EXPECT_EQ(opened.opened[0].path, "/nursing-main/?visitId=ad2&type=ipd");
    EXPECT_EQ(opened.opened[1].path, "/nursing-main/?visitId=ad1&type=ipd");
    // The title is the same for both stays; what differs is the visitId in the address, which is
    // the admission's id.
    EXPECT_EQ(opened.opened[0].title, "Nurse IPD (Bold Dorj)");
    // The router takes the address to the nursing screen of the admission.
    const RouteLocation at = RouteLocation::parse(QString::fromStdString(opened.opened[1].path));
    EXPECT_EQ(at.path, "/nursing-main");
    EXPECT_EQ(at.queryParameters().value(QStringLiteral("visitId")), "ad1");
}

TEST_F(EmrOrderListScreenTest, ANewPeriodShowsTheFirstPageOfAdmissionsAgain) {
    // Three pages in total, so that there is a second one to go to.
    stub->on("POST", kAdmissionSearch, StubReply::json(R"({"data":[{"id":"ad1","voided":false}],"totalCount":25,"totalPage":3})"));
    open();
    showTab(1);
    // Page 1 is the second page; the new period must lead back from it to page 0.
    screen->inpatientTab()->table()->holder().onChangePage(1);
    ASSERT_TRUE(waitForReplies());
    screen->dates().onChangeDate(DateTime::local(2025, 5, 3), DateTime::local(2025, 5, 3));
    settleLoad();
    const auto lines = sent(kAdmissionSearch);
    // The first page, the second page and the first page of the new period, with no search in
    // between.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].substr(lines[1].size() - 2), "@1");
    EXPECT_EQ(lines[2], "admissionDate BET 2025-05-03 00:00:00 - 2025-05-03 23:59:59 AND practitionerId EQ p1 "
                        "#10 sort admissionDate desc @0");
    EXPECT_EQ(screen->inpatientTab()->table()->holder().page(), 0);
}

// The drawer's answer decides: just the boolean true loads the requests again.
TEST_F(EmrOrderListScreenTest, ARequestReloadsOnlyWhenTheDrawerConfirmsIt) {
    test::ScriptedDialogPort dialogs;
    open();
    showTab(4);
    EXPECT_EQ(sent(kAppointmentSearch), std::vector<std::string>{std::string("status EQ PENDING AND dateTime BET ") + kWorkListDay + " #10 @0"});
    // The stub answers every appointment search alike, so the requests tab shows a1 too.
    AppTable* grid = screen->requestsTab()->table();
    EXPECT_EQ(screen->requestsTab()->table()->rowMenuItems(rowIn(grid, "a1")).size(), 2u);

    // The text "true" is not the boolean and must count as no confirmation, just as false does.
    for (const Json& result : {Json(false), Json("true")}) {
        dialogs.results[appointment_dialogs::kConfirmRequest.name] = result;
        screen->requestsTab()->table()->handleRowMenuChoice(rowIn(screen->requestsTab()->table(), "a1"), QStringLiteral("Confirm"));
        test::settle();
        ASSERT_TRUE(waitForReplies());
    }
    ASSERT_EQ(dialogs.opened.size(), 2u);
    EXPECT_EQ(dialogs.opened[0].arguments["appointment"]["id"], "a1");
    // Two drawers were opened, yet the search of the first showing is still the only one.
    EXPECT_EQ(sent(kAppointmentSearch).size(), 1u);
    EXPECT_EQ(screen->requestsTab()->builds(), 1);

    dialogs.results[appointment_dialogs::kConfirmRequest.name] = true;
    // Read again from the tab, as a confirmed request replaces the table.
    grid = screen->requestsTab()->table();
    grid->handleRowMenuChoice(rowIn(grid, "a1"), QStringLiteral("Confirm"));
    test::settle();
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // The confirmation builds the tab's table a second time, and its search starts at page 0.
    EXPECT_EQ(screen->requestsTab()->builds(), 2);
    const auto lines = sent(kAppointmentSearch);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(lines[1].size() - 2), "@0");
}

// Three attempts in a row: closed without a reason, accepted by the server and refused by it. Just
// the accepted one loads the list again.
TEST_F(EmrOrderListScreenTest, ACancelledRequestSendsItsReasonAndReloadsOnlyOnSuccess) {
    test::RecordingPopupPort popups;
    constexpr const char* kCancel = "/appointment/appointment/cancel-appointment";
    stub->on("POST", kCancel, StubReply::json(R"({"id":"a1","status":"CANCELLED"})"));
    open();
    showTab(4);
    // One attempt: choose Cancel, answer the note dialog and wait for the replies. No value stands
    // for closing the dialog without a reason. The table is looked up at each attempt, since a
    // success replaces it.
    const auto cancel = [&](const std::optional<QString>& reason) {
        AppTable* grid = screen->requestsTab()->table();
        grid->handleRowMenuChoice(rowIn(grid, "a1"), QStringLiteral("Cancel"));
        test::answerNoteDialog(reason);
        ASSERT_TRUE(waitForReplies());
        test::settle();
    };
    // Closed without a reason: nothing is sent.
    cancel(std::nullopt);
    EXPECT_TRUE(stub->requestsTo("POST", kCancel).empty());

    cancel(QStringLiteral("Moved away"));
    ASSERT_EQ(stub->requestsTo("POST", kCancel).size(), 1u);
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kCancel)[0].body),
              Json::parse(R"({"appointmentId":"a1","cancellationReason":"Moved away"})"));
    // The first showing and the reload after the success.
    EXPECT_EQ(sent(kAppointmentSearch).size(), 2u);

    stub->on("POST", kCancel, StubReply::json(R"({"message":"Already booked"})", 400));
    cancel(QStringLiteral("Again"));
    // The refusal adds no search; its message goes to a popup.
    EXPECT_EQ(sent(kAppointmentSearch).size(), 2u);
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Already booked");
}

// Moves from laboratory to radiology and back. Each kind must start at page 0, even though the
// laboratory list was left on its second page.
TEST_F(EmrOrderListScreenTest, OwnOrdersFetchTheirFirstPageAtEveryChangeOfKind) {
    constexpr const char* kLab = "/laboratory/main_order/search";
    constexpr const char* kRadiology = "/radiology/order/search";
    // 40 orders at 16 a page make three pages, so the second page exists.
    stub->on("POST", kLab,
             StubReply::json(R"({"data":[{"id":"l1","dateCreated":"2025-05-02T02:00:00.000Z","patient":{"fullName":"Bold Dorj","code":"P-1"},)"
                             R"("service":{"name":"CBC"}}],"totalCount":40,"totalPage":3})"));
    stub->on("POST", kRadiology, StubReply::json(R"({"data":[{"id":"r1","status":"FINAL"}],"totalCount":1})"));
    open();
    showTab(5);
    MyOrdersTab* tab = screen->myOrdersTab();
    EXPECT_FALSE(tab->noPractitioner()->isVisible());
    // The terms shared by both kinds; only the address and the page change.
    const std::string terms = std::string("creatorUserId EQ p1 AND dateCreated BET ") + kWorkListDay + " #16 sort dateCreated desc";
    EXPECT_EQ(sent(kLab), std::vector<std::string>{terms + " @0"});
    EXPECT_EQ(cellIn(tab->table(), "l1", "patient/code"), "P-1");
    // A laboratory order has no status.
    EXPECT_EQ(cellIn(tab->table(), "l1", "status"), "");
    // Leaves the laboratory list on page 1, so that its return to page 0 can be told from standing
    // still.
    tab->table()->holder().onChangePage(1);
    ASSERT_TRUE(waitForReplies());

    // Chooses a kind through the open menu: 0 is radiology and 1 is laboratory. The menu is opened
    // before its actions are read.
    const auto choose = [&](int index) {
        tab->kinds()->openMenu();
        tab->kinds()->menu()->actions()[index]->trigger();
        test::settle();
        ASSERT_TRUE(waitForReplies());
        test::settle();
    };
    choose(0);
    EXPECT_EQ(sent(kRadiology), std::vector<std::string>{terms + " @0"});
    EXPECT_EQ(tab->state().orderKind(), "RADIOLOGY");
    // r1 came without a patient, which gives an empty cell.
    EXPECT_EQ(cellIn(tab->table(), "r1", "patient/fullName"), "");
    choose(1);
    const auto lab = sent(kLab);
    // Page 0, page 1 and, after the return, page 0 once more.
    ASSERT_EQ(lab.size(), 3u);
    EXPECT_EQ(lab[1], terms + " @1");
    EXPECT_EQ(lab[2], terms + " @0");
    // Two changes of kind have brought the key to 2.
    EXPECT_EQ(tab->state().tableKey(), 2);
}

// The practitioner cannot be loaded, so own orders would have no creator to search by. A text
// stands in place of the table.
TEST_F(EmrOrderListScreenTest, WithoutAPractitionerOwnOrdersAskNothing) {
    stub->on("GET", "/main/practitioner/p1/full", StubReply::json(R"({"message":"gone"})", 404));
    // The search is answered all the same, so that a wrongly sent request would show in the count
    // and not as a failed reply.
    stub->on("POST", "/laboratory/main_order/search", StubReply::json(R"({"data":[],"totalCount":0})"));
    open();
    showTab(5);
    EXPECT_TRUE(screen->myOrdersTab()->noPractitioner()->isVisible());
    EXPECT_EQ(screen->myOrdersTab()->noPractitioner()->text(), "No practitioner found");
    EXPECT_EQ(screen->myOrdersTab()->table(), nullptr);
    EXPECT_TRUE(stub->requestsTo("POST", "/laboratory/main_order/search").empty());
}

// Without a signed-in practitioner the admissions and the episodes are asked without a
// practitioner term, never for "practitionerId" null.
TEST_F(EmrOrderListScreenTest, WithoutAPractitionerAdmissionsAndEpisodesSendNoPractitionerTerm) {
    constexpr const char* kEpisodes = "/main/episode/search";
    stub->on("GET", "/main/practitioner/p1/full", StubReply::json(R"({"message":"gone"})", 404));
    stub->on("POST", kEpisodes, StubReply::json(R"({"data":[],"totalCount":0})"));
    open();
    showTab(1);
    showTab(2);
    EXPECT_EQ(sent(kAdmissionSearch),
              std::vector<std::string>{std::string("admissionDate BET ") + kWorkListDay + " #10 sort admissionDate desc @0"});
    // With no terms left the filter part is empty, so the line begins with the space before the
    // page size.
    EXPECT_EQ(sent(kEpisodes), std::vector<std::string>{" #10 sort dateCreated desc @0"});
    // Looks at the raw body as well, which would show the key wherever it stood and whatever value
    // it had.
    for (const char* path : {kAdmissionSearch, kEpisodes})
        for (const auto& r : stub->requestsTo("POST", path))
            EXPECT_EQ(r.body.find("practitionerId"), std::string::npos) << path << ": " << r.body;
}

// The search has no term for the day. A change of the period still sends it again, with the same
// filter.
TEST_F(EmrOrderListScreenTest, EpisodesAreNotDatedAndADoubleTapOpensOne) {
    test::RecordingTabPort opened;
    constexpr const char* kEpisodes = "/main/episode/search";
    stub->on("POST", kEpisodes,
             StubReply::json(R"({"data":[{"id":"e1","title":"Check-up","status":"ACTIVE","plannedStartDate":"2025-05-01T10:00:00",)"
                             R"("plannedEndDate":"2025-05-31T10:00:00","patient":{"id":"pa1","firstName":"Сараа","lastName":"Бат"}},)"
                             R"({"id":"e2","title":"Rehab","status":"PLANNED"}],"totalCount":2})"));
    open();
    showTab(2);
    AppTable* grid = screen->episodesTab()->table();
    EXPECT_EQ(grid->objectName(), "emr_tab_view_episodes_table");
    // The practitioner is the one term; the day that the other tabs send is missing.
    EXPECT_EQ(sent(kEpisodes), std::vector<std::string>{"practitionerId EQ p1 #10 sort dateCreated desc @0"});
    // The planned time was sent without a zone and is shown as it stands, unlike the slot times
    // that end in Z.
    EXPECT_EQ(cellIn(grid, "e1", "plannedEndDate"), "2025-05-31 10:00");
    EXPECT_EQ(cellIn(grid, "e2", "plannedEndDate"), "");
    EXPECT_EQ(cellIn(grid, "e1", "status"), translate("Active"));

    const QModelIndex first = grid->model().index(rowIn(grid, "e1"), 1);
    // Sends the view's own signal, so the test needs no position on the screen.
    emit grid->view()->doubleClicked(first);
    test::settle();
    ASSERT_EQ(opened.opened.size(), 1u);
    // The tab's title is the patient's first name, and the address carries the episode's id.
    EXPECT_EQ(opened.opened[0].title, "Сараа");
    EXPECT_EQ(opened.opened[0].path, "/preventive-episode-details?id=e1");

    // A new period asks the same list again.
    screen->dates().onChangeDate(DateTime::local(2025, 5, 3), DateTime::local(2025, 5, 4));
    settleLoad();
    // Two equal lines: one from the first showing and one from the new period.
    EXPECT_EQ(sent(kEpisodes), (std::vector<std::string>(2, "practitionerId EQ p1 #10 sort dateCreated desc @0")));
}

// The page has no records in this test but must still look like a table, with its header, page bar
// and row actions.
TEST_F(EmrOrderListScreenTest, TheReferralsShowTheirHeaderAndPageBarWithoutRows) {
    open();
    showTab(3);
    AppTable* grid = screen->referralsTab()->table();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), "emr_tab_view_referrals_table");
    EXPECT_TRUE(grid->model().bodyRows().empty());
    EXPECT_TRUE(grid->view()->horizontalHeader()->isVisible());
    ASSERT_EQ(grid->model().columnCount(), 9);
    EXPECT_EQ(grid->model().column(0).label, "#");
    EXPECT_EQ(grid->model().column(4).label, "Physician");
    ASSERT_NE(grid->pagination(), nullptr);
    EXPECT_TRUE(grid->pagination()->isVisible());
    std::vector<std::string> actions;
    // There is no row to open a menu on, so the actions are asked for with an empty one.
    for (const auto& a : grid->holder().meta().rowActions(TableRow())) actions.push_back(a.label.value_or(""));
    EXPECT_EQ(actions, (std::vector<std::string>{"Make_appointment", "Cancel"}));
}

// A fuller day, drawn whole; with HIS_SNAPSHOT_DIR set (scripts/snapshot) it is saved there.
TEST_F(EmrOrderListScreenTest, APictureOfTheDay) {
    // Sets the texts for the picture before the screen is built, so that its labels are made with
    // them.
    test::usePictureTexts();
    std::string appointments = R"({"totalCount":3,"data":[)";
    const char* names[][4] = {{"a1", "Болд Бат", "BOOKED", "PAID"},
                              {"a2", "Сараа Дорж", "FULFILLED", "PAID"},
                              {"a3", "Anna Smith", "CALLING", "PENDING"}};
    // The position fills what the table above leaves out: visits v0 to v2, patients pa0 to pa2,
    // ages 30 to 32 and UTC hours 1 to 3. The middle row alone has no insurance.
    for (int i = 0; i < 3; ++i) {
        if (i) appointments += ",";
        appointments += std::string(R"({"id":")") + names[i][0] + R"(","visitId":"v)" + std::to_string(i) +
                        R"(","status":")" + names[i][2] + R"(","paymentStatus":")" + names[i][3] + R"(","patientId":"pa)" +
                        std::to_string(i) + R"(","emd":)" + (i == 1 ? "false" : "true") +
                        R"(,"patient":{"id":"pa)" + std::to_string(i) + R"(","firstName":")" + names[i][1] +
                        R"(","gender":"MALE","age":)" + std::to_string(30 + i) +
                        R"(},"service":{"id":"s1","name":"Кардиологийн үзлэг"},"speciality":{"id":"sp1","name":"Cardiology"},)"
                        R"("organization":{"id":"o1","name":"Outpatient"},"appointmentSlot":{"startDateTime":"2025-05-02T0)" +
                        std::to_string(1 + i) + R"(:30:00.000Z"}})";
    }
    appointments += "]}";
    stub->on("POST", kAppointmentSearch, StubReply::json(appointments));
    // One open and one completed claim line, for the visits of a1 and a2; a3 has none.
    stub->on("POST", "/emd/emdDiagnosis/search",
             StubReply::json(R"({"data":[{"id":"d0","visitId":"v0","parentServiceNumber":"HS-2025-0042"},)"
                             R"({"id":"d1","visitId":"v1","parentServiceNumber":"HS-2025-0043","isComplete":true}]})"));
    // As in the test of the clinical cells, the keys must be there before the screen loads the
    // forms.
    useFormKeys();
    stub->on("POST", kFormResults,
             StubReply::json(R"({"v0":)" + visitForms("I10 - Essential hypertension", "Initial") + R"(,"v1":)" +
                             visitForms("E11.9 - Type 2 diabetes", "Repeat") + "}"));
    open();
    // Wide enough for every column.
    screen->resize(2700, 640);
    test::settle();
    // The three appointments and the ticket q1 that SetUp still answers.
    ASSERT_EQ(table()->model().bodyRows().size(), 4u);
    // Codes show by their labels, never raw, and in English the day's label is English.
    QStringList shown;
    // Nine texts, three for each appointment, gathered once and searched in both ways below.
    for (const char* id : {"a1", "a2", "a3"}) shown << text(id, "status") << text(id, "paymentStatus") << text(id, "patient/gender");
    // The labels go through translate(), so the check holds in whichever language the picture is
    // drawn.
    for (const char* label : {"Booked", "Fulfilled", "Calling", "Paid", "Male"}) EXPECT_TRUE(shown.contains(translate(label))) << label;
    for (const char* raw : {"BOOKED", "FULFILLED", "CALLING", "PAID", "MALE"}) EXPECT_FALSE(shown.contains(raw)) << raw;
    // The buttons follow the status here too: the booked a1 can be called, and the call of a3 can
    // be ended.
    EXPECT_NE(cell("a1", "opdCall"), nullptr);
    EXPECT_NE(cell("a3", "opdEndCall"), nullptr);
    EXPECT_NE(cell("a2", "opdClaimLine"), nullptr);
    auto* calendar = screen->findChild<AppSimpleCalendar*>();
    ASSERT_TRUE(calendar);
    // The wording of the date depends on the language, so it is compared for the English picture
    // alone.
    if (test::picturesInEnglish()) {
        EXPECT_EQ(calendar->labelText(), "May 02, 2025");
    }
    // The variable is empty in a plain run; the checks above still count, and nothing is written.
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) { EXPECT_TRUE(screen->grab().save(dir + QStringLiteral("/outpatient-work-list.png"))); }
}

} // namespace
} // namespace his
