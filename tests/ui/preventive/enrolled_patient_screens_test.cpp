// The enrolled preventive patients and a preventive episode on the stub: the list's searches,
// paging and header search, its row colours and tabs, the hand-over into the enrolment dialog and
// the refresh; the episode's loads, cards, tables and record table, and the conclusion forms'
// pictures, which stay with their episode.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/router.h"
#include "core/app/tab_controller.h"
#include "core/app/table/table_meta.h"
#include "core/emr/record_contexts.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/scripted_file_picker.h"
#include "support/routed_screen_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/context_scope.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/nursing/nursing_widgets.h"
#include "ui/preventive/enrolled_patient_list_screen.h"
#include "ui/preventive/episode_details_screen.h"

namespace enrolled_patient_screens_test {

using his::Json;
using his::test::StubReply;

// The list's route. Refresh marks use the same path, so a mark set under it is meant for this
// screen.
constexpr const char* kListPath = "/enrolled-patients";
constexpr const char* kSearch = "/main/careplan/search";
// One row for each colour case: completed, active, a status without a colour, and no status at
// all. Only c1 has a patient, which the tab title needs. At 15 rows a page, 31 plans make three
// pages, so page 2 is the last.
constexpr const char* kPage = R"({"data":[
    {"id":"c1","voided":false,"status":"COMPLETED","patient":{"id":"p1","lastName":"Дорж","firstName":"Бат"}},
    {"id":"c2","voided":false,"status":"ACTIVE"},
    {"id":"c3","voided":false,"status":"DRAFT"},
    {"id":"c4","voided":false}],"totalCount":31})";
// The episode names its visits by id only, and their statuses come from the visit search below. It
// has a service number but emd is false, so the number must stay off the cards.
constexpr const char* kEpisode = R"({"id":"e1","voided":false,"episodeType":"CHRONIC_MANAGEMENT","emd":false,
    "serviceNumber":"EMD-1","plannedStartDate":"2026-03-01T09:00:00","plannedEndDate":"2026-04-01T09:00:00",
    "patient":{"id":"p1","firstName":"Бат","lastName":"Дорж"},"visits":[{"id":"v1"},{"id":"v2"}],
    "episodeStatuses":[{"id":"s1","voided":false,"status":"ACTIVE","practitionerId":"pr-1","episodeId":"e1"}]})";
constexpr const char* kVisits = R"({"data":[{"id":"v1","voided":false,"status":"COMPLETE"},
    {"id":"v2","voided":false,"status":"SCHEDULED"}],"totalCount":2})";

// Fills just the fields these tests need to tell the patients apart; the same name serves as first
// and as full name.
his::Patient patient(const char* id, const char* name) {
    his::Patient p;
    p.id = id;
    p.firstName = name;
    p.fullNAME = name;
    return p;
}

// A small picture file's bytes.
QByteArray png() {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Starts each test on the list's route with the list's search already answered. Dialogs go to a
// recording port and messages to a recording notifier, so tests can check what was opened and
// said.
class EnrolledPatientScreensTest : public his::test::RoutedScreenFixture {
protected:
    his::test::RecordingNotifier notes;
    his::test::ScriptedDialogPort dialogs;

    void SetUp() override {
        RoutedScreenFixture::SetUp();
        // The reply is registered after the base class has set up the stub and before the route
        // opens, so the first search already finds its answer.
        stub->on("POST", kSearch, StubReply::json(kPage));
        openAt(QString::fromLatin1(kListPath));
    }
    // Shows the list and returns once the four rows of kPage are in the table. It uses EXPECT
    // because an ASSERT returns without a value and cannot stand in a function that returns one.
    his::EnrolledPatientListScreen* showList() {
        auto* screen = new his::EnrolledPatientListScreen(window_.get());
        window_->setCentralWidget(screen);
        EXPECT_TRUE(his::test::waitFor([&] { return screen->table()->model().rowCount() == 4; }, 5000));
        his::test::settle();
        return screen;
    }
    // The bodies of the list's searches in the order they were sent: front() is the one made on
    // opening, back() the latest.
    std::vector<Json> searches() {
        std::vector<Json> out;
        for (const auto& request : stub->requestsTo("POST", kSearch)) out.push_back(Json::parse(request.body));
        return out;
    }
    // Waits until the episode has loaded, so the caller must register the reply for that id first.
    // The parent owns the screen.
    his::EpisodeDetailsScreen* showEpisode(const char* id, QWidget* parent) {
        auto* screen = new his::EpisodeDetailsScreen(QString::fromLatin1(id), parent);
        EXPECT_TRUE(his::test::waitFor([&] { return screen->provider().episode().has_value(); }, 5000));
        his::test::settle();
        return screen;
    }
};

TEST_F(EnrolledPatientScreensTest, TheListSearchesPreventivePlansPagesAndSearchesFromItsHeader) {
    his::EnrolledPatientListScreen* screen = showList();
    ASSERT_FALSE(searches().empty());
    const Json first = searches().front();
    // The defaults on opening: the first page, counted from 0, with 15 rows and the newest plans
    // first.
    EXPECT_EQ(first["range"], Json::parse(R"({"count":15,"page":0})"));
    EXPECT_EQ(first["sort"], Json::parse(R"([{"ascending":false,"name":"dateCreated"}])"));
    EXPECT_EQ(first["filter"][0][0]["key"], "episodeType");
    EXPECT_EQ(first["filter"][0][0]["value"], "PREVENTIVE");

    const his::AppTableModel& m = screen->table()->model();
    ASSERT_EQ(m.columnCount(), 14);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), his::translate("Date_created"));
    EXPECT_EQ(m.headerData(13, Qt::Horizontal, Qt::DisplayRole).toString(), his::translate("Status"));
    EXPECT_EQ(screen->meta()->page, 0);
    EXPECT_EQ(screen->meta()->totalCount, 31);

    // Pages count from 0 here as well, so 2 asks for the third and last page of the 31 plans.
    screen->meta()->onChangePage(2);
    ASSERT_TRUE(his::test::waitFor([&] { return searches().size() >= 2; }, 3000));
    EXPECT_EQ(searches().back()["range"], Json::parse(R"({"count":15,"page":2})"));
    his::test::settle();

    // A filter typed into a column header. The column's key "servicePackage/name" is split into
    // the object and its field, and "li" wraps the typed text in percent signs.
    screen->table()->holder().onChangeFilter("servicePackage/name", QStringLiteral("үзлэг"), "li", std::nullopt,
                                             std::nullopt);
    ASSERT_TRUE(his::test::waitFor([&] { return searches().size() >= 3; }, 3000));
    const Json searched = searches().back();
    // A new filter goes back to the first page. Staying on page 2 could show nothing when the
    // filtered list is shorter.
    EXPECT_EQ(searched["range"], Json::parse(R"({"count":15,"page":0})"));
    bool termSent = false;
    // The term is looked for among all the filters, because it is sent along with the list's own,
    // such as the episode type.
    for (const Json& term : searched["filter"][0])
        if (term["key"] == "name" && term["obj"] == "servicePackage" && term["value"] == "%үзлэг%") termSent = true;
    EXPECT_TRUE(termSent) << searched.dump();
    EXPECT_EQ(screen->provider().page(), 0);
}

// The program page has nothing to make a program with yet: it says so in the interface's language.
TEST_F(EnrolledPatientScreensTest, TheCreateProgramPageSaysItIsNotAvailableYet) {
    // Checked in both languages, because the text must follow the interface and not be fixed in
    // the page.
    for (const char* language : {"en", "mn"}) {
        SCOPED_TRACE(language);
        his::Translator::instance().setLanguage(QString::fromLatin1(language));
        his::CreateAppointmentPackageScreen page;
        page.resize(1000, 700);
        page.show();
        his::test::settle();
        auto* empty = page.findChild<his::AppNotfound*>(QStringLiteral("createProgramEmpty"));
        ASSERT_TRUE(empty);
        EXPECT_TRUE(empty->isVisible());
        EXPECT_EQ(empty->title(), his::translate("Not_available"));
        // The English text is compared with a literal and the Mongolian one with its own table.
        // Comparing with translate() alone would also pass if both sides fell back to the same
        // wrong text.
        EXPECT_EQ(empty->title(), QString::fromLatin1(language) == QLatin1String("en") ? QStringLiteral("Not available yet")
                                                                                         : his::Translator::instance().table(QStringLiteral("mn")).value(QStringLiteral("Not_available")));
    }
    // The translator is shared by the whole process, so the language is put back for the tests
    // that follow.
    his::Translator::instance().setLanguage(QStringLiteral("en"));
}

TEST_F(EnrolledPatientScreensTest, RowsAreColouredByStatusAndADoubleClickOpensThePlansTab) {
    his::TabController tabs;
    // Made active before the list is shown, so that a tab opened by a double click lands in this
    // controller.
    tabs.makeActive();
    his::EnrolledPatientListScreen* screen = showList();
    const auto& meta = *screen->meta();
    ASSERT_TRUE(meta.conditions);
    // Works out a row's colour from the same conditions and columns the table was given. An empty
    // result means the row keeps its normal background.
    const auto colourOf = [&](int row) {
        return his::rowConditionColor(*meta.conditions, screen->table()->model().rowAt(row), meta.columns);
    };
    // The row is tinted with the status colour at an alpha of 30: 0xFF4CAF50 loses its full alpha
    // and becomes 0x1E4CAF50.
    EXPECT_EQ(colourOf(0), std::optional<his::Argb>((30u << 24) | (0xFF4CAF50u & 0xFFFFFFu)));
    EXPECT_EQ(colourOf(1), std::optional<his::Argb>((30u << 24) | (0xFF2196F3u & 0xFFFFFFu)));
    EXPECT_FALSE(colourOf(2));
    EXPECT_FALSE(colourOf(3));

    const auto menu = screen->table()->rowMenuItems(0);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].label, his::translate("View"));
    // "View" in the row menu opens no tab; the double click below does.
    screen->table()->handleRowMenuChoice(0, menu[0].value);
    his::test::settle();
    EXPECT_TRUE(tabs.tabs().empty());

    meta.onDoubleTap(screen->table()->model().rowAt(0));
    ASSERT_EQ(tabs.tabs().size(), 1u);
    // The title shortens the last name to its initial: "Дорж" and "Бат" become "Д. Бат".
    EXPECT_EQ(tabs.tabs()[0].title, "CarePlan Д. Бат");
    EXPECT_EQ(tabs.tabs()[0].path, "/care-plan-details?id=c1");
    // The tab takes the status colour at full strength, unlike the faint tint of the row.
    EXPECT_EQ(tabs.tabs()[0].bgColor, std::optional<std::uint32_t>(0xFF4CAF50u));
    meta.onDoubleTap(screen->table()->model().rowAt(3));
    ASSERT_EQ(tabs.tabs().size(), 2u);
    // Row 3 has no status and so no colour, but its tab still opens.
    EXPECT_FALSE(tabs.tabs()[1].bgColor);
}

TEST_F(EnrolledPatientScreensTest, TwoPatientsHandedOverOpenOneEnrolmentAndASavedOneReloads) {
    showList();
    // The starting count is taken after the list has loaded, so later comparisons see only the
    // reloads.
    const std::size_t before = searches().size();
    // The dialog port answers with this as soon as the dialog opens, so it has to be set before
    // the patients are handed over. True stands for a saved enrolment.
    dialogs.results["PreventiveEnrollPatientDialog"] = Json(true);
    app().setPatients({patient("p12", "Bold"), patient("p13", "Saraa")});
    ASSERT_TRUE(his::test::waitFor([&] { return !dialogs.opened.empty(); }, 3000));
    his::test::settle();
    ASSERT_EQ(dialogs.opened.size(), 1u);
    const Json& handed = dialogs.opened[0].arguments["patients"];
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0]["id"], "p12");
    EXPECT_EQ(handed[1]["id"], "p13");
    // Taking the patients over empties the shared list. If they stayed there, the same dialog
    // could open again.
    EXPECT_TRUE(app().patients().empty());
    EXPECT_TRUE(his::test::waitFor([&] { return searches().size() == before + 1; }, 3000));

    // Closed without a save: nothing reloads.
    dialogs.results.erase("PreventiveEnrollPatientDialog");
    // With no scripted result the dialog ends without a save, so the number of searches must stay
    // where it was.
    app().setPatients({patient("p14", "Tuya")});
    ASSERT_TRUE(his::test::waitFor([&] { return dialogs.opened.size() == 2; }, 3000));
    his::test::settle();
    // There is no event to wait for when nothing should happen, so the test gives a late reload
    // some time to show itself.
    QTest::qWait(100);
    EXPECT_EQ(searches().size(), before + 1);
}

// The screen stays alive when another tab is current, but it must not act then: a dialog would
// open over a different screen. The work is kept and done on the way back.
TEST_F(EnrolledPatientScreensTest, AHandOverOrRefreshWhileAnotherTabIsCurrentWaits) {
    showList();
    const std::size_t before = searches().size();
    app().router().go(QStringLiteral("/emergency-triage-queue"));
    his::test::settle();
    app().setPatients({patient("p12", "Bold")});
    app().setRefreshPath(QString::fromLatin1(kListPath));
    // A mark for a different screen, set to prove that the list leaves it alone.
    app().setRefreshPath(QStringLiteral("/care-plan-details"));
    his::test::settle();
    QTest::qWait(100);
    EXPECT_TRUE(dialogs.opened.empty());
    // The patient is still waiting in the shared list: an idle tab neither takes it nor loses it.
    EXPECT_EQ(app().patients().size(), 1u);
    EXPECT_EQ(searches().size(), before);

    app().router().go(QString::fromLatin1(kListPath));
    // Coming back settles both at once: the mark causes one reload and the waiting patient opens
    // the dialog.
    ASSERT_TRUE(his::test::waitFor([&] { return searches().size() == before + 1 && !dialogs.opened.empty(); }, 3000));
    his::test::settle();
    // Only this tab's mark is taken.
    EXPECT_FALSE(app().refreshPaths().contains(QString::fromLatin1(kListPath)));
    EXPECT_TRUE(app().refreshPaths().contains(QStringLiteral("/care-plan-details")));
    EXPECT_TRUE(app().patients().empty());
}

TEST_F(EnrolledPatientScreensTest, TheEpisodeShowsItsCardsTablesAndRecordTable) {
    // Both replies are registered before the screen is made, because it loads the episode and then
    // searches that episode's visits.
    stub->on("GET", "/main/episode/e1", StubReply::json(kEpisode));
    stub->on("POST", "/main/visit/search", StubReply::json(kVisits));
    his::EpisodeDetailsScreen* screen = showEpisode("e1", window_.get());
    window_->setCentralWidget(screen);
    his::test::settle();
    const auto visitSearch = stub->requestsTo("POST", "/main/visit/search");
    ASSERT_EQ(visitSearch.size(), 1u);
    // The ids of all the visits go out in a single term with an array as its value, so two visits
    // cost one request.
    EXPECT_EQ(Json::parse(visitSearch[0].body)["filter"][0][0],
              Json::parse(R"({"key":"id","operation":"EQ","value":["v1","v2"],"obj":"visit"})"));

    QStringList labels, values;
    // Labels and values are collected side by side, so the same index in both lists is the same
    // card.
    for (auto* card : screen->infoRow()->findChildren<his::NursingHeaderInfoCard*>()) {
        labels << card->labelText();
        values << card->valueText();
    }
    // There is no card for the service number although the episode has one: it is shown for
    // insured episodes, and emd is false here.
    EXPECT_EQ(labels, (QStringList{his::translate("Practitioner"), his::translate("Type"),
                                   his::translate("Planned_start_date"), his::translate("Planned_end_date")}));
    EXPECT_EQ(values[1], his::translate("Chronic_management"));
    EXPECT_EQ(values[2], QStringLiteral("2026.03.01"));

    EXPECT_EQ(screen->visitTable()->table()->model().rowCount(), 2);
    EXPECT_EQ(screen->visitTable()->meta()->itemCount, 2);
    EXPECT_EQ(screen->statusTable()->model().rowCount(), 1);
    QStringList menu;
    for (const auto& item : screen->visitTable()->table()->rowMenuItems(0)) menu << item.label;
    EXPECT_EQ(menu, (QStringList{his::translate("Note"), his::translate("View"), his::translate("Not_to_see_doctor"),
                                 his::translate("Cancel"), his::translate("See_doctor")}));

    ASSERT_NE(screen->recordTable(), nullptr);
    // The record table gets its settings from a context placed around it, not from arguments, so
    // the test looks them up from the table itself.
    const his::OrderTableContext* context = his::findContext<his::OrderTableContext>(screen->recordTable());
    ASSERT_NE(context, nullptr);
    // The first visit serves as the current one, while visitIds carries them all, so the table can
    // cover the whole episode.
    EXPECT_EQ(context->visitId, "v1");
    EXPECT_EQ(context->patientId, "p1");
    EXPECT_TRUE(context->readOnly);
    EXPECT_EQ(context->type, "OUTPATIENT");
    EXPECT_EQ(context->visitIds, (std::vector<std::string>{"v1", "v2"}));
}

TEST_F(EnrolledPatientScreensTest, TheVisitMenuOpensTheFormsAndTheDiscardReasonAndSendsNothing) {
    stub->on("GET", "/main/episode/e1", StubReply::json(kEpisode));
    stub->on("POST", "/main/visit/search", StubReply::json(kVisits));
    his::EpisodeDetailsScreen* screen = showEpisode("e1", window_.get());
    window_->setCentralWidget(screen);
    his::test::settle();
    his::AppTable* visits = screen->visitTable()->table();
    // Picks an entry of the first row's menu by its translated label and lets the events run. A
    // label that is not in the menu does nothing, so the checks after each call have to show its
    // effect.
    const auto choose = [&](const char* label) {
        for (const auto& item : visits->rowMenuItems(0))
            if (item.label == his::translate(label)) visits->handleRowMenuChoice(0, item.value);
        his::test::settle();
    };
    // The screen's own loads end first: only what the menu sends may count.
    EXPECT_TRUE(waitForReplies());
    his::test::settle();
    // The menu's entries are measured against this count at the end. A load still under way would
    // raise it and look like a request from the menu.
    const std::size_t requests = stub->requestCount();
    choose("Note");
    choose("View");
    // "Note" and "View" must not bring up the doctor's form.
    EXPECT_EQ(his::test::shownTopLevel<his::ModalSurface>(QStringLiteral("seeDoctorDialog")), nullptr);

    choose("Cancel");
    auto* reason = his::test::shownTopLevel<his::ModalSurface>(QStringLiteral("noteInputDialog"));
    ASSERT_NE(reason, nullptr);
    auto* title = reason->findChild<QLabel*>(QStringLiteral("dialogTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), his::translate("Discard_reason"));
    // The dialog is left without a reason, and the visit must not be changed on the server.
    reason->leave();
    his::test::settle();

    choose("See_doctor");
    auto* seeDoctor = his::test::shownTopLevel<his::ModalSurface>(QStringLiteral("seeDoctorDialog"));
    ASSERT_NE(seeDoctor, nullptr);
    // The choice is made on the provider while the form is open. The dropdown has to follow it,
    // which shows that the form listens to the provider.
    screen->provider().onChangeSelectedTypeOfConclusion(QStringLiteral("1"));
    auto* type = seeDoctor->findChild<his::AppDropdown*>(QStringLiteral("conclusionType"));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->shownText(), QStringLiteral("Дотоод эрхтнүүдийн тогтолцоог илрүүлэх 1"));
    seeDoctor->leave();
    his::test::settle();

    choose("Not_to_see_doctor");
    auto* notToSee = his::test::shownTopLevel<his::ModalSurface>(QStringLiteral("notToSeeDoctorDialog"));
    ASSERT_NE(notToSee, nullptr);
    const auto fields = notToSee->findChildren<his::AppFormField*>();
    ASSERT_EQ(fields.size(), 5);
    EXPECT_EQ(fields[0]->text(), his::translate("Type_of_conclusion"));
    notToSee->leave();
    his::test::settle();
    // Covers the whole walk through the menu: none of its entries sent a request.
    EXPECT_EQ(stub->requestCount(), requests);
}

TEST_F(EnrolledPatientScreensTest, AnInsuredEpisodeShowsItsNumberAndOneWithoutVisitsNoRecordTable) {
    // An insured episode with its type and dates left out and no visits. It checks the number's
    // card, how missing values are shown, and the screen without a record table.
    stub->on("GET", "/main/episode/e2",
             StubReply::json(R"({"id":"e2","voided":false,"emd":true,"serviceNumber":"EMD-7",)"
                             R"("patient":{"id":"p1","firstName":"Бат"},"visits":[]})"));
    stub->on("POST", "/main/visit/search", StubReply::json(R"({"data":[],"totalCount":0})"));
    his::EpisodeDetailsScreen* screen = showEpisode("e2", window_.get());
    window_->setCentralWidget(screen);
    his::test::settle();
    QStringList labels, values;
    for (auto* card : screen->infoRow()->findChildren<his::NursingHeaderInfoCard*>()) {
        labels << card->labelText();
        values << card->valueText();
    }
    // The four usual cards plus the service number, which comes second, right after the
    // practitioner.
    ASSERT_EQ(labels.size(), 5);
    EXPECT_EQ(labels[1], his::translate("Emd_service_number"));
    EXPECT_EQ(values[1], QStringLiteral("EMD-7"));
    // A missing value leaves its card in place with an empty text instead of removing the card, so
    // the positions of the others hold.
    EXPECT_EQ(values[2], QString());
    EXPECT_EQ(screen->visitTable()->table()->model().rowCount(), 0);
    // The table has no rows, yet the item count expected here is 1, not 0.
    EXPECT_EQ(screen->visitTable()->meta()->itemCount, 1);
    // Without a visit there is nothing to give the record table as its current visit, so the table
    // is not made.
    EXPECT_EQ(screen->recordTable(), nullptr);
}

TEST_F(EnrolledPatientScreensTest, APicturePickedInOneEpisodeDoesNotShowInAnother) {
    stub->on("GET", "/main/episode/e1", StubReply::json(kEpisode));
    stub->on("POST", "/main/visit/search", StubReply::json(kVisits));
    his::EpisodeDetailsScreen* first = showEpisode("e1", window_.get());
    window_->setCentralWidget(first);
    // Made directly, not through showEpisode: no reply is registered for e3, and that helper would
    // wait for an episode that never loads. Its provider is all this test needs.
    auto* other = new his::EpisodeDetailsScreen(QStringLiteral("e3"), window_.get());
    his::test::settle();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("scan.png"));
    const QString text = folder.filePath(QStringLiteral("notes.txt"));
    {
        // Both files close at the end of this block, which writes out their buffered bytes before
        // the picker reads them.
        QFile out(picture);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(png());
        QFile notesFile(text);
        ASSERT_TRUE(notesFile.open(QIODevice::WriteOnly));
        notesFile.write("not a picture");
    }
    his::test::ScopedFilePicker picker;
    // The picks are handed out in this order, one per click: first the text file, which has to be
    // refused, then the picture.
    picker->picks.push_back({{his::pickedFileAt(text)}, {}});
    picker->picks.push_back({{his::pickedFileAt(picture)}, {}});

    // A QPointer turns null if the dialog is deleted, so the check after saving can still look at
    // it whether it was destroyed or only hidden.
    QPointer<his::ModalSurface> dialog = his::makeSeeDoctorDialog(window_.get(), first->provider());
    (void)his::showModal(dialog);
    his::test::settle();
    auto* area = dialog->findChild<his::ConclusionImageArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->preview()->isVisible());
    QTest::mouseClick(area->pickBox(), Qt::LeftButton);
    his::test::settle();
    // The refused file leaves the provider without a picture, and the user is told why.
    EXPECT_FALSE(first->provider().image()) << "a text file is no picture";
    ASSERT_FALSE(notes.entries.empty());
    EXPECT_EQ(notes.entries.back().description, his::translate("Image_not_read"));
    QTest::mouseClick(area->pickBox(), Qt::LeftButton);
    // The picture is waited for, since it need not be there as soon as the click returns.
    ASSERT_TRUE(his::test::waitFor([&] { return first->provider().image().has_value(); }, 3000));
    his::test::settle();
    EXPECT_TRUE(area->preview()->isVisible());
    EXPECT_LE(dialog->panel()->sizeHint().height(), 800) << "the form scrolls inside the window";
    EXPECT_EQ(picker->asked, (std::vector<bool>{false, false}));
    // "Save" stores nothing and says so.
    const std::size_t requests = stub->requestCount();
    auto* save = dialog->findChild<QAbstractButton*>(QStringLiteral("popupConfirm"));
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
    his::test::settle();
    // Either outcome counts as closed: the dialog is already gone, or it is still there but
    // hidden.
    EXPECT_TRUE(!dialog || !dialog->isVisible());
    EXPECT_EQ(notes.entries.back().description, his::translate("Not_saved"));
    EXPECT_EQ(stub->requestCount(), requests);

    // The other kind of form on the other episode's provider. Both forms use the same picture
    // area, so a picture kept in the area's class or shared between providers would show up here.
    his::ModalSurface* second = his::makeNotToSeeDoctorDialog(window_.get(), other->provider());
    (void)his::showModal(second);
    his::test::settle();
    auto* otherArea = second->findChild<his::ConclusionImageArea*>();
    ASSERT_NE(otherArea, nullptr);
    EXPECT_FALSE(other->provider().image());
    EXPECT_FALSE(otherArea->preview()->isVisible());
    second->leave();
    his::test::settle();
    // The form works on this screen's provider, so it is left and the events have run before the
    // screen is deleted.
    delete other;
}

TEST_F(EnrolledPatientScreensTest, PicturesAreReadWithinTheirLimits) {
    EXPECT_FALSE(his::readConclusionImage(png()).isNull());
    // These bytes begin like a GIF but hold no picture, so a matching start is not enough.
    EXPECT_TRUE(his::readConclusionImage(QByteArray("GIF89a-broken")).isNull());
    EXPECT_TRUE(his::readConclusionImage(QByteArray()).isNull());
    QByteArray huge = png();
    // The bytes still begin with a readable picture, and the padding alone is as long as the
    // limit. The total is therefore over it by the size of the picture, and it is the size that
    // gets the file refused.
    huge.append(QByteArray(his::kConclusionImageMaxBytes, '\0'));
    EXPECT_TRUE(his::readConclusionImage(huge).isNull());
}

} // namespace enrolled_patient_screens_test
