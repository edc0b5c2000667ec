#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/directory/side_bar_menu_model.h"
#include "core/net/load_slot.h"
#include "core/store/app_enums.h"

namespace his {

class DelayTimer;
class AppProvider;
struct RouteConfig;

enum class QuickActionId {
    fullRegistration, preventive, dayService, physioTherapy, switchTheme, changeLanguage, logOut, clearCache
};

// One entry of the palette: its title key, what it does and the meaning of its icon ("" none).
struct QuickAction {
    std::string titleKey;
    QuickActionId id;
    std::string icon;
};

struct ActionGroup {
    std::string titleKey;
    std::vector<QuickAction> actions;
};

// One record found by the general search.
struct GeneralHit {
    std::string id;
    std::string name;
    std::string modelType;
};

struct HitGroup {
    std::string modelType;
    std::vector<GeneralHit> hits;
};

// A screen the "/" search finds: its route's path and the title key its tab takes (empty: the
// tab is titled with the path).
struct ScreenLocation {
    std::string titleKey;
    std::string path;
    bool operator==(const ScreenLocation&) const = default;
};

// What the palette's actions need of the dialog.
class QuickActionView {
public:
    virtual ~QuickActionView() = default;
    virtual void closePalette() = 0;
    // The "Clear" question; nothing when it closed without an answer.
    virtual QCoro::Task<std::optional<bool>> confirmClearAll() = 0;
};

// The command palette's state, made afresh for every opening: plain text filters the quick
// actions by their title keys, "/" searches the screens it is given by path and title, "@"
// searches the server's general index 500 ms after the last change. A search still waiting or
// running is dropped as soon as the text changes, so only the hits of the text on view are shown.
class QuickActionDialogProvider : public QObject {
    Q_OBJECT
public:
    // The hits of one search, or nothing when it failed.
    using GeneralSearch = std::function<QCoro::Task<std::optional<std::vector<GeneralHit>>>(BaseFilter)>;
    static constexpr int kSearchDelayMs = 500;

    // systemDark: the operating system shows a dark appearance (it fixes the theme action's title).
    // screens: what "/" searches (screenLocations).
    QuickActionDialogProvider(AppProvider* app, QuickActionView* view, GeneralSearch search,
                              bool systemDark, std::vector<ScreenLocation> screens = {}, QObject* parent = nullptr);
    ~QuickActionDialogProvider() override;

    const QString& searchText() const { return text_; }
    SearchType mode() const { return mode_; }
    const std::vector<ActionGroup>& actionGroups() const { return groups_; }
    const std::vector<ActionGroup>& shownGroups() const { return shown_; }
    const std::vector<HitGroup>& hits() const { return hits_; }
    const std::vector<ScreenLocation>& screens() const { return screens_; }
    // The screens of the last "/" search: every one for "/" alone, else those whose path, title
    // key or translated title holds the text after the "/" (any case).
    const std::vector<ScreenLocation>& shownScreens() const { return shownScreens_; }
    // Nothing answers the text on view: no action or screen matches it, or a general search
    // ended without hits (a failed one says so itself).
    bool nothingFound() const;
    bool searchFailed() const { return searchFailed_; }
    bool searchPending() const;

    void setSearchText(const QString& text);
    QCoro::Task<void> run(QuickActionId action);
    // Opens the screen in a tab as its menu entry does, then closes the palette.
    void open(const ScreenLocation& screen);

    // Every route the signed-in frame opens that needs no record's id in its path (the shell's
    // and their nested ones, then those outside it, less the sign-in pages and the splash), in the
    // route table's order, each titled with its screen's title key, else its menu entry's title.
    static std::vector<ScreenLocation> screenLocations(const RouteConfig& routes,
                                                       const std::vector<SideBarMenuModel>& menu);

    // The icon meaning of a hit's kind; "" for a kind without one.
    static std::string kindIcon(const std::string& modelType);
    // A kind or a name as the palette writes it: first letter upper-case, the rest lower-case.
    static QString capitalized(const QString& text);

signals:
    void changed();

private:
    static std::vector<ActionGroup> initQuickActions(bool systemDark);
    void searchAction();
    void searchScreens();
    QCoro::Task<void> searchElastic();

    AppProvider* app_;
    QuickActionView* view_;
    GeneralSearch search_;
    QString text_;
    SearchType mode_ = SearchType::action;
    std::vector<ActionGroup> groups_;
    std::vector<ActionGroup> shown_;
    std::vector<HitGroup> hits_;
    std::vector<ScreenLocation> screens_;
    std::vector<ScreenLocation> shownScreens_;
    bool searchFailed_ = false;
    DelayTimer* timer_;
    LoadSlot searchSlot_{this};
    bool searching_ = false;
};

} // namespace his
