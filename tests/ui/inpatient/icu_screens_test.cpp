// The intensive-care screens on the stub: the queue's columns, tint and row actions, the request
// form's edit and refusals, the transfer's two destinations, and the admitted list's columns,
// tab, paging and discharge.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoroTask>
#include <QColor>
#include <QLabel>
#include <QMainWindow>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/base/value_label_items.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/note_dialog.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/json_form/form_body_renderers.h"
#include "ui/common/modal_surface.h"
#include "ui/common/pop_ups.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/inpatient/icu_admission_list.h"
#include "ui/inpatient/icu_queue_details_dialog.h"
#include "ui/inpatient/icu_queue_screen.h"
#include "ui/inpatient/icu_transfer_dialog.h"

namespace icu_screens_test {

using his::test::StubReply;

// The stub files replies and recorded requests under method and path, so the same constant serves
// to register the page and to count how often a screen asked for it.
constexpr const char* kQueueSearch = "/ipd/admission-queue/search";
constexpr const char* kAdmissionSearch = "/ipd/admission/search";
// One row for each status the tests tell apart. q1 carries the ids the edit form sends back and an
// organization but no fromLocation, while q2 has a fromLocation and no organization, so the two
// rows reach the "from" column by different fields.
constexpr const char* kQueuePage = R"({"data":[
    {"id":"q1","status":"REQUESTED","patientId":"p1","patient":{"id":"p1","code":"P-1","fullName":"Бат Анар","nationalityId":"AB12345678"},
     "requestedBy":"pr-1","requested":{"id":"pr-1","fullName":"G. Sarnai"},"organizationId":"dep-ipd",
     "organization":{"id":"dep-ipd","name":"Inpatient"},"primaryDiagnosisIcd10":"J18.9","location":{"id":"loc-icu-1"}},
    {"id":"q2","status":"COMPLETED","patient":{"id":"p2","fullName":"Болд"},"fromLocation":{"id":"w1","name":"Ward 1"}},
    {"id":"q3","status":"CANCELLED","patient":{"id":"p3","fullName":"Сараа"}}],"totalCount":3,"totalPage":1})";
// Two rows come back although the totals speak of 20 rows on 2 pages, which gives the paging test
// a second page to ask for. a1 holds a bed, a doctor and a diagnosis; a2 has little more than its
// patient.
constexpr const char* kStays = R"({"data":[
    {"id":"a1","voided":false,"status":"ADMITTED","emrNo":"EMR-1","visitId":"v1","locationId":"room-1","wardId":"loc-icu-1",
     "location":{"id":"room-1","voided":false,"name":"201","parentId":"loc-icu-1"},
     "patient":{"id":"p1","code":"P-1","fullName":"Бат Анар","bloodGroup":"A_POSITIVE"},
     "practitioner":{"id":"pr-1","fullName":"G. Sarnai"},"admissionQueue":{"id":"aq","primaryDiagnosisIcd10":"J18.9"},
     "bed":{"id":"b1","voided":false,"code":"201-1","bedType":{"id":"t","voided":false,"name":"ICU"}}},
    {"id":"a2","voided":false,"status":"ADMITTED","patient":{"id":"p2","fullName":"Болд"}}],"totalCount":20,"totalPage":2})";

// Builds a running client around the stub for each test: language, replies, signed-in user,
// providers, then a shown window. The order matters because a screen loads as soon as it is shown,
// so what it reads must stand before show() is called, and TearDown takes the window and the
// providers down in reverse.
class ICUScreensTest : public his::test::ServerFixture {
protected:
    his::test::RecordingNotifier notes;

    void SetUp() override {
        ServerFixture::SetUp();
        his::setAssetRoot({});
        // A failed assertion here ends SetUp, and gtest then skips the test body but still runs
        // TearDown. The two pointers are null in that case, and resetting a null unique_ptr does
        // nothing.
        ASSERT_TRUE(his::UtilsLocalization::initLanguages());
        his::Translator::instance().setLanguage("en");
        his::resetStatusTables();
        // The pause is a static setting of the button class and outlives the test, which is why
        // TearDown puts 1000 back.
        his::AppSolidButton::setPauseMs(0);
        stub->on("POST", kQueueSearch, StubReply::json(kQueuePage));
        stub->on("POST", kAdmissionSearch, StubReply::json(kStays));
        // The diagnosis lookup. Rows carry just the code J18.9; the columns join it with the NAMEF
        // of this answer to give "J18.9 - Pneumonia".
        stub->on("GET", "/solr/ICDALL/select", StubReply::json(R"({"response":{"numFound":1,"start":0,"docs":[
            {"id":"J18.9","_CODE":["J18.9"],"NAMEL":"Хатгалгаа","NAMEF":"Pneumonia"}]}})"));
        prefs().setToken("token-1");
        prefs().setLoggedInUser(his::Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
        providers_ = std::make_unique<his::AppProviders>();
        providers_->makeCurrent();
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1280, 800);
        window_->show();
        his::test::settle();
    }
    void TearDown() override {
        // Dialogs and popups are windows of their own, so a test that ends with one open would
        // leave it to the next test, where shown() or popupTexts() could find it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* surface = qobject_cast<his::ModalSurface*>(w); surface && surface->isVisible()) surface->leave();
        his::test::settle();
        // The window owns the screens, and the screens work with the providers, so the window has
        // to go first.
        window_.reset();
        his::test::settle();
        providers_.reset();
        his::AppSolidButton::setPauseMs(1000);
        his::resetStatusTables();
        ServerFixture::TearDown();
    }
    // Puts a screen into the window and returns it once it holds the given number of rows. The
    // window owns it through setCentralWidget, so callers must not delete it. The checks are
    // EXPECT because gtest's ASSERT macros return without a value and do not compile in a function
    // that returns a pointer; after a timeout the test therefore goes on.
    template <class S> S* show(int rows) {
        auto* screen = new S(window_.get());
        window_->setCentralWidget(screen);
        his::test::settle();
        // Both conditions are needed: a provider that has not begun to load is idle too, but its
        // table has no rows yet. The later wait for replies covers side requests such as the
        // diagnosis lookup.
        EXPECT_TRUE(his::test::waitFor([&] { return !screen->provider().isLoading() && screen->table()->model().rowCount() == rows; }, 5000));
        EXPECT_TRUE(waitForReplies());
        his::test::settle();
        return screen;
    }
    // Finds a dialog by its type among the visible top-level windows, or gives null. Hidden ones
    // are passed over, since a closed dialog may exist until its deletion is processed.
    template <class D> static D* shown() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    // The texts of the shown small popups.
    static QStringList popupTexts() {
        // Collects the labels of all visible popups into one list, with titles and messages mixed,
        // so the tests ask whether a text is contained and not where it stands.
        QStringList texts;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* popup = qobject_cast<his::CustomSmallPopUp*>(w); popup && popup->isVisible())
                for (QLabel* label : popup->findChildren<QLabel*>()) texts << label->text();
        return texts;
    }
    // The position in this list equals the model's column number, so an indexOf on it can be
    // handed straight to text().
    static QStringList headers(const his::AppTableModel& m) {
        QStringList out;
        for (int c = 0; c < m.columnCount(); ++c) out << m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return out;
    }
    // A cell without a value yields an empty string, which compares equal to QString(); that is
    // how the tests check for blank cells.
    static QString text(const his::AppTableModel& m, int row, int column) {
        return m.data(m.index(row, column), Qt::DisplayRole).toString();
    }
    std::size_t requests(const char* method, const char* path) const { return stub->requestsTo(method, path).size(); }
    // Gives the body of the latest request to that path, or a null Json if none was sent, so a
    // comparison with an expected field then fails instead of reading past an empty list.
    his::Json lastBody(const char* method, const char* path) const {
        const auto sent = stub->requestsTo(method, path);
        return sent.empty() ? his::Json() : his::Json::parse(sent.back().body);
    }

    std::unique_ptr<his::AppProviders> providers_;
    std::unique_ptr<QMainWindow> window_;
};

TEST_F(ICUScreensTest, TheQueueTintsCompletedRowsAndOffersActionsOnlyOnRequestedOnes) {
    auto* screen = show<his::ICUQueueScreen>(3);
    const his::AppTableModel& m = screen->table()->model();
    const QStringList shown = headers(m);
    // A fatal check, because the fixed positions read below would be out of range in a shorter
    // list.
    ASSERT_EQ(shown.size(), 11);
    EXPECT_EQ(shown[0], QStringLiteral("#"));
    EXPECT_EQ(shown[7], his::translate("From_department/ward"));
    // q1 has no fromLocation, so its organization name stands in; q2 below shows the name of its
    // fromLocation.
    EXPECT_EQ(text(m, 0, 7), QStringLiteral("Inpatient")) << "the department the request was stored with";
    EXPECT_EQ(text(m, 1, 7), QStringLiteral("Ward 1"));
    EXPECT_EQ(text(m, 0, 10), QStringLiteral("J18.9 - Pneumonia"));
    EXPECT_FALSE(m.data(m.index(0, 2), Qt::BackgroundRole).isValid());
    // The value is alpha, red, green, blue: 0x1A is 26 of 255, about a tenth opaque, over the
    // colour 00A396. Row 0, still requested, has no background value at all.
    EXPECT_EQ(m.data(m.index(1, 2), Qt::BackgroundRole).value<QColor>().rgba(), 0x1A00A396u);

    const std::vector<his::DropdownItem> actions = screen->table()->rowMenuItems(0);
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].label, his::translate("Confirm"));
    EXPECT_EQ(actions[1].label, his::translate("Edit"));
    EXPECT_EQ(actions[2].label, his::translate("Cancel"));
    // Rows 1 and 2 are COMPLETED and CANCELLED; an empty list means that no action is offered.
    EXPECT_TRUE(screen->table()->rowMenuItems(1).empty());
    EXPECT_TRUE(screen->table()->rowMenuItems(2).empty());
}

TEST_F(ICUScreensTest, ConfirmOpensTheAdmitDialogForTheUnitAndCancelWithAnEmptyReasonReloads) {
    stub->on("PUT", "/ipd/admission-queue/q1", StubReply::json(R"({"id":"q1","status":"CANCELLED"})"));
    auto* screen = show<his::ICUQueueScreen>(3);
    // Counts are compared with a baseline taken just before the action, since showing the screen
    // has already read the queue.
    std::size_t before = requests("POST", kQueueSearch);
    {
        // The port is passed to no one: while it exists, it records the dialogs asked for and
        // answers in their place. The block ends its life before the cancel step, which needs the
        // real note dialog.
        his::test::ScriptedDialogPort dialogs;
        // Runs the event loop until the coroutine ends. No result is scripted, so the dialog
        // counts as closed without an answer.
        QCoro::waitFor(screen->showAdmitDialog(screen->provider().admissionQueues()[0]));
        ASSERT_EQ(dialogs.opened.size(), 1u);
        EXPECT_EQ(dialogs.opened[0].name, "IPDAdmitDetailsDialog");
        EXPECT_EQ(dialogs.opened[0].arguments["ipdQueue"]["id"], "q1");
        EXPECT_EQ(dialogs.opened[0].arguments["baseType"], "ICU");
    }
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(requests("POST", kQueueSearch), before + 1) << "closed without an answer, the page is read again";

    before = requests("POST", kQueueSearch);
    screen->table()->handleRowMenuChoice(0, his::translate("Cancel"));
    his::test::answerNoteDialog(QString());
    ASSERT_TRUE(his::test::waitFor([&] { return requests("PUT", "/ipd/admission-queue/q1") == 1; }, 3000));
    // The whole body is compared, so an empty reason must add no field of its own, not even a
    // blank one.
    EXPECT_EQ(lastBody("PUT", "/ipd/admission-queue/q1"),
              his::Json::parse(R"({"requestType":"admissionQueueCreate","status":"CANCELLED"})"));
    // The reload follows the answer to the PUT, so it has to be waited for separately from the
    // request itself.
    ASSERT_TRUE(his::test::waitFor([&] { return requests("POST", kQueueSearch) == before + 1; }, 3000));
}

TEST_F(ICUScreensTest, EditShowsTheRowAndRewritesItARefusalKeepsTheForm) {
    // The 409 refuses the save, and its message is the text expected in the popup further down.
    stub->on("PUT", "/ipd/admission-queue/q1", StubReply::json(R"({"message":"Request is locked"})", 409));
    auto* screen = show<his::ICUQueueScreen>(3);
    screen->table()->handleRowMenuChoice(0, his::translate("Edit"));
    his::ICUQueueDetailsDialog* dialog = nullptr;
    // The menu choice returns before the dialog is necessarily up, so the lambda looks again on
    // each poll and keeps the pointer it finds.
    ASSERT_TRUE(his::test::waitFor([&] { return (dialog = shown<his::ICUQueueDetailsDialog>()) != nullptr; }, 3000));
    his::test::settle();
    // The cast yields null if the first field of the first row is not the patient search, and the
    // check after it stops the test before the pointer is used.
    auto* patient = qobject_cast<his::FormBodyAutoCompleteAsync*>(dialog->form()->row(0)->renderer(0));
    ASSERT_NE(patient, nullptr);
    EXPECT_EQ(patient->field()->text(), QStringLiteral("Бат Анар"));
    EXPECT_TRUE(patient->field()->isEnabled());
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return requests("PUT", "/ipd/admission-queue/q1") == 1; }, 3000));
    // Nothing was edited, so the body shows what the form took over from the row: q1's own ids
    // come back, and its nested location object has become the plain locationId.
    const his::Json sent = lastBody("PUT", "/ipd/admission-queue/q1");
    EXPECT_EQ(sent["patientId"], "p1");
    EXPECT_EQ(sent["requestedBy"], "pr-1");
    EXPECT_EQ(sent["organizationId"], "dep-ipd");
    EXPECT_EQ(sent["primaryDiagnosisIcd10"], "J18.9");
    EXPECT_EQ(sent["locationId"], "loc-icu-1");
    ASSERT_TRUE(his::test::waitFor([&] { return popupTexts().contains(QStringLiteral("Request is locked")); }, 3000));
    EXPECT_TRUE(dialog->isVisible()) << "the form stays with its values";
}

TEST_F(ICUScreensTest, AnEmptyRequiredFieldShowsTheFillWarningAndSendsNothing) {
    auto* dialog = new his::ICUQueueDetailsDialog(window_.get(), his::DialogType::create);
    // The returned task is kept and not waited for, because it finishes when the dialog closes and
    // the test still has to press its button.
    auto shownForm = his::showModalBool(dialog);
    his::test::settle();
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] {
        return popupTexts().contains(his::translate("Please_fill_all_the_required_fields."));
    }, 3000));
    // The popup is already up at this point, so the form has made its decision and a count of zero
    // means that the check came before any request.
    EXPECT_EQ(requests("POST", "/ipd/admission-queue/"), 0u);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ICUScreensTest, TheTransferGoesToTheSurgeryRequestOrTheWardsRequestForThePatient) {
    // The room and the ward have different ids on purpose: the ward's request is expected to carry
    // room-1, the surgery request loc-icu-1.
    const his::Admission stay = his::Admission::fromJson(his::Json::parse(R"({"id":"a1","voided":false,"visitId":"v1","locationId":"room-1",
        "wardId":"loc-icu-1","patient":{"id":"p1","fullName":"Бат"},"practitioner":{"id":"pr-1","fullName":"G. Sarnai"}})"));
    int done = 0;
    his::test::ScriptedDialogPort dialogs;
    // The callback counts the transfers reported as done, so the test can tell a closed surgery
    // form from a saved one.
    auto* transfer = new his::ICUTransferDialog(window_.get(), his::DialogType::create, stay, [&](const his::Admission&) { ++done; });
    auto result = his::showModalBool(transfer);
    his::test::settle();
    EXPECT_EQ(transfer->detailForm()->values().size(), 0u);
    EXPECT_EQ(transfer->clinicalForm()->rowCount(), 12);
    EXPECT_EQ(transfer->personalItemRows(), 1);

    // Nothing chosen: the fill warning, nothing opened.
    auto warned = transfer->save();
    // The save is still pending here, as it waits for its warning to be closed. Waiting for it
    // before the popup is left would never return.
    ASSERT_TRUE(his::test::waitFor([&] {
        return popupTexts().contains(his::translate("Please_fill_all_the_required_fields."));
    }, 3000));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* popup = qobject_cast<his::CustomSmallPopUp*>(w); popup && popup->isVisible()) popup->leave();
    QCoro::waitFor(std::move(warned));
    EXPECT_TRUE(dialogs.opened.empty());

    // IPD: the ward's request for the patient; closed without a save, the transfer stays.
    transfer->provider().onChangeDetailsValues({{his::ICUTransferProvider::transferToField, QStringLiteral("1")}});
    // With "1" chosen the ward's request opens. The port has no result for it, which stands for a
    // dialog closed without a save, so the transfer remains open.
    QCoro::waitFor(transfer->save());
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].name, "IPDQueueDetailsDialog");
    EXPECT_EQ(dialogs.opened[0].arguments["patient"]["id"], "p1");
    EXPECT_EQ(dialogs.opened[0].arguments["visitId"], "v1");
    EXPECT_EQ(dialogs.opened[0].arguments["locationId"], "room-1");
    EXPECT_EQ(dialogs.opened[0].arguments["baseType"], "IPD");
    EXPECT_TRUE(transfer->isVisible());

    // OT: the surgery request; an unsaved one reports nothing, a saved one the transfer.
    transfer->provider().onChangeDetailsValues({{his::ICUTransferProvider::transferToField, QStringLiteral("0")}});
    QCoro::waitFor(transfer->save());
    ASSERT_EQ(dialogs.opened.size(), 2u);
    EXPECT_EQ(dialogs.opened[1].name, "OtAddSurgeryDialog");
    EXPECT_EQ(dialogs.opened[1].arguments["patient"]["id"], "p1");
    EXPECT_EQ(dialogs.opened[1].arguments["formLocationId"], "loc-icu-1");
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(transfer->isVisible());
    // Results are looked up by dialog name, so from here on the same surgery request answers as
    // saved. The choice "0" still stands from the step before.
    dialogs.results["OtAddSurgeryDialog"] = true;
    QCoro::waitFor(transfer->save());
    EXPECT_EQ(done, 1);
    // The transfer's own task ends with its dialog. value_or turns a close without an answer into
    // false, so the check passes only on a real true.
    EXPECT_TRUE(QCoro::waitFor(std::move(result)).value_or(false));
}

TEST_F(ICUScreensTest, TheAdmittedListShowsBloodGroupTwiceOpensTabsAndPagesOnTheServer) {
    // Must exist before the double click below, as it records the tab the screen asks for.
    his::test::RecordingTabPort tabs;
    auto* screen = show<his::ICUAdmissionList>(2);
    const his::AppTableModel& m = screen->table()->model();
    const QStringList shown = headers(m);
    ASSERT_EQ(shown.size(), 17);
    // The type and priority columns stand where they belong, empty while the admission holds neither.
    const QStringList tail = shown.mid(13);
    // With 17 columns, the part from index 13 holds the last four, at 13 to 16. The two blank
    // cells checked next are therefore the type at 14 and the priority at 16.
    EXPECT_EQ(tail, (QStringList{his::translate("ICD_10"), his::translate("Icu_type"), his::translate("Bed_no"),
                                 his::translate("Patient_priority")}));
    EXPECT_EQ(text(m, 0, 14), QString());
    EXPECT_EQ(text(m, 0, 16), QString());
    const int blood = int(shown.indexOf(his::translate("Blood_group")));
    const int rh = int(shown.indexOf(his::translate("Rh_type")));
    ASSERT_GE(blood, 0);
    // Both columns show the one stored value unsplit, group and rhesus sign together.
    EXPECT_EQ(text(m, 0, blood), QStringLiteral("A_POSITIVE"));
    EXPECT_EQ(text(m, 0, rh), QStringLiteral("A_POSITIVE"));
    const int icd = int(shown.indexOf(his::translate("ICD_10")));
    // The code comes from the stay's nested admissionQueue and its name from the lookup, so the
    // cell may show its full text later than the row itself.
    ASSERT_TRUE(his::test::waitFor([&] { return text(m, 0, icd) == QStringLiteral("J18.9 - Pneumonia"); }, 3000));
    EXPECT_EQ(text(m, 0, int(shown.indexOf(his::translate("Bed_no")))), QStringLiteral("ICU - 201-1"));

    QTableView* view = screen->table()->view();
    // The signal is emitted directly, which spares the test from finding the cell on screen. The
    // index is taken from the view's own model, as the signal would carry it.
    emit view->doubleClicked(view->model()->index(0, 3));
    his::test::settle();
    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened[0].title, "ICU (Бат Анар)");
    EXPECT_EQ(tabs.opened[0].path, "/idp-details?id=a1");

    // Row 1 is the stay without a bed, so its first action assigns one.
    const std::vector<his::DropdownItem> actions = screen->table()->rowMenuItems(1);
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_EQ(actions[0].label, his::translate("Assign_bed"));
    EXPECT_EQ(actions[3].label, his::translate("Discharge"));

    // Pages count from zero, so 1 is the second of the two pages; the request must carry the same
    // number unchanged.
    screen->provider().onChangePage(1);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(lastBody("POST", kAdmissionSearch)["range"]["page"], 1);
}

TEST_F(ICUScreensTest, DischargeSendsTheDischargeAndReloadsABedMoveSavesTheChosenBed) {
    stub->on("POST", "/ipd/admission/discharge-patient", StubReply::json(R"({"id":"a1","voided":false,"status":"DISCHARGED"})"));
    stub->on("POST", "/ipd/transfer/transfer-bed", StubReply::json(R"({"id":"t1","voided":false})"));
    auto* screen = show<his::ICUAdmissionList>(2);
    std::size_t before = requests("POST", kAdmissionSearch);
    screen->table()->handleRowMenuChoice(0, his::translate("Discharge"));
    his::test::answerNoteDialog(QStringLiteral("Better"));
    ASSERT_TRUE(his::test::waitFor([&] { return requests("POST", "/ipd/admission/discharge-patient") == 1; }, 3000));
    EXPECT_EQ(lastBody("POST", "/ipd/admission/discharge-patient")["admissionId"], "a1");
    ASSERT_TRUE(his::test::waitFor([&] { return requests("POST", kAdmissionSearch) == before + 1; }, 3000));

    before = requests("POST", kAdmissionSearch);
    // Created only now, since the discharge above had to open the real note dialog.
    his::test::ScriptedDialogPort dialogs;
    // The bed dialog answers with the id of the chosen bed, and that id must reach the server as
    // bedId.
    dialogs.results["BedTransferDialog"] = "b2";
    QCoro::waitFor(screen->showTransferBedDialog(screen->provider().admissions()[0]));
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].arguments["location"]["id"], "room-1");
    EXPECT_EQ(lastBody("POST", "/ipd/transfer/transfer-bed")["bedId"], "b2");
    ASSERT_TRUE(his::test::waitFor([&] { return requests("POST", kAdmissionSearch) == before + 1; }, 3000));
}

} // namespace icu_screens_test
