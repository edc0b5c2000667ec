// The two-column pop-up form: the column split, the controllers of the text fields, and the view
// writing input back into the descriptions, running its actions and never closing itself.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "ui/common/app_buttons.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/json_form/emr_pop_up.h"
#include "ui/common/json_form/form_body_renderers.h"
#include "support/widget_fixture.h"

namespace his {
namespace {

// A description with a type and nothing else, enough for tests that look only at kinds and
// positions.
FormDescriptionPtr popUpField(const char* type) { return FormDescription::make({{"type", QString::fromLatin1(type)}}); }

FormDescriptions popUpFields(std::initializer_list<const char*> types) {
    FormDescriptions out;
    for (const char* t : types) out.push_back(popUpField(t));
    return out;
}

std::vector<std::size_t> columnSizes(const std::vector<FormDescriptions>& columns) {
    std::vector<std::size_t> out;
    for (const auto& c : columns) out.push_back(c.size());
    return out;
}

// The first column takes (count + 1) / 2 fields, so 5 gives 3 and 2. One field gives a single
// column, not a second empty one, and an empty list gives no columns.
TEST(EMRPopUpSplit, HalfTheFieldsRoundedUpGoInTheFirstColumn) {
    struct Case {
        int count;
        std::vector<std::size_t> columns;
    };
    for (const Case& c : {Case{5, {3, 2}}, Case{4, {2, 2}}, Case{1, {1}}, Case{0, {}}, Case{6, {3, 3}}, Case{3, {2, 1}}}) {
        FormDescriptions list;
        for (int i = 0; i < c.count; ++i) list.push_back(FormDescription::make({{"id", i}}));
        const auto columns = EMRPopUp::divideListIntoGroups(list);
        EXPECT_EQ(columnSizes(columns), c.columns) << c.count;
        // In their order, the same maps.
        std::size_t next = 0;
        // `next` runs on across the columns, so reading them one after the other must give back
        // the whole list. Pointers are compared, because the pop-up writes input into the caller's
        // own descriptions.
        for (const auto& column : columns)
            for (const auto& d : column) EXPECT_EQ(d, list[next++]);
    }
}

// A test opens the pop-up through open, which keeps the running task, and then works on it as a
// user would. The task becomes ready only when the pop-up is left, so a test either leaves through
// its action or calls leave itself at the end.
class EMRPopUpTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // The tests click solid buttons in quick succession, and a pause between clicks would get
        // in the way. The setting belongs to the class, not to one button, so TearDown has to
        // restore it for the tests that follow.
        AppSolidButton::setPauseMs(0);
    }
    void TearDown() override {
        AppSolidButton::setPauseMs(1000);
        WidgetFixture::TearDown();
    }
    EMRPopUp* open(FormDescriptions list, EMRPopUp::Action onSave, EMRPopUp::Action onClear = {}) {
        auto* popup = new EMRPopUp(window(), QStringLiteral("Title"), std::move(list), std::move(onSave),
                                   std::move(onClear));
        // Kept in the fixture because the task has to outlive this call; its result is read after
        // the pop-up has closed.
        task_.emplace(showModal(popup));
        test::settle();
        return popup;
    }
    // Finds the widget by its object name, which must exist inside `in`, and settles so that the
    // action has run on return.
    static void click(QWidget* in, const char* name) {
        QTest::mouseClick(in->findChild<QWidget*>(QString::fromLatin1(name)), Qt::LeftButton);
        test::settle();
    }
    std::optional<QCoro::Task<std::optional<QVariant>>> task_;
};

TEST_F(EMRPopUpTest, OnlyTextFieldsGetAControllerAtTheirPosition) {
    struct Case {
        FormDescriptions list;
        std::vector<int> positions;
    };
    // The key is the place in the list, not a count of the text fields: "dropdown", "text" gives
    // 1, not 0. A text-switch field gets no controller here.
    for (const Case& c : {Case{popUpFields({"dropdown", "text"}), {1}}, Case{popUpFields({"text", "date", "text"}), {0, 2}},
                          Case{popUpFields({"radio", "checkbox", "textSwitch"}), {}}, Case{{}, {}}}) {
        PopUpBody body(c.list);
        std::vector<int> positions;
        for (const auto& [position, controller] : body.controllers()) {
            positions.push_back(position);
            EXPECT_NE(controller, nullptr);
        }
        EXPECT_EQ(positions, c.positions);
    }
}

TEST_F(EMRPopUpTest, TheFieldsWriteIntoTheirDescriptionsAndSaveLeavesTheClosingToItsAction) {
    auto text = FormDescription::make({{"type", QStringLiteral("text")}, {"content", QString()}});
    auto choice = FormDescription::make({{"type", QStringLiteral("dropdown")},
                                         {"options", std::vector<DropdownItem>{{"Home", "Home_ad"}, {"Work", "Work"}}}});
    auto date = FormDescription::make({{"type", QStringLiteral("date")}, {"value", QStringLiteral("2024-01-01")}});
    int saves = 0, clears = 0;
    bool closeOnSave = false;
    // Three fields split into two and one: the choice and the date are in the first body, the text
    // is alone in the second. The indexes below rely on this.
    EMRPopUp* popup = open({choice, date, text},
                           [&](EMRPopUp& p) {
                               ++saves;
                               // The same action is used for both saves, first staying open and
                               // then leaving with a result.
                               if (closeOnSave) p.leave(true);
                           },
                           [&](EMRPopUp&) { ++clears; });
    EXPECT_EQ(popup->findChild<QLabel*>("emrPopUpTitle")->text(), "Title");
    ASSERT_EQ(popup->bodies().size(), 2u);
    for (PopUpBody* body : popup->bodies()) EXPECT_EQ(body->size(), QSize(300, 250));

    auto* box = popup->bodies()[0]->renderer(0)->findChild<AppDropdown*>();
    box->openMenu();
    box->menu()->actions().at(1)->trigger();
    // The chosen item is written as its text, not as its position.
    EXPECT_EQ(choice->get<QString>("selected"), "Work");

    QLineEdit* line = popup->bodies()[1]->renderer(0)->findChild<AppFormField*>()->editor()->lineEdit();
    line->setFocus();
    QTest::keyClicks(line, "note");
    // Written with each key; there is no delay to step through as there is in the generated form.
    EXPECT_EQ(text->get<QString>("content"), "note");
    // The untouched date keeps its text.
    EXPECT_EQ(date->get<QString>("value"), "2024-01-01");
    EXPECT_TRUE(popup->bodies()[0]->renderer(1)->findChild<AppDatePicker*>()->selectedDate());

    click(popup, "emrPopUpClear");
    // The header icon runs the same clearing action, hence two clears.
    click(popup, "emrPopUpHeaderIcon");
    EXPECT_EQ(clears, 2);
    click(popup, "emrPopUpSave");
    EXPECT_EQ(saves, 1);
    // Saving ran the action, which did not leave, so the pop-up has to be still open.
    EXPECT_TRUE(popup->isVisible());
    closeOnSave = true;
    click(popup, "emrPopUpSave");
    ASSERT_TRUE(task_->isReady());
    // The value given to leave comes out as the result of showModal. The task is moved from, so it
    // can be read only once.
    EXPECT_EQ(QCoro::waitFor(std::move(*task_)), QVariant(true));
}

TEST_F(EMRPopUpTest, APickedDateIsWrittenInItsPlainTextForm) {
    auto date = FormDescription::make({{"type", QStringLiteral("date")}, {"value", QStringLiteral("2024-01-01")}});
    EMRPopUp* popup = open({date}, [](EMRPopUp&) {});
    auto* picker = popup->bodies()[0]->renderer(0)->findChild<AppDatePicker*>();
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker->box(), Qt::LeftButton);
    test::settle();
    // The day grid is a surface of its own at top level, so it is not searched for inside the
    // pop-up.
    auto* grid = topLevel<ModalSurface>(QStringLiteral("datePickerSurface"));
    ASSERT_NE(grid, nullptr);
    QAbstractButton* day = nullptr;
    // Days are told apart by their value property. The grid shows the month of the field's date,
    // so 3 stands for 3 January 2024.
    for (auto* b : grid->findChildren<QAbstractButton*>(QStringLiteral("datePickerDay")))
        if (b->property("value").toInt() == 3) day = b;
    ASSERT_NE(day, nullptr);
    QTest::mouseClick(day, Qt::LeftButton);
    test::settle();
    // A picked date is written with its time part, unlike the short "2024-01-01" that the field
    // started from.
    EXPECT_EQ(date->get<QString>("value"), "2024-01-03 00:00:00.000");
    popup->leave();
    test::settle();
}

TEST_F(EMRPopUpTest, WithoutAClearingActionClearDoesNothing) {
    auto text = FormDescription::make({{"type", QStringLiteral("text")}, {"content", QStringLiteral("kept")}});
    // The clearing action is left at its empty default, so a click on Clear has nothing to run and
    // must neither fail nor touch the text.
    EMRPopUp* popup = open({text}, [](EMRPopUp&) {});
    ASSERT_EQ(popup->bodies().size(), 1u);
    // The field shows what its description holds.
    EXPECT_EQ(popup->bodies()[0]->controllers().at(0)->text(), "kept");
    click(popup, "emrPopUpClear");
    EXPECT_EQ(text->get<QString>("content"), "kept");
    EXPECT_TRUE(popup->isVisible());
    popup->leave();
    test::settle();
}

} // namespace
} // namespace his
