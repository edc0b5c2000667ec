#include "ui/common/language_follow.h"

#include <memory>
#include <utility>

#include <QHash>
#include <QObject>
#include <QSet>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Text of the language left → the text of the same key in the new one; texts that stand for
// keys with different new texts are left out.
QHash<QString, QString> textMap(const QHash<QString, QString>& left, const QHash<QString, QString>& next) {
    QHash<QString, QString> out;
    QSet<QString> ambiguous;
    for (auto it = left.begin(); it != left.end(); ++it) {
        const auto found = next.constFind(it.key());
        if (found == next.constEnd() || *found == it.value() || it.value().isEmpty()) continue;
        const auto seen = out.constFind(it.value());
        if (seen != out.constEnd() && *seen != *found) ambiguous.insert(it.value());
        else out.insert(it.value(), *found);
    }
    // A text several keys share is the key named as it reads, when there is one ("Age" → "Age").
    for (const QString& text : ambiguous) {
        const auto own = next.constFind(text);
        if (left.value(text) == text && own != next.constEnd() && *own != text) out.insert(text, *own);
        else out.remove(text);
    }
    return out;
}

// The map of the last two tables asked for (the same installed tables, not copies of them): a
// switch builds it once for every widget that asks.
struct SwitchMap {
    QHash<QString, QString> left, next;
    QHash<QString, QString> texts;
};

const QHash<QString, QString>& cachedMap(const QString& from, const QString& to) {
    static SwitchMap map;
    const Translator& translator = Translator::instance();
    const QHash<QString, QString> left = translator.table(from), next = translator.table(to);
    if (!map.left.isSharedWith(left) || !map.next.isSharedWith(next)) map = {left, next, textMap(left, next)};
    return map.texts;
}

} // namespace HIS_LOCAL
} // namespace

void followLanguage(QObject* context, std::function<void(const QString& from, const QString& to)> switched) {
    AppProviders* providers = AppProviders::current();
    if (!providers || !context) return;
    AppProvider* app = &providers->app();
    auto shown = std::make_shared<QString>(app->languageCode());
    QObject::connect(app, &AppProvider::changed, context, [app, shown, switched = std::move(switched)] {
        const QString now = app->languageCode();
        if (now == *shown) return;
        const QString from = std::exchange(*shown, now);
        switched(from, now);
    });
}

std::optional<QString> switchedText(const QString& text, const QString& from, const QString& to) {
    if (from == to || text.isEmpty()) return std::nullopt;
    const QHash<QString, QString>& map = HIS_LOCAL::cachedMap(from, to);
    const auto found = map.constFind(text);
    if (found == map.constEnd()) return std::nullopt;
    return *found;
}

} // namespace his
