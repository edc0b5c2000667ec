/*
 * Builds the home page: the sidebar beside a strip of tab chips, an offline banner and the routed
 * content. A TabController holds the tab list and reaches the rest through callbacks, which move
 * the router, mark the sidebar's route, set the focus and rebuild the strip. Chips keep no state
 * of the list beyond their index; their signals go back to the controller, whose change callback
 * makes new chips. The saved tabs are restored one event-loop turn after construction, since that
 * may navigate.
 */
#include "ui/frame/tab_navigation.h"
#include "ui/frame/quick_action_dialog.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QSet>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "core/base/delay_timer.h"
#include "core/directory/practitioner.h"
#include "core/store/injector.h"
#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/side_bar_provider.h"
#include "core/app/route_table.h"
#include "core/app/tab_controller.h"
#include "core/app/ui_ports.h"
#include "ui/frame/router_view.h"
#include "core/base/checked_math.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/store/translator.h"
#include "core/store/connectivity.h"
#include "core/store/connectivity_monitor.h"
#include "core/store/shared_pref.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_buttons.h"
#include "ui/common/language_follow.h"
#include "ui/common/toast.h"
#include "ui/frame/main_layout.h"
#include "ui/frame/side_bar.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
TabNavigation* gTabNavigation = nullptr;

Router* tabNavRouter() {
    auto* p = AppProviders::current();
    return p ? &p->app().router() : nullptr;
}

// The path must equal a route's path exactly, so parameters or a query in it find nothing. The
// answer is -1 both for an unknown path and when there is no router yet.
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
    // The value is wrapped in an array because a JSON document is parsed from an array or object
    // at its top level: 5 becomes "[5]", and the first element of the resulting list is the 5
    // again.
    return QJsonDocument::fromJson(QByteArray::fromStdString("[" + extra->dump() + "]")).toVariant().toList().value(0);
}

// The first entry of the sidebar menu as a tab.
std::optional<TabModel> tabNavFirstMenuTab() {
    auto* p = AppProviders::current();
    if (!p || p->sideBar().menu().empty()) return std::nullopt;
    return p->sideBar().menu().front().toTabModel();
}

QString tabNavText(const Json& record, const char* key) {
    // For a record that is not an object the iterator is set to end(), so the test below stops
    // before reading through it. A text that failed to parse therefore gives an empty string here.
    const auto it = record.is_object() ? record.find(key) : record.end();
    return it != record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The signed-in user's practitioner code: the application state's, else the stored practitioner's
// when it is the stored user's (a new sign-in finds the previous user's practitioner stored until
// its own arrives); empty when none is known.
QString tabNavPractitionerCode() {
    // Once the application state has a practitioner its code is final: a missing code gives an
    // empty string and the stored practitioner is not consulted.
    if (auto* p = AppProviders::current(); p && p->app().loggedPractitioner())
        return QString::fromStdString(p->app().loggedPractitioner()->code.value_or(std::string()));
    if (!Injector::instance().hasSharedPref()) return {};
    const auto text = sharedPref().getString(pref::kLoggedPractitioner);
    const auto user = sharedPref().getLoggedInUser();
    if (!text || !user) return {};
    const Json practitioner = parseJsonOrDiscarded(*text);
    const QString owner = tabNavText(*user, "practitionerId");
    // An empty owner is refused first, since it would otherwise equal the empty text that a
    // missing id gives and let a stranger's record through.
    if (owner.isEmpty() || (owner != tabNavText(practitioner, "id") && owner != tabNavText(practitioner, "userId"))) return {};
    return tabNavText(practitioner, "code");
}
} // namespace

namespace tab_chip_detail {

// The refresh button of the current chip: one more full turn over a second per tap.
class RefreshButton : public QAbstractButton {
public:
    explicit RefreshButton(const QColor& color, QWidget* parent) : QAbstractButton(parent), color_(color) {
        setObjectName(QStringLiteral("tabChipRefresh"));
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
        turn_ = new QVariantAnimation(this);
        turn_->setDuration(1000);
        connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            angle_ = v.toDouble();
            update();
        });
        connect(this, &QAbstractButton::clicked, this, [this] {
            ++turns_;
            turn_->stop();
            // The angle is never wrapped back to 0, so the target grows by 360 per tap. A second
            // tap at 90 degrees runs from 90 to 720 in the same second, finishing the first turn
            // and adding one.
            turn_->setStartValue(angle_);
            turn_->setEndValue(360.0 * turns_);
            turn_->start();
        });
    }
    int turns() const { return turns_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(rect().center());
        p.rotate(angle_);
        Glyph::paint(p, QRectF(-8, -8, 16, 16), Glyph::refresh, color_);
    }

private:
    QColor color_;
    QVariantAnimation* turn_;
    double angle_ = 0;
    int turns_ = 0;
};

} // namespace tab_chip_detail

// A chip is a snapshot: title, colours, index and buttons are fixed here, and a change in the tabs
// shows only when the strip is rebuilt with new chips.
TabChip::TabChip(const TabModel& tab, int index, bool current, bool closable, QWidget* parent)
    : QWidget(parent), index_(index), current_(current), fill_(tab.bgColor) {
    setObjectName(QStringLiteral("tabChip_%1").arg(index));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(t.space.md, t.space.s, t.space.sm, t.space.sm);
    row->setSpacing(t.space.s);
    // The strip is rebuilt when the theme changes, so the chip takes the colours of now.
    const QColor iconColour = current ? t.primaryTone : t.mutedText;
    // A tab's own colour wins over being current, so a tinted current chip has the state "tinted"
    // and shows that it is current by its bold title and the line at its foot.
    const char* textState = tab.bgColor ? "tinted" : current ? "current" : "other";
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("tabChipTitle"));
    title->setProperty("chipState", QString::fromLatin1(textState));
    QFont font = title->font();
    font.setWeight(current ? QFont::Bold : QFont::Medium);
    title->setFont(font);
    const QString text = Translator::instance().tr(tab.titleKey());
    // The title is cut by its measured width in the chip's own weight, at 200 pixels, so the font
    // must be settled first. The tooltip keeps the whole text.
    title->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, 200));
    title->setToolTip(text);
    row->addWidget(title);
    if (tab.startTime) {
        // This must be set before the label is made, because elapsedText() gives an empty string
        // for a chip that is not timed.
        timed_ = true;
        // The clock is read once, in microseconds, and the division drops the part of a second:
        // 2,500,000 gives 2. From then on the timer adds one per tick, and a rebuilt chip starts
        // from the clock again.
        elapsed_ = checked::clampedSub(Clock::now().toEpochMicros(), tab.startTime->toEpochMicros()) / 1000000;
        elapsedLabel_ = new QLabel(elapsedText(), this);
        elapsedLabel_->setObjectName(QStringLiteral("tabChipElapsed"));
        elapsedLabel_->setProperty("chipState", QString::fromLatin1(textState));
        row->addWidget(elapsedLabel_);
        timer_ = new DelayTimer(this);
        timer_->setSingleShot(false);
        timer_->setInterval(std::chrono::seconds(1));
        connect(timer_, &DelayTimer::timeout, this, [this] {
            ++elapsed_;
            elapsedLabel_->setText(elapsedText());
        });
        timer_->start();
    }
    if (current && routes::availableRefresh().contains(QString::fromStdString(tab.shortPath()))) {
        auto* refresh = new tab_chip_detail::RefreshButton(iconColour, this);
        const QString shortPath = QString::fromStdString(tab.shortPath());
        // The path is captured by value because the tab is only a reference that need not outlive
        // the constructor. The button's own click handler turns the icon; this one passes the
        // refresh on.
        connect(refresh, &QAbstractButton::clicked, this, [shortPath] {
            if (auto* p = AppProviders::current()) p->app().setRefreshPath(shortPath);
        });
        row->addWidget(refresh);
    }
    if (closable) {
        AppIconButton::Options options;
        options.color = iconColour;
        options.iconSize = 12;
        options.width = options.height = 22;
        auto* close = new AppIconButton(Glyph::cross, [this] { emit closeRequested(index_); }, options, this);
        close->setObjectName(QStringLiteral("tabChipClose"));
        row->addWidget(close);
    }
}

QString TabChip::elapsedText() const { return timed_ ? QString::fromStdString(formatElapsed(elapsed_)) : QString(); }

void TabChip::mousePressEvent(QMouseEvent* event) {
    // The tab is selected on the press, not the release. The handler can lead to a rebuild of the
    // strip that discards this chip, so the call to the base class below relies on the deletion
    // being deferred.
    if (event->button() == Qt::LeftButton) emit selected(index_);
    QWidget::mousePressEvent(event);
}

void TabChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& t = theme::current();
    const QRectF box = QRectF(rect()).adjusted(t.space.xxs, t.space.xs, -t.space.xxs, -t.space.xxs);
    const qreal radius = t.radius.md;
    if (fill_) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(*fill_));
        p.drawRoundedRect(box, radius, radius);
    } else if (underMouse() && !current_) {
        p.setPen(Qt::NoPen);
        p.setBrush(theme::withAlpha(t.primaryTone, 14));
        p.drawRoundedRect(box, radius, radius);
    }
    // The line is drawn after the fill and apart from it, so a tinted chip gets it too.
    if (current_) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.accent);
        p.drawRect(QRectF(0, height() - 1.5, width(), 1.5));
    }
}

TabNavigation* TabNavigation::current() { return gTabNavigation; }

TabNavigation::TabNavigation(ShellView* shell, QWidget* parent) : QWidget(parent), shell_(shell) {
    setObjectName(QStringLiteral("tabNavigation"));
    setFocusPolicy(Qt::StrongFocus);
    gTabNavigation = this;
    // The callbacks read area_ and the strip's layout when they are called, and both are built
    // further down, so focus and changed must not be called before that.
    TabEffects fx;
    fx.branchOf = tabNavBranchOf;
    fx.go = [](const std::string& path, const std::optional<Json>& extra) {
        if (Router* r = tabNavRouter()) r->go(QString::fromStdString(path), tabNavExtra(extra));
    };
    fx.goBranch = [](int branch, const std::string& path, bool initial) {
        Router* r = tabNavRouter();
        if (!r) return;
        const QString own = QString::fromStdString(path);
        // An initial visit goes to the path itself, while a later one goes through the branch,
        // with the tab's path as the place wanted in it.
        if (initial) r->go(own);
        else r->goBranchAt(branch, own);
    };
    fx.selectedPath = [](const std::string& path) {
        if (auto* p = AppProviders::current()) p->sideBar().onChangeRoute(QString::fromStdString(path));
    };
    fx.focus = [this] { area_->setFocus(Qt::OtherFocusReason); };
    fx.changed = [this] { rebuildStrip(); };
    connect(&theme::ThemeNotifier::instance(), &theme::ThemeNotifier::changed, this, &TabNavigation::rebuildStrip);
    tabs_ = std::make_unique<TabController>(std::move(fx), Injector::instance().hasSharedPref()
                                                                ? Injector::instance().sharedPrefPtr().get()
                                                                : nullptr);
    tabs_->makeActive();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The strip, the banner and the content: the scope of the shortcuts. The main layout puts
    // the header above it, outside that scope.
    area_ = new QWidget;
    area_->setObjectName(QStringLiteral("tabArea"));
    area_->setFocusPolicy(Qt::StrongFocus);
    // Focus given to this widget lands on the area that owns the shortcuts; they would not fire if
    // it stayed on this widget, which lies outside their scope.
    setFocusProxy(area_);
    layout_ = new MainLayout(area_, this);
    outer->addWidget(layout_);
    auto* col = new QVBoxLayout(area_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* bar = new QWidget(area_);
    bar->setObjectName(QStringLiteral("tabBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    const theme::Spacing& space = theme::current().space;
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(space.sm, 0, space.sm, 0);
    auto* scroll = new QScrollArea(bar);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(42);
    scroll->setObjectName(QStringLiteral("tabStripScroll"));
    strip_ = new QWidget(scroll);
    strip_->setObjectName(QStringLiteral("tabStrip"));
    stripRow_ = new QHBoxLayout(strip_);
    stripRow_->setContentsMargins(0, 0, 0, 0);
    stripRow_->setSpacing(space.xxs);
    // This stretch keeps the chips to the left and stays the last item for good: rebuildStrip()
    // removes what is before it and inserts the new chips there.
    stripRow_->addStretch();
    scroll->setWidget(strip_);
    barRow->addWidget(scroll, 1);
    AppIconButton::Options closeOptions;
    closeOptions.colorRole = &theme::Tokens::primaryTone;
    closeOptions.iconSize = 16;
    closeOptions.width = closeOptions.height = 32;
    closeAll_ = new AppIconButton(Glyph::cross, [this] { tabs_->clearTabs(); }, closeOptions, bar);
    closeAll_->setObjectName(QStringLiteral("closeAllTabs"));
    barRow->addWidget(closeAll_);
    col->addWidget(bar);

    banner_ = new QLabel(area_);
    banner_->setObjectName(QStringLiteral("offlineBanner"));
    banner_->setAlignment(Qt::AlignCenter);
    // The banner stays in the layout at height 0, so setOffline() can open and close it by
    // animating this one limit.
    banner_->setMaximumHeight(0);
    banner_->setProperty("offline", false);
    col->addWidget(banner_);
    // It sets the banner's text and the close button's tooltip, so both widgets must exist by now.
    retranslate();
    followLanguage(this, [this](const QString&, const QString&) {
        retranslate();
        rebuildStrip();  // the chips' titles
    });

    auto* content = new QWidget(area_);
    content->setObjectName(QStringLiteral("tabContent"));
    auto* contentBox = new QVBoxLayout(content);
    contentBox->setContentsMargins(theme::margins(space.m));
    if (shell) contentBox->addWidget(shell);
    col->addWidget(content, 1);

    const auto shortcut = [this](const char* keys, std::function<void()> action) {
        auto* s = new QShortcut(QKeySequence(QString::fromLatin1(keys)), area_);
        // The keys work while the focus is on the area or on one of its descendants, which is why
        // the area is given the focus after the restore.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, std::move(action));
    };
    shortcut("Ctrl+W", [this] { tabs_->removeTab(tabs_->currentIndex()); });
    shortcut("Ctrl+T", [this] {
        if (auto first = tabNavFirstMenuTab()) tabs_->addTab(std::move(*first));
    });
    shortcut("Ctrl+K", [this] { (void)openQuickActions(this); });
    shortcut("Ctrl+B", [] {
        if (auto* p = AppProviders::current()) p->sideBar().toggleSideBar();
    });

    connect(&connectivityMonitor(), &ConnectivityMonitor::changed, this,
            [this](const QStringList& kinds) { setOffline(kinds.contains(QStringLiteral("none"))); });

    // After the router has finished building the frame: restoring may navigate.
    QTimer::singleShot(0, this, [this] {
        // Without a signed-in user's menu there is no first tab to offer, and restore gets an
        // empty optional.
        tabs_->restore(tabNavFirstMenuTab());
        setFocus(Qt::OtherFocusReason);
        if (QWidget* top = window()) top->setWindowTitle(QStringLiteral("Qorvane HIS | ") + tabNavPractitionerCode());
    });
}

TabNavigation::~TabNavigation() {
    // A new instance may already have registered itself before the old one is destroyed, and its
    // entry must stay.
    if (gTabNavigation == this) gTabNavigation = nullptr;
    // This calls the controller's own reset, not the smart pointer's. The object itself goes with
    // the members, after this body.
    tabs_->reset();
}

void TabNavigation::rebuildStrip() {
    // The loop stops at one item to spare the stretch. takeAt() hands over the layout item, which
    // is deleted by hand, while the chip waits for the event loop because its own signal may be
    // what led here.
    while (stripRow_->count() > 1) {
        QLayoutItem* item = stripRow_->takeAt(0);
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const auto& list = tabs_->tabs();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The last remaining tab gets no close button. The index passed in is right only until the
        // list next changes, so each change needs a rebuild.
        auto* chip = new TabChip(list[i], int(i), int(i) == tabs_->currentIndex(), list.size() > 1, strip_);
        connect(chip, &TabChip::selected, this, [this](int index) { tabs_->navigate(index); });
        connect(chip, &TabChip::closeRequested, this, [this](int index) { (void)closeTab(index); });
        stripRow_->insertWidget(int(i), chip);
    }
}

QCoro::Task<void> TabNavigation::closeTab(int index) {
    const auto& list = tabs_->tabs();
    if (index < 0 || index >= int(list.size())) co_return;
    // The path is copied, not referenced, because the tab may be gone from the list when the
    // answer to the warning arrives.
    const std::string path = list[std::size_t(index)].path;
    if (const std::optional<std::string> warning = TabController::closeWarning(list[std::size_t(index)])) {
        QPointer<TabNavigation> self(this);
        const std::optional<bool> answer =
            co_await Ports::popup().confirmation(QStringLiteral("Warning"), QString::fromStdString(*warning));
        // A dismissed dialog gives an empty optional, which also differs from true, so only a
        // plain yes closes the tab.
        if (!self || answer != true) co_return;
        // The list may have changed meanwhile: the tab is found again by its path.
        const auto& now = tabs_->tabs();
        index = -1;
        for (std::size_t i = 0; i < now.size(); ++i)
            if (now[i].path == path) index = int(i);
        if (index < 0) co_return;
    }
    closeTabNow(index);
}

// The tab goes first, as the release below keeps whatever the remaining tabs still need.
void TabNavigation::closeTabNow(int index) {
    tabs_->removeTab(index);
    releaseUntabbedBranches();
}

void TabNavigation::releaseUntabbedBranches() {
    Router* router = tabNavRouter();
    if (!router || !shell_) return;
    // The branch on screen is kept even without a tab. With branch 0 shown and tabs in 2 and 3,
    // the set is 0, 2 and 3 and the others are released; a route that belongs to no branch counts
    // under the shell's own marker.
    QSet<int> keep{shell_->currentBranch()};
    for (const TabModel& tab : tabs_->tabs())
        if (const auto match = router->matchPath(QString::fromStdString(tab.shortPath())))
            keep.insert(match->branch < 0 ? ShellView::kOutsideBranch : match->branch);
    shell_->releaseBranchesExcept(keep);
}

void TabNavigation::retranslate() {
    banner_->setText(Translator::instance().tr(offline_ ? "Offline" : "Online"));
    closeAll_->setToolTip(Translator::instance().tr("Close_all_tabs"));
}

void TabNavigation::setOffline(bool offline) {
    offline_ = offline;
    retranslate();
    banner_->setProperty("offline", offline);
    // A style rule that depends on a property is not evaluated again when the property changes, so
    // the style is taken off and put on anew.
    banner_->style()->unpolish(banner_);
    banner_->style()->polish(banner_);
    auto* anim = new QPropertyAnimation(banner_, "maximumHeight", banner_);
    anim->setDuration(300);
    // No start value is set, so the animation begins at the present height and a change in
    // mid-movement turns round smoothly.
    anim->setEndValue(offline ? 20 : 0);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

HomeScreen::HomeScreen(ShellView* shell, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("homeScreen"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Without the providers the page is built with the navigation alone.
    if (auto* providers = AppProviders::current()) {
        sideBar_ = new Sidebar(providers->sideBar(), this);
        row->addWidget(sideBar_);
    }
    navigation_ = new TabNavigation(shell, this);
    row->addWidget(navigation_, 1);
}

// The toast is a child of the window, not of this page, so it would outlive the page if it were
// not deleted here. If the page was never shown the pointer is null and the delete does nothing.
HomeScreen::~HomeScreen() { delete toast_.data(); }

void HomeScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The toast waits for the show event because window() names the real top-level window only
    // once the page has been placed in it. Later shows find it made and keep it.
    if (!toast_ && window()) toast_ = new ToastWidget(window());
}

} // namespace his

#include "moc_tab_navigation.cpp"
