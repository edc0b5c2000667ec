// The request pipeline against a bare client on the same loopback stub, and the entity join of a
// cached 1,000-row reply against the parse of that reply.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <QCoroNetworkReply>

#include "core/net/crud.h"
#include "core/net/crud_helper.h"
#include "support/stub_server.h"
#include "core/store/env.h"
#include "core/store/hive_qor_impl.h"
#include "core/base/log.h"

#include "bench_timing.h"
#include "gui_app.h"

namespace {

his::test::StubServer& crudBenchStub() {
    static his::test::StubServer stub;
    static const bool scripted = [] {
        stub.on("GET", "/main/item", his::test::StubReply::json(R"({"id":"1","name":"x"})"));
        his::Env::loadFromText("BASE_URL=" + stub.baseUrl().toStdString() + "\n");
        return true;
    }();
    (void)scripted;
    return stub;
}

QCoro::Task<int> bareGets(QNetworkAccessManager& nam, QUrl url, int n) {
    int ok = 0;
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<QNetworkReply> reply(co_await nam.get(QNetworkRequest(url)));
        ok += reply->readAll().size() > 0;
    }
    co_return ok;
}

QCoro::Task<int> crudGets(QUrl url, int n) {
    int ok = 0;
    for (int i = 0; i < n; ++i) {
        his::RequestHelper<his::BaseTableId> d{"GET", url, std::nullopt, his::readerOf<his::BaseTableId>()};
        auto r = co_await his::Crud::request(std::move(d));
        ok += r.result.has_value();
    }
    co_return ok;
}

void BM_BareClientGets(benchmark::State& state) {
    his::bench::ensureCoreApplication();
    auto& stub = crudBenchStub();
    QNetworkAccessManager nam;
    const QUrl url(stub.baseUrl() + "/main/item");
    for (auto _ : state) benchmark::DoNotOptimize(QCoro::waitFor(bareGets(nam, url, 1000)));
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_PipelineGets(benchmark::State& state) {
    his::bench::ensureCoreApplication();
    auto& stub = crudBenchStub();
    his::diag::setSink([](his::diag::Stream, std::string_view) {});
    const QUrl url(stub.baseUrl() + "/main/item");
    for (auto _ : state) benchmark::DoNotOptimize(QCoro::waitFor(crudGets(url, 1000)));
    his::diag::setSink({});
    state.SetItemsProcessed(state.iterations() * 1000);
}

std::string crudBenchReply() {
    his::Json rows = his::Json::array();
    for (int i = 0; i < 1000; ++i) {
        const auto n = std::to_string(i % 50);
        rows.push_back({{"id", std::to_string(i)}, {"patientId", "p" + n}, {"practitionerId", "d" + n},
                        {"locationId", "l" + n}, {"organizationId", "o" + n}, {"equipmentId", "e" + n}});
    }
    return his::Json{{"data", rows}}.dump();
}

void BM_ParseReply(benchmark::State& state) {
    const std::string text = crudBenchReply();
    for (auto _ : state) benchmark::DoNotOptimize(his::Json::parse(text));
}

// The five boxes the join reads, 50 records each, each one its box reads (the equipments box keeps
// its records in their form, which needs "voided": without it every equipment is left out and
// asked of the server again on every join).
void fillJoinBoxes() {
    for (const auto& [box, prefix] : {std::pair{"patients", "p"}, {"practitioners", "d"}, {"locations", "l"},
                                      {"organizations", "o"}, {"equipments", "e"}}) {
        his::Json list = his::Json::array();
        for (int i = 0; i < 50; ++i)
            list.push_back({{"id", prefix + std::to_string(i)}, {"voided", false}, {"name", "n"}});
        his::HiveQorImpl::setData(box, his::Json{{"data", list}});
    }
}

void BM_JoinCachedReply(benchmark::State& state) {
    his::bench::ensureCoreApplication();
    QTemporaryDir dir;
    his::HiveQorImpl::init(dir.path());
    fillJoinBoxes();
    const his::Json reply = his::Json::parse(crudBenchReply());
    for (auto _ : state) {
        state.PauseTiming();
        his::Json copy = reply;  // the pipeline hands its parsed reply over
        state.ResumeTiming();
        benchmark::DoNotOptimize(QCoro::waitFor(his::CrudHelper::getEntityMap(std::move(copy))));
    }
    his::HiveQorImpl::close();
}

// The join of the cached reply against that reply's parse, in turn in one run (target:
// joinOverParse <= 1.25). The join copies five cached records into each row, one of them an
// equipment in its box's 21-key form; those copies alone take 0.85-0.95 of the parse, the
// lookups of the 5,000 ids come on top.
void BM_JoinRatio(benchmark::State& state) {
    his::bench::ensureCoreApplication();
    QTemporaryDir dir;
    his::HiveQorImpl::init(dir.path());
    fillJoinBoxes();
    const std::string text = crudBenchReply();
    const his::Json reply = his::Json::parse(text);
    double join = 1e300, parse = 1e300;
    for (auto _ : state) {
        for (int round = 0; round < 40; ++round) {
            // Each result is let go outside the timing: both trees are freed alike afterwards.
            his::Json copy = reply;  // the pipeline hands its parsed reply over
            his::Json joined, parsed;
            join = std::min(join, his::bench::secondsOf([&] {
                joined = QCoro::waitFor(his::CrudHelper::getEntityMap(std::move(copy)));
            }));
            parse = std::min(parse, his::bench::secondsOf([&] { parsed = his::Json::parse(text); }));
            benchmark::DoNotOptimize(joined);
            benchmark::DoNotOptimize(parsed);
        }
    }
    his::HiveQorImpl::close();
    state.counters["joinMs"] = join * 1000;
    state.counters["parseMs"] = parse * 1000;
    state.counters["joinOverParse"] = join / parse;
}

} // namespace

BENCHMARK(BM_BareClientGets)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PipelineGets)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParseReply)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinCachedReply)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
