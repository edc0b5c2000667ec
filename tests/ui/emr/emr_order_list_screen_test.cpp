// The work-list screen against the loopback stub: six tabs under the day range, the outpatient
// grid with the merged rows (appointments first), a row's record opened as a tab, and a new
// range handed to the tabs.
#include <memory>

#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/tab_controller.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/store/shared_pref.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "support/picture_language.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_delegate.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/emr/emr_order_list_screen.h"
#include "ui/frame/my_app.h"
#include "ui/frame/router_view.h"
#include "ui/screens.h"

namespace his {
namespace {

using test::StubReply;

class EmrOrderListScreenTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        prefs().setLoggedInUser(Json{{"practitionerId", "p1"}, {"exp", 4102444800}});
        stub->on("GET", "/main/practitioner/p1/full", StubReply::json(R"({"id":"p1"})"));
        stub->on("POST", "/main/location/search", StubReply::json(R"({"data":[],"totalCount":0})"));
        stub->on("POST", "/appointment/appointment/search",
                 StubReply::json(R"({"data":[{"id":"a1","visitId":"v1","status":"BOOKED","patientId":"pa1",)"
                                 R"("patient":{"id":"pa1"},"appointmentSlot":{"startDateTime":"2025-05-02T01:30:00.000Z"}}],"totalCount":1})"));
        stub->on("POST", "/queue/queue-entry/search",
                 StubReply::json(R"({"data":[{"id":"q1","visitId":"v2","patientId":"pa2","priority":3,)"
                                 R"("checkInAt":"2025-05-02T01:00:00.000Z","patient":{"id":"pa2","fullName":"Bold Dorj"},)"
                                 R"("service":{"name":"Dental"}}],"totalCount":1})"));
        stub->on("POST", "/emd/emdDiagnosis/search", StubReply::json(R"({"data":[]})"));
        stub->on("POST", "/encounter/encounter/composition/results-many", StubReply::json("{}"));
        stub->on("POST", "/ipd/admission/search", StubReply::json(R"({"data":[],"totalCount":0})"));
        providers = std::make_unique<AppProviders>();
        providers->makeCurrent();
        tabs.makeActive();
    }
    void TearDown() override {
        screen.reset();
        test::settle();
        providers.reset();
        ServerFixture::TearDown();
    }
    void open() {
        screen = std::make_unique<EmrOrderListScreen>(providers->app());
        screen->resize(1500, 800);
        screen->show();
        ASSERT_TRUE(his::test::waitFor([&] { return !screen->outpatientTab()->holder().loading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    int sectionOf(AppTable* table, const std::string& key) {
        for (int s = 0; s < table->model().columnCount(); ++s)
            if (table->model().column(s).key == key) return s;
        return -1;
    }

    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2025, 5, 2, 11, 0)};
    TabController tabs;
    std::unique_ptr<AppProviders> providers;
    std::unique_ptr<EmrOrderListScreen> screen;
};

TEST_F(EmrOrderListScreenTest, ShowsMergedRowsAppointmentsFirstAndOpensOne) {
    open();
    ASSERT_EQ(screen->tabs()->count(), 6);
    EXPECT_EQ(screen->tabs()->tabText(0), "Outpatient appointments");
    EXPECT_EQ(screen->tabs()->tabText(5), "My orders");
    EXPECT_EQ(screen->dates().dateRange(), "2025-05-02 00:00:00 - 2025-05-02 23:59:59");

    AppTable* table = screen->outpatientTab()->table();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->model().rowCount(), 2);
    const int date = sectionOf(table, "dateOrPriority");
    ASSERT_GE(date, 0);
    EXPECT_EQ(table->model().index(0, date).data(Qt::DisplayRole).toString(), "2025-05-02 09:30");
    EXPECT_EQ(table->model().index(1, date).data(Qt::DisplayRole).toString(), "2025-05-02 / 3");
    // A queue entry's own patient and service, read from its typed fields.
    EXPECT_EQ(table->model().index(1, sectionOf(table, "patient/fullName")).data().toString(), "Bold Dorj");
    EXPECT_EQ(table->model().index(1, sectionOf(table, "service/name")).data().toString(), "Dental");
    EXPECT_EQ(table->model().index(0, sectionOf(table, "service/name")).data().toString(), "");

    // The first row's open button: its record tab, the patient and visit in the encoded address.
    int action = -1;
    for (int s = 0; s < table->model().columnCount(); ++s)
        if (table->model().column(s).type == EnumTableColumnType::action) action = s;
    ASSERT_GE(action, 0);
    const QRect cell = table->view()->visualRect(table->model().index(0, action));
    const auto buttons = AppTableDelegate::actionRects(cell, *table->model().column(action).actions);
    ASSERT_EQ(buttons.size(), 1u);
    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, buttons[0].center());
    test::settle();
    ASSERT_EQ(tabs.tabs().size(), 1u);
    EXPECT_EQ(tabs.tabs()[0].path.rfind("/emr-home?visitId=v1&emrType=opd&patientId=pa1&", 0), 0u);
}

TEST_F(EmrOrderListScreenTest, ANewRangeReachesTheTabsThatTakeOne) {
    open();
    const std::size_t searches = stub->requestsTo("POST", "/queue/queue-entry/search").size();
    screen->dates().onChangeDate(DateTime::local(2025, 5, 3), DateTime::local(2025, 5, 4));
    const std::string range = "2025-05-03 00:00:00 - 2025-05-04 23:59:59";
    ASSERT_TRUE(his::test::waitFor([&] { return !screen->outpatientTab()->holder().loading(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(screen->outpatientTab()->holder().dateRange(), range);
    EXPECT_EQ(stub->requestsTo("POST", "/queue/queue-entry/search").size(), searches + 1);
    EXPECT_EQ(screen->inpatientTab()->dateRange(), range);
    EXPECT_EQ(screen->requestsTab()->dateRange(), range);

    // The inpatient tab builds its grid for the range once it is shown.
    screen->tabs()->setCurrentWidget(screen->inpatientTab());
    test::settle();
    ASSERT_TRUE(waitForReplies());
    const auto admissions = stub->requestsTo("POST", "/ipd/admission/search");
    ASSERT_FALSE(admissions.empty());
    EXPECT_NE(admissions.back().body.find(range), std::string::npos);
}

TEST_F(EmrOrderListScreenTest, TheRouteOpensTheWorkList) {
    prefs().setToken("token-1");
    registerScreens();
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
    EXPECT_EQ(page->outpatientTab()->table()->model().rowCount(), 2);
    window.reset();
    test::settle();
    AppProvider::setDefaultRoute(QStringLiteral("/"));
}

// A fuller day, drawn whole; with HIS_SNAPSHOT_DIR set (scripts/snapshot) it is saved there.
TEST_F(EmrOrderListScreenTest, APictureOfTheDay) {
    test::usePictureTexts();
    std::string appointments = R"({"totalCount":3,"data":[)";
    const char* names[][3] = {{"a1", "Болд Бат", "BOOKED"}, {"a2", "Сараа Дорж", "FULFILLED"}, {"a3", "Anna Smith", "CALLING"}};
    for (int i = 0; i < 3; ++i) {
        if (i) appointments += ",";
        appointments += std::string(R"({"id":")") + names[i][0] + R"(","visitId":"v)" + std::to_string(i) +
                        R"(","status":")" + names[i][2] + R"(","paymentStatus":"PAID","patientId":"pa)" + std::to_string(i) +
                        R"(","patient":{"id":"pa)" + std::to_string(i) + R"(","firstName":")" + names[i][1] +
                        R"(","gender":"MALE","age":)" + std::to_string(30 + i) +
                        R"(},"service":{"id":"s1","name":"Кардиологийн үзлэг"},"speciality":{"id":"sp1","name":"Cardiology"},)"
                        R"("organization":{"id":"o1","name":"Outpatient"},"appointmentSlot":{"startDateTime":"2025-05-02T0)" +
                        std::to_string(1 + i) + R"(:30:00.000Z"}})";
    }
    appointments += "]}";
    stub->on("POST", "/appointment/appointment/search", StubReply::json(appointments));
    open();
    AppTable* table = screen->outpatientTab()->table();
    ASSERT_EQ(table->model().rowCount(), 4);
    // Codes show by their labels, never raw, and in English the day's label is English.
    auto cell = [&](int row, const std::string& key) {
        return table->model().data(table->model().index(row, sectionOf(table, key)), Qt::DisplayRole).toString();
    };
    QStringList shown;
    for (int row = 0; row < table->model().rowCount(); ++row) shown << cell(row, "status");
    for (const char* label : {"Booked", "Fulfilled", "Calling"}) EXPECT_TRUE(shown.contains(translate(label))) << label;
    for (const char* raw : {"BOOKED", "FULFILLED", "CALLING"}) EXPECT_FALSE(shown.contains(raw)) << raw;
    shown.clear();
    for (int row = 0; row < table->model().rowCount(); ++row)
        shown << cell(row, "paymentStatus") << cell(row, "patient/gender");
    EXPECT_TRUE(shown.contains(translate("Paid")));
    EXPECT_TRUE(shown.contains(translate("Male")));
    EXPECT_FALSE(shown.contains("PAID"));
    EXPECT_FALSE(shown.contains("MALE"));
    auto* calendar = screen->findChild<AppSimpleCalendar*>();
    ASSERT_TRUE(calendar);
    if (test::picturesInEnglish()) {
        EXPECT_EQ(calendar->labelText(), "May 02, 2025");
    }
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) { EXPECT_TRUE(screen->grab().save(dir + QStringLiteral("/outpatient-work-list.png"))); }
}

} // namespace
} // namespace his
