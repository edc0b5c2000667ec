#include "core/store/hive_qor_impl.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <memory>
#include <unordered_map>

#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include "core/base/json_parse.h"
#include "core/base/log.h"

namespace his {

namespace {

constexpr const char* kHiveCacheConnection = "his_hive_cache";
constexpr const char* kHiveQueueConnection = "his_hive_queue";

struct HiveState {
    bool open = false;
    std::function<void(const std::string&)> toast;
    // Prepared once per store file: the entity join reads records one by one.
    std::unique_ptr<QSqlQuery> cacheRead, queueRead;
    // Cache-box records already read in this run, by box and key; a write drops its keys. The
    // store file stays the record; this saves the entity join a query per referenced record.
    std::unordered_map<std::string, std::unordered_map<std::string, Json>> memo;
};

HiveState& hiveState() {
    static HiveState s;
    return s;
}

bool hiveIsQueue(std::string_view box) { return box == HiveQorImpl::kFailedRequests; }

QSqlDatabase hiveDb(std::string_view box) {
    return QSqlDatabase::database(
        QString::fromLatin1(hiveIsQueue(box) ? kHiveQueueConnection : kHiveCacheConnection), false);
}

QString hiveSqlError(const QSqlError& e) { return e.text(); }

// The entries table as this store writes it: a table of the columns box and key (together its
// primary key), knum and value.
bool hiveHasEntriesLayout(const QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT type FROM sqlite_master WHERE name = 'entries'")) || !q.next() ||
        q.value(0).toString() != QLatin1String("table"))
        return false;
    q.finish();
    if (!q.exec(QStringLiteral("SELECT name, pk FROM pragma_table_info('entries') ORDER BY name"))) return false;
    const std::pair<const char*, bool> expected[] = {{"box", true}, {"key", true}, {"knum", false}, {"value", false}};
    std::size_t n = 0;
    for (; q.next(); ++n) {
        if (n == std::size(expected) || q.value(0).toString() != QLatin1String(expected[n].first) ||
            (q.value(1).toInt() > 0) != expected[n].second)
            return false;
    }
    return n == std::size(expected);
}

// Opens one store file and makes sure it is a database with the entries table. A file that is
// not a database, or whose entries table has another layout, is moved aside once and replaced.
bool hiveOpenFile(const QString& connection, const QString& path, const char* synchronous,
                  std::string* error) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString why;
        bool notDatabase = false;
        bool otherLayout = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            if (db.open()) {
                QSqlQuery q(db);
                const bool ok =
                    q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) &&
                    q.exec(QStringLiteral("PRAGMA synchronous=") + QLatin1String(synchronous)) &&
                    q.exec(QStringLiteral(
                        "CREATE TABLE IF NOT EXISTS entries (box TEXT NOT NULL, key TEXT NOT NULL, "
                        "knum INTEGER, value TEXT NOT NULL, PRIMARY KEY (box, key))"));
                if (ok && hiveHasEntriesLayout(db)) return true;
                if (ok) {
                    why = QStringLiteral("its entries table has another layout");
                    otherLayout = true;
                } else {
                    why = hiveSqlError(q.lastError());
                    notDatabase = why.contains(QLatin1String("not a database"));
                }
                q.finish();
                db.close();
            } else {
                why = hiveSqlError(db.lastError());
            }
        }
        QSqlDatabase::removeDatabase(connection);
        if (attempt == 0 && (notDatabase || otherLayout)) {
            // Nothing in it can be read or written; keep the bytes aside and start afresh.
            const QString aside = path + QStringLiteral(".corrupt");
            QFile::remove(aside);
            for (const char* suffix : {"-wal", "-shm"}) {
                QFile::remove(aside + QLatin1String(suffix));
                QFile::rename(path + QLatin1String(suffix), aside + QLatin1String(suffix));
            }
            QFile::rename(path, aside);
            diag::printError("Record store file " + path.toStdString() +
                             (notDatabase ? " is not a database" : " has an entries table of another layout") +
                             "; it was moved to " + aside.toStdString());
            continue;
        }
        if (error)
            *error = "Cannot open the record store " + path.toStdString() + ": " + why.toStdString();
        return false;
    }
    return false;
}

// A key that is a plain decimal integer also orders numerically.
QVariant hiveKeyNumber(const std::string& key) {
    if (key.empty() || key.size() > 18) return QVariant(QMetaType(QMetaType::LongLong));
    std::size_t i = key[0] == '-' ? 1 : 0;
    if (i == key.size() || (key[i] == '0' && key.size() > i + 1))
        return QVariant(QMetaType(QMetaType::LongLong));
    for (std::size_t j = i; j < key.size(); ++j)
        if (key[j] < '0' || key[j] > '9') return QVariant(QMetaType(QMetaType::LongLong));
    return QVariant(qlonglong(std::stoll(key)));
}

// The text key of a record id: a text, or an integer in decimal.
std::optional<std::string> hiveKeyOf(const Json& id) {
    if (id.is_string()) return id.get<std::string>();
    if (id.is_number_integer()) return id.dump();
    return std::nullopt;
}

// Values are UTF-8 JSON text, stored as bytes to spare two conversions per row. A row that does
// not parse, or nests too deeply, is skipped.
std::optional<Json> hiveDecode(const QVariant& raw, std::string_view box) {
    const QByteArray bytes = raw.toByteArray();
    Json value = parseJsonOrDiscarded(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (value.is_discarded()) {
        diag::printError("HiveImpl unreadable value in box " + std::string(box));
        return std::nullopt;
    }
    return value;
}

} // namespace

bool HiveQorImpl::init(const QString& homeFolder, std::string* error) {
    close();
    if (!QDir().mkpath(homeFolder)) {
        if (error) *error = "Cannot create the record store folder " + homeFolder.toStdString();
        return false;
    }
    const QDir dir(homeFolder);
    if (!hiveOpenFile(QString::fromLatin1(kHiveCacheConnection),
                      dir.filePath(QStringLiteral("qorvane_cache.sqlite")), "NORMAL", error))
        return false;
    if (!hiveOpenFile(QString::fromLatin1(kHiveQueueConnection),
                      dir.filePath(QStringLiteral("qorvane_queue.sqlite")), "FULL", error)) {
        close();
        return false;
    }
    hiveState().open = true;
    return true;
}

QString HiveQorImpl::defaultHomeFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool HiveQorImpl::isOpen() { return hiveState().open; }

void HiveQorImpl::close() {
    hiveState().open = false;
    hiveState().cacheRead.reset();
    hiveState().queueRead.reset();
    hiveState().memo.clear();
    for (const char* name : {kHiveCacheConnection, kHiveQueueConnection}) {
        const QString connection = QString::fromLatin1(name);
        if (!QSqlDatabase::contains(connection)) continue;
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
    }
}

namespace {
namespace HIS_LOCAL {
// Stores the rows (key, value text) in one transaction; nothing is written when one fails.
void hiveWriteRows(std::string_view box, const std::vector<std::pair<std::string, std::string>>& rows) {
    QSqlDatabase db = hiveDb(box);
    if (!db.isOpen() || !db.transaction()) return;
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO entries (box, key, knum, value) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (box, key) DO UPDATE SET knum = excluded.knum, value = excluded.value"));
    const QString boxName = QString::fromUtf8(box.data(), qsizetype(box.size()));
    for (const auto& [key, value] : rows) {
        q.bindValue(0, boxName);
        q.bindValue(1, QString::fromStdString(key));
        q.bindValue(2, hiveKeyNumber(key));
        q.bindValue(3, QByteArray::fromRawData(value.data(), qsizetype(value.size())));
        if (!q.exec()) {
            db.rollback();
            return;
        }
    }
    if (!db.commit()) {
        db.rollback();
        return;
    }
    // Written keys are read again from the file on their next read.
    auto& memo = hiveState().memo;
    if (const auto b = memo.find(std::string(box)); b != memo.end())
        for (const auto& row : rows) b->second.erase(row.first);
}
} // namespace HIS_LOCAL
} // namespace

void HiveQorImpl::setData(std::string_view box, const Json& map) {
    diag::print("HiveImpl BOX NAME: " + std::string(box));
    if (!isOpen() || !map.is_object()) return;
    const Json* items = nullptr;
    const auto data = map.find("data");
    if (data != map.end() && !data->is_null()) items = &*data;
    else if (const auto result = map.find("result"); result != map.end() && !result->is_null())
        items = &*result;
    if (items && !items->is_array()) return;

    std::vector<std::pair<std::string, std::string>> rows;
    try {
        if (items) {
            diag::print("HiveImpl DATA LENGTH: " + std::to_string(items->size()));
            rows.reserve(items->size());
            for (const auto& item : *items) {
                if (!item.is_object()) return;
                const auto id = item.find("id");
                if (id == item.end()) return;
                auto key = hiveKeyOf(*id);
                if (!key) return;
                rows.emplace_back(std::move(*key), item.dump());
            }
        } else {
            const auto id = map.find("id");
            if (id == map.end()) return;
            auto key = hiveKeyOf(*id);
            if (!key) return;
            diag::print("HiveImpl DATA: " + *key);
            rows.emplace_back(std::move(*key), map.dump());
        }
    } catch (const Json::exception&) {
        return;  // text that is not UTF-8
    }

    HIS_LOCAL::hiveWriteRows(box, rows);
}

void HiveQorImpl::setData(std::string_view box, const JsonView& reply) {
    diag::print("HiveImpl BOX NAME: " + std::string(box));
    if (!isOpen() || !(reply.isObject() || reply.isArray())) return;
    std::optional<JsonView> items;
    if (reply.isArray()) {
        items = reply;
    } else if (auto data = reply.find("data"); data && !data->isNull()) {
        items = data;
    } else if (auto result = reply.find("result"); result && !result->isNull()) {
        items = result;
    }
    if (items && !items->isArray()) return;

    std::vector<std::pair<std::string, std::string>> rows;
    if (items) {
        const auto list = items->items();
        diag::print("HiveImpl DATA LENGTH: " + std::to_string(list.size()));
        rows.reserve(list.size());
        for (const auto& item : list) {
            if (!item.isObject()) return;
            const auto id = item.find("id");
            if (!id) return;
            auto key = hiveKeyOf(id->toJson());
            if (!key) return;
            rows.emplace_back(std::move(*key), item.compactText());
        }
    } else {
        const auto id = reply.find("id");
        if (!id) return;
        auto key = hiveKeyOf(id->toJson());
        if (!key) return;
        diag::print("HiveImpl DATA: " + *key);
        rows.emplace_back(std::move(*key), reply.compactText());
    }
    HIS_LOCAL::hiveWriteRows(box, rows);
}

std::optional<Json> HiveQorImpl::getData(std::string_view box, std::string_view key) {
    if (!isOpen()) return std::nullopt;
    const bool memoised = !hiveIsQueue(box);
    if (memoised) {
        const auto& memo = hiveState().memo;
        if (const auto b = memo.find(std::string(box)); b != memo.end())
            if (const auto r = b->second.find(std::string(key)); r != b->second.end()) return r->second;
    }
    auto& slot = hiveIsQueue(box) ? hiveState().queueRead : hiveState().cacheRead;
    if (!slot) {
        slot = std::make_unique<QSqlQuery>(hiveDb(box));
        slot->setForwardOnly(true);
        if (!slot->prepare(QStringLiteral("SELECT value FROM entries WHERE box = ? AND key = ?"))) {
            slot.reset();
            return std::nullopt;
        }
    }
    QSqlQuery& q = *slot;
    q.bindValue(0, QString::fromUtf8(box.data(), qsizetype(box.size())));
    q.bindValue(1, QString::fromUtf8(key.data(), qsizetype(key.size())));
    if (!q.exec() || !q.next()) {
        q.finish();
        return std::nullopt;
    }
    auto value = hiveDecode(q.value(0), box);
    q.finish();
    if (value && memoised) hiveState().memo[std::string(box)][std::string(key)] = *value;
    return value;
}

std::vector<Json> HiveQorImpl::getListData(std::string_view box) {
    std::vector<Json> values;
    if (!isOpen()) return values;
    QSqlQuery q(hiveDb(box));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT value FROM entries WHERE box = ? "
                             "ORDER BY knum IS NULL, knum, key"));
    q.bindValue(0, QString::fromUtf8(box.data(), qsizetype(box.size())));
    if (!q.exec()) return values;
    while (q.next())
        if (auto value = hiveDecode(q.value(0), box)) values.push_back(std::move(*value));
    return values;
}

bool HiveQorImpl::deleteData(std::string_view box, std::string_view key) {
    if (!isOpen()) return false;
    QSqlQuery q(hiveDb(box));
    q.prepare(QStringLiteral("DELETE FROM entries WHERE box = ? AND key = ?"));
    q.bindValue(0, QString::fromUtf8(box.data(), qsizetype(box.size())));
    q.bindValue(1, QString::fromUtf8(key.data(), qsizetype(key.size())));
    if (!q.exec()) {
        diag::printError("HiveImpl delete in box " + std::string(box) + ": " + hiveSqlError(q.lastError()).toStdString());
        return false;
    }
    auto& memo = hiveState().memo;
    if (const auto b = memo.find(std::string(box)); b != memo.end()) b->second.erase(std::string(key));
    return true;
}

bool HiveQorImpl::deleteFailedRequest(std::string_view id) {
    QString why = QStringLiteral("the record store is not open");
    if (isOpen()) {
        QSqlQuery q(hiveDb(kFailedRequests));
        q.prepare(QStringLiteral("DELETE FROM entries WHERE box = ? AND key = ?"));
        q.bindValue(0, QString::fromLatin1(kFailedRequests.data(), qsizetype(kFailedRequests.size())));
        q.bindValue(1, QString::fromUtf8(id.data(), qsizetype(id.size())));
        if (q.exec()) return true;
        why = hiveSqlError(q.lastError());
    }
    const std::string message = "Error deleting failed request: " + why.toStdString();
    if (hiveState().toast) hiveState().toast(message);
    else diag::printError(message);
    return false;
}

void HiveQorImpl::clearHives() {
    if (!isOpen()) {
        diag::print("HiveImpl clearHives: the record store is not open");
        return;
    }
    hiveState().memo.clear();
    QSqlQuery q(hiveDb("cache"));
    if (!q.exec(QStringLiteral("DELETE FROM entries")))
        diag::print("HiveImpl clearHives: " + hiveSqlError(q.lastError()).toStdString());
}

void HiveQorImpl::setErrorToast(std::function<void(const std::string&)> toast) {
    hiveState().toast = std::move(toast);
}

} // namespace his
