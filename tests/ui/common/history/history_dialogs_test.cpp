// The audit trail, black-list and diagnosis history dialogs against the loopback stub: what they
// ask for, what they show and how they end a failed load.
#include <algorithm>

#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QTableView>

#include "core/lookup/history_providers.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/history/audit_history_dialog.h"
#include "ui/patient/black_list_reasons_dialog.h"
#include "ui/patient/patient_popups.h"
#include "ui/emr/diagnose_history_dialog.h"
#include "ui/common/note_input_dialog.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "support/delayed_replies.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include <QApplication>
#include <QTest>

namespace his {

using test::StubReply;

namespace {
namespace HIS_LOCAL {

// Looks among the visible top-level widgets, so a dialog must be on screen when this is called.
// Name and type both have to match; a hidden widget of the same name is passed over, and with no
// match the result is null, which the callers assert on first.
template <typename T>
T* shownSurface(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            if (auto* t = qobject_cast<T*>(w)) return t;
    return nullptr;
}

// A 26-character user id.
std::string uid(char c) { return std::string(25, '0') + c; }

// One audit entry is an array of three: the state of the entity, the revision with its time in
// milliseconds since 1970, and the action. The same millis value serves as revision id, so entries
// of one test need different times to have different ids.
Json row(Json data, std::int64_t millis, const char* action) {
    return Json::array({std::move(data), Json{{"id", millis}, {"timestamp", millis}}, Json(action)});
}

// The total stays 0 however many rows are passed, so the tests that expect rows also show that the
// dialogs take them from the data list and not from the total.
std::string page(Json rows) { return Json{{"data", std::move(rows)}, {"totalCount", 0}}.dump(); }

// Collects the text of the labels with this name below the widget. Comparing the whole list with
// an expected one checks the number of labels as well as their text; an empty list means that
// there is no such label.
QStringList texts(QWidget* within, const char* name) {
    QStringList out;
    for (auto* label : within->findChildren<QLabel*>(name)) out << label->text();
    return out;
}

} // namespace HIS_LOCAL
} // namespace

// Each test registers its own history reply on the stub, opens a dialog over window_, waits with
// loaded() and then reads the widgets by object name. The replies that the tests share, such as
// the resolved users, are registered in SetUp.
class HistoryDialogsTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // With the catalogue emptied first, the five keys installed next are the whole
        // translation. Titles outside it are expected as their bare key, for example
        // Patient_diagnose_history.
        Translator::instance().clear();
        Translator::instance().install("en", {{"History", "History"}, {"Created", "Created"}, {"Status", "Status"},
                                              {"Registered", "Registered"}, {"List", "List"}});
        Translator::instance().setLanguage("en");
        // The pause is a static setting shared by the buttons of the whole process, so TearDown
        // has to put 1000 back for the tests that run later.
        AppSolidButton::setPauseMs(0);
        window_ = std::make_unique<QMainWindow>();
        // The dialogs take their size from this window: a width of 1200 gives bodies of 840 (0.7)
        // and 960 (0.8), and a height of 800 gives a table view of 560.
        window_->resize(1200, 800);
        window_->show();
        test::settle();
        stub->on("POST", "/elastic/general/search", StubReply::json(R"({"data":[],"totalCount":0})"));
        // User 1 is the one author that can be resolved. Tests which need an unknown author use
        // another last character, for example uid('8').
        stub->on("POST", "/main/app/entity-map",
                 StubReply::json(R"({"practitioners":{")" + HIS_LOCAL::uid('1') +
                                 R"(":{"id":"u1","fullName":"Bat Dorj","code":"D7","imagePath":"a.png"}}})"));
    }
    // The window goes before the server fixture is taken down, and settle() lets the events of its
    // destruction run while the fixture is still up.
    void TearDown() override {
        window_.reset();
        test::settle();
        AppSolidButton::setPauseMs(1000);
        ServerFixture::TearDown();
    }
    // Waits until the holder's load has ended.
    template <class Holder> static bool loaded(Holder& holder) {
        // The second wait runs after the holder has stopped loading; if that takes more than 5
        // seconds the result is false at once. Callers wrap this in ASSERT_TRUE, so they don't
        // read widgets of a load that is still running.
        return his::test::waitFor([&] { return !holder.isLoading(); }, 5000) && waitForReplies();
    }

    std::unique_ptr<QMainWindow> window_;
    test::RecordingNotifier toasts;
    // Fixes the local time for the whole test, since the expected dates are written in it.
    // 1709773500000 is 01:05 UTC on March 7, 2024 and is shown eight hours later, as 09:05.
    test::ScopedTimeZone zone{"Asia/Ulaanbaatar"};
};

// Follows one dialog from the open request to its close: progress first, then a block for each
// readable row, then the comparison of the second state with the first.
TEST_F(HistoryDialogsTest, AuditDialogShowsTheFeedOfChanges) {
    const std::string author = HIS_LOCAL::uid('1');
    // The text in the middle can't be read as a row. It stands between two good ones to show that
    // reading goes on after it and that the next state is still compared with the one before it.
    const Json rows = Json::array({
        HIS_LOCAL::row(Json{{"creatorUserId", author}, {"status", "REGISTERED"}, {"tags", {1, 2}}}, 1709773500000, "ADD"),
        "not a row",
        HIS_LOCAL::row(Json{{"creatorUserId", author}, {"modifierUserId", author}, {"status", "ACTIVE"}, {"tags", {1, 2}}},
                       1709777100000, "MOD"),
    });
    stub->on("GET", "/encounter/encounter-audit/entity/audit/e1", StubReply::json(HIS_LOCAL::page(rows)));
    // The returned task stands for the open dialog: it is not ready while the dialog is up and
    // becomes ready once it has closed. It must be kept to check both ends.
    auto shown = PopupFactory::showAuditHistoryDialog(window_.get(), "encounter/encounter-audit/entity/audit/e1");
    auto* dialog = HIS_LOCAL::shownSurface<DialogAuditHistory>("dialogAuditHistory");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "History");
    EXPECT_FALSE(dialog->barrierDismissible());
    EXPECT_EQ(dialog->bodyWidth(), int(window_->width() * 0.7));
    // This has to come before loaded(), as the progress is hidden again when the load ends.
    EXPECT_TRUE(dialog->findChild<QWidget*>("auditProgress")->isVisible());
    ASSERT_TRUE(loaded(dialog->holder()));
    test::settle();

    EXPECT_EQ(stub->requestsTo("GET", "/encounter/encounter-audit/entity/audit/e1").size(), 1u);
    EXPECT_FALSE(dialog->findChild<QWidget*>("auditProgress")->isVisible());
    EXPECT_FALSE(dialog->findChild<QWidget*>("auditNotFound")->isVisible());
    const auto blocks = dialog->findChildren<QWidget*>("auditBlock");
    ASSERT_EQ(blocks.size(), 2);  // the unreadable row is left out, and told
    // The index counts from 0, so item 1 is the second element of the rows.
    EXPECT_TRUE(printedError("Page item 1 left out: "));
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "warning");
    EXPECT_EQ(toasts.entries[0].description, translatePlural("Rows_not_read", 1));
    EXPECT_EQ(HIS_LOCAL::texts(blocks[0], "auditDate"), QStringList{"March 07, 2024 09:05"});
    // The rows carry just the user id. Name and code come from the entity-map reply, and the code
    // is shown with a # in front.
    EXPECT_EQ(HIS_LOCAL::texts(blocks[0], "auditActor"), QStringList{"Bat Dorj"});
    EXPECT_EQ(HIS_LOCAL::texts(blocks[0], "auditActorCode"), QStringList{"#D7"});
    // The first state has nothing before it to be compared with, so its block says Created and has
    // no change lines.
    EXPECT_EQ(HIS_LOCAL::texts(blocks[0], "auditCreated"), QStringList{"Created"});
    EXPECT_TRUE(blocks[0]->findChildren<QWidget*>("auditLine").isEmpty());

    EXPECT_EQ(HIS_LOCAL::texts(blocks[1], "auditDate"), QStringList{"March 07, 2024 10:05"});
    EXPECT_TRUE(HIS_LOCAL::texts(blocks[1], "auditCreated").isEmpty());
    const auto lines = blocks[1]->findChildren<QWidget*>("auditLine");
    ASSERT_EQ(lines.size(), 1);  // equal lists and the modifier give no line
    EXPECT_EQ(HIS_LOCAL::texts(lines[0], "auditNew"), QStringList{"Registered"});
    EXPECT_EQ(HIS_LOCAL::texts(lines[0], "auditOld"), QStringList{"Active"});
    EXPECT_EQ(HIS_LOCAL::texts(lines[0], "auditLabel"), QStringList{"(Status)"});
    EXPECT_TRUE(lines[0]->findChild<QLabel*>("auditNew")->textInteractionFlags() & Qt::TextSelectableByMouse);

    // A point near the corner lies on the barrier around the centred panel. As
    // barrierDismissible() is false, the click must leave the task unfinished.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));  // outside the panel: stays
    test::settle();
    EXPECT_FALSE(shown.isReady());
    QTest::mouseClick(dialog->findChild<QWidget*>("dialogClose"), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(shown.isReady());
}

// Three different replies must end in the same view: an error status, a good status whose data is
// an object instead of a list, and a valid page without rows.
TEST_F(HistoryDialogsTest, AFailedAuditLoadShowsTheNotFoundView) {
    struct Case {
        const char* name;
        StubReply reply;
    };
    const Case cases[] = {
        {"server error", StubReply::json(R"({"message":"boom"})", 500)},
        {"not a page", StubReply::json(R"({"data":{"a":1}})")},
        {"empty", StubReply::json(R"({"data":[]})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registering the route again replaces the reply of the previous round, so the address can
        // stay the same for all cases.
        stub->on("GET", "/ipd/admission-audit/entity/audit/ad1", c.reply);
        auto shown = PopupFactory::showAuditHistoryDialog(window_.get(), "ipd/admission-audit/entity/audit/ad1");
        auto* dialog = HIS_LOCAL::shownSurface<DialogAuditHistory>("dialogAuditHistory");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(loaded(dialog->holder()));
        test::settle();
        EXPECT_FALSE(dialog->findChild<QWidget*>("auditProgress")->isVisible());
        EXPECT_TRUE(dialog->findChild<QWidget*>("auditNotFound")->isVisible());
        EXPECT_TRUE(dialog->findChildren<QWidget*>("auditBlock").isEmpty());
        // The dialogs of all rounds share one object name. Closing this one keeps shownSurface()
        // from finding it again in the next round.
        dialog->leave();
        test::settle();
        EXPECT_TRUE(shown.isReady());
    }
}

// The feed is used here as a plain widget without the dialog around it. Its holder loads from
// construction on, with no call to show it.
TEST_F(HistoryDialogsTest, EmbeddedFeedShowsTheBlocksAlone) {
    stub->on("GET", "/main/patient-audit/entity/audit/pa1",
             StubReply::json(HIS_LOCAL::page(Json::array({HIS_LOCAL::row(Json{{"status", "A"}}, 1000, "ADD")}))));
    auto* feed = new AuditHistoryFeed("main/patient-audit/entity/audit/pa1", window_.get());
    ASSERT_TRUE(loaded(feed->holder()));
    EXPECT_EQ(feed->findChildren<QWidget*>("auditBlock").size(), 1);
    // Asks for no such widget at all, not merely for a hidden one: the embedded feed leaves the
    // empty view to its host.
    EXPECT_EQ(feed->findChild<AppNotfound*>(), nullptr);
    delete feed;
}

TEST_F(HistoryDialogsTest, BlackListGridListsEveryStateWithAReasonAndAddsOne) {
    const std::string author = HIS_LOCAL::uid('1'), stranger = HIS_LOCAL::uid('8');
    // Three states, two expected table rows. The first has no blackListReason field and is left
    // out; the last has the field with an empty text and is kept, so it is the presence of the
    // field that counts.
    const Json first = Json::array({
        HIS_LOCAL::row(Json{{"firstName", "A"}}, 1709773500000, "ADD"),
        HIS_LOCAL::row(Json{{"blackListReason", "Threatened staff"}, {"modifierUserId", author}}, 1709777100000, "MOD"),
        HIS_LOCAL::row(Json{{"blackListReason", ""}, {"modifierUserId", stranger}}, 1709780700000, "MOD"),
    });
    stub->on("GET", "/main/patient-audit/entity/audit/pa1", StubReply::json(HIS_LOCAL::page(first)));
    auto shown = PopupFactory::showBlackListDialog(window_.get(), "pa1");
    auto* dialog = HIS_LOCAL::shownSurface<PatientBlackListReasonsDialog>("patientBlackListReasonsDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "List");
    EXPECT_TRUE(dialog->barrierDismissible());
    EXPECT_EQ(dialog->bodyWidth(), int(window_->width() * 0.8));
    EXPECT_EQ(dialog->table()->view()->height(), window_->height() - 240);
    ASSERT_TRUE(loaded(dialog->holder()));
    test::settle();

    AppTableModel& model = dialog->table()->model();
    // Reads the model at the time of the call, so the same lambda also serves after the reload.
    // That relies on the table keeping its model object when the rows change.
    const auto cell = [&](int r, int c) { return model.index(r, c).data().toString(); };
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(cell(0, 0), "2024-03-07 10:05");
    EXPECT_EQ(cell(0, 1), "Threatened staff");
    EXPECT_EQ(cell(0, 2), "Bat Dorj");
    EXPECT_EQ(cell(1, 0), "2024-03-07 11:05");
    EXPECT_EQ(cell(1, 1), "");
    EXPECT_EQ(cell(1, 2), "");  // an author who is not among the resolved users
    EXPECT_FALSE(dialog->table()->findChild<AppLoading*>("appTableLoader")->isVisible());

    // Add: the reason is saved on the patient and the history read again.
    Json second = first;
    second.push_back(HIS_LOCAL::row(Json{{"blackListReason", "Again"}, {"modifierUserId", author}}, 1709784300000, "MOD"));
    // Both replies must be in place before the click, because saving triggers the reload by
    // itself. The new page has four entries, of which three have the reason field, hence the wait
    // for three rows below.
    stub->on("GET", "/main/patient-audit/entity/audit/pa1", StubReply::json(HIS_LOCAL::page(second)));
    stub->on("PUT", "/main/patient/pa1", StubReply::json(R"({"id":"pa1"})"));
    // Drops the requests of the first load, so that the counts of 1 below belong to the save and
    // its reload alone.
    stub->clearRequests();
    QTest::mouseClick(dialog->findChild<QWidget*>("blackListAdd"), Qt::LeftButton);
    test::settle();
    auto* note = HIS_LOCAL::shownSurface<NoteInputDialog>("noteInputDialog");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->title(), "Notes");
    note->field()->editor()->input()->setFocus();
    QTest::keyClicks(note->field()->editor()->input(), "Again");
    QTest::mouseClick(note->findChild<QWidget*>("noteDialogSave"), Qt::LeftButton);
    // Waits for the rows and not for isLoading(): the save runs before the reload, so right after
    // the click the holder need not be loading yet.
    ASSERT_TRUE(his::test::waitFor([&] { return model.rowCount() == 3; }, 5000));
    ASSERT_TRUE(waitForReplies());
    const auto put = stub->requestsTo("PUT", "/main/patient/pa1");
    ASSERT_EQ(put.size(), 1u);
    // Comparing parsed values ignores spacing and still fails on an extra field: the update must
    // carry the reason and nothing else of the patient.
    EXPECT_EQ(Json::parse(put[0].body), Json::parse(R"({"blackListReason":"Again"})"));
    EXPECT_EQ(stub->requestsTo("GET", "/main/patient-audit/entity/audit/pa1").size(), 1u);
    EXPECT_EQ(cell(2, 1), "Again");
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().description, "Success");

    QTest::mouseClick(dialog->findChild<QWidget*>("blackListClose"), Qt::LeftButton);
    test::settle();
    ASSERT_TRUE(shown.isReady());
    // Closing the dialog gives the caller no value, even after a reason was added. The task is
    // moved into the wait and can't be used afterwards.
    EXPECT_FALSE(QCoro::waitFor(std::move(shown)).has_value());
}

// Covers an error status, data of the wrong type and an empty list. In each case the loader has to
// go away and the table must show its not-found view, so that a failure doesn't look like endless
// loading.
TEST_F(HistoryDialogsTest, AFailedBlackListLoadEndsWithAnEmptyTable) {
    for (const StubReply& reply : {StubReply::json("{}", 500), StubReply::json(R"({"data":"rows"})"),
                                   StubReply::json(R"({"data":[]})")}) {
        stub->on("GET", "/main/patient-audit/entity/audit/pa2", reply);
        auto* dialog = new PatientBlackListReasonsDialog(window_.get(), "pa2");
        auto shown = showModal(dialog);
        ASSERT_TRUE(loaded(dialog->holder()));
        test::settle();
        EXPECT_EQ(dialog->table()->model().rowCount(), 0);
        EXPECT_FALSE(dialog->table()->findChild<AppLoading*>("appTableLoader")->isVisible());
        EXPECT_TRUE(dialog->table()->findChild<AppNotfound*>("appTableNotFound")->isVisible());
        dialog->leave();
        test::settle();
    }
}

// The server refuses the update with 400. Its message must reach the user in a popup, and the
// table must stay as it was, without a reload.
TEST_F(HistoryDialogsTest, AFailedSaveKeepsTheRows) {
    stub->on("GET", "/main/patient-audit/entity/audit/pa1",
             StubReply::json(HIS_LOCAL::page(Json::array({HIS_LOCAL::row(Json{{"blackListReason", "R"}}, 1000, "MOD")}))));
    stub->on("PUT", "/main/patient/pa1", StubReply::json(R"({"message":"Patient merged"})", 400));
    auto* dialog = new PatientBlackListReasonsDialog(window_.get(), "pa1");
    auto shown = showModal(dialog);
    ASSERT_TRUE(loaded(dialog->holder()));
    stub->clearRequests();
    dialog->add();
    test::settle();
    auto* note = HIS_LOCAL::shownSurface<NoteInputDialog>("noteInputDialog");
    ASSERT_NE(note, nullptr);
    note->field()->editor()->input()->setFocus();
    QTest::keyClicks(note->field()->editor()->input(), "X");
    QTest::mouseClick(note->findChild<QWidget*>("noteDialogSave"), Qt::LeftButton);
    ASSERT_TRUE(waitForReplies());
    ModalSurface* popup = nullptr;
    // The lambda assigns on purpose: each try stores the found popup, and the wait ends with the
    // first one that isn't null.
    ASSERT_TRUE(his::test::waitFor([&] { return (popup = HIS_LOCAL::shownSurface<ModalSurface>("customSmallPopUp")); }, 5000));
    EXPECT_EQ(popup->findChild<QLabel*>("popupText")->text(), "Patient merged");
    popup->leave();
    test::settle();
    // The requests were cleared after the first load, so any history request found here would come
    // from the failed save.
    EXPECT_TRUE(stub->requestsTo("GET", "/main/patient-audit/entity/audit/pa1").empty());
    EXPECT_EQ(dialog->table()->model().rowCount(), 1);
    dialog->leave();
    test::settle();
}

// Five results become one table row: the one of patient pa2 is dropped, and the four of visit v1
// are merged, with the archetype id deciding the column.
TEST_F(HistoryDialogsTest, DiagnosisHistoryShowsOnlyThePatientsVisits) {
    const std::string author = HIS_LOCAL::uid('1');
    // The diagnosis text lies deep in the result, under results, a5, value and value again. All
    // results share author and date, so the merged row has one of each.
    const auto result = [&](const char* archetype, const char* patient, const char* visit, const char* text) {
        return Json{{"archetypeId", archetype}, {"patientId", patient}, {"visitId", visit}, {"creatorUserId", author},
                    {"dateCreated", "2024-05-01 10:00"}, {"results", Json::array({Json{{"a5", {{"value", {{"value", text}}}}}}})}};
    };
    const Json reply = Json::array({
        result("6858c988d590854ab8816f7b", "pa1", "v1", "A00 - Cholera"),
        result("6858c988d590854ab8816f7b", "pa2", "v9", "Z99 - Someone else"),
        result("6857e577d590854ab8815b41", "pa1", "v1", "A01 - Typhoid"),
        result("6858cedfd590854ab8817006", "pa1", "v1", "K1 - Complication"),
        result("6858d0eed590854ab8817024", "pa1", "v1", "D1 - Differential"),
    });
    stub->on("POST", "/report/tm/archetype-result/search", StubReply::json(reply.dump()));
    auto* dialog = new PatientDiagnoseHistoryDialog(window_.get(), "pa1");
    auto shown = showModal(dialog);
    EXPECT_EQ(dialog->title(), "Patient_diagnose_history");
    EXPECT_TRUE(dialog->barrierDismissible());
    EXPECT_EQ(dialog->bodyWidth(), int(window_->width() * 0.7));
    ASSERT_TRUE(loaded(dialog->holder()));
    test::settle();

    const auto searches = stub->requestsTo("POST", "/report/tm/archetype-result/search");
    ASSERT_EQ(searches.size(), 1u);
    const Json body = Json::parse(searches[0].body);
    EXPECT_EQ(body["patientIds"], Json::array({"pa1"}));
    EXPECT_EQ(body["archetypeIds"], Json(diagnoseHistoryArchetypes()));
    // The results repeat the same author, yet the id is asked for once.
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", "/main/app/entity-map")[0].body)["practitionerIds"], Json::array({author}));

    QGridLayout* grid = dialog->grid();
    ASSERT_EQ(grid->rowCount(), 2);  // the header and the one visit of the patient
    // itemAtPosition() gives null for an unused cell, so this works only where a label exists. The
    // empty cell (1, 4) must therefore hold a label without text.
    const auto at = [&](int r, int c) { return qobject_cast<QLabel*>(grid->itemAtPosition(r, c)->widget())->text(); };
    EXPECT_EQ(at(0, 0), "Date");
    EXPECT_EQ(at(0, 5), "Differential diagnosis name");
    EXPECT_EQ(at(1, 0), "2024-05-01 10:00");
    EXPECT_EQ(at(1, 1), "Bat Dorj");
    EXPECT_EQ(at(1, 2), "1) A00 - Cholera\n2) A01 - Typhoid");
    EXPECT_EQ(at(1, 3), "K1 - Complication");
    EXPECT_EQ(at(1, 4), "");
    EXPECT_EQ(at(1, 5), "D1 - Differential");
    dialog->leave();
    test::settle();
}

// A failed, malformed or empty search leaves the six header labels and no visit row. Without
// results there are no authors, so the users aren't asked for either; clearing the requests in
// each round keeps that check to its own round.
TEST_F(HistoryDialogsTest, AFailedDiagnosisSearchShowsTheHeaderAlone) {
    for (const StubReply& reply : {StubReply::json("{}", 500), StubReply::json(R"({"not":"a list"})"),
                                   StubReply::json("[]")}) {
        stub->on("POST", "/report/tm/archetype-result/search", reply);
        stub->clearRequests();
        auto* dialog = new PatientDiagnoseHistoryDialog(window_.get(), "pa1");
        auto shown = showModal(dialog);
        ASSERT_TRUE(loaded(dialog->holder()));
        test::settle();
        EXPECT_EQ(dialog->holder().diagnoses().size(), 0u);
        EXPECT_EQ(dialog->grid()->count(), 6);
        EXPECT_TRUE(stub->requestsTo("POST", "/main/app/entity-map").empty());
        dialog->leave();
        test::settle();
    }
}

// Three dialogs are closed while their requests are still on the way. The late replies then arrive
// with nothing left to fill, and handling them must not touch a closed dialog.
TEST_F(HistoryDialogsTest, ADialogClosedBeforeItsReplyIsLeftAlone) {
    const std::string rows = HIS_LOCAL::page(Json::array({HIS_LOCAL::row(Json{{"blackListReason", "R"}}, 1000, "MOD")}));
    // The counter is shared with the stub's reply, which counts the calls outside this function;
    // being atomic, it can be read here while the wait is polling.
    const auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("GET", "/main/patient-audit/entity/audit/pa1", test::slowFirstReply(rows, rows, calls));
    auto* reasons = new PatientBlackListReasonsDialog(window_.get(), "pa1");
    auto reasonsShown = showModal(reasons);
    auto* audit = new DialogAuditHistory(window_.get(), "main/patient-audit/entity/audit/pa1");
    auto auditShown = showModal(audit);
    // The diagnosis history reads its patient after the search answers: by then it is closed.
    const auto searches = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", "/report/tm/archetype-result/search", test::slowFirstReply("[]", "[]", searches));
    auto* diagnoses = new PatientDiagnoseHistoryDialog(window_.get(), "pa1");
    auto diagnosesShown = showModal(diagnoses);
    // Closing before the requests have reached the stub would test something else. Two history
    // calls, one each from the reasons and the audit dialog, and one search must have arrived
    // first.
    ASSERT_TRUE(his::test::waitFor([&] { return *calls == 2 && *searches == 1; }, 5000));
    audit->leave();
    reasons->leave();
    diagnoses->leave();
    test::settle();
    EXPECT_TRUE(reasonsShown.isReady());
    EXPECT_TRUE(auditShown.isReady());
    EXPECT_TRUE(diagnosesShown.isReady());
    // Lets the delayed replies come in and then runs the pending events. There is no further value
    // to compare: the test passes if this goes through without a crash.
    EXPECT_TRUE(waitForReplies());
    test::settle();
}

} // namespace his
