// The record's Clear/Save row, which runs nothing until pressed, and the line between vital-sign
// boxes.
#include <QTest>

#include "ui/common/app_buttons.h"
#include "ui/emr/footer_buttons_emr.h"
#include "ui/emr/vital_box.h"
#include "ui/theme/theme.h"
#include "support/widget_fixture.h"

namespace his {
namespace {

// The window and everything placed in it come from WidgetFixture; the tests add their widgets with
// window() as parent.
class RecordFooterAndVitalsTest : public test::WidgetFixture {};

TEST_F(RecordFooterAndVitalsTest, TheFooterRunsNothingUntilAButtonIsPressed) {
    // The pause is one setting shared by all solid buttons, so it is put back to 1000 at the end.
    // The checks here are EXPECTs, which do not return, so that last line is reached even when one
    // fails.
    AppSolidButton::setPauseMs(0);
    int saves = 0, clears = 0;
    auto* footer = new FooterButtonsEMR([&] { ++saves; }, [&] { ++clears; }, window());
    footer->resize(400, 60);
    footer->show();
    test::settle();
    // Both counters only grow, so a sum of 0 means neither action ran.
    EXPECT_EQ(saves + clears, 0);
    EXPECT_EQ(footer->saveButton()->text(), "Save");
    EXPECT_EQ(footer->clearButton()->text(), "Clear");
    EXPECT_LT(footer->clearButton()->x(), footer->saveButton()->x());
    QTest::mouseClick(footer->clearButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(saves, 0);
    QTest::mouseClick(footer->saveButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(clears, 1);
    // Without actions the buttons do nothing.
    FooterButtonsEMR bare({}, {}, window());
    // There is no counter to read here: the presses pass if empty actions cause neither a crash
    // nor an exception.
    QTest::mouseClick(bare.saveButton(), Qt::LeftButton);
    QTest::mouseClick(bare.clearButton(), Qt::LeftButton);
    test::settle();
    AppSolidButton::setPauseMs(1000);
}

TEST_F(RecordFooterAndVitalsTest, TheLineBetweenVitalBoxesKeepsItsSize) {
    VitalSplitter splitter(window());
    EXPECT_EQ(splitter.size(), QSize(1, 45));
    // Compared with the current theme, so a changed colour value does not break the test.
    EXPECT_EQ(splitter.palette().color(QPalette::Window), theme::current().vitalSplitter);
}

} // namespace
} // namespace his
