/*
 * Holds the sidebar's menu, selection and colour, and turns taps into route changes and tabs.
 * Construction sets the colour and starts the menu request, whose answer arrives later and is
 * announced through changed(). A tap goes through chooseEntry or chooseGroupEntry, which first
 * update the selection and then open the tab.
 */
#include "core/app/side_bar_provider.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <stdexcept>

#include "core/app/brand_colors.h"
#include "core/app/context_extensions.h"
#include "core/app/tab_controller.h"
#include "core/store/injector.h"
#include "core/directory/practitioner_repo.h"
#include "core/store/env.h"
#include "core/app/url_opener.h"
#include "core/base/workstation_keys.h"
#include "core/store/shared_pref.h"

namespace his {

// Parses recursively, so one sub-entry without a text title or path makes the whole entry fail. A
// subMenu that is absent or not an array simply means no sub-entries.
SideBarMenuModel SideBarMenuModel::fromJson(const Json& json) {
    const auto title = json.is_object() ? json.find("title") : json.end();
    const auto path = json.is_object() ? json.find("path") : json.end();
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

namespace {

SideBarMenuModel sideBarQueueEntry(const char* title, const char* path) {
    SideBarMenuModel entry;
    entry.title = title;
    entry.path = path;
    return entry;
}

} // namespace

SideBarProvider::SideBarProvider(QObject* parent) : QObject(parent) {
    getSideBarColor();
    // Not awaited: the task guards itself against outliving the holder.
    (void)getMenu();
}

SideBarProvider::~SideBarProvider() = default;

QCoro::Task<void> SideBarProvider::getMenu() {
    // Taken before the await: a later getMenu() call makes this ticket stale, so a slow older
    // answer cannot overwrite a newer one.
    const LoadSlot::Ticket ticket = menuSlot_.begin();
    menu_.clear();
    std::vector<SideBarMenuModel> items;
    try {
        items = co_await PractitionerRepoImpl::instance().getMenu();
    } catch (const std::exception&) {
        items.clear();
    }
    // The ticket has to be tested before any member is touched, since the provider may be gone by
    // now. A failed request and an empty menu end alike: the menu stays empty and gets no queue
    // entries.
    if (!ticket || items.empty()) co_return;
    items.push_back(sideBarQueueEntry("Queue", kReceptionQueuePath));
    items.push_back(sideBarQueueEntry("Ot_queue", kOtQueuePath));
    menu_ = std::move(items);
    emit changed();
}

void SideBarProvider::getSideBarColor() {
    // A configured brand colour takes precedence over the user's stored one. Even when its text
    // cannot be parsed, the stored colour is not consulted and the current colour stays.
    if (const auto brand = envBrandColorText()) {
        if (const auto colour = parseBrandColor(*brand)) {
            color_ = *colour;
            emit changed();
        }
        return;
    }
    if (!Injector::instance().hasSharedPref()) return;
    const auto config = sharedPref().getUserLocalConfig();
    if (!config) return;
    const std::optional<std::uint32_t> color = workstation::stored(*config, workstation::sidebarColor);
    if (!color) return;
    color_ = *color;
    emit changed();
}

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

// The index counts top-level entries only; one out of range is ignored without a signal.
void SideBarProvider::setExpand(int index, bool expanded) {
    if (index < 0 || index >= int(menu_.size())) return;
    menu_[std::size_t(index)].expanded = expanded;
    emit changed();
}

void SideBarProvider::toggleSideBar() {
    open_ = !open_;
    emit changed();
}

QCoro::Task<void> SideBarProvider::openReceptionQueueTab(QString path) {
    std::string base;
    try {
        base = Env::value("BASE_URL");
    } catch (const EnvNotInitializedError&) {
        co_return;
    }
    const QUrl url(QString::fromStdString(base) + QStringLiteral("/#") + path);
    UrlOpener& opener = urlOpener();
    if (opener.canOpen(url)) opener.open(url);
    co_return;
}

void SideBarProvider::chooseEntry(const SideBarMenuModel& entry) {
    const SideBarMenuModel chosen = entry;  // the entry may live in the menu that goTo's listeners rebuild
    goTo(chosen);
    // The path is compared, not the title, so a server entry with one of these paths opens the
    // browser too.
    if (chosen.path == kReceptionQueuePath || chosen.path == kOtQueuePath)
        (void)openReceptionQueueTab(QString::fromStdString(chosen.path));
    addTab(chosen.title, chosen.path);
}

// Unlike chooseEntry, this does not open the browser, even for a queue path.
void SideBarProvider::chooseGroupEntry(const SideBarMenuModel& entry) {
    const SideBarMenuModel chosen = entry;
    goTo(chosen);
    addTab(chosen.title, chosen.path);
}

} // namespace his

#include "moc_side_bar_provider.cpp"
