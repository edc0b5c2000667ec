// Hover cards (their delays, placement and the two detail views) and the card helpers of the
// screens.
#include <QEnterEvent>
#include <QLabel>
#include <QScrollArea>

#include "core/base/delay_timer.h"
#include "core/directory/practitioner.h"
#include "core/orders/emd_records.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_hover.h"
#include "ui/common/default_card.h"
#include "support/widget_fixture.h"

namespace his {
namespace {

// Drives the hover with synthetic enter and leave events and a clock moved by hand, so the delays
// can be checked to the millisecond without waiting.
class HoverCardsTest : public test::WidgetFixture {
protected:
    static void enter(QWidget* w) {
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(w, &event);
    }
    static void leave(QWidget* w) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(w, &event);
    }
    // Puts a target of 80 x 30 into the fixture's window. The move comes before the show, so the
    // layout run by settle() already has the final place.
    AppHover* hoverAt(QPoint at) {
        auto* target = new QLabel(QStringLiteral("target"));
        target->setFixedSize(80, 30);
        auto* hover = new AppHover(target, new QLabel(QStringLiteral("details")), window());
        hover->move(at);
        hover->show();
        test::settle();
        return hover;
    }
    // While this member exists, time for the hover delays passes through advance() and not by the
    // real clock.
    ManualTimers timers_;
};

// Walks through the delays in order: too short a rest, a full rest, a short leave, a long leave,
// and last the deletion of the target.
TEST_F(HoverCardsTest, ThePopupOpensAfterTheMouseRestsAndSurvivesAShortLeave) {
    AppHover* hover = hoverAt({100, 50});
    enter(hover);
    timers_.advance(std::chrono::milliseconds(99));
    EXPECT_EQ(hover->popup(), nullptr);
    leave(hover);
    // 99 and 50 make 149 ms since the mouse entered, which is past the 100 ms limit. Nothing
    // opens, so the leave must have stopped the pending opening and not just paused it.
    timers_.advance(std::chrono::milliseconds(50));
    EXPECT_EQ(hover->popup(), nullptr);  // a pass of less than 100 ms opens nothing
    enter(hover);
    timers_.advance(std::chrono::milliseconds(100));
    QWidget* popup = hover->popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->parentWidget(), window());
    // The popup is a child of the window, so its place is in window coordinates: the left edge of
    // the hover, and 10 below its lower edge. For a hover 30 high that is (100, 90).
    EXPECT_EQ(popup->pos(), QPoint(100, 50 + hover->height() + 10));
    EXPECT_NE(popup->findChild<QLabel*>(), nullptr);
    // Leaving and coming back within 100 ms keeps the same popup.
    leave(hover);
    timers_.advance(std::chrono::milliseconds(60));
    enter(hover);
    // The mouse was away for 60 ms of the 100 that close the popup. Another 200 ms goes well past
    // that limit, so a closing timer left running would show here.
    timers_.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(hover->popup(), popup);
    leave(hover);
    timers_.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(hover->popup(), nullptr);
    // Removing the target removes its popup.
    enter(hover);
    timers_.advance(std::chrono::milliseconds(100));
    ASSERT_NE(hover->popup(), nullptr);
    // The popup belongs to the window and would outlive the hover by Qt's parent rule, so the
    // hover has to delete it itself. The QPointer turns null when that happens, and it is checked
    // without running events, so the deletion can't be put off.
    QPointer<QWidget> open = hover->popup();
    delete hover;
    EXPECT_TRUE(open.isNull());
}

// The place is worked out once, when the popup opens; moving the target later doesn't carry the
// open popup along.
TEST_F(HoverCardsTest, ThePopupStaysWhereItOpenedWhenTheTargetMoves) {
    AppHover* hover = hoverAt({40, 40});
    enter(hover);
    timers_.advance(std::chrono::milliseconds(100));
    ASSERT_NE(hover->popup(), nullptr);
    const QPoint opened = hover->popup()->pos();
    hover->move(300, 300);
    test::settle();
    EXPECT_EQ(hover->popup()->pos(), opened);
}

TEST_F(HoverCardsTest, ThePositionsOfTheFourSides) {
    struct Case {
        AppHoverPosition position;
        QPoint expected;  // for a 80 x 30 target at (200, 100) and offset (5, 10)
    };
    // Along its own side the offset leads away from the target, and on the other axis it is simply
    // added. Top is 100 - 10 = 90 and bottom 100 + 30 + 10 = 140, both at x 205; start is 200 - 5
    // = 195 and end 200 + 80 + 5 = 285, both at y 110.
    for (const Case& c : {Case{AppHoverPosition::top, {205, 90}}, Case{AppHoverPosition::bottom, {205, 140}},
                          Case{AppHoverPosition::start, {195, 110}}, Case{AppHoverPosition::end, {285, 110}}}) {
        auto* target = new QLabel(QStringLiteral("t"));
        target->setFixedSize(80, 30);
        AppHover::Options o;
        o.offset = {5, 10};
        o.position = c.position;
        // Lives on the stack although it has a parent: it is destroyed at the end of each round,
        // before the window, and so leaves the window's children in time.
        AppHover hover(target, new QLabel(QStringLiteral("d")), o, window());
        hover.setFixedSize(80, 30);
        hover.move(200, 100);
        hover.show();
        test::settle();
        EXPECT_EQ(hover.popupPosition(), c.expected);
    }
}

EmdDiagnosis claimOf(const char* json) { return EmdDiagnosis::fromJson(Json::parse(json)); }

TEST_F(HoverCardsTest, TheClaimLineShowsItsStatusAndCancellation) {
    struct Case {
        const char* what;
        std::optional<EmdDiagnosis> claim;
        QStringList lines;
    };
    // The status goes by completion first, then by the service number: COMPLETED needs no number,
    // a number alone gives SAVED, and neither gives DRAFT. Cancelling doesn't change it but adds a
    // line after it. A missing type, total or cancel reason is shown as null, a missing number or
    // description as nothing, and 12500.4 is shown as 12,500.
    const std::vector<Case> cases{
        {"no claim", std::nullopt,
         {"Emd_service_number: ", "Status: DRAFT", "Type: null", "Total: null", "Description: "}},
        {"saved", claimOf(R"({"parentServiceNumber":"EMD-1","hicsServiceId":12,"totalAmount":12500.4,"description":"Visit"})"),
         {"Emd_service_number: EMD-1", "Status: SAVED", "Type: 12", "Total: 12,500₮", "Description: Visit"}},
        {"cancelled and completed",
         claimOf(R"({"isComplete":true,"cancelled":true,"cancelledReason":"Duplicate","totalAmount":1000})"),
         {"Emd_service_number: ", "Status: COMPLETED", "Cancelled: Duplicate", "Type: null", "Total: 1,000₮",
          "Description: "}},
        {"cancelled without a reason", claimOf(R"({"cancelled":true})"),
         {"Emd_service_number: ", "Status: DRAFT", "Cancelled: null", "Type: null", "Total: null", "Description: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmdDiagnoseHover view(c.claim);
        EXPECT_EQ(view.lines(), c.lines);
        EXPECT_EQ(view.width(), 400);
    }
}

TEST_F(HoverCardsTest, ThePractitionerShowsNameCodeAndSpecialities) {
    const Practitioner p = Practitioner::fromJson(Json::parse(
        R"({"id":"p1","firstName":"Bat","lastName":"Dorj","code":"D-17","specialities":[{"id":"s1","name":"Cardiology"},{"id":"s2","name":"Surgery"}]})"));
    PractitionerHover view(p);
    ASSERT_EQ(view.lines().size(), 3);
    // Takes the expected name from fullName(), so the order of first and last name is decided in
    // one place and not repeated here.
    EXPECT_EQ(view.lines()[0], "Name: " + QString::fromStdString(p.fullName()));
    EXPECT_EQ(view.lines()[1], "Code: D-17");
    EXPECT_EQ(view.lines()[2], "Specialty: Cardiology, Surgery");
    PractitionerHover none(Practitioner::fromJson(Json::parse(R"({"id":"p2"})")));
    // The line stays even without specialities, so its index is the same for all practitioners.
    EXPECT_EQ(none.lines()[2], "Specialty: ");
}

TEST_F(HoverCardsTest, TheCardHelpersOfTheScreens) {
    auto* column = new QLabel(QStringLiteral("content"));
    column->setFixedSize(120, 40);
    DefaultCard* card = backgroundCard(column, window());
    card->show();
    test::settle();
    EXPECT_EQ(card->sizeHint(), QSize(120, 40));  // sized by its content, no padding

    QFont valueFont = window()->font();
    DashboardCard* figure = dashboardCardWidget(QStringLiteral("Patients"),
                                                QStringLiteral("one two three four five six seven eight nine ten "
                                                               "eleven twelve thirteen fourteen fifteen sixteen"),
                                                valueFont, window());
    figure->resize(200, 88);
    figure->show();
    test::settle();
    EXPECT_EQ(figure->height(), 88);
    EXPECT_GE(figure->minimumWidth(), 200);
    EXPECT_EQ(figure->titleLabel()->text(), "Patients");
    // Sixteen words are far more than a card this narrow can hold in two lines; the value must be
    // cut to that height instead of stretching the card beyond 88.
    EXPECT_LE(figure->valueLabel()->height(), 2 * QFontMetrics(valueFont).lineSpacing());

    auto* host = new QWidget(window());
    host->resize(300, 100);
    auto* login = new AppSolidButton(QStringLiteral("login"));
    // The button is created without a parent. The helper moves it into the returned box, which
    // then owns it and carries the graphics effect.
    QWidget* box = buttonAuthScreenButtonStyle(login, host);
    box->resize(300, 48);
    host->show();
    test::settle();
    EXPECT_EQ(box->height(), 48);
    EXPECT_EQ(login->parentWidget(), box);
    EXPECT_EQ(login->backgroundColor(), theme::current().primaryTone);
    EXPECT_NE(box->graphicsEffect(), nullptr);
}

} // namespace
} // namespace his
