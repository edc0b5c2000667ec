#include "core/store/hive_qor_impl.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>

#include <QSqlQuery>
#include <QStringList>
#include <QStandardPaths>
#include <QThread>
#include <QVariant>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"

namespace his {

namespace {

constexpr const char* kHiveCacheConnection = "his_hive_cache";
constexpr const char* kHiveQueueConnection = "his_hive_queue";

// The store's two files: the cache boxes, and the kept boxes written with full durability.
struct HiveFile {
    const char* name;
    const char* connection;
    const char* synchronous;
    bool queue;
};
constexpr HiveFile kHiveFiles[] = {
    {"qorvane_cache.sqlite", kHiveCacheConnection, "NORMAL", false},
    {"qorvane_queue.sqlite", kHiveQueueConnection, "FULL", true},
};

struct HiveState {
    bool open = false;
    std::function<void(const std::string&)> toast;
    // Prepared once per store file: the entity join reads records one by one.
    std::unique_ptr<QSqlQuery> cacheRead, queueRead;
    // Cache-box records already read in this run, by box and key; a write drops its keys. The
    // store file stays the record; this saves the entity join a query per referenced record.
    // Held shared: the join points at them rather than copying each.
    std::unordered_map<std::string, std::unordered_map<std::string, std::shared_ptr<const Json>>> memo;
    // Damaged files found by init, until taken.
    std::vector<HiveDamage> damage;
};

HiveState& hiveState() {
    static HiveState s;
    return s;
}

bool hiveIsQueue(std::string_view box) { return HiveQorImpl::isKeptBox(box); }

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

} // namespace

namespace {
namespace HIS_LOCAL {

constexpr const char* kSalvageConnection = "his_hive_salvage";

// The SQLite result code of a failed statement (primary code), or -1 when it has none.
int sqlCode(const QSqlError& e) {
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

// Failures that say nothing about the file's bytes: no access, busy or locked, out of memory,
// an I/O fault, a full disk. Moving such a file aside would not help.
bool environmentFailure(int code) {
    switch (code) {
    case 3:   // PERM
    case 5:   // BUSY
    case 6:   // LOCKED
    case 7:   // NOMEM
    case 8:   // READONLY
    case 9:   // INTERRUPT
    case 10:  // IOERR
    case 13:  // FULL
    case 14:  // CANTOPEN
    case 23:  // AUTH
        return true;
    default:
        return false;
    }
}

struct OpenCheck {
    bool ok = false;
    bool damaged = false;
    QString why;
};

constexpr const char* kCreateEntries =
    "CREATE TABLE IF NOT EXISTS entries (box TEXT NOT NULL, key TEXT NOT NULL, knum INTEGER, value TEXT NOT NULL, "
    "PRIMARY KEY (box, key))";

// Checks the open file and prepares it: the quick check first (nothing is written to a damaged
// file), then the journal, the entries table and its layout.
OpenCheck checkFile(QSqlDatabase& db, const char* synchronous) {
    OpenCheck check;
    QSqlQuery q(db);
    const auto failed = [&](const QSqlError& e) {
        check.why = hiveSqlError(e);
        check.damaged = !environmentFailure(sqlCode(e));
        return check;
    };
    if (!q.exec(QStringLiteral("PRAGMA quick_check"))) return failed(q.lastError());
    QStringList problems;
    while (q.next()) problems << q.value(0).toString();
    if (q.lastError().isValid()) return failed(q.lastError());
    q.finish();
    if (problems != QStringList{QStringLiteral("ok")}) {
        check.why = QStringLiteral("its quick check failed: ") + problems.mid(0, 3).join(QStringLiteral("; "));
        check.damaged = true;
        return check;
    }
    // An entries table of another layout is found before anything is written to the file.
    if (!q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'entries'"))) return failed(q.lastError());
    const bool existing = q.next();
    q.finish();
    if (existing && !hiveHasEntriesLayout(db)) {
        check.why = QStringLiteral("it has an entries table of another layout");
        check.damaged = true;
        return check;
    }
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !q.exec(QStringLiteral("PRAGMA synchronous=") + QLatin1String(synchronous)) ||
        !q.exec(QString::fromLatin1(kCreateEntries)))
        return failed(q.lastError());
    q.finish();
    if (!hiveHasEntriesLayout(db)) {
        check.why = QStringLiteral("it has an entries table of another layout");
        check.damaged = true;
        return check;
    }
    check.ok = true;
    return check;
}

// Flushes a file or a folder to the disk.
bool syncToDisk(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A store file not there, nor a journal of one (init deals with a journal left without its file).
bool missing(const QString& path) {
    return !QFileInfo::exists(path) && !QFileInfo::exists(path + QStringLiteral("-wal")) &&
           !QFileInfo::exists(path + QStringLiteral("-journal"));
}

// Writes a new, empty store file as checkFile leaves one (the WAL journal, the entries table):
// made beside its place without a sync per step, then flushed whole, renamed into place and the
// folder flushed. Nothing is in it yet, so a crash leaves no file or a whole one at `path`.
bool createEmptyFile(const QString& path, const QString& connection) {
    const QString partial = path + QStringLiteral(".new");
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(partial + QLatin1String(suffix));
    bool made = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(partial);
        if (db.open()) {
            QSqlQuery q(db);
            made = q.exec(QStringLiteral("PRAGMA synchronous=OFF")) && q.exec(QStringLiteral("PRAGMA journal_mode=OFF")) &&
                   q.exec(QString::fromLatin1(kCreateEntries)) && q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) &&
                   q.next() && q.value(0).toString() == QLatin1String("wal");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // Closing wrote the journal into the file and removed it.
    const bool placed = made && !QFile::exists(partial + QStringLiteral("-wal")) && syncToDisk(partial) &&
                        QFile::rename(partial, path) && syncToDisk(QFileInfo(path).absolutePath());
    if (!placed) QFile::remove(partial);
    return placed;
}

// "<file>.damaged-<UTC stamp>", with a number after it when that name is taken.
QString asideName(const QString& path) {
    const QString stamp = QDateTime::fromMSecsSinceEpoch(Clock::now().toEpochMicros() / 1000, QTimeZone::utc())
                              .toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path + QStringLiteral(".damaged-") + stamp;
    QString aside = base;
    for (int n = 2; QFile::exists(aside) || QFile::exists(aside + QStringLiteral("-wal")); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    return aside;
}

// Moves the file and its journal files to `aside`. A journal left behind would be read into the
// fresh file, so failing to move it fails the move.
bool moveAside(const QString& path, const QString& aside, QString* why) {
    const QString wal = path + QStringLiteral("-wal");
    if (QFile::exists(wal) && !QFile::rename(wal, aside + QStringLiteral("-wal"))) {
        *why = QStringLiteral("its journal could not be moved aside");
        return false;
    }
    const QString shm = path + QStringLiteral("-shm");
    if (QFile::exists(shm) && !QFile::rename(shm, aside + QStringLiteral("-shm"))) QFile::remove(shm);
    if (!QFile::rename(path, aside)) {
        *why = QStringLiteral("it could not be moved aside");
        return false;
    }
    return true;
}

struct Salvage {
    std::size_t copied = 0;  // rows written into the fresh file
    std::size_t kept = 0;    // of them, the waiting writes
    // Rows known to be lost; nothing once a lost stretch could not be measured.
    std::optional<std::size_t> unreadable = 0;
    bool incomplete = false;

    void lose(std::size_t rows) {
        incomplete = true;
        if (unreadable) *unreadable += rows;
    }
    void loseUncounted() {
        incomplete = true;
        unreadable.reset();
    }
};

struct SalvagedRow {
    QString box, key;
    QVariant knum;
    QByteArray value;
};

// Reads the rows of the entries table in rowid order from `start`, one at a time, and keeps each
// readable one. Answers false when a read failed, or when a damaged tree gave a row out of order
// (rows again, or below `start`); `last` is the rowid of the last row read.
bool walkRows(QSqlQuery& q, qint64 start, std::optional<qint64>& last, Salvage& salvage,
              std::vector<SalvagedRow>& rows) {
    q.bindValue(0, start);
    if (!q.exec()) return false;
    while (q.next()) {
        const qint64 rowid = q.value(0).toLongLong();
        if (rowid < start || (last && rowid <= *last)) {
            q.finish();
            return false;
        }
        last = rowid;
        SalvagedRow row{q.value(1).toString(), q.value(2).toString(), q.value(3), q.value(4).toByteArray()};
        const bool readable = !row.box.isEmpty() &&
                              !parseJsonOrDiscarded(std::string_view(row.value.constData(), std::size_t(row.value.size())))
                                   .is_discarded();
        if (readable) rows.push_back(std::move(row));
        else salvage.lose(1);
    }
    const bool ok = !q.lastError().isValid();
    q.finish();
    return ok;
}

// True when a walk from `start` can begin: its first row reads and is in order, or the clean end
// of the table is reached.
bool seekWorks(QSqlQuery& q, qint64 start) {
    q.bindValue(0, start);
    bool ok = q.exec();
    if (ok) ok = q.next() ? q.value(0).toLongLong() >= start : !q.lastError().isValid();
    q.finish();
    return ok;
}

// Row ids in unsigned order (the least row id is 0), so that distances between two of them and
// steps up to the greatest never overflow.
quint64 rowOrdinal(qint64 rowid) { return quint64(rowid) ^ (quint64(1) << 63); }
qint64 rowidAt(quint64 ordinal) { return qint64(ordinal ^ (quint64(1) << 63)); }

// The least start above `from` from which a walk can begin again, past a damaged stretch: steps
// doubling up to the greatest row id, then halving back between the last start that failed and
// the first that worked; at most 64 tries each way. Nothing when no start above `from` works.
std::optional<qint64> nextWorkingStart(QSqlQuery& q, qint64 from) {
    const quint64 base = rowOrdinal(from);
    const quint64 room = std::numeric_limits<quint64>::max() - base;  // row ids above `from`
    if (room == 0) return std::nullopt;
    quint64 failed = 0, step = 1;  // distances from `from`
    while (!seekWorks(q, rowidAt(base + step))) {
        if (step == room) return std::nullopt;
        failed = step;
        step = step > room / 2 ? room : step * 2;
    }
    quint64 works = step;
    while (works - failed > 1) {
        const quint64 mid = failed + (works - failed) / 2;
        if (seekWorks(q, rowidAt(base + mid))) works = mid;
        else failed = mid;
    }
    return rowidAt(base + works);
}

// How many row ids lie above `after` and below `next`.
std::size_t rowsBetween(qint64 after, qint64 next) {
    const quint64 low = rowOrdinal(after), high = rowOrdinal(next);
    if (high <= low || high - low <= 1) return 0;
    return std::size_t(std::min<quint64>(high - low - 1, std::numeric_limits<std::size_t>::max()));
}

// Reads the rows of the open salvage copy, stepping over the stretches that fail. What a stretch
// held is counted by the row ids it spans: rows are numbered in the order they were written, from 1.
void walkEntries(QSqlQuery& q, Salvage& result, std::vector<SalvagedRow>& rows) {
    qint64 start = std::numeric_limits<qint64>::min();
    qint64 accounted = 0;  // every row id up to here was read or counted as lost
    for (;;) {
        std::optional<qint64> last;
        if (walkRows(q, start, last, result, rows)) return;
        if (last) accounted = std::max(accounted, *last);
        const auto next = nextWorkingStart(q, last.value_or(start));
        if (!next) return result.loseUncounted();
        // A stretch that spans no row id cannot be measured.
        if (const std::size_t passed = rowsBetween(accounted, *next); passed > 0) result.lose(passed);
        else result.loseUncounted();
        accounted = std::max(accounted, *next - 1);
        start = *next;
    }
}

// How many rows the entries table's key index lists, read from the index alone: its pages are
// apart from the rows', so it still counts a stretch whose rows were lost. Nothing when it does
// not read.
std::optional<std::size_t> indexedRows(QSqlDatabase& db) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    std::optional<std::size_t> count;
    if (q.exec(QStringLiteral("SELECT count(*) FROM entries INDEXED BY sqlite_autoindex_entries_1")) && q.next() &&
        !q.lastError().isValid()) {
        bool ok = false;
        const qlonglong n = q.value(0).toLongLong(&ok);
        if (ok && n >= 0) count = std::size_t(n);
    }
    q.finish();
    return count;
}

// Copies what can still be read of the damaged file (now at `aside`) into the fresh file open on
// `connection`: a copy of the file and its journal is read row by row, stepping over rows and
// stretches that fail; the kept bytes are never opened.
Salvage salvage(const QString& aside, const QString& homeFolder, const QString& connection) {
    Salvage result;
    QTemporaryDir work(QDir(homeFolder).filePath(QStringLiteral(".salvage-XXXXXX")));
    const QString copy = work.filePath(QStringLiteral("store.sqlite"));
    if (!work.isValid() || !QFile::copy(aside, copy) ||
        (QFile::exists(aside + QStringLiteral("-wal")) &&
         !QFile::copy(aside + QStringLiteral("-wal"), copy + QStringLiteral("-wal")))) {
        result.loseUncounted();
        return result;
    }
    std::vector<SalvagedRow> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(kSalvageConnection));
        db.setDatabaseName(copy);
        if (db.open()) {
            QSqlQuery q(db);
            // A broken schema entry of another object does not hide the entries table.
            q.exec(QStringLiteral("PRAGMA writable_schema=ON"));
            q.setForwardOnly(true);
            if (q.prepare(QStringLiteral("SELECT rowid, box, key, knum, value FROM entries "
                                         "WHERE rowid >= ? ORDER BY rowid")))
                walkEntries(q, result, rows);
            else
                result.loseUncounted();
            q.finish();
            // A stretch the walk could not measure is told by the index: what it lists and was not read.
            if (!result.unreadable) {
                const std::optional<std::size_t> listed = indexedRows(db);
                if (listed && *listed >= rows.size()) result.unreadable = *listed - rows.size();
            }
            db.close();
        } else {
            result.loseUncounted();
        }
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(kSalvageConnection));
    if (rows.empty()) return result;

    QSqlDatabase fresh = QSqlDatabase::database(connection, false);
    if (!fresh.transaction()) {
        result.loseUncounted();
        return result;
    }
    QSqlQuery insert(fresh);
    insert.prepare(QStringLiteral(
        "INSERT INTO entries (box, key, knum, value) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (box, key) DO UPDATE SET knum = excluded.knum, value = excluded.value"));
    for (const SalvagedRow& row : rows) {
        insert.bindValue(0, row.box);
        insert.bindValue(1, row.key);
        insert.bindValue(2, row.knum.isNull() ? QVariant(QMetaType(QMetaType::LongLong)) : row.knum);
        insert.bindValue(3, row.value);
        if (!insert.exec()) {
            fresh.rollback();
            result.loseUncounted();
            return result;
        }
    }
    if (!fresh.commit()) {
        fresh.rollback();
        result.loseUncounted();
        return result;
    }
    // What the start-up tells of: the waiting writes (the kept template entries share the file).
    const QString queue = QString::fromLatin1(HiveQorImpl::kFailedRequests.data(), qsizetype(HiveQorImpl::kFailedRequests.size()));
    result.copied = rows.size();
    result.kept = std::size_t(std::count_if(rows.begin(), rows.end(), [&](const SalvagedRow& row) { return row.box == queue; }));
    return result;
}

} // namespace HIS_LOCAL
} // namespace

namespace {

// Opens one store file, checks it and prepares it. A damaged file is moved aside once, a fresh
// one takes its place and what can be read of the old one is copied into it.
bool hiveOpenFile(const QString& connection, const QString& path, const char* synchronous, bool queue,
                  std::string* error) {
    std::optional<HiveDamage> damage;
    for (int attempt = 0; attempt < 2; ++attempt) {
        HIS_LOCAL::OpenCheck check;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            if (db.open()) {
                check = HIS_LOCAL::checkFile(db, synchronous);
                if (!check.ok) db.close();
            } else {
                check.why = hiveSqlError(db.lastError());
                check.damaged = !HIS_LOCAL::environmentFailure(HIS_LOCAL::sqlCode(db.lastError()));
            }
        }
        if (check.ok) {
            if (damage) {
                const auto kept = HIS_LOCAL::salvage(QString::fromStdString(damage->movedTo),
                                                     QFileInfo(path).absolutePath(), connection);
                damage->kept = kept.kept;
                damage->unreadable = kept.unreadable;
                damage->incomplete = kept.incomplete;
                const std::string lost =
                    !kept.incomplete ? ""
                    : kept.unreadable ? ", rows that could not be read: " + std::to_string(*kept.unreadable)
                                      : ", some could not be read";
                const std::string waiting = queue ? " (waiting writes: " + std::to_string(kept.kept) + ")" : "";
                diag::printError("Record store file " + damage->file + " is damaged (" + damage->reason +
                                 "); it was moved to " + damage->movedTo + "; rows copied into the fresh file: " +
                                 std::to_string(kept.copied) + waiting + lost);
                hiveState().damage.push_back(std::move(*damage));
            }
            return true;
        }
        QSqlDatabase::removeDatabase(connection);
        if (attempt == 0 && check.damaged) {
            const QString aside = HIS_LOCAL::asideName(path);
            QString why;
            if (!HIS_LOCAL::moveAside(path, aside, &why)) {
                if (error)
                    *error = "The record store " + path.toStdString() + " is damaged (" + check.why.toStdString() +
                             ") and " + why.toStdString();
                return false;
            }
            damage = HiveDamage{path.toStdString(), aside.toStdString(), check.why.toStdString(), 0, 0, false, queue};
            continue;
        }
        if (error)
            *error = "Cannot open the record store " + path.toStdString() + ": " + check.why.toStdString();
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


// Logged as an error, and shown through the error toast when one is installed.
void hiveTell(const std::string& message) {
    diag::printError(message);
    if (hiveState().toast) hiveState().toast(message);
}

bool hiveWriteFailed(std::string_view box, const QString& why) {
    if (box == HiveQorImpl::kFailedRequests) hiveTell("Error saving failed request: " + why.toStdString());
    else diag::printError("HiveImpl write to box " + std::string(box) + " failed: " + why.toStdString());
    return false;
}

HiveRead hiveReadFailed(std::string_view box, const QString& why) {
    diag::printError("HiveImpl read in box " + std::string(box) + " failed: " + why.toStdString());
    return HiveRead{HiveStatus::Failed, std::nullopt, why.toStdString()};
}

} // namespace

bool HiveQorImpl::init(const QString& homeFolder, std::string* error) {
    close();
    if (!QDir().mkpath(homeFolder)) {
        if (error) *error = "Cannot create the record store folder " + homeFolder.toStdString();
        return false;
    }
    const QDir dir(homeFolder);
    for (const HiveFile& file : kHiveFiles) {
        if (!hiveOpenFile(QString::fromLatin1(file.connection), dir.filePath(QString::fromLatin1(file.name)),
                          file.synchronous, file.queue, error)) {
            close();
            return false;
        }
    }
    hiveState().open = true;
    return true;
}

bool HiveQorImpl::createMissingFiles(const QString& homeFolder) {
    if (!QDir().mkpath(homeFolder)) return false;
    const QDir dir(homeFolder);
    // A connection of this call's own: connections belong to the thread that made them.
    const QString connection = QStringLiteral("his_hive_create_%1").arg(quintptr(QThread::currentThreadId()));
    bool ok = true;
    for (const HiveFile& file : kHiveFiles) {
        const QString path = dir.filePath(QString::fromLatin1(file.name));
        if (HIS_LOCAL::missing(path) && !HIS_LOCAL::createEmptyFile(path, connection)) ok = false;
    }
    return ok;
}

bool HiveQorImpl::filesMissing(const QString& homeFolder) {
    const QDir dir(homeFolder);
    return std::any_of(std::begin(kHiveFiles), std::end(kHiveFiles), [&](const HiveFile& file) {
        return HIS_LOCAL::missing(dir.filePath(QString::fromLatin1(file.name)));
    });
}

QString HiveQorImpl::defaultHomeFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool HiveQorImpl::isOpen() { return hiveState().open; }

bool HiveQorImpl::isKeptBox(std::string_view box) { return box == kFailedRequests || box == kTemplateDrafts; }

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

std::vector<HiveDamage> HiveQorImpl::takeDamage() { return std::exchange(hiveState().damage, {}); }

namespace {
namespace HIS_LOCAL {
// Stores the rows (key, value text) in one transaction; nothing is written when one fails, and a
// failure is reported. False on failure.
bool hiveWriteRows(std::string_view box, const std::vector<std::pair<std::string, std::string>>& rows) {
    if (!HiveQorImpl::isOpen()) return hiveWriteFailed(box, QStringLiteral("the record store is not open"));
    QSqlDatabase db = hiveDb(box);
    if (!db.isOpen() || !db.transaction()) return hiveWriteFailed(box, hiveSqlError(db.lastError()));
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
            const QString why = hiveSqlError(q.lastError());
            q.finish();
            db.rollback();
            return hiveWriteFailed(box, why);
        }
    }
    if (!db.commit()) {
        const QString why = hiveSqlError(db.lastError());
        db.rollback();
        return hiveWriteFailed(box, why);
    }
    // Written keys are read again from the file on their next read.
    auto& memo = hiveState().memo;
    if (const auto b = memo.find(std::string(box)); b != memo.end())
        for (const auto& row : rows) b->second.erase(row.first);
    return true;
}
} // namespace HIS_LOCAL
} // namespace

bool HiveQorImpl::setData(std::string_view box, const Json& map) {
    diag::print("HiveImpl BOX NAME: " + std::string(box));
    if (!map.is_object()) return true;
    const Json* items = nullptr;
    const auto data = map.find("data");
    if (data != map.end() && !data->is_null()) items = &*data;
    else if (const auto result = map.find("result"); result != map.end() && !result->is_null())
        items = &*result;
    if (items && !items->is_array()) return true;

    std::vector<std::pair<std::string, std::string>> rows;
    try {
        if (items) {
            diag::print("HiveImpl DATA LENGTH: " + std::to_string(items->size()));
            rows.reserve(items->size());
            for (const auto& item : *items) {
                if (!item.is_object()) return true;
                const auto id = item.find("id");
                if (id == item.end()) return true;
                auto key = hiveKeyOf(*id);
                if (!key) return true;
                rows.emplace_back(std::move(*key), item.dump());
            }
        } else {
            const auto id = map.find("id");
            if (id == map.end()) return true;
            auto key = hiveKeyOf(*id);
            if (!key) return true;
            diag::print("HiveImpl DATA: " + *key);
            rows.emplace_back(std::move(*key), map.dump());
        }
    } catch (const Json::exception&) {
        return true;  // text that is not UTF-8: no record to store
    }
    return HIS_LOCAL::hiveWriteRows(box, rows);
}

bool HiveQorImpl::setData(std::string_view box, const JsonView& reply) {
    diag::print("HiveImpl BOX NAME: " + std::string(box));
    if (!(reply.isObject() || reply.isArray())) return true;
    std::optional<JsonView> items;
    if (reply.isArray()) {
        items = reply;
    } else if (auto data = reply.find("data"); data && !data->isNull()) {
        items = data;
    } else if (auto result = reply.find("result"); result && !result->isNull()) {
        items = result;
    }
    if (items && !items->isArray()) return true;

    std::vector<std::pair<std::string, std::string>> rows;
    if (items) {
        const auto list = items->items();
        diag::print("HiveImpl DATA LENGTH: " + std::to_string(list.size()));
        rows.reserve(list.size());
        for (const auto& item : list) {
            if (!item.isObject()) return true;
            const auto id = item.find("id");
            if (!id) return true;
            auto key = hiveKeyOf(id->toJson());
            if (!key) return true;
            rows.emplace_back(std::move(*key), item.compactText());
        }
    } else {
        const auto id = reply.find("id");
        if (!id) return true;
        auto key = hiveKeyOf(id->toJson());
        if (!key) return true;
        diag::print("HiveImpl DATA: " + *key);
        rows.emplace_back(std::move(*key), reply.compactText());
    }
    return HIS_LOCAL::hiveWriteRows(box, rows);
}

HiveRead HiveQorImpl::readData(std::string_view box, std::string_view key) {
    if (!isOpen()) return hiveReadFailed(box, QStringLiteral("the record store is not open"));
    const bool memoised = !hiveIsQueue(box);
    if (memoised) {
        const auto& memo = hiveState().memo;
        if (const auto b = memo.find(std::string(box)); b != memo.end())
            if (const auto r = b->second.find(std::string(key)); r != b->second.end())
                return HiveRead{HiveStatus::Ok, *r->second, {}};
    }
    auto& slot = hiveIsQueue(box) ? hiveState().queueRead : hiveState().cacheRead;
    if (!slot) {
        slot = std::make_unique<QSqlQuery>(hiveDb(box));
        slot->setForwardOnly(true);
        if (!slot->prepare(QStringLiteral("SELECT value FROM entries WHERE box = ? AND key = ?"))) {
            const QString why = hiveSqlError(slot->lastError());
            slot.reset();
            return hiveReadFailed(box, why);
        }
    }
    QSqlQuery& q = *slot;
    q.bindValue(0, QString::fromUtf8(box.data(), qsizetype(box.size())));
    q.bindValue(1, QString::fromUtf8(key.data(), qsizetype(key.size())));
    if (!q.exec() || !q.next()) {
        const bool failed = q.lastError().isValid();
        const QString why = hiveSqlError(q.lastError());
        q.finish();
        if (failed) return hiveReadFailed(box, why);
        return HiveRead{};
    }
    auto value = hiveDecode(q.value(0), box);
    q.finish();
    if (!value) return HiveRead{HiveStatus::Failed, std::nullopt, "unreadable value"};
    if (memoised) hiveState().memo[std::string(box)][std::string(key)] = std::make_shared<const Json>(*value);
    return HiveRead{HiveStatus::Ok, std::move(value), {}};
}

std::optional<Json> HiveQorImpl::getData(std::string_view box, std::string_view key) {
    return readData(box, key).value;
}

std::shared_ptr<const Json> HiveQorImpl::getSharedData(std::string_view box, std::string_view key) {
    const auto memoised = [&]() -> std::shared_ptr<const Json> {
        const auto& memo = hiveState().memo;
        if (const auto b = memo.find(std::string(box)); b != memo.end())
            if (const auto r = b->second.find(std::string(key)); r != b->second.end()) return r->second;
        return nullptr;
    };
    if (isOpen() && !hiveIsQueue(box))
        if (auto value = memoised()) return value;
    auto read = readData(box, key);
    if (!read.value) return nullptr;
    if (auto value = memoised()) return value;  // the read just memoised it
    return std::make_shared<const Json>(std::move(*read.value));
}

HiveList HiveQorImpl::readListData(std::string_view box) {
    HiveList list;
    const auto failed = [&](const QString& why) {
        list.failed = true;
        list.error = why.toStdString();
        diag::printError("HiveImpl read of box " + std::string(box) + " failed: " + list.error);
        return std::move(list);
    };
    if (!isOpen()) return failed(QStringLiteral("the record store is not open"));
    QSqlQuery q(hiveDb(box));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT value FROM entries WHERE box = ? "
                             "ORDER BY knum IS NULL, knum, key"));
    q.bindValue(0, QString::fromUtf8(box.data(), qsizetype(box.size())));
    if (!q.exec()) return failed(hiveSqlError(q.lastError()));
    while (q.next()) {
        if (auto value = hiveDecode(q.value(0), box)) list.values.push_back(std::move(*value));
        else ++list.skipped;
    }
    if (q.lastError().isValid()) return failed(hiveSqlError(q.lastError()));
    return list;
}

std::vector<Json> HiveQorImpl::getListData(std::string_view box) { return readListData(box).values; }

bool HiveQorImpl::deleteData(std::string_view box, std::string_view key) {
    const auto failed = [&](const QString& why) {
        diag::printError("HiveImpl delete in box " + std::string(box) + ": " + why.toStdString());
        return false;
    };
    if (!isOpen()) return failed(QStringLiteral("the record store is not open"));
    QSqlQuery q(hiveDb(box));
    q.prepare(QStringLiteral("DELETE FROM entries WHERE box = ? AND key = ?"));
    q.bindValue(0, QString::fromUtf8(box.data(), qsizetype(box.size())));
    q.bindValue(1, QString::fromUtf8(key.data(), qsizetype(key.size())));
    if (!q.exec()) return failed(hiveSqlError(q.lastError()));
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
    hiveTell("Error deleting failed request: " + why.toStdString());
    return false;
}

bool HiveQorImpl::clearHives() {
    if (!isOpen()) {
        diag::printError("HiveImpl clearHives: the record store is not open");
        return false;
    }
    hiveState().memo.clear();
    QSqlQuery q(hiveDb("cache"));
    if (!q.exec(QStringLiteral("DELETE FROM entries"))) {
        diag::printError("HiveImpl clearHives: " + hiveSqlError(q.lastError()).toStdString());
        return false;
    }
    return true;
}

void HiveQorImpl::setErrorToast(std::function<void(const std::string&)> toast) {
    hiveState().toast = std::move(toast);
}

} // namespace his
