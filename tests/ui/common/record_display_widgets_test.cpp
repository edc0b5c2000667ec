// The small display widgets: the percentage gauge's check and pointer colour around 100, a label
// block without a value and one short of room, and the vertical line's size.
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVariantAnimation>

#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/elided_label.h"
#include "ui/common/profile/info_header.h"
#include "ui/common/slip_percent.h"
#include "ui/theme/theme.h"
#include "support/widget_fixture.h"

namespace his {
namespace {

class RecordDisplayWidgetsTest : public test::WidgetFixture {};

TEST_F(RecordDisplayWidgetsTest, TheGaugeShowsTheGreenCheckOnlyAtExactlyAHundred) {
    struct Case {
        double percent;
        bool complete;
    };
    for (const Case& c : {Case{99.9, false}, Case{100, true}, Case{0, false}, Case{140, true}}) {
        auto* gauge = new SlipPercent(c.percent, window());
        gauge->resize(60, 60);
        gauge->show();
        test::settle();
        EXPECT_EQ(gauge->isComplete(), c.complete) << c.percent;
        EXPECT_EQ(gauge->check()->isVisible(), c.complete) << c.percent;
        EXPECT_EQ(gauge->pointerColor(), c.complete ? theme::current().gaugeDone : theme::current().gaugePointer)
            << c.percent;
        // Without motion under tests the pointer stands at once where it ends.
        EXPECT_DOUBLE_EQ(gauge->shownPercent(), std::min(c.percent, 100.0)) << c.percent;
        EXPECT_EQ(gauge->growth()->duration(), SlipPercent::kGrowMs);
        delete gauge;
    }
    // Painted at 100, the pointer is green where the ring starts (the top).
    SlipPercent done(100, window());
    done.resize(60, 60);
    done.show();
    test::settle();
    const QImage picture = done.grab().toImage();
    const QColor top = picture.pixelColor(30, 4);
    EXPECT_LT(std::abs(top.hue() - theme::current().gaugeDone.hue()), 10) << top.name().toStdString();
}

TEST_F(RecordDisplayWidgetsTest, ALabelBlockWithoutAValueStillShowsItsLabel) {
    theme::apply(*qApp, theme::lightTokens());  // its colours are the application stylesheet's
    InfoHeader header(QStringLiteral("Phone"), QString(), false, window());
    header.show();
    test::settle();
    EXPECT_TRUE(header.labelWidget()->isVisible());
    EXPECT_EQ(header.labelText(), "Phone");
    EXPECT_EQ(header.valueText(), "");
    EXPECT_TRUE(header.valueWidget()->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Faded and light unless highlighted.
    header.labelWidget()->ensurePolished();
    EXPECT_EQ(header.labelWidget()->palette().color(QPalette::WindowText).alpha(), InfoHeader::kFadedAlpha);
    EXPECT_EQ(header.labelWidget()->font().weight(), QFont::Light);
    InfoHeader highlighted(QStringLiteral("Phone"), QStringLiteral("99"), true, window());
    highlighted.show();
    highlighted.labelWidget()->ensurePolished();
    highlighted.valueWidget()->ensurePolished();
    EXPECT_EQ(highlighted.labelWidget()->palette().color(QPalette::WindowText).alpha(), 255);
    EXPECT_EQ(highlighted.labelWidget()->font().weight(), QFont::DemiBold);
    EXPECT_EQ(highlighted.valueWidget()->font().pointSizeF(), InfoHeader::kTextSize);
    EXPECT_EQ(highlighted.valueWidget()->palette().color(QPalette::WindowText), theme::current().brandText);
}

// Short of room a block gives way down to a few letters, cut with an ellipsis, its whole texts
// in the tooltips; with room it shows them whole.
TEST_F(RecordDisplayWidgetsTest, ALabelBlockShortOfRoomElidesWithItsWholeTextsInTheTooltips) {
    const QString value = QStringLiteral("69 Age 9 Months 13 Days");
    InfoHeader header(QStringLiteral("Contact"), value, false, window());
    ElidedLabel* shown = header.valueWidget();
    // The hint holds the whole text, rounded up: at that width nothing is cut.
    EXPECT_GE(shown->sizeHint().width(), shown->fontMetrics().horizontalAdvance(value));
    EXPECT_LE(shown->sizeHint().width(), shown->fontMetrics().horizontalAdvance(value) + 1);
    header.resize(header.sizeHint());
    header.show();
    test::settle();
    EXPECT_EQ(shown->text(), value);
    EXPECT_LT(header.minimumSizeHint().width(), shown->sizeHint().width() / 3);
    header.resize(header.minimumSizeHint().width(), header.sizeHint().height());
    header.show();
    test::settle();
    EXPECT_TRUE(shown->text().endsWith(QChar(0x2026))) << shown->text().toStdString();
    EXPECT_EQ(shown->toolTip(), value);
    EXPECT_EQ(header.valueText(), value);
    header.setValue(QStringLiteral("P-1"));
    EXPECT_EQ(header.valueText(), "P-1");
    header.resize(header.sizeHint());
    test::settle();
    EXPECT_EQ(shown->text(), "P-1");
}

TEST_F(RecordDisplayWidgetsTest, TheVerticalLineKeepsItsGapAndSize) {
    AppVerticalDivider divider(6, window());
    divider.resize(1, 40);
    EXPECT_EQ(divider.width(), 1);
    EXPECT_EQ(divider.gap(), 6);
    const QImage picture = divider.grab().toImage();
    EXPECT_NE(picture.pixelColor(0, 3), theme::current().divider);
    EXPECT_EQ(picture.pixelColor(0, 20), theme::current().divider);
    EXPECT_NE(picture.pixelColor(0, 36), theme::current().divider);
}

} // namespace
} // namespace his
