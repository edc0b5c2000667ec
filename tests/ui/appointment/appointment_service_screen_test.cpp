// The room-occupancy page under "/appointment/details" and "/appointment/services": ten day rows
// from the fixed clock's day, the 24 fixed rooms in each, and their looks.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>

#include "core/store/asset_root.h"
#include "support/app_fixture.h"
#include "support/picture_language.h"
#include "support/settle.h"
#include "ui/appointment/appointment_service_screen.h"
#include "ui/common/app_buttons.h"
#include "ui/theme/room_slot_palette.h"

namespace his {
namespace {

// Checks the page twice, along two routes. The first test stores a session, mounts a path through
// the fixture and finds the screen by searching the window, then walks each row and tile for date,
// text and colours. The second needs neither session nor path: it puts the screen straight into a
// window of its own and grabs it as an image. In both, the layout has to settle before positions
// or pixels are read.
class AppointmentServiceScreenTest : public test::AppFixture {
protected:
    AppointmentServiceScreen* shownScreen() {
        // Hidden instances in the window's tree are passed over. The null result lets a caller
        // assert that the page is up before using it.
        for (auto* screen : window_->findChildren<AppointmentServiceScreen*>())
            if (screen->isVisible()) return screen;
        return nullptr;
    }
};

TEST_F(AppointmentServiceScreenTest, TenDaysOfTheFixedRoomsFromToday) {
    namespace palette = theme::roomSlot;
    storeSession(nowSeconds() + 3600);
    mount("/appointment/details");
    test::settle();
    AppointmentServiceScreen* screen = shownScreen();
    ASSERT_NE(screen, nullptr);

    EXPECT_EQ(screen->headerDate()->text(), "05-р сарын 01, 2024");
    ASSERT_EQ(screen->headerButtons().size(), 3);
    for (AppIconButton* button : screen->headerButtons()) EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();

    ASSERT_EQ(screen->dayCount(), 10);
    const QStringList rooms{"201", "202", "203", "204", "205", "206"};
    for (int row = 0; row < 10; ++row) {
        // The row number is padded to two digits, so row 0 reads 2024.05.01 and row 9 reads
        // 2024.05.10. All ten days fall in May.
        EXPECT_EQ(screen->dayLabel(row)->text(), QStringLiteral("2024.05.%1").arg(row + 1, 2, 10, QLatin1Char('0')));
        const QList<RenderRoomSlot*> tiles = screen->tilesOf(row);
        ASSERT_EQ(tiles.size(), 24);
        for (int i = 0; i < tiles.size(); ++i) {
            RenderRoomSlot* tile = tiles[i];
            // The 24 tiles are four runs of the six names, so tile 9 gives 9 % 6 = 3, which is
            // room 204.
            const QString room = rooms[i % 6];
            EXPECT_EQ(tile->tile().label, room);
            EXPECT_EQ(tile->width(), 60);
            EXPECT_TRUE(tile->isVisible());
            const QString shown = tile->occupiedText() + tile->capacityText();
            if (room == u"206") {
                EXPECT_EQ(shown, "0/0");
                EXPECT_EQ(tile->background(), QColor::fromRgba(palette::unavailableFill));
                EXPECT_EQ(tile->occupiedColor(), QColor::fromRgba(palette::onFilled));
                EXPECT_EQ(tile->capacityColor(), QColor::fromRgba(palette::onFilled));
            } else if (room == u"204") {
                EXPECT_EQ(shown, "17/50");
                EXPECT_EQ(tile->background(), QColor::fromRgba(palette::selectedFill));
                EXPECT_EQ(tile->capacityColor(), QColor::fromRgba(palette::onFilled));
            } else {
                EXPECT_EQ(shown, "17/50");
                EXPECT_EQ(tile->background(), QColor::fromRgba(palette::freeFill));
                EXPECT_EQ(tile->occupiedColor(), QColor::fromRgba(palette::ink));
                EXPECT_EQ(tile->capacityColor(), QColor::fromRgba(palette::capacityText));
            }
        }
    }

    // 8 between the tiles.
    const QList<RenderRoomSlot*> first = screen->tilesOf(0);
    // QRect::right() is the last pixel inside the tile, hence the extra 1. A tile at x 0 with
    // width 60 ends at 59, and a neighbour at 68 gives 68 - 59 - 1 = 8.
    EXPECT_EQ(first[1]->x() - first[0]->geometry().right() - 1, 8);

    go("/appointment/services");
    ASSERT_NE(shownScreen(), nullptr);
    EXPECT_EQ(shownScreen()->dayCount(), 10);
}

TEST_F(AppointmentServiceScreenTest, APictureOfTheRooms) {
    test::usePictureTexts();
    QMainWindow window;
    auto* screen = new AppointmentServiceScreen(&window);
    // The window takes ownership of the screen, so it is destroyed with the local window.
    window.setCentralWidget(screen);
    window.resize(1400, 900);
    window.show();
    test::settle();
    const QImage picture = window.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // Without the variable the folder is empty and no file is written; the null check above still
    // runs.
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/room-occupancy.png")));
    }
}

} // namespace
} // namespace his
