#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QString>
#include <nlohmann/json.hpp>

#include "core/app/route_table.h"
#include "core/app/screen_names.h"
#include "support/source_tree.h"
#include "ui/frame/screen_registry.h"
#include "ui/screens.h"

namespace his {
namespace screens_test {

struct PendingRoute {
    QString path;
    ScreenName screen;
    bool operator==(const PendingRoute&) const = default;
};

std::vector<PendingRoute> pendingRoutes() {
    std::vector<PendingRoute> out;
    for (const ScreenInventoryRow& row : screenInventory())
        if (!row.path.isEmpty() && row.area.isEmpty()) out.push_back({row.path, row.screen});
    return out;
}

std::string describe(const std::vector<PendingRoute>& routes) {
    std::string out;
    for (const PendingRoute& route : routes)
        out += "  " + route.path.toStdString() + " " + route.screen.toString().toStdString() + "\n";
    return out;
}

// Every route whose screen no area registers: it opens the shared pending page. A screen that
// gets built leaves this list (and the README's table, scripts/area-table --write, follows).
TEST(ScreensTest, TheRoutesWithoutARegisteredScreenAreTheKnownPendingPages) {
    const std::vector<PendingRoute> expected = {};
    const std::vector<PendingRoute> pending = pendingRoutes();
    EXPECT_EQ(pending.size(), expected.size());
    EXPECT_TRUE(pending == expected) << "the routes that open the pending page:\n" << describe(pending);
}

// A registered screen that no route opens could never be shown.
TEST(ScreensTest, EveryRegisteredScreenIsOpenedByARoute) {
    for (const ScreenInventoryRow& row : screenInventory())
        EXPECT_FALSE(row.path.isEmpty()) << row.screen.toString().toStdString() << " of ui/" << row.area.toStdString();
}

// A screen registered by two areas would be built by whichever registered last.
TEST(ScreensTest, EachScreenIsRegisteredByOneArea) {
    std::map<QString, std::vector<std::string>> areasOf;
    for (const AreaScreens& area : areaScreens()) {
        ScreenRegistry screens;
        area.registerInto(screens);
        EXPECT_FALSE(screens.names().empty()) << area.folder;
        for (ScreenName screen : screens.names()) areasOf[screen.toString()].push_back(area.folder);
    }
    for (const auto& [screen, areas] : areasOf) EXPECT_EQ(areas.size(), 1u) << screen.toStdString();
}

// The sample hospital's menus (assets/demo/session.json) open routes of the route table: an entry
// with a sub-menu is a group, every other one names a route.
TEST(ScreensTest, TheSampleMenusOpenRoutesOfTheRouteTable) {
    std::set<std::string> paths;
    for (const routes::RouteScreen& route : routes::routeScreens()) paths.insert(route.path.toStdString());
    std::ifstream file(test::sourceTreePath("assets/demo/session.json"));
    const nlohmann::json session = nlohmann::json::parse(file);
    std::size_t entries = 0;
    const auto walk = [&](const auto& self, const nlohmann::json& items, const std::string& menu) -> void {
        for (const nlohmann::json& entry : items) {
            if (entry.contains("subMenu")) {
                self(self, entry["subMenu"], menu);
                continue;
            }
            ++entries;
            EXPECT_TRUE(paths.count(entry["path"].get<std::string>())) << menu << ": " << entry.dump();
        }
    };
    for (const auto& [menu, items] : session["menus"].items()) walk(walk, items["item"], menu);
    EXPECT_GT(entries, 20u);
}

} // namespace screens_test
} // namespace his
