#include "core/store/translator.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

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
    // A flat key → text table; QJsonDocument is enough here (the order does not matter).
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error) *error = "Malformed translation table " + path.toStdString() + ": " +
                            (doc.isNull() ? parseError.errorString().toStdString()
                                          : std::string("not a JSON object"));
        return false;
    }
    QHash<QString, QString> table;
    const QJsonObject object = doc.object();
    table.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) {
            if (error) *error = "Malformed translation table " + path.toStdString() +
                                ": the value of \"" + it.key().toStdString() + "\" is not a text";
            return false;
        }
        table.insert(it.key(), it.value().toString());
    }
    install(language, std::move(table));
    return true;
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
