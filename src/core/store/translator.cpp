#include "core/store/translator.h"

#include <QFile>

#include "core/base/json_parse.h"
#include "core/store/asset_root.h"

namespace his {

Translator& Translator::instance() {
    static Translator translator;
    return translator;
}

void Translator::clear() { tables_.clear(); }

void Translator::install(const QString& language, QHash<QString, QString> table) {
    tables_.insert(language, std::move(table));
}

bool Translator::installFile(const QString& language, const QString& path, std::string* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = "Cannot read " + path.toStdString() + ": " +
                            file.errorString().toStdString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    std::string why;
    auto table = readTranslationTable(std::string_view(bytes.constData(), std::size_t(bytes.size())), &why);
    if (!table) {
        if (error) *error = "Malformed translation table " + path.toStdString() + ": " + why;
        return false;
    }
    install(language, std::move(*table));
    return true;
}

std::optional<QHash<QString, QString>> readTranslationTable(std::string_view text, std::string* error) {
    // A flat key → text table; a later duplicate key wins.
    const JsonParsed parsed = parseJsonLimited(text);
    if (!parsed.ok() || !parsed.value.is_object()) {
        if (error) *error = parsed.ok() ? std::string("not a JSON object") : parsed.error;
        return std::nullopt;
    }
    QHash<QString, QString> table;
    table.reserve(qsizetype(parsed.value.size()));
    for (auto it = parsed.value.begin(); it != parsed.value.end(); ++it) {
        if (!it->is_string()) {
            if (error) *error = "the value of \"" + it.key() + "\" is not a text";
            return std::nullopt;
        }
        table.insert(QString::fromStdString(it.key()),
                     QString::fromStdString(it->get_ref<const std::string&>()));
    }
    return table;
}

bool Translator::hasLanguage(const QString& language) const { return tables_.contains(language); }

void Translator::setLanguage(const QString& language) { language_ = language; }

QString Translator::tr(const QString& key) const {
    const auto table = tables_.constFind(language_);
    if (table == tables_.constEnd()) return key;
    const auto text = table->constFind(key);
    return text == table->constEnd() ? key : *text;
}

QString translate(const QString& key) { return Translator::instance().tr(key); }
QString translate(const char* key) { return Translator::instance().tr(key); }
QString translate(const std::string& key) { return Translator::instance().tr(key); }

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
