// Reading the 1B report's visit forms into its rows and counting the consultation types, against
// parsing the same results-many reply (targets: both over 10,000 appointments ≤ the reply's parse
// time, "readOverParse" ≤ 1; 10,000 against 5,000 ≤ 2.3, "tenOverFive"; BM_Appointment1bRatios).
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_timing.h"

#include "core/base/json.h"
#include "core/lookup/appointment_1b_report.h"

namespace {

struct ReportInput {
    std::vector<his::Appointment> appointments;
    std::vector<his::LcAppointment1bReport> rows;  // built by the appointment search, before the read
    std::string reply;
};

// `count` appointments, one visit each, every visit with a diagnosis and a chief-complaint form.
ReportInput reportInput(int count) {
    static const char* codes[] = {"at0010", "at0011", "at0005", "at0006", "at0007", "at0008", "at0009"};
    ReportInput in;
    in.appointments.reserve(count);
    his::Json results = his::Json::object();
    for (int i = 0; i < count; ++i) {
        const std::string visit = "v" + std::to_string(i);
        his::Appointment a;
        a.id = "a" + std::to_string(i);
        a.visitId = visit;
        a.practitionerId = "p" + std::to_string(i % 40);
        a.serviceId = "s" + std::to_string(i % 15);
        in.appointments.push_back(std::move(a));
        his::Json complaint = his::Json::object();
        complaint[his::consultationTypeCodeKey()] = codes[i % 7];
        complaint["cw39/cw44/cw50:0/cw54"] = "Толгой өвдөнө";
        his::Json diagnosis = {{"gb1:0/gb2:0/gb7|value", "J06 - Cold"}, {"creatorUserId", "u1"}};
        results[visit] = {{"01J1SFQ2BVE7AT1DQK11QV7KEK", his::Json::array({diagnosis})},
                          {"01JJK8B0NXDYAFZ5Z6X9RCXSZH", his::Json::array({complaint})}};
    }
    in.reply = results.dump();
    in.rows.resize(in.appointments.size());
    for (std::size_t i = 0; i < in.appointments.size(); ++i) in.rows[i].appointment = in.appointments[i];
    return in;
}

// What the two readers do with a parsed reply: the rows' forms and the counts by service.
void readReply(ReportInput& in, const his::Json& parsed) {
    his::attachVisitForms(in.rows, in.appointments, parsed);
    benchmark::DoNotOptimize(in.rows);
    benchmark::DoNotOptimize(his::countEncounterTypes(in.appointments, his::EncounterTypeGrouping::service, parsed));
}

void BM_Appointment1bRead(benchmark::State& state) {
    ReportInput in = reportInput(int(state.range(0)));
    const his::Json parsed = his::Json::parse(in.reply);
    for (auto _ : state) readReply(in, parsed);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// All three in one run, best of each: reading 10,000 over parsing their reply, and reading
// 10,000 over reading 5,000.
void BM_Appointment1bRatios(benchmark::State& state) {
    ReportInput ten = reportInput(10000);
    ReportInput five = reportInput(5000);
    const his::Json tenParsed = his::Json::parse(ten.reply);
    const his::Json fiveParsed = his::Json::parse(five.reply);
    double parse = 0, readTen = 0, readFive = 0;
    for (auto _ : state) {
        parse = his::bench::bestSeconds([&] { benchmark::DoNotOptimize(his::Json::parse(ten.reply)); }, 5);
        readTen = his::bench::bestSeconds([&] { readReply(ten, tenParsed); }, 15);
        readFive = his::bench::bestSeconds([&] { readReply(five, fiveParsed); }, 15);
    }
    state.counters["parseMs"] = parse * 1000;
    state.counters["readTenMs"] = readTen * 1000;
    state.counters["readFiveMs"] = readFive * 1000;
    state.counters["readOverParse"] = readTen / parse;
    state.counters["tenOverFive"] = readTen / readFive;
}

} // namespace

BENCHMARK(BM_Appointment1bRead)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Appointment1bRatios)->Iterations(3)->Unit(benchmark::kMillisecond);
