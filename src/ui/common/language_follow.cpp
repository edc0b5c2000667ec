#include "ui/common/language_follow.h"

#include <memory>
#include <utility>

#include <QHash>
#include <QObject>
#include <QStringList>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Text of the language left → the text of the same key in the new one; a text several keys with
// different new texts share goes to `shared` instead, with those keys.
struct SwitchTexts {
    QHash<QString, QString> texts;
    QHash<QString, QStringList> shared;
};

SwitchTexts switchTexts(const QHash<QString, QString>& left, const QHash<QString, QString>& next) {
    SwitchTexts out;
    QHash<QString, QStringList> keys;
    for (auto it = left.begin(); it != left.end(); ++it) {
        const auto found = next.constFind(it.key());
        if (found == next.constEnd() || *found == it.value() || it.value().isEmpty()) continue;
        keys[it.value()] << it.key();
        const auto seen = out.texts.constFind(it.value());
        if (seen == out.texts.constEnd()) out.texts.insert(it.value(), *found);
        else if (*seen != *found) out.shared.insert(it.value(), {});
    }
    for (auto it = out.shared.begin(); it != out.shared.end(); ++it) {
        out.texts.remove(it.key());
        it.value() = keys.value(it.key());
    }
    return out;
}

// The texts of the last two tables asked for (the same installed tables, not copies of them): a
// switch builds them once for every widget that asks.
struct SwitchMap {
    QHash<QString, QString> left, next;
    SwitchTexts texts;
};

const SwitchMap& cachedMap(const QString& from, const QString& to) {
    static SwitchMap map;
    const Translator& translator = Translator::instance();
    const QHash<QString, QString> left = translator.table(from), next = translator.table(to);
    if (!map.left.isSharedWith(left) || !map.next.isSharedWith(next)) map = {left, next, switchTexts(left, next)};
    return map;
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
    const HIS_LOCAL::SwitchMap& map = HIS_LOCAL::cachedMap(from, to);
    if (const auto found = map.texts.texts.constFind(text); found != map.texts.texts.constEnd()) return *found;
    // A text several keys share: a widget shows the translator's own string (translate() hands it
    // out, and copies keep its characters), so the key whose text it is tells which one it was.
    const auto keys = map.texts.shared.constFind(text);
    if (keys == map.texts.shared.constEnd()) return std::nullopt;
    for (const QString& key : *keys)
        if (map.left.value(key).constData() == text.constData()) return map.next.value(key);
    // Made otherwise (copied through a record): the key named as the text reads, when there is one.
    if (keys->contains(text)) return map.next.value(text);
    return std::nullopt;
}

} // namespace his
