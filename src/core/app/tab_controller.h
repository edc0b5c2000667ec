#pragma once

// The open tabs of the frame and their algorithms, free of widgets: the strip and the router are
// reached through TabEffects, the stored list and index through the preferences store.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/base/date_time.h"

namespace his {

class SharedPref;

struct TabModel {
    std::string title;
    std::string path;  // query included; identifies the tab
    std::optional<Json> extra;
    std::optional<std::uint32_t> bgColor;  // ARGB; not stored
    std::optional<DateTime> startTime;

    // The path before the first "?".
    std::string shortPath() const;
    // What the chip shows, translated: the title key of the tab's screen (routes::screenTitleKey),
    // else the title the tab was opened with.
    std::string titleKey() const;
    Json toJson() const;
    // Throws std::runtime_error without a "title" and "path" text.
    static TabModel fromJson(const Json& json);
};

// A tab's address in the form tabs are compared by (QUrl's normalised text), so an address
// written with other escapes still finds its tab.
std::string tabAddress(const std::string& address);

// "HH:MM:SS" of an elapsed duration; hours are not wrapped at 24, negative counts as zero.
std::string formatElapsed(std::int64_t seconds);

struct TabEffects {
    // The shell branch of a path, -1 for none.
    std::function<int(const std::string& path)> branchOf;
    // The router goes to the path with the extra value.
    std::function<void(const std::string& path, const std::optional<Json>& extra)> go;
    // The shell switches to the branch of the tab's path: at that path, or for a tab just opened
    // at the location the branch showed last when that lies on the path.
    std::function<void(int branch, const std::string& path, bool initialLocation)> goBranch;
    // The sidebar is told the selected path.
    std::function<void(const std::string& path)> selectedPath;
    // The keyboard focus goes to the tab navigation.
    std::function<void()> focus;
    // The list, the current index or a tab changed: rebuild the strip.
    std::function<void()> changed;
};

class TabController {
public:
    explicit TabController(TabEffects effects = {}, SharedPref* prefs = nullptr);
    ~TabController();

    // The tabs of the frame on screen, reached by every other part; null while no frame is shown.
    static TabController* active();
    void makeActive();

    const std::vector<TabModel>& tabs() const { return tabs_; }
    int currentIndex() const { return current_; }
    const TabModel* currentTab() const;

    void addTab(TabModel tab);
    void removeTab(int index);

    // What closing a tab would leave under way, as a translation key of the warning to confirm,
    // or nothing. Each area that keeps work going past its screen adds one.
    using CloseWarning = std::function<std::optional<std::string>(const TabModel& tab)>;
    static void addCloseWarning(CloseWarning warning);
    // The first warning of the tab, or nothing.
    static std::optional<std::string> closeWarning(const TabModel& tab);
    void clearTabs();
    void updateStartDate(const std::string& navigationPath, std::optional<DateTime> start,
                         std::optional<std::uint32_t> color);
    // Selects the tab and shows its screen.
    void navigate(int index);

    // Restores the stored list (the fallback tab when it is empty), then the stored index.
    void restore(const std::optional<TabModel>& fallback);
    void saveTab();
    void saveCurrentTab();
    // Empties the list in memory (the frame went away); the stored values stay.
    void reset();

private:
    // Sets the current index and stores it when it changed.
    void setCurrent(int index);
    void notifyChanged();

    TabEffects fx_;
    SharedPref* prefs_;
    std::vector<TabModel> tabs_;
    int current_ = 0;
};

} // namespace his
