/*
 * Exercises the text fields and their label directly, with real key and mouse events. Text moves
 * between an editor and a controller shared with the test, passing input filters and validation on
 * the way. Fields registered with a form scope are validated together, while the others are
 * validated by a direct call or by typing.
 */
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>

#include "ui/common/app_text_fields.h"
#include "ui/common/field_label.h"
#include "support/widget_fixture.h"

namespace his {

using FieldsTest = test::WidgetFixture;

TEST_F(FieldsTest, FormValidatesShownFieldsInOrderAndFocusesTheFirstInvalid) {
    FormScope form;
    auto* box = new QWidget(window());
    auto* layout = new QVBoxLayout(box);
    // Each controller sets up one case: an empty name fails the required check, "X1" passes it but
    // is shorter than the three characters the validator wants, and the third belongs to a field
    // that will be hidden.
    TextController name, code("X1"), hidden;
    auto* first = new AppFormField({.label = "Name", .controller = &name, .required = true}, &form);
    auto* second = new AppFormField({.label = "Code", .controller = &code, .required = true,
                                     .validators = {[](const std::optional<QString>& t) -> std::optional<QString> {
                                         if (t && t->size() < 3) return QString("Too short");
                                         return std::nullopt;
                                     }}},
                                    &form);
    auto* skipped = new AppFormField({.label = "Hidden", .controller = &hidden, .required = true}, &form);
    auto* free = new AppInputField({.label = "Note"}, &form);
    for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second), static_cast<QWidget*>(skipped),
                       static_cast<QWidget*>(free)})
        layout->addWidget(w);
    // This field is required and empty, so it would add a message if hidden fields were checked.
    skipped->hide();
    box->show();
    QApplication::processEvents();
    // Installed after the fields were built, so the messages must be looked up when validation
    // runs.
    Translator::instance().install("en", {{"isRequired", "is required"}, {"Fill_in_the_field", "Fill in the field"}});
    Translator::instance().install("mn", {{"Fill_in_the_field", QString::fromUtf8("Талбарыг оруулна уу")}});
    // Validation goes on past a failure: all three shown fields contribute a message, in the order
    // they joined the form.
    const QStringList messages = form.validate();
    EXPECT_EQ(messages, (QStringList{QStringLiteral("⚠️ Name is required"), "Too short", "Fill in the field"}));
    Translator::instance().setLanguage("mn");
    EXPECT_EQ(free->validate(), QString::fromUtf8("Талбарыг оруулна уу"));
    Translator::instance().setLanguage("en");
    EXPECT_EQ(first->errorMessage(), QStringLiteral("⚠️ Name is required"));
    QApplication::processEvents();
    EXPECT_TRUE(first->editor()->input()->hasFocus());
}

TEST_F(FieldsTest, BlankTextIsValidAndUserEditsRevalidate) {
    TextController c;
    AppFormField field({.label = "Name", .controller = &c, .required = true});
    EXPECT_EQ(field.validate(), QStringLiteral("⚠️ Name is required"));
    // Required means not empty; three spaces count as text.
    c.setText("   ");
    EXPECT_EQ(field.validate(), std::nullopt);
    field.show();
    QLineEdit* edit = field.editor()->lineEdit();
    edit->setFocus();
    QTest::keyClicks(edit, "a");
    EXPECT_EQ(c.text(), "   a");
    // Selecting all and deleting empties the field. The error must return without a call to
    // validate(), since the last call had found the text valid.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(field.errorMessage(), QStringLiteral("⚠️ Name is required"));
}

TEST_F(FieldsTest, AKeystrokeTheFiltersRefuseIsNeverReported) {
    TextController c;
    QStringList reported;
    AppFormField field({.label = "Phone", .controller = &c, .inputFormatters = {phoneFormatter(8)},
                        .onChanged = [&reported](const QString& t) { reported << t; }});
    field.show();
    QLineEdit* edit = field.editor()->lineEdit();
    edit->setFocus();
    // Twelve keys against a limit of eight: the last four must change neither the editor nor the
    // controller.
    QTest::keyClicks(edit, "123456789012");
    EXPECT_EQ(edit->text(), "12345678");
    EXPECT_EQ(c.text(), "12345678");
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.back(), "12345678");
    // Looks at each report, not just the last, to catch an overlong text announced before being
    // cut back.
    for (const QString& t : reported) EXPECT_LE(t.size(), 8) << t.toStdString();
}

TEST_F(FieldsTest, DisabledFieldShowsInitialValueWithoutClearAndSuffixWins) {
    AppFormField off({.label = "L", .initialValue = QString("stored"), .enabled = false});
    EXPECT_EQ(off.text(), "stored");
    EXPECT_EQ(off.clearButton(), nullptr);
    EXPECT_FALSE(off.editor()->input()->isEnabled());
    // Enabled, so only the suffix can be the reason that the clear button is absent.
    AppFormField suffixed({.label = "L", .enabled = true, .suffix = new QLabel("kg")});
    EXPECT_EQ(suffixed.clearButton(), nullptr);
    TextController c("text");
    AppFormField on({.label = "L", .controller = &c, .enabled = true});
    ASSERT_NE(on.clearButton(), nullptr);
    // Without a focus policy of its own, the button does not take the focus from the editor when
    // clicked.
    EXPECT_EQ(on.clearButton()->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(on.clearButton(), Qt::LeftButton);
    EXPECT_EQ(c.text(), "");
    EXPECT_EQ(on.text(), "");
}

TEST_F(FieldsTest, InputFieldErrorBoxAndClearWithoutController) {
    AppInputField failed({.hasError = true});
    ASSERT_NE(failed.errorBox(), nullptr);
    EXPECT_EQ(failed.errorBox()->findChild<QLabel*>("inputErrorText")->text(),
              QStringLiteral("Таны нэвтрэх нэр эвсэл нууц үг буруу байна"));
    AppInputField disabled({.enabled = false});
    // Unlike the form field above, this one keeps its clear button when disabled, so the click
    // below does reach it.
    auto* clear = disabled.findChild<QWidget*>("fieldClear");
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(clear, Qt::LeftButton);  // no controller: nothing happens
    AppInputField plain({});
    EXPECT_EQ(plain.errorBox(), nullptr);
}

TEST_F(FieldsTest, FieldLabelCutsToTwoLinesWithStar) {
    // 420 characters cannot fit two lines at a width of 200, which forces the cut. The star must
    // survive it.
    FieldLabel label(QString("Very long label text ").repeated(20), true);
    label.resize(200, 60);
    label.show();
    QApplication::processEvents();
    EXPECT_TRUE(label.displayedText().endsWith(QChar(0x2026)));
    EXPECT_TRUE(label.findChild<QLabel*>("fieldLabelText")->text().contains(" *"));
    FieldLabel hint("Dose", false, {}, "Per kilogram");
    ASSERT_NE(hint.helpIcon(), nullptr);
    EXPECT_EQ(hint.helpIcon()->toolTip(), "Per kilogram");
}

TEST_F(FieldsTest, RegisterNumberLetterRules) {
    TextController joined;
    AppRegNumFormField reg(&joined, {digitsOnlyFormatter()});
    reg.show();
    // The letter is filtered out, leaving "99". The joined text already starts with "AA" because
    // both letter boxes hold A before anyone touches them.
    QTest::keyClicks(reg.digits()->lineEdit(), "9a9");
    EXPECT_EQ(joined.text(), "AA99");
    QTest::keyClicks(reg.letterBox(0), "ab");
    EXPECT_EQ(reg.letterBox(0)->text(), "A");
    reg.letterBox(1)->setFocus();
    // keyClicks sends Latin-1 characters only, so the Cyrillic letter is delivered as a key event
    // carrying its text. The box turns it into a capital.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("б"));
    QApplication::sendEvent(reg.letterBox(1), &typed);
    EXPECT_EQ(reg.letterBox(1)->text(), QStringLiteral("Б"));
    EXPECT_EQ(joined.text(), QStringLiteral("AБ99"));
    FormScope form;
    // Shares the filled controller, so the form finds a complete number and reports nothing.
    AppRegNumFormField inForm(&joined, {}, &form);
    EXPECT_TRUE(form.validate().isEmpty());
}

} // namespace his
