#include "screen_walk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSplitterHandle>
#include <QTimer>
#include <QWidget>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/route_table.h"
#include "core/app/theme_mode.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"
#include "ui/common/sideways_scroll.h"
#include "ui/frame/tab_navigation.h"

namespace his {
namespace {

// A screen opened is given this long before it counts as settled; a language switch, made at
// once, less.
constexpr int kSettleMinMs = 300;
constexpr int kSwitchSettleMinMs = 50;
constexpr int kSettleMaxMs = 6000;
constexpr int kPollMs = 100;
constexpr int kFailuresShownPerRoute = 12;
constexpr double kContrast = 4.5;

const QRegularExpression& cyrillicWord() {
    static const QRegularExpression word(QStringLiteral("[\\x{0400}-\\x{04FF}]+"));
    return word;
}

QMainWindow* mainWindow() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QMainWindow*>(top); window && window->isVisible()) return window;
    return nullptr;
}

bool reallyShown(const QWidget* w) { return w->isVisible() && w->window()->isVisible(); }

bool insideKind(const QWidget* w, const std::function<bool(const QWidget*)>& kind) {
    for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget())
        if (kind(up)) return true;
    return false;
}

bool insideScrollArea(const QWidget* w) {
    return insideKind(w, [](const QWidget* up) { return qobject_cast<const QAbstractScrollArea*>(up) != nullptr; });
}

bool inLayout(const QLayout* layout, const QWidget* w) {
    if (!layout) return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) return true;
        if (item->layout() && inLayout(item->layout(), w)) return true;
    }
    return false;
}

// The smallest size the widget's layout may give it, as the layouts compute it.
QSize smallestAllowed(const QWidget* w) {
    const QSizePolicy policy = w->sizePolicy();
    const QSize hint = w->sizeHint(), minimumHint = w->minimumSizeHint();
    auto side = [](QSizePolicy::Policy p, int hintSide, int minimumSide, int set) {
        if (set > 0) return set;
        if (p == QSizePolicy::Ignored) return 0;
        if (p & QSizePolicy::ShrinkFlag) return std::max(0, minimumSide);
        return std::max({0, hintSide, minimumSide});
    };
    // A widget capped below its hint (a collapsed banner) is held there on purpose.
    return {std::min(w->maximumWidth(), side(policy.horizontalPolicy(), hint.width(), minimumHint.width(), w->minimumWidth())),
            std::min(w->maximumHeight(), side(policy.verticalPolicy(), hint.height(), minimumHint.height(), w->minimumHeight()))};
}

QString nameOf(const QWidget* w) {
    QString name = w->objectName();
    for (const QWidget* up = w->parentWidget(); name.isEmpty() && up; up = up->parentWidget())
        if (!up->objectName().isEmpty()) name = up->objectName() + u'>';
    return name + u'(' + QLatin1String(w->metaObject()->className()) + u')';
}

// The fixed texts a widget shows (a table's cells are records; its column titles are not).
QStringList fixedTexts(const QWidget* w) {
    QStringList out;
    if (auto* label = qobject_cast<const QLabel*>(w)) out << label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) out << button->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) out << edit->placeholderText();
    if (auto* header = qobject_cast<const QHeaderView*>(w); header && header->model())
        for (int s = 0; s < header->count(); ++s)
            if (!header->isSectionHidden(s)) out << header->model()->headerData(s, header->orientation()).toString();
    out.removeAll(QString());
    for (QString& text : out)
        if (text.contains(u'<')) text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return out;
}

double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The contrast of a text against its background inside a rectangle of the window's picture:
// the most frequent colour is the background, the colour that stands out most from it the text.
double textContrast(const QImage& picture, const QRect& area) {
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[picture.pixel(x, y) | 0xff000000u];
    if (counts.isEmpty()) return 21.0;
    QRgb background = counts.begin().key();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > counts.value(background)) background = it.key();
    double best = 1.0;
    for (auto it = counts.begin(); it != counts.end(); ++it) best = std::max(best, contrast(QColor(it.key()), QColor(background)));
    return best;
}

QSet<QString> wordsOfData(const QString& folder) {
    QSet<QString> words;
    if (folder.isEmpty()) return words;
    std::function<void(const QJsonValue&)> collect = [&](const QJsonValue& value) {
        if (value.isString()) {
            auto it = cyrillicWord().globalMatch(value.toString());
            while (it.hasNext()) {
                // A name may show shortened ("Мө."): every start of a word counts too.
                const QString word = it.next().captured().toLower();
                for (qsizetype n = 1; n <= word.size(); ++n) words.insert(word.left(n));
            }
        } else if (value.isArray()) {
            for (const QJsonValue& item : value.toArray()) collect(item);
        } else if (value.isObject()) {
            const QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it) {
                collect(QJsonValue(it.key()));
                collect(it.value());
            }
        }
    };
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        collect(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
    }
    return words;
}

QHash<QString, QString> locationsFrom(const QString& path) {
    QHash<QString, QString> out;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return out;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it) out.insert(it.key(), it.value().toString());
    return out;
}

void collectRoutes(const std::vector<RouteNode>& nodes, const QString& parent, QStringList& out) {
    for (const RouteNode& node : nodes) {
        const QString path = node.path.startsWith(u'/') ? node.path : parent + u'/' + node.path;
        if (!out.contains(path)) out << path;
        collectRoutes(node.children, path, out);
    }
}

// Every route a signed-in user can open: the shell's and those outside it, less the sign-in
// pages and the splash, which end the session's frame by design.
QStringList walkedRoutes(const AppProvider& app, const QStringList& only) {
    const RouteConfig config = routes::appRoutes(app);
    QStringList all;
    for (const ShellBranch& branch : config.branches) collectRoutes(branch.routes, QString(), all);
    collectRoutes(config.routes, QString(), all);
    QStringList out;
    for (const QString& path : all) {
        if (path.startsWith(u"/auth") || path == u"/splash") continue;
        if (!only.isEmpty() && std::none_of(only.begin(), only.end(), [&](const QString& p) { return path.startsWith(p); }))
            continue;
        out << path;
    }
    return out;
}

// A key of the tables reads like one ("Total_slot"): a text with an underscore and no blanks.
bool looksLikeKey(const QString& text) {
    return text.contains(u'_') && !text.contains(QRegularExpression(QStringLiteral("\\s")));
}

QString slugOf(const QString& route) {
    QString slug = route;
    slug.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    slug.remove(QRegularExpression(QStringLiteral("^-+|-+$")));
    return slug.isEmpty() ? QStringLiteral("root") : slug;
}

QList<QWidget*> shownIn(QWidget* window) {
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (reallyShown(w) && w->isVisibleTo(window)) out << w;
    return out;
}

} // namespace

QStringList checkShownScreen(QMainWindow* window, const ScreenCheck& check) {
    QStringList out;
    if (window->size() != check.window)
        out << QStringLiteral("the window grew to %1x%2").arg(window->width()).arg(window->height());
    for (const char* part : {"sideBar", "header", "tabNavigation"}) {
        QWidget* w = window->findChild<QWidget*>(QLatin1String(part));
        if (!w || !w->isVisibleTo(window)) out << QStringLiteral("the frame's %1 is not shown").arg(QLatin1String(part));
    }
    const QList<QWidget*> widgets = shownIn(window);
    const QRect bounds = window->rect().adjusted(-1, -1, 1, 1);
    const QImage picture = check.dark ? window->grab().toImage() : QImage();
    for (QWidget* w : widgets) {
        if (qobject_cast<QScrollBar*>(w) || qobject_cast<QSplitterHandle*>(w)) continue;
        const bool inItemView = insideKind(w, [](const QWidget* up) { return qobject_cast<const QAbstractItemView*>(up); });
        const QRect area(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!insideScrollArea(w) && !bounds.contains(area))
            out << QStringLiteral("%1 is cut by the window").arg(nameOf(w));
        if (!inItemView && w->parentWidget() && inLayout(w->parentWidget()->layout(), w)) {
            const QSize least = smallestAllowed(w);
            if (w->width() < least.width() - 1 || w->height() < least.height() - 1)
                out << QStringLiteral("%1 is squeezed to %2x%3 below %4x%5")
                           .arg(nameOf(w)).arg(w->width()).arg(w->height()).arg(least.width()).arg(least.height());
        }
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(w);
            scroll && !qobject_cast<QAbstractItemView*>(w) && !scrollsSidewaysByDesign(w) &&
            scroll->horizontalScrollBar()->isVisible())
            out << QStringLiteral("%1 scrolls sideways").arg(nameOf(w));
        if (inItemView || w->width() == 0 || w->height() == 0) continue;
        for (const QString& text : fixedTexts(w)) {
            if (text == check.ownTitle) continue;  // the walk's own tab title
            if (check.missedKeys.contains(text) && looksLikeKey(text))
                out << QStringLiteral("the raw key \"%1\" shows in %2").arg(text, nameOf(w));
            if (check.english) {
                auto it = cyrillicWord().globalMatch(text);
                while (it.hasNext()) {
                    const QString word = it.next().captured();
                    if (!check.dataWords.contains(word.toLower())) {
                        out << QStringLiteral("\"%1\" in English in %2").arg(text.left(60), nameOf(w));
                        break;
                    }
                }
            }
        }
        // The part of the widget its parents let show (a row scrolled out of its view shows none).
        const QRect seen = w->visibleRegion().boundingRect().translated(area.topLeft());
        // Measured only where it shows whole: a sliver at a scroll area's edge may hold no text.
        if (check.dark && w->isEnabled() && !fixedTexts(w).isEmpty() && seen.width() >= w->width() - 1 &&
            seen.height() >= w->height() - 1 && seen.width() > 4 && seen.height() > 4) {
            if (auto* label = qobject_cast<QLabel*>(w); label && !label->pixmap().isNull()) continue;
            const double ratio = textContrast(picture, seen);
            if (ratio < kContrast)
                out << QStringLiteral("the text of %1 stands out only %2:1").arg(nameOf(w)).arg(ratio, 0, 'f', 1);
        }
    }
    return out;
}

namespace {

class ScreenWalk : public QObject {
public:
    ScreenWalk(ScreenWalkOptions options, std::function<void(QStringList)> done)
        : options_(std::move(options)), done_(std::move(done)) {
        dataWords_ = wordsOfData(options_.dataFolder);
        locations_ = locationsFrom(options_.locationsFile);
        const auto en = Translator::instance().table(QStringLiteral("en"));
        const auto mn = Translator::instance().table(QStringLiteral("mn"));
        for (auto it = en.begin(); it != en.end(); ++it)
            if (mn.value(it.key()) != it.value()) onlyIn_[QStringLiteral("en")].insert(it.value());
        for (auto it = mn.begin(); it != mn.end(); ++it)
            if (en.value(it.key()) != it.value()) onlyIn_[QStringLiteral("mn")].insert(it.value());
        for (auto it = en.begin(); it != en.end(); ++it)
            if (mn.value(it.key()) == it.value()) onlyIn_[QStringLiteral("en")].remove(it.value());
        Translator::instance().setMissObserver([this](const QString& key) { missed_.insert(key); });
        timer_.setInterval(kPollMs);
        connect(&timer_, &QTimer::timeout, this, &ScreenWalk::tick);
    }
    ~ScreenWalk() override { Translator::instance().setMissObserver({}); }

    void start() {
        AppProviders* providers = AppProviders::current();
        QMainWindow* window = mainWindow();
        if (!providers || !window) {
            finish({QStringLiteral("the walk needs the signed-in main window")});
            return;
        }
        routes_ = walkedRoutes(providers->app(), options_.only);
        std::fprintf(stderr, "widget driver: walk of %lld routes at %dx%d\n", static_cast<long long>(routes_.size()),
                     options_.window.width(), options_.window.height());
        window->resize(options_.window);
        total_.start();
        timer_.start();
        openNext();
    }

private:
    enum class Phase { settling, switched, back };

    AppProvider& app() { return AppProviders::current()->app(); }

    void openNext() {
        if (at_ >= routes_.size()) {
            finish(failures_);
            return;
        }
        const QString route = routes_[at_];
        QString location = locations_.value(route, route);
        location.replace(QStringLiteral(":id"), QStringLiteral("1"));
        if (QMainWindow* window = mainWindow(); window && window->size() != options_.window) window->resize(options_.window);
        missed_.clear();
        phase_ = Phase::settling;
        clock_.restart();
        stableSince_ = -1;
        std::fprintf(stderr, "widget driver: walk %s (%lld ms in)\n", qPrintable(location),
                     static_cast<long long>(total_.elapsed()));
        location_ = location.toStdString();
        // As the menu opens a screen: in a tab of its own, closed again once checked.
        if (TabNavigation* tabs = TabNavigation::current()) {
            TabModel tab;
            tab.title = location_;
            tab.path = location_;
            tabs->addTab(std::move(tab));
        } else {
            app().router().go(location);
        }
    }

    void closeTab() {
        TabNavigation* tabs = TabNavigation::current();
        if (!tabs) return;
        const auto& list = tabs->tabs().tabs();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].path == location_ && list.size() > 1) {
                tabs->closeTabNow(int(i));
                return;
            }
    }

    bool loadingShown() const {
        for (QWidget* w : QApplication::allWidgets()) {
            if (!reallyShown(w)) continue;
            const QLatin1String kind(w->metaObject()->className());
            if (kind == QLatin1String("his::AppLoading") || kind == QLatin1String("his::AppShimmer") ||
                kind == QLatin1String("his::AppFullScreenLoader") || kind == QLatin1String("his::AppLoadingAnimation"))
                return true;
        }
        return false;
    }

    // True once the screen has shown no loading view for a few polls (or the limit passed).
    bool settled() {
        const qint64 now = clock_.elapsed();
        if (now < (phase_ == Phase::settling ? kSettleMinMs : kSwitchSettleMinMs)) return false;
        if (now > kSettleMaxMs) return true;
        if (loadingShown()) {
            stableSince_ = -1;
            return false;
        }
        if (stableSince_ < 0) stableSince_ = now;
        return now - stableSince_ >= 2 * kPollMs;
    }

    void tick() {
        if (!settled()) return;
        const QString route = routes_[at_];
        if (phase_ == Phase::settling) {
            if (!checkScreen(route)) {
                lookedAgain_ = true;
                clock_.restart();
                stableSince_ = -1;
                return;
            }
            lookedAgain_ = false;
            picture(route);
            left_ = Translator::instance().language();
            app().changeLanguage(left_ == u"mn" ? QStringLiteral("en") : QStringLiteral("mn"));
            phase_ = Phase::switched;
        } else if (phase_ == Phase::switched) {
            checkSwitched(route, left_);
            app().changeLanguage(left_);
            phase_ = Phase::back;
        } else {
            // Dialogs a screen opened on its own are closed before the next route.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top != mainWindow() && top->isWindow() && top->isModal()) top->close();
            closeTab();
            ++at_;
            openNext();
            return;
        }
        clock_.restart();
        stableSince_ = -1;
    }

    void fail(const QString& route, const QString& what) {
        int& count = perRoute_[route];
        ++count;
        if (count <= kFailuresShownPerRoute) failures_ << route + QStringLiteral(": ") + what;
        else if (count == kFailuresShownPerRoute + 1) failures_ << route + QStringLiteral(": (more left out)");
    }

    // The screen's faults; nothing when it has none. A screen with faults is looked at once more
    // after another settling (a layout a step behind the last reply), and only what stays counts.
    bool checkScreen(const QString& route) {
        QMainWindow* window = mainWindow();
        if (!window) {
            fail(route, QStringLiteral("the main window is gone"));
            return true;
        }
        ScreenCheck check;
        check.window = options_.window;
        check.english = Translator::instance().language() != u"mn";
        check.dark = app().themeMode() == EThemeMode::dark;
        check.dataWords = dataWords_;
        check.missedKeys = missed_;
        check.ownTitle = QString::fromStdString(location_);
        const QStringList faults = checkShownScreen(window, check);
        if (!faults.isEmpty() && !lookedAgain_) return false;
        for (const QString& what : faults) fail(route, what);
        return true;
    }

    void checkSwitched(const QString& route, const QString& left) {
        QMainWindow* window = mainWindow();
        if (!window) return;
        const QSet<QString>& stale = onlyIn_[left];
        for (QWidget* w : shownIn(window)) {
            if (insideKind(w, [](const QWidget* up) { return qobject_cast<const QAbstractItemView*>(up); })) continue;
            if (w->width() == 0 || w->height() == 0) continue;
            for (const QString& text : fixedTexts(w))
                if (text != QString::fromStdString(location_) && stale.contains(text) && !dataWords_.contains(text.toLower()))
                    fail(route, QStringLiteral("\"%1\" stays in %2 after the language switch (%3)")
                                    .arg(text.left(60), left, nameOf(w)));
        }
    }

    void picture(const QString& route) {
        const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
        QMainWindow* window = mainWindow();
        if (folder.isEmpty() || !window) return;
        const QString name = QStringLiteral("walk-%1-%2x%3%4.png")
                                 .arg(slugOf(route))
                                 .arg(options_.window.width())
                                 .arg(options_.window.height())
                                 .arg(qEnvironmentVariable("HIS_SNAPSHOT_SUFFIX").remove(u'/'));
        window->grab().save(QDir(folder).filePath(name));
    }

    void finish(QStringList failures) {
        timer_.stop();
        auto done = std::move(done_);
        deleteLater();
        if (done) done(std::move(failures));
    }

    ScreenWalkOptions options_;
    std::function<void(QStringList)> done_;
    QSet<QString> dataWords_;
    QHash<QString, QString> locations_;
    QHash<QString, QSet<QString>> onlyIn_;
    QSet<QString> missed_;
    QStringList routes_;
    qsizetype at_ = 0;
    Phase phase_ = Phase::settling;
    QString left_;
    std::string location_;
    QStringList failures_;
    QHash<QString, int> perRoute_;
    QTimer timer_;
    QElapsedTimer clock_, total_;
    qint64 stableSince_ = -1;
    bool lookedAgain_ = false;
};

} // namespace

void startScreenWalk(const ScreenWalkOptions& options, std::function<void(QStringList failures)> done) {
    auto* walk = new ScreenWalk(options, std::move(done));
    walk->setParent(qApp);
    walk->start();
}

} // namespace his
