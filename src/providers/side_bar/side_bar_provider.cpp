/*
 * Parses menu JSON into a tree of entries and keeps the sidebar's selected path, open flag and
 * expanded entries. Each change of that state is followed by the changed signal, from which views
 * refresh. Selecting an entry here only records its path; it does not drive the router.
 */
#include "providers/side_bar/side_bar_provider.h"

#include <stdexcept>

namespace his {

SideBarMenuModel SideBarMenuModel::fromJson(const Json& json) {
    const auto title = json.is_object() ? json.find("title") : json.end();
    const auto path = json.is_object() ? json.find("path") : json.end();
    // Anything but an object yields end() for both lookups and so throws here too. Because
    // children are parsed by the same function, one bad child at any depth aborts the whole entry.
    if (title == json.end() || !title->is_string() || path == json.end() || !path->is_string())
        throw std::runtime_error("SideBarMenuModel: title and path are required");
    SideBarMenuModel entry;
    entry.title = title->get<std::string>();
    entry.path = path->get<std::string>();
    if (const auto sub = json.find("subMenu"); sub != json.end() && sub->is_array())
        for (const Json& child : *sub) entry.subMenu.push_back(fromJson(child));
    return entry;
}

TabModel SideBarMenuModel::toTabModel() const {
    TabModel tab;
    tab.title = title;
    tab.path = path;
    return tab;
}

SideBarProvider::SideBarProvider(QObject* parent) : QObject(parent) {}

SideBarProvider::~SideBarProvider() = default;

QCoro::Task<void> SideBarProvider::getMenu() { co_return; }

void SideBarProvider::getSideBarColor() {}

// Lists a parent before its children: A with children B and C, followed by D, gives A, B, C, D.
QStringList SideBarProvider::getAllRoutes(const std::vector<SideBarMenuModel>& entries) {
    QStringList out;
    for (const auto& entry : entries) {
        out << QString::fromStdString(entry.path);
        out << getAllRoutes(entry.subMenu);
    }
    return out;
}

void SideBarProvider::goTo(const SideBarMenuModel& entry) { onChangeRoute(QString::fromStdString(entry.path)); }

void SideBarProvider::onChangeRoute(const QString& path) {
    selectedPath_ = path;
    emit changed();
}

void SideBarProvider::setExpand(int index, bool expanded) {
    // The index counts top-level entries only; one out of range is ignored without a signal.
    if (index < 0 || index >= int(menu_.size())) return;
    menu_[std::size_t(index)].expanded = expanded;
    emit changed();
}

void SideBarProvider::toggleSideBar() {
    open_ = !open_;
    emit changed();
}

QCoro::Task<void> SideBarProvider::openReceptionQueueTab(QString) { co_return; }

} // namespace his
