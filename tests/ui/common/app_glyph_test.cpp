/*
 * Checks icon drawing by looking at the pixels. A glyph is painted from its code onto a
 * transparent square, and the pixels left there are counted and compared with the colour asked
 * for. The same count serves the full table, an unknown code and an icon from the cache, while the
 * glyph widget is judged from a grab of itself. The last test lays the whole table out on one
 * sheet. The widget fixture is the base because pixmaps and widgets need a running application.
 */
#include <set>

#include <QFont>
#include <QImage>
#include <QPainter>

#include "ui/common/app_glyph.h"
#include "support/widget_fixture.h"

namespace his {
namespace app_glyph_test {

// Pixels of the image that are not transparent, and whether all of them are of `color`.
std::pair<int, bool> inked(const QImage& image, const QColor& color) {
    int count = 0;
    bool onlyColor = true;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0) continue;
            ++count;
            // Just the fully opaque pixels are compared. The soft edges are stored premultiplied,
            // and turning them back rounds their channels a little.
            if (c.alpha() == 255 && (c.red() != color.red() || c.green() != color.green() || c.blue() != color.blue()))
                onlyColor = false;
        }
    return {count, onlyColor};
}

QImage painted(uint code, int size, const QColor& color) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so without the fill the count would include leftovers.
    image.fill(Qt::transparent);
    QPainter p(&image);
    Glyph::paint(p, QRectF(0, 0, size, size), code, color);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

class AppGlyphTest : public test::WidgetFixture {};

TEST_F(AppGlyphTest, EveryCodeOfTheTableDrawsItsPictureInTheColourAsked) {
    const QColor ink = QColor::fromRgb(200, 30, 60);
    std::set<uint> codes;
    for (const Glyph::Entry& entry : Glyph::table()) {
        SCOPED_TRACE(entry.name);
        EXPECT_TRUE(codes.insert(entry.code).second) << "listed twice";
        EXPECT_TRUE(Glyph::known(entry.code));
        const auto [count, onlyColor] = inked(painted(entry.code, 24, ink), ink);
        EXPECT_GT(count, 10) << entry.asset;
        EXPECT_TRUE(onlyColor) << entry.asset;
        // 16 logical pixels at a ratio of 2.0 make 32 real ones, and size() of a pixmap gives the
        // real ones.
        const QPixmap sharp = Glyph::pixmap(entry.code, 16, ink, 2.0);
        EXPECT_EQ(sharp.size(), QSize(32, 32));
        EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    }
}

TEST_F(AppGlyphTest, AnUnknownCodeDrawsNothingAndHasNoIcon) {
    // Must stay a code the table lacks; the first check fails if it is ever added.
    const uint unknown = 0xE000;
    EXPECT_FALSE(Glyph::known(unknown));
    EXPECT_TRUE(Glyph::assetOf(unknown).isEmpty());
    EXPECT_TRUE(Glyph::pixmap(unknown, 16, Qt::black).isNull());
    EXPECT_TRUE(Glyph::icon(unknown, 16, Qt::black).isNull());
    EXPECT_EQ(inked(painted(unknown, 24, Qt::black), Qt::black).first, 0);
}

TEST_F(AppGlyphTest, IconsAreCachedPerSizeAndColourAndFollowTheThemeRole) {
    const QIcon first = Glyph::icon(Glyph::search, 16, QColor(Qt::red));
    EXPECT_FALSE(first.isNull());
    // Equal cache keys mean the same shared icon, not merely one that looks alike.
    EXPECT_EQ(Glyph::icon(Glyph::search, 16, QColor(Qt::red)).cacheKey(), first.cacheKey());
    EXPECT_NE(Glyph::icon(Glyph::search, 16, QColor(Qt::blue)).cacheKey(), first.cacheKey());
    EXPECT_NE(Glyph::icon(Glyph::search, 20, QColor(Qt::red)).cacheKey(), first.cacheKey());
    // The role is a pointer to a member of the theme tokens. It must resolve to the current colour
    // and share the cache entry of that plain colour.
    const QIcon themed = Glyph::icon(Glyph::search, 16, &theme::Tokens::primary);
    EXPECT_EQ(themed.cacheKey(), Glyph::icon(Glyph::search, 16, theme::current().primary).cacheKey());
    const QImage shown = themed.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_GT(inked(shown, theme::current().primary).first, 0);
    EXPECT_TRUE(inked(shown, theme::current().primary).second);
}

TEST_F(AppGlyphTest, TheGlyphWidgetPaintsItsPicture) {
    auto* glyph = new AppGlyph(Glyph::patientSearch, 24, &theme::Tokens::primary, window());
    glyph->show();
    const QImage shot = glyph->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Exact matches are counted because a grab may also contain the widget's background.
    int primary = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y).rgb() == theme::current().primary.rgb()) ++primary;
    EXPECT_GT(primary, 10);
}

// Every icon of the table on one sheet, each with its name; with HIS_SNAPSHOT_DIR set it is saved
// there as "icons.png".
TEST_F(AppGlyphTest, APictureOfEveryIcon) {
    const auto& rows = Glyph::table();
    const int columns = 8, cell = 96, side = 32;
    // Rounds up, so a last line that is not full still gets its space: 9 icons give (9 + 8 - 1) /
    // 8 = 2 lines.
    const int lines = int(rows.size() + columns - 1) / columns;
    QImage sheet(columns * cell, lines * cell, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(theme::current().surface);
    QPainter p(&sheet);
    p.setPen(theme::current().onSurfaceText);
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QRect box(int(i % columns) * cell, int(i / columns) * cell, cell, cell);
        Glyph::paint(p, QRectF(box.center().x() - side / 2.0, box.top() + 16, side, side), rows[i].code,
                     theme::current().primary);
        p.drawText(box.adjusted(2, 0, -2, -8), Qt::AlignHCenter | Qt::AlignBottom, QString::fromLatin1(rows[i].name));
    }
    p.end();
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(sheet.save(folder + QStringLiteral("/icons.png")));
    }
}

} // namespace app_glyph_test
} // namespace his
