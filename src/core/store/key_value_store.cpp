#include "core/store/key_value_store.h"

#include <map>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "core/base/log.h"

namespace his {

namespace {

QString prefStoreEscapeKey(std::string_view key) {
    return QStringLiteral("k") +
           QString::fromLatin1(QByteArray(key.data(), qsizetype(key.size())).toHex());
}

QString prefStoreEncodeValue(const PrefValue& value) {
    if (const auto* text = std::get_if<std::string>(&value))
        return QStringLiteral("s:") + QString::fromStdString(*text);
    return QStringLiteral("i:") + QString::number(std::get<std::int64_t>(value));
}

std::optional<PrefValue> prefStoreDecodeValue(const QVariant& raw) {
    if (!raw.isValid() || raw.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = raw.toString();
    if (text.startsWith(QLatin1String("s:"))) return PrefValue(text.mid(2).toStdString());
    if (text.startsWith(QLatin1String("i:"))) {
        bool ok = false;
        const qint64 n = text.mid(2).toLongLong(&ok);
        if (ok) return PrefValue(std::int64_t(n));
    }
    return std::nullopt;
}

} // namespace

IniKeyValueStore::IniKeyValueStore(const QString& filePath) {
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    settings_ = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    if (settings_->status() == QSettings::FormatError) {
        settings_.reset();
        const QString aside = filePath + QStringLiteral(".corrupt");
        QFile::remove(aside);
        QFile::rename(filePath, aside);
        diag::printError("Preferences file could not be read; it was moved to " +
                         aside.toStdString());
        settings_ = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    }
}

IniKeyValueStore::~IniKeyValueStore() {
    if (settings_) settings_->sync();
}

QString IniKeyValueStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/preferences.ini");
}

std::optional<PrefValue> IniKeyValueStore::read(std::string_view key) const {
    return prefStoreDecodeValue(settings_->value(prefStoreEscapeKey(key)));
}

bool IniKeyValueStore::write(std::string_view key, const PrefValue& value) {
    if (!settings_->isWritable()) return false;
    settings_->setValue(prefStoreEscapeKey(key), prefStoreEncodeValue(value));
    return true;
}

bool IniKeyValueStore::remove(std::string_view key) {
    if (!settings_->isWritable()) return false;
    settings_->remove(prefStoreEscapeKey(key));
    return true;
}

bool IniKeyValueStore::clear() {
    if (!settings_->isWritable()) return false;
    settings_->clear();
    return true;
}

bool IniKeyValueStore::flush() {
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

struct MemoryKeyValueStore::Data {
    std::map<std::string, PrefValue, std::less<>> values;
};

MemoryKeyValueStore::MemoryKeyValueStore() : data_(std::make_unique<Data>()) {}
MemoryKeyValueStore::~MemoryKeyValueStore() = default;

std::optional<PrefValue> MemoryKeyValueStore::read(std::string_view key) const {
    const auto it = data_->values.find(key);
    if (it == data_->values.end()) return std::nullopt;
    return it->second;
}

bool MemoryKeyValueStore::write(std::string_view key, const PrefValue& value) {
    if (failWrites_) return false;
    data_->values.insert_or_assign(std::string(key), value);
    return true;
}

bool MemoryKeyValueStore::remove(std::string_view key) {
    if (failWrites_) return false;
    const auto it = data_->values.find(key);
    if (it != data_->values.end()) data_->values.erase(it);
    return true;
}

bool MemoryKeyValueStore::clear() {
    if (failWrites_) return false;
    data_->values.clear();
    return true;
}

} // namespace his
