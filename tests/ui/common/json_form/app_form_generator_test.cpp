// The described form on screen: rows cut from descriptions, the per-field delivery on stepped
// time, what each kind reports and writes back, and the filters of the text kinds.
#include <chrono>

#include <QLabel>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QVariantAnimation>

#include "core/base/delay_timer.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/json_form/form_body_renderers.h"
#include "support/key_typing.h"
#include "support/widget_fixture.h"

namespace his {
namespace {

using namespace std::chrono_literals;

// Each test builds a form from descriptions, acts on its real inputs, steps `time` and reads
// `reports`. A typed text reaches the caller 1.4 s after its last key. A dropdown, check box or
// switch icon needs only 400 ms, so the tests step by different amounts.
class AppFormGeneratorTest : public test::WidgetFixture {
protected:
    // Made after the stepped time so that the form's timers run on it.
    AppFormGenerator* makeForm(FormDescriptions fields, int columns) {
        auto* form = new AppFormGenerator(std::move(fields), {.columnCount = columns, .onChanged = [this](const FormValueMap& m) {
                                              reports.push_back(m);
                                          }});
        // The window takes ownership and deletes the form it held before, so a test may call
        // makeForm in a loop but must not keep pointers into the earlier form.
        window_->setCentralWidget(form);
        QApplication::processEvents();
        return form;
    }
    static FormDescriptionPtr textField(int id) {
        return FormDescription::make({{"id", id}, {"type", QStringLiteral("text")}, {"label", QStringLiteral("L")}});
    }
    // Goes from a row's renderer to the actual input, which is where keys have to be sent. It
    // needs a renderer that contains an AppFormField, as the text kinds do.
    static QLineEdit* lineOf(QWidget* renderer) {
        return renderer->findChild<AppFormField*>()->editor()->lineEdit();
    }

    ManualTimers time;
    // Each entry is the whole map as the caller got it, not just the field that changed.
    std::vector<FormValueMap> reports;
};

TEST_F(AppFormGeneratorTest, FiveDescriptionsInTwoColumnsGiveRowsOfTwoTwoAndOne) {
    FormDescriptions fields;
    for (int i = 0; i < 5; ++i) fields.push_back(textField(i + 1));
    AppFormGenerator* form = makeForm(fields, 2);
    ASSERT_EQ(form->rowCount(), 3);
    EXPECT_EQ(form->row(0)->fieldCount(), 2);
    EXPECT_EQ(form->row(1)->fieldCount(), 2);
    EXPECT_EQ(form->row(2)->fieldCount(), 1);
    // Row 1, position 1 is index 1 * 2 + 1 = 3. The pointers are compared, so a copy with equal
    // contents would fail; the form has to write into the descriptions the caller holds.
    EXPECT_EQ(form->row(1)->fields()[1], fields[3]);  // the caller's own maps
}

// Field 4 gets its last key at 0 ms and is due at 1400 ms; field 5 gets its key at 500 ms and is
// due at 1900 ms. Stepping to 1 ms before each point and then onto it shows that each field has
// its own wait. One wait shared by the form would lose or delay the first value.
TEST_F(AppFormGeneratorTest, EachTextIsDeliveredAboutOnePointFourSecondsAfterItsOwnLastKey) {
    AppFormGenerator* form = makeForm({textField(4), textField(5)}, 2);
    test::typeKeys(lineOf(form->row(0)->renderer(0)), QStringLiteral("12"));
    time.advance(500ms);
    test::typeKeys(lineOf(form->row(0)->renderer(1)), QStringLiteral("a"));
    time.advance(899ms);  // 1.399 s after the first field's last key
    EXPECT_TRUE(reports.empty());
    time.advance(1ms);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.back(), (FormValueMap{{4, "12"}}));
    time.advance(499ms);
    EXPECT_EQ(reports.size(), 1u);  // the other field's pending value was not dropped
    time.advance(1ms);
    ASSERT_EQ(reports.size(), 2u);
    // A later delivery adds to the values already reported, so field 4 is still in the map.
    EXPECT_EQ(reports.back(), (FormValueMap{{4, "12"}, {5, "a"}}));
    EXPECT_EQ(form->values(), reports.back());
}

TEST_F(AppFormGeneratorTest, ANewerValueOfTheSameFieldReplacesThePendingOne) {
    AppFormGenerator* form = makeForm({textField(4)}, 1);
    QLineEdit* line = lineOf(form->row(0)->renderer(0));
    test::typeKeys(line, QStringLiteral("1"));
    // Shorter than the wait, so "1" is still pending when the second key comes. The wait starts
    // anew from that key, and "1" is never reported by itself.
    time.advance(900ms);
    test::typeKeys(line, QStringLiteral("2"));
    time.advance(1400ms);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].at(4), "12");
}

TEST_F(AppFormGeneratorTest, ADropdownReportsTheTranslatedLabelAndWritesItsPosition) {
    Translator::instance().install("en", {{"gender_one", "Male"}, {"gender_two", "Female"}});
    auto dropdown = FormDescription::make(
        {{"id", 7}, {"type", QStringLiteral("dropdown")}, {"options", QStringList{"gender_one", "gender_two"}}});
    AppFormGenerator* form = makeForm({dropdown}, 1);
    auto* box = form->row(0)->renderer(0)->findChild<AppDropdown*>();
    // The menu is read only after this call, which opens it.
    box->openMenu();
    ASSERT_TRUE(box->menu());
    box->menu()->actions().at(1)->trigger();
    // The position goes into the description as text, at the moment of the choice. The caller
    // hears of it 400 ms later, and then as the translated label.
    EXPECT_EQ(dropdown->get<QString>("selected"), "1");
    time.advance(400ms);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].at(7), "Female");
}

TEST_F(AppFormGeneratorTest, ADropdownDescribedToReportItsPositionReportsThePositionNotTheText) {
    // Both options read "Male" on purpose: a report by label could not tell which one was chosen.
    Translator::instance().install("en", {{"gender_one", "Male"}, {"gender_two", "Male"}});
    auto dropdown = FormDescription::make({{"id", 7},
                                           {"type", QStringLiteral("dropdown")},
                                           {"reportPosition", true},
                                           {"options", QStringList{"gender_one", "gender_two"}}});
    AppFormGenerator* form = makeForm({dropdown}, 1);
    auto* box = form->row(0)->renderer(0)->findChild<AppDropdown*>();
    box->openMenu();
    ASSERT_TRUE(box->menu());
    box->menu()->actions().at(1)->trigger();
    // Delivers what is pending without any step of time.
    form->flush();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().at(7), "1") << "two options share one translation";
}

// The field reports the opposite of the description's buttonValue and does not change that value
// itself. The caller has to write the new value back and rebuild, or every click gives the same
// answer.
TEST_F(AppFormGeneratorTest, ACheckBoxTellsAtOnceThenWithTheOppositeOfItsValue) {
    auto check = FormDescription::make({{"id", 9}, {"type", QStringLiteral("checkbox")}, {"buttonValue", false}});
    AppFormGenerator* form = makeForm({check}, 1);
    auto* body = qobject_cast<FormBodyCheckBox*>(form->row(0)->renderer(0));
    ASSERT_TRUE(body);
    body->box()->click();
    ASSERT_EQ(reports.size(), 1u);
    // The call made at the click comes before the new value is in the map; the value follows with
    // the second call after 400 ms.
    EXPECT_TRUE(reports[0].empty());
    time.advance(400ms);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].at(9), "true");
    // Without the caller's write-back it reports the same again; with it, the opposite.
    body->box()->click();
    time.advance(400ms);
    EXPECT_EQ(reports.back().at(9), "true");
    // Plays the caller's part. With buttonValue now true, the next click reports "false".
    check->set("buttonValue", true);
    form->rebuild();
    // The renderer is looked up again, since the pointer from before the rebuild need not be the
    // one in use.
    qobject_cast<FormBodyCheckBox*>(form->row(0)->renderer(0))->box()->click();
    time.advance(400ms);
    EXPECT_EQ(reports.back().at(9), "false");
}

// Only a list of another length is cut into rows again. Giving four new descriptions for four old
// ones leaves the old ones in place, so a caller who wants new contents at the same length has to
// change the descriptions it already passed.
TEST_F(AppFormGeneratorTest, ASameLengthRebuildKeepsTheRowsAndOneMoreCutsThemAgain) {
    FormDescriptions first{textField(1), textField(2), textField(3), textField(4)};
    AppFormGenerator* form = makeForm(first, 2);
    AppFormBody* row0 = form->row(0);
    TextController* controller = row0->controller(0);
    form->rebuild({textField(11), textField(12), textField(13), textField(14)});
    EXPECT_EQ(form->row(0)->fields()[0], first[0]);
    FormDescriptions five{textField(21), textField(22), textField(23), textField(24), textField(25)};
    form->rebuild(five);
    ASSERT_EQ(form->rowCount(), 3);
    // Rows are reused by their index. Row 0 and its controller stay the same objects while their
    // descriptions are replaced by those of the new list.
    EXPECT_EQ(form->row(0), row0);  // the row's state survives the new cut
    EXPECT_EQ(form->row(0)->controller(0), controller);
    EXPECT_EQ(form->row(0)->fields()[0], five[0]);
    // The fifth description, index 2 * 2 + 0 = 4, is alone in the added row.
    EXPECT_EQ(form->row(2)->fields()[0], five[4]);
}

// A rebuild without a list reads the same descriptions again. A text value then has three
// meanings: an empty string leaves the input as it is, any other string replaces it, and a
// monostate clears it.
TEST_F(AppFormGeneratorTest, TheCallersRebuildTakesTextValuesAsThePartSays) {
    auto text = textField(1);
    AppFormGenerator* form = makeForm({text}, 1);
    QLineEdit* line = lineOf(form->row(0)->renderer(0));
    test::typeKeys(line, QStringLiteral("typed"));
    text->set("value", QString());
    form->rebuild();
    EXPECT_EQ(line->text(), "typed");  // the empty text leaves what is typed
    text->set("value", QStringLiteral("given"));
    form->rebuild();
    EXPECT_EQ(line->text(), "given");
    EXPECT_EQ(lineOf(form->row(0)->renderer(0)), line);  // the same input, not a new one
    // The way to empty the input from outside, because an empty string would not do it.
    text->set("value", std::monostate{});
    form->rebuild();
    EXPECT_EQ(line->text(), "");
}

// Bad descriptions do not fail; they give an empty place. An unknown kind takes no room, a date
// that cannot be read selects nothing, and position 4 in a list of one option shows the hint.
TEST_F(AppFormGeneratorTest, UnknownKindsAndBadValuesShowNothing) {
    auto unknown = FormDescription::make({{"id", 2}, {"type", QStringLiteral("slider")}});
    auto badDate = FormDescription::make({{"id", 5}, {"type", QStringLiteral("date")}, {"value", QStringLiteral("soon")}});
    auto outside = FormDescription::make(
        {{"id", 6}, {"type", QStringLiteral("dropdown")}, {"options", QStringList{"a"}}, {"selected", QStringLiteral("4")}});
    AppFormGenerator* form = makeForm({unknown, badDate, outside}, 3);
    EXPECT_EQ(form->row(0)->renderer(0)->size(), QSize(0, 0));
    EXPECT_FALSE(form->row(0)->renderer(1)->findChild<AppDatePicker*>()->selectedDate());
    EXPECT_TRUE(form->row(0)->renderer(2)->findChild<AppDropdown*>()->showsHint());
    // Well past the longest wait of 1.4 s, so a report started by building the form would have
    // arrived.
    time.advance(5s);
    EXPECT_TRUE(reports.empty());
}

TEST_F(AppFormGeneratorTest, TextFiltersFollowTheFormatAndTheKind) {
    struct Case {
        const char* name;
        const char* format;
        std::optional<int> limit;
        bool switchField;
        QString typed, expected;
    };
    // The same format can differ by kind: "letters" keeps the hyphen and the space in a text field
    // and drops both in a text-switch field. A limit counts what the format has kept: "1a23456"
    // becomes "123456" and is then cut to "1234".
    const Case cases[] = {
        {"mon keeps two letters and eight digits", "mon", {}, false, QStringLiteral("УБ123456789"), QStringLiteral("УБ12345678")},
        {"mon from a digit keeps leading digits", "mon", {}, false, QStringLiteral("123456789УБ"), QStringLiteral("12345678")},
        {"letters in a text field", "letters", {}, false, QStringLiteral("Бат-Erdene Дорж"), QStringLiteral("Бат-Erdene Дорж")},
        {"letters in a text-switch field", "letters", {}, true, QStringLiteral("Бат-Erdene Дорж"), QStringLiteral("БатErdeneДорж")},
        {"limit 4 whatever the format", "numbers", 4, false, QStringLiteral("1a23456"), QStringLiteral("1234")},
        {"limit 4 without a format", "", 4, false, QStringLiteral("abcdef"), QStringLiteral("abcd")},
        {"numbers", "numbers", {}, true, QStringLiteral("4x2"), QStringLiteral("42")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = FormDescription::make({{"id", 1}, {"type", QString(c.switchField ? "textSwitch" : "text")},
                                        {"format", QString(c.format)}});
        // Set only when the case has a limit, so the other cases have no such key at all.
        if (c.limit) d->set("limit", *c.limit);
        AppFormGenerator* form = makeForm({d}, 1);
        QLineEdit* line = lineOf(form->row(0)->renderer(0));
        test::typeKeys(line, c.typed);
        EXPECT_EQ(line->text(), c.expected);
    }
}

TEST_F(AppFormGeneratorTest, RadioTextsAreShownAsStoredAndCheckBoxesFollowTheirPosition) {
    // The renderers are built directly here, without a form, because only their looks are checked.
    FormBodyRadio radio({"gender_one", "gender_two"}, QStringLiteral("gender_two"), "R", {}, false);
    ASSERT_EQ(radio.group()->buttons().size(), 2u);
    const auto labels = radio.group()->findChildren<QLabel*>(QStringLiteral("radioLabel"));
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), "gender_one");  // as stored, not translated
    EXPECT_TRUE(radio.group()->buttons()[1]->isChecked());
    struct Case {
        std::optional<QString> position;
        Qt::Alignment expected;
    };
    // "middle" is not a known position and falls back to the left, as does a missing one.
    const Case cases[] = {{QStringLiteral("center"), Qt::AlignHCenter}, {QStringLiteral("right"), Qt::AlignRight},
                          {QStringLiteral("middle"), Qt::AlignLeft}, {std::nullopt, Qt::AlignLeft}};
    for (const auto& c : cases) {
        FormBodyCheckBox box(c.position, QStringLiteral("Caption"), false, {});
        box.resize(400, 40);
        box.show();
        QApplication::processEvents();
        // The parent of the box is measured, not the box itself.
        const QRect content = box.box()->parentWidget()->geometry();
        if (c.expected == Qt::AlignLeft) { EXPECT_EQ(content.left(), 0); }
        // The body is 400 wide, and QRect::right() is left + width - 1, hence 399.
        if (c.expected == Qt::AlignRight) { EXPECT_EQ(content.right(), 399); }
        // The 2 pixels allow for whole-pixel rounding: the middle of 0 to 399 is not a whole
        // number.
        if (c.expected == Qt::AlignHCenter) { EXPECT_NEAR(content.center().x(), 200, 2); }
    }
}

// The switch has a key of its own, 99, beside the field's id 1. It starts as true, so one click
// reports "false".
TEST_F(AppFormGeneratorTest, TheTextSwitchReportsItsFlagUnderNinetyNineAndTurnsItsIcon) {
    auto d = FormDescription::make({{"id", 1}, {"type", QStringLiteral("textSwitch")}, {"isSwitched", true},
                                    {"labelFirst", QStringLiteral("First")}, {"labelSecond", QStringLiteral("Second")}});
    AppFormGenerator* form = makeForm({d}, 1);
    auto* body = qobject_cast<FormBodyTextSwitch*>(form->row(0)->renderer(0));
    ASSERT_TRUE(body);
    body->switchIcon()->click();
    EXPECT_EQ(body->turns(), 1);
    // Moves the animation to its end without waiting. One turn is a full circle, hence 360
    // degrees.
    body->turnAnimation()->setCurrentTime(1000);
    EXPECT_DOUBLE_EQ(body->angle(), 360.0);
    time.advance(400ms);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].at(99), "false");
}

TEST(FormModelTest, ReadsListsByTheReadingAndWritesKeysInTheirOrder) {
    auto child = FormDescription::make({{"id", 2}, {"type", QStringLiteral("text")}});
    // Leaves out options and list on purpose, because the two readings differ there: fromMap gives
    // empty lists and fromJson gives none.
    FormDescription d{{"id", 1},
                      {"type", QStringLiteral("autoCompleteSync")},
                      {"fetchSuggestions", AutocompleteSearch{}},
                      {"child", child},
                      {"suffixText", QStringLiteral("kg")}};
    const FormModel map = FormModel::fromMap(d);
    const FormModel json = FormModel::fromJson(d);
    EXPECT_EQ(map.options, QStringList{});
    EXPECT_EQ(map.list, QStringList{});
    EXPECT_FALSE(json.options);
    EXPECT_FALSE(json.list);
    ASSERT_TRUE(map.child);
    EXPECT_EQ(map.child->id, 2);
    const Json written = map.toJson();
    std::vector<std::string> keys;
    for (const auto& item : written.items()) keys.push_back(item.key());
    // Compared in order, not as a set. Keys that the description never had, such as label and
    // hint, are written as well, while suffixText is read but not written. The child key appears
    // only when there is a child, as the last check shows.
    const std::vector<std::string> expected{"id", "type", "label", "hint", "format", "options", "selected", "value",
                                            "limit", "list", "position", "buttonValue", "text", "isEnabled",
                                            "required", "maxLines", "fetchSuggestions", "labelFirst", "labelSecond",
                                            "hintFirst", "hintSecond", "isSwitched", "trailingText", "child", "key"};
    EXPECT_EQ(keys, expected);
    // A search function has no JSON form, so its key is kept with null.
    EXPECT_TRUE(written["fetchSuggestions"].is_null());
    EXPECT_EQ(written["child"]["id"], 2);
    EXPECT_FALSE(json.toJson().contains("suffixText"));
    EXPECT_FALSE(FormModel::fromMap(*child).toJson().contains("child"));
}

} // namespace
} // namespace his
