#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QWidget>

#include "core/app/route_args.h"
#include "core/app/router.h"
#include "core/app/screen_names.h"

class QLabel;

namespace his {

// A screen that takes new arguments when its route is shown again with the same identity.
class RoutedScreen {
public:
    virtual ~RoutedScreen() = default;
    // False: the arguments do not fit this screen, and the view builds the page again.
    virtual bool updateRoute(const PageSpec& spec, const RouterState& state) = 0;
};

// A routed screen whose route gives it `Args` (core/app/route_args.h): arguments that read go to
// updateArgs; arguments that do not have the page built again, which shows RouteArgsErrorPage.
template <class Args>
class RoutedWith : public RoutedScreen {
public:
    bool updateRoute(const PageSpec& spec, const RouterState&) final {
        // Quiet: the page built next reads them again and logs what is wrong.
        std::optional<Args> args = tryReadRouteArgs<Args>(spec.args);
        if (!args) return false;
        updateArgs(*args);
        return true;
    }

protected:
    virtual void updateArgs(const Args& args) = 0;
};

// The empty state of a screen whose route's arguments do not read: a plain page saying the page
// could not be opened. Shown again with the same identity, it has the page built again.
class RouteArgsErrorPage : public QWidget, public RoutedScreen {
    Q_OBJECT
public:
    explicit RouteArgsErrorPage(QString screen, QWidget* parent = nullptr);
    bool updateRoute(const PageSpec&, const RouterState&) override { return false; }
    // The screen that could not be opened.
    QString screen() const { return screen_; }

private:
    QString screen_;
};

// Builds a screen with the parent it will live under, so that it is styled once, in place.
using ScreenCreator = std::function<QWidget*(const PageSpec&, const RouterState&, QWidget* parent)>;

// Screen name -> the function that builds it. A screen nobody registered yet opens as a
// PendingScreen naming the route and its arguments.
class ScreenRegistry {
public:
    static ScreenRegistry& instance();
    void add(ScreenName screen, ScreenCreator creator);
    // A screen that takes no arguments from its route.
    template <class Widget>
    void addPlain(ScreenName screen) {
        add(screen, [](const PageSpec&, const RouterState&, QWidget* parent) -> QWidget* { return new Widget(parent); });
    }
    // A screen built from its route's `Args`: make(const Args&, QWidget* parent). Arguments that
    // do not read are logged and show RouteArgsErrorPage instead.
    template <class Args, class Make>
    void addRouted(ScreenName screen, Make make) {
        add(screen, [screen, make = std::move(make)](const PageSpec& spec, const RouterState&, QWidget* parent) -> QWidget* {
            std::optional<Args> args = readRouteArgs<Args>(spec.args, screen.toString());
            if (!args) return new RouteArgsErrorPage(screen.toString(), parent);
            return make(*args, parent);
        });
    }
    void remove(ScreenName screen);
    bool has(ScreenName screen) const { return creators_.contains(screen.toString()); }
    // The registered screens, in no order.
    std::vector<ScreenName> names() const;
    QWidget* create(const PageSpec& spec, const RouterState& state, QWidget* parent = nullptr) const;

private:
    struct Entry {
        ScreenName screen;
        ScreenCreator creator;
    };
    QHash<QString, Entry> creators_;
};

// The shared page of a screen that is not built yet: its name, the route and the arguments.
class PendingScreen : public QWidget, public RoutedScreen {
    Q_OBJECT
public:
    PendingScreen(const PageSpec& spec, const RouterState& state, QWidget* parent = nullptr);
    bool updateRoute(const PageSpec& spec, const RouterState& state) override;

    const PageSpec& spec() const { return spec_; }
    QString location() const { return location_; }
    // "name: value" per argument, sorted by name.
    static QString describeArgs(const QVariantMap& args);

private:
    void retranslate();

    PageSpec spec_;
    QString location_;
    QString matchedPath_;
    QLabel* title_;
    QLabel* note_;
    QLabel* route_;
    QLabel* args_;
};

} // namespace his
