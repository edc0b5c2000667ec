/*
 * Damages SQLite store files on disk and checks what the store saves when it opens them again. The
 * usual path is to fill and close the store, break a file, call init, then compare the damage
 * report, the error log and the writes still offered by HeaderProvider. The damaged file is moved
 * aside byte for byte, and its readable rows go into a fresh one. The queue and the cache live in
 * separate files, so damage to one must leave the other alone. Store, damage reports, log sink and
 * toast are process-wide, which is why the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

#include "core/app/header_provider.h"
#include "core/base/log.h"
#include "core/store/hive_qor_impl.h"
#include "support/store_file.h"

using his::HiveQorImpl;
using his::HiveStatus;
using his::Json;
using his::test::breakSchema;
using his::test::entryLeaves;
using his::test::overwriteLeaf;
using his::test::overwritePage;
using his::test::StoreLeaf;

namespace {

constexpr int kQueued = 40;
// Ids run upwards from here, so a saved row can be checked to be one that was really written.
constexpr std::int64_t kFirstId = 1714550000000;
const QString kQueueFile = QStringLiteral("qorvane_queue.sqlite");
const QString kCacheFile = QStringLiteral("qorvane_cache.sqlite");

// A queued registration, large enough that about two share a page of the file.
Json queued(int i) {
    return Json{{"method", "POST"},
                {"url", "https://localhost/main/patient/"},
                {"body", {{"requestType", "patientCreate"}, {"lastName", "L" + std::to_string(i)},
                          {"firstName", "F"}, {"pad", std::string(1500, 'p')}}},
                {"retryCount", 0},
                {"type", "patientCreate"},
                {"id", std::to_string(kFirstId + i)}};
}

// A file that cannot be opened gives empty bytes, which then fail the comparison with the expected
// content.
QByteArray bytesOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<std::string> movedAside(const QString& folder, const QString& file) {
    std::vector<std::string> names;
    // The pattern also matches the -wal and -shm side files that SQLite keeps beside a database;
    // they are left out so that one damaged database counts once.
    for (const QString& name : QDir(folder).entryList({file + ".damaged-*"}, QDir::Files))
        if (!name.endsWith("-wal") && !name.endsWith("-shm")) names.push_back(QDir(folder).filePath(name).toStdString());
    return names;
}

struct HiveDamageTest : ::testing::Test {
    // Held by pointer so that a test looping over several cases can start each in a new folder.
    std::unique_ptr<QTemporaryDir> folder = std::make_unique<QTemporaryDir>();
    std::vector<std::string> errors;
    void SetUp() override {
        // Taking the reports also empties them, so nothing left by an earlier test is counted
        // here.
        HiveQorImpl::takeDamage();
        his::diag::setSink([this](his::diag::Stream s, std::string_view l) {
            // Only error lines are kept, which lets the tests count them exactly.
            if (s == his::diag::Stream::Error) errors.emplace_back(l);
        });
    }
    void TearDown() override {
        // The store is closed while its folder still exists, since the folder goes with the
        // fixture. The sink and the toast must be cleared too: they refer to the fixture and to a
        // test's locals.
        HiveQorImpl::close();
        HiveQorImpl::takeDamage();
        HiveQorImpl::setErrorToast({});
        his::diag::setSink({});
    }
    QString path() const { return folder->path(); }
    QString file(const QString& name) const { return folder->filePath(name); }
    // The queue and a few cache records, written and closed.
    void fill() {
        ASSERT_TRUE(HiveQorImpl::init(path()));
        for (int i = 0; i < kQueued; ++i) ASSERT_TRUE(HiveQorImpl::setData(HiveQorImpl::kFailedRequests, queued(i)));
        ASSERT_TRUE(HiveQorImpl::setData("patients", Json::parse(R"({"data":[{"id":"p1"},{"id":"p2"}]})")));
        HiveQorImpl::close();
        // SQLite prefers pages in the journal to those in the main file, so a leftover journal
        // could hide the damage made next.
        ASSERT_FALSE(QFile::exists(file(kQueueFile) + "-wal")) << "closing writes the journal back";
    }
    // The queued writes the header offers, checked whole.
    static std::set<std::int64_t> offered() {
        // A new provider for each call holds nothing from before, so the answer comes from the
        // store.
        his::HeaderProvider header;
        header.loadFailedRequests();
        std::set<std::int64_t> ids;
        for (const auto& request : header.failedRequests()) {
            // The full length of the padding shows that a row was saved whole and not cut short.
            EXPECT_EQ(request.body->at("pad").get<std::string>().size(), 1500u) << request.id;
            ids.insert(std::stoll(request.id));
        }
        return ids;
    }
};

TEST_F(HiveDamageTest, ADamagedQueueIsMovedAsideUntouchedAndWhatReadsIsKept) {
    struct Case {
        const char* name;
        // `lost`: rows known gone; -1: some, as many as were not read (the key index counts them)
        std::function<void(const QString& file, int& lost)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"truncated to half",
         [](const QString& f, int& lost) {
             // Cutting the file loses a number of rows that is not known beforehand, hence -1.
             QFile(f).resize(QFile(f).size() / 2);
             lost = -1;
         },
         "malformed"},
        {"a data page overwritten",
         [](const QString& f, int& lost) { lost = overwriteLeaf(f, StoreLeaf::middle); }, "malformed"},
        // The walk fails at its very first row, so the search for a restart point begins below
        // every row id.
        {"the first data page overwritten",
         [](const QString& f, int& lost) { lost = overwriteLeaf(f, StoreLeaf::first); }, "malformed"},
        // No row after it tells how many rows it held: the key index does.
        {"the last data page overwritten",
         [](const QString& f, int& lost) { lost = overwriteLeaf(f, StoreLeaf::last); }, "malformed"},
        {"a broken schema entry",
         [](const QString& f, int& lost) {
             breakSchema(f);
             lost = 0;
         },
         "malformed database schema"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is closed before its folder is replaced, because replacing the pointer deletes
        // the old folder with its files.
        HiveQorImpl::close();
        folder = std::make_unique<QTemporaryDir>();
        errors.clear();
        fill();
        int lost = 0;
        c.damage(file(kQueueFile), lost);
        // Taken after the damage and before init, because init is what moves the file away.
        const QByteArray damaged = bytesOf(file(kQueueFile));

        std::string error;
        ASSERT_TRUE(HiveQorImpl::init(path(), &error)) << error;
        const auto aside = movedAside(path(), kQueueFile);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(bytesOf(QString::fromStdString(aside[0])), damaged) << "the kept bytes are never opened";
        // Only the broken file may be moved; the sound cache stays in place.
        EXPECT_TRUE(movedAside(path(), kCacheFile).empty());

        const auto damage = HiveQorImpl::takeDamage();
        ASSERT_EQ(damage.size(), 1u);
        EXPECT_EQ(damage[0].file, file(kQueueFile).toStdString());
        EXPECT_EQ(damage[0].movedTo, aside[0]);
        EXPECT_NE(damage[0].reason.find(c.reason), std::string::npos) << damage[0].reason;
        EXPECT_TRUE(damage[0].queue);
        EXPECT_TRUE(HiveQorImpl::takeDamage().empty()) << "told once";
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("is damaged"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(aside[0]), std::string::npos) << errors[0];

        const auto ids = offered();
        // The reported count must agree with what a user would really be offered.
        EXPECT_EQ(damage[0].kept, ids.size());
        // A broken schema loses no rows, so its report is complete even though the file had to be
        // replaced.
        EXPECT_EQ(damage[0].incomplete, lost != 0);
        // Where the loss was not known beforehand it is worked out from what came back: with 18 of
        // the 40 offered, 22 must be reported as unreadable.
        const std::size_t gone = lost >= 0 ? std::size_t(lost) : std::size_t(kQueued) - ids.size();
        EXPECT_EQ(damage[0].unreadable, std::optional<std::size_t>(gone));
        if (lost >= 0) { EXPECT_EQ(ids.size(), std::size_t(kQueued - lost)); }
        else EXPECT_TRUE(!ids.empty() && ids.size() < std::size_t(kQueued)) << ids.size();
        // Salvage must not invent rows, so each id has to lie among the 40 written.
        for (const auto id : ids) EXPECT_TRUE(id >= kFirstId && id < kFirstId + kQueued) << id;
        EXPECT_EQ(HiveQorImpl::getListData("patients").size(), 2u) << "the cache file was sound";

        // The fresh file takes new writes, and is kept as it is when opened again.
        ASSERT_TRUE(HiveQorImpl::setData(HiveQorImpl::kFailedRequests, queued(kQueued)));
        EXPECT_TRUE(HiveQorImpl::deleteFailedRequest(std::to_string(kFirstId + kQueued)));
        ASSERT_TRUE(HiveQorImpl::init(path()));
        EXPECT_TRUE(HiveQorImpl::takeDamage().empty());
        EXPECT_EQ(offered(), ids);
        HiveQorImpl::close();
    }
}

// The log tells how many rows were copied into the fresh file, whichever file it is, and for the
// queue's how many of them are waiting writes.
TEST_F(HiveDamageTest, TheLogCountsTheRowsCopiedIntoTheFreshFile) {
    for (const bool queue : {true, false}) {
        SCOPED_TRACE(queue ? "the queue's file" : "the cache's file");
        HiveQorImpl::close();
        folder = std::make_unique<QTemporaryDir>();
        errors.clear();
        ASSERT_TRUE(HiveQorImpl::init(path()));
        for (int i = 0; i < kQueued; ++i) {
            // Cache records carry the same padding as the queued writes, so the rows spread over
            // many pages and losing one page costs only a few.
            Json cached = {{"id", "p" + std::to_string(i)}, {"pad", std::string(1500, 'p')}};
            ASSERT_TRUE(queue ? HiveQorImpl::setData(HiveQorImpl::kFailedRequests, queued(i))
                              : HiveQorImpl::setData("patients", cached));
        }
        HiveQorImpl::close();
        const int lost = overwriteLeaf(file(queue ? kQueueFile : kCacheFile), StoreLeaf::middle);
        // A page without rows would leave nothing to count, so some loss is required first.
        ASSERT_GT(lost, 0);
        ASSERT_TRUE(HiveQorImpl::init(path()));
        const std::size_t copied = std::size_t(kQueued - lost);
        // The true number of surviving rows is settled before the text of the log is compared with
        // it.
        ASSERT_EQ(queue ? offered().size() : HiveQorImpl::getListData("patients").size(), copied);
        ASSERT_EQ(errors.size(), 1u);
        // With 2 rows lost the queue's line reads 38 copied, 38 waiting writes and 2 unreadable;
        // the cache's line has no part about waiting writes.
        const std::string told = "rows copied into the fresh file: " + std::to_string(copied) +
                                 (queue ? " (waiting writes: " + std::to_string(copied) + ")" : "") +
                                 ", rows that could not be read: " + std::to_string(lost);
        EXPECT_NE(errors[0].find(told), std::string::npos) << errors[0];
    }
}

// The queue's file also holds the kept template entries: the start-up's count is of the waiting
// writes alone, and the entries are kept as well.
TEST_F(HiveDamageTest, TheKeptCountIsOfTheWaitingWritesAlone) {
    fill();
    // fill leaves the store closed, so it is opened again to add one template entry beside the 40
    // writes.
    ASSERT_TRUE(HiveQorImpl::init(path()));
    ASSERT_TRUE(HiveQorImpl::setData(HiveQorImpl::kTemplateDrafts, Json::parse(R"({"id":"visit-1|template-1"})")));
    HiveQorImpl::close();
    // This kind of damage loses no rows, so 41 are carried over while the report must say 40.
    breakSchema(file(kQueueFile));
    ASSERT_TRUE(HiveQorImpl::init(path()));
    const auto damage = HiveQorImpl::takeDamage();
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].kept, std::size_t(kQueued));
    EXPECT_EQ(offered().size(), std::size_t(kQueued));
    EXPECT_TRUE(HiveQorImpl::getData(HiveQorImpl::kTemplateDrafts, "visit-1|template-1"));
    HiveQorImpl::close();
}

TEST_F(HiveDamageTest, ATruncatedCacheIsMovedAsideAndTheQueueStays) {
    fill();
    QFile(file(kCacheFile)).resize(QFile(file(kCacheFile)).size() / 2);
    ASSERT_TRUE(HiveQorImpl::init(path()));
    EXPECT_EQ(movedAside(path(), kCacheFile).size(), 1u);
    EXPECT_TRUE(movedAside(path(), kQueueFile).empty());
    const auto damage = HiveQorImpl::takeDamage();
    ASSERT_EQ(damage.size(), 1u);
    // The flag is false for the cache, which tells a caller that no waiting write was affected.
    EXPECT_FALSE(damage[0].queue);
    EXPECT_EQ(offered().size(), std::size_t(kQueued));
    // The fresh cache file must accept a write and give it back.
    ASSERT_TRUE(HiveQorImpl::setData("patients", Json::parse(R"({"id":"p3"})")));
    EXPECT_TRUE(HiveQorImpl::getData("patients", "p3"));
}

// A second damaged file keeps the first one aside: nothing is ever deleted.
TEST_F(HiveDamageTest, EveryDamagedFileKeepsANameOfItsOwn) {
    for (int round = 0; round < 2; ++round) {
        QFile f(file(kQueueFile));
        // Opening for writing empties the file, so the second round replaces the fresh database
        // left by the first with junk of its own.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, char('a' + round)));
        f.close();
        ASSERT_TRUE(HiveQorImpl::init(path()));
        HiveQorImpl::close();
    }
    auto aside = movedAside(path(), kQueueFile);
    ASSERT_EQ(aside.size(), 2u);
    // Sorting by name is expected to give the order of the rounds, so the later file's suffix has
    // to sort after the earlier one's.
    std::sort(aside.begin(), aside.end());
    EXPECT_EQ(bytesOf(QString::fromStdString(aside[0])), QByteArray(4096, 'a'));
    EXPECT_EQ(bytesOf(QString::fromStdString(aside[1])), QByteArray(4096, 'b'));
    // Reports pile up over both openings until they are taken.
    const auto damage = HiveQorImpl::takeDamage();
    ASSERT_EQ(damage.size(), 2u);
    EXPECT_NE(damage[0].reason.find("not a database"), std::string::npos) << damage[0].reason;
    // Nothing could be read from bytes that are no database, so the report cannot claim to be
    // complete.
    EXPECT_TRUE(damage[0].incomplete);
}

// Damage that shows only after the store is open: reads and writes say they failed, apart from
// entries that are simply not there.
TEST_F(HiveDamageTest, FailedReadsAndWritesAreReportedAsFailures) {
    fill();
    const auto leaves = entryLeaves(file(kQueueFile));
    // With at least ten leaves, spoiling one leaves most rows readable, and the test needs both
    // kinds.
    ASSERT_GE(leaves.size(), 10u);
    ASSERT_TRUE(HiveQorImpl::init(path()));
    // Shows that the store opened sound with all 40 rows, so the later failures come from the page
    // spoiled below.
    const auto before = HiveQorImpl::readListData(HiveQorImpl::kFailedRequests);
    ASSERT_FALSE(before.failed);
    ASSERT_EQ(before.values.size(), std::size_t(kQueued));
    // Garbage over a leaf, then another connection writes, so the store reads the file again.
    overwritePage(file(kQueueFile), leaves[leaves.size() / 2].first);
    his::test::onStoreFile(file(kQueueFile), [](QSqlDatabase& db) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE poke (x)"));
    });
    std::vector<std::string> toasts;
    HiveQorImpl::setErrorToast([&](const std::string& m) { toasts.push_back(m); });
    // Cleared here so that the count further down covers only the calls from this point on.
    errors.clear();

    const auto list = HiveQorImpl::readListData(HiveQorImpl::kFailedRequests);
    EXPECT_TRUE(list.failed);
    EXPECT_FALSE(list.error.empty());
    // A failed list may still carry the rows it could read, so callers have to look at the flag
    // and not at whether the list is empty.
    EXPECT_LT(list.values.size(), std::size_t(kQueued));
    std::vector<int> broken;
    for (int i = 0; i < kQueued; ++i) {
        const auto read = HiveQorImpl::readData(HiveQorImpl::kFailedRequests, std::to_string(kFirstId + i));
        // A row on the spoiled page must come back as Failed with a reason and no value. NotFound
        // would be wrong, since a caller could take it to mean the write was never stored.
        if (read.status == HiveStatus::Failed) {
            EXPECT_FALSE(read.value);
            EXPECT_FALSE(read.error.empty());
            broken.push_back(i);
        } else {
            EXPECT_EQ(read.status, HiveStatus::Ok) << i;
        }
    }
    ASSERT_FALSE(broken.empty());
    EXPECT_LT(broken.size(), std::size_t(kQueued));
    // A key that was never stored is still NotFound, even with the file damaged, and it adds no
    // error line.
    EXPECT_EQ(HiveQorImpl::readData(HiveQorImpl::kFailedRequests, "never").status, HiveStatus::NotFound);
    // The update aims at a row known to be unreadable, so saving it has to touch the spoiled page.
    Json update = queued(broken.front());
    update["retryCount"] = 1;
    EXPECT_FALSE(HiveQorImpl::setData(HiveQorImpl::kFailedRequests, update));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].rfind("Error saving failed request: ", 0), 0u) << toasts[0];
    // One line for the list, one for each broken row and one for the write: with 2 broken rows
    // that makes 4.
    EXPECT_EQ(errors.size(), 2 + broken.size()) << "the list read, each entry read and the write";

    // A closed store fails every call, and says so.
    HiveQorImpl::close();
    errors.clear();
    EXPECT_FALSE(HiveQorImpl::setData("patients", Json::parse(R"({"id":"p9"})")));
    EXPECT_EQ(HiveQorImpl::readData("patients", "p1").status, HiveStatus::Failed);
    EXPECT_TRUE(HiveQorImpl::readListData("patients").failed);
    EXPECT_FALSE(HiveQorImpl::clearHives());
    // The write, the single read, the list read and the clearing each log one line.
    EXPECT_EQ(errors.size(), 4u);
    // A reply of a shape that stores nothing is no failure.
    EXPECT_TRUE(HiveQorImpl::setData("patients", Json::parse(R"({"name":"x"})")));
}

} // namespace
