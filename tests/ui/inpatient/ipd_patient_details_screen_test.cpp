// The inpatient details screen on the stub: the stay's facts, the record of its own visit, the
// actions by status, a bed transfer through the bed dialog, the error line with Retry, and the
// refresh mark while the tab is current or not.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/dialogs/inpatient_dialogs.h"
#include "core/app/dialogs/theatre_dialogs.h"
#include "core/base/json.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/modal_surface.h"
#include "ui/emr/emr_screen.h"
#include "ui/inpatient/ipd_patient_details_screen.h"
#include "ui/nursing/nursing_widgets.h"

namespace ipd_patient_details_screen_test {

using his::test::StubReply;

// One reply body serves each stay test: the ids in it (visit v-1, ward w-1, room r-3, bed b-2,
// patient p-1) come back later in record inputs, dialog arguments and request paths, so changing
// one here means changing the matching expectation. The status is left as a placeholder for stay()
// to fill.
constexpr const char* kStay = R"({"id":"adm-1","voided":false,"status":"%STATUS%","visitId":"v-1","patientId":"p-1",
    "admittingPractitionerId":"pr-9","emrNo":"EMR-7","dayOfStay":4,"baseType":"IPD",
    "admissionDate":"2024-06-01T08:30:00","dischargeDate":"2024-06-12T00:00:00",
    "patient":{"id":"p-1","voided":false,"lastName":"Бат","firstName":"Анu"},
    "ward":{"id":"w-1","voided":false,"name":"Surgery ward"},"locationId":"r-3",
    "location":{"id":"r-3","voided":false,"name":"Room 3"},"bed":{"id":"b-2","voided":false,"code":"B-2"}})";

std::string stay(const std::string& status) {
    std::string text = kStay;
    // The 8 is the length of "%STATUS%"; "ADMITTED" takes its place and the closing quote after it
    // stays. The search result is not checked, so kStay must keep the placeholder: without it
    // replace would throw std::out_of_range.
    text.replace(text.find("%STATUS%"), 8, status);
    return text;
}

// SetUp scripts the replies, logs a user in and routes to the stay's tab. A test then calls
// showScreen(), which builds the screen in a window of its own, and loaded(), which waits for the
// replies to turn into a record and a visit list. A test that needs another status calls
// scriptStay() before showScreen(), because the stay is read when the screen appears.
class IPDPatientDetailsScreenTest : public his::test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        his::setAssetRoot({});
        // A fatal failure here ends SetUp and the test body is skipped, but TearDown still runs;
        // its resets are harmless on pointers that were never filled.
        ASSERT_TRUE(his::UtilsLocalization::initLanguages());
        his::Translator::instance().setLanguage("en");
        his::resetStatusTables();
        // The pause is a static setting that outlives the fixture, so TearDown sets 1000 again for
        // the tests that follow in the same process.
        his::AppSolidButton::setPauseMs(0);
        scriptStay("ADMITTED");
        stub->on("GET", "/emd/emdDiagnosis/v-1", StubReply::json(R"({"id":"e-1","voided":false,"parentServiceNumber":"SN-44"})"));
        stub->on("GET", "/main/visit/v-1", StubReply::json(R"({"id":"v-1","voided":false,"patientId":"p-1","visitDate":"2024-06-01T08:00:00"})"));
        // The search gives one visit, v-3, and the stay's own visit v-1 has its own route above.
        // Together they make the two visits that loaded() expects by default.
        stub->on("POST", "/main/visit/search", StubReply::json(R"({"data":[
            {"id":"v-3","voided":false,"visitDate":"2024-06-05T09:00:00"}],"totalCount":1})"));
        prefs().setToken("token-1");
        prefs().setLoggedInUser(his::Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
        // The default route is static too and is set before the providers are built; TearDown
        // returns it to "/".
        his::AppProvider::setDefaultRoute(QStringLiteral("/idp-details?id=adm-1"));
        providers_ = std::make_unique<his::AppProviders>();
        providers_->makeCurrent();
        providers_->app().router().go(QStringLiteral("/idp-details?id=adm-1"));
        his::test::settle();
    }
    // The order matters: open dialogs leave first, then the window goes with its screen, and the
    // providers are released last, so the screen is not destroyed after the objects it works with.
    // The settle() calls between give pending events their turn while those objects still exist.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* surface = qobject_cast<his::ModalSurface*>(w); surface && surface->isVisible()) surface->leave();
        his::test::settle();
        window_.reset();
        his::test::settle();
        providers_.reset();
        his::AppProvider::setDefaultRoute(QStringLiteral("/"));
        his::AppSolidButton::setPauseMs(1000);
        his::resetStatusTables();
        ServerFixture::TearDown();
    }
    // Replaces the reply for later reads of the stay. A screen already shown does not change until
    // it reads again.
    void scriptStay(const std::string& status) { stub->on("GET", "/ipd/admission/adm-1", StubReply::json(stay(status))); }

    // The window owns the screen, so the returned pointer is for use, not for deleting. A second
    // call replaces window_ and destroys the earlier screen, after which the earlier pointer must
    // not be used. The replies may still be on their way when this returns.
    his::IPDPatientDetailsScreen* showScreen(const QString& id = QStringLiteral("adm-1")) {
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1280, 800);
        auto* screen = new his::IPDPatientDetailsScreen(id, window_.get());
        window_->setCentralWidget(screen);
        window_->show();
        his::test::settle();
        return screen;
    }
    // Shown with its record built and its visits listed.
    bool loaded(his::IPDPatientDetailsScreen* screen, std::size_t visits = 2) {
        // The record and the visit choice are tested for null first, as they do not exist until
        // replies have come in. A false result after 8 seconds is returned rather than asserted,
        // so the caller should wrap the call in ASSERT_TRUE.
        const bool done = his::test::waitFor([&] {
            his::test::settle();
            return screen->record() && screen->visitChoice() && screen->provider().visits().size() == visits;
        }, 8000);
        his::test::settle();
        return done;
    }
    // Buttons are told apart by object name, not by shown label: "ipdDetailsAction:Discharge"
    // becomes "Discharge". The prefix is cut by length without being checked, and the order is
    // that of the buttons.
    std::vector<QString> actionNames(his::IPDPatientDetailsScreen* screen) {
        std::vector<QString> names;
        for (QWidget* w : screen->actionButtons()) names.push_back(w->objectName().mid(QStringLiteral("ipdDetailsAction:").size()));
        return names;
    }
    // Tests take this count before an action and compare it afterwards, so a reload shows up as
    // one more read.
    std::size_t reads() const { return stub->requestsTo("GET", "/ipd/admission/adm-1").size(); }

    std::unique_ptr<his::AppProviders> providers_;
    std::unique_ptr<QMainWindow> window_;
    his::test::RecordingNotifier toasts;
    his::test::RecordingPopupPort popups;
};

TEST_F(IPDPatientDetailsScreenTest, TheStayShowsItsFactsTheRecordOfItsVisitAndItsVisits) {
    auto* screen = showScreen();
    ASSERT_TRUE(loaded(screen));
    const auto& cards = screen->headerCards();
    ASSERT_EQ(cards.size(), 11u);
    EXPECT_EQ(cards[0]->valueText(), "EMR-7");
    EXPECT_EQ(cards[2]->valueText(), "");
    EXPECT_EQ(cards[3]->valueText(), "");
    // Both ends are cut to the day: 2024-06-01T08:30:00 and 2024-06-12T00:00:00 give this text.
    EXPECT_EQ(cards[5]->valueText(), "2024-06-01 ~ 2024-06-12");
    EXPECT_EQ(cards[8]->valueText(), "B-2");
    // The number comes from the separate diagnosis reply for v-1, which loaded() does not wait
    // for.
    EXPECT_TRUE(his::test::waitFor([&] { return cards[10]->valueText() == "SN-44"; }, 3000));
    const his::EmrScreenInputs& inputs = screen->record()->inputs();
    EXPECT_EQ(inputs.visitId, "v-1");
    EXPECT_EQ(inputs.parentVisitId, "v-1");
    EXPECT_EQ(inputs.admissionId, "adm-1");
    EXPECT_EQ(inputs.emrType, his::EMRType::ipd) << "\"IPD\" names no record kind";
    EXPECT_TRUE(inputs.hideProfileCard);
    EXPECT_TRUE(inputs.showOrderTable);
    EXPECT_EQ(screen->visitChoice()->shownText(), "2024-06-01");
    // The box fills what the window leaves below the fixed part above it, so the expectation
    // follows the window's real height instead of assuming 800.
    EXPECT_EQ(screen->recordBox()->height(), window_->height() - his::IPDPatientDetailsScreen::kAboveRecord);
    // The window was resized to 1280; a wider one would mean that the content's minimum width had
    // pushed it out.
    EXPECT_LE(window_->width(), 1280);

    // Choosing another visit replaces the record's inputs. The condition asks for record() afresh
    // on each pass, because a pointer kept from before the change might no longer be the shown
    // record.
    screen->provider().onChangeVisit(std::string("v-3"));
    ASSERT_TRUE(his::test::waitFor([&] {
        his::test::settle();
        return screen->record() && screen->record()->inputs().visitId == "v-3";
    }, 5000));
}

TEST_F(IPDPatientDetailsScreenTest, TheActionRowFollowsTheStatus) {
    // These three stand between the actions particular to a status and the closing one. ADMITTED
    // therefore gives 4 + 3 + 1 = 8 buttons, DISCHARGED 0 + 3 + 1 = 4, with the last one changed
    // to the cancellation.
    const std::vector<QString> always{"History", "Битүүмжийн түүх", "Surgery_a"};
    struct Case {
        const char* status;
        std::vector<QString> first;
        QString last;
    };
    for (const Case& c : {Case{"ADMITTED", {"Change_doctor", "Transfer_ward", "Transfer_bed", "Extend_discharge_date"}, "Discharge"},
                          Case{"DISCHARGED", {}, "Discharge_cancellation"}, Case{"TRANSFERRED", {}, "Discharge"}}) {
        SCOPED_TRACE(c.status);
        // Must come before showScreen(), which makes a new screen and so a new read on each pass.
        scriptStay(c.status);
        auto* screen = showScreen();
        ASSERT_TRUE(loaded(screen));
        std::vector<QString> expected = c.first;
        expected.insert(expected.end(), always.begin(), always.end());
        expected.push_back(c.last);
        EXPECT_EQ(actionNames(screen), expected);
        for (QWidget* button : screen->actionButtons()) EXPECT_EQ(button->height(), 24);
    }
}

TEST_F(IPDPatientDetailsScreenTest, ABedChosenInTheBedDialogIsTransferredAndNoneSendsNothing) {
    stub->on("POST", "/ipd/transfer/transfer-bed", StubReply::json(R"({"id":"t-1","voided":false})"));
    his::test::ScriptedDialogPort dialogs;
    auto* screen = showScreen();
    ASSERT_TRUE(loaded(screen));
    // An empty string stands for a dialog closed with no bed chosen: the dialog is opened, but no
    // transfer may be posted.
    dialogs.results[his::inpatient_dialogs::kBedTransfer.name] = "";
    QCoro::waitFor(screen->runAction(his::StayAction::transferBed));
    ASSERT_EQ(dialogs.opened.size(), 1u);
    // The dialog starts from the stay's present bed, room and patient, as given in kStay.
    EXPECT_EQ(dialogs.opened[0].arguments["bed"]["id"], "b-2");
    EXPECT_EQ(dialogs.opened[0].arguments["location"]["id"], "r-3");
    EXPECT_EQ(dialogs.opened[0].arguments["patient"]["id"], "p-1");
    EXPECT_TRUE(stub->requestsTo("POST", "/ipd/transfer/transfer-bed").empty());
    dialogs.results[his::inpatient_dialogs::kBedTransfer.name] = "b-5";
    // Taken after the run without a bed, so the one extra read below belongs to the successful
    // transfer alone.
    const std::size_t before = reads();
    QCoro::waitFor(screen->runAction(his::StayAction::transferBed));
    ASSERT_TRUE(waitForReplies());
    const auto sent = stub->requestsTo("POST", "/ipd/transfer/transfer-bed");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(his::Json::parse(sent[0].body)["bedId"], "b-5");
    EXPECT_EQ(reads(), before + 1);
    ASSERT_TRUE(loaded(screen));

    dialogs.results[his::theatre_dialogs::kAddSurgery.name] = his::Json::object();
    QCoro::waitFor(screen->runAction(his::StayAction::surgery));
    // The two bed dialogs are recorded in the same list, hence back() for the latest one.
    EXPECT_EQ(dialogs.opened.back().name, his::theatre_dialogs::kAddSurgery.name);
    EXPECT_EQ(dialogs.opened.back().arguments["formLocationId"], "r-3");
    EXPECT_EQ(dialogs.opened.back().arguments["mode"], "create");
}

TEST_F(IPDPatientDetailsScreenTest, AFailedReadShowsTheErrorLineAndRetryLoads) {
    // Overrides the good reply from SetUp before the screen makes its first read.
    stub->on("GET", "/ipd/admission/adm-1", StubReply::json(R"({"message":"Server is down"})", 500));
    auto* screen = showScreen();
    ASSERT_TRUE(his::test::waitFor([&] { return screen->errorLine()->isVisible(); }, 5000));
    EXPECT_EQ(screen->errorLine()->text(), "Server is down");
    EXPECT_TRUE(screen->retryButton()->isVisible());
    // The route has to answer properly before Retry is pressed, since the click starts the new
    // read.
    scriptStay("ADMITTED");
    QTest::mouseClick(screen->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(loaded(screen));

    // An id with a slash would split into two path segments. The screen shows its error line for
    // it without sending a request. The first screen is gone from here on.
    auto* bad = showScreen(QStringLiteral("a/b"));
    ASSERT_TRUE(his::test::waitFor([&] { return bad->errorLine()->isVisible(); }, 3000));
    EXPECT_EQ(stub->requestsTo("GET", "/ipd/admission/a/b").size(), 0u);
}

TEST_F(IPDPatientDetailsScreenTest, ARefreshMarkReloadsOnlyWhileTheTabIsCurrent) {
    auto* screen = showScreen();
    ASSERT_TRUE(loaded(screen));
    const std::size_t before = reads();
    his::AppProvider& app = providers_->app();
    // Only the route moves away; the screen itself stays alive in its window and could still react
    // to the mark.
    app.router().go(QStringLiteral("/dashboard"));
    his::test::settle();
    // The mark names the path without the query, although the tab's route carries "?id=adm-1".
    app.setRefreshPath(QStringLiteral("/idp-details"));
    his::test::settle();
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(reads(), before);
    // Back on the stay's tab, the next mark reloads it once.
    app.router().go(QStringLiteral("/idp-details?id=adm-1"));
    app.setRefreshPath(QStringLiteral("/idp-details"));
    his::test::settle();
    ASSERT_TRUE(his::test::waitFor([&] { return reads() == before + 1; }, 3000));
    // The screen takes its own mark out once it has acted on it, so the same mark does not cause
    // another reload.
    EXPECT_FALSE(app.refreshPaths().contains(QStringLiteral("/idp-details")));
    ASSERT_TRUE(loaded(screen));
}

} // namespace ipd_patient_details_screen_test
