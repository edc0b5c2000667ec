#pragma once

#include <functional>

#include <QHash>
#include <QString>
#include <QWidget>

#include "core/app/router.h"

class QLabel;

namespace his {

// A screen that takes new arguments when its route is shown again with the same identity.
class RoutedScreen {
public:
    virtual ~RoutedScreen() = default;
    virtual void updateRoute(const PageSpec& spec, const RouterState& state) = 0;
};

// Builds a screen with the parent it will live under, so that it is styled once, in place.
using ScreenCreator = std::function<QWidget*(const PageSpec&, const RouterState&, QWidget* parent)>;

// Screen class name -> the function that builds it. A screen nobody registered yet opens as a
// PendingScreen naming the route and its arguments.
class ScreenRegistry {
public:
    static ScreenRegistry& instance();
    void add(const QString& screen, ScreenCreator creator);
    // A screen that takes no arguments from its route.
    template <class Screen>
    void addPlain(const QString& screen) {
        add(screen, [](const PageSpec&, const RouterState&, QWidget* parent) -> QWidget* { return new Screen(parent); });
    }
    void remove(const QString& screen);
    bool has(const QString& screen) const { return creators_.contains(screen); }
    QWidget* create(const PageSpec& spec, const RouterState& state, QWidget* parent = nullptr) const;

private:
    QHash<QString, ScreenCreator> creators_;
};

// The shared page of a screen that is not built yet: its name, the route and the arguments.
class PendingScreen : public QWidget, public RoutedScreen {
    Q_OBJECT
public:
    PendingScreen(const PageSpec& spec, const RouterState& state, QWidget* parent = nullptr);
    void updateRoute(const PageSpec& spec, const RouterState& state) override;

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
