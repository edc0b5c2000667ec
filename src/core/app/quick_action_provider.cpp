/*
 * Drives the quick-action palette: the first character of the search text sends it to the fixed
 * actions, to the screens or to a delayed general search. setSearchText() picks the way and drops
 * what the earlier text had begun; each way sets mode_, fills its own list and emits changed(),
 * and nothingFound() reads the list that mode_ points to. Only the general search waits for an
 * answer, so it works with a timer, a ticket and the flags searching_ and searchFailed_. run()
 * carries out a chosen action, open() a chosen screen.
 */
#include "core/app/quick_action_provider.h"

#include <map>

#include <QHash>
#include <QPointer>
#include <QStringList>

#include "core/app/app_provider.h"
#include "core/app/context_extensions.h"
#include "core/app/route_table.h"
#include "core/app/router.h"
#include "core/app/session_exit.h"
#include "core/base/delay_timer.h"
#include "core/base/log.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

ActionGroup group(const char* title, std::vector<QuickAction> actions) { return {title, std::move(actions)}; }

// Groups keep, in order, the actions whose title key, lower-cased, holds the query.
std::vector<ActionGroup> matching(const std::vector<ActionGroup>& all, const QString& query) {
    // The query must arrive in lower case, as only the keys are lowered here. "the" keeps
    // Physio_therapy in its group and the theme switch in System, and drops Patient_registration
    // because nothing is left in it. An empty query keeps everything.
    std::vector<ActionGroup> out;
    for (const auto& g : all) {
        ActionGroup kept{g.titleKey, {}};
        for (const auto& a : g.actions)
            if (QString::fromStdString(a.titleKey).toLower().contains(query)) kept.actions.push_back(a);
        if (!kept.actions.empty()) out.push_back(std::move(kept));
    }
    return out;
}

// A screen matches a query held by its path, its title key or its translated title.
bool screenMatches(const ScreenLocation& screen, const QString& query) {
    if (query.isEmpty()) return true;
    const QString key = QString::fromStdString(screen.titleKey);
    return QString::fromStdString(screen.path).toLower().contains(query) ||
           (!key.isEmpty() && (key.toLower().contains(query) || translate(key).toLower().contains(query)));
}

// Path → menu title of every entry, sub-entries included (the first entry of a path wins).
void collectMenuTitles(const std::vector<SideBarMenuModel>& entries, QHash<QString, QString>& out) {
    for (const SideBarMenuModel& entry : entries) {
        const QString path = QString::fromStdString(entry.path);
        // A parent is entered before its sub-entries, so where both carry one path the parent's
        // title stays.
        if (!out.contains(path)) out.insert(path, QString::fromStdString(entry.title));
        collectMenuTitles(entry.subMenu, out);
    }
}

// Every route's full path, each followed by its nested ones, without repeats.
void collectPaths(const std::vector<RouteNode>& nodes, const QString& parent, QStringList& out) {
    for (const RouteNode& node : nodes) {
        // A path with a leading "/" is absolute, any other hangs under its parent: "edit" below
        // "/patients" gives "/patients/edit". Children are visited even when the path was listed
        // already.
        const QString path = node.path.startsWith(QLatin1Char('/')) ? node.path : parent + QLatin1Char('/') + node.path;
        if (!out.contains(path)) out << path;
        collectPaths(node.children, path, out);
    }
}

BaseFilter nameFilter(const QString& text) {
    QString name = text;
    // Takes out every "@", not just the leading one: "@ann@b" searches for "annb".
    name.remove(QLatin1Char('@'));
    BaseFilter filter;
    filter.setFilterAnd("name", "LI", Json(name.toStdString()));
    filter.setRange(30, 0);
    return filter;
}

// Hits by kind, kinds in order of first appearance.
std::vector<HitGroup> byKind(std::vector<GeneralHit> hits) {
    std::vector<HitGroup> out;
    for (auto& hit : hits) {
        auto g = std::find_if(out.begin(), out.end(), [&](const HitGroup& h) { return h.modelType == hit.modelType; });
        // insert() may move the vector's storage, so g is set again from what it returns. The kind
        // is copied into the new group before the hit is moved. Hits of kinds A, B, A give two
        // groups: A with two hits, then B with one.
        if (g == out.end()) g = out.insert(out.end(), HitGroup{hit.modelType, {}});
        g->hits.push_back(std::move(hit));
    }
    return out;
}

} // namespace HIS_LOCAL
} // namespace

// shown_ is built from groups_, so groups_ has to be declared before it in the class: members are
// initialised in declaration order. app and view may be null, as their later uses are guarded. The
// timer fires once per start, and its search runs unawaited.
QuickActionDialogProvider::QuickActionDialogProvider(AppProvider* app, QuickActionView* view, GeneralSearch search,
                                                     bool systemDark, std::vector<ScreenLocation> screens, QObject* parent)
    : QObject(parent), app_(app), view_(view), search_(std::move(search)), groups_(initQuickActions(systemDark)),
      shown_(groups_), screens_(std::move(screens)), timer_(new DelayTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setInterval(std::chrono::milliseconds(kSearchDelayMs));
    connect(timer_, &DelayTimer::timeout, this, [this] { (void)searchElastic(); });
}

QuickActionDialogProvider::~QuickActionDialogProvider() = default;

// systemDark decides just the wording of the theme entry; run() picks the new theme from the
// application's own mode.
std::vector<ActionGroup> QuickActionDialogProvider::initQuickActions(bool systemDark) {
    using Id = QuickActionId;
    return {
        HIS_LOCAL::group("Patient_registration", {{"Full_registration", Id::fullRegistration, "open_in_full"}}),
        HIS_LOCAL::group("Enroll_patient", {{"Preventive", Id::preventive, ""},
                                            {"Day_service", Id::dayService, ""},
                                            {"Physio_therapy", Id::physioTherapy, ""}}),
        HIS_LOCAL::group("System", {{systemDark ? "Switch_to_light_theme" : "Switch_to_dark_theme", Id::switchTheme,
                                     "brightness"},
                                    {"Change_language", Id::changeLanguage, "language"},
                                    {"Log_out", Id::logOut, "logout"},
                                    {"Clear_cache", Id::clearCache, "delete"}}),
    };
}

bool QuickActionDialogProvider::searchPending() const { return timer_->isActive() || searching_; }

void QuickActionDialogProvider::setSearchText(const QString& text) {
    text_ = text;
    // Whatever was searched for an earlier text is no longer wanted.
    searchSlot_.cancel();
    // A search whose ticket was cancelled returns before it clears this flag, so it is cleared
    // here.
    searching_ = false;
    if (text.startsWith(QLatin1Char('/'))) {
        // Stopped so that a general search still waiting from an earlier "@" text cannot start and
        // take over the mode.
        timer_->stop();
        searchScreens();
    } else if (text.startsWith(QLatin1Char('@'))) {
        // mode_ and the list shown stay as they were until the timer fires; changed() is still
        // emitted, as searchPending() may now answer differently.
        timer_->start();
        emit changed();
    } else {
        timer_->stop();
        searchAction();
    }
}

void QuickActionDialogProvider::searchAction() {
    mode_ = SearchType::action;
    // Filters the full set rather than the last result, so shortening the text brings actions
    // back.
    shown_ = HIS_LOCAL::matching(groups_, text_.toLower());
    emit changed();
}

void QuickActionDialogProvider::searchScreens() {
    mode_ = SearchType::screen;
    // Drops the leading "/": "/Reg" looks for "reg", and "/" alone lists every screen.
    const QString query = text_.mid(1).toLower();
    diag::print("screen search: " + query.toStdString());
    shownScreens_.clear();
    for (const ScreenLocation& screen : screens_)
        if (HIS_LOCAL::screenMatches(screen, query)) shownScreens_.push_back(screen);
    emit changed();
}

bool QuickActionDialogProvider::nothingFound() const {
    switch (mode_) {
    case SearchType::action: return shown_.empty();
    case SearchType::screen: return shownScreens_.empty();
    // A search that is still running or has failed is not one without hits, so neither counts as
    // nothing found.
    case SearchType::main: return !searching_ && !searchFailed_ && hits_.empty();
    }
    return false;
}

void QuickActionDialogProvider::open(const ScreenLocation& screen) {
    addTab(screen.titleKey.empty() ? screen.path : screen.titleKey, screen.path);
    if (view_) view_->closePalette();
}

std::vector<ScreenLocation> QuickActionDialogProvider::screenLocations(const RouteConfig& routes,
                                                                       const std::vector<SideBarMenuModel>& menu) {
    QHash<QString, QString> menuTitles;
    HIS_LOCAL::collectMenuTitles(menu, menuTitles);
    QStringList paths;
    for (const ShellBranch& branch : routes.branches) HIS_LOCAL::collectPaths(branch.routes, QString(), paths);
    HIS_LOCAL::collectPaths(routes.routes, QString(), paths);
    std::vector<ScreenLocation> out;
    for (const QString& path : paths) {
        // A path with ":" has a parameter for which the palette has no value, so it is not
        // offered.
        if (!routes::opensInFrame(path) || path.contains(QLatin1Char(':'))) continue;
        QString title = routes::screenTitleKey(path);
        // The route table's title comes first, then the menu's. With neither, the title stays
        // empty and open() names the tab by its path.
        if (title.isEmpty()) title = menuTitles.value(path);
        out.push_back({title.toStdString(), path.toStdString()});
    }
    return out;
}

QCoro::Task<void> QuickActionDialogProvider::searchElastic() {
    mode_ = SearchType::main;
    const LoadSlot::Ticket ticket = searchSlot_.begin();
    searching_ = true;
    emit changed();
    // Stays without a value when there is no search function or it throws, which counts as a
    // failure; an empty list means a search without hits.
    std::optional<std::vector<GeneralHit>> found;
    if (search_) {
        try {
            found = co_await search_(HIS_LOCAL::nameFilter(text_));
        } catch (const std::exception& e) {
            diag::printError(std::string("general search: ") + e.what());
        }
    }
    // An answer whose ticket no longer holds ends here, before it can overwrite the state set for
    // a later text.
    if (!ticket) co_return;
    searching_ = false;
    searchFailed_ = !found;
    if (found) hits_ = HIS_LOCAL::byKind(std::move(*found));
    emit changed();
}

QCoro::Task<void> QuickActionDialogProvider::run(QuickActionId action) {
    const QPointer<QuickActionDialogProvider> self(this);
    switch (action) {
    case QuickActionId::fullRegistration:
        addTab(translate("Register_patient").toStdString(), "/register-patient");
        if (view_) view_->closePalette();
        break;
    case QuickActionId::switchTheme:
        if (app_) app_->setThemeMode(app_->themeMode() == EThemeMode::dark ? EThemeMode::light : EThemeMode::dark);
        break;
    case QuickActionId::logOut: {
        // Local copies, because the palette is closed before the wait and the provider may be gone
        // when it ends; nothing after co_await reads a member.
        AppProvider* app = app_;
        QuickActionView* view = view_;
        if (view) view->closePalette();
        co_await SessionExit::logOut();
        if (app) SessionExit::leaveForWelcome(*app);
        break;
    }
    case QuickActionId::clearCache: {
        if (!view_) break;
        const std::optional<bool> answer = co_await view_->confirmClearAll();
        // self is tested first, as the members may be read below only if the provider outlived the
        // question. A "no" and a closed question both stop here, before anything is cleared.
        if (!self || answer != true) break;
        SessionExit::clearCache();
        if (app_) SessionExit::leaveForWelcome(*app_);
        if (view_) view_->closePalette();
        break;
    }
    case QuickActionId::preventive:
    case QuickActionId::dayService:
    case QuickActionId::physioTherapy:
    case QuickActionId::changeLanguage:
        break;
    }
}

std::string QuickActionDialogProvider::kindIcon(const std::string& modelType) {
    static const std::map<std::string, std::string> icons{
        {"PATIENT", "person"}, {"PRACTITIONER", "medical_services"}, {"ORGANIZATION", "business"},
        {"LOCATION", "location"}, {"APPOINTMENT", "calendar_today"}, {"ENCOUNTER", "calendar_view_day"},
        {"OBSERVATION", "eye"}, {"CONDITION", "healing"}, {"PROCEDURE", "medical_services"},
        {"MEDICATION", "medication"}, {"IMMUNIZATION", "medical_services"}, {"DIAGNOSTIC_REPORT", "description"},
        {"DOCUMENT_REFERENCE", "description"}, {"CARE_PLAN", "medical_services"}, {"GOAL", "medical_services"},
        {"QUESTIONNAIRE", "question_answer"}, {"QUESTIONNAIRE_RESPONSE", "question_answer"}, {"TASK", "task"},
        {"COMMUNICATION", "message"}, {"FLAG", "flag"}, {"ORGANIZATION_AFFILIATION", "business"},
        {"EQUIPMENT", "medical_services"}, {"SPECILITY", "medical_services"},
    };
    const auto it = icons.find(modelType);
    // A kind outside the table gives empty text, not a default icon.
    return it == icons.end() ? std::string() : it->second;
}

QString QuickActionDialogProvider::capitalized(const QString& text) {
    if (text.isEmpty()) return text;
    // The rest is lowered as well: "DIAGNOSTIC_REPORT" becomes "Diagnostic_report".
    return text.left(1).toUpper() + text.mid(1).toLower();
}

} // namespace his

#include "moc_quick_action_provider.cpp"
