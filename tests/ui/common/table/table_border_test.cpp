// The ruled edges of table parts: only the chosen edges, in the theme's border colour.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "support/widget_fixture.h"
#include "ui/common/table/table_border.h"
#include "ui/theme/theme.h"

namespace his {

class TableBorderTest : public test::WidgetFixture {};

TEST_F(TableBorderTest, OnlyTheChosenEdgesAreDrawn) {
    const TableBorder border = buildBorder({.bottom = true, .left = true});
    EXPECT_EQ(border.color, theme::current().border);
    EXPECT_EQ(border.width, 1);
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        border.paint(painter, image.rect());
    }
    const QRgb drawn = theme::current().border.rgba();
    EXPECT_EQ(image.pixel(0, 5), drawn);    // left
    EXPECT_EQ(image.pixel(10, 9), drawn);   // bottom
    EXPECT_EQ(image.pixel(19, 5), 0u);      // right
    EXPECT_EQ(image.pixel(10, 0), 0u);      // top
    EXPECT_EQ(image.pixel(10, 5), 0u);      // inside

    const QColor given = theme::current().danger;
    EXPECT_EQ(buildBorder({}, given).color, given);
}

} // namespace his
