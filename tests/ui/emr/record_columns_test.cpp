// The record's side columns against the loopback stub: what the vital-signs strip and the
// diagnoses column show of their holders, the pressure colours, the strip's "+" over the date,
// and the history dialog with its chart and table.
#include <map>
#include <memory>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/lookup/record_column_providers.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "support/picture_language.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/emr/diagnose_history_dialog.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/emr/vital_box.h"
#include "ui/common/chart/graph_card.h"
#include "ui/emr/record_columns.h"
#include "ui/theme/theme.h"

namespace his {
namespace {

using test::StubReply;

// Gives each test a loopback stub, settings that point at it, and a shown window to parent widgets
// to. The settings name the keys under which a reading holds its values, which is why the JSON in
// these tests uses sys, dia, t and the like.
class RecordColumnsTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // BASE_URL sends the widgets' requests to the stub. DIAGNOSE_ID is left out on purpose of
        // the later diagnosis test, whose first pass expects the fixed template.
        Env::loadFromText("BASE_URL=" + url("").toStdString() +
                          "\nVITAL_SIGN_MAX=sys\nVITAL_SIGN_MIN=dia\nVITAL_SIGN_PULSE=pulse\nVITAL_SIGN_BMI=bmi\n"
                          "VITAL_SIGN_TEMP=t\nVITAL_SIGN_TEMP_UNIT=tu\nVITAL_SIGN_RR=rr\n");
        Translator::instance().clear();
        Translator::instance().install("en", {{"BP", "BP"}, {"Diagnoses", "Diagnoses"}, {"Vital_sign_history", "Vital sign history"}});
        Translator::instance().setLanguage("en");
        theme::apply(*qApp, EThemeMode::light);  // the application's stylesheet must not override the value colours
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1400, 900);
        window_->show();
        test::settle();
    }
    void TearDown() override {
        // The window and the widgets in it go first, while the stub is still there for anything
        // they have under way.
        window_.reset();
        test::settle();
        ServerFixture::TearDown();
    }
    std::unique_ptr<QMainWindow> window_;
};

// Follows one reading from the strip to the history dialog: first the strip's formatting and
// colour, then the dialog before and after its replies, and last the table and the chart built
// from the same observations.
TEST_F(RecordColumnsTest, TheStripShowsTheReadingAndOpensTheHistory) {
    auto* strip = new PatientVitalSign(
        "pa1", Json::parse(R"({"sys":"141","dia":"80","pulse":"72.6","bmi":"22.5","t":"36.6","tu":"°C","rr":"18",
                                "dateCreated":"2025-03-07T10:00:00"})"),
        std::nullopt, window_.get());
    window_->setCentralWidget(strip);
    test::settle();
    // The date is split in two: the year is the label, and the value is month before day, so
    // 2025-03-07 gives "2025" and "03.07".
    EXPECT_EQ(strip->dateLabel(), "2025");
    EXPECT_EQ(strip->valueText("Date"), "03.07");
    // Pressures are shown with one decimal even when they come whole, so 141 and 80 read
    // "141.0/80.0".
    EXPECT_EQ(strip->valueText("BP"), "141.0/80.0");
    // The pulse is cut, not rounded: 72.6 shows as 72.
    EXPECT_EQ(strip->valueText("Pulse"), "72");
    EXPECT_EQ(strip->valueText("Temp"), "36.6 °C");
    EXPECT_EQ(strip->valueText("BMI"), "22.5");
    EXPECT_EQ(strip->valueText("RR"), "18");
    auto* bp = strip->findChild<QLabel*>("vitalValue:BP");
    // A style sheet colour reaches the palette only when the widget is polished, so this has to
    // come before the palette is read. An upper value of 141 is in the danger range.
    bp->ensurePolished();
    EXPECT_EQ(bp->palette().color(QPalette::WindowText), theme::current().danger);

    // Each profile first gets an empty list, so that no request goes unanswered; the four paths
    // after it are then given observations of their own. The order matters, as the later reply has
    // to win.
    for (const auto& profile : vitalSignProfiles())
        stub->on("GET", "/report/" + profile + "/patient/pa1", StubReply::json("[]"));
    // The three measured values come in different forms: a number, a number in a string, and a
    // word. The table and chart checks below rely on this difference.
    stub->on("GET", "/report/HeartRate/patient/pa1",
             StubReply::json(R"([{"effectiveDateTime":"2025-03-07T10:00:00Z","valueQuantity":{"value":72,"unit":"bpm"}}])"));
    stub->on("GET", "/report/BodyWeight/patient/pa1",
             StubReply::json(R"([{"effectiveDateTime":"2025-03-07T10:00:00Z","valueQuantity":{"value":"72.5","unit":"kg"}}])"));
    stub->on("GET", "/report/BodyTemperature/patient/pa1",
             StubReply::json(R"([{"effectiveDateTime":"2025-03-07T10:00:00Z","valueQuantity":{"value":"warm","unit":"°C"}}])"));
    // A date with a pressure observation only.
    stub->on("GET", "/report/BloodPressure/patient/pa1",
             StubReply::json(R"([{"effectiveDateTime":"2025-03-06T09:00:00Z"}])"));
    QTest::mouseClick(strip, Qt::LeftButton);
    auto* dialog = test::shownTopLevel<PatientVitalSignHistory>("patientVitalSignHistory");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "Vital sign history");
    // The product is cut to a whole pixel in the same way as the dialog's width, so the two can be
    // compared exactly.
    EXPECT_EQ(dialog->bodyWidth(), int(window_->width() * 0.7));
    // There is no chart until the history has loaded; the same call is expected to give one after
    // the wait.
    EXPECT_EQ(dialog->chart(), nullptr);
    ASSERT_TRUE(his::test::waitFor([&] { return !dialog->holder().isLoading(); }, 5000));
    test::settle();
    EXPECT_NE(dialog->chart(), nullptr);
    AppTableModel& model = dialog->table()->model();
    // One row per date, not per observation: pulse, weight and temperature share 2025-03-07, and
    // the pressure stands alone on 2025-03-06.
    ASSERT_EQ(model.rowCount(), 2);
    QStringList headers;
    for (int c = 0; c < model.columnCount(); ++c) headers << QString::fromStdString(model.column(c).label);
    EXPECT_EQ(headers, (QStringList{"№", "Date", "Bp", "Pulse", "Temp", "Height", "Weight", "BMI"}));
    // Finds the row with the pulse without presuming a sort order. If column 3 of row 0 is empty
    // the measured row is 1, and 1 - measured is always the other of the two.
    int measured = model.index(0, 3).data().toString().isEmpty() ? 1 : 0;
    EXPECT_EQ(model.index(measured, 3).data().toString(), "72 bpm");
    EXPECT_EQ(model.index(measured, 6).data().toString(), "72.5 kg");
    // Starts after the number and date columns. An observation without a value still earns its
    // date a row, but leaves each of its cells empty.
    for (int c = 2; c < model.columnCount(); ++c)
        EXPECT_EQ(model.index(1 - measured, c).data().toString(), "") << "the pressure-only date, column " << c;
    auto* graph = qobject_cast<GraphCard*>(dialog->chart());
    ASSERT_NE(graph, nullptr);
    // Gathers the points by the series' shown name, so the checks do not depend on the order of
    // the series in the graph.
    std::map<QString, std::vector<double>> points;
    for (const GraphChartSeries& series : graph->model().series())
        for (const ChartData& point : series.data) points[series.shownName()].push_back(point.y);
    // The string "72.5" has become the number 72.5, and as there is a single point, the date
    // without a weight adds none.
    EXPECT_EQ(points[translate("Weight")], (std::vector<double>{72.5}));
    EXPECT_EQ(points[translate("Temperature")], (std::vector<double>{0})) << "a word is the point 0";
    EXPECT_EQ(dialog->findChild<QWidget*>("vitalSignHistoryCard")->height(), 400);
    dialog->leave();
    test::settle();
}

// With no reading passed in, the strip asks the server for the patient's results itself, and here
// gets an empty object.
TEST_F(RecordColumnsTest, AStripWithoutAReadingShowsEmptyValues) {
    stub->on("POST", "/encounter/encounter/composition/results-by-patient", StubReply::json("{}"));
    PatientVitalSign strip("pa1");
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(strip.dateLabel(), "");
    // The dot between month and day stays even when both are empty, whereas the pressure loses its
    // slash.
    EXPECT_EQ(strip.valueText("Date"), ".");
    EXPECT_EQ(strip.valueText("BP"), "");
    auto* bp = strip.findChild<QLabel*>("vitalValue:BP");
    bp->ensurePolished();
    EXPECT_EQ(bp->palette().color(QPalette::WindowText), theme::current().text);
}

// Checks the limits from both sides, for each pressure on its own, without a widget.
TEST(BloodPressureColours, ByLevelAndNoneWhenNothingWasMeasured) {
    struct Case {
        std::optional<double> upper, lower;
        std::optional<QColor> colour;
    };
    const auto& t = theme::current();
    // An upper value of 140 or a lower one of 90 is enough for danger, while 139/89 falls just
    // under both. A lower value of 59 or an upper one of 89 is enough for the low colour, even
    // when its partner is not low. With no pressures there is no colour at all, rather than the
    // normal one.
    const Case cases[] = {
        {140, 80, t.danger},      {139, 90, t.danger},       {139, 89, t.brandText},
        {120, 59, t.info.accent}, {89, 70, t.info.accent},   {std::nullopt, std::nullopt, std::nullopt},
    };
    // In the failure message -1 stands for a pressure that was not given.
    for (const auto& c : cases)
        EXPECT_EQ(bloodPressureColor(bloodPressureLevel(c.upper, c.lower)), c.colour)
            << c.upper.value_or(-1) << "/" << c.lower.value_or(-1);
}

// Differs from a strip without a reading: the set exists and its pulse is shown, yet the pressure
// must be blank, without a lone slash or a warning colour.
TEST_F(RecordColumnsTest, ASetWithoutPressuresShowsAnEmptyValueInTheDefaultColour) {
    PatientVitalSign strip("pa1", Json::parse(R"({"pulse":"70","dateCreated":"2025-03-07T10:00:00"})"));
    strip.show();
    test::settle();
    EXPECT_EQ(strip.valueText("BP"), "");
    EXPECT_EQ(strip.valueText("Pulse"), "70");
    auto* bp = strip.findChild<QLabel*>("vitalValue:BP");
    bp->ensurePolished();
    EXPECT_EQ(bp->palette().color(QPalette::WindowText), theme::current().text);
    EXPECT_EQ(strip.height(), PatientVitalSign::kHeight);
    // Six values on the strip have five lines between them.
    EXPECT_EQ(strip.findChildren<VitalSplitter*>().size(), 5);
}

// Over the date the "+" opens the vital-sign form through the dialog port, not the history, and
// the values saved there show at once.
TEST_F(RecordColumnsTest, ThePlusOverTheDateOpensTheFormAndItsSaveShowsAtOnce) {
    // The scripted port answers by dialog name, so no real form opens; the result given here plays
    // the set that was just saved.
    test::ScriptedDialogPort dialogs;
    dialogs.results["FormTemplateDialog"] =
        Json::parse(R"({"sys":"118","dia":"76","pulse":"64","dateCreated":"2025-04-02T09:00:00"})");
    // The strip starts with other values, so a change to 118.0/76.0 can come only from the
    // dialog's result. The visit id is given as well, because the form's arguments must carry it.
    auto* strip = new PatientVitalSign("pa1", Json::parse(R"({"sys":"141","dia":"80","dateCreated":"2025-03-07T10:00:00"})"),
                                       std::string("v1"), window_.get());
    window_->setCentralWidget(strip);
    test::settle();
    // The pointer may start over the date: it leaves first.
    QEvent away(QEvent::Leave);
    QApplication::sendEvent(strip->dateItem(), &away);
    EXPECT_FALSE(strip->addPanel()->isVisible());
    // The event is sent straight to the date item, so the test does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(strip->dateItem(), &enter);
    test::settle();
    ASSERT_TRUE(strip->isHovered());
    ASSERT_TRUE(strip->addPanel()->isVisible());
    auto* plus = strip->findChild<QWidget*>("vitalSignAdd");
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->width(), PatientVitalSign::kPlusSize);
    QTest::mouseClick(plus, Qt::LeftButton);
    // The stub has no reply set up here for a new reading, so the values on show are those the
    // dialog handed back.
    ASSERT_TRUE(his::test::waitFor([&] { return strip->valueText("BP") == "118.0/76.0"; }, 3000));
    ASSERT_EQ(dialogs.opened.size(), 1u);
    const Json& arguments = dialogs.opened[0].arguments;
    EXPECT_EQ(dialogs.opened[0].name, "FormTemplateDialog");
    EXPECT_EQ(arguments["mode"], "create");
    EXPECT_EQ(arguments["templateId"], "01JV4F3G97VT5MJQC8MNQDWFQ4");
    EXPECT_EQ(arguments["patientId"], "pa1");
    EXPECT_EQ(arguments["visitId"], "v1");
    EXPECT_EQ(arguments["showLibrary"], true);
    EXPECT_EQ(arguments["showButtons"], true);
    // The date moves along with the pressures, so the whole set was replaced and not just the
    // values that differ.
    EXPECT_EQ(strip->valueText("Date"), "04.02");
    // The click on the plus must not also count as a click on the strip, which would open the
    // history.
    EXPECT_EQ(test::shownTopLevel<PatientVitalSignHistory>("patientVitalSignHistory"), nullptr);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(strip->dateItem(), &leave);
    EXPECT_FALSE(strip->addPanel()->isVisible());
}

// Where the column is narrower than one line of values the strip wraps and grows down; nothing
// scrolls sideways, nothing is cut, and a value that starts a line has no line before it.
TEST_F(RecordColumnsTest, TheStripWrapsItsValuesInANarrowColumnAndKeepsOneLineInAWideOne) {
    // With no margins around it the strip is exactly as wide as the window, which the width check
    // in the loop needs. The stretch below takes up the spare height, so the strip's height is its
    // own.
    auto* column = new QWidget(window_.get());
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* strip = new PatientVitalSign(
        "pa1", Json::parse(R"({"sys":"141","dia":"92","pulse":"72","bmi":"22.5","t":"36.6","tu":"°C","rr":"18",
                                "dateCreated":"2025-03-07T10:00:00"})"),
        std::nullopt, column);
    layout->addWidget(strip);
    layout->addStretch(1);
    window_->setCentralWidget(column);
    EXPECT_TRUE(strip->findChildren<QScrollArea*>().isEmpty());
    // Read before any resizing: the width the strip would like is that of all its values on one
    // line, and the wide case adds 40 pixels to it.
    const int oneLine = strip->sizeHint().width();
    struct Case {
        int width;
        bool wraps;
    };
    // One width with room to spare and two that force a wrap. The same strip goes through all
    // three, so it has to lay itself out again after each change.
    for (const Case& c : {Case{oneLine + 40, false}, Case{300, true}, Case{160, true}}) {
        SCOPED_TRACE(c.width);
        window_->setFixedWidth(c.width);
        test::settle();
        ASSERT_EQ(strip->width(), c.width);
        if (c.wraps) { EXPECT_GT(strip->height(), PatientVitalSign::kHeight); }
        else EXPECT_EQ(strip->height(), PatientVitalSign::kHeight);
        // Each value must be visible, lie wholly within the strip, and be at least as wide as its
        // text asks for; together these rule out hidden, overflowing and cut values.
        for (const char* key : {"Date", "BP", "Pulse", "Temp", "BMI", "RR"}) {
            auto* value = strip->findChild<QLabel*>(QStringLiteral("vitalValue:") + QLatin1String(key));
            ASSERT_TRUE(value) << key;
            EXPECT_TRUE(value->isVisibleTo(strip)) << key;
            // The label sits deeper in the strip, so its corner is mapped to the strip's
            // coordinates before the rectangles are compared.
            const QRect shown(value->mapTo(strip, QPoint(0, 0)), value->size());
            EXPECT_TRUE(strip->rect().contains(shown)) << key;
            EXPECT_GE(value->width(), value->sizeHint().width()) << key;
        }
        // A value that starts a line sits at the left margin, so its splitter must be hidden; one
        // whose parent lies further right follows another value and must show its line.
        const QMargins edge = strip->findChild<QWidget*>("vitalSignLine")->layout()->contentsMargins();
        for (auto* line : strip->findChildren<VitalSplitter*>())
            EXPECT_EQ(line->isVisibleTo(strip), line->parentWidget()->x() > edge.left());
    }
}

TEST_F(RecordColumnsTest, APictureOfTheStrip) {
    test::usePictureTexts();
    auto* strip = new PatientVitalSign(
        "pa1", Json::parse(R"({"sys":"141","dia":"92","pulse":"72","bmi":"22.5","t":"36.6","tu":"°C","rr":"18",
                                "dateCreated":"2025-03-07T10:00:00"})"),
        std::nullopt, window_.get());
    // The strip is not the window's central widget here, so no layout sizes it and the picture's
    // size is set by hand.
    strip->resize(560, PatientVitalSign::kHeight);
    strip->show();
    test::settle();
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) { EXPECT_TRUE(strip->grab().save(dir + QStringLiteral("/vital-sign-strip.png"))); }
    // Deleting a child also takes it out of its parent, so the window does not delete it a second
    // time.
    delete strip;
}

// The text on show is dug out of the nested result, a5 and then value twice, and a click anywhere
// on the column opens the history.
TEST_F(RecordColumnsTest, TheDiagnosesColumnShowsTheVisitsTextAndOpensTheHistory) {
    stub->on("POST", "/report/tm/archetype-result/search",
             StubReply::json(R"([{"archetypeId":"6858c988d590854ab8816f7b","patientId":"pa1","visitId":"v1",
                                  "results":[{"a5":{"value":{"value":"A00 - Cholera"}}}]}])"));
    auto* column = new PatientDiagnose("pa1", "v1", window_.get());
    window_->setCentralWidget(column);
    ASSERT_TRUE(his::test::waitFor([&] { return column->valueText() == "A00 - Cholera"; }, 5000));
    EXPECT_EQ(column->findChild<QLabel*>("patientDiagnoseTitle")->text(), "Diagnoses");
    // Answered before the click, so that the reply is ready when the history dialog opens.
    stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
    QTest::mouseClick(column, Qt::LeftButton);
    auto* history = test::shownTopLevel<PatientDiagnoseHistoryDialog>("patientDiagnoseHistoryDialog");
    ASSERT_NE(history, nullptr);
    history->leave();
    test::settle();
}

// "+" opens the diagnosis form of the visit through the dialog port (the fixed template without
// DIAGNOSE_ID), and a save there leaves the box as it was: it is not read again.
TEST_F(RecordColumnsTest, ThePlusOpensTheDiagnosisFormAndASaveDoesNotReloadTheBox) {
    stub->on("POST", "/report/tm/archetype-result/search",
             StubReply::json(R"([{"archetypeId":"6858c988d590854ab8816f7b","patientId":"pa1","visitId":"v1",
                                  "results":[{"a5":{"value":{"value":"A00 - Cholera"}}}]}])"));
    test::ScriptedDialogPort dialogs;
    // The form reports a successful save, which is the case where a reload might be expected.
    dialogs.results["FormTemplateDialog"] = Json{{"saved", true}};
    // The pass without the setting has to come first, since the settings loaded in the second pass
    // are not undone within the loop.
    for (const bool configured : {false, true}) {
        SCOPED_TRACE(configured);
        if (configured) Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nDIAGNOSE_ID=dgX\n");
        dialogs.opened.clear();
        // A new column is built for each pass, and making it the central widget deletes the one
        // before it.
        auto* column = new PatientDiagnose("pa1", "v1", window_.get());
        window_->setCentralWidget(column);
        ASSERT_TRUE(his::test::waitFor([&] { return column->valueText() == "A00 - Cholera"; }, 5000));
        // Counted after the box has its text, so that its own first read is included. The stub
        // keeps requests from both passes, so the check is against this number and not against a
        // fixed one.
        const std::size_t searches = stub->requestsTo("POST", "/report/tm/archetype-result/search").size();
        ASSERT_NE(column->addButton(), nullptr);
        EXPECT_EQ(column->addButton()->width(), 16);
        QTest::mouseClick(column->addButton(), Qt::LeftButton);
        test::settle();
        ASSERT_EQ(dialogs.opened.size(), 1u);
        EXPECT_EQ(dialogs.opened[0].name, "FormTemplateDialog");
        // The whole object is compared, so an extra argument fails the test just as a missing one
        // does.
        EXPECT_EQ(dialogs.opened[0].arguments,
                  (Json{{"mode", "create"}, {"isDialog", true}, {"showLibrary", true}, {"showButtons", true},
                        {"patientId", "pa1"}, {"visitId", "v1"},
                        {"templateId", configured ? "dgX" : "01J1SFQ2BVE7AT1DQK11QV7KEK"}}));
        // An unchanged count shows that the save triggered no new search; the text alone could
        // not, as a reload would bring back the same words.
        EXPECT_EQ(stub->requestsTo("POST", "/report/tm/archetype-result/search").size(), searches);
        EXPECT_EQ(column->valueText(), "A00 - Cholera");
        EXPECT_EQ(test::shownTopLevel<PatientDiagnoseHistoryDialog>("patientDiagnoseHistoryDialog"), nullptr)
            << "the + is not a tap on the box";
    }
}

TEST(VitalBoxTest, ShowsItsLabelAndValue) {
    VitalBox box("Kt/V", "1.2");
    EXPECT_EQ(box.label(), "Kt/V");
    EXPECT_EQ(box.value(), "1.2");
    box.setValue("1.4");
    // Reads the label on the screen and not the stored value, so it shows that setValue reaches
    // what the user sees.
    EXPECT_EQ(box.findChild<QLabel*>("vitalBoxValue")->text(), "1.4");
}

} // namespace
} // namespace his
