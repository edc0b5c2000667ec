/*
 * Draws the home frame: a strip of tab chips, a connectivity banner and the routed content below.
 * TabController owns the list of tabs and reaches the router, sidebar and widgets only through the
 * callbacks given to it here. Clicks and shortcuts call the controller, whose changed callback
 * rebuilds the whole strip from its list. Restoring the tabs is put off until the event loop runs,
 * when the frame is complete.
 */
#include "screens/home/tab_navigation.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "injector/injector.h"
#include "providers/app/app_provider.h"
#include "providers/app/app_providers.h"
#include "providers/side_bar/side_bar_provider.h"
#include "routes/route_table.h"
#include "routes/router_view.h"
#include "utils/clock.h"
#include "utils/language/translator.h"
#include "utils/network/connectivity.h"
#include "utils/network/connectivity_monitor.h"
#include "utils/prefs/shared_pref.h"
#include "widgets/common/toast/toast.h"

namespace his {

namespace {
// The frame built last; the destructor clears it only if it still points to that frame.
TabNavigation* gTabNavigation = nullptr;

Router* tabNavRouter() {
    auto* p = AppProviders::current();
    return p ? &p->app().router() : nullptr;
}

// Returns the first branch holding a route whose path equals the given one exactly, or -1 if there
// is none or no providers are current.
int tabNavBranchOf(const std::string& path) {
    Router* router = tabNavRouter();
    if (!router) return -1;
    const QString p = QString::fromStdString(path);
    const auto& branches = router->config().branches;
    for (std::size_t b = 0; b < branches.size(); ++b)
        for (const auto& route : branches[b].routes)
            if (route.path == p) return int(b);
    return -1;
}

QVariant tabNavExtra(const std::optional<Json>& extra) {
    if (!extra || extra->is_null()) return {};
    if (extra->is_string()) return QString::fromStdString(extra->get<std::string>());
    // QJsonDocument takes only an array or object at the top level, so the value is wrapped and
    // the first element taken out: 5 becomes "[5]" and comes back as 5. Plain strings have already
    // returned above.
    return QJsonDocument::fromJson(QByteArray::fromStdString("[" + extra->dump() + "]")).toVariant().toList().value(0);
}

// The first entry of the sidebar menu as a tab.
std::optional<TabModel> tabNavFirstMenuTab() {
    auto* p = AppProviders::current();
    if (!p || p->sideBar().menu().empty()) return std::nullopt;
    return p->sideBar().menu().front().toTabModel();
}

// The stored practitioner's code, empty when none is known.
QString tabNavPractitionerCode() {
    if (!Injector::instance().hasSharedPref()) return {};
    const auto text = sharedPref().getString(pref::kLoggedPractitioner);
    if (!text) return {};
    // Parsing with exceptions off yields a discarded value for broken text; that is not an object,
    // so the code comes out empty.
    const Json p = Json::parse(*text, nullptr, false);
    const auto it = p.is_object() ? p.find("code") : p.end();
    return it != p.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}
} // namespace

TabChip::TabChip(const TabModel& tab, int index, bool current, bool closable, QWidget* parent)
    : QWidget(parent), index_(index) {
    setObjectName(QStringLiteral("tabChip_%1").arg(index));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    const QString colour = tab.bgColor ? QStringLiteral("#000000")
                           : current   ? QStringLiteral("#2B4399")
                                       : QStringLiteral("rgba(7,31,115,166)");
    // The rule names this chip's object name, so the background does not spread to its label and
    // buttons. The name therefore has to be set first.
    if (tab.bgColor)
        setStyleSheet(QStringLiteral("#%1 { background: %2; }")
                          .arg(objectName(), QColor::fromRgba(*tab.bgColor).name(QColor::HexArgb)));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, tab.bgColor.has_value());
    auto* title = new QLabel(Translator::instance().tr(tab.title), this);
    title->setObjectName(QStringLiteral("tabChipTitle"));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    title->setMaximumWidth(200);
    row->addWidget(title);
    if (tab.startTime) {
        timed_ = true;
        // The clock is read once, when the chip is built; after that each timer tick adds one. A
        // tab started 90 seconds ago opens at 90 and shows 91 a second later.
        elapsed_ = (Clock::now().toEpochMicros() - tab.startTime->toEpochMicros()) / 1000000;
        elapsedLabel_ = new QLabel(elapsedText(), this);
        elapsedLabel_->setObjectName(QStringLiteral("tabChipElapsed"));
        elapsedLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
        row->addWidget(elapsedLabel_);
        timer_ = new QTimer(this);
        timer_->setInterval(1000);
        connect(timer_, &QTimer::timeout, this, [this] {
            ++elapsed_;
            elapsedLabel_->setText(elapsedText());
        });
        timer_->start();
    }
    // Offered only on the current tab, and only for the listed short paths. A click just records
    // the path in AppProvider, whose changed signal tells listeners to look.
    if (current && routes::availableRefresh().contains(QString::fromStdString(tab.shortPath()))) {
        auto* refresh = new QToolButton(this);
        refresh->setObjectName(QStringLiteral("tabChipRefresh"));
        refresh->setText(QStringLiteral("⟳"));
        const QString shortPath = QString::fromStdString(tab.shortPath());
        connect(refresh, &QToolButton::clicked, this, [shortPath] {
            if (auto* p = AppProviders::current()) p->app().setRefreshPath(shortPath);
        });
        row->addWidget(refresh);
    }
    if (closable) {
        auto* close = new QToolButton(this);
        close->setObjectName(QStringLiteral("tabChipClose"));
        close->setText(QStringLiteral("✕"));
        close->setStyleSheet(QStringLiteral("color: %1;").arg(current ? "#2B4399" : "rgba(7,31,115,166)"));
        // The index is fixed at construction; it stays right because rebuildStrip() replaces all
        // chips when the tabs change.
        connect(close, &QToolButton::clicked, this, [this] { emit closeRequested(index_); });
        row->addWidget(close);
    }
}

QString TabChip::elapsedText() const { return timed_ ? QString::fromStdString(formatElapsed(elapsed_)) : QString(); }

void TabChip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit selected(index_);
    QWidget::mousePressEvent(event);
}

TabNavigation* TabNavigation::current() { return gTabNavigation; }

TabNavigation::TabNavigation(ShellView* shell, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tabNavigation"));
    setFocusPolicy(Qt::StrongFocus);
    gTabNavigation = this;
    TabEffects fx;
    fx.branchOf = tabNavBranchOf;
    fx.go = [](const std::string& path, const std::optional<Json>& extra) {
        if (Router* r = tabNavRouter()) r->go(QString::fromStdString(path), tabNavExtra(extra));
    };
    fx.goBranch = [](int branch, bool initial) {
        Router* r = tabNavRouter();
        if (!r) return;
        // The branch is used as an index without a range check, so callers must not pass the -1
        // that means no branch. An initial visit opens the branch's first route; otherwise the
        // router chooses where in the branch to go.
        const auto& routes = r->config().branches[std::size_t(branch)].routes;
        if (initial && !routes.empty()) r->go(routes.front().path);
        else r->goBranch(branch);
    };
    fx.selectedPath = [](const std::string& path) {
        if (auto* p = AppProviders::current()) p->sideBar().onChangeRoute(QString::fromStdString(path));
    };
    fx.focus = [this] { setFocus(Qt::OtherFocusReason); };
    // rebuildStrip() uses both tabs_ and stripRow_, so the controller must not report a change
    // before the strip below exists.
    fx.changed = [this] { rebuildStrip(); };
    // Without a registered preferences store the controller gets a null pointer.
    tabs_ = std::make_unique<TabController>(std::move(fx), Injector::instance().hasSharedPref()
                                                                ? Injector::instance().sharedPrefPtr().get()
                                                                : nullptr);
    tabs_->makeActive();

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("tabBar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(bar);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(40);
    strip_ = new QWidget(scroll);
    strip_->setObjectName(QStringLiteral("tabStrip"));
    stripRow_ = new QHBoxLayout(strip_);
    stripRow_->setContentsMargins(0, 0, 0, 0);
    // This stretch stays the last item of the row; it keeps the chips to the left, and
    // rebuildStrip() counts on it being there.
    stripRow_->addStretch();
    scroll->setWidget(strip_);
    barRow->addWidget(scroll, 1);
    auto* closeAll = new QToolButton(bar);
    closeAll->setObjectName(QStringLiteral("closeAllTabs"));
    closeAll->setText(QStringLiteral("✕"));
    closeAll->setToolTip(Translator::instance().tr("Close_all_tabs"));
    connect(closeAll, &QToolButton::clicked, this, [this] { tabs_->clearTabs(); });
    barRow->addWidget(closeAll);
    col->addWidget(bar);

    banner_ = new QLabel(Translator::instance().tr("Online"), this);
    banner_->setObjectName(QStringLiteral("offlineBanner"));
    banner_->setAlignment(Qt::AlignCenter);
    // Zero height hides the banner without removing it; setOffline() animates this same property.
    banner_->setMaximumHeight(0);
    banner_->setStyleSheet(QStringLiteral("background: green; color: white;"));
    col->addWidget(banner_);

    auto* content = new QWidget(this);
    auto* contentBox = new QVBoxLayout(content);
    contentBox->setContentsMargins(10, 10, 10, 10);
    if (shell) contentBox->addWidget(shell);
    col->addWidget(content, 1);

    const auto shortcut = [this](const char* keys, std::function<void()> action) {
        auto* s = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
        // Shortcuts fire only while the focus is on this widget or inside it, which is why the
        // frame takes the focus after restoring.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, std::move(action));
    };
    shortcut("Ctrl+W", [this] { tabs_->removeTab(tabs_->currentIndex()); });
    shortcut("Ctrl+T", [this] {
        // Does nothing while the sidebar menu is empty.
        if (auto first = tabNavFirstMenuTab()) tabs_->addTab(std::move(*first));
    });
    // The command palette is not part of the frame yet.
    shortcut("Ctrl+K", [] {});
    shortcut("Ctrl+B", [] {
        if (auto* p = AppProviders::current()) p->sideBar().toggleSideBar();
    });

    connect(&connectivityMonitor(), &ConnectivityMonitor::changed, this,
            [this](const QStringList& kinds) { setOffline(kinds.contains(QStringLiteral("none"))); });

    // After the router has finished building the frame: restoring may navigate.
    QTimer::singleShot(0, this, [this] {
        // The first menu entry is handed over as it stands now, or nothing if the menu is still
        // empty.
        tabs_->restore(tabNavFirstMenuTab());
        setFocus(Qt::OtherFocusReason);
        if (QWidget* top = window()) top->setWindowTitle(QStringLiteral("Qorvane HIS | ") + tabNavPractitionerCode());
    });
}

TabNavigation::~TabNavigation() {
    // A new frame may be created before the old one is destroyed; the test keeps the old one from
    // clearing the new pointer.
    if (gTabNavigation == this) gTabNavigation = nullptr;
    // This is the controller's own reset(), not that of the unique_ptr, which frees the controller
    // when the members are destroyed.
    tabs_->reset();
}

void TabNavigation::rebuildStrip() {
    // Stops at one item so that the trailing stretch survives.
    while (stripRow_->count() > 1) {
        QLayoutItem* item = stripRow_->takeAt(0);
        // A rebuild can start from a chip's own click, whose handler still runs after the signal
        // returns; deleteLater() keeps that chip alive until then. The layout item is separate
        // from the widget and is deleted at once.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const auto& list = tabs_->tabs();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The close button appears only with two or more tabs, so a lone tab has none.
        auto* chip = new TabChip(list[i], int(i), int(i) == tabs_->currentIndex(), list.size() > 1, strip_);
        connect(chip, &TabChip::selected, this, [this](int index) { tabs_->navigate(index); });
        connect(chip, &TabChip::closeRequested, this, [this](int index) { tabs_->removeTab(index); });
        if (int(i) == tabs_->currentIndex()) chip->setStyleSheet(chip->styleSheet() + QStringLiteral(
                                                   "TabChip { border-bottom: 1.5px solid #21C7F1; }"));
        // Inserting at i keeps the list order and pushes the stretch along: three chips take 0 to
        // 2 and the stretch ends at 3.
        stripRow_->insertWidget(int(i), chip);
    }
}

void TabNavigation::setOffline(bool offline) {
    offline_ = offline;
    banner_->setText(Translator::instance().tr(offline ? "Offline" : "Online"));
    banner_->setStyleSheet(offline ? QStringLiteral("background: red; color: white;")
                                   : QStringLiteral("background: green; color: white;"));
    // No start value is set, so the banner moves from its present height to 20 or 0. The animation
    // deletes itself when it stops.
    auto* anim = new QPropertyAnimation(banner_, "maximumHeight", banner_);
    anim->setDuration(300);
    anim->setEndValue(offline ? 20 : 0);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

HomeScreen::HomeScreen(ShellView* shell, QWidget* parent)
    : QWidget(parent), navigation_(new TabNavigation(shell, this)) {
    setObjectName(QStringLiteral("homeScreen"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(navigation_, 1);
}

// The toast widget belongs to the top window, not to this screen, so it must be deleted here. If
// the window has already destroyed it, the guarded pointer is null and the delete does nothing.
HomeScreen::~HomeScreen() { delete toast_.data(); }

void HomeScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Created on show because the screen may not yet be inside its final window during
    // construction; later shows keep the existing one.
    if (!toast_ && window()) toast_ = new ToastWidget(window());
}

} // namespace his
