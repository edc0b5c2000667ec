// The diet advice list on the stub: the grid's buttons per row, the discontinue confirmation that
// stays open on a refusal and closes on success with the grid started again, the plan dialog over
// both read-only sections, and the dietary logs dialog with its add pop-up.
#include <string>

#include <QApplication>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/table/app_table_provider.h"
#include "core/base/clock.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/pop_ups.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/diet/diet_advice_list.h"
#include "ui/diet/nutrition_dialogs.h"

using namespace his;
using his::test::StubReply;

namespace diet_advice_list_test {

// Exercises the diet advice grid and the dialogs opened from its row buttons, with the server
// stubbed. SetUp stores a logged-in user, mounts the list and waits for its three rows. Each test
// then sets the replies it needs, clicks a cell button, finds the resulting window by name and
// type among the application's visible widgets, and checks both what is shown and what was sent.
// Replies are replaced halfway through some tests, so that a refused request can be tried again
// from the same pop-up.
constexpr const char* kSearch = "/diet/nutrition_plans/search";
// Each row stands for one case of the buttons: np-1 is open and has a patient, np-2 is
// discontinued and has one, np-3 is open without a patient.
constexpr const char* kPlans =
    R"({"data":[{"id":"np-1","status":"OPEN","patientId":"p1","startDate":"2026-12-18","wardId":"w-1",)"
    R"("patient":{"id":"p1","code":"P-1","firstName":"Anu","lastName":"Bat","age":34,"gender":"FEMALE"}},)"
    R"({"id":"np-2","status":"DISCONTINUED","patientId":"p2","discontinueDate":"2026-12-20T10:00:00"},)"
    R"({"id":"np-3","status":"OPEN"}],"totalCount":3,"totalPage":1})";
// Carries an explicit false for the assistance, as a value left out would be shown as "Yes".
constexpr const char* kPlanReply =
    R"({"id":"np-1","status":"OPEN","patientId":"p1","instructions":"Low salt","restrictions":"No sugar",)"
    R"("feedingType":"Oral","assistanceNeed":false,"bed":{"id":"b-1","name":"Bed 4"},"startDate":"2026-12-18T00:00:00"})";

// Columns in display order: 11 data columns, then discontinue, plan, logs.
constexpr int kDiscontinue = 11;
constexpr int kPlan = 12;
constexpr int kLogs = 13;

class DietAdviceListTest : public test::DialogWindowFixture {
protected:
    test::RecordingPopupPort popups;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        // The translator is shared by the whole process, so the language is set here rather than
        // left to whatever ran before.
        Translator::instance().setLanguage("en");
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
        stub->on("POST", kSearch, StubReply::json(kPlans));
        // The practitioner id stored here is the one expected as "discontinuedBy" in the
        // discontinue request.
        prefs().setLoggedInUser(Json{{"practitionerId", "pr9"}, {"exp", 4102444800}});
        showWindow(QSize(1280, 800));
        list = new DietAdviceList(window_.get());
        window_->setCentralWidget(list);
        test::settle();
        ASSERT_TRUE(test::waitFor([&] { return grid()->model().rowCount() == 3; }, 5000));
        // The tests reach for the cell buttons straight away, so pending events are run once more
        // after the rows are in the model.
        test::settle();
    }
    AppTable* grid() const { return list->adviceTable()->table(); }
    QWidget* button(int row, int column) const { return grid()->view()->indexWidget(grid()->model().index(row, column)); }
    // Name, visibility and type must all match. A dialog that is closed but still waiting for
    // deletion is passed over, and null means that nothing fitting is on the screen.
    template <class W> static W* shown(const char* name) {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                if (auto* typed = qobject_cast<W*>(w)) return typed;
        return nullptr;
    }
    // A null button is reported here and the click skipped, but the calling test goes on.
    static void click(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
    }

    DietAdviceList* list = nullptr;
};

TEST_F(DietAdviceListTest, OnlyOpenPlansOfferTheDiscontinueAndOnlyPlansWithAPatientTheirLogs) {
    EXPECT_EQ(grid()->model().columnCount(), 14);
    const struct {
        // Row 1 loses the discontinue because its status is not OPEN, and row 2 loses the logs
        // because it has no patient id. The plan button stays enabled in each row.
        int row;
        bool discontinue, logs;
    } rows[] = {{0, true, true}, {1, false, true}, {2, true, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        // A button that does not apply is disabled, not left out, so the cell must hold one either
        // way.
        ASSERT_TRUE(button(r.row, kDiscontinue));
        EXPECT_EQ(button(r.row, kDiscontinue)->isEnabled(), r.discontinue);
        EXPECT_TRUE(button(r.row, kPlan)->isEnabled());
        EXPECT_EQ(button(r.row, kLogs)->isEnabled(), r.logs);
    }
    EXPECT_EQ(button(1, kDiscontinue)->toolTip(), translate("Only_open_plans_can_be_discontinued"));
}

TEST_F(DietAdviceListTest, ARefusedDiscontinueKeepsTheConfirmationAndAStoredOneRestartsTheGrid) {
    stub->on("PUT", "/diet/nutrition_plans/np-1", StubReply::json(R"({"message":"Locked"})", 409));
    click(button(0, kDiscontinue));
    CustomPopUp* confirm = shown<CustomPopUp>("dietAdviceConfirm");
    ASSERT_TRUE(confirm);
    click(confirm->findChild<QWidget*>("popupSave"));
    // The state's flag drops when the reply has been handled; checking the pop-up sooner would
    // prove nothing about the refusal.
    ASSERT_TRUE(test::waitFor([&] { return !list->adviceTable()->state().discontinuing(); }, 5000));
    test::settle();
    // The very same pop-up is expected, not a new one opened in its place.
    EXPECT_EQ(shown<CustomPopUp>("dietAdviceConfirm"), confirm);
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().text, "Locked");

    // Replaces the refusal for the same path, so a second press in the open confirmation now
    // succeeds.
    stub->on("PUT", "/diet/nutrition_plans/np-1", StubReply::json(R"({"id":"np-1","status":"DISCONTINUED"})"));
    grid()->holder().onChangePage(0);
    click(confirm->findChild<QWidget*>("popupSave"));
    ASSERT_TRUE(test::waitFor([&] { return !shown<CustomPopUp>("dietAdviceConfirm"); }, 5000));
    EXPECT_EQ(popups.shown.back().text, "Success");
    const auto put = stub->requestsTo("PUT", "/diet/nutrition_plans/np-1");
    // One request was refused and one stored; the second is the one inspected.
    ASSERT_EQ(put.size(), 2u);
    EXPECT_NE(put[1].body.find(R"("discontinuedBy":"pr9")"), std::string::npos);
    // One search came from SetUp, so at least two more must have followed. The latest has to ask
    // for page 0, which shows that the grid starts again from the beginning.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kSearch).size() >= 3; }, 5000));
    EXPECT_NE(stub->requestsTo("POST", kSearch).back().body.find(R"("page":0)"), std::string::npos);
}

TEST_F(DietAdviceListTest, ThePlanDialogShowsBothReadOnlySectionsOfTheReadPlan) {
    stub->on("GET", "/diet/nutrition_plans/np-1", StubReply::json(kPlanReply));
    click(button(0, kPlan));
    auto* dialog = shown<NutritionPlanDialog>("nutritionPlanDialog");
    ASSERT_TRUE(dialog);
    // The dialog is visible before its plan has arrived; the sections container appears later, so
    // the fields can be looked up just after this wait.
    ASSERT_TRUE(test::waitFor([&] { return dialog->findChild<QWidget*>("nutritionPlanSections") != nullptr; }, 5000));
    test::settle();
    EXPECT_EQ(dialog->title(), translate("Dietary_logs"));
    const struct {
        const char* name;
        const char* text;
    } fields[] = {{"filledInstruction", "Low salt"}, {"filledRestrictions", "No sugar"}, {"filledBed", "Bed 4"},
                  {"filledFeedingType", "Oral"}, {"filledStartDate", "2026-12-18"}};
    for (const auto& f : fields) {
        auto* field = dialog->findChild<AppFormField*>(QString::fromLatin1(f.name));
        ASSERT_TRUE(field) << f.name;
        EXPECT_EQ(field->text(), QString::fromLatin1(f.text)) << f.name;
    }
    EXPECT_EQ(dialog->findChild<AppFormField*>("filledAssistance")->text(), translate("No"));
    // Both sections are filled from a single read of the plan.
    EXPECT_EQ(stub->requestsTo("GET", "/diet/nutrition_plans/np-1").size(), 1u);

    // A plan that cannot be read shows the empty plan.
    dialog->leave();
    // The first dialog must be off the screen before the next lookup, or shown() could return it
    // in place of the new one.
    test::settle();
    stub->on("GET", "/diet/nutrition_plans/np-2", StubReply::json("{}", 500));
    click(button(1, kPlan));
    dialog = shown<NutritionPlanDialog>("nutritionPlanDialog");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(test::waitFor([&] { return dialog->findChild<QWidget*>("nutritionPlanSections") != nullptr; }, 5000));
    EXPECT_EQ(dialog->findChild<AppFormField*>("filledInstruction")->text(), QString());
    // An empty plan has no assistance value, and a missing value reads as "Yes", unlike the
    // explicit false of the plan above.
    EXPECT_EQ(dialog->findChild<AppFormField*>("filledAssistance")->text(), translate("Yes"));
}

TEST_F(DietAdviceListTest, AnAddedLogIsSentAtOkayAndARefusalKeepsThePopUpAndItsTexts) {
    stub->on("POST", "/diet/dietary_logs/search",
             StubReply::json(R"({"data":[{"id":"l1","patientId":"p1","mealType":"Soup","comments":"Half"}]})"));
    stub->on("POST", "/diet/dietary_logs/", StubReply::json(R"({"message":"Not admitted"})", 400));
    click(button(0, kLogs));
    auto* dialog = shown<NutritionLogDialog>("nutritionLogDialog");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(test::waitFor([&] { return dialog->table()->model().rowCount() == 1; }, 5000));
    // The first action button of the logs table opens the add pop-up.
    click(dialog->table()->findChild<QWidget*>("appTableAction"));
    CustomSmallPopUp* add = dialog->addPopup();
    ASSERT_TRUE(add);
    // The item is given as label and id; the request checked below carries the label, "Soup", as
    // its meal type.
    add->findChild<AppAutoCompleteAsync*>("nutritionLogCategory")->choose({QStringLiteral("Soup"), QStringLiteral("fc-1")});
    auto* comment = add->findChild<AppFormField*>("nutritionLogComment");
    ASSERT_TRUE(comment);
    QTest::keyClicks(comment->editor()->input(), "Ate all");
    test::settle();
    click(add->findChild<QWidget*>("popupConfirm"));
    // The saving flag is also false before a request starts, so the wait asks for a recorded
    // message as well.
    ASSERT_TRUE(test::waitFor([&] { return !dialog->state().saving() && !popups.shown.empty(); }, 5000));
    test::settle();
    EXPECT_EQ(popups.shown.back().text, "Not admitted");
    // Pop-up and typed text both survive the refusal, which is why the second press below can send
    // the log without filling anything in again.
    EXPECT_EQ(dialog->addPopup(), add);
    EXPECT_EQ(comment->text(), QStringLiteral("Ate all"));

    stub->on("POST", "/diet/dietary_logs/", StubReply::json(R"({"id":"l2"})", 201));
    // A successful save closes the dialog and may delete it during the wait. The guarded pointer
    // turns null in that case, where the plain one would dangle.
    const QPointer<NutritionLogDialog> alive(dialog);
    click(add->findChild<QWidget*>("popupConfirm"));
    ASSERT_TRUE(test::waitFor([&] { return !alive || !alive->isVisible(); }, 5000));
    EXPECT_EQ(popups.shown.back().text, "Log_add_successfully");
    const auto sent = stub->requestsTo("POST", "/diet/dietary_logs/");
    ASSERT_EQ(sent.size(), 2u);
    // The closing brace in the pattern pins these three as the last fields of the body. The
    // satisfaction was never filled in and is sent as an empty text.
    EXPECT_NE(sent[1].body.find(R"("comments":"Ate all","satisfaction":"","mealType":"Soup"})"), std::string::npos)
        << sent[1].body;
    // rfind with position 0 can match at the very start alone, so this is a check for a prefix. It
    // stops at the opening quote of the date because the value depends on when the test runs.
    EXPECT_EQ(sent[1].body.rfind(R"({"patientId":"p1","dateLogged":")", 0), 0u) << sent[1].body;
}

} // namespace diet_advice_list_test

namespace diet_advice_list_test {

// The dialog holds up to a hundred logs and shows them ten a page.
TEST_F(DietAdviceListTest, TheLogsArePagedTenAtATime) {
    std::string logs = R"({"data":[)";
    // Builds the logs l0 to l11, with a comma before each but the first so that the array stays
    // valid JSON.
    for (int i = 0; i < 12; ++i) logs += (i ? "," : "") + std::string(R"({"id":"l)") + std::to_string(i) + R"(","patientId":"p1"})";
    stub->on("POST", "/diet/dietary_logs/search", StubReply::json(logs + "]}"));
    click(button(0, kLogs));
    auto* dialog = shown<NutritionLogDialog>("nutritionLogDialog");
    ASSERT_TRUE(dialog);
    // Of the 12 logs the first page shows 10, while the total still says 12. Pages count from 0,
    // so page 1 is the second and holds the remaining 12 - 10 = 2.
    ASSERT_TRUE(test::waitFor([&] { return dialog->table()->model().rowCount() == 10; }, 5000));
    EXPECT_EQ(dialog->table()->holder().meta().totalCount, std::optional<int>(12));
    // The callback is checked before it is called, so a table without paging fails here with a
    // clear message.
    ASSERT_TRUE(dialog->table()->holder().meta().onChangePage);
    dialog->table()->holder().meta().onChangePage(1);
    test::settle();
    EXPECT_EQ(dialog->table()->model().rowCount(), 2);
}

} // namespace diet_advice_list_test
