#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QHash>
#include <QString>

namespace his {

// The translation tables, one flat table of key → text per interface language ("en", "mn").
// A key missing from the current language's table is shown as it stands.
class Translator {
public:
    static Translator& instance();

    void clear();
    void install(const QString& language, QHash<QString, QString> table);
    // Reads a JSON object of texts; false with a message when the file is missing or malformed.
    bool installFile(const QString& language, const QString& path, std::string* error = nullptr);
    bool hasLanguage(const QString& language) const;
    // The installed table of a language; empty when there is none.
    QHash<QString, QString> table(const QString& language) const { return tables_.value(language); }

    QString language() const { return language_; }
    // An unknown language is kept as the current one; lookups then show the keys. Dates then
    // name months and weekdays in the language (DateTimeFormatting::setNames).
    void setLanguage(const QString& language);

    QString tr(const QString& key) const;
    QString tr(const char* key) const { return tr(QString::fromUtf8(key)); }
    QString tr(const std::string& key) const { return tr(QString::fromStdString(key)); }
    // The text of `key` for the count n, one key per plural form: key + ".one" or key + ".other"
    // as the current language's rule picks, "%n" in it replaced by n. Without that form: the
    // text of the key itself, else the key.
    QString trPlural(const QString& key, long long n) const;

    // Told of every key a lookup does not find in the current language's table (the screen walk
    // of the end-to-end tests reports the raw keys a screen shows); none by default.
    using MissObserver = std::function<void(const QString& key)>;
    void setMissObserver(MissObserver observer) { missObserver_ = std::move(observer); }

private:
    void showDateNames() const;

    QHash<QString, QHash<QString, QString>> tables_;
    QString language_ = QStringLiteral("en");
    MissObserver missObserver_;
};

// A translation table from its JSON text: an object of texts. Nothing, with the reason, otherwise.
std::optional<QHash<QString, QString>> readTranslationTable(std::string_view text,
                                                            std::string* error = nullptr);

// Translator::instance().tr(key).
QString translate(const QString& key);
QString translate(const char* key);
QString translate(const std::string& key);
// Translator::instance().trPlural(key, n).
QString translatePlural(const QString& key, long long n);
QString translatePlural(const char* key, long long n);

// A date pattern of the interface language (the text of `key`), `fallback` where the table lacks it.
std::string translatedPattern(const char* key, std::string_view fallback);

// The plural form a language gives the count n: ".one" or ".other". English says "one" of 1 only;
// Mongolian nouns keep one form after a number, so its texts are read from ".other".
const char* pluralSuffix(const QString& language, long long n);

namespace UtilsLocalization {
// Clears the tables and installs "en" from assets/translations/en-US.json, then "mn" from
// assets/translations/mn-MN.json. False with a message at the first failure.
bool initLanguages(std::string* error = nullptr);
} // namespace UtilsLocalization

} // namespace his
