// The booking widgets: slot chips and their hover card, the date card, the summaries, and the
// day-and-time picker over the stub.
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/store/translator.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_loading.h"
#include "ui/appointment/booking/appointment_time.h"
#include "ui/appointment/booking/appointment_time_slots.h"
#include "ui/appointment/booking/selected_info.h"
#include "ui/common/tabs_widget.h"
#include "ui/theme/appointment_palette.h"
#include "support/language_pref.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his::appointment_time_test {
namespace {

using test::StubReply;
namespace palette = theme::appointment;

// Runs the booking widgets in two settings. The plain widget tests turn short JSON texts into
// records, build each widget directly and read back its colours, labels and taps under a clock
// fixed at noon. The picker tests go through a stub server: open() registers the replies, builds
// the picker with callbacks that append to one shared list, and waits until the answers have
// arrived. The tests then compare that list in order, so it shows both what was reported and what
// was not.
template <class R> R recordOf(const std::string& json) { return R::fromJson(Json::parse(json)); }

// The end time is the start time again, since the tests using this helper look only at the start.
// The arguments are pasted into the JSON unescaped, so they must not hold quotes or backslashes.
AppointmentSlot slotAt(const std::string& id, const std::string& start, const std::string& status) {
    return recordOf<AppointmentSlot>(R"({"id":")" + id + R"(","voided":false,"startDateTime":")" + start +
                                     R"(","endDateTime":")" + start + R"(","status":")" + status + R"("})");
}

class BookingWidgetsTest : public ::testing::Test {
protected:
    // Noon splits the slots used below: 09:00 on this day has passed, while 15:00 and 16:00 are
    // still ahead.
    ScopedClock clock{DateTime::local(2024, 5, 1, 12, 0)};
};

TEST_F(BookingWidgetsTest, SlotChipsTakeTheFirstColourRuleThatApplies) {
    // The rows go from the strongest rule to the weakest. The first three are all DISABLED and
    // differ only in selection and time, so a changed rule order shows up as a wrong colour. Both
    // spellings of the cancelled status must give the closed look.
    struct Case {
        const char* id;
        const char* start;
        const char* status;
        std::uint32_t fill, ink;
    } cases[] = {
        {"sel", "2024-05-01T09:00:00", "DISABLED", palette::selectedFill, palette::onSelected},  // selected before passed
        {"p", "2024-05-01T09:00:00", "DISABLED", palette::passedFill, palette::passedText},      // passed before status
        {"d", "2024-05-01T15:00:00", "DISABLED", palette::closedFill, palette::onClosed},
        {"c1", "2024-05-01T15:00:00", "CANCELED", palette::closedFill, palette::onClosed},
        {"c2", "2024-05-01T15:00:00", "CANCELLED", palette::closedFill, palette::onClosed},
        {"f", "2024-05-01T15:00:00", "FULL", palette::closedFill, palette::onClosed},
        {"o", "2024-05-01T15:00:00", "BOOKED", palette::otherFill, palette::onOther},
        {"a", "2024-05-01T15:00:00", "ACTIVE", palette::activeFill, palette::activeText},
    };
    std::vector<std::string> tapped;
    for (const Case& c : cases) {
        // Every chip is told that "sel" is the selected id, so only the first row matches it. The
        // list of taps is declared outside the loop because each chip's callback holds a reference
        // to it.
        AppointmentTimeSlot chip(slotAt(c.id, c.start, c.status), [&tapped, id = c.id] { tapped.push_back(id); },
                                 std::string("sel"));
        EXPECT_EQ(chip.background(), QColor::fromRgba(c.fill)) << c.id;
        EXPECT_EQ(chip.foreground(), QColor::fromRgba(c.ink)) << c.id;
        // Character 12 of the start text is the second digit of the hour: '9' in T09:00 and '5' in
        // T15:00.
        EXPECT_EQ(chip.text(), c.start[12] == '9' ? QStringLiteral("09:00") : QStringLiteral("15:00"));
        chip.resize(chip.sizeHint());
        chip.show();
        // The selected chip is clicked too and must stay silent, because its slot has passed.
        // Selection changes the colour but does not make a slot bookable.
        QTest::mouseClick(&chip, Qt::LeftButton);
    }
    // Only the bookable chip reaches its caller.
    EXPECT_EQ(tapped, std::vector<std::string>{"a"});
}

TEST_F(BookingWidgetsTest, TheGridKeysItsHoverCardsBySlotAndTellsTheTappedSlot) {
    std::vector<std::string> tapped;
    AppointmentTimeSlots::Options options;
    options.onTap = [&tapped](const AppointmentSlot& s) { tapped.push_back(s.id.value_or("")); };
    AppointmentTimeSlots grid({slotAt("s1", "2024-05-01T15:00:00", "ACTIVE"), slotAt("s2", "2024-05-01T16:00:00", "FULL")},
                              options, std::string("s1"));
    grid.resize(400, 200);
    grid.show();
    ASSERT_EQ(grid.chips().size(), 2u);
    // The hover cards are looked up by object name, which is built from the slot's id, so ids
    // within one grid need to differ.
    EXPECT_TRUE(grid.findChild<QWidget*>("slotHover_s1"));
    EXPECT_TRUE(grid.findChild<QWidget*>("slotHover_s2"));
    EXPECT_EQ(grid.chips()[0]->background(), QColor::fromRgba(palette::selectedFill));
    // The full slot is tapped first and must leave no trace. The active slot still reports its tap
    // although it is already the selected one.
    QTest::mouseClick(grid.chips()[1], Qt::LeftButton);
    QTest::mouseClick(grid.chips()[0], Qt::LeftButton);
    EXPECT_EQ(tapped, std::vector<std::string>{"s1"});
}

TEST_F(BookingWidgetsTest, TheHoverCardWritesTheCapitalisedStatus) {
    auto slot = recordOf<AppointmentSlot>(R"({"id":"s1","voided":false,"startDateTime":"2024-05-01T09:30:00",
        "endDateTime":"2024-05-01T10:00:00","status":"ACTIVE","service":{"id":"x","name":"MRI"}})");
    SlotHoverChild card(slot);
    // The record has no specialty, and its line stays in the card with nothing after the colon.
    // The status arrives as ACTIVE but is looked up under the key "Active".
    EXPECT_EQ(card.lines(), (QStringList{translate("Start_time") + ": 2024-05-01 09:30", translate("End_time") + ": 2024-05-01 10:00",
                                         translate("Service") + ": MRI", translate("Specialty") + ": ",
                                         translate("Status") + ": " + translate("Active")}));
    // Pins the word itself, since the comparison above would hold for whatever text the translator
    // returned.
    EXPECT_EQ(translate("Active"), QStringLiteral("Active"));
}

TEST_F(BookingWidgetsTest, TheDateCardShortensTheWeekdayOutsideMongolianAndNamesTheMonthInTheLanguage) {
    const auto slot = slotAt("s1", "2024-05-01T09:30:00", "ACTIVE");  // a Wednesday
    {
        // Each language lives in its own block, so the first object is gone before the second one
        // is made. The month pattern comes from the translations: MMM turns May into "May", while
        // "MM сар" below gives "05 сар".
        test::ScopedLanguage english("en", {{"en", {{"Wednesday", "Wednesday"}, {"Date_pattern_month_short", "MMM"}}}});
        AppointmentSlotTimeCard card(slot);
        EXPECT_EQ(card.lines(), (QStringList{"May", "01", "Wed", "09:30"}));
    }
    {
        test::ScopedLanguage mongolian("mn", {{"mn", {{"Wednesday", "Лхагва"}, {"Date_pattern_month_short", "MM сар"}}}});
        AppointmentSlotTimeCard card(slot);
        EXPECT_EQ(card.lines()[0], QStringLiteral("05 сар"));
        // In Mongolian the weekday is kept whole, whereas English cuts Wednesday to "Wed".
        EXPECT_EQ(card.lines()[2], QStringLiteral("Лхагва"));
    }
    // Here the language is passed as an argument, outside both scoped languages.
    EXPECT_EQ(AppointmentSlotTimeCard::weekdayText(DateTime::local(2024, 5, 1), "en"), QStringLiteral("Wed"));
}

TEST_F(BookingWidgetsTest, TheSummariesShowFeesAndGender) {
    struct Case {
        const char* gender;
        // A gender other than MALE or FEMALE keeps its label but shows nothing after the colon.
        QString shown;
    } cases[] = {{"MALE", translate("Male")}, {"FEMALE", translate("Female")}, {"OTHER", QString()}};
    for (const Case& c : cases) {
        const auto doctor = recordOf<Practitioner>(std::string(R"({"id":"p1","voided":false,"gender":")") + c.gender + "\"}");
        SelectedDoctorInfo info(doctor, Money::whole(12000));
        EXPECT_EQ(info.genderLabel()->text(), translate("Gender") + " : " + c.shown) << c.gender;
        EXPECT_EQ(info.specialtyLabel()->toolTip(), translate("Specialty") + " : ");
        ASSERT_TRUE(info.feeLabel());
        EXPECT_EQ(info.feeLabel()->text(), translate("Fees") + " : 12,000₮");
    }
    // With no fee there is no fee label at all, and a missing doctor is accepted too. Only the
    // pointer is tested, as the widget is gone at the end of the statement.
    EXPECT_FALSE(SelectedDoctorInfo(std::nullopt, std::nullopt).feeLabel());

    const auto room = recordOf<Location>(R"({"id":"l1","name":"201","parentLocation":{"id":"w","name":"Surgery"}})");
    SelectedLocationInfo location(room);
    EXPECT_EQ(location.nameLabel()->text(), QStringLiteral("201"));
    // The ward shown is the name of the room's parent location.
    EXPECT_EQ(location.wardLabel()->toolTip(), translate("Ward") + " : Surgery");
}

TEST_F(BookingWidgetsTest, TheServiceSummaryOffersOnlyTheBoxesItsCallerTakes) {
    // Without callbacks: picture, name and fee only.
    SelectedServiceInfo::Options plain;
    // The service has emd set to true on purpose: the box must still be absent, because no
    // callback was given for it.
    plain.service = recordOf<Service>(R"({"id":"x","name":"MRI","price":45000,"emd":true})");
    SelectedServiceInfo bare(plain);
    EXPECT_TRUE(bare.findChild<QWidget*>("serviceIcon"));
    EXPECT_EQ(bare.nameLabel()->text(), QStringLiteral("MRI"));
    EXPECT_EQ(bare.feeLabel()->text(), translate("Fees") + ":45,000₮");
    EXPECT_FALSE(bare.onlineBox());
    EXPECT_FALSE(bare.emdBox());

    struct Case {
        const char* service;
        // With both callbacks given, the record's emd field has three outcomes: true gives a live
        // box, false gives a muted one, and a missing field gives none.
        bool emdBox, muted;
    } cases[] = {{R"({"id":"x","emd":true})", true, false}, {R"({"id":"x","emd":false})", true, true}, {R"({"id":"x"})", false, false}};
    for (const Case& c : cases) {
        std::vector<bool> changes;
        SelectedServiceInfo::Options o;
        o.service = recordOf<Service>(c.service);
        o.onChangeOnline = [&changes](bool v) { changes.push_back(v); };
        o.onChangeEmd = [&changes](bool v) { changes.push_back(v); };
        SelectedServiceInfo info(o);
        // These services have no price, and the label remains with an empty value. The doctor
        // summary differs here, as it drops its fee label when there is no fee.
        EXPECT_EQ(info.feeLabel()->text(), translate("Fees") + ":") << c.service;
        ASSERT_TRUE(info.onlineBox());
        EXPECT_EQ(bool(info.emdBox()), c.emdBox) << c.service;
        EXPECT_EQ(info.emdMuted(), c.muted) << c.service;
    }
}

class AppointmentTimeTest : public test::ServerFixture {
protected:
    // At 08:00 both stubbed slots, 09:00 and 10:00, are still ahead, so only their status decides
    // whether they can be tapped.
    ScopedClock clock{DateTime::local(2024, 5, 1, 8, 0)};
    std::vector<std::string> reports;
    std::unique_ptr<AppointmentTime> picker;

    void TearDown() override {
        // The picker goes first, while the stub and the report list its callbacks write to still
        // exist. Settling then lets leftover events run before the base class tears down the
        // server.
        picker.reset();
        test::settle();
        ServerFixture::TearDown();
    }
    // The replies have to be registered before the picker is built, since it asks for its data
    // without further prompting. A failed assertion in here leaves only this helper, not the test
    // that called it.
    void open(bool showSlot, bool showQueue) {
        stub->on("POST", "/appointment/appointment-slot/search", StubReply::json(R"({"data":[
            {"id":"s1","voided":false,"startDateTime":"2024-05-01T09:00:00","status":"ACTIVE","service":{"id":"x","name":"MRI","price":45000}},
            {"id":"s2","voided":false,"startDateTime":"2024-05-01T10:00:00","status":"FULL"}]})"));
        // Room 1 has a totalPriority of 5 and Room 2 has none. That difference is what the test of
        // a room without free numbers rests on.
        stub->on("POST", "/queue/queue/search",
                 StubReply::json(R"({"data":[{"id":"r1","name":"Room 1","totalPriority":5},{"id":"r2","name":"Room 2"}]})"));
        // The reply is tied to the path and not to a room, so both rooms get the same two entries.
        stub->on("POST", "/queue/queue-entry/search", StubReply::json(R"({"data":[{"id":"q1"},{"id":"q2"}]})"));
        AppointmentTimeState::Options o;
        o.owner.practitioner = recordOf<Practitioner>(R"({"id":"p1","voided":false})");
        o.showSlot = showSlot;
        o.showQueue = showQueue;
        // Each callback adds a prefixed line to the same list, so the tests can check the kind,
        // the id and the order of reports together.
        o.onSelectedSlot = [this](const AppointmentSlot& s) { reports.push_back("slot " + s.id.value_or("")); };
        o.onSelectedQueue = [this](const DateTime&, const QueueRoom& r) { reports.push_back("queue " + r.id.value_or("")); };
        o.onCleared = [this](AppointmentTimeState::Choice) { reports.push_back("cleared"); };
        picker = std::make_unique<AppointmentTime>(std::move(o), true);
        picker->resize(700, 600);
        picker->show();
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
};

TEST_F(AppointmentTimeTest, ThePickerShowsTheDaysSlotsAndTheQueueTabReportsItsNumber) {
    open(true, true);
    ASSERT_EQ(picker->tabs()->count(), 2);
    EXPECT_EQ(picker->tabs()->height(), 250);
    ASSERT_TRUE(picker->slotGrid());
    ASSERT_EQ(picker->slotGrid()->chips().size(), 2u);
    EXPECT_FALSE(picker->slotSpinner()->isVisible());
    // The slot tab is in front after loading, and the queue tab must not report a number while it
    // is still hidden.
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(picker->serviceInfo());

    // A tap on the full slot does nothing; the open one is reported, marked and summarised.
    QTest::mouseClick(picker->slotGrid()->chips()[1], Qt::LeftButton);
    EXPECT_TRUE(reports.empty());
    QTest::mouseClick(picker->slotGrid()->chips()[0], Qt::LeftButton);
    test::settle();
    EXPECT_EQ(reports, std::vector<std::string>{"slot s1"});
    EXPECT_EQ(picker->slotGrid()->chips()[0]->background(), QColor::fromRgba(palette::selectedFill));
    ASSERT_TRUE(picker->serviceInfo());
    // The accessor's type does not offer nameLabel(), so the cast relies on the summary being a
    // SelectedServiceInfo. It is unchecked, which is why the pointer is asserted first.
    EXPECT_EQ(static_cast<SelectedServiceInfo*>(picker->serviceInfo())->nameLabel()->text(), QStringLiteral("MRI"));

    // Showing the queue tab reports the first room's next number, shown chosen.
    picker->tabs()->setCurrentIndex(1);
    test::settle();
    // The earlier slot report stays in the list, which shows that switching tabs adds one queue
    // report and no "cleared".
    EXPECT_EQ(reports, (std::vector<std::string>{"slot s1", "queue r1"}));
    ASSERT_TRUE(picker->roomDropdown());
    EXPECT_EQ(picker->roomDropdown()->shownText(), QStringLiteral("Room 1"));
    auto chips = picker->queueChips();
    // Two chips stand for the two stubbed entries, and the third is the number on offer, already
    // chosen without a tap.
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[0]->text(), QStringLiteral("1"));
    EXPECT_EQ(chips[0]->kind(), QueueNumberChip::Kind::taken);
    EXPECT_EQ(chips[2]->text(), QStringLiteral("+3"));
    EXPECT_EQ(chips[2]->kind(), QueueNumberChip::Kind::chosen);
    EXPECT_EQ(chips[2]->size(), QSize(45, 42));
    QTest::mouseClick(chips[2], Qt::LeftButton);
    EXPECT_EQ(reports.back(), "queue r1");
}

TEST_F(AppointmentTimeTest, ARoomWithoutFreeNumbersOffersNoChipAndATabOfItsOwnCountsAsShown) {
    open(false, true);
    ASSERT_EQ(picker->tabs()->count(), 1);
    // With no slot tab the queue tab is in front from the start, so its report comes without any
    // change of tab.
    EXPECT_EQ(reports, std::vector<std::string>{"queue r1"});
    ASSERT_TRUE(picker->roomDropdown());
    // Emptied so that the next comparison sees only what the change of room causes.
    reports.clear();
    // The handler is called directly instead of working the dropdown, with the second room
    // converted to the value it expects.
    picker->state().onChangeRoom(queueRoomValue(picker->state().rooms()[1]));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // Room 2 has no number to give, so the earlier choice is withdrawn and no new queue report
    // follows. Its two entries still get their chips, without a third.
    EXPECT_EQ(reports, std::vector<std::string>{"cleared"});
    EXPECT_EQ(picker->queueChips().size(), 2u);
    EXPECT_FALSE(picker->slotGrid());
}

// Both tabs side by side; with HIS_SNAPSHOT_DIR set it is saved as appointment-time.png.
TEST_F(AppointmentTimeTest, APictureOfBothTabs) {
    open(true, true);
    // A slot is chosen first so that the picture includes the service summary.
    QTest::mouseClick(picker->slotGrid()->chips()[0], Qt::LeftButton);
    test::settle();
    const QImage slotTab = picker->grab().toImage();
    picker->tabs()->setCurrentIndex(1);
    test::settle();
    const QImage queueTab = picker->grab().toImage();
    // The widths add up and the taller height wins: two grabs of 700 by 600 make a sheet of 1400
    // by 600.
    QImage sheet(slotTab.width() + queueTab.width(), std::max(slotTab.height(), queueTab.height()), QImage::Format_ARGB32);
    // A new QImage starts with undefined pixels, so the sheet must be filled before drawing; a
    // shorter grab would leave part of it uncovered.
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    painter.drawImage(0, 0, slotTab);
    painter.drawImage(slotTab.width(), 0, queueTab);
    // Painting has to be finished before the sheet is saved.
    painter.end();
    EXPECT_FALSE(sheet.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(sheet.save(folder + QStringLiteral("/appointment-time.png")));
    }
}

} // namespace
} // namespace his::appointment_time_test
