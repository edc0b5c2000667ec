// Every picture and text the sidebar can show is among the assets.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "core/app/route_table.h"
#include "core/store/asset_root.h"
#include "ui/common/tinted_svg.h"
#include "ui/frame/side_bar.h"

using namespace his;

namespace {

// Draws the asset in white at 20 by 20 with a pixel ratio of 2.0, so a good picture is 40 pixels
// wide; a null image or another width counts as no ink. One pixel with alpha above 128 is enough,
// so a picture that comes out transparent fails.
bool sideBarAssetHasInk(const QString& asset) {
    const QImage image = tintedSvgPixmap(asset, QSize(20, 20), Qt::white, 2.0).toImage();
    if (image.isNull() || image.width() != 40) return false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) return true;
    return false;
}

TEST(SideBarAssetsTest, EveryMenuIconAndTheLogoLoad) {
    // A set, so an icon shared by several menu entries is checked once and the minimum of 80 below
    // counts distinct pictures.
    QSet<QString> assets{QString::fromLatin1(SideBarLogo::kDefaultAsset),
                         QStringLiteral("assets/svg/appointments/calendar-appointment.svg")};
    for (const QString& icon : routes::sideBarMenuIcons()) assets.insert(icon);
    EXPECT_GE(assets.size(), 80);
    for (const QString& asset : assets) {
        EXPECT_TRUE(svgAssetLoads(asset)) << asset.toStdString();
        EXPECT_TRUE(sideBarAssetHasInk(asset)) << asset.toStdString();
    }
    // The counter-check: a name with no file must fail to load and give a null pixmap.
    EXPECT_FALSE(svgAssetLoads(QStringLiteral("assets/svg/no-such-icon.svg")));
    EXPECT_TRUE(tintedSvgPixmap(QStringLiteral("assets/svg/no-such-icon.svg"), QSize(20, 20), Qt::white).isNull());
}

TEST(SideBarAssetsTest, EveryMenuTitleIsTranslatedInBothLanguages) {
    QSet<QString> keys{QStringLiteral("Queue"), QStringLiteral("Ot_queue")};
    // A key of the icon map may join titles with a plus sign: "A+B" adds "A" and "B", each looked
    // up by itself.
    for (auto it = routes::sideBarMenuIcons().cbegin(); it != routes::sideBarMenuIcons().cend(); ++it)
        for (const QString& part : it.key().split(u'+')) keys.insert(part);
    for (const char* file : {"assets/translations/en-US.json", "assets/translations/mn-MN.json"}) {
        QFile f(assetPath(QString::fromLatin1(file)));
        // A file that doesn't open ends the whole test here, before its empty table could fail
        // every key.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        const QJsonObject table = QJsonDocument::fromJson(f.readAll()).object();
        for (const QString& key : keys) {
            EXPECT_TRUE(table.value(key).isString()) << file << " " << key.toStdString();
            EXPECT_FALSE(table.value(key).toString().isEmpty()) << file << " " << key.toStdString();
        }
    }
}

} // namespace
