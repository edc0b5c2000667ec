/*
 * Turns a raw status word into a translation key and that key into a label, and looks up the
 * word's colour without going through the key.
 */
#include "core/nursing/care_plan_status.h"

#include <algorithm>

#include "core/store/color_tables.h"
#include "core/store/translator.h"

namespace his {

std::string statusKey(std::string_view word) {
    const QString text = QString::fromUtf8(word.data(), qsizetype(word.size()));
    if (text.isEmpty()) return {};
    // The task words join with "-" ("not-started"), the keys with "_".
    QString key = text.left(1).toUpper() + text.mid(1).toLower();
    return key.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
}

QString statusLabel(const std::optional<std::string>& word) { return statusKeyLabel(statusKey(word.value_or(""))); }

QString statusKeyLabel(const std::string& key) {
    // Only listed keys are translated, so an unexpected word still shows in readable form:
    // "foo-bar" appears as "Foo_bar".
    const bool known = std::any_of(kCarePlanStatusTextKeys.begin(), kCarePlanStatusTextKeys.end(),
                                   [&](const char* k) { return key == k; });
    return known ? translate(key) : QString::fromStdString(key);
}

std::optional<Argb> carePlanStatusColorOf(const std::optional<std::string>& word) {
    if (!word) return std::nullopt;
    // The word itself is looked up, not its key, so "on-hold" and "ON_HOLD" remain different words
    // here.
    return colorOfLowered(carePlanStatusColor(), QString::fromStdString(*word));
}

} // namespace his
