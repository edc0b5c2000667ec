// The nurse station's screens on the stub: the workspace's chips, record parts and task tiles by
// the route's type, the notice of a stay without a visit; the outpatient tab's first search, its
// arrival action only on booked rows, the workspace tab its "S" opens and the side panel; the
// inpatient tab's period term and its fresh table for a new period.
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/dialogs/emr_dialogs.h"
#include "core/app/route_args.h"
#include "core/app/tab_controller.h"
#include "core/appointment/appointment.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/emr/emr_type.h"
#include "core/emr/record_explorer_provider.h"
#include "core/nursing/nursing_records.h"
#include "core/patient/patient.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/tabs_widget.h"
#include "ui/emr/day_range_table_tab.h"
#include "ui/emr/record_explorer.h"
#include "ui/emr/template_form_view.h"
#include "ui/nursing/nurse_opd_tab.h"
#include "ui/nursing/nursing_emr_screen.h"
#include "ui/nursing/nursing_order_tables.h"
#include "ui/nursing/nursing_patients_screen.h"
#include "ui/nursing/nursing_screen.h"
#include "ui/nursing/nursing_widgets.h"
#include "ui/templates/templates_screens.h"

namespace nursing_screens_test {

using his::test::StubReply;

// The whole of the fixture's fixed day as a range text. It goes into the outpatient tab as its
// argument and is also the value expected in the inpatient tab's first search, so it has to change
// together with the fixture's clock.
constexpr const char* kToday = "2026-12-20 00:00:00 - 2026-12-20 23:59:59";
// The stay's own id is "adm1" and its visit is "v1". Keeping the two apart lets a test tell which
// of them the record is opened with. The diagnosis, the queue's date, the admission date, the bed
// code and the ward name are the five values the chips are checked against.
constexpr const char* kAdmission = R"({"id":"adm1","voided":false,"patientId":"p1","visitId":"v1",
    "admissionDate":"2026-12-18T08:15:00","bed":{"id":"b1","voided":false,"code":"Bed 4"},
    "location":{"id":"l1","name":"Ward A"},
    "admissionQueue":{"id":"q1","diagnosisOfComplicationsIcd10":"J18.9","dateCreated":"2026-12-17T10:00:00"},
    "patient":{"id":"p1","firstName":"Bold","lastName":"Dorj"}})";
constexpr const char* kTasks = R"({"data":[
    {"id":"t1","patientId":"p1","status":"PLANNED","service":{"id":"s1","name":"Blood pressure"}},
    {"id":"t2","patientId":"p1","status":"PLANNED","service":{"id":"s2","name":"Injection"}}],"totalCount":2})";
// Row order matters, because the tests address the rows by index. Row 0 is booked and has a visit
// and a full name; row 1 has arrived, and has neither a visit nor a last name.
constexpr const char* kAppointments = R"({"data":[
    {"id":"ap1","status":"BOOKED","visitId":"v1","patientId":"p1","patient":{"id":"p1","firstName":"Bold","lastName":"Dorj"}},
    {"id":"ap2","status":"ARRIVED","patientId":"p2","patient":{"id":"p2","firstName":"Saraa"}}],"totalCount":2,"totalPage":1})";

// Shared ground for the screen tests: a fixed clock, a port that records opened tabs, stubbed
// searches and one main window that holds the screen under test. A test adds its own replies
// first, then calls show(), then waits on something the screen exposes, since replies arrive
// through the event loop.
class NursingScreensTest : public his::test::ServerFixture {
protected:
    // As a member the clock is already fixed when SetUp runs, so a screen built in a test sees 20
    // December 2026, 09:30, as its present time.
    his::ScopedClock clock{his::DateTime::local(2026, 12, 20, 9, 30)};
    his::test::RecordingTabPort tabs;

    void SetUp() override {
        ServerFixture::SetUp();
        his::setAssetRoot({});
        // The expected titles, such as "Nurse OPD (Bold Dorj)", are English text, so the languages
        // have to load and English has to be set before a screen is built.
        ASSERT_TRUE(his::UtilsLocalization::initLanguages());
        his::Translator::instance().setLanguage("en");
        his::resetStatusTables();
        // Default replies for the three searches. The admission search answers with an empty list,
        // which is enough for the inpatient test because it looks at the request bodies and not at
        // rows.
        stub->on("POST", "/main/careplan-task/search", StubReply::json(kTasks));
        stub->on("POST", "/appointment/appointment/search", StubReply::json(kAppointments));
        stub->on("POST", "/ipd/admission/search", StubReply::json(R"({"data":[]})"));
        window = std::make_unique<QMainWindow>();
        window->resize(1280, 800);
    }
    void TearDown() override {
        // A modal surface can be a top-level widget of its own, outside the central widget, so
        // visible ones are asked to leave while the main window still exists. The window goes
        // next, and outstanding replies are waited for before the base fixture is torn down.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* surface = qobject_cast<his::ModalSurface*>(w); surface && surface->isVisible()) surface->leave();
        his::test::settle();
        window.reset();
        his::test::settle();
        waitForReplies();
        his::resetStatusTables();
        ServerFixture::TearDown();
    }
    // setCentralWidget gives the window ownership of the screen. The returned pointer is borrowed:
    // it is valid until the window is reset or another screen is shown, and the caller must not
    // delete it.
    template <class W> W* show(W* screen) {
        window->setCentralWidget(screen);
        window->show();
        his::test::settle();
        return screen;
    }
    // Owns the screen under test through Qt's parent chain. A test may reset it early; the reset
    // in TearDown then does nothing.
    std::unique_ptr<QMainWindow> window;
};

TEST_F(NursingScreensTest, AnInpatientWorkspaceShowsItsChipsRecordAndTasksOnceTheStayArrives) {
    // Registered before the screen is built, so that the reply is in place whenever the screen
    // asks for the stay.
    stub->on("GET", "/ipd/admission/adm1", StubReply::json(kAdmission));
    his::NursingRouteArgs args;
    // For an inpatient the route's visitId carries the admission's id. The visit comes from the
    // loaded admission, which is why the record explorer is expected to hold "v1" and not "adm1".
    args.visitId = QStringLiteral("adm1");
    args.type = QStringLiteral("ipd");
    auto* screen = show(new his::NursingScreen(args, window.get()));
    // The two tasks in kTasks are what ends this wait. The chips and the record are read
    // afterwards, without waits of their own.
    ASSERT_TRUE(his::test::waitFor([&] { return screen->activityCount() == 2; }, 5000));
    ASSERT_EQ(screen->chips().size(), 5u);
    QStringList values;
    for (const his::NursingHeaderInfoCard* chip : screen->chips()) values << chip->valueText();
    // The order is part of the check. Dates are shown as days without a time: the admission's
    // 2026-12-18T08:15:00 reads 2026.12.18, and 2026.12.17 is the day the queue entry was created.
    EXPECT_EQ(values, (QStringList{"J18.9", "2026.12.17", "2026.12.18", "Bed 4", "Ward A"}));
    ASSERT_NE(screen->recordExplorer(), nullptr);
    EXPECT_EQ(screen->recordExplorer()->provider().visitId(), "v1");
    EXPECT_FALSE(screen->visitNotice()->isVisible());
    ASSERT_NE(screen->activities(), nullptr);
    EXPECT_TRUE(screen->activities()->isVisible());
}

TEST_F(NursingScreensTest, AnOutpatientWorkspaceWithoutAVisitShowsTheNoticeAndNoRecordOrTasks) {
    // The reply leaves out visitId, which is the condition this test is about. The patient is
    // still there, so a missing patient is not what brings up the notice.
    stub->on("GET", "/appointment/appointment/ap2", StubReply::json(R"({"id":"ap2","patientId":"p2"})"));
    his::NursingRouteArgs args;
    args.visitId = QStringLiteral("ap2");
    args.type = QStringLiteral("outpatient");
    auto* screen = show(new his::NursingScreen(args, window.get()));
    // The checks below are mostly for things that are absent, and those would also hold before the
    // reply came. Waiting for the stay to be loaded makes the null pointers mean something.
    ASSERT_TRUE(his::test::waitFor([&] { return screen->provider().stayLoaded(); }, 5000));
    his::test::settle();
    EXPECT_TRUE(screen->visitNotice()->isVisible());
    EXPECT_EQ(screen->recordExplorer(), nullptr);
    EXPECT_EQ(screen->admissionChips(), nullptr);
    EXPECT_EQ(screen->activities(), nullptr);
    // The route's "opd" names no record kind: the outpatient one.
    EXPECT_EQ(his::nursingRouteType(QStringLiteral("opd")), his::EMRType::outpatient);
    EXPECT_EQ(his::nursingRouteType(QStringLiteral("icu")), his::EMRType::icu);
}

TEST_F(NursingScreensTest, TheOutpatientTabSearchesTodayOffersArrivalOnlyWhenBookedAndOpensOneWorkspaceAddress) {
    his::installTemplateFormMaker(his::makeEmbeddedTemplateForm);
    // A scope guard: a shared_ptr runs its custom deleter even when it holds a null pointer. The
    // form maker is therefore cleared when the test ends, including when an ASSERT returns early.
    const std::shared_ptr<void> restore(nullptr, [](void*) { his::installTemplateFormMaker({}); });
    auto* tab = show(new his::TabViewOpdAppointmentsNursing(kToday, window.get()));
    ASSERT_TRUE(his::test::waitFor([&] { return tab->table()->model().rowCount() == 2; }, 5000));
    const auto sent = stub->requestsTo("POST", "/appointment/appointment/search");
    // Exactly one request shows that building the tab starts a single search, and its body asks
    // for the first page, numbered 0, with 16 rows.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(his::Json::parse(sent[0].body)["range"], his::Json::parse(R"({"count":16,"page":0})"));

    // Collects the labels of a row's menu from the table itself, so the menu can be compared
    // without opening it on screen.
    const auto labels = [&](int row) {
        QStringList out;
        for (const his::DropdownItem& item : tab->table()->rowMenuItems(row)) out << item.label;
        return out;
    };
    EXPECT_TRUE(labels(0).contains(his::translate("Confirm_arrived")));
    EXPECT_FALSE(labels(1).contains(his::translate("Confirm_arrived")));
    // The count guards the rest of the menu: the arrived row still offers four entries, with the
    // arrival action not among them.
    EXPECT_EQ(labels(1).size(), 4);

    // "S" twice names the same tab, which the tab system selects instead of adding a second.
    tab->openWorkspace(tab->provider().appointments()[0]);
    tab->openWorkspace(tab->provider().appointments()[0]);
    ASSERT_EQ(tabs.opened.size(), 2u);
    // The address carries the appointment's id "ap1", not its visit "v1", and the short type
    // "opd".
    EXPECT_EQ(tabs.opened[0].path, "/nursing-main/?visitId=ap1&type=opd");
    EXPECT_EQ(tabs.opened[0].title, "Nurse OPD (Bold Dorj)");
    EXPECT_EQ(tabs.opened[1].path, tabs.opened[0].path);
    // The port merely records what was asked for, twice here. Feeding both records to a real
    // TabController shows that the equal path leaves one tab.
    his::TabController bar;
    for (const auto& opened : tabs.opened) bar.addTab({opened.title, opened.path});
    ASSERT_EQ(bar.tabs().size(), 1u);
    EXPECT_EQ(bar.tabs()[0].title, "Nurse OPD (Bold Dorj)");

    // A double click's selection shows the side panel beside the handle; closing it clears both.
    tab->provider().select(tab->provider().appointments()[1]);
    his::test::settle();
    ASSERT_NE(tab->sidebar(), nullptr);
    EXPECT_TRUE(tab->handle()->isVisible());
    // Row 1 is "ap2", which has no visit, so the panel opens without a vital-sign form.
    EXPECT_EQ(tab->sidebar()->vitalSignForm(), nullptr) << "no visit, no form";
    EXPECT_EQ(tab->sidebar()->width(), 400);
    // A visit's panel embeds the vital-sign form for it.
    tab->provider().select(tab->provider().appointments()[0]);
    his::test::settle();
    ASSERT_NE(tab->sidebar(), nullptr);
    // The pointer is fetched again after the selection changes, because the panel seen for the
    // other appointment need not be the one shown now.
    ASSERT_NE(tab->sidebar()->vitalSignForm(), nullptr);
    EXPECT_TRUE(tab->sidebar()->vitalSignForm()->isVisible());
    tab->provider().clearSelection();
    his::test::settle();
    EXPECT_EQ(tab->sidebar(), nullptr);
    EXPECT_FALSE(tab->handle()->isVisible());
}

TEST_F(NursingScreensTest, TheInpatientTabAsksItsPeriodAndANewPeriodBuildsAFreshTable) {
    auto* screen = show(new his::NursingPatientsScreen(window.get()));
    // Index 1 is the inpatient tab. The test selects it before asking for ipdTab() and its search.
    screen->tabs()->setCurrentIndex(1);
    his::test::settle();
    ASSERT_NE(screen->ipdTab(), nullptr);
    ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("POST", "/ipd/admission/search").empty(); }, 5000));
    auto body = his::Json::parse(stub->requestsTo("POST", "/ipd/admission/search").back().body);
    // The first term of the first filter group is compared as a whole object, so an extra or
    // missing key fails too. The expected text is put together around kToday.
    EXPECT_EQ(body["filter"][0][0], his::Json::parse(std::string(R"({"key":"admissionDate","operation":"BET","value":")") +
                                                        kToday + R"(","obj":null})"));
    // The count is taken just before the period changes and compared relatively, so the test does
    // not depend on how many builds opening the tab took.
    const int builds = screen->ipdTab()->builds();
    // Both dates are passed as midnights, yet the term asked for runs to the end of the last day:
    // 14 and 20 December become "2026-12-14 00:00:00 - 2026-12-20 23:59:59".
    screen->provider().onChangeDate(his::DateTime::local(2026, 12, 14), his::DateTime::local(2026, 12, 20));
    his::test::settle();
    EXPECT_EQ(screen->ipdTab()->builds(), builds + 1);
    // The first search stays in the stub's list, so a second entry marks the new period's request
    // and back() reads the latest body.
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", "/ipd/admission/search").size() >= 2; }, 5000));
    body = his::Json::parse(stub->requestsTo("POST", "/ipd/admission/search").back().body);
    EXPECT_EQ(body["filter"][0][0]["value"], "2026-12-14 00:00:00 - 2026-12-20 23:59:59");
}

TEST_F(NursingScreensTest, TheNursingRecordViewBuildsItsRecordAgainForEachChosenVisit) {
    auto* screen = show(new his::NursingEmrScreen(window.get()));
    EXPECT_TRUE(screen->hint()->isVisible());
    EXPECT_EQ(screen->recordExplorer(), nullptr);
    // The patient is set before the visit. Setting a patient clears the chosen visit, as the end
    // of this test shows, so the reverse order would lose it.
    screen->provider().setPatient(his::Patient(std::string("p1")));
    his::Appointment first;
    first.visitId = "v1";
    screen->provider().setAppointment(first);
    his::test::settle();
    ASSERT_NE(screen->recordExplorer(), nullptr);
    EXPECT_EQ(screen->recordExplorer()->provider().visitId(), "v1");
    EXPECT_FALSE(screen->hint()->isVisible());

    his::Appointment second;
    second.visitId = "v2";
    screen->provider().setAppointment(second);
    his::test::settle();
    ASSERT_NE(screen->recordExplorer(), nullptr);
    EXPECT_EQ(screen->recordExplorer()->provider().visitId(), "v2");
    // One build for "v1" and one for "v2".
    EXPECT_EQ(screen->recordBuilds(), 2);
    // The same visit again builds nothing; another patient clears the visit and the record.
    screen->provider().setAppointment(second);
    EXPECT_EQ(screen->recordBuilds(), 2);
    screen->provider().setPatient(his::Patient(std::string("p2")));
    his::test::settle();
    EXPECT_EQ(screen->recordExplorer(), nullptr);
    EXPECT_TRUE(screen->hint()->isVisible());
}

TEST_F(NursingScreensTest, APatientChosenInThePickerOpensTheirHistoryOnceAndTheChosenVisitShows) {
    // Stands in for the history dialog: the result stored under the dialog's name is given back as
    // the nurse's choice, and each opening is recorded with its arguments.
    his::test::ScriptedDialogPort dialogs;
    // The tab port and the router below are both put on this screen's path before the screen is
    // built, so the picked patient arrives while the nursing record is the current page.
    tabs.currentPath = his::NursingEmrScreen::kPath;
    dialogs.results[his::emr_dialogs::kOrderHistory.name] = his::Json::parse(R"({"id":"ap9","visitId":"v9","patientId":"p9"})");
    // The token and the user are stored before AppProviders is constructed, so they are there from
    // its first use.
    prefs().setToken("token-1");
    prefs().setLoggedInUser(his::Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
    his::AppProvider::setDefaultRoute(QString::fromLatin1(his::NursingEmrScreen::kPath));
    auto providers = std::make_unique<his::AppProviders>();
    providers->makeCurrent();
    providers->app().router().go(QString::fromLatin1(his::NursingEmrScreen::kPath));
    his::test::settle();
    auto* screen = show(new his::NursingEmrScreen(window.get()));
    his::Patient patient(std::string("p9"));
    // Choosing a patient in the picker is played by handing the app a list of one. The screen
    // takes the patient over, opens the history for "p9", shows the visit "v9" from its answer,
    // and the app's list ends up empty.
    providers->app().setPatients({patient});
    ASSERT_TRUE(his::test::waitFor([&] { return screen->recordExplorer() != nullptr; }, 3000));
    EXPECT_EQ(screen->recordExplorer()->provider().visitId(), "v9");
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].arguments["patientId"], "p9");
    ASSERT_TRUE(screen->provider().patient());
    EXPECT_EQ(screen->provider().patient()->id, "p9");
    EXPECT_TRUE(providers->app().patients().empty());
    his::test::settle();
    EXPECT_EQ(dialogs.opened.size(), 1u) << "the emptied list opens nothing more";

    // The screen is destroyed while the providers and the scripted dialogs are alive. Left to
    // TearDown, it would outlast both, since they are locals of this test.
    window.reset();
    his::test::settle();
    providers.reset();
    // The default route is static and would carry over into later tests, so it goes back to the
    // root.
    his::AppProvider::setDefaultRoute(QStringLiteral("/"));
}

TEST(NurseActivityListTile, TheDeadlineReadsTheDaysLeftInItsColour) {
    his::ScopedClock clock(his::DateTime::local(2026, 12, 20, 12, 0));
    his::CarePlanTask soon;
    soon.scheduledDate = his::DateTime::local(2026, 12, 23, 0, 0);  // two and a half days
    his::CarePlanTask later;
    later.scheduledDate = his::DateTime::local(2026, 12, 24, 0, 0);  // three and a half days
    his::NurseActivityListTile pressing(QStringLiteral("Task 1"), soon);
    his::NurseActivityListTile onTime(QStringLiteral("Task 2"), later);
    // Days left are cut down to whole days: from noon on the 20th to midnight on the 23rd is 2.5
    // days and reads "2"; to the 24th it is 3.5 and reads "3". Of these two, the tile with 2 days
    // is not on time and the one with 3 is.
    EXPECT_EQ(pressing.daysLabel()->text(), "2");
    EXPECT_FALSE(pressing.onTime());
    EXPECT_EQ(onTime.daysLabel()->text(), "3");
    EXPECT_TRUE(onTime.onTime());
    his::DraggingListItem frame;
    EXPECT_EQ(frame.size(), QSize(250, 80));
    EXPECT_EQ(frame.pixmap().size(), QSize(250, 80));
}

} // namespace nursing_screens_test
