// The small inputs of the hand-built templates on the offscreen platform: the search field and
// the field with a unit keep what is being typed when their template redraws them with the same
// text and show a new one; a chosen suggestion puts its label into the field and hands on its
// value; the coded choice passes its three entries (terminology "local" when the input names
// none) and none when cleared, and offers nothing without a template input.
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "core/emr/record_contexts.h"
#include "core/store/translator.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/context_scope.h"
#include "ui/templates/oe_auto_complete.h"
#include "ui/templates/oe_small_inputs.h"
#include "support/settle.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Digs out the plain Qt line edit inside the field with a unit, because key clicks and cursor
// moves must go to that widget and not to the wrapper around it. The cast gives null for any other
// kind of widget, so the tests rely on the editor being a QLineEdit.
QLineEdit* editorOf(OeInputWithUnit* input) { return qobject_cast<QLineEdit*>(input->field()->editor()->input()); }

class OeSmallInputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The translator is one shared instance, so texts and language left by an earlier test
        // would carry over. English is set because the localized description checked below is
        // stored under "en".
        Translator::instance().clear();
        Translator::instance().setLanguage("en");
        window_ = std::make_unique<QMainWindow>();
        host_ = new QWidget;
        // The window takes ownership of the host here, and the inputs are made as children of the
        // host, so one reset of the window removes them all.
        window_->setCentralWidget(host_);
        window_->resize(600, 400);
        window_->show();
        test::settle();
    }
    void TearDown() override {
        window_.reset();
        test::settle();
    }
    // Owns the whole widget tree of a test; TearDown destroys it before the next test starts.
    std::unique_ptr<QMainWindow> window_;
    // Parent for the inputs under test. It belongs to window_ and is gone once that is reset.
    QWidget* host_ = nullptr;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::OeSmallInputsTest;

TEST_F(OeSmallInputsTest, TheSearchAndUnitFieldsKeepTypingAcrossARedrawWithTheSameText) {
    QStringList chosen;
    OeAutoComplete::Args args;
    args.initialText = QStringLiteral("A00");
    args.hintText = QStringLiteral("Search");
    args.onChanged = [&chosen](const QString& value) { chosen << value; };
    auto* search = new OeAutoComplete(std::move(args), nullptr, host_);
    search->input()->setFocus();
    // Moves the cursor to the end without selecting, so the "9" is appended and gives "A009"
    // instead of landing inside or replacing the text.
    search->input()->end(false);
    QTest::keyClicks(search->input(), "9");
    // The new text is measured against the last initial text, "A00", and not against what the
    // field shows. Compared with the shown "A009" it would count as different and wipe out the
    // typing.
    search->setInitialText(QStringLiteral("A00"));
    EXPECT_EQ(search->text(), "A009") << "the same text keeps the typing";
    search->setInitialText(QStringLiteral("B01"));
    EXPECT_EQ(search->text(), "B01");
    search->choose(AutocompleteItem{QStringLiteral("C02 - Cough"), QStringLiteral(R"({"id":"c2"})")});
    EXPECT_EQ(search->text(), "C02 - Cough");
    // Exactly one entry: neither the typed "9" nor the two calls of setInitialText told the
    // callback, only the choice did, and it passed the value and not the label.
    EXPECT_EQ(chosen, QStringList{QStringLiteral(R"({"id":"c2"})")});

    QStringList typed;
    OeInputWithUnit::Options unit;
    unit.label = QStringLiteral("Weight");
    unit.unit = QStringLiteral("kg");
    unit.initialText = QStringLiteral("7");
    unit.onChanged = [&typed](const QString& text) { typed << text; };
    auto* weight = new OeInputWithUnit(std::move(unit), nullptr, host_);
    // The unit is a separate label found by its object name, so renaming that object breaks this
    // lookup.
    auto* suffix = weight->findChild<QLabel*>(QStringLiteral("fieldSuffixText"));
    ASSERT_NE(suffix, nullptr);
    EXPECT_EQ(suffix->text(), "kg");
    HIS_LOCAL::editorOf(weight)->end(false);
    QTest::keyClicks(HIS_LOCAL::editorOf(weight), "2");
    // Only the latest report is checked, so the number of calls made while typing does not matter
    // here.
    EXPECT_EQ(typed.last(), "72");
    weight->setInitialText(QStringLiteral("7"));
    EXPECT_EQ(weight->text(), "72");
    weight->setInitialText(QStringLiteral("80"));
    EXPECT_EQ(weight->text(), "80");
    // No text at all counts as a new text and empties the field, unlike a repeat of the old one.
    weight->setInitialText(std::nullopt);
    EXPECT_EQ(weight->text(), "");
}

TEST_F(OeSmallInputsTest, TheCodedChoicePassesItsEntriesAndNoneWhenCleared) {
    TemplateMapsContext maps;
    // Two inputs keyed by abbreviation: "ar95" names no terminology and so shows the fallback,
    // while "ar96" names its own, which must win.
    maps.inputs = parseJsonOrThrow(R"({"ar95":{"inputs":[{"codes":[
        {"value":"at1","label":"Normal","localizedDescriptions":[{"id":"en","value":"18.5 to 25"}]},
        {"value":"at2","label":"Obese"}]}]},
      "ar96":{"inputs":[{"terminology":"openehr","codes":[{"value":"k1","label":"One"}]}]}})");
    // The options below carry only an abbreviation, so the codes reach the inputs through this
    // scope on their parent. It has to be in place before they are made.
    new ContextScope<TemplateMapsContext>(host_, maps);
    struct Case {
        const char* abbreviation;
        const char* terminology;
    };
    for (const Case& c : {Case{"ar95", "local"}, Case{"ar96", "openehr"}}) {
        SCOPED_TRACE(c.abbreviation);
        // The size of the vector counts the callbacks; the optional inside tells a choice
        // (entries) from a clearing (nothing).
        std::vector<std::optional<Json>> told;
        OeCodedText::Options options;
        options.label = QStringLiteral("BMI");
        options.path = "v/bmi";
        options.abbreviation = c.abbreviation;
        options.onChanged = [&told](const std::optional<Json>& entries) { told.push_back(entries); };
        auto* coded = new OeCodedText(std::move(options), nullptr, host_);
        AppDropdown* box = coded->dropdown();
        EXPECT_TRUE(box->showsHint()) << "nothing chosen at first";
        box->openMenu();
        ASSERT_TRUE(box->menu());
        // The first menu action stands for the first choice, which is why the expected entries are
        // read from choices()[0].
        box->menu()->actions().at(0)->trigger();
        test::settle();
        ASSERT_EQ(told.size(), 1u);
        ASSERT_TRUE(told[0]);
        const std::string label = coded->choices()[0].label.toStdString();
        if (std::string(c.abbreviation) == "ar95") {
            EXPECT_EQ(coded->choices()[0].description, "18.5 to 25");
        }
        // Each key is the path, a bar and the name of the part. Label and code are read back from
        // the choice, so this checks how the entries are put together; the terminology is the
        // literal expected for the case.
        EXPECT_EQ(*told[0], (Json{{"v/bmi|value", label}, {"v/bmi|terminology", c.terminology},
                                  {"v/bmi|code", coded->choices()[0].value->toStdString()}}));
        QTest::mouseClick(box->clearButton(), Qt::LeftButton);
        test::settle();
        ASSERT_EQ(told.size(), 2u);
        // Clearing is told as a second call with an empty optional, not as entries with empty
        // values.
        EXPECT_FALSE(told[1]);
    }
    OeCodedText::Options missing;
    // The scope holds no input under this abbreviation, so the choice is still built but has
    // nothing to offer.
    missing.abbreviation = "nope";
    auto* empty = new OeCodedText(std::move(missing), nullptr, host_);
    EXPECT_TRUE(empty->choices().empty());
}

} // namespace
} // namespace his
