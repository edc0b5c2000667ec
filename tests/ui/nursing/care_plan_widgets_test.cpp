// The care-plan activity item, task card, practitioner picker and task status dialog, offscreen
// over the stub.
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/delay_timer.h"
#include "core/net/ids_map.h"
#include "core/nursing/nursing_records.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/key_typing.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/table/status_card.h"
#include "ui/nursing/careplan_activity_list_item.h"
#include "ui/nursing/careplan_task_card.h"
#include "ui/nursing/task_assign_practitioner.h"
#include "ui/nursing/task_status_change_dialog.h"
#include "ui/theme/care_plan_palette.h"

using namespace his;
using his::test::StubReply;

namespace care_plan_widgets_test {

// Tests the care-plan widgets one at a time, each built from parsed JSON with no screen around it.
// The fixture's item() puts an activity item into the window and counts its reload callback, the
// task cards live on the stack, and the status dialog runs in a coroutine whose answer lands in a
// local variable. Most actions are followed to the request the stub recorded, since its path and
// body are what the server acts on. Where a delay matters, ManualTimers is created before the
// widget, and the test moves the time on itself.
constexpr const char* kAssign = "/main/careplan/activity/task/assign";
constexpr const char* kBatch = "/main/careplan/activity/task/batch-status";

// The plan has an id and a status and nothing else; the items are expected to offer status buttons
// only while that status is ACTIVE.
CarePlan planIn(const char* status) {
    Json map = Json::parse(R"({"id":"cp1"})");
    map["status"] = status;
    return CarePlan::fromJson(map);
}

CarePlanActivity activityOf(const char* text) { return CarePlanActivity::fromJson(Json::parse(text)); }

// Task t1 already has a practitioner and t2 has none. That pair lets the picker appear and shows
// that assigning leaves t1 alone.
const char* kDraftActivity = R"({"id":"a1","voided":false,"serviceId":"s1","status":"DRAFT","serviceBaseType":"NURSING",
  "tasks":[{"id":"t1","practitionerId":"pr1"},{"id":"t2"}]})";

// Service s1 is the single entry, so an activity with another service id has no name to show.
IdsMapResponse::Records servicesMap() { return {{"s1", Json::parse(R"({"id":"s1","name":"Wound dressing"})")}}; }
IdsMapResponse::Records practitionersMap() {
    return {{"pr1", Json::parse(R"({"id":"pr1","code":"N-07","firstName":"Saraa","lastName":"Bold"})")}};
}

// Finds a dialog that the code under test opened by itself. Returns null while none is visible, so
// callers poll it with waitFor; one that is closed but not yet deleted is passed over.
template <class W> W* shownSurface() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<W*>(w); d && d->isVisible()) return d;
    return nullptr;
}

class CarePlanWidgetsTest : public test::DialogWindowFixture {
protected:
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    int reloads = 0;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        showWindow(QSize(1280, 800));
    }
    // Each call replaces the window's central widget, and Qt deletes the one before it, so an item
    // from an earlier call must not be used again. The callback writes to the fixture's counter.
    CareplanActivityListItem* item(const char* activity, const char* planStatus) {
        auto* w = new CareplanActivityListItem(activityOf(activity), servicesMap(), [this] { ++reloads; }, planIn(planStatus),
                                               window_.get());
        w->setFixedWidth(200);
        window_->setCentralWidget(w);
        test::settle();
        return w;
    }
    static std::vector<QString> labelsOf(const CareplanActivityListItem* w) {
        std::vector<QString> labels;
        for (auto* b : w->statusButtons()) labels.push_back(b->text());
        return labels;
    }
};

TEST_F(CarePlanWidgetsTest, TheActivityItemShowsItsServiceStatusAndTheButtonsOfItsStatus) {
    // The first three rows each have their own buttons under an active plan, and a completed
    // activity has none. The last two rows show that the plan's status comes first: an activity
    // that would have buttons loses them in a DRAFT or COMPLETED plan.
    const struct {
        const char* activity;
        const char* plan;
        std::vector<QString> buttons;
    } cases[] = {
        {"DRAFT", "ACTIVE", {translate("Entered_in_error"), translate("Revoke")}},
        {"ACTIVE", "ACTIVE", {translate("Finish"), translate("On_hold")}},
        {"ON_HOLD", "ACTIVE", {translate("Active")}},
        {"COMPLETED", "ACTIVE", {}},
        {"ACTIVE", "DRAFT", {}},
        {"DRAFT", "COMPLETED", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.activity) + " in " + c.plan);
        // Only the status is changed, so the unassigned t2 is present in each case and the
        // picker's presence depends on the status alone.
        Json map = Json::parse(kDraftActivity);
        map["status"] = c.activity;
        const std::string text = map.dump();
        auto* w = item(text.c_str(), c.plan);
        EXPECT_EQ(labelsOf(w), c.buttons);
        for (auto* b : w->statusButtons()) {
            EXPECT_TRUE(b->isVisible());
            EXPECT_EQ(b->height(), 24);
        }
        EXPECT_EQ(w->title()->text(), "Wound dressing");
        EXPECT_EQ(w->typeChip()->text(), translate("Nursing"));
        EXPECT_EQ(w->typeChip()->color(), QColor::fromRgba(theme::carePlan::statusFallback));
        // Only a draft activity with an unassigned task offers the picker.
        EXPECT_EQ(w->picker() != nullptr, std::string(c.activity) == "DRAFT") << c.activity;
    }
}

TEST_F(CarePlanWidgetsTest, AStatusWithoutAColourTakesTheFallbackAndUnknownServicesLeaveTheTitleEmpty) {
    auto* w = item(R"({"id":"a1","voided":false,"serviceId":"s9","status":"PAUSED"})", "ACTIVE");
    // A status with no entry of its own is shown as its word, with a capital first and the rest in
    // small letters.
    EXPECT_EQ(w->statusChip()->text(), QStringLiteral("Paused"));
    EXPECT_EQ(w->statusChip()->color(), QColor::fromRgba(theme::carePlan::statusFallback));
    // Service s9 is not in the map, and the title stays empty where it could have shown the raw
    // id.
    EXPECT_TRUE(w->title()->text().isEmpty());
    // This activity has no service id at all and must still build. Its status has a colour of its
    // own, which sets it apart from the fallback above.
    auto* held = item(R"({"id":"a1","voided":false,"status":"ON_HOLD"})", "ACTIVE");
    EXPECT_EQ(held->statusChip()->text(), translate("On_hold"));
    EXPECT_EQ(held->statusChip()->color(), QColor::fromRgba(material::kAmber));
}

TEST_F(CarePlanWidgetsTest, AStatusButtonSendsItsWordOnceEvenWhenPressedTwice) {
    stub->on("POST", "/main/careplan/activity/a1/status/complete", StubReply::json("{}"));
    Json map = Json::parse(kDraftActivity);
    map["status"] = "ACTIVE";
    const std::string text = map.dump();
    auto* w = item(text.c_str(), "ACTIVE");
    // For an active activity in an active plan the first button is Finish, as in the table of the
    // test above.
    AppSolidButton* finish = w->statusButtons().at(0);
    // The button carries the word that ends the request path, and this differs from its label.
    EXPECT_EQ(finish->property("statusWord").toString(), "complete");
    QTest::mouseClick(finish, Qt::LeftButton);
    // The second click comes before the first reply has been waited for, so the item has to refuse
    // it while the call runs.
    QTest::mouseClick(finish, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return reloads == 1; }, 5000));
    // One reload has been seen at this point. Waiting on gives a second request or reload time to
    // appear before the counts are checked.
    EXPECT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(stub->requestsTo("POST", "/main/careplan/activity/a1/status/complete").size(), 1u);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].description, translate("Successfully"));
}

TEST_F(CarePlanWidgetsTest, TheActivityPickerAssignsOnlyTheUnassignedTasks) {
    stub->on("POST", kAssign, StubReply::json("{}"));
    auto* w = item(kDraftActivity, "ACTIVE");
    TaskAssignPractitioner* picker = w->picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->serviceId(), "s1");
    EXPECT_FALSE(picker->isPicking());
    QTest::mouseClick(picker->openButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return picker->isPicking(); }, 2000));
    EXPECT_TRUE(picker->search()->isVisible());
    // The choice is handed over as the search field would give it: a label and the practitioner's
    // record as JSON text, from which the id is read.
    picker->choose(AutocompleteItem{QStringLiteral("Bold Saraa"), QStringLiteral(R"({"id":"pr5","code":"N-09"})")});
    EXPECT_EQ(picker->chosenId(), "pr5");
    QTest::mouseClick(picker->assignButton(), Qt::LeftButton);
    // The picker closes and forgets its choice at once on assigning, before the server has
    // answered; the reload comes with the reply.
    EXPECT_FALSE(picker->isPicking());
    EXPECT_FALSE(picker->chosenId());
    ASSERT_TRUE(test::waitFor([&] { return reloads == 1; }, 5000));
    const auto sent = stub->requestsTo("POST", kAssign);
    ASSERT_EQ(sent.size(), 1u);
    // The body maps task ids to practitioner ids. Task t1 keeps its pr1 and is left out, so the
    // body is just t2.
    EXPECT_EQ(Json::parse(sent[0].body), Json::parse(R"({"t2":"pr5"})"));
}

TEST_F(CarePlanWidgetsTest, ThePickerSearchesThePractitionersOfTheActivitysService) {
    stub->on("POST", "/main/practitioner/search",
             StubReply::json(R"({"data":[{"id":"pr5","code":"N-09","firstName":"Saraa","lastName":"Bold"}],"totalCount":1})"));
    // Has to exist before the item is built and typed into, so that the search delay runs on the
    // test's time.
    ManualTimers timers;
    auto* w = item(kDraftActivity, "ACTIVE");
    TaskAssignPractitioner* picker = w->picker();
    picker->startPicking();
    test::typeKeys(picker->search()->input(), QStringLiteral("Sar"));
    // Nothing is sent while the keys arrive; moving the time on by 400 ms lets the delay run out.
    timers.advance(std::chrono::milliseconds(400));
    ASSERT_TRUE(test::waitFor([&] { return !picker->search()->suggestions().empty(); }, 5000));
    const auto sent = stub->requestsTo("POST", "/main/practitioner/search");
    // Three letters were typed and one request went out, because each key starts the delay again.
    ASSERT_EQ(sent.size(), 1u);
    // The search is narrowed to the activity's service, s1, so both the key and the id must be in
    // the body.
    EXPECT_NE(sent[0].body.find(R"("services")"), std::string::npos) << sent[0].body;
    EXPECT_NE(sent[0].body.find(R"("s1")"), std::string::npos) << sent[0].body;
    picker->search()->choose(picker->search()->suggestions().front());
    EXPECT_EQ(picker->chosenId(), "pr5");
}

TEST_F(CarePlanWidgetsTest, AssigningWithoutAChoiceTellsSoAndClosesThePicker) {
    auto* w = item(kDraftActivity, "ACTIVE");
    TaskAssignPractitioner* picker = w->picker();
    picker->startPicking();
    // With no practitioner chosen the press still closes the picker, but it ends in a toast and
    // not in a request.
    QTest::mouseClick(picker->assignButton(), Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(picker->isPicking());
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].description, translate("Please_select_a_practitioner"));
    picker->startPicking();
    // The close button is the second way out and adds no toast; the count below shows that neither
    // way asked the server.
    QTest::mouseClick(picker->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(picker->isPicking());
    EXPECT_EQ(stub->requestCount(), 0u);
}

// The card whose drag is recorded instead of run.
class RecordedDragCard : public CareplanTaskCard {
public:
    using CareplanTaskCard::CareplanTaskCard;
    int drags = 0;
    QSize pixmapSize;
    QPoint hotSpot;
    QByteArray carried;

protected:
    // Takes the place of a real drag, which would block in its own event loop until a drop. The
    // values are copied out first because the drag does not outlive this call for long.
    void runDrag(QDrag* drag) override {
        ++drags;
        pixmapSize = drag->pixmap().size();
        hotSpot = drag->hotSpot();
        carried = drag->mimeData()->data(QString::fromLatin1(kTaskMime));
        // A drag that is run is deleted by Qt; this one never runs, so it has to be released here.
        drag->deleteLater();
    }
};

CarePlanTask taskOf(const char* text) { return CarePlanTask::fromJson(Json::parse(text)); }

TEST_F(CarePlanWidgetsTest, TheTaskCardShowsItsTimeInLocalTimeItsPractitionerAndItsStatus) {
    // The zone is eight hours ahead of UTC, so 01:30Z must read 09:30 on the card.
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto activity = activityOf(kDraftActivity);
    // The cards are on the stack with the window as parent. They are destroyed at the end of the
    // test, before the window, and take themselves off its list of children, so nothing is deleted
    // twice.
    CareplanTaskCard assigned(activity, taskOf(R"({"id":"t1","scheduledDate":"2024-03-05T01:30:00Z","practitionerId":"pr1","status":"ACTIVE"})"),
                              practitionersMap(), window_.get());
    EXPECT_EQ(assigned.scheduledLine()->text(), translate("Scheduled") + ": <b>09:30</b>");
    // The conversion to local time is for display; the task's own date must stay in UTC.
    EXPECT_TRUE(assigned.task().scheduledDate->isUtc()) << "kept as read for writing back";
    ASSERT_TRUE(assigned.practitioner());
    EXPECT_EQ(assigned.assignedLine()->text(),
              translate("Assigned") + ": <b>" + QString::fromStdString(assigned.practitioner()->nameSm()) + "(N-07)</b>");
    EXPECT_EQ(assigned.statusLine()->text(), translate("Status") + ": <b>" + translate("Active") + "</b>");
    // A task that has a practitioner gets no picker. The second card, without one, must have it.
    EXPECT_EQ(assigned.picker(), nullptr);
    EXPECT_EQ(assigned.borderColor(), QColor::fromRgba(material::kBlue));

    // A task with no date, no practitioner and an unknown status, so each line has to take its
    // fallback.
    CareplanTaskCard open(activity, taskOf(R"({"id":"t2","status":"PAUSED"})"), practitionersMap(), window_.get());
    EXPECT_EQ(open.scheduledLine()->text(), translate("Scheduled") + ": <b>" + translate("Not assigned") + "</b>");
    // isHidden() is asked because the card itself is never shown; isVisible() would be false
    // whatever the line's own state is.
    EXPECT_TRUE(open.assignedLine()->isHidden());
    EXPECT_EQ(open.statusLine()->text(), translate("Status") + ": <b>Paused</b>");
    ASSERT_NE(open.picker(), nullptr);
    EXPECT_EQ(open.picker()->serviceId(), "s1");
    EXPECT_EQ(open.borderColor(), QColor::fromRgba(theme::carePlan::cardBorder));
}

TEST_F(CarePlanWidgetsTest, TheCardFollowsPractitionersThatArriveLater) {
    // The task names pr1 but the map is empty, so the line is there with an empty name and the
    // card has no practitioner yet.
    CareplanTaskCard card(activityOf(kDraftActivity), taskOf(R"({"id":"t1","practitionerId":"pr1"})"), {}, window_.get());
    EXPECT_FALSE(card.practitioner());
    EXPECT_EQ(card.assignedLine()->text(), translate("Assigned") + ": <b></b>");
    // The card looks its practitioner up again in the new map and rewrites the line, with no need
    // to build a new card.
    card.setPractitioners(practitionersMap());
    ASSERT_TRUE(card.practitioner());
    EXPECT_TRUE(card.assignedLine()->text().contains("(N-07)"));
}

TEST_F(CarePlanWidgetsTest, TheCardsPickerAssignsItsOneTask) {
    stub->on("POST", kAssign, StubReply::json("{}"));
    CareplanTaskCard card(activityOf(kDraftActivity), taskOf(R"({"id":"t2"})"), {}, window_.get());
    card.picker()->startPicking();
    // The picker is driven by its methods here; the clicks on its buttons are covered by the
    // activity item's test.
    card.picker()->choose(AutocompleteItem{QStringLiteral("Bold Saraa"), QStringLiteral(R"({"id":"pr5"})")});
    card.picker()->assignChosen();
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kAssign).size() == 1; }, 5000));
    EXPECT_TRUE(waitForReplies());
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kAssign)[0].body), Json::parse(R"({"t2":"pr5"})"));
    // A successful assignment from a card is silent, where a status button reports success with a
    // toast.
    EXPECT_TRUE(toasts.entries.empty());
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(CarePlanWidgetsTest, ALongPressOfHalfASecondDragsTheTaskATapDoesNothing) {
    ManualTimers timers;
    RecordedDragCard card(activityOf(kDraftActivity), taskOf(R"({"id":"t1","practitionerId":"pr1","status":"COMPLETED"})"), {},
                          window_.get());
    card.resize(250, 90);
    card.show();
    QTest::mousePress(&card, Qt::LeftButton, {}, QPoint(20, 20));
    // One millisecond short of the half second, so the drag must not have begun.
    timers.advance(std::chrono::milliseconds(499));
    EXPECT_EQ(card.drags, 0);
    QTest::mouseRelease(&card, Qt::LeftButton, {}, QPoint(20, 20));
    // This brings the time to 509 ms after the press. A timer that the release had not stopped
    // would have fired by now.
    timers.advance(std::chrono::milliseconds(10));
    EXPECT_EQ(card.drags, 0) << "a tap";

    QTest::mousePress(&card, Qt::LeftButton, {}, QPoint(20, 20));
    timers.advance(std::chrono::milliseconds(500));
    ASSERT_EQ(card.drags, 1);
    // The picture is as wide as the card but 80 high although the card is 90. The hot spot is its
    // middle: 250 / 2 and 80 / 2.
    EXPECT_EQ(card.pixmapSize, QSize(250, 80));
    EXPECT_EQ(card.hotSpot, QPoint(125, 40));
    // The drag carries the task's id alone, so the cell that takes the drop has to find the task
    // by it.
    EXPECT_EQ(card.carried, "t1");
    QTest::mouseRelease(&card, Qt::LeftButton, {}, QPoint(20, 20));

    const QImage picture = card.dragPixmap().toImage();
    EXPECT_EQ(picture.pixelColor(125, 40), QColor::fromRgba(theme::carePlan::dragFill));
}

TEST_F(CarePlanWidgetsTest, TheStatusDialogOffersSaveOnceAStatusIsChosenAndSendsIt) {
    stub->on("POST", kBatch, StubReply::json("{}"));
    // Two levels: the outer one is filled when the dialog has finished, the inner one is its
    // answer and stays empty when the user cancels.
    std::optional<std::optional<bool>> result;
    std::vector<CarePlanTask> tasks{taskOf(R"({"id":"t1","status":"NOT_STARTED"})"), taskOf(R"({"id":"t2"})")};
    // The coroutine reaches its captures through the lambda object, so the lambda is kept in a
    // named variable that lives until the dialog is done. Calling it as a temporary would leave
    // the coroutine with dangling captures.
    auto run = [&]() -> QCoro::Task<void> { result = co_await TaskStatusChangeDialog::open(window_.get(), tasks); };
    auto task = run();
    TaskStatusChangeDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (dialog = shownSurface<TaskStatusChangeDialog>()) != nullptr; }, 2000));
    EXPECT_EQ(dialog->title(), translate("Change"));
    // The body takes a quarter of the window's width, here 320.
    EXPECT_EQ(dialog->bodyWidth(), 1280 / 4);
    // There is nothing to save before a status is chosen; the button appears after the menu action
    // below.
    EXPECT_FALSE(dialog->saveButton()->isVisible());
    dialog->statusField()->openMenu();
    QMenu* menu = dialog->statusField()->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[0]->text(), translate("Not_started"));
    // The second action is the one sent as "in-progress" in the body checked at the end.
    menu->actions()[1]->trigger();
    test::settle();
    EXPECT_TRUE(dialog->saveButton()->isVisible());
    dialog->state().setRemarks(QStringLiteral("after rounds"));

    // A failure keeps the dialog open with the server's message.
    stub->on("POST", kBatch, StubReply::json(R"({"message":"Task t2 is closed"})", 400));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !popups.shown.empty(); }, 5000));
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Task t2 is closed"));
    EXPECT_TRUE(dialog->isVisible());
    // The outer level is still empty, so the coroutine keeps waiting and the user can try again.
    EXPECT_FALSE(result);
    // The save button has to leave its loading state first, or the next click could be swallowed.
    ASSERT_TRUE(test::waitFor([&] { return !dialog->saveButton()->isLoading(); }, 2000));
    test::settle();

    stub->on("POST", kBatch, StubReply::json("{}"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(*result, std::optional<bool>(true));
    const auto sent = stub->requestsTo("POST", kBatch);
    // The refused attempt and the successful one; the second is the one to look at.
    ASSERT_EQ(sent.size(), 2u);
    // Compared as plain text, so the order of tasks and keys counts too. Both tasks get the same
    // status and note, whatever status they had before.
    EXPECT_EQ(sent[1].body,
              R"({"t1":{"status":"in-progress","note":"after rounds"},"t2":{"status":"in-progress","note":"after rounds"}})");
}

TEST_F(CarePlanWidgetsTest, CancelClosesTheStatusDialogWithoutAResult) {
    std::optional<std::optional<bool>> result;
    std::vector<CarePlanTask> tasks;
    tasks.push_back(taskOf(R"({"id":"t1"})"));
    auto run = [&]() -> QCoro::Task<void> { result = co_await TaskStatusChangeDialog::open(window_.get(), tasks); };
    auto task = run();
    TaskStatusChangeDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (dialog = shownSurface<TaskStatusChangeDialog>()) != nullptr; }, 2000));
    QTest::mouseClick(dialog->findChild<QWidget*>("taskStatusChangeCancel"), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return result.has_value(); }, 2000));
    // This looks at the inner level, which must be empty. An answer of false would count as a
    // value here and fail the check.
    EXPECT_FALSE(*result);
    EXPECT_EQ(stub->requestCount(), 0u);
}

} // namespace care_plan_widgets_test
