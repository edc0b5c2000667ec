// The duty roster on the stub: the week's grid with its practitioners, chips and menus; the add
// form from an empty cell; repeat, history and delete from a shift's cell; and the add-shift
// form's refusals and the body of its save.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QSize>
#include <QPointer>
#include <QTest>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/nursing/duty_roster_provider.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/note_dialog.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/calendar/calendar_layout.h"
#include "ui/common/modal_surface.h"
#include "ui/common/screen_ports.h"
#include "ui/nursing/add_shift_dialog.h"
#include "ui/nursing/duty_roster_screen.h"
#include "ui/nursing/nursing_screens.h"

namespace duty_roster_screen_test {

using his::test::StubReply;

// Create posts to the bare collection path, trailing slash included, while the list is read by a
// POST to the search path below it, so the tests can count reloads and saves apart.
constexpr const char* kSearch = "/main/duty-roster/search";
constexpr const char* kCreate = "/main/duty-roster/";

// Month and year are fixed, so a test names only a day of December 2026. The week under test runs
// from Monday the 21st to Sunday the 27th: at(21, 8) is Monday 08:00.
his::DateTime at(int day, int hour, int minute = 0) { return his::DateTime::local(2026, 12, day, hour, minute); }

// One shift as the search reply carries it. The text is joined without escaping, so ids must hold
// no quotes or backslashes. Only the practitioner's id is given here; the name reaches the grid
// through the entity-map reply.
std::string shiftText(const std::string& id, const std::string& practitionerId, const his::DateTime& start,
                      const his::DateTime& end) {
    return R"({"id":")" + id + R"(","voided":false,"practitionerId":")" + practitionerId +
           R"(","organizationId":"o1","status":"ASSIGNED","dutyTypeId":"dt1","startTime":")" + start.toIsoString() +
           R"(","endTime":")" + end.toIsoString() + R"(","organization":{"id":"o1","name":"Surgery ward"}})";
}

// SetUp prepares replies and the window but does not build the screen. Each test first registers
// the extra routes it needs, then calls open().
class DutyRosterScreenTest : public his::test::DialogWindowFixture {
protected:
    // A Wednesday.
    his::ScopedClock clock{his::DateTime::local(2026, 12, 23, 10, 0)};
    his::test::RecordingTabPort tabs;
    his::test::RecordingNotifier toasts;
    // What the stubbed server holds at the moment; a test changes this list to change the next
    // reload. The three cases are a 12-hour day, a shift ending on a half hour, and a night that
    // crosses midnight.
    std::vector<std::string> shifts{shiftText("day", "pr1", at(21, 8), at(21, 20)),
                                    shiftText("short", "pr1", at(22, 8), at(22, 16, 30)),
                                    shiftText("night", "pr2", at(22, 20), at(23, 8))};
    // Null until open() runs. Ownership passes to the main window through setCentralWidget, so the
    // fixture never deletes it.
    his::DutyRosterScreen* screen = nullptr;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        his::setAssetRoot({});
        ASSERT_TRUE(his::UtilsLocalization::initLanguages());
        his::Translator::instance().setLanguage("en");
        his::registerNursingDialogs(his::DialogRegistry::instance());
        stub->on("POST", "/main/organization/search",
                 StubReply::json(R"({"data":[{"id":"o1","name":"Surgery ward"}],"totalCount":1})"));
        stub->on("POST", "/main/app/entity-map", StubReply::json(R"({"practitioners":{
            "pr1":{"id":"pr1","firstName":"Saraa","lastName":"Bold"},
            "pr2":{"id":"pr2","firstName":"Tuya","lastName":"Dorj"}}})"));
        // A handler instead of a fixed reply: page() runs at each request, so a shift erased from
        // the list in mid-test is absent from the next search.
        stub->on("POST", kSearch, [this](const his::test::RecordedRequest&) { return StubReply::json(page()); });
        showWindow(QSize(1280, 800));
    }
    // The comma goes before every item but the first: three shifts give two commas, and an empty
    // list gives a valid empty array.
    std::string page() const {
        std::string text = R"({"data":[)";
        for (std::size_t i = 0; i < shifts.size(); ++i) text += (i ? "," : "") + shifts[i];
        return text + R"(],"totalCount":3,"totalPage":1})";
    }
    // The calendar appears only some time after construction, so this waits up to five seconds for
    // it and then lets pending events run. Cells can be looked up only after that.
    void open() {
        screen = new his::DutyRosterScreen(window_.get());
        window_->setCentralWidget(screen);
        ASSERT_TRUE(his::test::waitFor([&] { return screen->calendar() && screen->calendar()->isVisible(); }, 5000));
        his::test::settle();
    }
    template <class T> QList<T*> cells() const { return screen->findChildren<T*>(); }
    // Walks the screen's present children on every call, so the answer follows a reload. Null
    // means that the grid holds no cell for the id, which the delete test uses as its sign that
    // the shift has gone.
    his::DutyCalendarSlot* shiftCell(const std::string& id) const {
        for (auto* cell : cells<his::DutyCalendarSlot>())
            if (cell->shift().id == id) return cell;
        return nullptr;
    }
    // The count of searches recorded so far. A test notes it before an action and takes a higher
    // number afterwards as proof of a reload.
    std::size_t searches() const { return stub->requestsTo("POST", kSearch).size(); }
    static his::ModalSurface* shown(const char* name) {
        return his::test::shownTopLevel<his::ModalSurface>(QString::fromLatin1(name));
    }
    // The popup must not be null; a popup without the label gives an empty string, which then
    // fails the comparison in the test.
    static QString popupText(QWidget* popup) {
        auto* label = popup->findChild<QLabel*>("popupText");
        return label ? label->text() : QString();
    }
};

TEST_F(DutyRosterScreenTest, TheWeekShowsOneRowPerPractitionerAndEachShiftOnItsStartDay) {
    open();
    EXPECT_EQ(screen->provider().days().size(), 7u) << "the current week without a report of the chooser";
    EXPECT_LE(screen->minimumSizeHint().width(), 700) << "the toolbar wraps in a narrow window";
    std::vector<QString> headers;
    for (auto* header : cells<his::DutyRosterCalendarHeader>()) headers.push_back(header->text());
    ASSERT_EQ(headers.size(), 7u);
    EXPECT_EQ(headers.front(), "2026-12-21");
    EXPECT_EQ(headers.back(), "2026-12-27");
    EXPECT_EQ(screen->provider().rowLabels(), (std::vector<QString>{"Saraa Bold", "Tuya Dorj"}));
    // Two practitioners times seven days: the cells that hold shifts count as empty slots too,
    // otherwise the three shifts would lower the number.
    EXPECT_EQ(cells<his::EmptyCalendarSlot>().size(), 14u);
    ASSERT_EQ(cells<his::DutyCalendarSlot>().size(), 3u);

    struct Case {
        const char* id;
        const char* chip;
        const char* hours;
    };
    // Hour and total both drop the minutes. The short shift runs 08:00 to 16:30, which is 8.5
    // hours, yet shows 16 PM and 8. The hour stays on the 24-hour scale beside its AM or PM, and
    // the night from 20:00 to 08:00 still counts 12.
    for (const Case& c : {Case{"day", "08 AM - 20 PM", "12"}, Case{"short", "08 AM - 16 PM", "8"},
                          Case{"night", "20 PM - 08 AM", "12"}}) {
        his::DutyCalendarSlot* cell = shiftCell(c.id);
        ASSERT_NE(cell, nullptr) << c.id;
        EXPECT_EQ(cell->chip()->text(), c.chip);
        EXPECT_EQ(cell->chip()->toolTip(), his::translate("Total_hours") + " " + c.hours);
    }
    // The night shift lies only in Tuesday's column.
    his::DutyCalendarSlot* night = shiftCell("night");
    // The short shift also starts on the 22nd but belongs to the other practitioner, so the two
    // cells must share a column and differ in row.
    his::DutyCalendarSlot* tuesday = shiftCell("short");
    // Both corners are mapped to the screen because a widget's own position is relative to its
    // parent, and the cells need not share one.
    const QPoint nightAt = night->mapTo(screen, QPoint(0, 0));
    const QPoint tuesdayAt = tuesday->mapTo(screen, QPoint(0, 0));
    EXPECT_LE(std::abs(nightAt.x() - tuesdayAt.x()), 2) << "the same column, to the pixel rounding";
    EXPECT_GE(std::abs(nightAt.y() - tuesdayAt.y()), his::DutyRosterScreen::kRowHeight - 2) << "the next row";
    EXPECT_EQ(night->findChild<QLabel*>("dutyShiftPractitioner")->toolTip(), "Tuya Dorj");
    EXPECT_EQ(night->findChild<QLabel*>("dutyShiftDepartment")->toolTip(), "Surgery ward");
}

TEST_F(DutyRosterScreenTest, AShiftsMenuOffersItsActionsWithTheUndefinedOneDisabled) {
    open();
    his::DutyCalendarSlot* cell = shiftCell("day");
    QTest::mouseClick(cell, Qt::RightButton, {}, QPoint(10, 10));
    his::test::settle();
    ASSERT_NE(cell->menu(), nullptr);
    QStringList texts;
    // The texts are compared as an ordered list, so moving an entry fails the test just as a
    // missing one does.
    for (QAction* action : cell->menu()->actions()) texts << action->text();
    EXPECT_EQ(texts, (QStringList{his::translate("Repeat_for_tomorrow"), his::translate("Repeat_for_week"),
                                  his::translate("Repeat_for_specific_days"), his::translate("View_shift_history"),
                                  his::translate("Delete_shift")}));
    // Index 2 is Repeat_for_specific_days in the list above. It stays visible but disabled, with
    // the tooltip giving the reason.
    QAction* specific = cell->menu()->actions()[2];
    EXPECT_FALSE(specific->isEnabled());
    EXPECT_EQ(specific->toolTip(), his::translate("Not_available"));
    cell->menu()->close();

    // An empty cell answers a left click, whereas the shift's menu above was opened with the right
    // button.
    his::EmptyCalendarSlot* empty = cells<his::EmptyCalendarSlot>().front();
    QTest::mouseClick(empty, Qt::LeftButton, {}, QPoint(5, 5));
    his::test::settle();
    ASSERT_NE(empty->menu(), nullptr);
    ASSERT_EQ(empty->menu()->actions().size(), 1);
    EXPECT_EQ(empty->menu()->actions()[0]->text(), his::translate("Add_to_plan"));
    empty->menu()->close();
}

TEST_F(DutyRosterScreenTest, RepeatForTomorrowSendsOneCopyAndTheHistoryOpensForTheShift) {
    stub->on("POST", kCreate, StubReply::json(R"({"id":"copy","voided":false})"));
    stub->on("GET", "/appointment/duty-roster/entity/audit/day", StubReply::json("[]"));
    open();
    // Waiting on the task runs the event loop until the action has finished.
    QCoro::waitFor(shiftCell("day")->choose("Repeat_for_tomorrow"));
    waitForReplies();
    const auto created = stub->requestsTo("POST", kCreate);
    ASSERT_EQ(created.size(), 1u);
    // Tomorrow is counted from the shift, not from the clock. The shift starts on the 21st at
    // 08:00, so the copy starts on the 22nd at 08:00; counting from the fixed clock would give the
    // 24th.
    EXPECT_EQ(his::Json::parse(created[0].body)["startTime"], at(22, 8).toIsoString());

    his::test::settle();
    // The task is kept and not waited for, so the test can go on to inspect the dialog and close
    // it.
    auto history = shiftCell("day")->choose("View_shift_history");
    his::test::settle();
    his::ModalSurface* dialog = shown("dialogAuditHistory");
    ASSERT_NE(dialog, nullptr);
    // A click outside does not close the history, so the test ends it through leave().
    EXPECT_FALSE(dialog->barrierDismissible());
    ASSERT_TRUE(his::test::waitFor(
        [&] { return !stub->requestsTo("GET", "/appointment/duty-roster/entity/audit/day").empty(); }, 3000));
    dialog->leave();
    his::test::settle();
}

TEST_F(DutyRosterScreenTest, ADeleteAsksAReasonFirstAndSendsItAsTheBody) {
    stub->on("DELETE", "/main/duty-roster/day", StubReply::json("{}"));
    open();
    // Closed without a reason: nothing is sent.
    auto cancelled = shiftCell("day")->choose("Delete_shift");
    his::test::answerNoteDialog(std::nullopt);
    EXPECT_TRUE(stub->requestsTo("DELETE", "/main/duty-roster/day").empty());

    const std::size_t before = searches();
    // The list changes before the delete is sent, so the reload that follows already gets the
    // shorter list. The grid on screen is still the old one, which is why the next line finds the
    // cell.
    shifts.erase(shifts.begin());
    his::DutyCalendarSlot* cell = shiftCell("day");
    auto deleting = cell->choose("Delete_shift");
    his::test::answerNoteDialog(QStringLiteral("Entered twice"));
    ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("DELETE", "/main/duty-roster/day").empty(); }, 3000));
    // Parsed values are compared, not raw text, so key order and spacing in the body do not
    // matter.
    EXPECT_EQ(his::Json::parse(stub->requestsTo("DELETE", "/main/duty-roster/day")[0].body),
              his::Json::parse(R"({"reason":"Entered twice"})"));
    // Both conditions are needed: a search is recorded when it is sent, before its reply has
    // rebuilt the grid.
    ASSERT_TRUE(his::test::waitFor([&] { return searches() > before && shiftCell("day") == nullptr; }, 3000))
        << "the roster reloads without the shift";
}

TEST_F(DutyRosterScreenTest, AFailedDeleteShowsTheServersMessageAndKeepsTheShift) {
    stub->on("DELETE", "/main/duty-roster/day", StubReply::json(R"({"message":"Shift is locked"})", 409));
    open();
    his::DutyCalendarSlot* cell = shiftCell("day");
    auto deleting = cell->choose("Delete_shift");
    his::test::answerNoteDialog(QStringLiteral("Wrong day"));
    // The refusal arrives with the server's reply, so the popup has to be waited for.
    ASSERT_TRUE(his::test::waitFor([&] { return shown("customSmallPopUp") != nullptr; }, 3000));
    EXPECT_EQ(popupText(shown("customSmallPopUp")), "Shift is locked");
    // The same pointer, not just the same id: the failure leaves the cell itself in place. It must
    // also drop its busy state, so that the shift can be acted on again.
    EXPECT_EQ(shiftCell("day"), cell);
    EXPECT_FALSE(cell->busy());
    shown("customSmallPopUp")->leave();
    his::test::settle();
}

TEST_F(DutyRosterScreenTest, AddToPlanOnWednesdayOpensTheFormAtWednesdayMidnightAndASaveReloads) {
    stub->on("POST", kCreate, StubReply::json(R"({"id":"new","voided":false})"));
    open();
    // Each row has an empty slot for the 23rd, so two cells match and the last one wins. Either
    // will do, since the test chooses the employee itself.
    his::EmptyCalendarSlot* wednesday = nullptr;
    for (auto* cell : cells<his::EmptyCalendarSlot>())
        if (cell->day() == at(23, 0)) wednesday = cell;
    ASSERT_NE(wednesday, nullptr);
    auto adding = wednesday->choose("Add_to_plan");
    his::test::settle();
    auto* dialog = his::test::shownTopLevel<his::AddShift>(QStringLiteral("addShift"));
    ASSERT_NE(dialog, nullptr);
    his::AddShiftForm* form = dialog->form();
    // The slot passes its day at midnight, so the form starts at 00:00 and not at the clock's
    // 10:00.
    EXPECT_EQ(form->draft().start, at(23, 0));

    const std::size_t before = searches();
    // Each choice is a label with the JSON of the chosen item; the ids in that JSON are what the
    // body below must carry.
    form->dutyTypeField()->choose({"Day", R"({"id":"dt1","voided":false,"name":"Day"})"});
    form->departmentField()->choose({"Surgery ward", R"({"id":"o1","name":"Surgery ward"})"});
    form->employeeField()->choose({"Saraa Bold", R"({"id":"pr1","firstName":"Saraa"})"});
    form->chooseEnd(at(23, 12));
    const QPointer<his::AddShift> stillOpen = dialog;  // the closed form deletes itself
    QTest::mouseClick(dialog->findChild<his::AppSolidButton*>("popupSave"), Qt::LeftButton);
    // A closed form may be already deleted or merely hidden when this looks, and the guarded
    // pointer turns null in the first case.
    ASSERT_TRUE(his::test::waitFor([&] { return !stillOpen || !stillOpen->isVisible(); }, 3000));
    // Status, break time and overtime were never chosen, yet the body carries them. The break is
    // sent as 00:00 on the 23rd, equal to the start.
    EXPECT_EQ(his::Json::parse(stub->requestsTo("POST", kCreate)[0].body),
              his::Json::parse(R"({"practitionerId":"pr1","organizationId":"o1","startTime":"2026-12-23T00:00:00.000",
                  "endTime":"2026-12-23T12:00:00.000","dutyTypeId":"dt1","status":"ASSIGNED",
                  "breakTime":"2026-12-23T00:00:00.000","acceptOverTime":false})"));
    ASSERT_TRUE(his::test::waitFor([&] { return searches() > before; }, 3000)) << "a save reloads the roster";
}

TEST_F(DutyRosterScreenTest, APictureOfTheWeekAndTheAddShiftForm) {
    open();
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // Pictures are written only when the variable names a directory. It must exist already, since
    // a save that cannot open its file returns false and fails the test.
    if (!dir.isEmpty()) { EXPECT_TRUE(window_->grab().save(dir + QStringLiteral("/duty-roster.png"))); }
    auto* dialog = new his::AddShift(window_.get(), at(23, 0));
    (void)his::showModal(dialog);
    his::test::settle();
    EXPECT_TRUE(dialog->isVisible());
    if (!dir.isEmpty()) { EXPECT_TRUE(dialog->grab().save(dir + QStringLiteral("/add-shift.png"))); }
}

// Here the form opens on its own, without the roster behind it, and SetUp leaves it on screen for
// every test.
class AddShiftTest : public his::test::DialogWindowFixture {
protected:
    his::ScopedClock clock{his::DateTime::local(2026, 12, 23, 10, 0)};
    his::test::RecordingNotifier toasts;
    // The helpers below go through this pointer at each call, so a test that opens another dialog
    // must reassign it.
    his::AddShift* dialog = nullptr;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        his::setAssetRoot({});
        ASSERT_TRUE(his::UtilsLocalization::initLanguages());
        his::Translator::instance().setLanguage("en");
        showWindow(QSize(1280, 800));
        // No opener's date, so the start is empty until a test chooses one.
        dialog = new his::AddShift(window_.get(), std::nullopt);
        (void)his::showModal(dialog);
        his::test::settle();
    }
    his::AddShiftForm* form() const { return dialog->form(); }
    // Fills the three required choices and leaves the times alone, so that a later refusal can
    // only come from the times or the server.
    void fillChoices() {
        form()->dutyTypeField()->choose({"Night", R"({"id":"dt2","voided":false,"name":"Night"})"});
        form()->departmentField()->choose({"Surgery ward", R"({"id":"o1","name":"Surgery ward"})"});
        form()->employeeField()->choose({"Tuya Dorj", R"({"id":"pr2","firstName":"Tuya"})"});
    }
    // Clicks and lets pending events run, but does not wait for a server reply; a test that
    // depends on one waits for it itself.
    void save() {
        QTest::mouseClick(dialog->findChild<his::AppSolidButton*>("popupSave"), Qt::LeftButton);
        his::test::settle();
    }
    // Reads the popup and closes it, so the next call cannot pick up an old message. Without a
    // popup the result is an empty string.
    QString errorShown() {
        his::test::settle();
        auto* notice = his::test::shownTopLevel<his::ModalSurface>(QStringLiteral("customSmallPopUp"));
        if (!notice) return {};
        auto* label = notice->findChild<QLabel*>("popupText");
        const QString text = label ? label->text() : QString();
        notice->leave();
        his::test::settle();
        return text;
    }
};

TEST_F(AddShiftTest, EmptyChoicesAreRequiredAndNothingIsSent) {
    EXPECT_EQ(dialog->panel()->width(), his::AddShiftForm::kWidth);
    save();
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "error");
    // All the missing choices come in one notice, in this order, rather than one notice for each.
    // Errors in the times use a popup instead.
    EXPECT_EQ(toasts.entries.back().messages,
              (QStringList{his::translate("Duty_type") + " " + his::translate("isRequired"),
                           his::translate("Department") + " " + his::translate("isRequired"),
                           his::translate("Employee_name") + " " + his::translate("isRequired")}));
    EXPECT_TRUE(stub->requestsTo("POST", kCreate).empty());
    auto* approval = dialog->findChild<his::AppSolidButton*>("popupExtra");
    ASSERT_NE(approval, nullptr);
    EXPECT_TRUE(approval->isButtonDisabled());
    EXPECT_EQ(approval->toolTip(), his::translate("Not_available"));
}

TEST_F(AddShiftTest, AShiftWithoutEndOrWithABreakOutsideIsRefused) {
    // With the choices filled, the save gets past the required fields and reaches the checks on
    // the times.
    fillChoices();
    form()->chooseStart(at(23, 8));
    save();
    EXPECT_EQ(errorShown(), his::translate("End_time") + " " + his::translate("isRequired"));
    form()->chooseEnd(at(23, 16));
    his::test::settle();
    // A break at 18:00 lies after the shift's end.
    form()->chooseBreak(his::DateTime::local(2026, 12, 23, 18, 0));
    save();
    EXPECT_EQ(errorShown(), his::translate("Break_time_must_be_within_shift"));
    // Covers both refused saves above: neither sent a request.
    EXPECT_TRUE(stub->requestsTo("POST", kCreate).empty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(AddShiftTest, ContradictingTimesAreRefusedWhenChosenAndANightEndsNextDay) {
    // The end is chosen first, so the start on the 24th at 09:00 contradicts it at once, without a
    // save. The refused value is dropped from both the draft and the field.
    form()->chooseEnd(at(23, 20));
    form()->chooseStart(at(24, 9));
    EXPECT_EQ(errorShown(), his::translate("Start_date_must_be_before_end_date"));
    EXPECT_FALSE(form()->draft().start);
    EXPECT_FALSE(form()->startField()->selectedDate());

    form()->chooseStart(at(23, 20));
    // An end on an earlier date is an error, and it also clears the end chosen before: 20:00 on
    // the 23rd is not restored.
    form()->chooseEnd(at(22, 20));
    EXPECT_EQ(errorShown(), his::translate("End_date_must_be_after_start_date"));
    EXPECT_FALSE(form()->draft().end);

    // Same date but an earlier hour means a night shift. With the start at 20:00 on the 23rd, an
    // end of 08:00 on the 23rd is accepted and shiftEnd() gives 08:00 on the 24th, while the field
    // keeps the date as chosen.
    form()->chooseEnd(at(23, 8));
    his::test::settle();
    EXPECT_EQ(form()->draft().shiftEnd(), at(24, 8));
    EXPECT_EQ(form()->endField()->selectedDate(), at(23, 8));
}

TEST_F(AddShiftTest, AFailedSaveShowsTheServersMessageAndKeepsTheValues) {
    stub->on("POST", kCreate, StubReply::json(R"({"message":"Overlapping shift"})", 400));
    fillChoices();
    form()->chooseStart(at(23, 20));
    form()->chooseEnd(at(23, 8));
    save();
    ASSERT_TRUE(his::test::waitFor([] {
        return his::test::shownTopLevel<his::ModalSurface>(QStringLiteral("customSmallPopUp")) != nullptr;
    }, 3000));
    EXPECT_EQ(errorShown(), "Overlapping shift");
    EXPECT_TRUE(dialog->isVisible());
    // The body carries the end moved to the next day, not the 23rd that was chosen.
    EXPECT_EQ(his::Json::parse(stub->requestsTo("POST", kCreate)[0].body)["endTime"], "2026-12-24T08:00:00.000");
    EXPECT_EQ(form()->draft().start, at(23, 20));
}

TEST_F(AddShiftTest, ClearEmptiesEveryValueAndTheOpenersDate) {
    // The dialog from SetUp has no opener's date, so it is closed and replaced by one opened for
    // the 23rd.
    dialog->leave();
    his::test::settle();
    dialog = new his::AddShift(window_.get(), at(23, 0));
    (void)his::showModal(dialog);
    his::test::settle();
    fillChoices();
    form()->chooseEnd(at(23, 12));
    QTest::mouseClick(dialog->findChild<QWidget*>("popupClear"), Qt::LeftButton);
    his::test::settle();
    // The start came from the opener and not from the user, yet Clear empties it as well instead
    // of going back to the 23rd.
    EXPECT_FALSE(form()->draft().start);
    EXPECT_FALSE(form()->draft().end);
    EXPECT_FALSE(form()->draft().dutyType);
    EXPECT_FALSE(form()->draft().employee);
    EXPECT_EQ(form()->dutyTypeField()->text(), "");
    EXPECT_FALSE(form()->startField()->selectedDate());
}

} // namespace duty_roster_screen_test
