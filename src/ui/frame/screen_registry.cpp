/*
 * Maps screen names to the functions that build them and supplies the pages used when a screen
 * cannot be built. The router view calls create for each page it needs; a creator may answer with
 * its screen, with RouteArgsErrorPage or with null, and PendingScreen fills the gaps. Both
 * fallback pages are RoutedScreens, but they answer new arguments in opposite ways: PendingScreen
 * takes them, RouteArgsErrorPage refuses and is built again.
 */
#include "ui/frame/screen_registry.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/store/translator.h"
#include "ui/common/app_loading.h"
#include "ui/theme/theme.h"

namespace his {

ScreenRegistry& ScreenRegistry::instance() {
    static ScreenRegistry registry;
    return registry;
}

// Adding a name a second time replaces its earlier creator.
void ScreenRegistry::add(ScreenName screen, ScreenCreator creator) {
    creators_.insert(screen.toString(), Entry{screen, std::move(creator)});
}

void ScreenRegistry::remove(ScreenName screen) { creators_.remove(screen.toString()); }

// Falls back to PendingScreen when the name is unknown, its creator is empty or the creator
// returns null, so the caller gets a widget in each case.
QWidget* ScreenRegistry::create(const PageSpec& spec, const RouterState& state, QWidget* parent) const {
    if (const auto it = creators_.constFind(spec.screen.toString()); it != creators_.cend() && it->creator)
        if (QWidget* w = it->creator(spec, state, parent)) return w;
    return new PendingScreen(spec, state, parent);
}

std::vector<ScreenName> ScreenRegistry::names() const {
    std::vector<ScreenName> out;
    out.reserve(creators_.size());
    for (const Entry& entry : creators_) out.push_back(entry.screen);
    return out;
}

// QVariantMap iterates in key order, which gives the sorting: id 5 and edit true become "edit:
// true" and then "id: 5". A value with no text form shows its type name instead.
QString PendingScreen::describeArgs(const QVariantMap& args) {
    QStringList lines;
    for (auto it = args.cbegin(); it != args.cend(); ++it) {
        const QVariant& v = it.value();
        QString text;
        if (v.typeId() == QMetaType::Bool) text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else if (v.canConvert<QString>()) text = v.toString();
        else text = QString::fromLatin1(v.typeName());
        lines << it.key() + QStringLiteral(": ") + text;
    }
    return lines.join(u'\n');
}

PendingScreen::PendingScreen(const PageSpec& spec, const RouterState& state, QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(this)),
      note_(new QLabel(this)),
      route_(new QLabel(this)),
      args_(new QLabel(this)) {
    setObjectName(QStringLiteral("pendingScreen"));
    title_->setObjectName(QStringLiteral("pendingScreenTitle"));
    title_->setProperty("role", QStringLiteral("headline"));
    note_->setObjectName(QStringLiteral("pendingScreenNote"));
    route_->setObjectName(QStringLiteral("pendingScreenRoute"));
    args_->setObjectName(QStringLiteral("pendingScreenArgs"));
    args_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(theme::margins(theme::current().space.xl));
    for (QLabel* l : {title_, note_, route_, args_}) layout->addWidget(l);
    layout->addStretch(1);
    if (AppProviders* providers = AppProviders::current())
        connect(&providers->app(), &AppProvider::changed, this, &PendingScreen::retranslate);
    // Fills the labels through the same path as a later route change, so the labels must exist by
    // now.
    updateRoute(spec, state);
}

// Accepts any arguments, so the page is kept and only its texts change. A spec without a screen
// name shows the matched path as title.
bool PendingScreen::updateRoute(const PageSpec& spec, const RouterState& state) {
    spec_ = spec;
    location_ = state.uri;
    matchedPath_ = state.matchedPath;
    title_->setText(spec.screen.isEmpty() ? state.matchedPath : spec.screen.toString());
    route_->setText(state.matchedPath + QStringLiteral("  (") + state.uri + u')');
    args_->setText(describeArgs(spec.args));
    retranslate();
    return true;
}

// The screen's name is kept for screen() and is not part of the message shown.
RouteArgsErrorPage::RouteArgsErrorPage(QString screen, QWidget* parent) : QWidget(parent), screen_(std::move(screen)) {
    setObjectName(QStringLiteral("routeArgsError"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(theme::margins(theme::current().space.xl));
    layout->addWidget(new AppNotfound(translate("Page_could_not_be_opened"), this));
}

void PendingScreen::retranslate() { note_->setText(translate("Screen_not_built_yet")); }

} // namespace his

#include "moc_screen_registry.cpp"
