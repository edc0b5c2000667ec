/*
 * Drives two ways of choosing a colour: a field that opens a small palette, and a larger dialog
 * with swatches and a full colour picker. The tests click child widgets found by object name, let
 * events settle, and compare the reported colours with the expected ones. The palette field
 * reports a single colour once its dialog has gone. The larger dialog can report many times while
 * open, and reports an empty optional when the colour is cleared.
 */
#include <QColorDialog>

#include "core/store/color_tables.h"
#include "ui/common/app_color_picker.h"
#include "support/widget_fixture.h"

namespace his {

namespace {

class ColorPickerTest : public test::WidgetFixture {
protected:
    // Opens nothing itself: it lets pending events run and then looks for a top-level surface with
    // this name. A null result means there is none, which is how the tests check that a dialog has
    // closed.
    template <typename T = ModalSurface>
    T* open(const char* name) {
        test::settle();
        return topLevel<T>(QString::fromLatin1(name));
    }
    static QList<ColorBox*> boxes(QWidget* in) { return in->findChildren<ColorBox*>(); }
    static QList<QColor> marked(QWidget* in) {
        QList<QColor> out;
        for (ColorBox* b : boxes(in))
            if (b->isMarked()) out << b->value();
        return out;
    }
    // The index is not checked, so it must lie within the palette, which the first test expects to
    // hold 15 colours (0 to 14).
    static QColor palette(int i) { return QColor::fromRgba(colorPickerAvailable()[std::size_t(i)]); }
    void click(QWidget* w) {
        // A failed ASSERT leaves only this helper; the calling test records the failure and goes
        // on.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
    }
};

TEST_F(ColorPickerTest, TheFieldOffersThePaletteAndReportsTheChosenTintAfterClosing) {
    struct Case {
        std::optional<QColor> value;
        int choose;  // index into the palette, -1: "Close"
    };
    // The cases are a first choice without a value, the tint already held chosen again, and a
    // dialog left through its close button.
    for (const Case& k : {Case{std::nullopt, 4}, Case{palette(3), 3}, Case{palette(2), -1}}) {
        QList<QColor> told;
        bool closedFirst = false;
        AppColorPicker field(k.value, [&](QColor c) {
            told << c;
            // Looked up inside the callback, so it turns true only if the palette dialog is
            // already gone when the colour is reported.
            closedFirst = topLevel<ModalSurface>("colorPaletteDialog") == nullptr;
        }, window());
        field.show();
        // Without a value the field shows the red tint.
        EXPECT_EQ(field.shownColor(), k.value.value_or(QColor::fromRgba(0xFFFFEBEEu)));
        EXPECT_EQ(field.cursor().shape(), Qt::PointingHandCursor);
        click(&field);
        ModalSurface* dialog = open("colorPaletteDialog");
        ASSERT_NE(dialog, nullptr);
        const auto swatches = boxes(dialog);
        ASSERT_EQ(swatches.size(), 15);
        EXPECT_EQ(swatches.front()->value(), palette(0));
        EXPECT_EQ(swatches.back()->value(), QColor::fromRgba(0xFFECEFF1u));
        // Without a value no swatch is marked, although the field itself shows a default tint.
        EXPECT_EQ(marked(dialog), k.value ? QList<QColor>{*k.value} : QList<QColor>{});
        if (k.choose < 0) {
            click(dialog->findChild<QWidget*>("colorPaletteClose"));
            EXPECT_TRUE(told.isEmpty());
            EXPECT_EQ(field.value(), k.value);
            continue;
        }
        click(swatches[k.choose]);
        // Choosing the tint already held is still reported.
        EXPECT_EQ(told, QList<QColor>{palette(k.choose)});
        EXPECT_TRUE(closedFirst);
        EXPECT_EQ(field.value(), palette(k.choose));
        EXPECT_EQ(open("colorPaletteDialog"), nullptr);
    }
}

TEST_F(ColorPickerTest, TheSwatchMarksOnlyItsOwnColour) {
    ColorBox box(palette(1), palette(1));
    EXPECT_TRUE(box.isMarked());
    box.setSelected(palette(2));
    EXPECT_FALSE(box.isMarked());
    box.setSelected(std::nullopt);
    EXPECT_FALSE(box.isMarked());
    EXPECT_EQ(box.size(), QSize(24, 24));
}

// Adds the task behind the full dialog and a list of its reports, where std::nullopt stands for a
// cleared colour.
class ColorPickerDialogTest : public ColorPickerTest {
protected:
    ColorPickerDialog* show(std::optional<QColor> value) {
        // The task is kept so that a test can ask whether it has finished; showing the dialog
        // again replaces the earlier task.
        task_.emplace(showColorPicker(window(), value, [this](std::optional<QColor> c) { told.push_back(c); }));
        return open<ColorPickerDialog>("colorPickerDialog");
    }
    void TearDown() override {
        // Some tests end with the dialog open. It is left and events are settled while told still
        // exists, because the callback writes to it, and only then does the base class tear down.
        if (auto* d = open<ColorPickerDialog>("colorPickerDialog")) d->leave();
        test::settle();
        ColorPickerTest::TearDown();
    }
    std::optional<QCoro::Task<void>> task_;
    std::vector<std::optional<QColor>> told;
};

TEST_F(ColorPickerDialogTest, WithoutAColourBothPickersShowBlack) {
    ColorPickerDialog* d = show(std::nullopt);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->bodyWidth(), 640);
    EXPECT_EQ(d->pickerType(), ColorPickerDialog::PickerType::material);
    // Black is only what the pickers display for a missing colour. Opening the dialog and
    // switching pickers report nothing, as the empty list at the end shows.
    EXPECT_EQ(d->selectedColor(), QColor::fromRgba(0xFF000000u));
    EXPECT_EQ(marked(d->swatches()), QList<QColor>{QColor::fromRgba(0xFF000000u)});
    click(d->findChild<QWidget*>("colorPickerColor"));
    EXPECT_EQ(d->pickerType(), ColorPickerDialog::PickerType::color);
    EXPECT_EQ(d->colorPicker()->currentColor(), QColor::fromRgba(0xFF000000u));
    EXPECT_TRUE(told.empty());
}

TEST_F(ColorPickerDialogTest, ThePickerReportsEveryChangeAndOkReportsTheLastOnceMore) {
    ColorPickerDialog* d = show(QColor::fromRgba(0xFF2196F3u));
    click(d->findChild<QWidget*>("colorPickerColor"));
    const QColor first = QColor::fromRgba(0xFF4CAF50u), second = QColor::fromRgba(0xFFF44336u);
    d->colorPicker()->setCurrentColor(first);
    // Two changes give two reports. OK then reports the held colour again, so the list ends as
    // first, second, second.
    d->colorPicker()->setCurrentColor(second);
    EXPECT_EQ(told, (std::vector<std::optional<QColor>>{first, second}));
    EXPECT_NE(open("colorPickerDialog"), nullptr);
    // Back on the swatches the chosen colour stays.
    click(d->findChild<QWidget*>("colorPickerMaterial"));
    EXPECT_EQ(d->selectedColor(), second);
    click(d->findChild<QWidget*>("colorPickerOk"));
    EXPECT_EQ(told, (std::vector<std::optional<QColor>>{first, second, second}));
    EXPECT_EQ(open("colorPickerDialog"), nullptr);
    EXPECT_TRUE(task_->isReady());
}

TEST_F(ColorPickerDialogTest, SwatchClearAndTheCloseCrossEachCloseTheDialog) {
    struct Case {
        const char* press;  // nullptr: the swatch of the second family's darkest shade
        std::vector<std::optional<QColor>> expected;
    };
    // Taken from the same table the dialog's families come from: index 1 is the second family, and
    // its last entry is the shade to click.
    const QColor swatch = QColor::fromRgba(materialSwatches()[1].back());
    for (const Case& k : {Case{nullptr, {swatch}}, Case{"colorPickerClear", {std::nullopt}},
                          Case{"dialogClose", {}}}) {
        // The cases share one fixture, so reports of the previous case must be dropped first.
        told.clear();
        ColorPickerDialog* d = show(QColor::fromRgba(0xFF2196F3u));
        ASSERT_NE(d, nullptr);
        if (k.press) {
            click(d->findChild<QWidget*>(k.press));
        } else {
            for (ColorBox* b : boxes(d->swatches()))
                if (b->value() == swatch) {
                    click(b);
                    // The click closes the dialog and settles events, so the remaining box
                    // pointers may no longer be valid and the loop must not go on.
                    break;
                }
        }
        EXPECT_EQ(told, k.expected) << (k.press ? k.press : "swatch");
        EXPECT_EQ(open("colorPickerDialog"), nullptr);
    }
}

} // namespace

} // namespace his
