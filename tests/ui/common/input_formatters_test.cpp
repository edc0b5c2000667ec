// The input filters on a real line edit: typing and pasting keep what the filter allows, a paste
// keeps its valid beginning, and the limit counts what the filters kept.
#include <QKeyEvent>
#include <QLineEdit>

#include "ui/common/app_text_fields.h"
#include "ui/common/text_controller.h"
#include "support/widget_fixture.h"

namespace his {
namespace {

// Adds nothing to the shared widget fixture but a suite name. Each test, and each call of enter,
// makes its own FieldEditor, so no text or filter carries over from one case to the next.
class InputFormattersTest : public test::WidgetFixture {};

// Types `typed` into an empty field and then pastes `pasted` at its end.
QString enter(const InputFormatters& formatters, const QString& typed, const QString& pasted) {
    FieldEditor editor(1);
    editor.setFormatters(formatters);
    editor.show();
    QLineEdit* line = editor.lineEdit();
    line->setFocus();
    for (QChar c : typed) {  // one key press per character (QTest's key tables are ASCII only)
        // With Key_unknown the line edit goes by the event's text, so Ө and Ү arrive the same way
        // as Latin letters.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        // sendEvent returns only after the line has handled the key, so each character meets the
        // text that the earlier ones left. That is how the third letter of "УБА" is refused: "УБ"
        // is already there.
        QApplication::sendEvent(line, &press);
    }
    if (!pasted.isEmpty()) line->insert(pasted);  // what a paste does: one edit
    return line->text();
}

TEST_F(InputFormattersTest, EachFilterKeepsWhatItAllows) {
    struct Case {
        const char* name;
        InputFormatters formatters;
        QString typed, pasted, expected;
    };
    // Most rows fill only one of typed and pasted, because the two can end differently. A refused
    // key costs one character ("7a0" gives "70"), while the pasted "-36,6" is dropped whole. The
    // order of the filters counts too: "А-1Б-2В-3Г" first loses its digits to become "А-Б-В-Г",
    // and the limit of 5 then leaves "А-Б-В".
    const Case cases[] = {
        {"Cyrillic name with Ө and Ү", {nameFormatter()}, QStringLiteral("Өлзий-Үүрийн 2"), {}, QStringLiteral("Өлзий-Үүрийн ")},
        {"Latin name", {nameFormatter()}, QStringLiteral("Anne-Marie O'Neil"), {}, QStringLiteral("Anne-Marie ONeil")},
        {"name paste", {nameFormatter()}, {}, QStringLiteral("Бат!@#Эрдэнэ"), QStringLiteral("БатЭрдэнэ")},
        {"register number typed", {registerNumberFormatter()}, QStringLiteral("уб99010112"), {}, QStringLiteral("уб99010112")},
        {"register paste keeps its beginning", {registerNumberFormatter()}, {}, QStringLiteral("УБ123456789"),
         QStringLiteral("УБ12345678")},
        {"register letters only at the start", {registerNumberFormatter()}, {}, QStringLiteral("У1Б2"), QStringLiteral("У1")},
        {"register third letter refused", {registerNumberFormatter()}, QStringLiteral("УБА"), {}, QStringLiteral("УБ")},
        {"register Latin refused", {registerNumberFormatter()}, QStringLiteral("UB12"), {}, QStringLiteral("12")},
        {"phone", {phoneFormatter()}, {}, QStringLiteral("99112233 ext 4"), QStringLiteral("99112233")},
        {"phone limit", {phoneFormatter()}, QStringLiteral("991122334455"), {}, QStringLiteral("99112233")},
        {"foreign phone", {phoneFormatter(12)}, QStringLiteral("8613912345678"), {}, QStringLiteral("861391234567")},
        {"limit after the filter", {nameFormatter(), lengthLimitFormatter(5)}, {}, QStringLiteral("А-1Б-2В-3Г"),
         QStringLiteral("А-Б-В")},
        {"digits", {digitsOnlyFormatter()}, QStringLiteral("1a2 3"), {}, QStringLiteral("123")},
        {"one decimal typed", {oneDecimalFormatter()}, QStringLiteral("36.65"), {}, QStringLiteral("36.6")},
        {"one decimal, one point", {oneDecimalFormatter()}, QStringLiteral("3.6.5"), {}, QStringLiteral("3.6")},
        {"one decimal, no letters", {oneDecimalFormatter()}, QStringLiteral("7a0"), {}, QStringLiteral("70")},
        {"one decimal paste refused whole", {oneDecimalFormatter()}, {}, QStringLiteral("-36,6"), QString()},
    };
    for (const auto& c : cases) {
        // All rows share one EXPECT_EQ, so this name is what tells which row failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(enter(c.formatters, c.typed, c.pasted), c.expected);
    }
}

TEST_F(InputFormattersTest, TheCursorStaysWhereTheEditEnded) {
    FieldEditor editor(1);
    editor.setFormatters({nameFormatter()});
    editor.show();
    QLineEdit* line = editor.lineEdit();
    line->setText(QStringLiteral("БатЭрдэнэ"));
    line->setCursorPosition(3);
    // The digits are dropped and only "-" goes in, so the cursor moves from 3 to 4. Counting the
    // raw paste would give 6, and a jump to the end of the new text would give 10.
    line->insert(QStringLiteral("1-2"));
    EXPECT_EQ(line->text(), QStringLiteral("Бат-Эрдэнэ"));
    EXPECT_EQ(line->cursorPosition(), 4);
}

} // namespace
} // namespace his
