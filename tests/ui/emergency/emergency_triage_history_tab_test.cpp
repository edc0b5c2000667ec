// The triage history tab offscreen over the stub: the level chip, the patient card's room and
// bed, the buttons by the case's status, the number cards and the chart of the first load, the
// paged table, the TEW score card's saved assessment appended last, and the discharge after the
// confirmation.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/chart/graph_card_model.h"
#include "core/app/table/app_table_provider.h"
#include "core/base/json.h"
#include "core/emergency/emergency_patient_list_provider.h"
#include "core/emergency/emergency_records.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_pagination.h"
#include "ui/emergency/emergency_triage_history_tab.h"
#include "ui/emergency/score_table.h"
#include "ui/emergency/tew_score_popup.h"
#include "ui/theme/theme.h"
#include "support/dialog_window_fixture.h"
#include "support/picture_language.h"
#include "support/recording_ports.h"
#include "support/stub_server.h"
#include "support/wait_for.h"

namespace emergency_triage_history_tab_test {

using his::EmergencyTriageHistoryTab;
using his::Json;
using his::test::StubReply;

// The search and the create paths differ by their last part, so requests to one are not counted
// for the other. The close path contains the id that openCase() sets.
constexpr const char* kSearch = "/emergency/emergency-triage-queue/search";
constexpr const char* kCreate = "/emergency/emergency-triage-queue/";
constexpr const char* kClose = "/emergency/emergency-case/close/case-1";

// Holds just what the tab reads in these tests. The status is a parameter because it decides
// whether the discharge button exists.
his::EmergencyCase openCase(const char* status = "ARRIVED") {
    his::EmergencyCase c;
    c.id = "case-1";
    c.visitId = "v1";
    c.status = status;
    his::Patient patient;
    patient.id = "p1";
    patient.age = 40;
    c.patient = patient;
    his::Location room;
    room.id = "l1";
    room.name = "ER room 2";
    // A room is set and no bed, so the patient card has one filled line and one empty one.
    c.location = room;
    // The level of the case's latest triage form: "III".
    c.triageFormData = Json{{"triage/dq6:0|value", "Moderate"}};
    return c;
}

// `total` assessments of the case, newest first, page by page as asked; the first has every
// vital value, the others a heart rate of "72".
his::test::StubServer::Handler assessments(int total) {
    // Captures `total` by value, as the handler runs long after this function has returned. The
    // page number counts from zero.
    return [=](const his::test::RecordedRequest& r) {
        const Json range = Json::parse(r.body)["range"];
        const int count = range["count"], page = range["page"];
        Json rows = Json::array();
        // For 31 records with 30 a page, page 1 runs from 30 to min(31, 60) and holds one row. A
        // page beyond the end gives no rows.
        for (int i = page * count; i < std::min(total, (page + 1) * count); ++i) {
            Json row = {{"id", "t" + std::to_string(i)}, {"voided", false}, {"hearthRate", i == 0 ? "less than 41" : "72"},
                        {"respiratoryRate", "18"}, {"mobility", "Walking"}, {"dateCreated", "2024-03-05T02:14:00Z"}};
            // The index counts over all pages, so the full set of values appears once, in the
            // first row of page 0. Figures that show these values therefore come from the newest
            // record.
            if (i == 0) {
                row["bodyTemperature"] = "36.6";
                row["responsivenessAVPU"] = "Alert";
                row["sbp"] = "120";
                row["fio2"] = "21";
                row["spo2"] = "97";
            }
            rows.push_back(row);
        }
        // Rounds the page count up: (31 + 30 - 1) / 30 = 2, and 0 records give 0 pages. `count`
        // must not be zero.
        return StubReply::json(Json{{"data", rows}, {"totalCount", total}, {"totalPage", (total + count - 1) / count}}.dump());
    };
}

// Each test registers the assessments before open(), because the tab loads its first page when it
// is built.
class EmergencyTriageHistoryTabTest : public his::test::DialogWindowFixture {
protected:
    his::test::RecordingPopupPort popups;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        showWindow(QSize(1280, 800));
    }

    // The queue is optional: most tests show the tab alone, and the discharge test passes one to
    // see the case leave it.
    EmergencyTriageHistoryTab* open(his::EmergencyCase c = openCase(), his::EmergencyPatientListProvider* queue = nullptr) {
        auto* tab = new EmergencyTriageHistoryTab(std::move(c), queue, window_.get());
        window_->setCentralWidget(tab);
        EXPECT_TRUE(waitForReplies());
        his::test::settle();
        return tab;
    }

    // Counts the rows of the page on view, not the server's total.
    static int shownRows(EmergencyTriageHistoryTab* tab) { return tab->table()->model().rowCount(); }
    static QString value(EmergencyTriageHistoryTab* tab, EmergencyTriageHistoryTab::Figure figure) {
        return tab->figure(figure)->valueLabel()->text();
    }
};

// 31 records are one more than a page holds, the smallest number that brings a second page.
TEST_F(EmergencyTriageHistoryTabTest, TheTabShowsTheCaseItsLatestValuesAndTheFirstPage) {
    stub->on("POST", kSearch, assessments(31));
    EmergencyTriageHistoryTab* tab = open();

    EXPECT_EQ(tab->levelChip()->level(), "III");
    EXPECT_EQ(tab->levelChip()->fill(), QColor::fromRgba(*his::triageColorNumber().find("III")));
    EXPECT_EQ(tab->levelChip()->size(), QSize(90, 50));
    auto* profile = tab->findChild<his::SimpleProfileCard*>();
    ASSERT_TRUE(profile);
    const his::SimpleProfileCard::ExtraInfo& extra = profile->options().extraInfo;
    ASSERT_EQ(extra.size(), 2u);
    EXPECT_EQ(extra[0].first, "Room");
    EXPECT_EQ(extra[0].second, "ER room 2");
    EXPECT_EQ(extra[1].first, "Bed");
    // The fallback "x" tells a missing value from an empty one: the bed line must be present with
    // an empty text.
    EXPECT_EQ(extra[1].second.value_or("x"), "");
    EXPECT_TRUE(tab->triageButton()->isVisible());
    ASSERT_TRUE(tab->dischargeButton());
    EXPECT_TRUE(tab->dischargeButton()->isVisible());

    using F = EmergencyTriageHistoryTab;
    EXPECT_EQ(value(tab, F::temperature), "36.6");
    // The figure shows the chosen range as text, although the chart cannot draw it as a number.
    EXPECT_EQ(value(tab, F::heartRate), "less than 41");
    EXPECT_EQ(value(tab, F::respiratoryRate), "18");
    EXPECT_EQ(value(tab, F::avpu), "Alert");
    EXPECT_EQ(value(tab, F::bloodPressure), "120");
    EXPECT_EQ(value(tab, F::fio2), "21");
    EXPECT_EQ(value(tab, F::spo2), "97");
    // The replies hold no pain value and this figure shows a dash, while the other figures stay
    // blank when there is no record.
    EXPECT_EQ(value(tab, F::pain), "—");
    EXPECT_EQ(tab->figure(F::temperature)->width(), 210);
    EXPECT_EQ(tab->figure(F::pain)->width(), 185);

    // Respiratory rate, heart rate, temperature, then the two empty blood-pressure series.
    const auto& series = tab->chart()->model().series();
    ASSERT_EQ(series.size(), 5u);
    // One point for each row of the first page, 30 and not 31.
    ASSERT_EQ(series[1].data.size(), 30u);
    EXPECT_EQ(series[1].data[0].y, 0) << "\"less than 41\" is no number";
    EXPECT_EQ(series[1].data[1].y, 72);
    // The systolic "120" of the first record shows in its figure but does not enter the chart.
    EXPECT_TRUE(series[3].data.empty());
    EXPECT_TRUE(series[4].data.empty());

    EXPECT_EQ(shownRows(tab), 30);
    // The header is filled blue.
    QHeaderView* header = tab->table()->view()->horizontalHeader();
    const QImage headerDrawn = header->grab().toImage();
    // The pixel lies 2 pixels inside the corner of the second column, clear of the header's text,
    // so the fill itself is read.
    EXPECT_EQ(headerDrawn.pixelColor(header->sectionPosition(1) + 2, 2).rgb(), QColor::fromRgba(0xFF2A56C6u).rgb());
    his::TablePagination* pages = tab->table()->pagination();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->pageCount(), 2);
    // Pages count from zero, so this is the second page.
    pages->goToPage(1);
    ASSERT_TRUE(waitForReplies());
    his::test::settle();
    EXPECT_EQ(tab->provider().currentPage(), 1);
    EXPECT_EQ(shownRows(tab), 1);
    // The last search is examined, since the first one asked for page 0.
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kSearch).back().body)["range"]["page"], 1);
}

// The card's saved choices ("Walking", "less than 41") show in the interface language, in the
// figures and the table; a typed number as it stands.
TEST_F(EmergencyTriageHistoryTabTest, TheSavedChoicesShowInMongolian) {
    // The translator is shared by the whole process. Restoring it in a destructor also works when
    // an ASSERT leaves the test early, so later tests do not run in Mongolian.
    struct BackToEnglish {
        ~BackToEnglish() { his::Translator::instance().setLanguage("en"); }
    } back;
    ASSERT_TRUE(his::UtilsLocalization::initLanguages());
    his::Translator::instance().setLanguage("mn");
    stub->on("POST", kSearch, assessments(2));
    EmergencyTriageHistoryTab* tab = open();
    using F = EmergencyTriageHistoryTab;
    EXPECT_EQ(value(tab, F::avpu), his::translate("Alert"));
    EXPECT_EQ(value(tab, F::heartRate), his::translate("less than 41"));
    EXPECT_EQ(value(tab, F::temperature), "36.6");
    // Makes sure a translation exists. Without one the key would come back unchanged, and the
    // comparisons would pass with nothing translated.
    EXPECT_NE(his::translate("Walking"), "Walking");
    // Taken from the view, so the texts compared are those the table displays.
    const QAbstractItemModel* model = tab->table()->view()->model();
    // Finds the column by its translated heading, so the test does not depend on the column order.
    // A missing column gives an empty string, which fails the comparison.
    const auto shown = [&](int row, const char* key) {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == his::translate(key))
                return model->index(row, c).data().toString();
        return QString();
    };
    EXPECT_EQ(shown(0, "Mobility"), his::translate("Walking"));
    EXPECT_EQ(shown(0, "Heart_rate"), his::translate("less than 41"));
    EXPECT_EQ(shown(1, "Heart_rate"), "72");
}

// Status and missing records are checked together: the status removes the discharge button, and
// the empty reply blanks the figures, the table and the chart.
TEST_F(EmergencyTriageHistoryTabTest, ACaseWithoutAssessmentsShowsEmptyValuesAndADischargedOneOnlyTriage) {
    stub->on("POST", kSearch, assessments(0));
    EmergencyTriageHistoryTab* tab = open(openCase("DISCHARGED"));
    EXPECT_TRUE(tab->triageButton()->isVisible());
    EXPECT_FALSE(tab->dischargeButton());
    // Looks for the widget itself too, so a button left in the tab without its accessor would be
    // noticed.
    EXPECT_FALSE(tab->findChild<his::AppOutlinedButton*>(QStringLiteral("triageHistoryDischarge")));
    for (auto figure : {EmergencyTriageHistoryTab::temperature, EmergencyTriageHistoryTab::heartRate,
                        EmergencyTriageHistoryTab::respiratoryRate, EmergencyTriageHistoryTab::avpu,
                        EmergencyTriageHistoryTab::bloodPressure, EmergencyTriageHistoryTab::spo2})
        EXPECT_EQ(value(tab, figure), "") << figure;
    EXPECT_EQ(shownRows(tab), 0);
    EXPECT_TRUE(tab->chart()->model().series()[0].data.empty());
}

// The created record has a heart rate of "130", unlike the "less than 41" on the figure, so a
// figure that took over the new record would show it.
TEST_F(EmergencyTriageHistoryTabTest, TheScoreCardsSavedAssessmentIsAppendedLastWithoutAReload) {
    stub->on("POST", kSearch, assessments(2));
    stub->on("POST", kCreate, StubReply::json(R"({"id":"new","voided":false,"mobility":"Walking","totalScore":0,)"
                                              R"("emergencyCaseId":"case-1","hearthRate":"130"})"));
    EmergencyTriageHistoryTab* tab = open();
    QTest::mouseClick(tab->triageButton(), Qt::LeftButton);
    his::TewScorePopup* card = nullptr;
    // The popup is modal and fills its table on its own, so the cell can be clicked only once rows
    // exist.
    ASSERT_TRUE(his::test::waitFor([&] {
        card = qobject_cast<his::TewScorePopup*>(QApplication::activeModalWidget());
        return card && card->table()->rowCount() > 0;
    }));
    his::test::settle();
    QTest::mouseClick(card->table()->cell(0, 3), Qt::LeftButton, {}, QPoint(4, 4));  // "Walking"
    his::test::settle();
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    // Two loaded rows and the saved one make 3.
    ASSERT_TRUE(his::test::waitFor([&] { return shownRows(tab) == 3; }));
    // Appended at the end even though the loaded records run newest first; the next load puts it
    // in the server's order.
    EXPECT_EQ(tab->provider().queues().back().id, "new");
    EXPECT_EQ(stub->requestsTo("POST", kSearch).size(), 1u) << "no reload";
    EXPECT_EQ(value(tab, EmergencyTriageHistoryTab::heartRate), "less than 41") << "the cards wait for the next load";
    // The chart keeps the two points of the load, as the figures keep their values.
    EXPECT_EQ(tab->chart()->model().series()[1].data.size(), 2u);
}

// The same button is pressed twice, refused and then confirmed, so the first half shows that the
// request depends on the answer.
TEST_F(EmergencyTriageHistoryTabTest, DischargeAsksFirstThenClosesTheCaseAndDropsItFromTheQueue) {
    stub->on("POST", kSearch, assessments(1));
    stub->on("POST", "/emergency/emergency-case/search",
             StubReply::json(R"({"data":[{"id":"case-1","voided":false,"visitId":"v1","status":"ARRIVED"}],"totalCount":1})"));
    stub->on("GET", kClose, StubReply::json(R"({"id":"case-1","voided":false,"status":"DISCHARGED"})"));
    // Answers the queue's further requests, such as forms and orders, with no data, so its load
    // can finish.
    stub->onAny([](const his::test::RecordedRequest&) { return StubReply::json(R"({"data":[]})"); });
    his::EmergencyPatientListProvider queue;
    // The queue loads by itself once created. It must hold the case before the tab opens, or an
    // empty queue at the end would prove nothing.
    ASSERT_TRUE(his::test::waitFor([&] { return !queue.isLoading() && queue.cases().size() == 1; }));
    EmergencyTriageHistoryTab* tab = open(openCase(), &queue);

    // Scripts the answer to the next confirmation; it has to be set before the click.
    popups.answers = {false};
    QTest::mouseClick(tab->dischargeButton(), Qt::LeftButton);
    his::test::settle();
    // The question is the single popup so far: refusing shows no further message.
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "confirmation");
    EXPECT_EQ(popups.shown[0].text, "Are_you_sure_you_want_to_discharge_this_patient");
    EXPECT_TRUE(stub->requestsTo("GET", kClose).empty()) << "\"No\" sends nothing";

    popups.answers = {true};
    QTest::mouseClick(tab->dischargeButton(), Qt::LeftButton);
    // The case is dropped from the local queue after the close request, so the wait covers the
    // reply as well.
    ASSERT_TRUE(his::test::waitFor([&] { return queue.cases().empty(); }));
    EXPECT_EQ(stub->requestsTo("GET", kClose).size(), 1u);
    // By now two questions have been recorded before this message, hence the last entry.
    EXPECT_EQ(popups.shown.back().kind, "success");
    EXPECT_EQ(popups.shown.back().text, "Successfully_discharge");
}

// The status 400 carries a message, and that text is shown as it is instead of a general one.
TEST_F(EmergencyTriageHistoryTabTest, AFailedDischargeShowsTheServersMessageAndKeepsTheCase) {
    stub->on("POST", kSearch, assessments(1));
    stub->on("GET", kClose, StubReply::json(R"({"message":"Open orders remain"})", 400));
    EmergencyTriageHistoryTab* tab = open();
    popups.answers = {true};
    QTest::mouseClick(tab->dischargeButton(), Qt::LeftButton);
    // Two popups are expected: the question and then the error.
    ASSERT_TRUE(his::test::waitFor([&] { return popups.shown.size() == 2; }));
    EXPECT_EQ(popups.shown[1].kind, "error");
    EXPECT_EQ(popups.shown[1].text, "Open orders remain");
    // The button stays so that the discharge can be tried again.
    EXPECT_TRUE(tab->dischargeButton()->isVisible());
}

// Mainly a means to get a picture of the tab; in an ordinary run it checks just that the window
// can be drawn.
TEST_F(EmergencyTriageHistoryTabTest, TheTabCanBePictured) {
    his::test::usePictureTexts();
    // The theme is applied before the tab is built, so its widgets are created with these colours.
    his::theme::apply(*qApp, his::theme::lightTokens());
    stub->on("POST", kSearch, assessments(12));
    EmergencyTriageHistoryTab* tab = open();
    (void)tab;
    const QImage picture = window_->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // Without the variable the folder is empty and no file is written. With it, the picture
    // replaces one of the same name, and the folder must already exist.
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/triage-history-tab.png")));
    }
}

} // namespace emergency_triage_history_tab_test
