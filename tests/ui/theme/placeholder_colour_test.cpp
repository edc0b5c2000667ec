// The hints of line and text edits in the theme's hint colour, over the application stylesheet's
// half text colour, in both themes and across a switch; an edit's own hint colour stays.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "support/settle.h"
#include "ui/theme/placeholder_colour.h"
#include "ui/theme/theme.h"

namespace his {
namespace {

class PlaceholderColourTest : public ::testing::Test {
protected:
    void TearDown() override {
        theme::apply(*qApp, theme::lightTokens());
        qApp->setStyleSheet(QString());
    }
};

TEST_F(PlaceholderColourTest, EditsShowTheThemesHintColourAndAnOwnColourStays) {
    theme::apply(*qApp, EThemeMode::dark);
    QWidget window;
    auto* line = new QLineEdit(&window);
    line->setPlaceholderText(QStringLiteral("Search"));
    auto* notes = new QPlainTextEdit(&window);
    notes->setPlaceholderText(QStringLiteral("Notes"));
    auto* own = new QLineEdit(&window);
    theme::setPlaceholderColor(own, QColor(0x11, 0x22, 0x33));
    window.show();
    test::settle();
    const auto hint = [](QWidget* edit) { return edit->palette().color(QPalette::PlaceholderText); };
    EXPECT_EQ(hint(line), theme::darkTokens().inputHint);
    EXPECT_EQ(hint(notes), theme::darkTokens().inputHint);
    EXPECT_GE(theme::contrastRatio(hint(line), theme::darkTokens().inputFill), theme::kDataInkContrast);
    EXPECT_EQ(hint(own), QColor(0x11, 0x22, 0x33));

    theme::apply(*qApp, EThemeMode::light);
    test::settle();
    EXPECT_EQ(hint(line), theme::lightTokens().inputHint);
    EXPECT_EQ(hint(own), QColor(0x11, 0x22, 0x33));
    // An edit made after the switch too.
    QLineEdit later(&window);
    later.show();
    test::settle();
    EXPECT_EQ(hint(&later), theme::lightTokens().inputHint);
}

} // namespace
} // namespace his
