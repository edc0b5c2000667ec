// The booking calendar's pieces driven offscreen: the day strips, the booking card and its menu,
// the booking dialog over the loopback stub, and the bed figure cards.
#include <algorithm>
#include <chrono>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QCoroTask>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/base/json.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/json_form/form_body_renderers.h"
#include "ui/common/modal_surface.h"
#include "ui/inpatient/bed_kpi_cards.h"
#include "ui/inpatient/er_bed_management.h"
#include "ui/inpatient/ipd_bed_book.h"
#include "ui/theme/bed_board_palette.h"

using his::Json;
using his::test::StubReply;

namespace {
namespace bed_booking_ui_test {

constexpr const char* kCreate = "/ipd/bed-patient-assignment-map/";

// The bed's id and its location reappear in the posted body as bedId and locationId.
his::Bed roomBed() {
    his::Bed bed;
    bed.id = "bed-7";
    bed.locationId = "room-3";
    bed.code = "7";
    return bed;
}

// Runs from Monday 5 May to Sunday 11 May 2025, so index 4 is Friday, 5 Saturday and 6 Sunday. The
// days carry 14:00, which the booking must not pass on as its start.
std::vector<his::DateTime> week() {
    std::vector<his::DateTime> days;
    for (int d = 0; d < 7; ++d) days.push_back(his::DateTime::local(2025, 5, 5, 14).addDays(d));  // Monday on
    return days;
}

class BedBookingTest : public his::test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        // With no translations loaded a text comes out as its key, which is why the tests expect
        // words such as Please_fill_all_fields.
        his::Translator::instance().clear();
        his::Translator::instance().setLanguage("en");
        showWindow(QSize(1280, 800));
    }
    // A right-button release at a point of the window, delivered to the widget under it.
    static void rightRelease(QWidget* target, QPoint inWindow) {
        const QPoint local = target->mapFrom(target->window(), inWindow);
        // On a release the button that went up is named, while the set of buttons still held is
        // empty.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), QPointF(target->mapToGlobal(local)), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        // Handled before the call returns, and it goes to the target itself, so the point only
        // decides the position that the target reads.
        QApplication::sendEvent(target, &release);
        his::test::settle();
    }
    // The length of stay is the third field of the form's first row. It is typed as keys, so the
    // form takes the value as it would from a user. The cast gives null if the layout changes, and
    // the helper stops there.
    void typeLos(his::AppFormGenerator* form, const QString& text) {
        auto* field = qobject_cast<his::FormBodyText*>(form->row(0)->renderer(2));
        ASSERT_NE(field, nullptr);
        field->field()->editor()->input()->setFocus();
        QTest::keyClicks(field->field()->editor()->input(), text);
    }
    // Goes the whole way of the patient field: type, let the search delay pass, wait for the
    // reply, choose the first suggestion. The stub for the patient search must be set before this
    // is called.
    void pickPatient(his::AppFormGenerator* form) {
        auto* field = qobject_cast<his::FormBodyAutoCompleteAsync*>(form->row(0)->renderer(0));
        ASSERT_NE(field, nullptr);
        field->field()->input()->setFocus();
        QTest::keyClicks(field->field()->input(), "Bat");
        // The delay after typing runs on the manual timers, so without this step the search would
        // not be sent.
        timers_.advance(std::chrono::milliseconds(400));
        ASSERT_TRUE(waitForReplies());
        ASSERT_TRUE(his::test::waitFor([&] { return !field->field()->suggestions().empty(); }, 5000));
        field->field()->choose(field->field()->suggestions().front());
        // Lets the timers started by the choice run out, so nothing is pending when the form is
        // read.
        timers_.advance(std::chrono::milliseconds(1000));
        ASSERT_TRUE(waitForReplies());
        his::test::settle();
    }

    his::ManualTimers timers_;
    his::test::RecordingPopupPort popups_;
    his::ScopedClock clock_{his::DateTime::local(2025, 5, 5, 14)};
};

TEST_F(BedBookingTest, TheDayStripsTintTheWeekendAndNameTheDays) {
    auto* header = new his::CalendarSlots(week(), std::nullopt, {}, window_.get());
    auto* row = new his::CalendarSlots(week(), roomBed(), {}, window_.get());
    // Seven days of 70 pixels each; a strip without a bed is the header and is taller than a bed's
    // row.
    EXPECT_EQ(header->size(), QSize(7 * 70, 50));
    EXPECT_EQ(row->size(), QSize(7 * 70, 30));
    EXPECT_EQ(his::CalendarSlots::dayText(week()[0]), QStringLiteral("05.05\n Mon"));
    EXPECT_EQ(his::CalendarSlots::dayText(week()[6]), QStringLiteral("05.11\n Sun"));
    const QImage picture = row->grab().toImage();
    // A cell starts at 70 times its index, and 35 more is its middle: Friday is read at x 315,
    // Saturday at 385 and Sunday at 455.
    const QColor friday = picture.pixelColor(4 * 70 + 35, 15);
    const QColor saturday = picture.pixelColor(5 * 70 + 35, 15);
    const QColor sunday = picture.pixelColor(6 * 70 + 35, 15);
    EXPECT_NE(friday, saturday) << "the weekend is tinted";
    EXPECT_EQ(saturday, sunday);
    // The first cell covers x 0 to 69, so its border is the pixel at 69.
    EXPECT_EQ(picture.pixelColor(70 - 1, 15), QColor::fromRgba(his::theme::bedBoard::bookBorder)) << "the right edge";
}

TEST_F(BedBookingTest, ARightClickOnABedRowOffersBookLeftOfThePointerAndTheHeaderOffersNothing) {
    std::optional<his::DateTime> booked;
    auto* row = new his::CalendarSlots(week(), roomBed(), [&](const his::Bed& bed, const his::DateTime& day) {
        EXPECT_EQ(bed.id, std::optional<std::string>("bed-7"));
        booked = day;
    }, window_.get());
    // Placed so that the window point (500, 300) falls inside the strip, at x 400 and y 15 of its
    // own.
    row->move(100, 285);
    row->show();
    auto* header = new his::CalendarSlots(week(), std::nullopt, {}, window_.get());
    header->move(100, 100);
    header->show();
    his::test::settle();

    rightRelease(header, QPoint(200, 120));
    EXPECT_EQ(header->menu(), nullptr) << "no bed, nothing to book";

    // 400 divided by 70 is 5.7, so the cell is index 5, Saturday 10 May.
    rightRelease(row, QPoint(500, 300));
    QMenu* menu = row->menu();
    ASSERT_NE(menu, nullptr);
    // The menu opens 200 pixels left of the pointer at the same height. The position is compared
    // on the screen, the helper's result in the window.
    EXPECT_EQ(menu->pos().x(), window_->mapToGlobal(QPoint(500, 300)).x() - 200);
    EXPECT_EQ(his::bedBookMenuPoint(QPoint(500, 300)), QPoint(300, 300));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Book"));
    // Choosing the entry runs the callback given to the strip, which fills in the day.
    menu->actions()[0]->trigger();
    ASSERT_TRUE(booked.has_value());
    EXPECT_TRUE(booked->sameFields(week()[5])) << "x 400 in the row is its sixth cell";
    menu->close();
}

TEST_F(BedBookingTest, ABookingCardShowsItsDaysAndOffersOnlyDisabledActions) {
    his::BedPatientAssignmentMap booking;
    booking.startDatetime = his::DateTime::local(2025, 5, 5);
    booking.endDateTime = his::DateTime::local(2025, 5, 8);
    // A status the card does not know falls to the tone for other bookings.
    booking.status = "SOMETHING";
    his::Patient patient;
    patient.id = "p1";
    patient.firstName = "Bat";
    booking.patient = patient;
    auto* card = new his::SlotPatientCard(booking, 210, window_.get());
    card->show();
    EXPECT_EQ(card->width(), 210);
    EXPECT_EQ(card->tone(), his::bed_book::BookingTone::other);
    // From 5 to 8 May is three days, the end day not counted; the width of 210 is likewise three
    // cells of 70.
    EXPECT_TRUE(card->shownText().endsWith(QStringLiteral(" (3 days)"))) << card->shownText().toStdString();
    // The tooltip holds the same text without the count of days.
    EXPECT_EQ(card->toolTip() + QStringLiteral(" (3 days)"), card->shownText());
    EXPECT_EQ(card->grab().toImage().pixelColor(105, 4), QColor::fromRgba(his::theme::bedBoard::otherBooking));

    rightRelease(card, card->mapTo(window_.get(), QPoint(20, 10)));
    QMenu* menu = card->menu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions()) {
        // The action's name is read from its data, not from the text it shows.
        texts << action->data().toString();
        EXPECT_FALSE(action->isEnabled());
        EXPECT_EQ(action->toolTip(), his::translate("Not_available"));
    }
    EXPECT_EQ(texts, (QStringList{"Confirm", "Edit", "Cancel"}));
    menu->close();
}

TEST_F(BedBookingTest, ClearThenBookAsksForEveryFieldAndSendsNothing) {
    auto* dialog = new his::BedBookDialog(window_.get(), his::DialogType::create, std::nullopt, roomBed(), his::DateTime::local(2025, 5, 6, 14));
    // The task becomes ready only when the dialog closes, so it tells the tests whether the dialog
    // is still open.
    auto task = his::showModalBool(dialog);
    his::test::settle();
    EXPECT_EQ(dialog->title(), QStringLiteral("Book"));
    // 1280 is the window's width; 1280 / 1.9 is 673.7, cut to 673.
    EXPECT_EQ(dialog->bodyWidth(), int(1280 / 1.9));
    EXPECT_EQ(dialog->bookButton()->text(), QStringLiteral("Book"));
    // Clearing replaces the form with a new widget, so a form pointer taken before it must not be
    // used afterwards.
    QWidget* before = dialog->form();
    QTest::mouseClick(dialog->clearButton(), Qt::LeftButton);
    his::test::settle();
    EXPECT_NE(dialog->form(), before) << "the form is built again";
    QTest::mouseClick(dialog->bookButton(), Qt::LeftButton);
    his::test::settle();
    // One popup for the whole form, however many fields are empty.
    ASSERT_EQ(popups_.shown.size(), 1u);
    EXPECT_EQ(popups_.shown[0].kind, "info");
    EXPECT_EQ(popups_.shown[0].text, "Please_fill_all_fields");
    EXPECT_TRUE(stub->requestsTo("POST", kCreate).empty());
    EXPECT_FALSE(task.isReady());
    dialog->leave();
}

TEST_F(BedBookingTest, AFilledFormPostsOnceWhilePressedTwiceAndClosesWithTrue) {
    stub->on("POST", "/main/patient/search",
             StubReply::json(R"({"data":[{"id":"pat-4","voided":false,"firstName":"Bat","lastName":"Dorj"}],"totalCount":1})"));
    StubReply slow = StubReply::json(R"({"id":"bpa-9","voided":false,"bedId":"bed-7"})");
    // Keeps the first post unanswered while the second press arrives; with an instant reply the
    // dialog might already be closed.
    slow.delay = std::chrono::milliseconds(300);
    stub->on("POST", kCreate, slow);
    auto* dialog = new his::BedBookDialog(window_.get(), his::DialogType::create, std::nullopt, roomBed(), his::DateTime::local(2025, 5, 6, 14));
    auto task = his::showModalBool(dialog);
    his::test::settle();
    pickPatient(dialog->form());
    // Three days, from which the end of the booking is worked out.
    typeLos(dialog->form(), "3");
    QTest::mouseClick(dialog->bookButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->bookButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return task.isReady(); }, 5000));
    his::test::settle();
    const auto sent = stub->requestsTo("POST", kCreate);
    ASSERT_EQ(sent.size(), 1u) << "the second press sent nothing";
    const Json body = Json::parse(sent[0].body);
    EXPECT_EQ(body["patientId"], "pat-4");
    EXPECT_EQ(body["bedId"], "bed-7");
    EXPECT_EQ(body["locationId"], "room-3");
    // The start is cut to midnight: 6 May 14:00 is sent as 6 May 00:00, and three days more give 9
    // May 00:00 as the end.
    EXPECT_EQ(his::DateTime::parseIso(body["startDatetime"].get<std::string>()), his::DateTime::local(2025, 5, 6));
    EXPECT_EQ(his::DateTime::parseIso(body["endDateTime"].get<std::string>()), his::DateTime::local(2025, 5, 9));
    // The task is moved out, so it cannot be asked again after this line.
    EXPECT_EQ(QCoro::waitFor(std::move(task)), std::optional<bool>(true));
    ASSERT_FALSE(popups_.shown.empty());
    EXPECT_EQ(popups_.shown.back().kind, "success");
    EXPECT_EQ(popups_.shown.back().text, "Successfully_booked");
}

TEST_F(BedBookingTest, ARefusedBookingShowsTheServersMessageAndKeepsTheDialog) {
    stub->on("POST", kCreate, StubReply::json(R"({"message":"Bed taken"})", 400));
    his::BedPatientAssignmentMap booking;
    booking.startDatetime = his::DateTime::local(2025, 5, 6, 10);
    booking.endDateTime = his::DateTime::local(2025, 5, 8, 10);
    // The booking fills the form for editing, so no patient has to be picked and no length typed
    // before saving.
    booking.patient = his::Patient(std::string("pat-2"));
    auto* dialog = new his::BedBookDialog(window_.get(), his::DialogType::edit, booking, roomBed(), *booking.startDatetime);
    auto task = his::showModalBool(dialog);
    his::test::settle();
    EXPECT_EQ(dialog->bookButton()->text(), QStringLiteral("Save"));
    QTest::mouseClick(dialog->bookButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForReplies());
    his::test::settle();
    // Saving an edit posts to the same path as a new booking.
    ASSERT_EQ(stub->requestsTo("POST", kCreate).size(), 1u);
    ASSERT_FALSE(popups_.shown.empty());
    EXPECT_EQ(popups_.shown.back().kind, "error");
    EXPECT_EQ(popups_.shown.back().text, "Bed taken");
    // After a refusal the dialog is still open and its button works again, so the user can change
    // the booking and retry.
    EXPECT_FALSE(task.isReady());
    EXPECT_TRUE(dialog->bookButton()->isEnabled());
    dialog->leave();
}

TEST_F(BedBookingTest, TheFigureCardsShowWhatTheyAreGivenAndADashForNothing) {
    // Without a height it is 135 high, or as high as its arrow, rate and counts need.
    his::BedOccupancyRateCard nothing;
    EXPECT_EQ(nothing.height(), std::max(135, nothing.minimumSizeHint().height()));
    EXPECT_EQ(nothing.rateLabel()->text(), QStringLiteral("—"));
    EXPECT_EQ(nothing.occupiedLabel()->text(), QStringLiteral("—"));
    // Zero is a real figure and must not look like a missing one: it shows as 0.0% where no value
    // shows a dash.
    his::BedOccupancyRateCard zero(214, 0.0, 0, 0);
    EXPECT_EQ(zero.height(), 214);
    EXPECT_EQ(zero.rateLabel()->text(), QStringLiteral("0.0%"));
    EXPECT_EQ(zero.bedsLabel()->text(), QStringLiteral("0"));
    EXPECT_EQ(his::BedOccupancyRateCard(std::nullopt, 62.5, 5, 8).rateLabel()->text(), QStringLiteral("62.5%"));

    his::BedTurnOverCard turnOver(0.0);
    // This card drops the decimals of a whole number, while the occupancy rate keeps one.
    EXPECT_EQ(turnOver.valueLabel()->text(), QStringLiteral("0"));
    // The tooltip repeats the figure in bold, formatted as on the card.
    EXPECT_TRUE(turnOver.hoverChild()->toolTip().contains(QStringLiteral("<b>0</b>")));
    his::BedAvgLosCard stay(0.0);
    EXPECT_EQ(stay.valueLabel()->text(), QStringLiteral("0 ") + his::translate("Day(s)"));
    his::BedTurnoverIntervalCard interval(2.5);
    EXPECT_EQ(interval.valueLabel()->text(), QStringLiteral("2.5 ") + his::translate("Day(s)"));
    EXPECT_TRUE(interval.hoverChild()->toolTip().contains(QStringLiteral("<b>2.5</b>")));
    EXPECT_EQ(his::BedTurnOverCard().valueLabel()->text(), QStringLiteral("—"));

    auto* row = new QWidget(window_.get());
    auto* line = new QHBoxLayout(row);
    auto* tab = new his::BedTabbarTab(QStringLiteral("Available"), 3, row);
    // The stretch offers the tab the whole 600 pixels of the row, so a width of 140 can only be
    // the tab's own limit.
    line->addWidget(tab, 1);
    row->resize(600, 40);
    row->show();
    his::test::settle();
    EXPECT_EQ(tab->width(), 140) << "whatever room it is given";
}

} // namespace bed_booking_ui_test
} // namespace
