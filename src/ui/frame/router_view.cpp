/*
 * Turns the router's state into stacks of live widgets. On each router change RouterView picks
 * where the pages go: an error page, the root stack, or a branch stack inside the shell. The
 * chosen NavigatorStack compares the wanted pages with those it holds, keeps the matching ones
 * from the bottom up and builds the rest through the creator it is given. The shell is itself a
 * page of the root stack, so it and its hidden branches live as long as that page stays.
 */
#include "ui/frame/router_view.h"

#include <QEasingCurve>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/route_table.h"
#include "core/app/screen_names.h"
#include "core/store/translator.h"

namespace his {

namespace {

// Route names for the pages the view makes itself. showPages compares them like route patterns, so
// the two must differ from each other and from real routes.
const QString kRouterShellRoute = QStringLiteral("#shell");
const QString kRouterErrorRoute = QStringLiteral("#error");

// A local static is made on first use, so a host can be set before any RouterView exists.
RouterView::ShellHost& routerShellHost() {
    static RouterView::ShellHost host;
    return host;
}

// Adding the shell to the layout also makes it a child of home; the isAncestorOf checks in
// RouterView rely on that, and the shell is destroyed with home.
QWidget* routerDefaultShellHost(ShellView* shell, QWidget* parent) {
    auto* home = new QWidget(parent);
    home->setObjectName(QStringLiteral("homeScreen"));
    auto* layout = new QVBoxLayout(home);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell);
    return home;
}

// A page marked freshEveryBuild on either side never matches. Two pages without a key are equal
// when their screens are.
bool routerSameIdentity(const PageSpec& a, const PageSpec& b) {
    return !a.freshEveryBuild && !b.freshEveryBuild && a.screen == b.screen && a.key == b.key;
}

} // namespace

// Runs from the page's present position, so it must be laid out first. In a parent 800 wide, a
// page at x 0 starts at x 1200. The animation is a child of the page and goes with it if the page
// is destroyed midway.
void customSlideTransition(QWidget* page) {
    if (!page || !page->parentWidget()) return;
    auto* anim = new QPropertyAnimation(page, "pos", page);
    const QPoint end = page->pos();
    anim->setDuration(250);
    anim->setStartValue(QPoint(end.x() + int(1.5 * page->parentWidget()->width()), end.y()));
    anim->setEndValue(end);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    anim->setEasingCurve(curve);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

NavigatorStack::NavigatorStack(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("navigatorStack"));
}

QWidget* NavigatorStack::top() const { return entries_.empty() ? nullptr : entries_.back().widget.data(); }

// Null for an index out of range, and also for a page whose widget has been destroyed.
QWidget* NavigatorStack::pageAt(int index) const {
    return index >= 0 && index < depth() ? entries_[size_t(index)].widget.data() : nullptr;
}

// With A, B, C held and A, B, D wanted, two pages are kept, C is dropped and D is built. An empty
// list drops everything.
void NavigatorStack::showPages(const std::vector<Page>& pages, const RouterState& state,
                               const ScreenCreator& create) {
    size_t keep = 0;
    // The kept run stops at the first difference, and also at an entry whose widget has been
    // destroyed elsewhere.
    while (keep < pages.size() && keep < entries_.size() && entries_[keep].widget &&
           entries_[keep].route == pages[keep].route && routerSameIdentity(entries_[keep].spec, pages[keep].spec))
        ++keep;
    // A kept screen the new arguments do not fit is built again, with the pages above it.
    for (size_t i = 0; i < keep; ++i) {
        auto* routed = dynamic_cast<RoutedScreen*>(entries_[i].widget.data());
        // A refusal lowers keep to this depth: with three matching pages, a refusal by the second
        // leaves one kept and builds two. Screens that are not RoutedScreens stay and only their
        // stored spec changes.
        if (routed && !routed->updateRoute(pages[i].spec, state)) {
            keep = i;
            break;
        }
        entries_[i].spec = pages[i].spec;
    }
    // Drops from the top down. deleteLater lets a screen whose own signal led to this change
    // finish its handler first.
    for (size_t i = entries_.size(); i-- > keep;) {
        if (QWidget* w = entries_[i].widget) {
            removeWidget(w);
            w->deleteLater();
        }
        entries_.pop_back();
    }
    QWidget* pushed = nullptr;
    for (size_t i = keep; i < pages.size(); ++i) {
        QWidget* w = create(pages[i].spec, state, this);
        w->setProperty("routePath", pages[i].route);
        if (pages[i].spec.key) w->setProperty("routeKey", *pages[i].spec.key);
        addWidget(w);
        entries_.push_back({pages[i].route, pages[i].spec, w});
        pushed = w;
    }
    // A page kept below may have become the top one, so the current widget is set even when
    // nothing was built.
    if (QWidget* t = top()) setCurrentWidget(t);
    // Only a newly built top page slides in; going back to a kept page shows it at once, as does a
    // stack that is not visible.
    if (pushed && pushed == top() && pages.back().spec.kind == PageKind::slide && isVisible())
        customSlideTransition(pushed);
}

ShellView::ShellView(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("shellView"));
}

// A new branch starts empty; the caller fills it with showPages.
NavigatorStack* ShellView::ensureBranch(int index) {
    if (NavigatorStack* existing = branches_.value(index)) return existing;
    auto* stack = new NavigatorStack(this);
    stack->setObjectName(QStringLiteral("branch_%1").arg(index));
    branches_.insert(index, stack);
    addWidget(stack);
    return stack;
}

void ShellView::showBranch(int index) {
    setCurrentWidget(ensureBranch(index));
    current_ = index;
}

// The branch on show is kept even when it is not in keep. A released branch is made anew by
// ensureBranch on its next visit.
void ShellView::releaseBranchesExcept(const QSet<int>& keep) {
    for (auto it = branches_.begin(); it != branches_.end();) {
        if (it.key() == current_ || keep.contains(it.key())) {
            ++it;
            continue;
        }
        removeWidget(it.value());
        it.value()->deleteLater();
        it = branches_.erase(it);
    }
}

// Takes effect when the next shell is built; a shell already shown keeps its host.
void RouterView::setShellHost(ShellHost host) { routerShellHost() = std::move(host); }

RouterView::RouterView(Router& router, QWidget* parent)
    : QWidget(parent), router_(router), root_(new NavigatorStack(this)) {
    setObjectName(QStringLiteral("routerView"));
    root_->setObjectName(QStringLiteral("rootNavigator"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root_);
    // Connected before start(), so that a change the router reports while starting is not missed.
    connect(&router_, &Router::changed, this, &RouterView::rebuild);
    if (router_.started()) rebuild();
    else router_.start();
}

// A shell whose page was just dropped lives on until its deferred deletion, so it counts only
// while it is under the root's top page.
QWidget* RouterView::currentPage() const {
    if (shell_ && root_->top() && root_->top()->isAncestorOf(shell_))
        if (NavigatorStack* b = shell_->branch(shell_->currentBranch())) return b->top();
    return root_->top();
}

void RouterView::rebuild() {
    const RouterState& st = router_.state();
    const RouteMatch& m = router_.match();
    if (!st.error.isEmpty() || m.chain.empty()) {
        // The location serves as the key: the same wrong location keeps its error page, another
        // one builds a new page.
        root_->showPages({{kRouterErrorRoute, PageSpec{Screen::RouterErrorPage, {}, PageKind::standard,
                                                       st.uri, false}}},
                         st, [](const PageSpec&, const RouterState& s, QWidget* parent) { return new RouterErrorPage(s, parent); });
        return;
    }
    const std::vector<PageSpec> specs = router_.pages();
    std::vector<NavigatorStack::Page> pages;
    // Pages pair with the matched chain by index, so there must be no more specs than chain
    // entries.
    for (size_t i = 0; i < specs.size(); ++i) pages.push_back({m.chain[i].fullPath, specs[i]});
    const ScreenCreator screens = [](const PageSpec& spec, const RouterState& s, QWidget* parent) {
        return ScreenRegistry::instance().create(spec, s, parent);
    };
    // A route outside the shell opens inside the frame once it is shown (signed in), so the
    // sidebar, header and tabs stay a way back; the sign-in pages and the splash replace it.
    const bool inFrame = m.branch < 0 && shell_ && root_->top() && root_->top()->isAncestorOf(shell_) &&
                         routes::opensInFrame(st.path);
    // Showing these pages on the root stack drops the shell page, and with it the branches and
    // their screens.
    if (m.branch < 0 && !inFrame) {
        root_->showPages(pages, st, screens);
        return;
    }
    const int branch = inFrame ? ShellView::kOutsideBranch : m.branch;
    // Route and identity are the same every time, so the creator runs only when the shell page is
    // not already there. The shell is made without a parent; the host has to place it.
    root_->showPages({{kRouterShellRoute, PageSpec{Screen::HomeScreen, {}, PageKind::standard,
                                                   std::nullopt, false}}},
                     st, [this](const PageSpec&, const RouterState&, QWidget* parent) {
                         auto* shell = new ShellView;
                         shell_ = shell;
                         return routerShellHost() ? routerShellHost()(shell, parent) : routerDefaultShellHost(shell, parent);
                     });
    if (!shell_) return;
    // The branch is made current before its pages go in, because showPages slides a page only in a
    // visible stack.
    shell_->showBranch(branch);
    shell_->ensureBranch(branch)->showPages(pages, st, screens);
}

RouterErrorPage::RouterErrorPage(const RouterState& state, QWidget* parent)
    : QWidget(parent), title_(new QLabel(this)), location_(new QLabel(state.uri, this)) {
    setObjectName(QStringLiteral("routerErrorPage"));
    title_->setObjectName(QStringLiteral("routerErrorTitle"));
    title_->setProperty("role", QStringLiteral("headline"));
    location_->setObjectName(QStringLiteral("routerErrorLocation"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(title_, 0, Qt::AlignHCenter);
    layout->addWidget(location_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // Only the title follows the language; the location is fixed, since another one gets another
    // page.
    if (AppProviders* providers = AppProviders::current())
        connect(&providers->app(), &AppProvider::changed, this, &RouterErrorPage::retranslate);
    retranslate();
}

void RouterErrorPage::retranslate() { title_->setText(translate("Page_not_found")); }

} // namespace his

#include "moc_router_view.cpp"
