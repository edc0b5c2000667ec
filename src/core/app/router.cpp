/*
 * Turns location strings into the route chain and state that views render. Every way of moving
 * (start, go, push, pop, the branch calls, refresh) ends in navigate(), which runs the redirect,
 * matches the path, replaces match_ and state_ and emits changed(). Pushed pages stack up in
 * pushed_, each with a coroutine waiting until pop(), go() or the destructor ends it. branchLast_
 * remembers the last location of each shell branch. Matched chains point into config_, which stays
 * unchanged after construction.
 */
#include "core/app/router.h"

#include <coroutine>
#include <utility>

#include <QCoreApplication>
#include <QUrl>

namespace his {

namespace {

// Pluses are replaced before percent-decoding so that an encoded plus survives: with plusIsSpace,
// "a+b%2Bc" gives "a b+c".
QString routerDecode(QString text, bool plusIsSpace) {
    if (plusIsSpace) text.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(text.toUtf8());
}

QStringList routerSegments(const QString& path) {
    return path.split(u'/', Qt::SkipEmptyParts);
}

QString routerJoin(const QString& base, const QString& child) {
    if (child.startsWith(u'/')) return child;
    if (base.endsWith(u'/')) return base + child;
    return base + u'/' + child;
}

// Matches `nodes` against segments[from..]; fills the chain parent first.
bool routerMatchNodes(const std::vector<RouteNode>& nodes, const QStringList& segments, int from,
                      const QString& base, RouteMatch& out) {
    // Depth first, in declaration order, and the first full match wins, so a literal such as "new"
    // has to stand before a sibling ":id" to win the same segment. out is written only on success,
    // which lets a failed subtree fall through to the next sibling without leaving anything
    // behind.
    for (const RouteNode& node : nodes) {
        const QStringList pattern = routerSegments(node.path);
        if (from + pattern.size() > segments.size()) continue;
        QHash<QString, QString> params;
        bool ok = true;
        for (int i = 0; i < pattern.size() && ok; ++i) {
            const QString& want = pattern[i];
            const QString& have = segments[from + i];
            if (want.startsWith(u':'))
                params.insert(want.mid(1), routerDecode(have, false));
            else
                ok = want == have;
        }
        if (!ok) continue;
        const QString full = routerJoin(base, node.path);
        const int next = from + int(pattern.size());
        if (next == segments.size()) {
            out.chain.push_back({&node, full});
            out.pathParameters.insert(params);
            return true;
        }
        RouteMatch inner;
        if (routerMatchNodes(node.children, segments, next, full, inner)) {
            out.chain.push_back({&node, full});
            out.chain.insert(out.chain.end(), inner.chain.begin(), inner.chain.end());
            out.pathParameters.insert(params);
            // Inserted after the parent's, so a child parameter of the same name replaces it.
            out.pathParameters.insert(inner.pathParameters);
            return true;
        }
    }
    return false;
}

RouterState routerStateFor(const RouteLocation& loc, const QVariant& extra) {
    RouterState st;
    st.uri = loc.uri();
    st.path = loc.path;
    st.query = loc.query;
    st.queryParameters = loc.queryParameters();
    st.extra = extra;
    return st;
}

// Eight redirects are followed; a ninth makes navigate() stop with an error.
constexpr int kRouterMaxRedirects = 8;

} // namespace

namespace router_detail {

// One pushed page: where it was pushed from and the push waiting for its end.
struct PendingPush {
    QString fromUri;
    QVariant fromExtra;
    std::coroutine_handle<> waiting;
    std::optional<QVariant> value;
    bool ended = false;

    // Resumes the push on the event loop (at once while the router is being destroyed: no loop
    // may follow).
    void end(std::optional<QVariant> answer, bool now) {
        if (ended) return;
        // Set before anything resumes, so a second end() does nothing and a push that has not
        // suspended yet sees it in await_ready().
        ended = true;
        value = std::move(answer);
        if (!waiting) return;
        const std::coroutine_handle<> handle = std::exchange(waiting, {});
        if (now || !QCoreApplication::instance()) handle.resume();
        else QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
};

class PushAwaiter {
public:
    explicit PushAwaiter(std::shared_ptr<PendingPush> entry) : entry_(std::move(entry)) {}
    // True when a slot of changed() already popped or left the page while push() was still
    // navigating; suspending then would wait for an end that has passed.
    bool await_ready() const noexcept { return entry_->ended; }
    void await_suspend(std::coroutine_handle<> waiting) { entry_->waiting = waiting; }
    std::optional<QVariant> await_resume() { return std::move(entry_->value); }

private:
    std::shared_ptr<PendingPush> entry_;
};

} // namespace router_detail

RouteLocation RouteLocation::parse(const QString& uri) {
    QString text = uri.trimmed();
    // The fragment goes first, so a "?" inside it is not taken for the query: "lab/7/?tab=1#x"
    // gives path "/lab/7" and query "tab=1".
    if (const qsizetype hash = text.indexOf(u'#'); hash >= 0) text.truncate(hash);
    RouteLocation loc;
    const qsizetype mark = text.indexOf(u'?');
    loc.path = mark >= 0 ? text.left(mark) : text;
    loc.query = mark >= 0 ? text.mid(mark + 1) : QString();
    if (!loc.path.startsWith(u'/')) loc.path.prepend(u'/');
    while (loc.path.size() > 1 && loc.path.endsWith(u'/')) loc.path.chop(1);
    return loc;
}

QHash<QString, QString> RouteLocation::queryParameters() const {
    QHash<QString, QString> out;
    for (const QString& pair : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        const QString name = routerDecode(eq >= 0 ? pair.left(eq) : pair, true);
        // A name without "=" is present with an empty value: "a=1&b&a=2" gives a = "1" and b
        // empty. queryValue() answers none only for a name that is absent.
        const QString value = eq >= 0 ? routerDecode(pair.mid(eq + 1), true) : QStringLiteral("");
        if (!out.contains(name)) out.insert(name, value);
    }
    return out;
}

std::optional<QString> RouterState::queryValue(const QString& name) const {
    const auto it = queryParameters.constFind(name);
    if (it == queryParameters.cend()) return std::nullopt;
    return *it;
}

std::optional<QString> RouterState::pathValue(const QString& name) const {
    const auto it = pathParameters.constFind(name);
    if (it == pathParameters.cend()) return std::nullopt;
    return *it;
}

Router::Router(RouteConfig config, QString initialLocation, QObject* parent)
    : QObject(parent), config_(std::move(config)), initial_(std::move(initialLocation)) {
    if (initial_.isEmpty() || initial_ == u"/") initial_ = QStringLiteral("/splash");
    branchLast_.resize(config_.branches.size());
}

Router::~Router() {
    auto pending = std::move(pushed_);
    for (auto& entry : pending) entry->end(std::nullopt, true);
}

void Router::start() {
    if (started_) return;
    started_ = true;
    navigate(initial_, {});
}

void Router::go(const QString& location, const QVariant& extra) {
    started_ = true;
    // Moved out before navigating, so a push made by a slot of changed() joins a fresh list and is
    // not ended with the old ones.
    auto left = std::move(pushed_);
    pushed_.clear();
    navigate(location, extra);
    for (auto& entry : left) entry->end(std::nullopt, false);
}

QCoro::Task<std::optional<QVariant>> Router::push(QString location, QVariant extra) {
    auto entry = std::make_shared<router_detail::PendingPush>();
    // Taken before navigate() replaces state_; pop() returns to this location.
    entry->fromUri = state_.uri;
    entry->fromExtra = state_.extra;
    pushed_.push_back(entry);
    started_ = true;
    navigate(std::move(location), std::move(extra));
    co_return co_await router_detail::PushAwaiter(entry);
}

bool Router::pop(std::optional<QVariant> value) {
    if (pushed_.empty()) return false;
    auto entry = pushed_.back();
    pushed_.pop_back();
    // Uses navigate() because go() would also end the older pushes still waiting below this one.
    navigate(entry->fromUri, entry->fromExtra);
    entry->end(std::move(value), false);
    return true;
}

void Router::goBranch(int index) {
    if (index < 0 || index >= branchCount()) return;
    if (const auto& last = branchLast_[size_t(index)]) {
        go(last->first, last->second);
        return;
    }
    const auto& routes = config_.branches[size_t(index)].routes;
    if (!routes.empty()) go(routes.front().path);
}

void Router::goBranchAt(int index, const QString& path) {
    if (index < 0 || index >= branchCount()) return;
    if (const auto& last = branchLast_[size_t(index)]) {
        const QString lastPath = RouteLocation::parse(last->first).path;
        // The added slash keeps "/lab" from claiming "/labels", while "/lab/12" counts as lying
        // under it.
        if (lastPath == path || lastPath.startsWith(path + u'/')) {
            go(last->first, last->second);
            return;
        }
    }
    go(path);
}

void Router::refresh() {
    if (!started_) return;
    navigate(state_.uri, state_.extra);
}

std::optional<RouteMatch> Router::matchPath(const QString& path) const {
    const QStringList segments = routerSegments(RouteLocation::parse(path).path);
    for (size_t b = 0; b < config_.branches.size(); ++b) {
        RouteMatch m;
        if (routerMatchNodes(config_.branches[b].routes, segments, 0, QStringLiteral("/"), m)) {
            m.branch = int(b);
            return m;
        }
    }
    RouteMatch m;
    if (routerMatchNodes(config_.routes, segments, 0, QStringLiteral("/"), m)) return m;
    return std::nullopt;
}

std::vector<PageSpec> Router::pages() const {
    std::vector<PageSpec> out;
    // A route without a builder still yields an empty spec, so the list lines up with the chain by
    // index. Each builder gets the same state, that of the whole location.
    for (const MatchedRoute& r : match_.chain)
        if (r.node->build) out.push_back(r.node->build(state_));
        else out.push_back(PageSpec{});
    return out;
}

// Takes its arguments by value: callers pass fields of state_ and branchLast_, both of which are
// overwritten here.
void Router::navigate(QString location, QVariant extra) {
    RouterState st;
    int hops = 0;
    for (;; ++hops) {
        st = routerStateFor(RouteLocation::parse(location), extra);
        if (!redirect_ || hops > kRouterMaxRedirects) break;
        const std::optional<QString> target = redirect_(st);
        // A redirect to the current location counts as staying. The parsed forms are compared, so
        // "/login/" equals "/login".
        if (!target || RouteLocation::parse(*target).uri() == st.uri) break;
        location = *target;
    }
    match_ = {};
    if (hops > kRouterMaxRedirects) {
        st.error = QStringLiteral("redirect loop: ") + st.uri;
    } else if (auto m = matchPath(st.path)) {
        match_ = std::move(*m);
        st.pathParameters = match_.pathParameters;
        st.matchedPath = match_.chain.back().fullPath;
        // Stored after the redirects, so goBranch() returns to the location really shown, with its
        // query and extra.
        if (match_.branch >= 0) branchLast_[size_t(match_.branch)] = {{st.uri, st.extra}};
    } else {
        st.error = QStringLiteral("no route for ") + st.path;
    }
    // match_ and state_ both describe the new location before the slots run, since a slot may call
    // pages() at once.
    state_ = std::move(st);
    emit changed();
}

} // namespace his

#include "moc_router.cpp"
