/*
 * Checks the shared buttons and small display widgets: when a press runs its action, which colours
 * are painted, and what counters, highlighted text, cards and loading views show. Button tests
 * click real widgets and follow them through two states, loading while the action runs and
 * disabled during the pause after it. Colour tests either ask the widget for its colours or render
 * it and compare pixels, in the light and the dark theme. Pause length, tick length and theme are
 * shared by the whole process, so whatever changes them must put them back for later tests.
 */
#include <algorithm>
#include <functional>
#include <utility>

#include <QTimer>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>

#include "support/gate.h"
#include "ui/common/app_colorful_text.h"
#include "ui/common/app_counter.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/app_buttons.h"
#include "ui/theme/theme.h"
#include "support/widget_fixture.h"
#include "support/wait_for.h"

namespace his {

// The pause is a static setting and applies to every solid button. It is cut to 60 ms to keep the
// waits short and set back to 1000 in TearDown, which GoogleTest also runs after a failed test.
class ButtonsTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        AppSolidButton::setPauseMs(60);
    }
    void TearDown() override {
        AppSolidButton::setPauseMs(1000);
        WidgetFixture::TearDown();
    }
};

TEST_F(ButtonsTest, SolidButtonRefusesPressesWhileBusyAndDuringThePause) {
    test::Gate gate;
    int runs = 0;
    auto* button = new AppSolidButton("Save", [&]() -> QCoro::Task<void> {
        // Counted before the first suspension, so runs tells how often the action was started, not
        // finished. The gate then holds the coroutine, and the button stays loading until the test
        // releases it.
        ++runs;
        co_await gate.wait();
    }, window());
    button->show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isLoading());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    gate.start(0);
    ASSERT_TRUE(his::test::waitFor([&] { return !button->isLoading(); }, 5000));
    // Two refusals follow each other: the second press met a running action, this one meets the
    // pause. Only when the pause is over does a press count again and make runs 2.
    EXPECT_TRUE(button->isButtonDisabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(his::test::waitFor([&] { return !button->isButtonDisabled(); }, 5000));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 2);
    gate.start(0);
    // The second run is seen through to its end because the coroutine refers to gate and runs,
    // which are locals of this test.
    EXPECT_TRUE(his::test::waitFor([&] { return !button->isLoading(); }, 5000));
}

TEST_F(ButtonsTest, SolidButtonSettlesWhenItsActionFails) {
    auto* button = new AppSolidButton("Go", []() -> QCoro::Task<void> {
        throw std::runtime_error("boom");
        // Never reached, but it makes the lambda a coroutine. The exception then travels inside
        // the task, as with a real action that fails, instead of leaving the call itself.
        co_return;
    }, window());
    QTest::mouseClick(button, Qt::LeftButton);
    // The action throws without suspending, so loading is over when the click returns and no wait
    // is needed. The pause follows a failure just as it follows a success.
    EXPECT_FALSE(button->isLoading());
    EXPECT_TRUE(button->isButtonDisabled());
}

TEST_F(ButtonsTest, SolidButtonColours) {
    AppSolidButton b("x");
    EXPECT_EQ(b.labelColor(), QColor(Qt::white));
    b.setColor(QColor::fromRgba(0xFFE5F6FB));
    // The label colour follows the fill: the pale fill gets dark blue, the coral below gets white
    // again.
    EXPECT_EQ(b.labelColor().rgba(), 0xFF2B4399u);
    b.setColor(QColor::fromRgba(0xFFF45252));
    EXPECT_EQ(b.labelColor(), QColor(Qt::white));
    b.setButtonEnabled(false);
    EXPECT_EQ(b.backgroundColor().rgba(), 0xFFE8ECF7u);
    // rgb() leaves the alpha out, so the colour is compared exactly here and the opacity on the
    // next line with a tolerance for rounding.
    EXPECT_EQ(b.labelColor().rgb(), QColor::fromRgba(0xFF0A2999).rgb());
    EXPECT_NEAR(b.labelColor().alphaF(), 0.48, 0.01);
}

// A solid button's label reads on its fill in both themes, the fill darkened or lightened where
// the colour as given would not carry it: the destructive role's, a caller's coral and pale blue.
TEST_F(ButtonsTest, ASolidButtonsLabelReadsOnItsFillInBothThemes) {
    // Each entry prepares a fresh button. A role names a member of the tokens, so its colour
    // depends on the theme; the other two are fixed colours that stay the same in both.
    const std::pair<const char*, std::function<void(AppSolidButton&)>> fills[] = {
        {"danger", [](AppSolidButton& b) { b.setColorRole(&theme::Tokens::danger); }},
        {"coral", [](AppSolidButton& b) { b.setColor(QColor::fromRgba(0xFFF45252)); }},
        {"pale blue", [](AppSolidButton& b) { b.setColor(QColor::fromRgba(0xFF64B5F6)); }},
    };
    for (const EThemeMode mode : {EThemeMode::light, EThemeMode::dark}) {
        theme::apply(*qApp, mode);
        for (const auto& [name, paint] : fills) {
            AppSolidButton button(QStringLiteral("End visit"));
            paint(button);
            button.resize(160, 40);
            QImage picture(button.size(), QImage::Format_ARGB32);
            // A new QImage holds undefined pixels, so it is filled first; whatever the button does
            // not paint then shows the theme's surface.
            picture.fill(theme::current().surface);
            button.render(&picture);
            // Taken near the left edge at half height, where the short centred label does not
            // reach, so it is the fill as painted and not the colour that was asked for.
            const QColor fill = picture.pixelColor(6, picture.height() / 2);
            // A ratio of 1 means equal colours. Glyph edges are blended with the fill and score
            // low, so the strongest pixel stands for the label's ink. The scan keeps 8 pixels from
            // each edge, for 160 by 40 that is x 8 to 151 and y 8 to 31, to leave the border out.
            double best = 1;
            for (int y = 8; y < picture.height() - 8; ++y)
                for (int x = 8; x < picture.width() - 8; ++x)
                    best = std::max(best, theme::contrastRatio(picture.pixelColor(x, y), fill));
            EXPECT_GE(best, theme::kDataInkContrast) << name << (mode == EThemeMode::dark ? " dark" : " light");
        }
    }
    theme::apply(*qApp, EThemeMode::light);
}

TEST_F(ButtonsTest, DisabledSolidButtonNeverRunsAndNoActionDoesNotPause) {
    int runs = 0;
    AppSolidButton off("x", [&]() -> QCoro::Task<void> { ++runs; co_return; }, window());
    // The action only counts, so any start at all would show in runs.
    off.setButtonEnabled(false);
    QTest::mouseClick(&off, Qt::LeftButton);
    EXPECT_EQ(runs, 0);
    AppSolidButton none("y", {}, window());
    // With no action there is nothing to protect from a second press, so the button stays usable
    // at once.
    QTest::mouseClick(&none, Qt::LeftButton);
    EXPECT_FALSE(none.isButtonDisabled());
    AppOutlinedButton outlinedNone("z", {}, window());
    QTest::mouseClick(&outlinedNone, Qt::LeftButton);
    EXPECT_FALSE(outlinedNone.isButtonDisabled());
}

// A disabled button, however it was disabled and whatever colours its caller set, paints
// otherwise than the same button enabled, in the theme's disabled colours, in both themes.
TEST_F(ButtonsTest, DisabledButtonsLookDisabledInBothThemes) {
    // The application's look as it was, put back at the end for the tests after this one.
    const theme::Tokens before = theme::current();
    const QString styleBefore = qApp->style()->name(), sheetBefore = qApp->styleSheet();
    const QPalette paletteBefore = QApplication::palette();
    const QFont fontBefore = QApplication::font();
    for (const EThemeMode mode : {EThemeMode::light, EThemeMode::dark}) {
        theme::apply(*qApp, mode, {});
        // Bound after apply(), so the expected colours below are those of the mode under test.
        const theme::Tokens& t = theme::current();
        SCOPED_TRACE(t.dark ? "dark" : "light");
        auto* row = new QWidget(window());
        auto* outlined = new AppOutlinedButton("Receive", [] {}, row);
        // These are the colours the quiet button shows when disabled. A button that marked the
        // state by these two alone would look the same on and off here, and the image comparison
        // would fail.
        outlined->setBorderRole(&theme::Tokens::border);    // as a caller may set for its disabled look
        outlined->setTextRole(&theme::Tokens::mutedText);
        outlined->setGeometry(0, 0, 120, 32);
        auto* quiet = new AppOutlinedButton("Handover", [] {}, row);
        quiet->setGeometry(0, 40, 120, 32);
        auto* solid = new AppSolidButton("Questionary", {}, row);
        solid->setGeometry(0, 80, 120, 36);
        auto* byWidget = new AppSolidButton("Consent", {}, row);
        byWidget->setGeometry(0, 120, 120, 36);
        row->show();
        // Buttons are disabled in two ways, by Qt's setEnabled() and by the solid button's own
        // setButtonEnabled(). isButtonDisabled() must report both.
        outlined->setEnabled(false);
        quiet->setEnabled(false);
        solid->setButtonEnabled(false);
        byWidget->setEnabled(false);
        EXPECT_TRUE(solid->isButtonDisabled());
        EXPECT_TRUE(byWidget->isButtonDisabled());
        EXPECT_EQ(quiet->borderColor(), t.border);
        EXPECT_EQ(quiet->textColor(), t.mutedText);
        EXPECT_EQ(byWidget->backgroundColor(), t.disabledFill);
        // Compared apart from the loop below, which switches its buttons through setEnabled() and
        // would not touch this button's own flag.
        const QImage solidDisabled = solid->grab().toImage();
        solid->setButtonEnabled(true);
        EXPECT_NE(solidDisabled, solid->grab().toImage()) << "a solid button switched off looks the same as when on";
        solid->setButtonEnabled(false);
        // The list's type is spelled out because the pointers are of different classes and no
        // common type would be deduced.
        for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{outlined, quiet, byWidget}) {
            SCOPED_TRACE(button->text().toStdString());
            const QImage disabled = button->grab().toImage();
            button->setEnabled(true);
            const QImage enabled = button->grab().toImage();
            button->setEnabled(false);
            EXPECT_NE(disabled, enabled) << "the disabled button looks the same as when enabled";
            // Disabling again must give the very same picture, so nothing of the enabled look is
            // left behind.
            EXPECT_EQ(button->grab().toImage(), disabled);
        }
        solid->setButtonEnabled(true);
        EXPECT_FALSE(solid->isButtonDisabled());
        EXPECT_EQ(solid->backgroundColor(), solid->color());
        // Takes its four buttons along, so the next mode starts with new ones.
        delete row;
    }
    // The tokens go first, since applying a theme may touch the style, sheet, palette and font
    // restored after it. The palette follows the style because setting a style can change it.
    theme::apply(*qApp, before);
    QApplication::setStyle(QStyleFactory::create(styleBefore));
    qApp->setStyleSheet(sheetBefore);
    QApplication::setPalette(paletteBefore);
    QApplication::setFont(fontBefore);
}

TEST_F(ButtonsTest, OutlinedButtonRunsOncePerPause) {
    int runs = 0;
    AppOutlinedButton b("Clear", [&] { ++runs; }, window());
    QTest::mouseClick(&b, Qt::LeftButton);
    // Falls into the pause begun by the first click and is dropped, not kept for later.
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(his::test::waitFor([&] { return !b.isButtonDisabled(); }, 5000));
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(runs, 2);
}

TEST_F(ButtonsTest, ToggleShowsTheNewPositionAtOnce) {
    std::vector<bool> seen;
    AppToggleButton toggle(false, "Is_patient_foreign", [&](bool v) { seen.push_back(v); }, window());
    QTest::mouseClick(toggle.switchButton(), Qt::LeftButton);
    EXPECT_TRUE(toggle.value());
    // The callback receives the new value, once. The track colour is checked without waiting, so
    // it may not depend on an animation's end.
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_EQ(toggle.switchButton()->trackColor().rgba(), 0xFF2B4399u);
}

TEST_F(ButtonsTest, CounterFormatAndTicks) {
    // 3725 is 1 * 3600 + 2 * 60 + 5. Hours neither wrap at 24 nor stop at two digits: 360000 /
    // 3600 is 100.
    EXPECT_EQ(AppCounter::format(3725), "01:02:05");
    EXPECT_EQ(AppCounter::format(360000), "100:00:00");
    // Shared by all counters, and set before they are made. With 10 ms ticks the running counter
    // gets from 5 to 8 in three ticks.
    AppCounter::setTickMs(10);
    AppCounter stopped(5, true);
    AppCounter running(5, false);
    // Serves as the clock for the last check: its progress proves that time passed while the
    // stopped counter stood still.
    AppCounter reference(0, false);
    EXPECT_TRUE(his::test::waitFor([&] { return running.elapsedSeconds() >= 8; }, 5000));
    EXPECT_EQ(stopped.text(), "00:00:05");
    EXPECT_FALSE(stopped.running());
    running.setStopped(true);
    const auto shown = running.elapsedSeconds();
    // Three more ticks of a running counter: the stopped one has not moved.
    const auto from = reference.elapsedSeconds();
    EXPECT_TRUE(his::test::waitFor([&] { return reference.elapsedSeconds() >= from + 3; }, 5000));
    AppCounter::setTickMs(1000);
    EXPECT_EQ(running.elapsedSeconds(), shown);
}

TEST_F(ButtonsTest, ColorfulTextHighlightsTheFirstMatchIgnoringCase) {
    // The match starts at index 3 and is 4 long, which splits the text into "Ibu", "prof" and "en
    // 200". The segment keeps the text's own case, not that of the query.
    AppColorfulText t("Ibuprofen 200", "PROF");
    ASSERT_EQ(t.segments().size(), 3u);
    EXPECT_EQ(t.segments()[0].text, "Ibu");
    EXPECT_EQ(t.segments()[1].text, "prof");
    EXPECT_EQ(t.segments()[1].color.rgba(), 0xFFC62828u);
    EXPECT_EQ(t.segments()[2].text, "en 200");
    AppColorfulText plain("Ibuprofen", "");
    // An empty query matches nothing: the whole text stays one segment in the normal colour, not
    // the highlight.
    ASSERT_EQ(plain.segments().size(), 1u);
    EXPECT_EQ(plain.segments()[0].color.rgba(), 0xFF2B4399u);
    // 200 characters cannot fit two lines of 120 pixels, so the limit of 2 cuts the text and the
    // last visible line ends in an ellipsis.
    AppColorfulText cut(QString("word ").repeated(40), "", QColor(), QColor(), {}, 2);
    cut.resize(120, 60);
    const auto lines = cut.visibleLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
}

TEST_F(ButtonsTest, CardAvatarLoadingAndNotFound) {
    AppCard untitled(new QLabel("body"));
    // Without a title the divider is not created at all, rather than hidden, so findChild()
    // returns null.
    EXPECT_FALSE(untitled.hasTitleRow());
    EXPECT_EQ(untitled.findChild<QWidget*>("cardDivider"), nullptr);
    AppCard titled(new QLabel("body"), "Title");
    EXPECT_NE(titled.findChild<QWidget*>("cardDivider"), nullptr);
    AppCircleAvatar avatar({.showBadge = true, .badgeSize = 18});
    EXPECT_EQ(avatar.badgeGlyphSize(), 14);
    // The default wording applies only when no text is given.
    EXPECT_EQ(AppLoading(EnumLoading::text).text(), "Please wait");
    EXPECT_EQ(AppLoading(EnumLoading::text, "Loading patients").text(), "Loading patients");
    AppLoading shimmer(EnumLoading::shimmer);
    const auto bars = shimmer.findChildren<AppShimmer*>();
    ASSERT_EQ(bars.size(), 3);
    // The widths are compared in the order findChildren() returns the bars, so reordering them in
    // the widget breaks these checks.
    EXPECT_EQ(bars[0]->width(), 200);
    EXPECT_EQ(bars[1]->width(), 150);
    EXPECT_EQ(bars[2]->width(), 250);
    AppNotfound empty;
    EXPECT_EQ(empty.title(), "No results found");
    EXPECT_TRUE(empty.findChild<AppSvg*>()->isValid());
}

} // namespace his
