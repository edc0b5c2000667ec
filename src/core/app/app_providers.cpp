/*
 * Creates the holders at first use as children of this object, which deletes them. Two have their
 * own pointers; the area holders share a list keyed by meta-object.
 */
#include "core/app/app_providers.h"

#include <QPointer>

#include "core/app/app_provider.h"
#include "core/app/side_bar_provider.h"

namespace his {

namespace {
// QPointer becomes null when the object is destroyed, so current() does not return a dangling
// pointer.
QPointer<AppProviders>& appProvidersCurrent() {
    static QPointer<AppProviders> current;
    return current;
}
} // namespace

AppProviders::AppProviders(QObject* parent) : QObject(parent) {}

AppProviders::~AppProviders() = default;

AppProviders* AppProviders::current() { return appProvidersCurrent().data(); }

void AppProviders::makeCurrent() { appProvidersCurrent() = this; }

SideBarProvider& AppProviders::sideBar() {
    if (!sideBar_) sideBar_ = new SideBarProvider(this);
    return *sideBar_;
}

AppProvider& AppProviders::app() {
    if (!app_) app_ = new AppProvider(this);
    return *app_;
}

QObject* AppProviders::findHolder(const QMetaObject* type) const {
    for (const auto& [key, holder] : holders_)
        if (key == type) return holder;
    return nullptr;
}

QObject* AppProviders::keepHolder(const QMetaObject* type, QObject* made) {
    // Does not check for an existing key; holder() calls findHolder first, which keeps one entry
    // per type.
    holders_.emplace_back(type, made);
    return made;
}

int AppProviders::createdCount() const {
    return (sideBar_ ? 1 : 0) + (app_ ? 1 : 0) + static_cast<int>(holders_.size());
}

} // namespace his

#include "moc_app_providers.cpp"
