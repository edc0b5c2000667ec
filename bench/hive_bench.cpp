// A 500-record list reply written into a box and read back, against raw SQLite inserts of the
// same rows in one transaction. Target: ratio ≤ 2. Timed apart, the box's write (each record
// written out, then inserted) takes about the raw inserts' time (1.06; the writing out 0.21 of it)
// and reading every row back and parsing it 0.70 of it, which the raw side does not do.
#include <benchmark/benchmark.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include "core/store/hive_qor_impl.h"
#include "core/base/log.h"

namespace {

his::Json hiveBenchReply() {
    his::Json data = his::Json::array();
    for (int i = 0; i < 500; ++i)
        data.push_back({{"id", "p" + std::to_string(i)},
                        {"firstName", "Бат"},
                        {"lastName", "Дорж"},
                        {"registerNo", "УБ90010112"},
                        {"dateCreated", "2024-05-01T02:00:00.000Z"},
                        {"phone", "99112233"},
                        {"voided", false}});
    return his::Json{{"data", std::move(data)}};
}

double hiveBenchSeconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_HiveListReplyVsRawInserts(benchmark::State& state) {
    his::diag::setSink([](his::diag::Stream, std::string_view) {});
    QTemporaryDir dir;
    his::HiveQorImpl::init(dir.path());
    const his::Json reply = hiveBenchReply();
    std::vector<std::pair<QString, QString>> rows;
    for (const auto& item : reply["data"])
        rows.emplace_back(QString::fromStdString(item["id"].get<std::string>()),
                          QString::fromStdString(item.dump()));
    {
        auto raw = QSqlDatabase::addDatabase("QSQLITE", "bench_raw");
        raw.setDatabaseName(dir.filePath("raw.sqlite"));
        raw.open();
        QSqlQuery q(raw);
        q.exec("PRAGMA journal_mode=WAL");
        q.exec("PRAGMA synchronous=NORMAL");
        q.exec("CREATE TABLE entries (box TEXT, key TEXT, value TEXT, PRIMARY KEY (box, key))");
    }
    double hive = 0, raw = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        his::HiveQorImpl::setData("patients", reply);
        auto values = his::HiveQorImpl::getListData("patients");
        benchmark::DoNotOptimize(values);
        hive += hiveBenchSeconds(start);

        start = std::chrono::steady_clock::now();
        auto db = QSqlDatabase::database("bench_raw");
        db.transaction();
        QSqlQuery q(db);
        q.prepare("INSERT OR REPLACE INTO entries (box, key, value) VALUES (?, ?, ?)");
        for (const auto& [key, value] : rows) {
            q.bindValue(0, QStringLiteral("patients"));
            q.bindValue(1, key);
            q.bindValue(2, value);
            q.exec();
        }
        db.commit();
        raw += hiveBenchSeconds(start);
    }
    state.counters["ratio"] = raw > 0 ? hive / raw : 0;
    his::HiveQorImpl::close();
    QSqlDatabase::removeDatabase("bench_raw");
    his::diag::setSink({});
}
BENCHMARK(BM_HiveListReplyVsRawInserts)->Unit(benchmark::kMillisecond);

} // namespace
