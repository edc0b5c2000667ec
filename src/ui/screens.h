#pragma once

#include <vector>

#include <QString>

#include "core/app/screen_names.h"

namespace his {

class ScreenRegistry;

// Registers the screens of the frame and of every area with the screen registry, each area
// through its own <area>_screens.cpp (once per process; later calls do nothing).
void registerScreens();
// Registers (again) every area's screens into the registry.
void registerScreensInto(ScreenRegistry& screens);

// An area that builds screens: its folder under src/ui and the function that registers them.
struct AreaScreens {
    const char* folder;
    void (*registerInto)(ScreenRegistry& screens);
};
// The areas that build screens, one line each.
const std::vector<AreaScreens>& areaScreens();

// A screen of the route table or of an area: the route that opens it (empty for a registered
// screen no route opens) and the folder of the area that registers it (empty while none does,
// and the route opens the shared pending page).
struct ScreenInventoryRow {
    QString path;
    ScreenName screen;
    QString area;
};
// Every route that opens a screen, in the route table's order, then the registered screens no
// route opens.
std::vector<ScreenInventoryRow> screenInventory();

} // namespace his
