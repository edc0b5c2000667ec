/*
 * Drives a store that keeps JSON records by box and key in two SQLite files, checking what it
 * stores, logs, returns and survives. Tests on the fixture get an open store in a fresh folder;
 * the others first prepare the folder's files, then call init. Store, log sink and error toast are
 * static and shared by the whole process, so a test has to close the store and clear each hook it
 * set before it ends. The kill test starts this same executable again as a child, reads the ids it
 * prints, kills it and compares the files left behind with those ids.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/store/hive_qor_impl.h"
#include "core/base/log.h"

using his::HiveQorImpl;
using his::Json;

namespace {

// Opens the store in a folder of its own for each test and collects the log lines in between. The
// folder is a member, so it is deleted only after TearDown has closed the files inside it.
struct HiveFixture : ::testing::Test {
    QTemporaryDir dir;
    std::vector<std::string> lines;
    void SetUp() override {
        // The sink is set after init, so whatever init logs stays out of `lines`; DebugLines
        // compares the whole vector and relies on that.
        std::string error;
        ASSERT_TRUE(HiveQorImpl::init(dir.path(), &error)) << error;
        his::diag::setSink([this](his::diag::Stream, std::string_view l) { lines.emplace_back(l); });
    }
    void TearDown() override {
        // The sink holds `this`, so it has to go before the fixture is destroyed. Clearing it
        // ahead of close also keeps lines logged while closing out of `lines`.
        his::diag::setSink({});
        HiveQorImpl::close();
    }
    // Gives each record's id as text in the order the store returned it: "a" stays a, the number
    // 10 becomes "10". A record without an id makes at() throw, which fails the test.
    static std::vector<std::string> ids(const std::vector<Json>& values) {
        std::vector<std::string> out;
        for (const auto& v : values) out.push_back(v.at("id").is_string() ? v.at("id").get<std::string>()
                                                                         : v.at("id").dump());
        return out;
    }
};

// Pins which part of a reply becomes records. A list under "data" comes first, then one under
// "result" when "data" is null, and only a reply with neither is taken as a single record by its
// own id. So {"data":{"id":"e"},"id":"f"} stores nothing, not even f. A list is taken whole or not
// at all: one item without an id keeps its valid neighbour h out too.
TEST_F(HiveFixture, ReplyShapes) {
    struct Case {
        const char* name;
        const char* reply;
        std::vector<std::string> stored;
    };
    const std::vector<Case> cases = {
        {"data list", R"({"data":[{"id":"a","n":1},{"id":"b"}]})", {"a", "b"}},
        {"null data, result list", R"({"data":null,"result":[{"id":"c"}]})", {"c"}},
        {"single record", R"({"id":"d","name":"x"})", {"d"}},
        {"no id, no list", R"({"name":"x"})", {}},
        {"data is an object", R"({"data":{"id":"e"},"id":"f"})", {}},
        {"result is a text", R"({"result":"ok","id":"g"})", {}},
        {"item without id", R"({"data":[{"id":"h"},{"x":1}]})", {}},
        {"id that cannot be a key", R"({"data":[{"id":{"k":1}}]})", {}},
        {"later duplicate wins", R"({"data":[{"id":"i","v":1},{"id":"i","v":2}]})", {"i"}},
    };
    for (const auto& c : cases) {
        // Without this, records of an earlier case would show up in the next case's list, since
        // all cases write to the same box.
        HiveQorImpl::clearHives();
        HiveQorImpl::setData("patients", Json::parse(c.reply));
        EXPECT_EQ(ids(HiveQorImpl::getListData("patients")), c.stored) << c.name;
    }
    // Reads what the last case of the table left behind, so the duplicate case has to stay last.
    // The two items with id i leave v at 2, and the comparison below shows that the record is
    // replaced rather than merged and gains no extra fields.
    EXPECT_EQ(HiveQorImpl::getData("patients", "i")->at("v"), 2);
    EXPECT_EQ(*HiveQorImpl::getData("patients", "i"), (Json{{"id", "i"}, {"v", 2}}));
}

// Each write logs two lines: the box name, then the number of items for a list or the id for a
// single record. A numeric id is printed without quotes, as 7. The whole vector is compared, so
// one more line logged by setData on this path breaks the test.
TEST_F(HiveFixture, DebugLines) {
    HiveQorImpl::setData("patients", Json::parse(R"({"data":[{"id":"a"},{"id":"b"}]})"));
    HiveQorImpl::setData("patients", Json::parse(R"({"id":"d"})"));
    HiveQorImpl::setData("patients", Json::parse(R"({"id":7})"));
    const std::vector<std::string> expected = {
        "HiveImpl BOX NAME: patients", "HiveImpl DATA LENGTH: 2", "HiveImpl BOX NAME: patients",
        "HiveImpl DATA: d",            "HiveImpl BOX NAME: patients", "HiveImpl DATA: 7"};
    EXPECT_EQ(lines, expected);
}

// Ids that read as integers sort by value and come before the others, which sort as text. Plain
// text order would put 10 and 100 ahead of 9. The string "100" takes its place among the numbers,
// so the look of the id decides, not its JSON type.
TEST_F(HiveFixture, KeyOrderIsNumericForNumbersAndLooksUpAsText) {
    HiveQorImpl::setData("services", Json::parse(
        R"({"data":[{"id":10},{"id":"b"},{"id":9},{"id":"a"},{"id":"100"},{"id":-1}]})"));
    EXPECT_EQ(ids(HiveQorImpl::getListData("services")),
              (std::vector<std::string>{"-1", "9", "10", "100", "a", "b"}));
    // Lookup takes the key as text, yet the record that comes back still holds its id as the
    // number 10.
    EXPECT_EQ(HiveQorImpl::getData("services", "10")->at("id"), 10);
    EXPECT_FALSE(HiveQorImpl::getData("services", "11"));
    // Reading a box that was never written gives an empty list, not an error.
    EXPECT_EQ(HiveQorImpl::getListData("never_written"), std::vector<Json>{});
}

// One entry goes, read once before (so its memo goes too); the rest of the box and other boxes stay.
TEST_F(HiveFixture, DeleteDataRemovesOneEntryOfOneBox) {
    HiveQorImpl::setData("drafts", Json::parse(R"({"data":[{"id":"a","v":1},{"id":"b"}]})"));
    // The same key in a second box shows that a delete goes by box and key together.
    HiveQorImpl::setData("other", Json::parse(R"({"id":"a"})"));
    // This read puts the record in memory. Were only the row deleted, the read after the delete
    // would still find it there.
    ASSERT_TRUE(HiveQorImpl::getData("drafts", "a"));
    EXPECT_TRUE(HiveQorImpl::deleteData("drafts", "a"));
    EXPECT_FALSE(HiveQorImpl::getData("drafts", "a"));
    EXPECT_EQ(ids(HiveQorImpl::getListData("drafts")), std::vector<std::string>{"b"});
    EXPECT_TRUE(HiveQorImpl::getData("other", "a"));
    // Deleting a key that is not there counts as success; false is left for a store that cannot do
    // the work, as after the close below.
    EXPECT_TRUE(HiveQorImpl::deleteData("drafts", "never"));
    HiveQorImpl::close();
    EXPECT_FALSE(HiveQorImpl::deleteData("drafts", "b"));
}

// clearHives empties the cache boxes but spares failedRequests, whose records are requests still
// waiting in the queue. Losing them on a cache clear would lose the user's unsent work.
TEST_F(HiveFixture, ClearHivesEmptiesEveryCacheBoxAndKeepsTheQueue) {
    HiveQorImpl::setData("patients", Json::parse(R"({"id":"p"})"));
    HiveQorImpl::setData("locations", Json::parse(R"({"id":"l"})"));
    HiveQorImpl::setData("failedRequests", Json::parse(R"({"id":"1714550000000","method":"POST"})"));
    // A box written in an earlier run and never opened in this one is cleared too.
    HiveQorImpl::close();
    ASSERT_TRUE(HiveQorImpl::init(dir.path()));
    // Only patients is touched after reopening, so locations can be emptied only if the clear
    // works on what is stored and not on a list of boxes used in this run.
    HiveQorImpl::setData("patients", Json::parse(R"({"id":"p2"})"));
    HiveQorImpl::clearHives();
    EXPECT_TRUE(HiveQorImpl::getListData("patients").empty());
    EXPECT_TRUE(HiveQorImpl::getListData("locations").empty());
    EXPECT_EQ(HiveQorImpl::getListData("failedRequests").size(), 1u);
    // A cleared box takes new records at once, without another init.
    HiveQorImpl::setData("patients", Json::parse(R"({"id":"p3"})"));
    EXPECT_EQ(HiveQorImpl::getListData("patients").size(), 1u);
}

// Reads are served from memory once read; every write and clear still shows at the next read.
TEST_F(HiveFixture, RepeatedReadsFollowWritesAndClears) {
    HiveQorImpl::setData("patients", Json::parse(R"({"id":"p1","firstName":"Bat"})"));
    EXPECT_EQ(HiveQorImpl::getData("patients", "p1")->at("firstName"), "Bat");
    // The second write comes as a list while the first was a single record; both forms have to
    // drop the copy in memory, or the next read would still say Bat.
    HiveQorImpl::setData("patients", Json::parse(R"({"data":[{"id":"p1","firstName":"Dorj"}]})"));
    EXPECT_EQ(HiveQorImpl::getData("patients", "p1")->at("firstName"), "Dorj");
    HiveQorImpl::clearHives();
    EXPECT_FALSE(HiveQorImpl::getData("patients", "p1"));
    HiveQorImpl::setData("patients", Json::parse(R"({"id":"p1","firstName":"Saran"})"));
    // init is called here on a store that is already open, and the record written before it must
    // still be found.
    ASSERT_TRUE(HiveQorImpl::init(dir.path()));
    EXPECT_EQ(HiveQorImpl::getData("patients", "p1")->at("firstName"), "Saran");
}

// A shared read is the one record in memory; a write gives the next read the new record and
// leaves the one already handed out as it was. A queue box is not kept in memory.
TEST_F(HiveFixture, SharedReadsFollowWritesAndKeepWhatWasHandedOut) {
    HiveQorImpl::setData("patients", Json::parse(R"({"id":"p1","firstName":"Bat"})"));
    const auto first = HiveQorImpl::getSharedData("patients", "p1");
    ASSERT_TRUE(first);
    // Equality here is that of the handles, not of the content: a second read has to return the
    // very same object. The queue check further down shows the difference, where two reads of one
    // unchanged record must not be equal.
    EXPECT_EQ(HiveQorImpl::getSharedData("patients", "p1"), first);
    EXPECT_EQ(*HiveQorImpl::getData("patients", "p1"), *first);
    HiveQorImpl::setData("patients", Json::parse(R"({"id":"p1","firstName":"Dorj"})"));
    const auto second = HiveQorImpl::getSharedData("patients", "p1");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->at("firstName"), "Dorj");
    // The earlier handle still reads Bat, so a write puts a new object in place and must not
    // change the old one, which callers may still be holding.
    EXPECT_EQ(first->at("firstName"), "Bat");
    EXPECT_FALSE(HiveQorImpl::getSharedData("patients", "none"));
    HiveQorImpl::setData("failedRequests", Json::parse(R"({"id":"q1"})"));
    const auto queued = HiveQorImpl::getSharedData("failedRequests", "q1");
    ASSERT_TRUE(queued);
    EXPECT_NE(HiveQorImpl::getSharedData("failedRequests", "q1"), queued);
    HiveQorImpl::close();
    // The record was read before the close, yet it is not served from memory afterwards; closing
    // drops what was kept.
    EXPECT_FALSE(HiveQorImpl::getSharedData("patients", "p1"));
}

// A key that is not in the queue still gives true, so a repeated delete does no harm. A closed
// store gives false and passes a message to the error toast.
TEST_F(HiveFixture, DeleteFailedRequest) {
    HiveQorImpl::setData("failedRequests", Json::parse(R"({"id":"1"})"));
    EXPECT_TRUE(HiveQorImpl::deleteFailedRequest("1"));
    EXPECT_TRUE(HiveQorImpl::deleteFailedRequest("not-there"));
    EXPECT_TRUE(HiveQorImpl::getListData("failedRequests").empty());
    std::string toast;
    // The callback writes to a local string by reference, so it is cleared again at the end of
    // this test; a later error would otherwise write to a string that is gone.
    HiveQorImpl::setErrorToast([&](const std::string& m) { toast = m; });
    HiveQorImpl::close();
    EXPECT_FALSE(HiveQorImpl::deleteFailedRequest("1"));
    // rfind with position 0 tests for the prefix only, leaving the rest of the message free.
    EXPECT_EQ(toast.rfind("Error deleting failed request: ", 0), 0u) << toast;
    HiveQorImpl::setErrorToast({});
}

TEST_F(HiveFixture, UnreadableRowsAreSkippedNotFatal) {
    HiveQorImpl::setData("patients", Json::parse(R"({"data":[{"id":"a"},{"id":"b"}]})"));
    // The store lets go of its file before the row is changed from outside, and the init that
    // follows starts with nothing in memory, so the reads have to go to the changed row.
    HiveQorImpl::close();
    {
        // The handle and the query live in this inner block so that both are gone when
        // removeDatabase runs; Qt warns about a connection still in use otherwise. The name is
        // used again by the next test, so it must be free by then.
        auto db = QSqlDatabase::addDatabase("QSQLITE", "hive_test_poke");
        db.setDatabaseName(dir.filePath("qorvane_cache.sqlite"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("UPDATE entries SET value = 'not json {' WHERE key = 'a'"));
        db.close();
    }
    QSqlDatabase::removeDatabase("hive_test_poke");
    ASSERT_TRUE(HiveQorImpl::init(dir.path()));
    // A damaged row reads as absent, and in a list it costs only itself: b is still returned.
    EXPECT_FALSE(HiveQorImpl::getData("patients", "a"));
    EXPECT_EQ(ids(HiveQorImpl::getListData("patients")), std::vector<std::string>{"b"});
}

TEST_F(HiveFixture, RowsNestedTooDeeplyAreSkipped) {
    HiveQorImpl::setData("patients", Json::parse(R"({"data":[{"id":"a"},{"id":"b"}]})"));
    HiveQorImpl::close();
    {
        auto db = QSqlDatabase::addDatabase("QSQLITE", "hive_test_poke");
        db.setDatabaseName(dir.filePath("qorvane_cache.sqlite"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        q.prepare("UPDATE entries SET value = ? WHERE key = 'a'");
        // The value is well-formed JSON, an object around 12000 nested arrays, with each bracket
        // closed. What refuses it is therefore its depth and not its syntax, unlike the broken
        // text in the test above.
        q.bindValue(0, QByteArray(R"({"id":"a","x":)") + QByteArray(12000, '[') + QByteArray(12000, ']') + "}");
        ASSERT_TRUE(q.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase("hive_test_poke");
    ASSERT_TRUE(HiveQorImpl::init(dir.path()));
    // Drops the lines of the writes and of init, so that the count below covers the two reads
    // alone.
    lines.clear();
    EXPECT_FALSE(HiveQorImpl::getData("patients", "a"));
    EXPECT_EQ(ids(HiveQorImpl::getListData("patients")), std::vector<std::string>{"b"});
    // One line from getData and one from getListData: each read that meets the row reports it
    // again.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "HiveImpl unreadable value in box patients"), 2);
}

TEST(HiveFiles, ADatabaseWithEntriesOfAnotherLayoutIsMovedAsideOnce) {
    struct Case {
        const char* name;
        const char* schema;
    };
    // Each schema differs from the expected table in one respect, so a check of column names alone
    // would not do. "keyed by box alone" has the four right columns, but its key would allow a
    // single record per box. The view offers the right columns as well, yet it is not a table.
    const Case cases[] = {
        {"other columns", "CREATE TABLE entries (a TEXT, b TEXT)"},
        {"no primary key", "CREATE TABLE entries (box TEXT, key TEXT, knum INTEGER, value TEXT)"},
        {"keyed by box alone", "CREATE TABLE entries (box TEXT PRIMARY KEY, key TEXT, knum INTEGER, value TEXT)"},
        {"a column more", "CREATE TABLE entries (box TEXT, key TEXT, knum INTEGER, value TEXT, extra TEXT, "
                          "PRIMARY KEY (box, key))"},
        {"a view", "CREATE TABLE t (box TEXT, key TEXT, knum INTEGER, value TEXT); "
                   "CREATE VIEW entries AS SELECT * FROM t"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString file = dir.filePath("qorvane_cache.sqlite");
        {
            auto db = QSqlDatabase::addDatabase("QSQLITE", "hive_test_layout");
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // The SQLite driver of Qt runs one statement per exec, so the view case, which needs a
            // table first, is split at "; " and run in two steps.
            for (const QString& statement : QString::fromLatin1(c.schema).split("; "))
                ASSERT_TRUE(q.exec(statement)) << c.name;
            db.close();
        }
        QSqlDatabase::removeDatabase("hive_test_layout");
        std::vector<std::string> errors;
        // Takes error lines only, so other log output does not disturb the count of exactly one.
        his::diag::setSink([&](his::diag::Stream s, std::string_view l) {
            if (s == his::diag::Stream::Error) errors.emplace_back(l);
        });
        std::string error;
        ASSERT_TRUE(HiveQorImpl::init(dir.path(), &error)) << c.name << ": " << error;
        EXPECT_EQ(QDir(dir.path()).entryList({"qorvane_cache.sqlite.damaged-*"}, QDir::Files).size(), 1) << c.name;
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_NE(errors[0].find("has an entries table of another layout"), std::string::npos) << errors[0];
        // Shows that the file created in place of the old one takes and returns records.
        HiveQorImpl::setData("patients", Json::parse(R"({"data":[{"id":"p1"}]})"));
        EXPECT_EQ(HiveQorImpl::getListData("patients").size(), 1u) << c.name;
        // Opened again, the fresh file is kept.
        ASSERT_TRUE(HiveQorImpl::init(dir.path()));
        // Still one error after the second init, so the fresh file was accepted and not moved
        // aside again.
        EXPECT_EQ(errors.size(), 1u) << c.name;
        EXPECT_EQ(HiveQorImpl::getListData("patients").size(), 1u) << c.name;
        HiveQorImpl::close();
        // Takes the damage noted during this case, because the store outlives the test and a later
        // one expects takeDamage to return nothing. The sink is cleared next, since it refers to
        // the `errors` of this pass of the loop.
        HiveQorImpl::takeDamage();
        his::diag::setSink({});
    }
}

namespace hive_files {

// Writes the bytes to a new file at the path; false when it cannot.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The first file holds ordinary boxes such as patients, the second the failedRequests queue.
const char* const kStoreFiles[] = {"qorvane_cache.sqlite", "qorvane_queue.sqlite"};

// The file's header says its journal is the WAL (its read and write versions are 2).
bool walHeader(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // The two version bytes sit at offsets 18 and 19, so 20 bytes are enough. A shorter file gives
    // a shorter array and is turned down before those bytes are read.
    const QByteArray head = f.read(20);
    return head.size() == 20 && head.startsWith("SQLite format 3") && head[18] == 2 && head[19] == 2;
}

// Creates the missing files on a thread of its own, as start-up does.
bool createOnAnotherThread(const QString& folder) {
    bool ok = false;
    std::unique_ptr<QThread> thread(QThread::create([&] { ok = HiveQorImpl::createMissingFiles(folder); }));
    thread->start();
    // `ok` is written on the other thread, so it may be read only after this wait. The wait also
    // has to come before the unique_ptr deletes the thread, as a QThread must not be destroyed
    // while running.
    thread->wait();
    return ok;
}

} // namespace hive_files

TEST(HiveFiles, AFileThatIsNotADatabaseIsMovedAside) {
    QTemporaryDir dir;
    // A page of plain x has no SQLite header. Only the queue file is damaged, and init has to
    // succeed regardless, with an empty queue that takes writes again.
    ASSERT_TRUE(hive_files::writeFile(dir.filePath("qorvane_queue.sqlite"), QByteArray(4096, 'x')));
    std::string error;
    ASSERT_TRUE(HiveQorImpl::init(dir.path(), &error)) << error;
    EXPECT_EQ(QDir(dir.path()).entryList({"qorvane_queue.sqlite.damaged-*"}, QDir::Files).size(), 1);
    EXPECT_TRUE(HiveQorImpl::getListData("failedRequests").empty());
    HiveQorImpl::setData("failedRequests", Json::parse(R"({"id":"5"})"));
    EXPECT_EQ(HiveQorImpl::getListData("failedRequests").size(), 1u);
    HiveQorImpl::close();
    HiveQorImpl::takeDamage();
}

TEST(HiveFiles, FilesCreatedAheadAreWholeAndOpenAsTheyAre) {
    QTemporaryDir dir;
    // A subfolder that does not exist yet, so createMissingFiles has to make the folder as well.
    const QString folder = dir.filePath("Documents");
    EXPECT_TRUE(HiveQorImpl::filesMissing(folder));
    ASSERT_TRUE(hive_files::createOnAnotherThread(folder));
    EXPECT_FALSE(HiveQorImpl::filesMissing(folder));
    // Each file is in place, whole: in WAL mode, its journal written into it; nothing beside it.
    QStringList expected;
    for (const char* name : hive_files::kStoreFiles) {
        expected << QString::fromLatin1(name);
        EXPECT_TRUE(hive_files::walHeader(QDir(folder).filePath(name))) << name;
    }
    expected.sort();
    // The full listing is compared, so a leftover journal or a temporary .new file beside the two
    // databases fails the test.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), expected);

    std::vector<std::string> errors;
    his::diag::setSink([&](his::diag::Stream s, std::string_view l) {
        if (s == his::diag::Stream::Error) errors.emplace_back(l);
    });
    std::string error;
    ASSERT_TRUE(HiveQorImpl::init(folder, &error)) << error;
    // Files created ahead must pass init's own checks; a difference between the two ways of
    // creating them would show here as damage.
    EXPECT_TRUE(HiveQorImpl::takeDamage().empty());
    EXPECT_TRUE(HiveQorImpl::setData("failedRequests", Json::parse(R"({"id":"7","url":"u"})")));
    EXPECT_TRUE(HiveQorImpl::setData("patients", Json::parse(R"({"data":[{"id":"p1"}]})")));
    HiveQorImpl::close();
    // Created again: the files that are there are left as they are.
    ASSERT_TRUE(HiveQorImpl::createMissingFiles(folder));
    ASSERT_TRUE(HiveQorImpl::init(folder));
    EXPECT_EQ(HiveQorImpl::getListData("failedRequests").size(), 1u);
    EXPECT_EQ(HiveQorImpl::getListData("patients").size(), 1u);
    HiveQorImpl::close();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    his::diag::setSink({});
}

TEST(HiveFiles, CreatingAheadReplacesAnUnfinishedFileAndLeavesAJournalToInit) {
    QTemporaryDir dir;
    // An earlier creation ended before its file was renamed into place.
    ASSERT_TRUE(hive_files::writeFile(dir.filePath("qorvane_cache.sqlite.new"), QByteArray(100, 'x')));
    // A journal whose file is gone: init opens that file as it always has.
    ASSERT_TRUE(hive_files::writeFile(dir.filePath("qorvane_queue.sqlite-wal"), QByteArray()));
    // Handles the two files differently: the 100 stray bytes under the .new name are replaced and
    // the cache file ends up whole, while the queue file is left uncreated because a journal with
    // its name lies there.
    ASSERT_TRUE(HiveQorImpl::createMissingFiles(dir.path()));
    EXPECT_TRUE(hive_files::walHeader(dir.filePath("qorvane_cache.sqlite")));
    EXPECT_FALSE(QFile::exists(dir.filePath("qorvane_cache.sqlite.new")));
    EXPECT_FALSE(QFile::exists(dir.filePath("qorvane_queue.sqlite")));
    // A file that has only its journal does not count as one to create, although the database
    // itself is absent.
    EXPECT_FALSE(HiveQorImpl::filesMissing(dir.path()));  // nothing left to create ahead
    ASSERT_TRUE(HiveQorImpl::init(dir.path()));
    EXPECT_TRUE(HiveQorImpl::setData("failedRequests", Json::parse(R"({"id":"8"})")));
    EXPECT_EQ(HiveQorImpl::getListData("failedRequests").size(), 1u);
    HiveQorImpl::close();
}

// Child side of the kill test: writes queue records until killed, reporting each commit.
TEST(HiveChild, WriteBurst) {
    // The variable is set only by the parent test. In an ordinary run of the suite it is empty and
    // the test is skipped, which matters because the loop below has no end.
    const QString folder = qEnvironmentVariable("HIS_HIVE_CHILD_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "runs only as the child of HiveKill";
    ASSERT_TRUE(HiveQorImpl::init(folder));
    const std::string padding(2000, 'p');
    for (long long i = 0;; ++i) {
        // The ids rise by one and have 13 digits each, so the store's numeric order is also the
        // order of writing. The parent relies on that when it compares by position.
        const std::string id = std::to_string(1714550000000LL + i);
        HiveQorImpl::setData("failedRequests",
                             Json{{"method", "POST"}, {"url", "https://localhost/main/patient/"},
                                  {"body", {{"requestType", "patientCreate"}, {"pad", padding}}},
                                  {"retryCount", 0}, {"type", "patientCreate"}, {"id", id}});
        std::printf("committed %s\n", id.c_str());
        // Output to a pipe is buffered, and a kill discards what is still in the buffer. Flushing
        // after each write lets the parent see an id soon after setData has returned for it.
        std::fflush(stdout);
    }
}

// In a folder whose files init creates, and in one whose files were created ahead (start-up).
TEST(HiveKill, CommittedQueueWritesSurviveAKilledProcess) {
    for (const bool createdAhead : {false, true}) {
        SCOPED_TRACE(createdAhead ? "files created ahead" : "files created by init");
        QTemporaryDir dir;
        if (createdAhead) { ASSERT_TRUE(HiveQorImpl::createMissingFiles(dir.path())); }
        QProcess child;
        // Starts from the parent's environment and adds one variable, so the child still finds the
        // libraries and settings the parent runs with.
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("HIS_HIVE_CHILD_DIR", dir.path());
        child.setProcessEnvironment(env);
        // Keeps the child's error output out of the stream in which the "committed " lines are
        // counted.
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=HiveChild.WriteBurst"});
        ASSERT_TRUE(child.waitForStarted(5000));
        QByteArray out;
        // The child's output is block-buffered until its first commit, which an instrumented build
        // on a busy machine (a sanitizer build beside other test processes) reaches late.
        while (out.count("committed ") < 200 && child.waitForReadyRead(120000))
            out += child.readAllStandardOutput();
        child.kill();
        child.waitForFinished(5000);
        // Lines the child sent between the last read and the kill are still in the pipe. Without
        // them the list would be too short, and the upper bound below could fail.
        out += child.readAllStandardOutput();
        std::vector<std::string> committed;
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("committed ") ) committed.push_back(line.mid(10).toStdString());
        ASSERT_GE(committed.size(), 200u);

        // The first open after the kill, with no close before it, so init has to recover the queue
        // from the files as they lie.
        ASSERT_TRUE(HiveQorImpl::init(dir.path()));
        const auto values = HiveQorImpl::getListData("failedRequests");
        // With 230 ids reported, 230 or 231 records are accepted: the child may have stored one
        // more and been killed before printing it.
        ASSERT_GE(values.size(), committed.size());
        ASSERT_LE(values.size(), committed.size() + 1);  // at most the write in flight
        for (std::size_t i = 0; i < committed.size(); ++i) {
            EXPECT_EQ(values[i].at("id"), committed[i]);
            // The full length of the padding shows that the record came back whole and not just
            // its key.
            EXPECT_EQ(values[i].at("body").at("pad").get<std::string>().size(), 2000u);
        }
        HiveQorImpl::close();
    }
}

} // namespace
