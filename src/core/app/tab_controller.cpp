/*
 * Keeps the ordered list of open tabs and the index of the current one, and drives the router
 * through the callbacks in TabEffects. Changes to the list are followed by a notification, and
 * mostly by a save to the preferences, from which restore() rebuilds the tabs. The callbacks and
 * the preferences pointer are optional and tested before use. Tabs are identified by their full
 * path, query included.
 */
#include "core/app/tab_controller.h"

#include <cstdio>
#include <stdexcept>

#include <QUrl>

#include "core/app/route_table.h"
#include "core/store/shared_pref.h"

namespace his {

std::string tabAddress(const std::string& address) {
    return QUrl(QString::fromStdString(address)).toString().toStdString();
}

// "/lab/visit?id=7" gives "/lab/visit"; without a question mark find returns npos and substr keeps
// the whole path.
std::string TabModel::shortPath() const { return path.substr(0, path.find('?')); }

std::string TabModel::titleKey() const {
    const QString key = routes::screenTitleKey(QString::fromStdString(shortPath()));
    return key.isEmpty() ? title : key.toStdString();
}

// A missing extra or start time is written as null, which fromJson reads back as absent. The
// background colour is not stored.
Json TabModel::toJson() const {
    Json j = Json::object();
    j["title"] = title;
    j["path"] = path;
    j["extra"] = extra.value_or(Json());
    j["startTime"] = startTime ? Json(startTime->toIsoString()) : Json();
    return j;
}

TabModel TabModel::fromJson(const Json& json) {
    if (!json.is_object()) throw std::runtime_error("TabModel: not an object");
    const auto title = json.find("title");
    const auto path = json.find("path");
    if (title == json.end() || !title->is_string() || path == json.end() || !path->is_string())
        throw std::runtime_error("TabModel: title and path are required");
    TabModel t;
    t.title = title->get<std::string>();
    t.path = path->get<std::string>();
    if (const auto e = json.find("extra"); e != json.end() && !e->is_null()) t.extra = *e;
    if (const auto s = json.find("startTime"); s != json.end() && s->is_string())
        t.startTime = DateTime::parseIsoToLocal(s->get<std::string>());
    return t;
}

// 3725 seconds give 1 hour, 62 - 60 = 2 minutes and 3725 - 3720 = 5 seconds, so "01:02:05".
// Negative input shows as zero, and hours grow past two digits instead of wrapping into days.
std::string formatElapsed(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds / 60 - 60 * hours;
    const std::int64_t secs = seconds - 60 * (seconds / 60);
    char buf[64];  // room for three numbers of any size
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(hours),
                  static_cast<long long>(minutes), static_cast<long long>(secs));
    return buf;
}

namespace {
TabController* gActiveTabController = nullptr;
} // namespace

TabController::TabController(TabEffects effects, SharedPref* prefs) : fx_(std::move(effects)), prefs_(prefs) {}

TabController::~TabController() {
    // Without this, active() would return a dangling pointer after the active controller is
    // destroyed.
    if (gActiveTabController == this) gActiveTabController = nullptr;
}

TabController* TabController::active() { return gActiveTabController; }

void TabController::makeActive() { gActiveTabController = this; }

const TabModel* TabController::currentTab() const {
    if (current_ < 0 || current_ >= int(tabs_.size())) return nullptr;
    return &tabs_[std::size_t(current_)];
}

void TabController::setCurrent(int index) {
    if (index == current_) return;
    current_ = index;
    saveCurrentTab();
}

void TabController::notifyChanged() {
    if (fx_.changed) fx_.changed();
}

// A path that is already open is selected again, not duplicated, and that tab keeps its old title
// and extra; the new extra still goes to the router.
void TabController::addTab(TabModel tab) {
    int found = -1;
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i].path == tab.path) {
            found = int(i);
            break;
        }
    const int branch = fx_.branchOf ? fx_.branchOf(tab.path) : -1;
    // Copied first because the tab is moved into the list below.
    const std::string path = tab.path;
    const auto extra = tab.extra;
    if (found < 0) {
        // A new tab goes right of the current one: with index 1 current among three tabs it lands
        // at index 2.
        int at = tabs_.empty() ? 0 : current_ + 1;
        if (at > int(tabs_.size())) at = int(tabs_.size());
        tabs_.insert(tabs_.begin() + at, std::move(tab));
        setCurrent(at);
    } else {
        setCurrent(found);
    }
    // goBranch cannot carry an extra, so a tab that has one goes through go even when its path
    // belongs to a branch.
    if (branch < 0 || extra) {
        if (fx_.go) fx_.go(path, extra);
    } else if (fx_.goBranch) {
        fx_.goBranch(branch, path, false);
    }
    saveTab();
    notifyChanged();
}

void TabController::navigate(int index) {
    if (index < 0 || index >= int(tabs_.size())) return;
    if (fx_.focus) fx_.focus();
    current_ = index;
    const TabModel& tab = tabs_[std::size_t(index)];
    if (fx_.selectedPath) fx_.selectedPath(tab.path);
    notifyChanged();
    saveCurrentTab();
    const int branch = fx_.branchOf ? fx_.branchOf(tab.path) : -1;
    if (branch < 0) {
        if (fx_.go) fx_.go(tab.path, tab.extra);
    } else if (fx_.goBranch) {
        fx_.goBranch(branch, tab.path, true);
    }
}

void TabController::removeTab(int a) {
    const int n = int(tabs_.size());
    if (a < 0 || a >= n) return;
    const int c = current_;
    // The current index is settled before the erase. Closing the current last tab of A, B, C
    // navigates to B; closing A while C is current lowers the index from 2 to 1, which is C again
    // after the erase.
    if (a == c && n > 1 && a > 0) navigate(a - 1);
    else if (a == c && n == 1) navigate(0);
    else if (a < c) setCurrent(c - 1);
    tabs_.erase(tabs_.begin() + a);
    // When the current first tab is closed, its right neighbour moves into index 0 and still has
    // to be shown.
    if (a == 0 && current_ == 0 && !tabs_.empty()) navigate(0);
    saveTab();
    notifyChanged();
}

namespace {
std::vector<TabController::CloseWarning>& closeWarnings() {
    static std::vector<TabController::CloseWarning> warnings;
    return warnings;
}
} // namespace

void TabController::addCloseWarning(CloseWarning warning) { closeWarnings().push_back(std::move(warning)); }

// Warnings are asked in the order they were added, and the first that returns text decides.
std::optional<std::string> TabController::closeWarning(const TabModel& tab) {
    for (const CloseWarning& warning : closeWarnings())
        if (auto text = warning(tab)) return text;
    return std::nullopt;
}

void TabController::clearTabs() {
    if (!tabs_.empty()) {
        TabModel keep = tabs_[std::size_t(current_ < int(tabs_.size()) ? current_ : 0)];
        tabs_.clear();
        tabs_.push_back(std::move(keep));
        setCurrent(0);
    }
    notifyChanged();
    saveTab();
}

// Only the first tab with a matching address is updated. The start time is not saved here; it
// reaches the preferences with the next saveTab().
void TabController::updateStartDate(const std::string& navigationPath, std::optional<DateTime> start,
                                    std::optional<std::uint32_t> color) {
    if (!start || tabs_.empty()) return;
    const std::string wanted = tabAddress(navigationPath);
    for (auto& tab : tabs_) {
        if (tabAddress(tab.path) != wanted) continue;
        tab.startTime = start;
        tab.bgColor = color;
        notifyChanged();
        return;
    }
}

void TabController::restore(const std::optional<TabModel>& fallback) {
    std::vector<TabModel> stored;
    if (prefs_) {
        try {
            for (const auto& e : prefs_->getNavigationTabs()) stored.push_back(TabModel::fromJson(e));
        } catch (const std::exception&) {
            // One unreadable entry discards the whole stored list, so the fallback applies.
            stored.clear();
        }
    }
    if (!stored.empty()) tabs_ = std::move(stored);
    else if (fallback) tabs_ = {*fallback};
    notifyChanged();

    const std::optional<int> index = prefs_ ? prefs_->getNavigationCurrentTab() : std::nullopt;
    // A stored -1 restores the tabs without opening one, whereas a missing index counts as 0.
    if (index == -1) return;
    const int want = index.value_or(0);
    if (want >= 0 && want < int(tabs_.size())) navigate(want);
}

void TabController::saveTab() {
    if (!prefs_) return;
    Json list = Json::array();
    for (const auto& tab : tabs_) list.push_back(tab.toJson());
    prefs_->setNavigationTabs(list);
}

void TabController::saveCurrentTab() {
    if (prefs_) prefs_->setNavigationCurrentTab(current_);
}

// Clears memory only: the stored tabs stay, and neither the router nor the listeners are told.
void TabController::reset() {
    tabs_.clear();
    current_ = 0;
}

} // namespace his
