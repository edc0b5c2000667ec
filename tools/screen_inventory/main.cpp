// Prints every route's screen and the area that builds it, one tab-separated line each:
// route, screen, area folder under src/ui ("-" while no area registers the screen, which then
// opens the shared pending page). A registered screen no route opens has "-" for its route.
// scripts/area-table reads it for the README's table of areas.

#include <cstdio>

#include <QString>

#include "ui/screens.h"

int main() {
    for (const his::ScreenInventoryRow& row : his::screenInventory()) {
        const QString line = (row.path.isEmpty() ? QStringLiteral("-") : row.path) + u'\t' + row.screen.toString() +
                             u'\t' + (row.area.isEmpty() ? QStringLiteral("-") : row.area) + u'\n';
        std::fputs(line.toUtf8().constData(), stdout);
    }
    return 0;
}
