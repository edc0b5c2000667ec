// The body measurement dialog on the offscreen platform: weight and height saved with their
// units under the vital-signs template, nothing without a visit, the BMI choice, Clear, and the
// circumference inputs that follow their settings.
#include <memory>

#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "core/app/dialogs/templates_dialogs.h"
#include "core/emr/record_contexts.h"
#include "core/store/clinical_vocabularies.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_notifier.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/context_scope.h"
#include "ui/common/screen_ports.h"
#include "ui/templates/oe_body_measurement.h"
#include "ui/templates/oe_small_inputs.h"
#include "ui/templates/oe_template.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// The scripted reply and the request counts share this path, so the tests inspect exactly the
// requests the stub answers.
constexpr const char* kComposition = "/encounter/encounter/composition";

// Takes the key from the same map the product uses, so the expected bodies hold no copied keys. An
// unknown name gives an empty string, and the expected keys would then start with a bare "|".
std::string path(const char* name) { return vitalSignKeyMap().find(name).value_or(""); }

// Reaches the line edit nested inside the input so that QTest can type into it; the cast gives
// null if the inner widget is of another type.
QLineEdit* editorOf(OeInputWithUnit* input) { return qobject_cast<QLineEdit*>(input->field()->editor()->input()); }

// Opening through the registry yields a task and not the widget, so the dialog is searched for
// among the top-level widgets. Hidden ones are skipped, so a dialog that was left but still exists
// is not taken for the new one. Null means none is showing.
OeBodyMeasurement* shownMeasurement() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<OeBodyMeasurement*>(w); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

// The tests open the dialog by name through the registry, type into its real editors, then compare
// values() or the body the stub recorded. Members are destroyed in reverse order, so the tasks in
// opened_ go before the registry that started them.
class OeBodyMeasurementTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // With no texts installed a key is shown as it stands, which the title check against
        // Body_measurement relies on.
        Translator::instance().clear();
        showWindow(QSize(1200, 800));
        registry_ = std::make_unique<DialogRegistry>(window_.get());
        registerBodyMeasurementDialog(*registry_);
    }
    // Returns while the dialog is still up: the task is stored instead of awaited, settle() lets
    // the window appear, and the visible dialog is then looked up. The result can be null, so
    // callers assert on it first.
    OeBodyMeasurement* open(const Json& arguments) {
        opened_.push_back(std::make_unique<QCoro::Task<std::optional<Json>>>(registry_->open(templates_dialogs::kBodyMeasurement.dialogName(), arguments)));
        test::settle();
        return shownMeasurement();
    }
    // A null button makes ASSERT_NE record a fatal failure and return from this helper only; the
    // calling test still goes on to its next line.
    static void click(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        test::settle();
    }

    std::unique_ptr<DialogRegistry> registry_;
    // One task per open(), which lets a test open the dialog twice. The tests never read the
    // results, they look at the dialog itself.
    std::vector<std::unique_ptr<QCoro::Task<std::optional<Json>>>> opened_;
    test::RecordingNotifier toasts;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::OeBodyMeasurementTest;

TEST_F(OeBodyMeasurementTest, WeightAndHeightGoWithTheirUnitsUnderTheVitalSignsTemplate) {
    OeBodyMeasurement* dialog = open(Json{{"visitId", "v1"}});
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), QStringLiteral("Body_measurement"));
    QTest::keyClicks(HIS_LOCAL::editorOf(dialog->weight()), "72");
    QTest::keyClicks(HIS_LOCAL::editorOf(dialog->height()), "180");
    // Scripted before the click, so that the POST finds its answer waiting.
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json("[{}]"));
    click(dialog->frame()->saveButton());
    ASSERT_TRUE(waitForReplies());
    const auto sent = stub->requestsTo("POST", HIS_LOCAL::kComposition);
    ASSERT_EQ(sent.size(), 1u);
    const std::string weight = HIS_LOCAL::path("weight"), height = HIS_LOCAL::path("height");
    // Typed numbers travel as strings, "72" and not 72. Each size gives a |magnitude and a |units
    // entry, so two inputs make four entries.
    EXPECT_EQ(parseJsonOrThrow(sent[0].body),
              (Json{{"templateId", "01JV4F3G97VT5MJQC8MNQDWFQ4"}, {"visitId", "v1"},
                    {"data", {{weight + "|magnitude", "72"}, {weight + "|units", "kg"},
                              {height + "|magnitude", "180"}, {height + "|units", "cm"}}}}));
    // The first dialog must be gone before the next open(), because shownMeasurement() returns the
    // first visible one it meets.
    dialog->leave();
    test::settle();

    // Opened without a visit: Save refuses.
    OeBodyMeasurement* again = open(Json::object());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->values(), Json::object()) << "every opening starts empty";
    QTest::keyClicks(HIS_LOCAL::editorOf(again->weight()), "72");
    // Toasts from the first half are dropped, so the count below covers the refusal alone.
    toasts.entries.clear();
    click(again->frame()->saveButton());
    // The stub still remembers the first save, so a count that stays at 1 shows that this click
    // sent nothing.
    EXPECT_EQ(stub->requestsTo("POST", HIS_LOCAL::kComposition).size(), 1u);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
}

TEST_F(OeBodyMeasurementTest, TheBmiChoiceAddsItsEntriesAClearedOneNothingAndClearEmptiesTheMap) {
    TemplateMapsContext maps;
    maps.inputs = parseJsonOrThrow(R"({"ar95":{"inputs":[{"terminology":"local","codes":[
        {"value":"at0016","label":"Overweight"},{"value":"at0017","label":"Normal weight"}]}]}})");
    // Set before open(), so that the dialog has the two codes as its choices when it appears.
    new ContextScope<TemplateMapsContext>(window_.get(), maps);
    OeBodyMeasurement* dialog = open(Json{{"visitId", "v1"}});
    ASSERT_TRUE(dialog);
    AppDropdown* bmi = dialog->bmi()->dropdown();
    ASSERT_EQ(dialog->bmi()->choices().size(), 2u);
    bmi->openMenu();
    ASSERT_TRUE(bmi->menu());
    for (QAction* action : bmi->menu()->actions())
        if (action->text() == QStringLiteral("Normal weight")) action->trigger();
    test::settle();
    const std::string p = HIS_LOCAL::path("bmi");
    // One choice becomes three entries: the label under |value, then the terminology and the code
    // that belong to that label.
    const Json chosen = {{p + "|value", "Normal weight"}, {p + "|terminology", "local"}, {p + "|code", "at0017"}};
    EXPECT_EQ(dialog->values(), chosen);
    // The dropdown's own clear button leaves the map alone; only the frame's Clear button, used
    // further down, empties it.
    click(bmi->clearButton());
    EXPECT_EQ(dialog->values(), chosen);

    // Typed so that Clear has a text input to reset as well as the BMI entries.
    QTest::keyClicks(HIS_LOCAL::editorOf(dialog->weight()), "72");
    click(dialog->frame()->clearButton());
    EXPECT_EQ(dialog->values(), Json::object());
    EXPECT_EQ(dialog->weight()->text(), QString());
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kComposition).empty());
}

// Each circumference input is shown only with its own path and writes there in centimetres; the
// measured time goes under its own path when one is set.
TEST_F(OeBodyMeasurementTest, TheCircumferencesFollowTheirOwnSettings) {
    OeBodyMeasurement* plain = open(Json{{"visitId", "v1"}});
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->abdominal());
    EXPECT_FALSE(plain->chest());
    EXPECT_FALSE(plain->head());
    plain->leave();
    test::settle();

    // The settings change between two openings, and the dialog opened next follows them. No
    // abdominal key is given, so that input stays null. BASE_URL goes along so that the stub's
    // address stays set.
    Env::loadFromText("BASE_URL=" + url("").toStdString() +
                      "\nBODY_CHEST_CIRCUMFERENCE_KEY=c1/c2\nBODY_HEAD_CIRCUMFERENCE_KEY=h1/h2\n");
    OeBodyMeasurement* dialog = open(Json{{"visitId", "v1"}});
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->abdominal());
    ASSERT_TRUE(dialog->chest());
    ASSERT_TRUE(dialog->head());
    QTest::keyClicks(HIS_LOCAL::editorOf(dialog->chest()), "90");
    QTest::keyClicks(HIS_LOCAL::editorOf(dialog->head()), "55");
    // The configured string is used unchanged as the prefix: c1/c2 becomes c1/c2|magnitude and
    // c1/c2|units.
    EXPECT_EQ(dialog->values(), (Json{{"c1/c2|magnitude", "90"}, {"c1/c2|units", "cm"},
                                      {"h1/h2|magnitude", "55"}, {"h1/h2|units", "cm"}}));
}

// One save: weight and height with their units, the BMI entries and only the configured
// circumference, under its own path.
TEST_F(OeBodyMeasurementTest, ASaveCarriesTheSizesTheBmiAndOnlyConfiguredCircumferences) {
    Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nBODY_CHEST_CIRCUMFERENCE_KEY=c1/c2\n");
    TemplateMapsContext maps;
    // This code list names no terminology, yet the saved BMI entry below is still expected to
    // carry "local".
    maps.inputs = parseJsonOrThrow(R"({"ar95":{"inputs":[{"codes":[{"value":"at0017","label":"Normal weight"}]}]}})");
    new ContextScope<TemplateMapsContext>(window_.get(), maps);
    OeBodyMeasurement* dialog = open(Json{{"visitId", "v1"}});
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->abdominal());
    EXPECT_FALSE(dialog->head());
    QTest::keyClicks(HIS_LOCAL::editorOf(dialog->weight()), "72");
    QTest::keyClicks(HIS_LOCAL::editorOf(dialog->height()), "180");
    QTest::keyClicks(HIS_LOCAL::editorOf(dialog->chest()), "90");
    AppDropdown* bmi = dialog->bmi()->dropdown();
    bmi->openMenu();
    ASSERT_TRUE(bmi->menu());
    // The list holds a single code, so the first action is "Normal weight".
    bmi->menu()->actions().at(0)->trigger();
    test::settle();
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json("[{}]"));
    click(dialog->frame()->saveButton());
    ASSERT_TRUE(waitForReplies());
    const auto sent = stub->requestsTo("POST", HIS_LOCAL::kComposition);
    ASSERT_EQ(sent.size(), 1u);
    const std::string weight = HIS_LOCAL::path("weight"), height = HIS_LOCAL::path("height"), b = HIS_LOCAL::path("bmi");
    // Nine entries: two for each of the three sizes and three for the BMI. Inputs that are not
    // configured are absent, not sent empty.
    EXPECT_EQ(parseJsonOrThrow(sent[0].body)["data"],
              (Json{{weight + "|magnitude", "72"}, {weight + "|units", "kg"}, {height + "|magnitude", "180"},
                    {height + "|units", "cm"}, {"c1/c2|magnitude", "90"}, {"c1/c2|units", "cm"},
                    {b + "|value", "Normal weight"}, {b + "|terminology", "local"}, {b + "|code", "at0017"}}));
}

} // namespace
} // namespace his
