#pragma once

// A small URL router: location parsing, a route tree with one stateful shell of branches,
// a redirect before every navigation and a refresh of the current location. Views are built
// by the UI from the page descriptions the routes give (see routes/router_view.h).

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <QCoroTask>

#include "core/app/screen_names.h"

namespace his {

namespace router_detail {
struct PendingPush;
}

// A parsed location: the path (a trailing "/" dropped) and the query text without "?".
struct RouteLocation {
    QString path;
    QString query;

    static RouteLocation parse(const QString& uri);
    QString uri() const { return query.isEmpty() ? path : path + u'?' + query; }
    // Query values decoded ("+" reads as a space); the first value of a repeated name wins.
    QHash<QString, QString> queryParameters() const;
};

// What a page builder gets for the location being shown.
struct RouterState {
    QString uri;
    QString path;
    QString query;
    QHash<QString, QString> queryParameters;
    QHash<QString, QString> pathParameters;
    QVariant extra;
    QString matchedPath;  // the full pattern of the deepest route shown
    QString error;        // set when no route matches

    std::optional<QString> queryValue(const QString& name) const;
    std::optional<QString> pathValue(const QString& name) const;
};

enum class PageKind { standard, slide, none };

// What a route shows: the screen, its arguments and its identity.
struct PageSpec {
    ScreenName screen;
    QVariantMap args;
    PageKind kind = PageKind::standard;
    // Identity key: a page whose key equals the one already shown on its stack keeps its
    // screen; no key means "same route, same screen".
    std::optional<QString> key;
    bool freshEveryBuild = false;  // a new identity on every build
};

struct RouteNode {
    QString path;  // absolute for top-level routes, relative for children
    std::function<PageSpec(const RouterState&)> build;
    std::vector<RouteNode> children;
};

struct ShellBranch {
    std::vector<RouteNode> routes;
};

// The shell comes first, then the top-level routes, matched in this order.
struct RouteConfig {
    std::vector<ShellBranch> branches;
    std::vector<RouteNode> routes;
};

struct MatchedRoute {
    const RouteNode* node = nullptr;
    QString fullPath;
};

struct RouteMatch {
    int branch = -1;  // -1: outside the shell
    std::vector<MatchedRoute> chain;  // parent first
    QHash<QString, QString> pathParameters;
};

class Router : public QObject {
    Q_OBJECT
public:
    // Answers the location to go to instead, or none to stay.
    using Redirect = std::function<std::optional<QString>(const RouterState&)>;

    Router(RouteConfig config, QString initialLocation, QObject* parent = nullptr);
    ~Router() override;

    void setRedirect(Redirect redirect) { redirect_ = std::move(redirect); }

    // Goes to the initial location once; later calls do nothing.
    void start();
    bool started() const { return started_; }
    void go(const QString& location, const QVariant& extra = {});
    // Enters a shell branch at the location it showed last, else at its first route.
    void goBranch(int index);
    // Enters a shell branch for one of its routes, `path`: at the location the branch showed last
    // when that is `path` or lies under it, else at `path` (a branch of two routes shows the one
    // asked for, not the other).
    void goBranchAt(int index, const QString& path);
    // Runs the redirect again for the current location (the refresh trigger).
    void refresh();
    // Goes to `location` as a page over the current one and waits until it is popped: the value
    // it was popped with, nothing when popped without one, when a go() leaves it or when the
    // router goes away.
    QCoro::Task<std::optional<QVariant>> push(QString location, QVariant extra = {});
    // Leaves the newest pushed page for the location it was pushed from and hands its push the
    // value; false when nothing is pushed.
    bool pop(std::optional<QVariant> value = std::nullopt);
    bool canPop() const { return !pushed_.empty(); }

    const RouterState& state() const { return state_; }
    const RouteMatch& match() const { return match_; }
    const RouteConfig& config() const { return config_; }
    int branchCount() const { return int(config_.branches.size()); }
    QString initialLocation() const { return initial_; }

    std::optional<RouteMatch> matchPath(const QString& path) const;
    // Builds the page descriptions of the current location, parent first.
    std::vector<PageSpec> pages() const;

signals:
    // The location changed (or was refreshed); views rebuild their pages.
    void changed();

private:
    void navigate(QString location, QVariant extra);

    RouteConfig config_;
    QString initial_;
    Redirect redirect_;
    bool started_ = false;
    RouterState state_;
    RouteMatch match_;
    std::vector<std::optional<std::pair<QString, QVariant>>> branchLast_;
    std::vector<std::shared_ptr<router_detail::PendingPush>> pushed_;
};

} // namespace his
