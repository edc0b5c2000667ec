/*
 * Stores preferences as text or integers behind one interface, in an INI file or in a map. For the
 * file, a key passes through the hex escape and a value through the tagged encoding on the way in,
 * and a read undoes the value's tag. The constructor inspects the whole file before a write can
 * happen, because QSettings later rewrites it and unreadable entries could be lost. That check and
 * later reads share keepCopy, whose flag limits a store to one copy attempt.
 */
#include "core/store/key_value_store.h"

#include <map>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QDateTime>
#include <QStandardPaths>
#include <QTimeZone>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/log.h"

namespace his {

namespace {

// "ab" becomes "k6162". The prefix keeps even the empty key from becoming an empty settings name.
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
    // QSettings reads an INI value with unquoted commas as a string list, so a value edited by
    // hand can arrive as another type and counts as unreadable.
    if (!raw.isValid() || raw.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = raw.toString();
    if (text.startsWith(QLatin1String("s:"))) return PrefValue(text.mid(2).toStdString());
    if (text.startsWith(QLatin1String("i:"))) {
        bool ok = false;
        // The whole rest must be a number that fits: "i:12x" or an overflowing one is unreadable,
        // not 12 or a clipped value.
        const qint64 n = text.mid(2).toLongLong(&ok);
        if (ok) return PrefValue(std::int64_t(n));
    }
    return std::nullopt;
}

} // namespace

namespace {
namespace HIS_LOCAL {

// A key as prefStoreEscapeKey writes it.
bool readableKey(const QString& key) {
    // The prefix and two digits per byte make an odd length, as in "k6162" with 5 characters. Only
    // lowercase digits pass, since toHex writes no others.
    if (!key.startsWith(QLatin1Char('k')) || key.size() % 2 == 0) return false;
    for (qsizetype i = 1; i < key.size(); ++i) {
        const QChar c = key[i];
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    }
    return true;
}

// "<file>.bak-<UTC stamp>", with a number after it when that name is taken.
QString backupName(const QString& path) {
    const QString stamp = QDateTime::fromMSecsSinceEpoch(Clock::now().toEpochMicros() / 1000, QTimeZone::utc())
                              .toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path + QStringLiteral(".bak-") + stamp;
    QString name = base;
    // The first free name wins: the plain stamp, then "-2", "-3" and so on, so two backups within
    // one second do not collide.
    for (int n = 2; QFile::exists(name); ++n) name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

} // namespace HIS_LOCAL
} // namespace

IniKeyValueStore::IniKeyValueStore(const QString& filePath) : path_(filePath) {
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    settings_ = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    if (settings_->status() == QSettings::FormatError) {
        // The old settings object is let go before the file is renamed; a new one then opens the
        // path afresh.
        settings_.reset();
        const QString aside = HIS_LOCAL::backupName(filePath);
        if (QFile::rename(filePath, aside))
            diag::printError("Preferences file could not be read; it was moved to " + aside.toStdString());
        else
            diag::printError("Preferences file could not be read nor moved aside; it is left as it is");
        copyKept_ = true;
        settings_ = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
        return;
    }
    // Whatever does not read now would be gone once the file is written again.
    for (const QString& key : settings_->allKeys()) {
        // The form of the key is checked first, because the message below turns the hex back into
        // the key's name. One bad entry ends the loop, as the copy takes the whole file.
        if (!HIS_LOCAL::readableKey(key)) {
            keepCopy("a key of another form");
            break;
        }
        if (!prefStoreDecodeValue(settings_->value(key))) {
            keepCopy(QByteArray::fromHex(key.mid(1).toLatin1()).toStdString());
            break;
        }
    }
}

void IniKeyValueStore::keepCopy(std::string_view key) const {
    if (copyKept_ || !QFile::exists(path_)) return;
    // Set before the copy is tried, so a file that cannot be copied is reported once and not at
    // each unreadable read. A missing file returns above and leaves the flag unset.
    copyKept_ = true;
    const QString copy = HIS_LOCAL::backupName(path_);
    if (QFile::copy(path_, copy))
        diag::printError("Preferences entry " + std::string(key) + " does not read; the file was copied to " +
                         copy.toStdString());
    else
        diag::printError("Preferences entry " + std::string(key) + " does not read and the file could not be copied");
}

IniKeyValueStore::~IniKeyValueStore() {
    if (settings_) settings_->sync();
}

QString IniKeyValueStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/preferences.ini");
}

std::optional<PrefValue> IniKeyValueStore::read(std::string_view key) const {
    const QVariant raw = settings_->value(prefStoreEscapeKey(key));
    auto value = prefStoreDecodeValue(raw);
    // An absent key gives an invalid QVariant and is no damage; a valid one that does not decode
    // is an entry about to be at risk.
    if (!value && raw.isValid()) keepCopy(key);
    return value;
}

bool IniKeyValueStore::write(std::string_view key, const PrefValue& value) {
    if (!settings_->isWritable()) return false;
    settings_->setValue(prefStoreEscapeKey(key), prefStoreEncodeValue(value));
    // True means the value was accepted in memory. A failure to reach the disk shows only in
    // flush.
    return true;
}

bool IniKeyValueStore::remove(std::string_view key) {
    if (!settings_->isWritable()) return false;
    // QSettings::remove with an empty name would remove every entry, and with a group name its
    // children; the "k" prefix and the hex digits rule out both.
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

// std::less<> lets find take a string_view without building a std::string.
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
    // Tested before the map is touched, so a refused write leaves the old value in place.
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
