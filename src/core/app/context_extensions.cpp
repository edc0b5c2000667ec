/*
 * Links tab actions to the active tab controller and the router's location. The TabShortcuts
 * functions work on text alone and hold no state; the others look up the controller or router on
 * each call, and do nothing or answer false when it is absent. To close a tab, the router's path
 * and query are joined, normalised and matched against the open tabs' paths.
 */
#include "core/app/context_extensions.h"

#include <QString>
#include <QUrl>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/tab_controller.h"

namespace his::TabShortcuts {

std::string locationText(std::string_view path, std::string_view query) {
    std::string out(path);
    if (!query.empty()) {
        out += '?';
        out += query;
    }
    return out;
}

// Brings differently encoded spellings together: "/a b" and "/a%20b" both become "/a%20b".
std::string normalizedLocation(std::string_view location) {
    const QUrl url(QString::fromUtf8(location.data(), static_cast<qsizetype>(location.size())));
    return url.toString(QUrl::FullyEncoded).toStdString();
}

// Only the tab paths are normalised here, so currentLocation must already have been through
// normalizedLocation or an equal address may not match.
std::optional<std::size_t> indexOfTabToRemove(const std::vector<std::string>& tabPaths,
                                              std::string_view currentLocation) {
    for (std::size_t i = 0; i < tabPaths.size(); ++i)
        if (normalizedLocation(tabPaths[i]) == currentLocation) return i;
    return std::nullopt;
}

bool isCurrentTab(std::string_view currentPath, std::string_view path) { return currentPath == path; }

} // namespace his::TabShortcuts

namespace his {

namespace {
const RouterState* contextRouterState() {
    auto* providers = AppProviders::current();
    return providers ? &providers->app().router().state() : nullptr;
}
} // namespace

void addTab(std::string title, std::string path, std::optional<Json> extra, std::optional<std::uint32_t> bgColor) {
    TabController* tabs = TabController::active();
    if (!tabs) return;
    TabModel tab;
    tab.title = std::move(title);
    tab.path = std::move(path);
    tab.extra = std::move(extra);
    tab.bgColor = bgColor;
    tabs->addTab(std::move(tab));
}

void removeTab() {
    TabController* tabs = TabController::active();
    const RouterState* state = contextRouterState();
    if (!tabs || !state) return;
    std::vector<std::string> paths;
    for (const TabModel& tab : tabs->tabs()) paths.push_back(tab.path);
    const std::string location = TabShortcuts::normalizedLocation(
        TabShortcuts::locationText(state->path.toStdString(), state->query.toStdString()));
    if (const auto index = TabShortcuts::indexOfTabToRemove(paths, location)) tabs->removeTab(int(*index));
}

// The comparison is on raw text, unlike removeTab, so two encodings of one path count as
// different.
bool isCurrentTab(std::string_view path) {
    const RouterState* state = contextRouterState();
    return state && TabShortcuts::isCurrentTab(state->path.toStdString(), path);
}

} // namespace his
