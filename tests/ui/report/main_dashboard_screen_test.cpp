// The landing dashboard on the stub: the figures of its cards and their tooltips, the bars per
// speciality with same-named specialities apart, the partial-data note, the period chooser's new
// period, the inpatient bed cards with the server's figures and the gauge without a rate; the
// hover card on its own; a number card's white picture in the brand colour.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QColor>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/main_dashboard_paths.h"
#include "support/settle.h"
#include "support/stub_server.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/app_widgets.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/dashboard/hover_card.h"
#include "ui/common/radial_gauge.h"
#include "ui/inpatient/bed_kpi_cards.h"
#include "ui/report/main_dashboard_screen.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using test::RecordedRequest;
using test::StubReply;

using namespace test::main_dashboard;

// Shows the tooltip a hover over the widget's middle asks for; its text.
QString hoverOver(QWidget* widget) {
    // The event carries the point twice, in the widget's own coordinates and on the screen, as
    // Qt's help event needs both; the two name the same pixel, the middle of the widget.
    const QPoint middle = widget->rect().center();
    QHelpEvent event(QEvent::ToolTip, middle, widget->mapToGlobal(middle));
    // sendEvent delivers at once and returns after the handler has run, so the text can be read on
    // the next line without waiting. QToolTip::text() is empty when no tooltip is showing, so a
    // hover that brings nothing up fails the comparison in the test.
    QApplication::sendEvent(widget, &event);
    return QToolTip::text();
}

} // namespace HIS_LOCAL

// Prepares the stub's replies and an empty window, but not the screen: a test that needs other
// replies sets them first and then calls open(). The time zone is declared before the clock
// because members are built in that order, so the local time is made with the zone already set.
class MainDashboardScreenTest : public test::DialogWindowFixture {
protected:
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2024, 3, 5, 9, 0)};
    // Null until open() has run. The window owns the screen once it is its central widget, so no
    // test deletes it.
    MainDashboardScreen* screen = nullptr;

    // The base class goes first, as the lines after it use its stub and its address. The settings
    // and all replies are in place before a test builds the screen, so its first requests already
    // find them.
    void SetUp() override {
        DialogWindowFixture::SetUp();
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\n");
        // One row but a total of 37: the doctors' card must show 37, which proves that it reads
        // the total and does not count the rows.
        stub->on("POST", HIS_LOCAL::kPractitioners, test::StubReply::json(R"({"data":[{"id":"d1"}],"totalCount":37})"));
        // One appointment for s1, two for s2 and none for s3, which gives the outpatient bars 1, 2
        // and 0. The total equals the number of rows, so nothing counts as cut here.
        stub->on("POST", HIS_LOCAL::kAppointments, test::StubReply::json(R"({"data":[
            {"id":"a1","specialityId":"s1"},{"id":"a2","specialityId":"s2"},{"id":"a3","specialityId":"s2"}],"totalCount":3})"));
        stub->on("POST", HIS_LOCAL::kAdmissions, test::StubReply::json(R"({"data":[{"id":"i1","voided":false,"specialityId":"s1"}],"totalCount":1})"));
        // s1 and s2 share a name on purpose, so bars grouped by name alone would merge them into
        // one of 3. s3 has no appointment and must still get its place on the axis.
        stub->on("POST", HIS_LOCAL::kSpecialities, test::StubReply::json(R"({"data":[
            {"id":"s1","name":"Surgery"},{"id":"s2","name":"Surgery"},{"id":"s3","name":"Cardiology"}]})"));
        stub->on("POST", HIS_LOCAL::kCompositions, test::StubReply::json("{}"));
        showWindow(QSize(1280, 800));
    }
    // Builds the screen from the replies that stand at this moment and returns when they have
    // come. The ASSERT leaves only this helper when it fails, not the test that called it; the
    // screen pointer is set by then.
    void open() {
        screen = new MainDashboardScreen(window_.get());
        window_->setCentralWidget(screen);
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
};

TEST_F(MainDashboardScreenTest, TheCardsShowTheCountsWithTheirExplanationsInTheTooltip) {
    open();
    HoverCard* doctors = screen->doctorsCard();
    EXPECT_EQ(doctors->titleLabel()->text(), "Doctors");
    EXPECT_EQ(doctors->valueLabel()->text(), "37");
    // The event goes to the widget inside the hover child and not to the wrapper, so this also
    // shows that the tooltip comes up where the pointer really is.
    const QString tip = HIS_LOCAL::hoverOver(doctors->hoverChild()->child());
    EXPECT_EQ(tip, HoverChild::tooltipText("Number of doctors:", "37"));
    EXPECT_TRUE(tip.contains("<b>37</b>")) << tip.toStdString();
    // Qt guesses by this same function whether a tooltip is rich text; if it said no, the user
    // would read the tags instead of bold figures.
    EXPECT_TRUE(Qt::mightBeRichText(tip));

    HoverCard* admissions = screen->admissionsCard();
    EXPECT_EQ(admissions->titleLabel()->text(), "Admissions");
    EXPECT_EQ(admissions->valueLabel()->text(), "1");
    // Here the stored property is read without a hover; the doctors' card above has already shown
    // the way through the event.
    EXPECT_EQ(admissions->hoverChild()->toolTip(), HoverChild::tooltipText("Number of admissions:", "1"));
}

TEST_F(MainDashboardScreenTest, SameNamedSpecialitiesStayApartAndThePartialNoteShowsOnlyWhenAPageWasCut) {
    open();
    GraphCard* chart = screen->specialityChart();
    ASSERT_NE(chart, nullptr);
    // The order is that of the specialities' reply. The first Surgery keeps its name and the
    // second gets a number, so that each has a category of its own.
    EXPECT_EQ(chart->model().categories(),
              (std::vector<QString>{"Surgery", "Surgery (2)", "Cardiology"}));
    ASSERT_EQ(chart->model().series().size(), 2u);
    // Series 1 holds the outpatient counts, in the order of the categories: a1 belongs to the
    // first Surgery, a2 and a3 to the second, and Cardiology gets a 0 rather than a gap.
    std::vector<double> outpatient;
    for (const ChartData& p : chart->model().series()[1].data) outpatient.push_back(p.y);
    EXPECT_EQ(outpatient, (std::vector<double>{1, 2, 0}));
    // The practitioners' reply gives 37 for a single row and still raises no note, since that
    // figure is taken from the total and needs no counting of rows.
    EXPECT_FALSE(screen->partialNote()->isVisible());
    std::vector<ChartData> named;
    // The third entry already bears the name that numbering would give to the second. So the
    // second A skips 2 and becomes "A (3)", "A (2)" stays as it is, and the last A finds 2 and 3
    // taken and becomes "A (4)".
    for (const char* name : {"A", "A", "A (2)", "A"}) named.emplace_back(1.0, 0.0, QString::fromLatin1(name));
    std::vector<QString> labels;
    for (const ChartData& p : MainDashboardScreen::withUniqueCategories(named)) labels.push_back(*p.stringValue);
    EXPECT_EQ(labels, (std::vector<QString>{"A", "A (3)", "A (2)", "A (4)"})) << "a number no speciality is named with";

    // Takes the place of the earlier reply for this path: one row against a total of 25000, so the
    // bars rest on a part of the records only.
    stub->on("POST", HIS_LOCAL::kAppointments, test::StubReply::json(R"({"data":[{"id":"a1","specialityId":"s1"}],"totalCount":25000})"));
    // Moving the calendar is what makes the screen ask again; the new reply is not seen before
    // that.
    screen->calendar()->stepForward();
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_TRUE(screen->partialNote()->isVisible());
    EXPECT_EQ(screen->partialNote()->text(), "Partial data: the server holds more records than were counted");
    const auto asked = stub->requestsTo("POST", HIS_LOCAL::kAppointments);
    // One search from open() and one from the step. The test must stop here if there are fewer,
    // because the next line reads the second.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[1].body.find(screen->provider().date()), std::string::npos) << "the chosen period is asked";
    // The whole day of the fixed clock is the period the screen opened with. Without this check
    // the one above would also pass if the step had left the period as it was.
    EXPECT_NE(screen->provider().date(), "2024-03-05 00:00:00 - 2024-03-05 23:59:59");
}

// The four slots hold the inpatient area's bed cards with the server's figures; a figure it does
// not give shows "—". The gauge has no rate from any source.
TEST_F(MainDashboardScreenTest, TheBedSlotsShowTheInpatientBedCardsWithTheServersFigures) {
    stub->on("POST", HIS_LOCAL::kBedTurnoverRate, test::StubReply::json("4"));
    stub->on("POST", HIS_LOCAL::kBedTurnoverInterval, test::StubReply::json("2.5"));
    // The one failing call stands for a figure the server does not give; the other cards must
    // still show theirs.
    stub->on("POST", HIS_LOCAL::kBedAverageStay, test::StubReply::json(R"({"message":"down"})", 500));
    stub->on("POST", HIS_LOCAL::kBedOccupancy, test::StubReply::json("62.5"));
    // 6 available and 2 occupied make the 8 beds of the occupancy card. The counts alone would
    // give 25 percent, so the 62.5 expected below can only come from the server's own rate.
    stub->on("POST", HIS_LOCAL::kBedCounts, test::StubReply::json(R"({"data":[{"status":"AVAILABLE","count":6},{"status":"OCCUPIED","count":2}]})"));
    open();
    using Slot = MainDashboardScreen::BedSlot;
    // The casts check the kind of card in each slot, since the common base class returned by
    // bedFigureCard() would not reveal two cards that had changed places.
    EXPECT_NE(qobject_cast<BedTurnoverIntervalCard*>(screen->bedFigureCard(Slot::turnoverInterval)), nullptr);
    EXPECT_NE(qobject_cast<BedTurnOverCard*>(screen->bedFigureCard(Slot::turnoverRate)), nullptr);
    EXPECT_NE(qobject_cast<BedAvgLosCard*>(screen->bedFigureCard(Slot::averageLengthOfStay)), nullptr);
    const struct {
        Slot slot;
        const char* shown;
    } cases[] = {
        {Slot::turnoverInterval, "2.5"},
        {Slot::turnoverRate, "4"},
        {Slot::averageLengthOfStay, "—"},
    };
    // Only the turnover interval carries a unit after its figure, so its 2.5 is expected as "2.5"
    // followed by the translated word for days, while the rate is the bare "4".
    const auto withDays = [](Slot slot, const QString& figure) {
        return slot == Slot::turnoverInterval ? figure + QStringLiteral(" ") + translate("Day(s)") : figure;
    };
    for (const auto& c : cases) {
        BedFigureCard* card = screen->bedFigureCard(c.slot);
        ASSERT_NE(card, nullptr);
        // The slot and the card are looked up separately, so this ties them together: the card
        // must lie inside the slot it is asked for by.
        EXPECT_TRUE(screen->bedSlot(c.slot)->isAncestorOf(card));
        EXPECT_EQ(card->valueLabel()->text(), withDays(c.slot, QString::fromUtf8(c.shown))) << card->metaObject()->className();
        EXPECT_TRUE(card->isVisible());
    }
    BedOccupancyRateCard* occupancy = screen->occupancyCard();
    ASSERT_NE(occupancy, nullptr);
    EXPECT_TRUE(screen->bedSlot(Slot::occupancy)->isAncestorOf(occupancy));
    EXPECT_EQ(occupancy->rateLabel()->text(), "62.5%");
    EXPECT_EQ(occupancy->occupiedLabel()->text(), "2");
    EXPECT_EQ(occupancy->bedsLabel()->text(), "8");

    // This is the screen's own rate label, not the one on the occupancy card: the 62.5 above does
    // not flow into the gauge.
    EXPECT_EQ(screen->rateLabel()->text(), QString::fromUtf8("—"));
    // The value is absent and not 0, which would put the needle at the start of the scale and look
    // like a measured rate.
    EXPECT_FALSE(screen->gauge()->value());
    EXPECT_FALSE(screen->gauge()->needleAngle()) << "no needle without a rate";
    EXPECT_EQ(screen->gauge()->scaleLabels(), (QStringList{"0", "20", "40", "60", "80", "100"}));
    // Must hold before the band at index 4 is read. Only the first and the last colour are
    // compared, which is enough to fix the direction in which the bands run.
    ASSERT_EQ(screen->gauge()->bands().size(), 5u);
    EXPECT_EQ(screen->gauge()->bands()[0].colour.light, 0xFF8BE724u);
    EXPECT_EQ(screen->gauge()->bands()[4].colour.light, 0xFFDD3800u);
    // The needle follows the value set on the gauge itself: 25 on the scale of 100 gives an angle
    // of 135 degrees. The ASSERT guards the dereference after it.
    screen->gauge()->setValue(25);
    ASSERT_TRUE(screen->gauge()->needleAngle());
    EXPECT_DOUBLE_EQ(*screen->gauge()->needleAngle(), 135.0);
    // The series is there although it has no points; at() throws if there is none, which the test
    // framework reports as a failure.
    EXPECT_TRUE(screen->weekChart()->model().series().at(0).data.empty());
    // The content must fit the window shown at 1280; a card with too large a minimum width would
    // push the screen wider.
    EXPECT_LE(screen->width(), 1280);
}

TEST_F(MainDashboardScreenTest, APictureOfTheDashboard) {
    open();
    test::settle();
    const QImage picture = window_->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // The picture is written only when this variable names a folder, which must exist already as
    // save() does not create it. Otherwise the test just proves that the dashboard can be drawn.
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) { EXPECT_TRUE(picture.save(folder + QStringLiteral("/main-dashboard.png"))); }
}

TEST_F(MainDashboardScreenTest, AHoverCardOnItsOwnTranslatesItsTitleAndEscapesItsTooltip) {
    // The card lives on the stack with the window as its parent. It is destroyed at the end of the
    // test, before the fixture's window, and Qt then takes it off the parent's list, so it is not
    // deleted twice.
    HoverCard card(QStringLiteral("Doctors"), QStringLiteral("5"), 60, QStringLiteral("A < B: "), QStringLiteral("5 & 6"),
                   window_.get());
    card.resize(240, 120);
    card.show();
    test::settle();
    EXPECT_EQ(card.titleLabel()->text(), "Doctors");
    // The 60 given to the constructor is the height of the box, which stays 60 although the card
    // around it was resized to 120.
    EXPECT_EQ(card.findChild<QWidget*>("hoverCardBox")->height(), 60);
    const QString tip = HIS_LOCAL::hoverOver(card.findChild<QWidget*>("hoverCardBox"));
    // The caller's texts are escaped and only the card's own tags remain markup, so "<" and "&"
    // reach the reader as typed. The pre style keeps the space before the figure.
    EXPECT_EQ(tip, "<p style=\"white-space:pre\">A &lt; B: <b>5 &amp; 6</b></p>");
    // A title without a translation is shown as it was given.
    HoverCard plain(QStringLiteral("No key here"), QStringLiteral("1"), 60, {}, {}, window_.get());
    EXPECT_EQ(plain.titleLabel()->text(), "No key here");
}

TEST_F(MainDashboardScreenTest, AnInfoCardTakesTheWidthValueStyleAndIconSizeItIsGiven) {
    InfoCard plain(QStringLiteral("Title"), QStringLiteral("assets/svg/appointments/patients.svg"), QStringLiteral("0"), {},
                   window_.get());
    // Without a style: 250 wide, a 48 by 48 picture, the value in the large headline at 36.
    EXPECT_EQ(plain.width(), 250);
    // The minimum is checked beside the width, because a layout could otherwise squeeze the card
    // below it.
    EXPECT_EQ(plain.minimumWidth(), 250);
    EXPECT_EQ(plain.findChild<AppSvg*>()->size(), QSize(48, 48));
    EXPECT_EQ(plain.valueLabel()->font(),
              theme::fontFor(theme::current(), theme::TextStyle{36, theme::current().headlineLarge.weight, 0}));
    EXPECT_EQ(plain.valueLabel()->text(), "0");
    EXPECT_EQ(plain.findChild<QLabel*>("infoCardSubtitle"), nullptr) << "no subtitle, no slot after the value";
    InfoCardStyle style;
    style.width = 300;
    // The style carries its weight as a number, whereas the default above takes it from the theme.
    // The value style is optional, hence the dereference where the font is compared.
    style.valueStyle = theme::TextStyle{36, 700, 0};
    style.iconSize = 24;
    InfoCard sized(QStringLiteral("Title"), QStringLiteral("assets/svg/appointments/patients.svg"), QStringLiteral("12"),
                   QStringLiteral("beds"), style, window_.get());
    EXPECT_EQ(sized.width(), 300);
    EXPECT_EQ(sized.minimumWidth(), 300);
    EXPECT_EQ(sized.findChild<AppSvg*>()->size(), QSize(24, 24));
    EXPECT_EQ(sized.valueLabel()->font(), theme::fontFor(theme::current(), *style.valueStyle));
    EXPECT_NE(sized.findChild<QLabel*>("infoCardSubtitle"), nullptr);
}

// The title stands on its own line over the picture and the value; a title longer than the card
// wraps inside it, and a value wider than the card keeps its text and is drawn cut at the card's
// edge.
TEST_F(MainDashboardScreenTest, AnInfoCardWrapsALongTitleAndCutsAWideValueInsideItsWidth) {
    const QString title = QStringLiteral("Requests to other hospitals of the whole period");
    const QString value = QStringLiteral("123,456,789,012");
    InfoCard card(title, QStringLiteral("assets/svg/appointments/patients.svg"), value, {});
    card.show();
    test::settle();
    auto* titleLabel = card.findChild<QLabel*>("infoCardTitle");
    ASSERT_NE(titleLabel, nullptr);
    QLabel* shown = card.valueLabel();
    auto* picture = card.findChild<AppSvg*>();
    const QRect inside = card.contentsRect();
    // The parts may sit in inner containers, so their own positions cannot be compared; this maps
    // each into the card's coordinates first. QRect's right() and bottom() name the last pixel
    // inside, one less than the left or top plus the size.
    const auto within = [&](QWidget* w) { return QRect(w->mapTo(&card, QPoint(0, 0)), w->size()); };
    EXPECT_EQ(card.width(), 250);
    EXPECT_LE(within(titleLabel).bottom(), within(picture).top()) << "the title over the picture";
    EXPECT_GT(titleLabel->height(), QFontMetrics(titleLabel->font()).lineSpacing()) << "a second line";
    EXPECT_LE(within(titleLabel).right(), inside.right());
    EXPECT_GE(within(shown).left(), within(picture).right()) << "the value after the picture";
    // The value is held only to the card's edge, not to the inner rectangle as the title is.
    EXPECT_LE(within(shown).right(), card.width());
    // The label is narrower than its text needs, so the cut happens in drawing and text() still
    // returns the whole value.
    EXPECT_LT(shown->width(), QFontMetrics(shown->font()).horizontalAdvance(value)) << "drawn cut";
    EXPECT_EQ(shown->text(), value);
}

// A number card draws a picture made in white only (for a coloured ground) in the brand colour, so
// that it shows on the card; a coloured picture is drawn as made.
TEST_F(MainDashboardScreenTest, AnInfoCardDrawsAWhitePictureInTheBrandColour) {
    const theme::Tokens& t = theme::current();
    // Each picture stands with the colour expected on the card: the brand tone for the white one,
    // its own blue for the other.
    const std::pair<const char*, QColor> pictures[] = {
        {"assets/svg/appointments/calendar-appointment.svg", t.primaryTone},
        {"assets/svg/appointments/patients.svg", QColor(0x2D, 0xC0, 0xE5)},
    };
    for (const auto& [asset, drawn] : pictures) {
        InfoCard card(QStringLiteral("Title"), QString::fromLatin1(asset), QStringLiteral("4"), {}, window_.get());
        card.resize(240, 120);
        card.show();
        test::settle();
        auto* svg = card.findChild<AppSvg*>();
        ASSERT_NE(svg, nullptr) << asset;
        // The expected answer is derived from the pair: only the entry that awaits the brand tone
        // is a picture made in white.
        EXPECT_EQ(svg->drawsWhiteOnly(), drawn == t.primaryTone) << asset;
        // The colour that stands out most from the card is the picture's.
        const QImage picture = card.grab(QRect(svg->pos(), svg->size())).toImage();
        // The search starts from the ground, whose contrast with itself is the lowest possible, so
        // a pixel replaces it only by standing out. Softened edge pixels are mixed with the ground
        // and lose to the full colour.
        QColor strongest = t.surface;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel(picture.pixel(x, y));
                if (theme::contrastRatio(pixel, t.surface) > theme::contrastRatio(strongest, t.surface)) strongest = pixel;
            }
        // The differences of the three channels are added and may reach 12, for example 4 in each,
        // which leaves room for rounding in drawing but not for another colour.
        EXPECT_LE(std::abs(strongest.red() - drawn.red()) + std::abs(strongest.green() - drawn.green()) +
                      std::abs(strongest.blue() - drawn.blue()),
                  12)
            << asset << " " << strongest.name().toStdString();
    }
}

} // namespace
} // namespace his
