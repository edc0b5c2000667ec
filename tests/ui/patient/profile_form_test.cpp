// The demographic form on screen: its fields and rows, the foreign variants, the read-only
// profile, the input rules of the register number and the phone, and what its searches send.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTest>

#include "core/base/json_parse.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/floating_panel.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/form/app_form.h"
#include "ui/common/form_scope.h"
#include "ui/common/modal_surface.h"
#include "ui/patient/profile_form.h"
#include "ui/theme/theme.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his {
namespace {

// Keys of the domestic form in reading order, left to right and row by row. Order matters as much
// as content: the row test compares this list with the model's keys one to one and removes
// "isForeign" by its position, 6, so a key inserted before it shifts that index.
const std::vector<std::string> kDomesticKeys = {
    "emdType", "nationalityId", "birthDate", "age", "gender", "civilId", "isForeign", "familyName",
    "lastName", "firstName", "nationality", "ethnicity", "marriage", "degree", "occupation", "work",
    "job", "firstEmail", "phoneNumber", "bloodGroup", "militaryCategory", "affiliation", "positionTitle",
    "selectedCategory"};

// The window is a member and the shown form is its central widget, so the window owns the form.
// Showing a second form replaces the first, and a pointer from the earlier show() must not be used
// after that.
class ProfileFormTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // With no translations loaded the form shows the text keys themselves, which is why the
        // tests below expect captions such as "Licence_number" and "Insurance_type".
        Translator::instance().clear();
        window.resize(1600, 900);
        window.show();
    }
    void TearDown() override {
        // The window outlives the test body, so the form is let go here, while the server fixture
        // it may still talk to is up.
        window.setCentralWidget(nullptr);
        test::settle();
        ServerFixture::TearDown();
    }
    ProfileForm* show(ProfileFormOptions options) {
        auto* form = new ProfileForm(std::move(options), &window);
        window.setCentralWidget(form);
        test::settle();
        return form;
    }
    // Works on the model alone, without a widget, and keeps the row boundaries, so a caller can
    // check both the row sizes and the order of the keys.
    static std::vector<std::vector<std::string>> rowKeys(const AppFormModel& model) {
        std::vector<std::vector<std::string>> rows;
        for (const AppFormRow& row : model.rows) {
            rows.emplace_back();
            for (const AppFormColumn& c : row.columns) rows.back().push_back(c.key);
        }
        return rows;
    }
    // Whether the cell's input takes input: text fields and searches by their editor, dropdowns
    // by whether their menu opens, the date by whether its picker opens.
    bool editable(ProfileForm* form, const std::string& key) {
        QWidget* cell = form->form()->cell(key);
        // A key without a cell counts as not editable, the same answer as for a read-only cell.
        if (!cell) return false;
        // The search is looked for first, so a cell that holds one is judged by the search's own
        // editor even if a form field can be found inside it too.
        if (auto* search = cell->findChild<AppAutoCompleteAsync*>()) return search->input()->isEnabled();
        if (auto* field = cell->findChild<AppFormField*>()) return field->editor()->input()->isEnabled();
        if (auto* dropdown = cell->findChild<AppDropdown*>()) {
            dropdown->openMenu();
            // A dropdown is judged by its effect: after openMenu() a locked one has no menu. An
            // opened menu is closed again, so that it does not cover the cells checked after it.
            const bool opened = dropdown->menu() != nullptr;
            if (opened) dropdown->menu()->close();
            test::settle();
            return opened;
        }
        if (auto* date = cell->findChild<AppDatePicker*>()) {
            auto opening = date->open();
            test::settle();
            bool opened = false;
            // The picker is a top-level window and not a child of the cell, so it is found by
            // object name among the application's windows. It has to be visible, since a surface
            // that has already been left may still be listed.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "datePickerSurface" && w->isVisible()) {
                    opened = true;
                    qobject_cast<ModalSurface*>(w)->leave();
                }
            test::settle();
            return opened;
        }
        return false;
    }
    // The key must name a text field: nothing is checked on the way to the editor, so a key
    // without a cell, or with a dropdown in it, dereferences null.
    static QLineEdit* line(ProfileForm* form, const std::string& key) {
        return qobject_cast<QLineEdit*>(form->form()->cell(key)->findChild<AppFormField*>()->editor()->input());
    }

    QMainWindow window;
};

TEST_F(ProfileFormTest, TheFieldsFillRowsOfFourAndTheLastRowIsShorterWithoutTheForeignChoice) {
    struct Case {
        const char* name;
        bool hideForeignChoice;
        std::vector<std::size_t> rowSizes;
    };
    // Twenty-four fields fill six rows of four. Without the foreign choice 23 remain, which gives
    // five full rows and one of three.
    const Case cases[] = {
        {"24 fields", false, {4, 4, 4, 4, 4, 4}},
        {"23 fields", true, {4, 4, 4, 4, 4, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileForm* form = show({.hideForeignChoice = c.hideForeignChoice});
        std::vector<std::string> expected = kDomesticKeys;
        // Position 6 is "isForeign". The fields after it move up by one place, so the gap closes
        // and the shortage shows in the last row.
        if (c.hideForeignChoice) expected.erase(expected.begin() + 6);
        std::vector<std::string> keys;
        std::vector<std::size_t> sizes;
        // The layout is checked twice: first on the model, for row sizes and key order, then on
        // the widgets of the form shown with the same option.
        for (const auto& row : rowKeys(ProfileForm::model({.hideForeignChoice = c.hideForeignChoice}))) {
            sizes.push_back(row.size());
            keys.insert(keys.end(), row.begin(), row.end());
        }
        EXPECT_EQ(sizes, c.rowSizes);
        EXPECT_EQ(keys, expected);
        // On screen: the fields of a row side by side, of one width, 16 px apart; rows 16 px apart.
        const int gap = theme::current().space.lg;
        EXPECT_EQ(gap, 16);
        // The first two cells of row one and the second cell of row two. They stand before the
        // removed "isForeign", so they keep their places in both cases.
        QWidget* first = form->form()->cell("emdType");
        QWidget* second = form->form()->cell("nationalityId");
        QWidget* below = form->form()->cell("civilId");
        ASSERT_TRUE(first && second && below);
        EXPECT_EQ(first->geometry().bottom(), second->geometry().bottom());
        EXPECT_EQ(first->width(), second->width());
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1: a cell at 0
        // that is 100 wide has right() 99, and a neighbour at 116 gives 116 - 99 - 1 = 16.
        EXPECT_EQ(second->geometry().left() - first->geometry().right() - 1, gap);
        // geometry() is relative to the parent, and cells of different rows need not share one, so
        // both corners are mapped to the form before they are compared.
        EXPECT_GT(below->mapTo(form, QPoint()).y(), first->mapTo(form, QPoint()).y());
        for (const auto& key : expected) EXPECT_TRUE(form->form()->cell(key)) << key;
        EXPECT_FALSE(form->form()->saveButton());
        EXPECT_FALSE(form->form()->clearButton());
    }
}

TEST_F(ProfileFormTest, AForeignPatientGetsTheLicenceFieldsAndACountrySearchEditableInAnyMode) {
    ProfileForm* form = show({.enabled = false, .foreign = true});
    // The foreign variant keeps the places of the domestic one: "licenceType" stands where
    // "nationalityId" was, and "nationality" stays at row 2, column 2, which is position 10 in
    // kDomesticKeys.
    const auto rows = rowKeys(ProfileForm::model({.foreign = true}));
    EXPECT_EQ(rows[0][1], "licenceType");
    EXPECT_EQ(rows[1][1], "civilId");
    EXPECT_EQ(rows[2][2], "nationality");
    EXPECT_FALSE(form->form()->cell("nationalityId"));
    ASSERT_TRUE(form->form()->cell("licenceType")->findChild<AppDropdown*>());
    // Read as a Qt property, so the input does not have to be cast to a line edit first.
    EXPECT_EQ(form->form()->cell("civilId")->findChild<AppFormField*>()->editor()->input()->property("placeholderText").toString(),
              "Licence_number");
    ASSERT_TRUE(form->form()->cell("nationality")->findChild<AppAutoCompleteAsync*>());
    // The form was built with enabled = false, so these four take input in spite of the mode.
    // "lastName" below shows that the foreign variant does not unlock the whole form.
    for (const char* key : {"licenceType", "civilId", "nationality", "bloodGroup"}) EXPECT_TRUE(editable(form, key)) << key;
    EXPECT_FALSE(editable(form, "lastName"));

    // Replaces the foreign form in the window; from here on the first pointer is not used.
    ProfileForm* domestic = show({.enabled = true});
    EXPECT_TRUE(domestic->form()->cell("nationalityId")->findChild<AppFormField*>());
    EXPECT_FALSE(domestic->form()->cell("nationality")->findChild<AppAutoCompleteAsync*>());
    EXPECT_FALSE(editable(domestic, "nationality"));  // shown only, whatever the mode
    EXPECT_TRUE(editable(domestic, "lastName"));
}

TEST_F(ProfileFormTest, OutsideEditModeEveryFieldIsReadOnlyButTheBloodType) {
    ProfileForm* form = show({.enabled = false});
    // Comparing with the condition checks both directions in one pass: "bloodGroup" must take
    // input and the other 23 keys must refuse it. In edit mode below the one exception is
    // "nationality".
    for (const auto& key : kDomesticKeys) EXPECT_EQ(editable(form, key), key == "bloodGroup") << key;
    ProfileForm* editing = show({.enabled = true});
    for (const auto& key : kDomesticKeys) EXPECT_EQ(editable(editing, key), key != "nationality") << key;
}

TEST_F(ProfileFormTest, TheHoldersFormKeyValidatesTheFiveRequiredFields) {
    FormScope scope;
    show({.formKey = &scope});
    const QStringList messages = scope.validate();
    // Fatal on purpose, because the loop below indexes the messages by caption.
    ASSERT_EQ(messages.size(), 5);
    // The messages are expected in the order the fields have on the form. A message may say more
    // than the caption, so it is searched for the caption and not compared whole.
    const QStringList captions{"Insurance_type", "National_ID", "Last_name", "First_name", "Phone_number"};
    for (int i = 0; i < captions.size(); ++i) EXPECT_TRUE(messages[i].contains(captions[i])) << messages[i].toStdString();
}

TEST_F(ProfileFormTest, ThePhoneKeepsEightLeadingDigitsAndTheRegisterNumberItsPattern) {
    struct Case {
        const char* key;
        QString typed, kept;
    };
    // The register number takes up to two Cyrillic letters and then eight digits. In "УБ123456789"
    // the ninth digit is refused; the eleven digits without letters also end after eight, so the
    // letters may be missing.
    const Case cases[] = {
        {"phoneNumber", QStringLiteral("123456789012"), QStringLiteral("12345678")},
        {"phoneNumber", QStringLiteral("a"), QString()},
        {"nationalityId", QStringLiteral("УБ123456789"), QStringLiteral("УБ12345678")},
        {"nationalityId", QStringLiteral("A"), QString()},  // a Latin letter is not taken
        {"nationalityId", QStringLiteral("12345678901"), QStringLiteral("12345678")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.typed.toStdString());
        FormValues last;
        ProfileForm* form = show({.onChanged = [&last](const FormValues& v) { last = v; }});
        QLineEdit* input = line(form, c.key);
        input->setFocus();
        // Sending one event per character lets the input rule judge the text as it grows: a
        // refused key leaves what was there, and the next key is tried against that.
        for (QChar ch : c.typed) {  // key by key, Cyrillic included
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(input, &press);
        }
        EXPECT_EQ(input->text(), c.kept);
        // A case that keeps nothing ends with the check of the editor's text. For the others the
        // form's values must hold the same text.
        if (!c.kept.isEmpty()) {
            const auto kept = form->form()->values().read(c.key);
            ASSERT_TRUE(kept);
            // The dumps are compared so that the type counts too: the value has to be the string
            // "12345678" in quotes, not a number.
            EXPECT_EQ(kept->json().dump(), Json(c.kept.toStdString()).dump());
        }
    }
}

TEST_F(ProfileFormTest, ChoicesAndSearchesKeepValuesAsTheDataFormDoes) {
    // Whatever is asked, the stub answers with one document. Its label repeats the text typed
    // below, special characters included, so the label can be followed unchanged into the form's
    // values.
    stub->onAny([](const test::RecordedRequest&) {
        return test::StubReply::json(
            R"({"response":{"numFound":1,"start":0,"docs":[{"id":"m7","his_value_mn":"Эмч x&rows=1000"}]}})");
    });
    FormValues last;
    ProfileForm* form = show({.initialValues = FormValues::fromJson(Json{{"lastName", "Бат"}, {"bloodGroup", "O_POSITIVE"}}),
                              .onChanged = [&last](const FormValues& v) { last = v; }});
    EXPECT_EQ(line(form, "lastName")->text(), "Бат");
    // A dropdown that shows its hint has nothing chosen, so this tells that the initial
    // "O_POSITIVE" was matched to an entry.
    EXPECT_FALSE(form->form()->cell("bloodGroup")->findChild<AppDropdown*>()->showsHint());

    auto* gender = form->form()->cell("gender")->findChild<AppDropdown*>();
    gender->openMenu();
    ASSERT_TRUE(gender->menu());
    // The second entry of the menu. What reaches the values is the code "FEMALE", not the caption
    // of the entry.
    gender->menu()->actions()[1]->trigger();
    test::settle();
    EXPECT_EQ(last.read("gender"), FormValue("FEMALE"));

    auto* occupation = form->form()->cell("occupation")->findChild<AppAutoCompleteAsync*>();
    // Qt gives keyboard focus to widgets of the active window, so the window is activated before
    // the search gets its focus.
    QApplication::setActiveWindow(&window);
    occupation->input()->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(occupation->input(), QStringLiteral("x&rows=1000"));
    // Waiting for rows as well as for the end of loading keeps the wait from ending before the
    // search has begun.
    ASSERT_TRUE(his::test::waitFor([&] { return !occupation->isLoading() && !occupation->rows().empty(); }));
    const auto sent = stub->requests();
    // Eleven characters were typed and one request was sent, so the field does not search on each
    // key.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/solr/mergejil/select");
    // The typed text stayed inside the one "q" value, escaped; nothing else was asked.
    ASSERT_EQ(sent[0].params.count("q"), 1u);
    // The ampersand arrives with one backslash before it and the text is wrapped in asterisks. Had
    // it split the query, "q" would end after the x and a second "rows" would appear.
    EXPECT_EQ(sent[0].params.find("q")->second, "his_value_mn:*x\\&rows=1000*");
    ASSERT_EQ(sent[0].params.count("rows"), 1u);
    // The search's own limit of 100, not the 1000 from the typed text.
    EXPECT_EQ(sent[0].params.find("rows")->second, "100");
    QTest::mouseClick(occupation->rows()[0], Qt::LeftButton);
    test::settle();
    // Picking a row writes two values: the document's id under the field's key and its label under
    // the same key with "|LABEL" added.
    EXPECT_EQ(last.read("occupation"), FormValue("m7"));
    EXPECT_EQ(last.read("occupation|LABEL"), FormValue("Эмч x&rows=1000"));
}

} // namespace
} // namespace his
