// The data-driven form on screen: a registration-like description filled through its widgets,
// its conditions, its validation and the bodies the stub receives.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTest>

#include "core/app/form/app_form_state.h"
#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/form/app_form.h"
#include "ui/common/modal_surface.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "../scripted_search.h"

namespace his {
namespace {

// Each test opens one form in a real window, works it through its widgets and reads the outcome
// from the stub server, the recorded notices and the form's values. The search cell is answered by
// hand, so a test decides when its results arrive.
class AppFormTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // A static setting shared by every button in the process, which is why TearDown puts 1000
        // back. With no pause, saves can follow each other at once.
        AppSolidButton::setPauseMs(0);
        window.resize(1200, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        // Focus and typed keys need an active window, so nothing is tried before the window is
        // one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override {
        // QMainWindow schedules the old central widget for deletion, and settling lets that happen
        // while the stub and the search, which the form's callback uses, still exist.
        window.setCentralWidget(nullptr);
        test::settle();
        AppSolidButton::setPauseMs(1000);
        ServerFixture::TearDown();
    }

    // Described like the patient registration: names, register number, gender, birth date, a
    // foreigner's country shown only for foreigners, the military category as a search cell.
    AppFormModel registration() {
        const FormCondition foreign{"isForeign", EnumOperation::eq, true};
        AppFormModel m;
        m.url = "BASE_URL/main/patient";
        // The country is both required and conditional, which lets a test show that a hidden cell
        // is not validated. The search callback drops the form's values and passes only the text
        // on. The dotted key of the ward reads a nested entry of an initial record.
        m.rows = {
            AppFormRow{{{.type = AppFormColumnType::text, .label = "Last name", .key = "lastName", .required = true},
                        {.type = AppFormColumnType::text, .label = "First name", .key = "firstName", .required = true}}},
            AppFormRow{{{.flex = 2, .type = AppFormColumnType::text, .label = "Register number", .key = "nationalityId",
                         .maxLength = 10},
                        {.type = AppFormColumnType::dropdown, .label = "Gender", .key = "gender",
                         .options = {DropdownItem("Male", QString("MALE")), DropdownItem("Female", QString("FEMALE"))},
                         .required = true}}},
            AppFormRow{{{.type = AppFormColumnType::date, .label = "Birth date", .key = "birthDate"},
                        {.type = AppFormColumnType::checkbox, .label = "Foreigner", .key = "isForeign"},
                        {.type = AppFormColumnType::text, .label = "Country", .key = "country", .required = true,
                         .condition = foreign}}},
            AppFormRow{{{.type = AppFormColumnType::autoComplete, .label = "Military category", .key = "militaryCategory",
                         .search = [this](QString text, const FormValues&) { return search.function()(text); }},
                        {.type = AppFormColumnType::text, .label = "Ward", .key = "ward.name"},
                        {.type = AppFormColumnType::spacer}}},
        };
        return m;
    }
    AppForm* open(AppFormModel model, AppForm::Options options = {}) {
        auto* form = new AppForm(std::move(model), std::move(options));
        // The window takes ownership here, so the returned pointer is valid until the central
        // widget is replaced.
        window.setCentralWidget(form);
        test::settle();
        return form;
    }
    template <class T> static T* input(AppForm* form, const std::string& key) {
        // Gives the first descendant of the wanted type, or null when the key has no cell or the
        // cell holds no such widget. The callers below use the result unchecked, so key and type
        // have to match the model.
        QWidget* cell = form->cell(key);
        return cell ? cell->findChild<T*>() : nullptr;
    }
    static void type(AppForm* form, const std::string& key, const QString& text) {
        // Typing adds to the text already there; a test that wants to replace it must empty the
        // editor first.
        QWidget* editor = input<AppFormField>(form, key)->editor()->input();
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }
    // The index follows the order of the options in the model: 0 is Male and 1 is Female.
    void chooseGender(AppForm* form, int index) {
        auto* dropdown = input<AppDropdown>(form, "gender");
        dropdown->openMenu();
        dropdown->menu()->actions()[index]->trigger();
        test::settle();
    }
    void pickBirthDay(AppForm* form, int day) {
        QTest::mouseClick(input<AppDatePicker>(form, "birthDate")->box(), Qt::LeftButton);
        test::settle();
        ModalSurface* grid = nullptr;
        // The grid is a top-level window of its own, so it is found by name among those visible
        // and not below the form.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "datePickerSurface" && w->isVisible()) grid = qobject_cast<ModalSurface*>(w);
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_NE(grid, nullptr);
        QAbstractButton* cell = nullptr;
        for (auto* b : grid->findChildren<QAbstractButton*>("datePickerDay"))
            if (b->property("value").toInt() == day) cell = b;
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(cell, Qt::LeftButton);  // closes the grid
        test::settle();
    }
    // With `timers`, the field's pause is stepped instead of waited for.
    void chooseCategory(AppForm* form, const QString& typed, AutocompleteItem item, ManualTimers* timers = nullptr) {
        auto* field = input<AppAutoCompleteAsync>(form, "militaryCategory");
        QApplication::setActiveWindow(&window);  // back from the date grid
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        field->input()->setFocus(Qt::MouseFocusReason);
        // Remembered so that the wait below notices the new request and not an earlier one.
        const std::size_t before = search.calls.size();
        QTest::keyClicks(field->input(), typed);
        if (timers) {
            // Stops one millisecond short of the pause to prove that no search starts early; the
            // next single millisecond completes it.
            timers->advance(AppFormState::kVisibilityDelay - std::chrono::milliseconds(1));
            test::settle();
            EXPECT_EQ(search.calls.size(), before);  // not before the pause
            timers->advance(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(his::test::waitFor([&] { return search.calls.size() > before; }));
        // Answers the latest request, which belongs to the full text typed.
        search.answer(search.calls.size() - 1, {std::move(item)});
        // Rows are touched only once loading is over and at least one exists, since the first is
        // read by index.
        ASSERT_TRUE(his::test::waitFor([&] { return !field->isLoading() && !field->rows().empty(); }));
        QTest::mouseClick(field->rows()[0], Qt::LeftButton);
        test::settle();
    }
    void pressSave(AppForm* form) {
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // The button stops loading whether the save went through or validation refused it, so this
        // helper serves both outcomes. Outstanding replies are awaited next, and settling then
        // lets their effects reach the widgets.
        ASSERT_TRUE(his::test::waitFor([&] { return !form->saveButton()->isLoading(); }));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }

    QMainWindow window;
    test::RecordingNotifier toasts;
    test::ScriptedSearch<AutocompleteItem> search;
    // Fixes today as 1 May 2024, which decides the month the date grid opens on: picking day 15
    // gives 2024-05-15.
    ScopedClock clock{DateTime::local(2024, 5, 1, 10, 0)};
};

TEST_F(AppFormTest, AFilledFormSendsItsValuesWithDatesAsIsoTextAndClears) {
    stub->on("POST", "/main/patient", test::StubReply::json(R"({"id": "p1"})"));
    // Created before the form, so that its delays run on stepped time from the start.
    ManualTimers timers;
    auto* form = open(registration());
    type(form, "lastName", "Bat");
    type(form, "firstName", "Dorj");
    type(form, "nationalityId", "UA90041512");
    chooseGender(form, 1);
    pickBirthDay(form, 15);
    // The typed "re", the label "Reserve" and the id "m2" differ on purpose, because the body
    // carries all three under separate keys.
    chooseCategory(form, "re", {"Reserve", R"({"id": "m2", "name": "Reserve"})"}, &timers);
    pressSave(form);

    const auto sent = stub->requestsTo("POST", "/main/patient");
    ASSERT_EQ(sent.size(), 1u);
    // Comparing parsed JSON ignores the order of keys but allows no extra ones: the untouched
    // checkbox, country and ward must be absent from the body.
    EXPECT_EQ(parseJsonOrThrow(sent[0].body), parseJsonOrThrow(R"({
        "lastName": "Bat", "firstName": "Dorj", "nationalityId": "UA90041512", "gender": "FEMALE",
        "birthDate": "2024-05-15T00:00:00.000", "militaryCategory|CONTROLLER": "re",
        "militaryCategory|LABEL": "Reserve", "militaryCategory": "m2"})"));
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");
    // Outside a dialog a save returns the form to its start.
    EXPECT_TRUE(form->values().empty());
    // The values alone could be empty while the widgets still show old text, so the widgets are
    // checked too.
    EXPECT_EQ(input<AppFormField>(form, "lastName")->text(), "");
    EXPECT_EQ(input<AppDropdown>(form, "gender")->shownOption(), nullptr);
    EXPECT_EQ(input<AppAutoCompleteAsync>(form, "militaryCategory")->text(), "");
}

TEST_F(AppFormTest, AConditionShowsItsCellOnlyAfterTheDelayAndAHiddenCellKeepsItsShare) {
    ManualTimers timers;  // the visibility delay runs on stepped time
    auto* form = open(registration());
    QWidget* country = form->cell("country");
    EXPECT_FALSE(country->isVisible());
    // Measured while the country is hidden and compared after each change, so its neighbours must
    // neither grow nor shrink.
    const int birthWidth = form->cell("birthDate")->width();
    QTest::mouseClick(input<AppCheckbox>(form, "isForeign"), Qt::LeftButton);
    test::settle();
    // The value changes at once; only the visibility that depends on it waits.
    EXPECT_EQ(form->values().find("isForeign")->json(), Json(true));
    EXPECT_FALSE(country->isVisible());  // not at once
    timers.advance(AppFormState::kVisibilityDelay - std::chrono::milliseconds(1));
    test::settle();
    EXPECT_FALSE(country->isVisible());  // nor before the delay
    timers.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(his::test::waitFor([&] { return country->isVisible(); }, 2000));
    EXPECT_EQ(form->cell("birthDate")->width(), birthWidth);
    QTest::mouseClick(input<AppCheckbox>(form, "isForeign"), Qt::LeftButton);
    test::settle();
    // Hiding is held back by the same delay as showing.
    timers.advance(AppFormState::kVisibilityDelay - std::chrono::milliseconds(1));
    test::settle();
    EXPECT_TRUE(country->isVisible());  // not before the delay
    timers.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(his::test::waitFor([&] { return !country->isVisible(); }, 2000));
    EXPECT_EQ(form->cell("birthDate")->width(), birthWidth);
    EXPECT_TRUE(form->cell("lastName")->isVisible());
}

TEST_F(AppFormTest, ValidationStopsAtTheFirstInvalidCellSendsNothingAndKeepsTheTyping) {
    auto* form = open(registration());
    // The last name and the gender are left empty, so together with the long register number there
    // are three invalid cells.
    type(form, "firstName", "Dorj");
    type(form, "nationalityId", "UA900415123");  // eleven characters
    auto* idField = input<AppFormField>(form, "nationalityId");
    // The editor keeps all eleven characters beside the error, while the stored value is cut to
    // the first ten, "UA90041512". The user can thus still see and correct what was typed.
    EXPECT_EQ(idField->text(), "UA900415123");
    EXPECT_EQ(idField->errorMessage(), translate("Max_length_is") + ": 10");
    EXPECT_EQ(form->values().find("nationalityId")->json(), Json("UA90041512"));
    pressSave(form);

    EXPECT_EQ(stub->requestCount(), 0u);
    // One notice gathers the messages of all invalid cells.
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].description, translate("Required"));
    // In the order of the cells; the hidden country is not asked.
    EXPECT_EQ(toasts.entries[0].messages,
              (QStringList{AppFormField::requiredMessage("Last name"), translate("Max_length_is") + ": 10",
                           AppFormField::requiredMessage("Gender")}));
    // Focus goes to the first invalid cell, not to the last one typed in.
    EXPECT_TRUE(input<AppFormField>(form, "lastName")->editor()->input()->hasFocus());
    EXPECT_EQ(input<AppFormField>(form, "firstName")->text(), "Dorj");
    EXPECT_EQ(idField->text(), "UA900415123");
}

TEST_F(AppFormTest, AnUpdateShowsTheTypedDottedEntryPutsToTheRecordAndAFailureKeepsTheForm) {
    int puts = 0;
    // The first update is refused with 409 and later ones succeed, so a single form passes through
    // both outcomes. The path ends in the record's id, p7.
    stub->on("PUT", "/main/patient/p7", [&puts](const test::RecordedRequest&) {
        return ++puts == 1 ? test::StubReply::json(R"({"message": "Register number taken"})", 409)
                           : test::StubReply::json("{}");
    });
    AppForm::Options options;
    options.isUpdate = true;
    // The category comes with its label under a key of its own, which supplies the text shown for
    // the id m2. The ward is nested, as a server record would have it.
    options.initialValues = FormValues::fromJson(parseJsonOrThrow(R"({"id": "p7", "lastName": "Bat",
        "firstName": "Dorj", "gender": "MALE", "birthDate": "1990-04-02T00:00:00.000",
        "militaryCategory|LABEL": "Reserve", "militaryCategory": "m2", "ward": {"name": "W1"}})"));
    auto* form = open(registration(), options);
    EXPECT_EQ(input<AppFormField>(form, "lastName")->text(), "Bat");
    EXPECT_EQ(input<AppDropdown>(form, "gender")->shownText(), "Male");
    EXPECT_EQ(input<AppDatePicker>(form, "birthDate")->text(), "1990-04-02");
    EXPECT_EQ(input<AppAutoCompleteAsync>(form, "militaryCategory")->text(), "Reserve");
    auto* ward = input<AppFormField>(form, "ward.name");
    EXPECT_EQ(ward->text(), "W1");
    // Empties the editor first; otherwise the keys would be added to "W1".
    ward->editor()->setText(QString());
    type(form, "ward.name", "W2");
    EXPECT_EQ(ward->text(), "W2");  // the typed entry, not the initial record's
    pressSave(form);

    ASSERT_EQ(puts, 1);
    const Json body = parseJsonOrThrow(stub->requestsTo("PUT", "/main/patient/p7").at(0).body);
    // The edit travels under the flat dotted key, while the nested record beside it goes back
    // unchanged with "W1". A reader of the body must expect both.
    EXPECT_EQ(body["ward.name"], Json("W2"));
    EXPECT_EQ(body["ward"], parseJsonOrThrow(R"({"name": "W1"})"));
    // The date was not touched and returns in the same ISO form although the field shows only the
    // day.
    EXPECT_EQ(body["birthDate"], Json("1990-04-02T00:00:00.000"));
    // The server's message in the error popup; the form stays filled.
    ModalSurface* popup = nullptr;
    // The popup appears on its own after the reply, so the top-level windows are polled until one
    // is visible.
    ASSERT_TRUE(his::test::waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<ModalSurface*>(w); s && s->isVisible()) popup = s;
        return popup != nullptr;
    }));
    bool saysMessage = false;
    for (auto* label : popup->findChildren<QLabel*>()) saysMessage |= label->text().contains("Register number taken");
    EXPECT_TRUE(saysMessage);
    popup->leave();
    test::settle();
    EXPECT_EQ(ward->text(), "W2");
    // A refusal is told by the popup alone, without a notice as well.
    EXPECT_TRUE(toasts.entries.empty());

    pressSave(form);
    EXPECT_EQ(puts, 2);
    // For an update the start is the initial record, so the ward shows "W1" again and not an empty
    // field.
    EXPECT_EQ(ward->text(), "W1");  // back to the start after the save
}

TEST_F(AppFormTest, AnInitialRecordOfUnexpectedTypesFillsWhatItCan) {
    AppForm::Options options;
    // Each entry has a type its cell does not expect. The number becomes the text "42" and the
    // category's map is shown as "{id: 1}", while the date, gender and ward stay empty. The text
    // "yes" is not true, so the checkbox is off and the country it controls remains hidden.
    options.initialValues = FormValues::fromJson(parseJsonOrThrow(R"({"lastName": 42, "birthDate": 5,
        "isForeign": "yes", "gender": ["MALE"], "ward": "not a map", "militaryCategory": {"id": 1}})"));
    auto* form = open(registration(), options);
    EXPECT_EQ(input<AppFormField>(form, "lastName")->text(), "42");
    EXPECT_EQ(input<AppDatePicker>(form, "birthDate")->text(), "");
    EXPECT_FALSE(input<AppCheckbox>(form, "isForeign")->value());
    EXPECT_EQ(input<AppDropdown>(form, "gender")->shownOption(), nullptr);
    EXPECT_EQ(input<AppFormField>(form, "ward.name")->text(), "");
    EXPECT_EQ(input<AppAutoCompleteAsync>(form, "militaryCategory")->text(), "{id: 1}");
    EXPECT_FALSE(form->cell("country")->isVisible());
}

TEST_F(AppFormTest, InADialogCancelLeavesWithoutAnAnswerAndASaveAnswersTrue) {
    stub->on("POST", "/main/patient", test::StubReply::json("{}"));
    // Both ways out of the same dialog are tried, cancel first. Each round builds a new dialog and
    // form.
    for (const bool saving : {false, true}) {
        auto* dialog = new DivavEduvAlertDialog(&window, "Family member");
        AppFormModel model;
        model.url = "BASE_URL/main/patient";
        model.isDialog = true;
        model.rows = {AppFormRow{{{.type = AppFormColumnType::text, .label = "Name", .key = "name"}}}};
        auto* form = new AppForm(std::move(model));
        dialog->addChild(form);
        // Showing the dialog returns a pending answer at once, which leaves room to press a button
        // before waiting for it.
        auto answer = showModal(dialog);
        test::settle();
        // In a dialog the clear button is labelled as cancel and closes it.
        EXPECT_EQ(form->clearButton()->text(), translate("Form_cancel"));
        if (saving)
            QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        else
            QTest::mouseClick(form->clearButton(), Qt::LeftButton);
        // Runs the event loop until the dialog has answered, so a button that failed to close it
        // would hang the test here.
        const auto result = QCoro::waitFor(std::move(answer));
        ASSERT_TRUE(waitForReplies());
        if (saving) {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(result->toBool(), true);
        } else {
            // No value at all marks a cancel, which callers can tell from an answer of false.
            EXPECT_FALSE(result.has_value());
        }
    }
    // The single request belongs to the saving round; cancelling sent nothing.
    EXPECT_EQ(stub->requestsTo("POST", "/main/patient").size(), 1u);
}

} // namespace
} // namespace his
