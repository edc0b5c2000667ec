// The record explorer and the record's small dialogs, driven through their widgets against the
// loopback stub: the explorer's tabs, summary length and files badge; the indication dialog's
// type tiles, sub-types, save rule and closing; the episode form's start value and the list
// refresh after it closes; the order history's table, choice and pages.
#include <memory>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "core/app/dialogs/emr_dialogs.h"
#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "support/time_zone.h"
#include "core/lookup/patient_appointment_pages.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/common/form/app_form.h"
#include "ui/common/popup_factory.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_pagination.h"
#include "core/base/json_parse.h"
#include "ui/common/profile/simple_profile_card.h"
#include "support/picture_language.h"
#include "ui/emr/emr_health_summary_dialog.h"
#include "ui/emr/record_dialogs.h"
#include "ui/emr/record_explorer.h"
#include "ui/emr/uploaded_files_tab.h"
#include "support/recording_ports.h"
#include "support/dialog_window_fixture.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"

namespace his {
namespace {

using test::StubReply;

// Base for the dialog tests of this file. Dialogs open over window_, replies come from the stub
// registered in each test, and a dialog's answer is read from the task it returned when it was
// opened.
class RecordDialogsTest : public test::DialogWindowFixture {
protected:
    // The translator is one shared instance, so texts left by an earlier test are cleared before
    // the two needed here go in. The window size matters too: the order history test derives its
    // expected sizes from 1200 x 800.
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        Translator::instance().install("en", {{"Files", "Files"}, {"Emr", "Emr"}});
        Translator::instance().setLanguage("en");
        showWindow(QSize(1200, 800));
    }
    // Dialogs are separate top-level widgets, so they are looked up by object name among those and
    // not among the children of window_.
    template <class T> static T* shown(const char* name) { return test::shownTopLevel<T>(QLatin1String(name)); }
    // The assertion returns from this helper only, so a null button fails the test but the
    // caller's next lines still run. Settling lets the events posted by the click run before the
    // caller looks at the result.
    static void click(QWidget* button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        test::settle();
    }

    // Records popups as kind and text, so a test can check a refusal's message and also that
    // closing or a failed read showed none.
    test::RecordingPopupPort popups;
};

TEST_F(RecordDialogsTest, TheExplorerShowsItsTabsTheSummaryLengthAndTheFilesCount) {
    // One summary entry becomes the text "A: 5, ", with its trailing comma and space. That is six
    // characters, hence the "6/300" expected below.
    stub->on("GET", "/report/tm/archetype-result/summary/v1", StubReply::json(R"([{"label":"A","value":5}])"));
    // The files count adds up two lists: two names from this one and one from the base64 list
    // below give 3 on the badge.
    stub->on("GET", "/file/exam/list/v1", StubReply::json(R"([{"name":"a.pdf"},{"name":"b.pdf"}])"));
    stub->on("GET", "/file/exam/list/base64/v1_endoscopy", StubReply::json(R"([{"name":"scope.png"}])"));
    RecordExplorerArgs args;
    args.patientId = "p1";
    args.visitId = "v1";
    // The fifth tab, medication, needs both this type and an admission id, which is passed to the
    // constructor as "ad1".
    args.emrType = EMRType::ipd;
    std::vector<std::string> handed;
    args.onSummary = [&](const std::string& text) { handed.push_back(text); };
    auto* explorer = new RecordExplorer(std::move(args), std::string("ad1"), window_.get());
    window_->setCentralWidget(explorer);
    // Summary text, counter and badge all depend on replies, so nothing is checked until the
    // replies are in and the widgets have settled.
    ASSERT_TRUE(waitForReplies());
    test::settle();

    ASSERT_EQ(explorer->tabs()->count(), 5);
    EXPECT_EQ(explorer->tabs()->tabText(2), "Files");
    EXPECT_EQ(explorer->tabs()->currentIndex(), 0);
    // Comparing the whole vector also proves that the summary was handed on exactly once.
    EXPECT_EQ(handed, std::vector<std::string>{"A: 5, "});
    EXPECT_EQ(explorer->summaryLength()->text(), "6/300");
    EXPECT_EQ(explorer->summaryLength()->toolTip().toStdString(), explorer->provider().emdDescriptionForFront());
    EXPECT_TRUE(explorer->summaryLength()->toolTip().endsWith(QStringLiteral("\n A: 5, ")));
    EXPECT_TRUE(explorer->summaryLength()->isVisible());
    EXPECT_EQ(explorer->filesCount(), 3);
    // The count is a label placed as the right-side button of tab 2 on the tab bar, so it is
    // reached through the bar and not through the page.
    auto* badge = qobject_cast<QLabel*>(explorer->tabs()->tabBar()->tabButton(2, QTabBar::RightSide));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), "3");
    ASSERT_EQ(explorer->filesTab()->uploadedNames().size(), 3u);
    EXPECT_EQ(explorer->filesTab()->uploadedNames()[0]->label(), "a.pdf");

    explorer->onSelectExplorerTab(2);
    EXPECT_EQ(explorer->tabs()->currentIndex(), 2);
    EXPECT_FALSE(explorer->summaryLength()->isVisible());
    // With five tabs the highest index is 4. An index beyond that is ignored, and the earlier
    // selection of 2 stays.
    explorer->onSelectExplorerTab(9);
    EXPECT_EQ(explorer->tabs()->currentIndex(), 2);
    EXPECT_NE(explorer->page(ExplorerTab::medication), nullptr);
    EXPECT_EQ(explorer->page(ExplorerTab::emr)->objectName(), "recordExplorerTemplates");
}

// A refused save must leave both the dialog and its task pending, so the same dialog can be
// completed afterwards and still deliver its answer.
TEST_F(RecordDialogsTest, TheIndicationDialogWithATypeButNoSubTypeRefusesAndStaysOpen) {
    stub->on("GET", "/solr/Constant_hsSubType/select",
             StubReply::json(R"({"response":{"numFound":1,"start":0,"numFoundExact":true,"docs":[{"HsTypeSubTypeCode":"11","hsSubTypeNameL":["Alpha"]}]}})"));
    // The task finishes only when the dialog closes, so it is kept aside while the test drives the
    // widget. The description passed here must come back in the answer, since nothing edits it.
    auto task = EmrZaaltDialog::ask(window_.get(), std::string("earlier text"));
    test::settle();
    auto* dialog = shown<EmrZaaltDialog>("emrZaaltDialog");
    ASSERT_NE(dialog, nullptr);
    // Choosing directly skips the typed search. The second value is the index entry as JSON text:
    // its own code 3 becomes the answer's typeCode, and its parent code list starts the read of
    // the sub-types.
    dialog->findChild<AppAutoCompleteAsync*>("zaaltType")
        ->choose({QStringLiteral("Type 3"), QStringLiteral(R"({"HsTypeSubTypeCode":"3","_HsTypeCode":[3]})")});
    ASSERT_TRUE(waitForReplies());
    test::settle();
    ASSERT_TRUE(dialog->state().type().has_value());
    ASSERT_EQ(dialog->state().subTypes().size(), 1u);

    // At this point a type is chosen and one sub-type is on offer, but none is picked, which is
    // exactly the state that save has to refuse.
    click(dialog->findChild<QWidget*>("zaaltSave"));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Please select both subtypes");
    EXPECT_TRUE(dialog->isVisible());
    // The refusal neither closes the dialog nor answers with half a choice.
    EXPECT_FALSE(task.isReady());

    // Codes are strings inside the dialog state and numbers in the answer: "11" is returned as 11.
    dialog->state().chooseSubType("11");
    click(dialog->findChild<QWidget*>("zaaltSave"));
    // Waiting with a limit comes first, because QCoro::waitFor runs the event loop until the task
    // ends and would hang the test if the dialog never closed.
    ASSERT_TRUE(his::test::waitFor([&] { return task.isReady(); }, 2000));
    const auto answer = QCoro::waitFor(std::move(task));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->typeCode, 3);
    EXPECT_EQ(answer->subTypeCode, 11);
    EXPECT_EQ(answer->description, "earlier text");
}

// The sub-type index: types by name, and the sub-types of parent codes 7 and 8 out of order.
StubReply hsSubTypeIndex(const test::RecordedRequest& request) {
    // A request without a q parameter gets an empty string here, matches no branch below and
    // receives an empty list.
    const std::string q = request.params.count("q") ? request.params.find("q")->second : "";
    std::string docs;
    // Finding the prefix at position 0 makes this a starts-with test, so a name search gets the
    // same two types whatever was typed after the colon.
    if (q.rfind("hsSubTypeNameL:", 0) == 0)
        docs = R"({"HsTypeSubTypeCode":"3","hsSubTypeNameL":["Амбулатори"],"_HsTypeCode":[7]},)"
               R"({"HsTypeSubTypeCode":"4","hsSubTypeNameL":["Хэвтэн"],"_HsTypeCode":[8]})";
    else if (q == "_HsTypeCode:7")
        docs = R"({"HsTypeSubTypeCode":"12","hsSubTypeNameL":["Zeta"]},{"HsTypeSubTypeCode":"11","hsSubTypeNameL":["Alpha"]},)"
               R"({"HsTypeSubTypeCode":"13","hsSubTypeNameL":["Mid"]})";
    else if (q == "_HsTypeCode:8")
        docs = R"({"HsTypeSubTypeCode":"21","hsSubTypeNameL":["Other"]})";
    // numFound stays 1 however many entries are sent. The sub-types of code 7 are three and all
    // three must be offered, so the entries themselves decide the list, not this number.
    return StubReply::json(R"({"response":{"numFound":1,"start":0,"numFoundExact":true,"docs":[)" + docs + "]}}");
}

// Keeps the order of the entries, so comparing the result checks the sorting as well as the
// content.
std::vector<QString> labelsOf(const std::vector<DropdownItem>& items) {
    std::vector<QString> labels;
    for (const DropdownItem& item : items) labels.push_back(item.label);
    return labels;
}

// Walks the whole path of a successful answer: typed search, chosen type, sorted sub-types, edited
// description and save.
TEST_F(RecordDialogsTest, TheIndicationDialogOffersSubTypesAlphabeticallyOnlyOnceATypeIsChosen) {
    stub->on("GET", "/solr/Constant_hsSubType/select", hsSubTypeIndex);
    // Replaces the running of delay timers by hand-driven time. The search sent after typing then
    // depends on the advance below and not on how fast the test machine is.
    ManualTimers timers;
    auto task = EmrZaaltDialog::ask(window_.get(), std::string("Examined"));
    test::settle();
    auto* dialog = shown<EmrZaaltDialog>("emrZaaltDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("dialogTitle")->text(), translate("Заалт үүсгэх"));
    EXPECT_FALSE(dialog->subTypeSlot()->isVisible());
    // The dropdown already exists before a type is chosen; it is only hidden. A check for its
    // absence would therefore be the wrong way to test this state.
    ASSERT_NE(dialog->findChild<AppDropdown*>("zaaltSubType"), nullptr);
    EXPECT_FALSE(dialog->findChild<AppDropdown*>("zaaltSubType")->isVisible());

    // The types are searched as typed and listed as type tiles.
    auto* type = dialog->findChild<AppAutoCompleteAsync*>("zaaltType");
    // A widget receives keyboard focus only while its window is the active one, so the dialog is
    // activated before the input is focused.
    QApplication::setActiveWindow(dialog);
    type->input()->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(type->input(), QStringLiteral("amb"));
    // Moves the manual time past the search delay. Without this step the typed text would not be
    // sent.
    timers.advance(std::chrono::milliseconds(400));
    ASSERT_TRUE(his::test::waitFor([&] { return !type->isLoading(); }, 3000));
    test::settle();
    ASSERT_EQ(type->rows().size(), 2u);
    ASSERT_NE(type->rows()[0]->findChild<AsyncHsTypeListTile*>(), nullptr);
    // The typed text goes out as a prefix search with a trailing star. Being the first request
    // recorded, it also shows that neither opening the dialog nor the single letters before "amb"
    // sent a search of their own.
    EXPECT_EQ(stub->requestsTo("GET", "/solr/Constant_hsSubType/select").at(0).params.find("q")->second,
              "hsSubTypeNameL:amb*");

    // The first suggestion has code 3 and parent code 7, so the sub-types are asked with
    // "_HsTypeCode:7". They arrive as Zeta, Alpha, Mid and must be listed as Alpha, Mid, Zeta.
    type->choose(type->suggestions()[0]);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_TRUE(dialog->subTypeSlot()->isVisible());
    auto* subType = dialog->findChild<AppDropdown*>("zaaltSubType");
    ASSERT_NE(subType, nullptr);
    EXPECT_TRUE(subType->isVisible());
    EXPECT_EQ(labelsOf(subType->items()), (std::vector<QString>{"Alpha", "Mid", "Zeta"}));

    // The choice and the edited description are the answer.
    dialog->state().chooseSubType("13");
    auto* description = dialog->findChild<AppFormField*>("zaaltDescription");
    ASSERT_NE(description, nullptr);
    QWidget* input = description->editor()->input();
    input->setFocus(Qt::MouseFocusReason);
    // Ctrl+End puts the cursor behind the existing text. The typed " today" then extends
    // "Examined" and does not land in front of it.
    QTest::keyClick(input, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(input, QStringLiteral(" today"));
    click(dialog->findChild<QWidget*>("zaaltSave"));
    ASSERT_TRUE(his::test::waitFor([&] { return task.isReady(); }, 2000));
    const auto answer = QCoro::waitFor(std::move(task));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->typeCode, 3);
    EXPECT_EQ(answer->subTypeCode, 13);
    EXPECT_EQ(answer->description, "Examined today");
}

// A sub-type belongs to its type, so changing the type must drop the earlier choice. Otherwise a
// save could pair type 4 with sub-type 11, which was offered for type 3.
TEST_F(RecordDialogsTest, ASecondTypeReloadsTheSubTypesAndClearsTheChoice) {
    stub->on("GET", "/solr/Constant_hsSubType/select", hsSubTypeIndex);
    auto task = EmrZaaltDialog::ask(window_.get(), std::nullopt);
    test::settle();
    auto* dialog = shown<EmrZaaltDialog>("emrZaaltDialog");
    ASSERT_NE(dialog, nullptr);
    auto* type = dialog->findChild<AppAutoCompleteAsync*>("zaaltType");
    type->choose({QStringLiteral("Амбулатори"), QStringLiteral(R"({"HsTypeSubTypeCode":"3","_HsTypeCode":[7]})")});
    ASSERT_TRUE(waitForReplies());
    test::settle();
    dialog->state().chooseSubType("11");
    test::settle();
    EXPECT_EQ(dialog->findChild<AppDropdown*>("zaaltSubType")->shownText(), "Alpha");

    // Forgets the request made for the first type, so the count of one below covers the second
    // choice alone.
    stub->clearRequests();
    // This entry lists two parent codes, 8 and 7. Only the first is used: one request goes out,
    // and it asks for code 8.
    type->choose({QStringLiteral("Хэвтэн"), QStringLiteral(R"({"HsTypeSubTypeCode":"4","_HsTypeCode":[8,7]})")});
    ASSERT_TRUE(waitForReplies());
    test::settle();
    const auto asked = stub->requestsTo("GET", "/solr/Constant_hsSubType/select");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].params.find("q")->second, "_HsTypeCode:8");
    EXPECT_FALSE(dialog->state().subType().has_value());
    auto* subType = dialog->findChild<AppDropdown*>("zaaltSubType");
    ASSERT_NE(subType, nullptr);
    EXPECT_EQ(labelsOf(subType->items()), std::vector<QString>{"Other"});
    EXPECT_TRUE(subType->showsHint());

    // A failed read keeps the entries offered.
    stub->on("GET", "/solr/Constant_hsSubType/select", StubReply::json(R"({"message":"down"})", 500));
    // Type 3 would bring Alpha, Mid and Zeta, but the read now fails with 500. The list still
    // shows "Other" from the type before, and no popup reports the failure.
    type->choose({QStringLiteral("Амбулатори"), QStringLiteral(R"({"HsTypeSubTypeCode":"3","_HsTypeCode":[7]})")});
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(labelsOf(dialog->findChild<AppDropdown*>("zaaltSubType")->items()), std::vector<QString>{"Other"});
    EXPECT_TRUE(popups.shown.empty());
    // Leaving without a save gives the task an empty answer, which the next line reads.
    dialog->leave();
    EXPECT_FALSE(QCoro::waitFor(std::move(task)).has_value());
}

// Opens the dialog by its registered name, where arguments and answer travel as JSON. The argument
// key is "descriptions" while the answer's key is "description", so the two must not be mixed up.
TEST_F(RecordDialogsTest, TheIndicationDialogClosedWithoutSaveAnswersNothing) {
    DialogRegistry registry;
    registerRecordDialogs(registry);
    // These are the object names of the two buttons that close without saving. Each pass opens a
    // new dialog, and the trace names the button if a check fails.
    for (const char* closedBy : {"zaaltCancel", "dialogClose"}) {
        SCOPED_TRACE(closedBy);
        auto task = registry.openOver(window_.get(), emr_dialogs::kZaalt.dialogName(), Json{{"descriptions", "Examined"}});
        test::settle();
        auto* dialog = shown<EmrZaaltDialog>("emrZaaltDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->state().description(), "Examined");
        // Both choices made: only Save answers.
        QCoro::waitFor(dialog->state().choose(HsSubType::fromJson(Json::parse(R"({"HsTypeSubTypeCode":"3"})"))));
        // This test registers no reply for the sub-type index, so the code is accepted without
        // having been offered in a list.
        dialog->state().chooseSubType("11");
        click(dialog->findChild<QWidget*>(closedBy));
        ASSERT_TRUE(his::test::waitFor([&] { return task.isReady(); }, 2000));
        EXPECT_FALSE(QCoro::waitFor(std::move(task)).has_value());
        // Closing must not run the save check either, so no error popup may appear.
        EXPECT_TRUE(popups.shown.empty());
    }
    // Saved, the registry answers the two codes and the text.
    auto task = registry.openOver(window_.get(), emr_dialogs::kZaalt.dialogName(), Json{{"descriptions", "Examined"}});
    test::settle();
    auto* dialog = shown<EmrZaaltDialog>("emrZaaltDialog");
    ASSERT_NE(dialog, nullptr);
    QCoro::waitFor(dialog->state().choose(HsSubType::fromJson(Json::parse(R"({"HsTypeSubTypeCode":"3"})"))));
    dialog->state().chooseSubType("11");
    click(dialog->findChild<QWidget*>("zaaltSave"));
    ASSERT_TRUE(his::test::waitFor([&] { return task.isReady(); }, 2000));
    EXPECT_EQ(QCoro::waitFor(std::move(task)), (Json{{"typeCode", 3}, {"subTypeCode", 11}, {"description", "Examined"}}));
}

// The caller refreshes its list through the callback when the form closes, even if nothing was
// created: the answer is empty here and the refresh still runs.
TEST_F(RecordDialogsTest, TheEpisodeFormShowsNowAsPlannedStartAndClosingRefreshesOnce) {
    const DateTime now = DateTime::local(2025, 3, 7, 14, 25);
    // Holds the clock at 14:25 for the whole test, so the start value can be compared exactly and
    // does not drift between opening and checking.
    ScopedClock clock(now);
    for (const char* closedBy : {"close", "dismissed"}) {
        SCOPED_TRACE(closedBy);
        // Counted anew for each pass, so the final 1 means one refresh per closed dialog and not
        // one in total.
        int refreshes = 0;
        auto task = EpisodeCreateDialog::open(window_.get(), {"p1", "v1", std::string("l1"), true}, [&] { ++refreshes; });
        test::settle();
        auto* dialog = shown<EpisodeCreateDialog>("episodeCreateDialog");
        ASSERT_NE(dialog, nullptr);
        auto* start = dialog->form()->cell("plannedStartDate")->findChild<AppDatePicker*>();
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(start->selectedDate().has_value());
        EXPECT_EQ(start->selectedDate()->year(), 2025);
        EXPECT_EQ(start->selectedDate()->month(), 3);
        EXPECT_EQ(start->selectedDate()->day(), 7);
        EXPECT_FALSE(dialog->form()->cell("plannedEndDate")->findChild<AppDatePicker*>()->selectedDate().has_value());
        for (const char* key : {"title", "outcome", "comment"}) EXPECT_NE(dialog->form()->cell(key), nullptr);
        // The picker checks above cover only the day. The form's value must keep the time as well,
        // so it is compared with the full 14:25 moment.
        EXPECT_EQ(dialog->values().find("plannedStartDate")->dateTime(), now);
        EXPECT_EQ(refreshes, 0);
        EXPECT_EQ(dialog->title(), "Create");
        // The two ways out are the button in the title bar and a call to leave(). Both must end
        // the task and trigger the refresh.
        if (std::string(closedBy) == "close")
            click(dialog->findChild<QWidget*>("dialogClose"));
        else
            dialog->leave();
        ASSERT_TRUE(his::test::waitFor([&] { return task.isReady(); }, 2000));
        EXPECT_FALSE(QCoro::waitFor(std::move(task)).has_value());
        EXPECT_EQ(refreshes, 1);
    }
}

namespace HIS_LOCAL {
constexpr const char* kAppointmentSearch = "/appointment/appointment/search";
} // namespace HIS_LOCAL

// Adds what the order history tests share: opening the dialog with its data loaded, reading a cell
// by its column label and tapping a row.
class OrderHistoryDialogTest : public RecordDialogsTest {
protected:
    // Stub replies must be registered before this call, because the dialog asks for its
    // appointments and the patient on opening. It returns once loading is over. EXPECT is used
    // since ASSERT cannot stand in a function that returns a value.
    DialogOrderHistory* open(std::function<void(const Appointment&)> onContinue = {}) {
        auto* dialog = new DialogOrderHistory(window_.get(), "pa1", std::move(onContinue));
        // The task is stored in the fixture because it must outlive this function while the dialog
        // is open. Tests can then ask whether the dialog has been answered.
        shown_ = std::make_unique<QCoro::Task<std::optional<QVariant>>>(showModal(dialog));
        EXPECT_TRUE(waitForReplies());
        EXPECT_TRUE(his::test::waitFor([&] { return !dialog->state().isLoading(); }, 3000));
        test::settle();
        return dialog;
    }
    // Searches the column by label, so tests do not depend on positions. A missing column gives a
    // text of its own and cannot be mistaken for an empty cell.
    static QString cell(AppTable* table, int row, const std::string& label) {
        for (int s = 0; s < table->model().columnCount(); ++s)
            if (table->model().column(s).label == label)
                return table->model().index(row, s).data(Qt::DisplayRole).toString();
        return QStringLiteral("<no column>");
    }
    // Item views receive mouse events on their viewport, and visualRect is in viewport
    // coordinates, so the click is sent there and not to the table widget.
    static void tapRow(AppTable* table, int row) {
        const QRect box = table->view()->visualRect(table->model().index(row, 0));
        QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, box.center());
        test::settle();
    }
    std::unique_ptr<QCoro::Task<std::optional<QVariant>>> shown_;
};

TEST_F(OrderHistoryDialogTest, TheTableShowsTheAppointmentColumnsAndAFailedPatientLeavesTheCardEmpty) {
    // The slot time is sent in UTC. In this zone, eight hours ahead, 06:05 must be shown as 14:05,
    // whatever zone the test machine uses.
    his::test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    Translator::instance().install("en", {{"Order history", "History of orders"}, {"Continue", "Continue"}});
    // The first appointment has its nested parts filled in; the second has only an id and a
    // status, which checks that cells with no data stay empty.
    stub->on("POST", HIS_LOCAL::kAppointmentSearch,
             StubReply::json(R"({"data":[{"id":"a1","status":"BOOKED","paymentStatus":"PAID",)"
                             R"("appointmentSlot":{"startDateTime":"2025-03-03T06:05:00.000Z",)"
                             R"("practitioner":{"id":"d1","name":[{"firstName":"Bat","lastName":"Dorj"}]}},)"
                             R"("service":{"id":"s1","code":"S-1","name":"Dental"},)"
                             R"("location":{"id":"r1","name":"Room 4","parentLocation":{"id":"w1","name":"Ward 2"}},)"
                             R"("notes":[{"note":"first"},{"note":"second"}]},)"
                             R"({"id":"a2","status":"NEW"}],"totalPage":3,"totalCount":40})"));
    stub->on("GET", "/main/patient/pa1", StubReply::json(R"({"message":"gone"})", 404));
    DialogOrderHistory* dialog = open();
    // A translation for this title is installed above, and the title must still read "Order
    // history", so it is shown untranslated.
    EXPECT_EQ(dialog->findChild<QLabel*>("popupTitle")->text(), "Order history");
    EXPECT_FALSE(dialog->state().patient().has_value());
    EXPECT_FALSE(dialog->card()->holder().patient().has_value());

    AppTable* table = dialog->table();
    const AppTableMeta& meta = table->holder().meta();
    EXPECT_EQ(meta.tableKey, DialogOrderHistory::kTableKey);
    EXPECT_EQ(meta.rowHeight, 51);
    // The page size, which is also the count sent with each page request. It is unrelated to the
    // two rows received.
    EXPECT_EQ(meta.itemCount, 16);
    EXPECT_EQ(meta.type, EnumTableType::full);
    // Both totals are taken from the reply: 40 entries on 3 pages, although only two rows came
    // with it.
    EXPECT_EQ(meta.totalCount, 40);
    EXPECT_EQ(meta.totalPage, 3);
    std::vector<int> numbers;
    std::vector<std::string> labels;
    // Numbers and labels are collected in display order. The numbers do not ascend, so their
    // sequence has to be compared as it stands.
    for (const NumberedColumn& c : meta.columns) {
        numbers.push_back(c.number);
        labels.push_back(c.column.label);
    }
    EXPECT_EQ(numbers, (std::vector<int>{2, 6, 12, 11, 9, 1, 8}));
    EXPECT_EQ(labels, (std::vector<std::string>{"Date", "Service", "Practitioner", "Department", "Status",
                                                "Payment_status", "Notes"}));
    ASSERT_EQ(table->model().rowCount(), 2);
    const Appointment first = dialog->state().appointments()[0];
    EXPECT_EQ(cell(table, 0, "Date"), "2025-03-03 14:05");
    EXPECT_EQ(cell(table, 0, "Service"), QString::fromStdString(first.serviceFull()));
    EXPECT_EQ(cell(table, 0, "Practitioner"), QString::fromStdString(first.appointmentSlot->practitioner->fullName()));
    // Several notes share one cell, joined by line breaks in the order received.
    EXPECT_EQ(cell(table, 0, "Notes"), "first\nsecond");
    for (int row = 0; row < 2; ++row) EXPECT_EQ(cell(table, row, "Department"), "") << row;
    EXPECT_EQ(cell(table, 1, "Date"), "");

    // Sized by the window: 400 narrower, 180 lower; the table 250 lower.
    EXPECT_EQ(dialog->contentBox()->size(), QSize(1200 - 400, 800 - 180));
    // The table is 550 high inside a content box of 620, which leaves 70 for everything around it.
    EXPECT_EQ(table->height(), 800 - 250);
}

// Tapping works as a toggle, and the Continue button is visible only while a row is chosen.
// Continue hands the appointment to the caller but does not end the dialog.
TEST_F(OrderHistoryDialogTest, ASecondTapOnTheChosenRowClearsItAndContinueStaysOpen) {
    stub->on("POST", HIS_LOCAL::kAppointmentSearch,
             StubReply::json(R"({"data":[{"id":"a1","visitId":"v1"},{"id":"a2"}],"totalCount":2})"));
    stub->on("GET", "/main/patient/pa1", StubReply::json(R"({"id":"pa1","firstName":"Bold"})"));
    std::vector<std::string> continued;
    DialogOrderHistory* dialog = open([&](const Appointment& a) { continued.push_back(*a.id); });
    ASSERT_TRUE(dialog->card()->holder().patient().has_value());
    EXPECT_EQ(dialog->card()->holder().patient()->firstName, "Bold");
    ASSERT_EQ(dialog->table()->model().rowCount(), 2);
    ASSERT_NE(dialog->continueButton(), nullptr);
    // The button exists from the start and is hidden, so visibility is what has to be tested.
    EXPECT_FALSE(dialog->continueButton()->isVisible());

    tapRow(dialog->table(), 1);
    EXPECT_EQ(dialog->state().selected()->id, "a2");
    EXPECT_TRUE(dialog->continueButton()->isVisible());
    tapRow(dialog->table(), 1);
    EXPECT_FALSE(dialog->state().selected().has_value());
    EXPECT_FALSE(dialog->continueButton()->isVisible());

    // Row 0 is chosen after the selection was cleared, so the callback must receive "a1" and not
    // the "a2" chosen earlier.
    tapRow(dialog->table(), 0);
    click(dialog->continueButton());
    EXPECT_EQ(continued, std::vector<std::string>{"a1"});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(shown_->isReady());
    // Since Continue left the task pending, Cancel is what ends it here.
    click(dialog->findChild<QWidget*>("orderHistoryCancel"));
    ASSERT_TRUE(his::test::waitFor([&] { return shown_->isReady(); }, 2000));
}

TEST_F(OrderHistoryDialogTest, ThePageBarAsksForTheSecondPageNewestFirst) {
    stub->on("POST", HIS_LOCAL::kAppointmentSearch,
             StubReply::json(R"({"data":[{"id":"a1"}],"totalPage":3,"totalCount":40})"));
    stub->on("GET", "/main/patient/pa1", StubReply::json(R"({"id":"pa1"})"));
    DialogOrderHistory* dialog = open();
    TablePagination* pages = dialog->table()->pagination();
    ASSERT_NE(pages, nullptr);
    // Only one row was received, yet a next page is on offer, because paging follows the reply's
    // totals.
    ASSERT_TRUE(pages->nextButton()->isEnabled());
    pages->nextButton()->click();
    // The first search was sent on opening; the second one is the page request whose body is
    // examined below.
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", HIS_LOCAL::kAppointmentSearch).size() == 2; }, 3000));
    ASSERT_TRUE(his::test::waitFor([&] { return !dialog->state().isLoading(); }, 3000));
    const Json body = parseJsonLimited(stub->requestsTo("POST", HIS_LOCAL::kAppointmentSearch).at(1).body).value;
    // Pages count from zero, so the second page is sent as 1, still with 16 entries per page.
    EXPECT_EQ(body["range"], (Json{{"count", 16}, {"page", 1}}));
    EXPECT_EQ(body["sort"], (Json::array({{{"ascending", false}, {"name", "dateCreated"}}})));
    EXPECT_EQ(body["filter"][0][0]["key"], "patientId");
    EXPECT_EQ(dialog->state().page(), 1);
    EXPECT_EQ(dialog->table()->holder().meta().totalCount, 40);
}

// Checks nothing about the drawing itself. It opens the dialog with two full rows, chooses the
// first so that Continue is in the picture, and saves an image only if a folder is given.
TEST_F(OrderHistoryDialogTest, APictureOfTheDialog) {
    test::usePictureTexts();
    his::test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    stub->on("POST", HIS_LOCAL::kAppointmentSearch,
             StubReply::json(R"({"data":[{"id":"a1","status":"FULFILLED","paymentStatus":"PAID",)"
                             R"("appointmentSlot":{"startDateTime":"2025-03-03T06:05:00.000Z",)"
                             R"("practitioner":{"id":"d1","name":[{"firstName":"Bat","lastName":"Dorj"}]}},)"
                             R"("service":{"id":"s1","code":"S-1","name":"Dental check"},"notes":[{"note":"Bring the X-ray"}]},)"
                             R"({"id":"a2","status":"BOOKED","paymentStatus":"PENDING",)"
                             R"("appointmentSlot":{"startDateTime":"2025-02-11T01:30:00.000Z",)"
                             R"("practitioner":{"id":"d2","name":[{"firstName":"Saran","lastName":"Gan"}]}},)"
                             R"("service":{"id":"s2","code":"S-7","name":"Blood test"}}],"totalPage":1,"totalCount":2})"));
    stub->on("GET", "/main/patient/pa1",
             StubReply::json(R"({"id":"pa1","firstName":"Anu","lastName":"Bat","gender":"FEMALE","age":"34","code":"P-001"})"));
    DialogOrderHistory* dialog = open();
    tapRow(dialog->table(), 0);
    // Without this environment variable no file is written, and the test passes if opening and
    // tapping work.
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) { EXPECT_TRUE(dialog->panel()->grab().save(dir + QStringLiteral("/order-history-dialog.png"))); }
}

TEST_F(RecordDialogsTest, TheHealthSummaryPopupOpensTheRegisteredDialog) {
    stub->on("POST", "/appointment/appointment/search", StubReply::json(R"({"data":[{"id":"a1"}],"totalCount":1})"));
    // The popup opens its dialog by name from the shared registry, so the dialogs must be
    // registered there and not in a local registry.
    registerRecordDialogs(DialogRegistry::instance());
    auto task = PopupFactory::showHealthSummary(window_.get(), "pa1");
    ASSERT_TRUE(waitForReplies());
    test::settle();
    auto* dialog = shown<EmrHealthSummaryDialog>("emrHealthSummaryDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->state().patientId(), "pa1");
    EXPECT_EQ(dialog->table()->model().rowCount(), 1);
    dialog->leave();
    ASSERT_TRUE(his::test::waitFor([&] { return task.isReady(); }, 2000));
    // The registry outlives the test, so the health summary entry is taken out again.
    DialogRegistry::instance().remove(emr_dialogs::kHealthSummary.dialogName());
}

} // namespace
} // namespace his
