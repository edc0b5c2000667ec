// The patient list and the patient list drawer on the offscreen platform against the stub: the
// masked, flag and status cells, the merge rules, the reload on a refresh of its own tab, and the
// drawer's "Apply" and registration roads through the patient field.
#include <memory>
#include <tuple>

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTableView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/mounted_window.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "support/picture_language.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_patient_field.h"
#include "ui/common/app_widgets.h"
#include "ui/common/pop_ups.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/frame/my_app.h"
#include "ui/frame/router_view.h"
#include "ui/patient/patient_list_drawer.h"
#include "ui/patient/patient_screens.h"
#include "ui/patient/patient_search.h"
#include "ui/screens.h"

namespace his {
namespace {

using test::StubReply;

// The tests count requests to this path to tell how many searches have gone out, for the list and
// for the drawer alike.
constexpr const char* kSearch = "/main/patient/search";
// Each row covers one case: p1 is an emergency, p2 is neither an emergency nor verified, p3 is
// verified. The register numbers are ten characters, none and one, for the three outcomes of
// masking.
constexpr const char* kPatients = R"({"data":[
    {"id":"p1","code":"C-1","nationalityId":"УБ12345678","isEmergency":true,"verified":false,"status":"ACTIVE"},
    {"id":"p2","code":"C-2","nationalityId":"","isEmergency":false,"verified":false,"status":"INACTIVE"},
    {"id":"p3","code":"C-3","nationalityId":"A","isEmergency":false,"verified":true,"status":"DECEASED"}],
    "totalCount":3,"totalPage":1})";

// Finds a column by its key, so the tests don't depend on the order of the columns. The first
// match wins, and -1 means that no column has the key.
int sectionOf(AppTableModel& model, const std::string& key) {
    for (int s = 0; s < model.columnCount(); ++s)
        if (model.column(s).key == key) return s;
    return -1;
}

class PatientSearchTest : public test::ServerFixture {
protected:
    // The stubbed reply and the current providers are in place before any patient widget is built,
    // since opening a list sends a search at once.
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", kSearch, StubReply::json(kPatients));
        providers_ = std::make_unique<AppProviders>();
        providers_->makeCurrent();
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1400, 900);
        window_->show();
        QApplication::setActiveWindow(window_.get());
        registerPatientDialogs(DialogRegistry::instance());
    }
    // Takes down in the reverse order of SetUp: the window and the widgets it owns go first, while
    // the providers still exist, and the server fixture goes last.
    void TearDown() override {
        window_.reset();
        test::settle();
        providers_.reset();
        ServerFixture::TearDown();
    }
    // The window owns the list it returns, so tests must not delete it. The pointer ends with the
    // window, or when another central widget takes its place.
    PatientSearch* openList() {
        auto* list = new PatientSearch(window_.get());
        window_->setCentralWidget(list);
        loaded(list->dataTable()->table(), 1);
        return list;
    }
    // Waits on one fixed grid. The pointer must stay valid for the whole wait, so use this only
    // where no reload can replace the grid meanwhile.
    void loaded(AppTable* table, std::size_t searches) {
        loaded([table] { return table; }, searches);
    }
    // The list's grid as it is at each look: a reload replaces it.
    void loaded(PatientSearch* list, std::size_t searches) {
        loaded([list] { return list->dataTable()->table(); }, searches);
    }
    // Waits in three steps: the search has been sent, the replies have arrived, the grid no longer
    // loads. `searches` is the total since the test began, not the number of new ones, so a first
    // reload needs 2. The plain overloads win for an AppTable* or a PatientSearch*; a lambda lands
    // here. A failed ASSERT leaves only this helper, and the calling test runs on.
    template <class CurrentTable> void loaded(CurrentTable currentTable, std::size_t searches) {
        ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", kSearch).size() >= searches; }, 5000));
        ASSERT_TRUE(waitForReplies());
        ASSERT_TRUE(his::test::waitFor([&] {
            // Asked anew on each look, and null counts as not ready yet, so a grid being exchanged
            // doesn't end the wait.
            AppTable* table = currentTable();
            return table && !table->holder().isLoading();
        }, 5000));
        test::settle();
    }
    // Needs at least one search already sent, because back() on an empty list is undefined. A body
    // that isn't JSON throws.
    Json lastSearch() const { return parseJsonOrThrow(stub->requestsTo("POST", kSearch).back().body); }
    // Ticks the rows in the order given, and that order matters: {2, 0} gives the checked ids p3,
    // p1. The numbers are positions in the loaded rows, so the grid must have finished loading.
    void checkRows(AppTable* table, std::initializer_list<int> rows) {
        for (int row : rows) table->holder().onChangeCheckedRow(table->holder().rows()[std::size_t(row)]);
    }

    // Declared before window_, so that plain member destruction would also end the window first.
    std::unique_ptr<AppProviders> providers_;
    std::unique_ptr<QMainWindow> window_;
};

TEST_F(PatientSearchTest, TheGridMasksTheRegisterNumberAndShowsTheFlagAndStatus) {
    PatientSearch* list = openList();
    AppTable* table = list->dataTable()->table();
    ASSERT_NE(table, nullptr);
    AppTableModel& model = table->model();
    ASSERT_EQ(model.rowCount(), 3);
    const int masked = sectionOf(model, "nationalityId");
    // Only the first and last characters stay: УБ12345678 has ten, so eight stars stand between У
    // and 8. The text goes through fromUtf8 because the Cyrillic letter takes more than one byte.
    EXPECT_EQ(model.index(0, masked).data().toString(), QString::fromUtf8("У********8"));
    EXPECT_EQ(model.index(1, masked).data().toString(), QString());
    // A value too short to keep an end is hidden whole.
    EXPECT_EQ(model.index(2, masked).data().toString(), QStringLiteral("*"));

    const int flag = sectionOf(model, "isEmergency");
    // One entry per row of kPatients: the emergency flag, the quick flag for a patient who is
    // neither an emergency nor verified, and no flag for a verified one. A null tip stands for an
    // empty tooltip.
    const char* flags[] = {"emergency", "quick", ""};
    const char* tips[] = {"Emergency_patient", "Quick_patient", nullptr};
    for (int row = 0; row < 3; ++row) {
        QWidget* cell = table->view()->indexWidget(model.index(row, flag));
        // The row without a flag must have a cell widget too; it only carries an empty flag
        // property.
        ASSERT_NE(cell, nullptr) << row;
        EXPECT_EQ(cell->property("flag").toString(), QLatin1String(flags[row])) << row;
        EXPECT_EQ(cell->toolTip(), tips[row] ? translate(tips[row]) : QString()) << row;
        EXPECT_EQ(model.index(row, flag).data().toString(), QString());  // no text under the mark
    }
    EXPECT_EQ(table->view()->indexWidget(model.index(0, flag))->findChild<AppGlyph*>()->codePoint(), Glyph::flag);
    EXPECT_EQ(table->view()->indexWidget(model.index(1, flag))->findChild<AppGlyph*>()->codePoint(), Glyph::fastForward);

    const int status = sectionOf(model, "status");
    EXPECT_EQ(model.index(1, status).data().toString(), translate("Inactive"));
    // The top byte is the alpha, so this is an opaque colour. The u keeps the literal unsigned, as
    // QRgb is.
    EXPECT_EQ(model.index(1, status).data(AppTableModel::ColorRole).value<QColor>(), QColor::fromRgba(0xFFFAA219u));
    EXPECT_EQ(model.index(2, status).data().toString(), translate("Deceased"));

    // The split entry is offered greyed, the others as they are.
    const auto items = table->rowMenuItems(0);
    QStringList values;
    // An entry without a value would appear as an empty string and fail the comparison, which also
    // fixes the order of the menu.
    for (const auto& item : items) values << item.value.value_or(QString());
    EXPECT_EQ(values, (QStringList{"History", "Open_profile", "Appointment_booking", "Delete", "Merge_request",
                                   "Split_request", "Inactive_patient_profile", "Update_request"}));
}

// The profile opens from the row menu and from a double click on any cell of the row, the
// flag's drawn cell included.
TEST_F(PatientSearchTest, TheRowMenuAndADoubleClickOpenThePatientsProfile) {
    // Created before the list, so that it is in place for every tab the test opens.
    test::RecordingTabPort tabs;
    PatientSearch* list = openList();
    AppTable* table = list->dataTable()->table();
    ASSERT_NE(table, nullptr);
    table->handleRowMenuChoice(0, QStringLiteral("Open_profile"));
    test::settle();
    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened[0].path, "/patient-profile/p1");

    AppTableModel& model = table->model();
    // The cell's own widget, or the view's viewport, found again for each event: a tap selects the
    // row, which draws its cells anew.
    const auto under = [&](int row, const std::string& key) {
        QTableView* view = table->view();
        const QModelIndex index = model.index(row, sectionOf(model, key));
        // The point is in the coordinates of the widget returned with it: the cell's own
        // rectangle, or the viewport's for a cell without a widget. Both returns must have the
        // same pair type for the lambda's return type to be deduced.
        if (QWidget* drawn = view->indexWidget(index)) return std::pair(drawn, drawn->rect().center());
        return std::pair(view->viewport(), view->visualRect(index).center());
    };
    const auto doubleClick = [&](int row, const std::string& key) {
        // A cell scrolled out of sight has its rectangle outside the viewport, where a click would
        // miss it, so it is brought into view first.
        table->view()->scrollTo(model.index(row, sectionOf(model, key)));
        test::settle();
        // As the platform delivers a double click: press, release, press, the double click, release.
        auto [target, at] = under(row, key);
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
        // std::tie writes the new pair into the two bindings, so the release goes to the widget
        // that is in the cell now and not to the one that took the press.
        std::tie(target, at) = under(row, key);
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
        test::settle();
        std::tie(target, at) = under(row, key);
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
        std::tie(target, at) = under(row, key);
        // Built by hand because QTest::mouseDClick sends its whole sequence to a single widget,
        // and the cell's widget may be replaced halfway. sendEvent delivers it before returning,
        // so the event can live on the stack.
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &twice);
        std::tie(target, at) = under(row, key);
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
        test::settle();
    };
    doubleClick(1, "code");
    // Exactly one more than before: the single presses and releases around the double click must
    // not open a tab of their own.
    ASSERT_EQ(tabs.opened.size(), 2u);
    EXPECT_EQ(tabs.opened[1].path, "/patient-profile/p2");
    // The flag column has a widget in its cells, so this takes the other branch of `under` than a
    // cell the view paints itself.
    doubleClick(2, "isEmergency");
    ASSERT_EQ(tabs.opened.size(), 3u);
    EXPECT_EQ(tabs.opened[2].path, "/patient-profile/p3");
}

TEST_F(PatientSearchTest, AMergeNeedsTwoCheckedAndOneMarkedAndChecksEndWithAReload) {
    test::RecordingPopupPort popups;
    popups.answers = {true};
    stub->on("POST", "/main/patient-merge-request/", StubReply::json("{}"));
    PatientSearch* list = openList();
    AppTable* table = list->dataTable()->table();
    PatientListController& holder = list->dataTable()->controller();

    // The menu belongs to row 0, yet nothing is ticked. The row whose menu is used doesn't count
    // as chosen, so the user is asked for two.
    table->handleRowMenuChoice(0, QStringLiteral("Merge_request"));
    test::settle();
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Choose_two_ids"));

    checkRows(table, {2, 0});
    EXPECT_EQ(holder.checkedIds(), (std::vector<std::string>{"p3", "p1"}));
    EXPECT_EQ(holder.checkedCodes(), (std::vector<std::string>{"C-3", "C-1"}));
    // Row 1 is not one of the ticked rows. The merge works on p3 and p1 whichever row's menu
    // starts it, as the request body further down shows.
    table->handleRowMenuChoice(1, QStringLiteral("Merge_request"));
    test::settle();
    auto* choice = test::shownTopLevel<CustomSmallPopUp>("patientMergeChoice");
    ASSERT_NE(choice, nullptr);
    auto* okay = choice->findChild<AppSolidButton*>(QStringLiteral("popupConfirm"));
    ASSERT_NE(okay, nullptr);
    EXPECT_TRUE(okay->isButtonDisabled());
    // press() returns a task, and waitFor runs it to its end. The check that the popup is still
    // visible therefore comes after the refusal and not ahead of it.
    QCoro::waitFor(okay->press());  // refused without a mark
    test::settle();
    EXPECT_TRUE(choice->isVisible());

    const auto marks = choice->findChildren<AppIconButton*>(QStringLiteral("mergeMark"));
    ASSERT_EQ(marks.size(), 2);
    // The marks follow the order of ticking, p3 and then p1, so the second one makes p1 the
    // primary patient and leaves p3 as the secondary.
    QTest::mouseClick(marks[1], Qt::LeftButton);
    EXPECT_EQ(marks[1]->codePoint(), Glyph::radioChecked);
    EXPECT_EQ(marks[0]->codePoint(), Glyph::radioBlank);
    EXPECT_FALSE(okay->isButtonDisabled());
    QTest::mouseClick(okay, Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("POST", "/main/patient-merge-request/").empty(); }, 5000));
    EXPECT_EQ(parseJsonOrThrow(stub->requestsTo("POST", "/main/patient-merge-request/")[0].body),
              Json::parse(R"({"primaryPatientId":"p1","secondaryPatientId":"p3"})"));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // The success of the merge alone doesn't clear the mark; the reload below does.
    EXPECT_EQ(holder.markedId(), "p1");

    // A reload replaces the grid: nothing is checked or marked any more.
    holder.reload();
    test::settle();
    AppTable* fresh = list->dataTable()->table();
    // Only the addresses are compared. The old grid must not be used from here on, while the
    // controller belongs to the data table and stays the same across reloads.
    EXPECT_NE(fresh, table);
    loaded(fresh, 2);
    EXPECT_TRUE(holder.checkedIds().empty());
    EXPECT_TRUE(holder.markedId().empty());
    EXPECT_TRUE(fresh->holder().checkedRows().empty());
}

TEST_F(PatientSearchTest, TheDeletePopupSendsTheTypedReason) {
    stub->on("DELETE", "/main/patient/p2", StubReply::json("{}"));
    test::RecordingPopupPort popups;
    PatientSearch* list = openList();
    list->dataTable()->table()->handleRowMenuChoice(1, QStringLiteral("Delete"));
    test::settle();
    auto* popup = test::shownTopLevel<CustomBigPopUp>("patientReasonPopUp");
    ASSERT_NE(popup, nullptr);
    auto* field = popup->findChild<QWidget*>(QStringLiteral("patientReasonField"));
    // The named widget is a wrapper; the typing has to go to the line edit inside it.
    ASSERT_NE(field, nullptr);
    auto* input = field->findChild<QLineEdit*>();
    ASSERT_NE(input, nullptr);
    QTest::keyClicks(input, "twice");
    QTest::mouseClick(popup->findChild<AppSolidButton*>(QStringLiteral("popupConfirm")), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("DELETE", "/main/patient/p2").empty(); }, 5000));
    EXPECT_EQ(parseJsonOrThrow(stub->requestsTo("DELETE", "/main/patient/p2")[0].body), Json::parse(R"({"reason":"twice"})"));
    // Passes the list and not a grid, because the reload after the delete replaces the grid during
    // the wait.
    loaded(list, 2);  // reloaded after the success
    // The reload leaves the typed reason in its text object.
    EXPECT_EQ(list->dataTable()->reasonText()->text(), QStringLiteral("twice"));
}

TEST_F(PatientSearchTest, TheRegistrationButtonsOpenTheQuickDrawerAndTheRegistrationTab) {
    test::RecordingTabPort tabs;
    PatientSearch* list = openList();
    QTest::mouseClick(list->fullButton(), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened[0].path, "/register-patient");
    EXPECT_EQ(tabs.opened[0].title, translate("Register_patient").toStdString());
    QTest::mouseClick(list->quickButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([] { return test::shownTopLevel<QWidget>("quickRegistrationDrawer") != nullptr; }, 3000));
    auto* drawer = test::shownTopLevel<ModalSurface>("quickRegistrationDrawer");
    // Opened from the list, this drawer may be dismissed by its barrier; opened from the patient
    // list drawer it may not.
    EXPECT_TRUE(drawer->barrierDismissible());
    // Closed by the test itself, so that no modal surface is still open at teardown.
    drawer->leave();
    test::settle();
}

TEST_F(PatientSearchTest, APictureOfTheList) {
    // Comes before the list is built, so that its texts are already in place when the widgets ask
    // for them.
    test::usePictureTexts();
    std::string rows;
    const char* names[][2] = {{"Сараа", "Дорж"}, {"Болд", "Бат"}, {"Номин", "Ганбаатар"}, {"Тэмүүлэн", "Сүх"},
                              {"Анужин", "Энхтайван"}, {"Мөнх-Эрдэнэ", "Баяр"}, {"Ариунаа", "Очир"}};
    // Builds seven patients as raw JSON, with a comma before each but the first. Row 1 is an
    // emergency, row 3 is unverified, row 5 is inactive, and the ages run from 24 to 66 in steps
    // of 7. The number n is pasted in as a single digit, for example 2025-06-03T09:13:00 for the
    // third row, so the loop can't go past nine rows without other date strings.
    for (int i = 0; i < 7; ++i) {
        const std::string n = std::to_string(i + 1);
        if (i) rows += ',';
        rows += R"({"id":"p)" + n + R"(","code":"P00)" + n + R"(","nationalityId":"УБ990101)" + n + n +
                R"(","isEmergency":)" + (i == 1 ? "true" : "false") + R"(,"verified":)" + (i == 3 ? "false" : "true") +
                R"(,"status":")" + (i == 5 ? "INACTIVE" : "ACTIVE") + R"(","gender":")" + (i % 2 ? "MALE" : "FEMALE") +
                R"(","age":)" + std::to_string(24 + 7 * i) + R"(,"phone":"9911223)" + n +
                R"(","dateCreated":"2025-06-0)" + n + R"(T09:1)" + n + R"(:00","name":[{"firstName":")" + names[i][0] +
                R"(","lastName":")" + names[i][1] + R"("}]})";
    }
    // Takes the place of the three-patient reply from SetUp, and so must come before openList
    // sends the search.
    stub->on("POST", kSearch, StubReply::json(R"({"data":[)" + rows + R"(],"totalCount":7,"totalPage":1})"));
    window_->resize(1500, 900);
    PatientSearch* list = openList();
    EXPECT_EQ(list->dataTable()->table()->model().rowCount(), 7);
    // The picture is written only when the variable names a directory. Without it the test still
    // builds the list and checks its seven rows.
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) window_->grab().save(dir + QStringLiteral("/patient-list.png"));
}

// ---- The list as the screen of its route, with the frame's refresh marks.

class PatientSearchRouteTest : public test::ServerFixture {
protected:
    // The token, the user and the stubbed reply are set before the window is mounted, so they are
    // there for whatever it reads or requests while being built.
    void SetUp() override {
        ServerFixture::SetUp();
        prefs().setToken("token-1");
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
        stub->on("POST", kSearch, StubReply::json(kPatients));
        mounted_ = std::make_unique<test::MountedWindow>();
    }
    void TearDown() override {
        mounted_.reset();
        ServerFixture::TearDown();
    }
    AppProvider& app() { return mounted_->app(); }
    // Gives the exact number of searches, which the test compares with ==, so that one too many
    // fails as well as one too few.
    std::size_t searches() const { return stub->requestsTo("POST", kSearch).size(); }

    std::unique_ptr<test::MountedWindow> mounted_;
};

TEST_F(PatientSearchRouteTest, ARefreshOfItsOwnTabReloadsOnceAndOfAnotherTabNotAtAll) {
    // Exists before the page is opened, so the page's delay runs on this clock, and the test moves
    // it by hand with advance().
    ManualTimers timers;
    app().router().go(QStringLiteral("/search_profile"));
    test::settle();
    auto* list = qobject_cast<PatientSearch*>(mounted_->currentPage());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(his::test::waitFor([&] { return searches() == 1; }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();

    app().setRefreshPath(QStringLiteral("/emr-home"));
    test::settle();
    // Well past the 100 ms that a refresh waits, so a key still at 0 means that no reload was
    // planned, not that it is merely late.
    timers.advance(std::chrono::milliseconds(500));
    test::settle();
    EXPECT_EQ(list->dataTable()->controller().refreshKey(), 0);

    AppTable* before = list->dataTable()->table();
    // Ticks a row so that the end of the test can show the reload dropping it.
    before->holder().onChangeCheckedRow(before->holder().rows()[0]);
    ASSERT_EQ(list->dataTable()->controller().checkedIds().size(), 1u);
    app().setRefreshPath(QStringLiteral("/search_profile"));
    test::settle();
    // The tab takes its own mark away at once, before the delay has run out and the reload has
    // begun.
    EXPECT_FALSE(app().refreshPaths().contains(QStringLiteral("/search_profile")));
    EXPECT_TRUE(app().refreshPaths().contains(QStringLiteral("/emr-home")));  // another tab's mark stays
    // Pins the delay to exactly 100 ms: after 99 the key is still 0, and one more makes it 1.
    timers.advance(std::chrono::milliseconds(99));
    EXPECT_EQ(list->dataTable()->controller().refreshKey(), 0);
    timers.advance(std::chrono::milliseconds(1));
    test::settle();
    EXPECT_EQ(list->dataTable()->controller().refreshKey(), 1);
    ASSERT_TRUE(his::test::waitFor([&] { return searches() == 2; }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // Gives a second, unwanted reload time to show itself; the count must remain 2.
    timers.advance(std::chrono::milliseconds(500));
    test::settle();
    EXPECT_EQ(searches(), 2u);
    EXPECT_TRUE(list->dataTable()->controller().checkedIds().empty());
    EXPECT_TRUE(list->dataTable()->table()->holder().checkedRows().empty());
}

// ---- The drawer, opened by the patient field.

class PatientListDrawerTest : public PatientSearchTest {
protected:
    // The window takes ownership of the field and disposes of the one it held before, so an
    // earlier field must not be used after a second call. The callback captures the fixture, which
    // outlives the window.
    AppPatientField* makeField(bool withCallback) {
        AppPatientField::Options options;
        if (withCallback) options.onChanged = [this](const Patient& p) { chosen.push_back(p); };
        auto* field = new AppPatientField(std::move(options));
        window_->setCentralWidget(field);
        test::settle();
        return field;
    }
    // Returns null when no drawer appeared. Every opening sends one more search, and `opened`
    // keeps the running total that `loaded` expects: the third opening waits for the third search.
    PatientListDrawer* openDrawer(AppPatientField* field) {
        QTest::mouseClick(field->listButton(), Qt::LeftButton);
        test::settle();
        auto* drawer = test::shownTopLevel<PatientListDrawer>("patientListDrawer");
        if (drawer) loaded(drawer->table(), ++opened);
        return drawer;
    }
    void press(AppSolidButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        test::settle();
    }

    std::vector<Patient> chosen;
    std::size_t opened = 0;
};

TEST_F(PatientListDrawerTest, TheDrawerListsActivePatientsByCodeAndApplyFollowsItsRules) {
    // No callback, nothing ticked: the chosen patients are emptied.
    providers_->app().setPatients({Patient()});
    AppPatientField* plain = makeField(false);
    PatientListDrawer* drawer = openDrawer(plain);
    ASSERT_NE(drawer, nullptr);
    // The surface covers more than the visible panel, so the panel is measured through drawer().
    // The product is cut to a whole number, not rounded.
    EXPECT_EQ(drawer->drawer()->width(), int(window_->width() * PatientListDrawer::kWidthFactor));
    EXPECT_TRUE(drawer->barrierDismissible());
    const Json body = lastSearch();
    EXPECT_EQ(body["filter"], Json::parse(R"([[{"key":"status","operation":"EQ","value":"ACTIVE","obj":null}]])"));
    EXPECT_EQ(body["sort"], Json::parse(R"([{"ascending":false,"name":"code"}])"));
    EXPECT_EQ(body["range"], Json::parse(R"({"count":20,"page":0})"));
    AppTableModel& model = drawer->table()->model();
    EXPECT_EQ(model.index(0, sectionOf(model, "nationalityId")).data().toString(), QString::fromUtf8("У********8"));
    EXPECT_TRUE(drawer->table()->rowMenuItems(0).size() == 1u);  // "Update" alone, no history
    press(drawer->applyButton());
    EXPECT_TRUE(providers_->app().patients().empty());

    // No callback, two ticked: both become the chosen patients.
    drawer = openDrawer(plain);
    checkRows(drawer->table(), {1, 2});
    press(drawer->applyButton());
    ASSERT_EQ(providers_->app().patients().size(), 2u);
    EXPECT_EQ(providers_->app().patients()[0].id, "p2");

    // A callback and three ticked: only the first goes to it.
    AppPatientField* called = makeField(true);
    drawer = openDrawer(called);
    // Row 2 is ticked first, so p3 goes to the callback: the order of ticking decides, not the
    // order of the rows. The application keeps its two patients from the step before.
    checkRows(drawer->table(), {2, 0, 1});
    press(drawer->applyButton());
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].id, "p3");
    EXPECT_EQ(providers_->app().patients().size(), 2u);

    // A callback and nothing ticked: the empty list goes to the application, not to the callback.
    drawer = openDrawer(called);
    press(drawer->applyButton());
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_TRUE(providers_->app().patients().empty());

    // "Close" changes nothing.
    providers_->app().setPatients({Patient()});
    drawer = openDrawer(called);
    checkRows(drawer->table(), {0});
    QTest::mouseClick(drawer->closeButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_EQ(providers_->app().patients().size(), 1u);
}

TEST_F(PatientListDrawerTest, TheRegistrationRoadsCloseTheDrawerFirst) {
    test::RecordingTabPort tabs;
    AppPatientField* called = makeField(true);
    PatientListDrawer* drawer = openDrawer(called);
    press(drawer->fullButton());
    // The tab is opened only after the drawer has closed, which may take longer than the settling
    // in press().
    ASSERT_TRUE(his::test::waitFor([&] { return !tabs.opened.empty(); }, 3000));
    EXPECT_EQ(tabs.opened[0].path, "/register-patient?setToAppProvider=true");
    // The request to hand the new patient to the application travels twice, in the path's query
    // and in the extra data.
    EXPECT_TRUE(tabs.opened[0].extra == std::optional<Json>(Json::parse(R"({"setToAppProvider":true})")));
    EXPECT_EQ(test::shownTopLevel<PatientListDrawer>("patientListDrawer"), nullptr);

    // A quick registration closed without a patient hands on nothing.
    drawer = openDrawer(called);
    press(drawer->quickButton());
    ASSERT_TRUE(his::test::waitFor([] { return test::shownTopLevel<ModalSurface>("quickRegistrationDrawer") != nullptr; }, 3000));
    EXPECT_EQ(test::shownTopLevel<PatientListDrawer>("patientListDrawer"), nullptr);
    auto* quick = test::shownTopLevel<ModalSurface>("quickRegistrationDrawer");
    // Unlike the one opened from the list, this drawer can't be dismissed by its barrier, so the
    // test has to close it through leave().
    EXPECT_FALSE(quick->barrierDismissible());
    quick->leave();
    test::settle();
    EXPECT_TRUE(chosen.empty());
}

} // namespace
} // namespace his
