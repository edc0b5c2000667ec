#pragma once

// The route table: the shell branches in their fixed order, the tab paths with a refresh button
// and the menu icons by menu title.

#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "core/app/router.h"
#include "core/app/screen_names.h"

namespace his {

class AppProvider;

namespace routes {

// The 123 shell branches, built once on first use.
const std::vector<ShellBranch>& sideBarBranches();
// The tab paths whose tab shows a refresh button, in their order.
const QStringList& availableRefresh();
bool hasRefresh(const QString& shortPath);
// Menu title key (or "parent+child") -> icon asset path under "assets/svg/".
const QHash<QString, QString>& sideBarMenuIcons();
// The icon of a menu entry: a top-level one by its own title, a sub-menu entry by
// parent + "+" + title; empty when there is none.
QString menuIcon(const QString& title, const QString& parentTitle = {});

// The title key of the tab of a screen that stands for itself, by the path of its route (query
// left out): the key of the menu entry that opens it, or a key of its own where that entry's
// ("Dashboard" in a group) or the first tab's title would name another screen. Empty for any
// other path, whose tab keeps the title it was opened with (a record's own tab).
QString screenTitleKey(const QString& shortPath);
// Path → title key of every screen that has one.
const QHash<QString, QString>& screenTitleKeys();

// Whether a route outside the shell opens inside the signed-in frame: every one but the sign-in
// pages and the splash, which replace the frame.
bool opensInFrame(const QString& path);

// The full route tree of the application: the shell, then the routes outside it.
RouteConfig appRoutes(const AppProvider& app);

// A route's full pattern and the screen it opens.
struct RouteScreen {
    QString path;
    ScreenName screen;
};
// Every route of the tree that opens a screen, in the tree's order, the splash as it opens when
// signed out.
std::vector<RouteScreen> routeScreens();

} // namespace routes
} // namespace his
