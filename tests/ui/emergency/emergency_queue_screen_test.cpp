// The emergency queue offscreen over the stub: each tile's strip, chips and buttons from the
// queue's extras and the countdown's ticks, the triage form opened from a tile, and the chosen
// case's details under the list, replaced for another case with the chosen tab kept.
#include <chrono>
#include <memory>
#include <string>

#include <QDateTime>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/emergency/emergency_patient_list_provider.h"
#include "core/store/color_tables.h"
#include "core/store/number_extensions.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/elided_label.h"
#include "ui/emergency/emergency_details_screen.h"
#include "ui/emergency/emergency_patient_list_tile.h"
#include "ui/emergency/emergency_queue_screen.h"
#include "ui/emergency/emergency_triage_history_tab.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/stub_server.h"
#include "support/wait_for.h"

namespace emergency_queue_screen_test {

using his::EmergencyPatientListTile;
using his::EmergencyQueueScreen;
using his::Json;
using his::test::StubReply;

// Appears on both sides: as the key of the form in the stubbed results and as the template the
// triage button must open. The two have to agree for the tile's level and countdown to show.
constexpr const char* kTriageForm = "01JSX2HRH4SJ3N2RVPW5DPNP8E";
constexpr const char* kDiagnosis = "01J1SFQ2BVE7AT1DQK11QV7KEK";

// The suffix ties the records together: "1" gives case "c1", visit "v1", patient "p1" and queue
// entry "q1", and the stubs below answer for those ids.
Json openCase(const std::string& n, bool withAssessment) {
    Json c = {{"id", "c" + n},        {"voided", false},   {"visitId", "v" + n}, {"patientId", "p" + n},
              {"queueEntryId", "q" + n}, {"status", "ARRIVED"},
              {"patient", {{"id", "p" + n}, {"firstName", "Бат" + n}, {"lastName", "Дорж"}, {"code", "P-" + n},
                           {"age", 40}, {"nationalityId", "УБ9901011" + n}}}};
    // Without this block the case has no vital values, and its tile must show empty chips.
    if (withAssessment)
        c["emergencyTriage"] = {{"id", "t" + n}, {"voided", false}, {"spo2", "95"}, {"bodyTemperature", "36.6"},
                                {"respiratoryRate", "18"}};
    return c;
}

// A form saved `minutes` ago, in universal time.
std::string savedAgo(double minutes) {
    // Uses the real clock, as this fixture does not replace it. 28.5 minutes become -1,710,000 ms,
    // and milliseconds are kept in the text so that the half minute is not blurred.
    return QDateTime::currentDateTimeUtc().addMSecs(qint64(-minutes * 60000)).toString(Qt::ISODateWithMs).toStdString();
}

// Confirmation is carried by the Mongolian status name of the specimen, and the colour of the
// laboratory chip follows from it.
Json labOrder(const std::string& id, const std::string& visit, bool confirmed) {
    return {{"id", id}, {"visitId", visit},
            {"specimen", {{"id", "s" + id}, {"status", {{"nameMn", confirmed ? "Баталгаажсан" : "захиалсан"}}}}}};
}

// The three cases are set up to differ: the first has forms, vitals and confirmed orders, the
// second has nothing, the third has orders but no form. The tests read tiles by that order.
class EmergencyQueueScreenTest : public his::test::DialogWindowFixture {
protected:
    his::test::RecordingPopupPort popups;
    // Stands in for the dialogs: a result is set beforehand under the dialog's name, and each
    // opening is logged with its arguments.
    his::test::ScriptedDialogPort dialogs;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        showWindow(QSize(1280, 800));
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
        stub->on("POST", "/emergency/emergency-case/search",
                 StubReply::json(Json{{"data", {openCase("1", true), openCase("2", false), openCase("3", false)}},
                                      {"totalCount", 3}}.dump()));
        // Level III saved 28.5 minutes ago: two minutes left.
        Json results = {{"v1", {{kTriageForm, {{{"x/dq6:0|value", "Дунд"}, {"x/dq1:0|value", "Өвдөлт"},
                                                {"dateCreated", savedAgo(28.5)}}}},
                                {kDiagnosis, {{{"gb1:0/gb2:0/gb7/gb88/gb90|value", "R07 - Цээжний өвдөлт"}}}}}},
                        {"v2", Json::object()}};
        // Forms are grouped by visit and then by form id. v2 has an empty entry and v3 has none,
        // so both ways of having no triage form occur.
        stub->on("POST", "/encounter/encounter/composition/results-many", StubReply::json(results.dump()));
        // v1 has three confirmed orders, v3 one confirmed and one not, and v2 none.
        stub->on("POST", "/laboratory/main_order/search",
                 StubReply::json(Json{{"data", {labOrder("l1", "v1", true), labOrder("l2", "v1", true),
                                                labOrder("l3", "v1", true), labOrder("l4", "v3", true),
                                                labOrder("l5", "v3", false)}}}.dump()));
        stub->on("POST", "/radiology/order/search",
                 StubReply::json(Json{{"data", {{{"id", "r1"}, {"visitId", "v3"}}}}}.dump()));
        for (const char* n : {"1", "2", "3"})
            stub->on("GET", std::string("/queue/queue-entry/q") + n,
                     StubReply::json(Json{{"id", std::string("q") + n}, {"emd", false}, {"specialityId", "sp1"}}.dump()));
        // The details of a chosen case read the assessments from here; an empty page is enough for
        // these tests.
        stub->on("POST", "/emergency/emergency-triage-queue/search", StubReply::json(R"({"data":[],"totalCount":0})"));
    }

    EmergencyQueueScreen* open() {
        auto* screen = new EmergencyQueueScreen(window_.get());
        window_->setCentralWidget(screen);
        // The countdown and the laboratory orders come from different replies, so both are
        // awaited. extrasOf() is tested first because it yields nothing until the extras of that
        // visit exist.
        EXPECT_TRUE(his::test::waitFor([&] {
            return screen->tiles().size() == 3u && screen->provider().extrasOf("v1") &&
                   screen->provider().extrasOf("v1")->nextTriageSeconds && screen->provider().extrasOf("v1")->lab;
        }));
        EXPECT_TRUE(waitForReplies());
        his::test::settle();
        return screen;
    }
    static EmergencyPatientListTile* tile(EmergencyQueueScreen* screen, int i) { return screen->tiles()[std::size_t(i)]; }
    // Goes through the application's own formatter, so the expected text follows its wording and
    // language. The chip's text is compared trimmed.
    static QString label(int seconds) {
        return QString::fromStdString(his::DurationExt::getWithLabel(std::chrono::seconds(seconds))).trimmed();
    }
};

// One pass over the three tiles checks the loaded state; the countdown is then driven by hand, so
// no real seconds have to pass.
TEST_F(EmergencyQueueScreenTest, TilesShowTheLevelTheVitalsTheCountdownAndTheOrders) {
    EmergencyQueueScreen* screen = open();
    EmergencyPatientListTile* first = tile(screen, 0);
    EmergencyPatientListTile* second = tile(screen, 1);
    EmergencyPatientListTile* third = tile(screen, 2);

    EXPECT_EQ(first->strip()->color(), QColor::fromRgba(*his::triageColorNumber().find("III")));
    // Pins the colour itself. The check above would still pass if the table's entry for III
    // changed.
    EXPECT_EQ(QColor::fromRgba(0xFDF7EC01u), first->strip()->color());
    EXPECT_TRUE(first->strip()->toolTip().startsWith(QStringLiteral("Зэрэглэл: III")));
    // The label shortens what it draws to its width, so the full text is compared and not the
    // visible part.
    EXPECT_TRUE(first->nameLabel()->wholeText().contains(QStringLiteral("Бат1"))) << first->nameLabel()->wholeText().toStdString();
    EXPECT_TRUE(first->nameLabel()->wholeText().endsWith(QStringLiteral(" (P-1)")));
    EXPECT_EQ(first->ageLabel()->text(), his::translate("Age_in_years").arg("40"));
    EXPECT_EQ(first->spo2Chip()->text(), "95");
    EXPECT_EQ(first->tempChip()->text(), "36.6");
    EXPECT_EQ(first->rrChip()->text(), "18");
    // Just the code in front of the dash is shown: "R07 - Цээжний өвдөлт" becomes "R07".
    EXPECT_EQ(first->diagnoseChip()->text(), "R07");
    EXPECT_FALSE(first->countdownChip()->isHidden());
    // 120 seconds and not 90: whole minutes are counted, 30 - 28 = 2. The half minute in the saved
    // time therefore leaves about 30 seconds for the test to load before the result would drop to
    // one minute.
    EXPECT_EQ(first->countdownChip()->text(), label(120));
    // The countdown and the triage button exclude each other: the button appears when a triage is
    // due or no form exists.
    EXPECT_TRUE(first->triageButton()->isHidden());
    // Three confirmed laboratory orders: red with 3; no radiology: no chip.
    EXPECT_FALSE(first->labChip()->isHidden());
    EXPECT_EQ(first->labChip()->fill(), QColor::fromRgba(0xFFF44336u));
    EXPECT_EQ(first->labChip()->badge()->text(), "3");
    EXPECT_TRUE(first->radChip()->isHidden());

    // No triage form: a white strip, no tooltip, "Triage"; no orders.
    EXPECT_EQ(second->strip()->color(), QColor(Qt::white));
    // No level means no tooltip at all, not one with an empty level in it.
    EXPECT_TRUE(second->strip()->toolTip().isEmpty());
    EXPECT_FALSE(second->triageButton()->isHidden());
    EXPECT_TRUE(second->countdownChip()->isHidden());
    EXPECT_TRUE(second->labChip()->isHidden());
    EXPECT_TRUE(second->radChip()->isHidden());
    EXPECT_EQ(second->spo2Chip()->text(), "");

    // One unconfirmed order turns the chip blue.
    EXPECT_EQ(third->labChip()->fill(), QColor::fromRgba(0xFF6699FFu));
    // The badge counts confirmed and unconfirmed orders alike, 1 + 1; the colour alone tells them
    // apart.
    EXPECT_EQ(third->labChip()->badge()->text(), "2");
    EXPECT_FALSE(third->radChip()->isHidden());
    EXPECT_EQ(third->radChip()->badge()->text(), "1");

    // The ticks rewrite the chips of the same tiles.
    for (int i = 0; i < 30; ++i) screen->provider().decrementNextTriageDuration();
    // Each call takes off one second, so 30 calls lead from 120 to 90. The tile must be the same
    // object, since `first` is used on and a rebuilt list would leave it dangling.
    ASSERT_EQ(tile(screen, 0), first);
    EXPECT_EQ(first->countdownChip()->text(), label(90));
    EXPECT_EQ(label(90), QString::fromStdString(his::DurationExt::getWithLabel(std::chrono::seconds(90))).trimmed());
    // The remaining 90 seconds bring the value to 0, which already counts as due.
    for (int i = 0; i < 90; ++i) screen->provider().decrementNextTriageDuration();
    EXPECT_FALSE(first->triageButton()->isHidden());
    EXPECT_TRUE(first->countdownChip()->isHidden());
    // Still due as the stored value keeps falling.
    for (int i = 0; i < 5; ++i) screen->provider().decrementNextTriageDuration();
    // 125 ticks from 120 take the value below zero. It is not held at 0, so code that reads it
    // must treat negative values as due as well.
    EXPECT_LT(*screen->provider().extrasOf("v1")->nextTriageSeconds, 0);
    EXPECT_FALSE(first->triageButton()->isHidden());
}

// The result is set before the click because the scripted dialog answers as soon as it is opened.
// An empty object, unlike no result, counts as a saved form.
TEST_F(EmergencyQueueScreenTest, TriageOpensTheTriageFormAndASavedFormReadsTheFormsAgain) {
    dialogs.results["FormTemplateDialog"] = Json::object();
    EmergencyQueueScreen* screen = open();
    // Opening the screen has already read the forms, so the check compares with this count and not
    // with zero.
    const std::size_t passes = stub->requestsTo("POST", "/encounter/encounter/composition/results-many").size();
    // The second tile is used because it has no triage form and so shows the button.
    QTest::mouseClick(tile(screen, 1)->triageButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return !dialogs.opened.empty(); }));
    ASSERT_TRUE(waitForReplies());
    const Json& args = dialogs.opened[0].arguments;
    EXPECT_EQ(dialogs.opened[0].name, "FormTemplateDialog");
    EXPECT_EQ(args["templateId"], kTriageForm);
    EXPECT_EQ(args["patientId"], "p2");
    EXPECT_EQ(args["visitId"], "v2");
    EXPECT_EQ(args["mode"], "create");
    EXPECT_EQ(args["barrierDismissible"], false);
    // Exactly one more read: a saved form refreshes the queue's forms once.
    EXPECT_EQ(stub->requestsTo("POST", "/encounter/encounter/composition/results-many").size(), passes + 1);
}

TEST_F(EmergencyQueueScreenTest, AChosenTileOpensItsDetailsAndASecondReplacesThemKeepingTheTab) {
    EmergencyQueueScreen* screen = open();
    EXPECT_TRUE(screen->tabRow()->isHidden());
    // With nothing chosen the list takes the window's height of 800 less 200.
    EXPECT_EQ(screen->listTargetHeight(), 800 - 200);
    EXPECT_FALSE(screen->details());

    QTest::mouseClick(tile(screen, 0), Qt::LeftButton, {}, QPoint(200, 10));
    ASSERT_TRUE(his::test::waitFor([&] { return screen->details() != nullptr; }));
    ASSERT_TRUE(waitForReplies());
    his::test::settle();
    EXPECT_FALSE(screen->tabRow()->isHidden());
    // Integer division: the list shrinks to 133 pixels to make room for the details.
    EXPECT_EQ(screen->listTargetHeight(), 800 / 6);
    ASSERT_EQ(screen->tabBar()->count(), 4);
    EXPECT_EQ(screen->tabBar()->tabText(1), "Orders");
    his::EmergencyDetailsScreen* first = screen->details();
    EXPECT_EQ(first->emergencyCase().id, "c1");
    // The triage history is the first page.
    ASSERT_TRUE(first->historyTab());
    // The level comes from the form already loaded for the tile, as the assessments reply is
    // empty.
    EXPECT_EQ(first->historyTab()->levelChip()->level(), "III");

    screen->tabBar()->setCurrentIndex(his::EmergencyDetailsScreen::nursing);
    his::test::settle();
    EXPECT_TRUE(first->page(his::EmergencyDetailsScreen::nursing));
    // Pages are made on demand, so page() can return null and has to be checked before use.
    EXPECT_FALSE(first->page(his::EmergencyDetailsScreen::emr)) << "a page is made when its tab is first shown";

    // QPointer turns null when the object is destroyed, which shows that the old details are
    // really deleted and not just hidden. `first` must not be used from here on.
    const QPointer<his::EmergencyDetailsScreen> old(first);
    QTest::mouseClick(tile(screen, 1), Qt::LeftButton, {}, QPoint(200, 10));
    // details() is already set for the first case, so the wait has to look at the case id too.
    ASSERT_TRUE(his::test::waitFor([&] { return screen->details() && screen->details()->emergencyCase().id == "c2"; }));
    ASSERT_TRUE(waitForReplies());
    his::test::settle();
    EXPECT_FALSE(old);
    EXPECT_EQ(screen->details()->emergencyCase().id, "c2");
    EXPECT_EQ(screen->tabBar()->currentIndex(), his::EmergencyDetailsScreen::nursing);
    // The tab bar and the page stack keep separate indexes; both must stay on nursing, or the
    // chosen tab would stand over another page.
    EXPECT_EQ(screen->details()->pages()->currentIndex(), his::EmergencyDetailsScreen::nursing);

    // The close cross clears the choice.
    QTest::mouseClick(screen->closeButton(), Qt::LeftButton);
    his::test::settle();
    EXPECT_FALSE(screen->details());
    EXPECT_TRUE(screen->tabRow()->isHidden());
    // Back to 800 - 200, as before the first choice.
    EXPECT_EQ(screen->listTargetHeight(), 600);
}

} // namespace emergency_queue_screen_test
