// The preferences, the record store, the translation tables and the environment file.

#include <string>
#include <string_view>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include "fuzz_targets.h"

#include "core/app/tab_controller.h"
#include "core/emr/template_drafts.h"
#include "core/orders/emd_records.h"
#include "core/store/env.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/key_value_store.h"
#include "core/store/secret_store.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "core/store/workstation_settings.h"

namespace his::fuzz {
namespace {

// The preference keys whose stored texts are read back as JSON or numbers.
constexpr std::string_view kFuzzPrefKeys[] = {
    pref::kLoggedInUser,       pref::kLoggedOrganization, pref::kNavigationTabs,
    pref::kUserLocalConfig,    pref::kHicsStartCode,      pref::kDayServiceConsentFormTemplate,
    pref::kLoginResponse,      pref::kLoggedPractitioner,
};

// The results are thrown away: what counts is whether a getter crashes or lets an exception out on
// the stored text. Just the tab conversion below may throw a std::exception without ending the
// run.
void fuzzReadPreferences(SharedPref& prefs) {
    (void)prefs.getLoggedInUser();
    (void)prefs.getLoggedOrganization();
    (void)prefs.getUserLocalConfig();
    (void)saveWorkstationSettings(prefs, readWorkstationSettings(prefs));
    (void)prefs.getTableConfig("patients");
    for (const auto& tab : prefs.getNavigationTabs()) {
        try {
            (void)TabModel::fromJson(tab).toJson();
        } catch (const std::exception&) {
        }
    }
    (void)prefs.getNavigationCurrentTab();
    const Json hics = prefs.getSaveHicsStartCode();
    // The visit keys come from the input itself, so the lookups by key run on entries that are
    // present. The fixed "1" after the loop is asked for even when the input holds no entry.
    for (auto it = hics.begin(); it != hics.end(); ++it) {
        (void)prefs.getHics(it.key());
        if (const auto entry = EmdStartHicsService::ofVisit(prefs, it.key())) (void)entry->toJson();
    }
    (void)prefs.getHics("1");
    (void)prefs.getDayServiceConsentFormTemplate();
    (void)prefs.getUserId();
    (void)prefs.isLoggedIn();
}

QTemporaryDir& fuzzStoreFolder() {
    // Made on the first call and never deleted, so the destructor does not run at exit. Every
    // input of the process shares this one folder, which is why the callers remove the files of
    // the input before.
    static QTemporaryDir* folder = new QTemporaryDir;
    return *folder;
}

void fuzzClearFolder(const QString& path) {
    QDir dir(path);
    // Hidden files must be named in the filter, as entryList leaves them out by default.
    // Subfolders stay.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) dir.remove(name);
}

// The bytes as one stored row of the "patients" box, written beside the store's own writes.
void fuzzStoreRow(const QString& file, const QByteArray& value) {
    const QString connection = QStringLiteral("his_fuzz_rows");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            // The folder was emptied just before, so the table is made here, ahead of
            // HiveQorImpl::init, which then meets a file that already holds the row.
            q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS entries (box TEXT NOT NULL, key TEXT NOT NULL, "
                                  "knum INTEGER, value TEXT NOT NULL, PRIMARY KEY (box, key))"));
            q.prepare(QStringLiteral("INSERT INTO entries (box, key, knum, value) VALUES ('patients', '1', 1, ?)"));
            // A QByteArray is bound as a blob, and a TEXT column keeps a blob as it is. Bytes that
            // are not UTF-8 and embedded zeros therefore land in the row unchanged.
            q.bindValue(0, value);
            q.exec();
            q.finish();
            db.close();
        }
    }
    // The query and the database handle must be gone before this call, hence the inner block; Qt
    // warns about a connection that is still in use. Removing the name lets the next input add it
    // again.
    QSqlDatabase::removeDatabase(connection);
}

} // namespace

int fuzzPreferences(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        SharedPref prefs(std::make_unique<MemoryKeyValueStore>(), std::make_shared<MemorySecretStore>());
        // waitFor blocks until the task is done and may spin an event loop for it, so the
        // application object of initFuzzProcess has to exist by now.
        QCoro::waitFor(prefs.init());
        prefs.setToken("token");
        // One text goes under all the keys, so a single input meets the reader of each.
        for (const auto key : kFuzzPrefKeys) prefs.set(key, text);
        fuzzReadPreferences(prefs);
    }
    {
        // The same bytes as a damaged settings file.
        const QString file = fuzzStoreFolder().filePath(QStringLiteral("preferences.ini"));
        // The file and any copies kept of earlier ones.
        QDir folder(fuzzStoreFolder().path());
        // A copy left by an earlier input could change what this one reads, and a crash could then
        // not be repeated from its input alone.
        for (const QString& name : folder.entryList({QStringLiteral("preferences.ini*")}, QDir::Files)) folder.remove(name);
        QFile out(file);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(text.data(), qint64(text.size()));
            // Closing flushes QFile's buffer, so the store opened next finds all the bytes on
            // disk.
            out.close();
        }
        SharedPref prefs(std::make_unique<IniKeyValueStore>(file), std::make_shared<MemorySecretStore>());
        QCoro::waitFor(prefs.init());
        fuzzReadPreferences(prefs);
    }
    return 0;
}

int fuzzRecordStore(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString folder = fuzzStoreFolder().filePath(QStringLiteral("store"));
    QDir().mkpath(folder);
    // The store is reached through static calls and outlives one input. It is closed before its
    // files are deleted and replaced underneath it.
    HiveQorImpl::close();
    fuzzClearFolder(folder);
    const QString cacheFile = QDir(folder).filePath(QStringLiteral("qorvane_cache.sqlite"));
    // The input picks its own route: bytes that begin with SQLite's header text become the whole
    // database file, while others, such as {"id":"1"}, become the value of one row.
    if (bytes.startsWith(QByteArrayLiteral("SQLite format 3"))) {
        // A whole store file.
        QFile out(cacheFile);
        // The file is flushed and closed when it goes out of scope at the end of this branch,
        // before init opens it.
        if (out.open(QIODevice::WriteOnly)) out.write(bytes);
    } else {
        fuzzStoreRow(cacheFile, bytes);
    }
    // A store that does not open is an accepted outcome for damaged bytes, not a finding.
    if (!HiveQorImpl::init(folder)) return 0;
    (void)HiveQorImpl::takeDamage();
    if (const auto value = HiveQorImpl::getData("patients", "1")) walkJson(*value);
    for (const auto& value : HiveQorImpl::getListData("patients")) {
        walkJson(value);
        // The same row read as kept template entries.
        if (const auto draft = TemplateDraft::fromJson(value)) walkJson(draft->toJson());
    }
    // A write and another list read after the damaged data drive the write path on the same file.
    HiveQorImpl::setData("patients", Json::parse(R"({"data":[{"id":"2","name":"x"}]})"));
    (void)HiveQorImpl::getListData("patients");
    HiveQorImpl::close();
    return 0;
}

int fuzzTranslator(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto table =
        readTranslationTable(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    // Text that gives no table is a normal result, and its error message is dropped. Just a table
    // that was read goes on to a lookup.
    if (table) {
        Translator translator;
        translator.install(QStringLiteral("en"), *table);
        (void)translator.tr("login");
    }
    return 0;
}

int fuzzEnvironment(const std::uint8_t* data, std::size_t size) {
    Env::loadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)Env::get("BASE_URL");
    (void)Env::brokenLines();
    // Env keeps its values between calls, so they are cleared before the next input.
    Env::reset();
    return 0;
}

} // namespace his::fuzz
