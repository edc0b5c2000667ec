/*
 * Keeps one key-to-text table per language and answers lookups from the table of the current
 * language, falling back to the key. Tables come from JSON files through installFile,
 * readTranslationTable and install; the free translate functions read them through the single
 * Translator instance. Month and weekday names are pushed out to DateTimeFormatting, so each
 * change of the tables or the language ends in showDateNames. initLanguages clears the tables
 * before it loads, and it does not choose a language.
 */
#include "core/store/translator.h"

#include <vector>

#include <QFile>

#include "core/base/date_extensions.h"
#include "core/base/json_parse.h"
#include "core/base/json_view.h"
#include "core/base/schema.h"
#include "core/store/asset_root.h"
#include "core/store/language_flag.h"
#include "core/store/option_lists.h"

namespace his {

Translator& Translator::instance() {
    static Translator translator;
    return translator;
}

// The current language and the miss observer are kept. With no tables left, showDateNames takes
// back the names set earlier.
void Translator::clear() {
    tables_.clear();
    showDateNames();
}

// A table installed earlier for the language is replaced whole, not merged. The date names change
// only when the language is the one in use.
void Translator::install(const QString& language, QHash<QString, QString> table) {
    tables_.insert(language, std::move(table));
    if (language == language_) showDateNames();
}

void Translator::showDateNames() const {
    // Without a table tr would return bare keys as names, so the names are withdrawn, as they are
    // for English.
    if (language_ == u"en" || !tables_.contains(language_)) {
        DateTimeFormatting::setNames(std::nullopt);
        return;
    }
    static constexpr const char* kWeekdayTextKeys[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                                       "Friday", "Saturday", "Sunday"};
    DateTimeFormatting::Names names;
    // A name missing from the table becomes its key, and the miss observer is told, since these
    // lookups go through tr.
    for (std::size_t i = 0; i < 12; ++i) {
        names.months[i] = tr(monthKeys()[i]).toStdString();
        names.shortMonths[i] = tr(shortMonthKeys()[i]).toStdString();
    }
    for (std::size_t i = 0; i < 7; ++i) {
        names.weekdays[i] = tr(kWeekdayTextKeys[i]).toStdString();
        names.shortWeekdays[i] = tr(shortWeekdayKeys()[i]).toStdString();
    }
    DateTimeFormatting::setNames(std::move(names));
}

// Installing is the last step, so after a failed read or parse the table installed before stays in
// use.
bool Translator::installFile(const QString& language, const QString& path, std::string* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = "Cannot read " + path.toStdString() + ": " +
                            file.errorString().toStdString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    std::string why;
    // The view points into bytes, which must live through this call; the table returned holds its
    // own copies.
    auto table = readTranslationTable(std::string_view(bytes.constData(), std::size_t(bytes.size())), &why);
    if (!table) {
        if (error) *error = "Malformed translation table " + path.toStdString() + ": " + why;
        return false;
    }
    install(language, std::move(*table));
    return true;
}

std::optional<QHash<QString, QString>> readTranslationTable(std::string_view text, std::string* error) {
    // A flat key → text table; a later duplicate key wins. Read from the parsed text in one pass:
    // a tree of this size would check every key against all before it.
    const ParsedReply parsed(text);
    if (parsed.ok() && parsed.root().isObject()) {
        const JsonView root = parsed.root();
        // The first call only counts the members, to size the vector; the second fills it.
        std::vector<JsonView::Member> members(root.members(nullptr, 0));
        root.members(members.data(), members.size());
        QHash<QString, QString> table;
        table.reserve(qsizetype(members.size()));
        for (const JsonView::Member& m : members) {
            const QString key = QString::fromUtf8(m.key.data(), qsizetype(m.key.size()));
            std::string_view value;
            // One value that is not a text rejects the whole table, so no half-read table is ever
            // returned.
            try {
                value = m.value.text();
            } catch (const JsonTypeMismatch&) {
                if (error) *error = "the value of \"" + std::string(m.key) + "\" is not a text";
                return std::nullopt;
            }
            // Insert replaces an earlier entry, which is how the later duplicate wins:
            // {"A":"x","A":"y"} gives "y".
            table.insert(key, QString::fromUtf8(value.data(), qsizetype(value.size())));
        }
        return table;
    }
    // Text the fast parser refuses, or not an object: the tree parser reads it or names the fault.
    const JsonParsed tree = parseJsonLimited(text);
    // Valid JSON of another kind, such as [1], has no parser message, so the reason is given here.
    if (!tree.ok() || !tree.value.is_object()) {
        if (error) *error = tree.ok() ? std::string("not a JSON object") : tree.error;
        return std::nullopt;
    }
    QHash<QString, QString> table;
    for (auto it = tree.value.begin(); it != tree.value.end(); ++it) {
        if (!it->is_string()) {
            if (error) *error = "the value of \"" + it.key() + "\" is not a text";
            return std::nullopt;
        }
        table.insert(QString::fromStdString(it.key()), QString::fromStdString(it->get_ref<const std::string&>()));
    }
    return table;
}

bool Translator::hasLanguage(const QString& language) const { return tables_.contains(language); }

namespace {
namespace HIS_LOCAL {
// Mirrors language_ == "mn" so that interfaceInMongolian compares no strings. It starts false to
// match the default "en", and setLanguage is its only writer.
bool& mongolianFlag() {
    static bool mongolian = false;
    return mongolian;
}
} // namespace HIS_LOCAL
} // namespace

bool interfaceInMongolian() { return HIS_LOCAL::mongolianFlag(); }

// language_ must be set before showDateNames, which reads it to pick the table.
void Translator::setLanguage(const QString& language) {
    language_ = language;
    HIS_LOCAL::mongolianFlag() = language == u"mn";
    showDateNames();
}

// The observer hears of a key only when the language has a table; with no table at all, the key
// comes back silently.
QString Translator::tr(const QString& key) const {
    const auto table = tables_.constFind(language_);
    if (table == tables_.constEnd()) return key;
    const auto text = table->constFind(key);
    if (text != table->constEnd()) return *text;
    if (missObserver_) missObserver_(key);
    return key;
}

// A miss is recognised by the text being equal to the key, so an entry whose text is its own key
// also gives the fallback.
std::string translatedPattern(const char* key, std::string_view fallback) {
    const QString text = translate(key);
    return text == QLatin1String(key) ? std::string(fallback) : text.toStdString();
}

// Languages other than "mn" follow the English rule, where 0 and -1 take ".other".
const char* pluralSuffix(const QString& language, long long n) {
    if (language == QLatin1String("mn")) return ".other";
    return n == 1 ? ".one" : ".other";
}

// For the key "Day" and n = 1 in "en", "Day.one" is tried, then "Day", then the key itself is
// used. The observer is told the key without its suffix, and only when both lookups fail.
QString Translator::trPlural(const QString& key, long long n) const {
    QString text = key;
    const auto table = tables_.constFind(language_);
    if (table != tables_.constEnd()) {
        if (const auto form = table->constFind(key + QLatin1String(pluralSuffix(language_, n)));
            form != table->constEnd())
            text = *form;
        else if (const auto plain = table->constFind(key); plain != table->constEnd())
            text = *plain;
        else if (missObserver_)
            missObserver_(key);
    }
    // The count is filled in even when the text is the bare key; text is a copy, so the table
    // keeps its "%n".
    return text.replace(QLatin1String("%n"), QString::number(n));
}

QString translatePlural(const QString& key, long long n) { return Translator::instance().trPlural(key, n); }
QString translatePlural(const char* key, long long n) { return Translator::instance().trPlural(QString::fromUtf8(key), n); }

QString translate(const QString& key) { return Translator::instance().tr(key); }
QString translate(const char* key) { return Translator::instance().tr(key); }
QString translate(const std::string& key) { return Translator::instance().tr(key); }

// The && stops at the first failure: if "en" fails, "mn" is not tried and no table is left; if
// "mn" fails, "en" stays installed.
bool UtilsLocalization::initLanguages(std::string* error) {
    auto& translator = Translator::instance();
    translator.clear();
    return translator.installFile(QStringLiteral("en"),
                                  assetPath(QStringLiteral("assets/translations/en-US.json")),
                                  error) &&
           translator.installFile(QStringLiteral("mn"),
                                  assetPath(QStringLiteral("assets/translations/mn-MN.json")),
                                  error);
}

} // namespace his
