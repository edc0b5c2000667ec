// The prescription search with its ERP drug join, both replies served by the loopback stub,
// against the same two requests read without the join. Two shapes, given as the arguments
// (lines, drugs): 1,000 prescription lines naming 500 distinct drugs (target: join / plain
// ≤ 1.2), and the prescription list's 2,000 lines naming 300 drugs (target ≤ 1.5); the counters
// of BM_PrescriptionJoinRatio.
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <utility>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "core/base/base_filter.h"
#include "core/base/log.h"
#include "core/erp/drug.h"
#include "core/net/base_repo.h"
#include "core/pharmacy/drug_join.h"
#include "core/pharmacy/pharmacy_endpoints.h"
#include "core/pharmacy/pharmacy_records.h"
#include "core/pharmacy/pharmacy_repo.h"
#include "core/store/env.h"
#include "support/stub_server.h"

#include "gui_app.h"

namespace {

constexpr int kJoinBenchLinesPerPrescription = 10;

// How many lines, naming how many distinct drugs.
struct JoinBenchShape {
    int lines;
    int drugs;
    bool operator<(const JoinBenchShape& o) const { return std::pair(lines, drugs) < std::pair(o.lines, o.drugs); }
};

JoinBenchShape joinBenchShape(const benchmark::State& state) {
    return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

std::string joinBenchPrescriptions(JoinBenchShape shape) {
    his::Json data = his::Json::array();
    for (int rx = 0; rx < shape.lines / kJoinBenchLinesPerPrescription; ++rx) {
        his::Json lines = his::Json::array();
        for (int j = 0; j < kJoinBenchLinesPerPrescription; ++j) {
            const int n = rx * kJoinBenchLinesPerPrescription + j;
            lines.push_back({{"id", "line-" + std::to_string(n)}, {"prescriptionId", "rx-" + std::to_string(rx)},
                             {"odooId", n % shape.drugs + 1}, {"dose", "500 mg"}, {"dailyDose", "1500 mg"},
                             {"frequency", "TID"}, {"duration", 7}, {"routeOfAdministration", "Oral"},
                             {"requestedDate", "2026-03-04T09:00:00.000"}, {"quantity", 21.0}, {"status", "ACTIVE"}});
        }
        data.push_back({{"id", "rx-" + std::to_string(rx)}, {"status", "ACTIVE"}, {"prescriptionType", "PRESCRIPTION"},
                        {"compositionId", "c-" + std::to_string(rx)}, {"details", lines}});
    }
    return his::Json{{"data", data}, {"totalCount", data.size()}, {"totalPage", 1}}.dump();
}

std::string joinBenchProducts(JoinBenchShape shape) {
    his::Json records = his::Json::array();
    for (int id = 1; id <= shape.drugs; ++id) {
        his::Json drug = {{"id", id}};
        for (const auto& field : his::Drug::getFields()) drug[field] = field + " of " + std::to_string(id);
        drug["drug_type_id"] = {3, "Tablet"};
        drug["qty_available"] = 120.0;
        records.push_back(std::move(drug));
    }
    return his::Json{{"records", records}, {"length", records.size()}}.dump();
}

// One stub per shape, scripted once.
his::test::StubServer& joinBenchStub(JoinBenchShape shape) {
    static std::map<JoinBenchShape, std::unique_ptr<his::test::StubServer>> stubs;
    std::unique_ptr<his::test::StubServer>& stub = stubs[shape];
    if (!stub) {
        stub = std::make_unique<his::test::StubServer>();
        stub->on("POST", "/pharmacy/prescription/search", his::test::StubReply::json(joinBenchPrescriptions(shape)));
        stub->on("POST", "/odoo/jsonrpc", his::test::StubReply::json(joinBenchProducts(shape)));
    }
    return *stub;
}

// Points BASE_URL at the shape's stub and silences the request log for a scope.
struct JoinBenchSetup {
    explicit JoinBenchSetup(JoinBenchShape shape) {
        his::bench::ensureCoreApplication();
        his::Env::loadFromText("BASE_URL=" + joinBenchStub(shape).baseUrl().toStdString() + "\n");
        his::diag::setSink([](his::diag::Stream, std::string_view) {});
    }
    ~JoinBenchSetup() { his::diag::setSink({}); }
};

his::BaseOdooFilter joinBenchProductRead(JoinBenchShape shape) {
    std::vector<std::int64_t> ids;
    for (int id = 1; id <= shape.drugs; ++id) ids.push_back(id);
    return his::DrugJoin::productsFilter(ids, his::Drug::getFields());
}

// The two requests the join makes, read into their records, without collecting ids or attaching.
QCoro::Task<std::size_t> joinBenchPlainRequests(his::BaseFilter filter, his::BaseOdooFilter products) {
    auto page = co_await his::BaseRepo::send(his::PharmacyEndpoints::searchPrescription(filter));
    auto drugs = co_await his::BaseRepo::searchOdooJsonRpcModel<his::Drug>("product.template", products);
    co_return (page.result ? page.result->data.size() : 0) + (drugs.result ? drugs.result->data.size() : 0);
}

std::size_t joinBenchJoined(const his::BaseFilter& filter) {
    auto page = QCoro::waitFor(his::PharmacyRepoImpl::instance().searchPrescription(filter));
    return page.result ? his::DrugJoin::linesOf(page.result->data).size() : 0;
}

void BM_PrescriptionSearchWithoutJoin(benchmark::State& state) {
    const JoinBenchShape shape = joinBenchShape(state);
    JoinBenchSetup setup(shape);
    const his::BaseFilter filter;
    const auto products = joinBenchProductRead(shape);
    for (auto _ : state) benchmark::DoNotOptimize(QCoro::waitFor(joinBenchPlainRequests(filter, products)));
    state.SetItemsProcessed(state.iterations() * shape.lines);
}

void BM_PrescriptionSearchWithJoin(benchmark::State& state) {
    const JoinBenchShape shape = joinBenchShape(state);
    JoinBenchSetup setup(shape);
    const his::BaseFilter filter;
    for (auto _ : state) benchmark::DoNotOptimize(joinBenchJoined(filter));
    state.SetItemsProcessed(state.iterations() * shape.lines);
}

// Both, alternately, in one run: "ratio" is the joined search's wall time over the plain
// requests', "cpuRatio" the same for the process's processor time (the stub's threads included),
// which the loopback transfer's idle waits do not blur.
void BM_PrescriptionJoinRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const JoinBenchShape shape = joinBenchShape(state);
    JoinBenchSetup setup(shape);
    const his::BaseFilter filter;
    const auto products = joinBenchProductRead(shape);
    Clock::duration plain{}, joined{};
    std::clock_t plainCpu = 0, joinedCpu = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const std::clock_t c0 = std::clock();
        benchmark::DoNotOptimize(QCoro::waitFor(joinBenchPlainRequests(filter, products)));
        const auto t1 = Clock::now();
        const std::clock_t c1 = std::clock();
        benchmark::DoNotOptimize(joinBenchJoined(filter));
        joined += Clock::now() - t1;
        joinedCpu += std::clock() - c1;
        plain += t1 - t0;
        plainCpu += c1 - c0;
    }
    state.counters["ratio"] = std::chrono::duration<double>(joined).count() / std::chrono::duration<double>(plain).count();
    state.counters["cpuRatio"] = plainCpu > 0 ? double(joinedCpu) / double(plainCpu) : 0.0;
}

} // namespace

BENCHMARK(BM_PrescriptionSearchWithoutJoin)->Unit(benchmark::kMillisecond)->Args({1000, 500})->Args({2000, 300});
BENCHMARK(BM_PrescriptionSearchWithJoin)->Unit(benchmark::kMillisecond)->Args({1000, 500})->Args({2000, 300});
BENCHMARK(BM_PrescriptionJoinRatio)->Unit(benchmark::kMillisecond)->Iterations(40)->Args({1000, 500})->Args({2000, 300});
