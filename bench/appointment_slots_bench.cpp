// The calendar's period page: 5,000 slots with their practitioner, service and room, read and
// written to row maps, against the plain parse of the same text in the same run. Target: at most
// three times the parse (BM_AppointmentSlotPageRatio's readOverParse <= 3).
#include <string>
#include <tuple>

#include <benchmark/benchmark.h>

#include "bench_timing.h"

#include "core/appointment/appointment_slot.h"
#include "core/base/json.h"
#include "core/base/schema.h"

namespace {

// Times reading a large page of calendar slots into records and writing them back to JSON, against
// a plain parse of the same text. The page is generated once and kept as a string, so both sides
// start from identical bytes. One benchmark reports slots per second for the full round; the other
// alternates it with the parse and reports the ratio.
constexpr int kPeriodSlots = 5000;

// The text is made on the first call and lives until the program ends. Both benchmarks fetch it
// before their loops, which keeps the generation out of the timings.
const std::string& periodSlotPageText() {
    static const std::string text = [] {
        his::Json rows = his::Json::array();
        for (int i = 0; i < kPeriodSlots; ++i) {
            const std::string n = std::to_string(i);
            const std::string practitioner = std::to_string(i % 40);
            const std::string hour = std::to_string(8 + i % 10);
            // Days run from 1 to 28, so they fit the month, and need a zero while i % 28 is below
            // 9: index 8 gives "09" and index 9 gives "10". Slot 36 starts at 2024-05-09T14. The
            // std::string around the first choice is needed because two character pointers cannot
            // be added.
            const std::string at = "2024-05-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(1 + i % 28) +
                                   "T" + (hour.size() < 2 ? "0" : "") + hour;
            rows.push_back(his::Json::parse(
                R"({"id":"sl)" + n + R"(","dateCreated":"2024-04-20T02:00:00.000Z","creatorUserId":"u1",)"
                R"("dateChanged":"2024-04-21T10:00:00.123","modifierUserId":"u2","uuid":"6f1c2a9e-)" + n +
                R"(","dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,)"
                R"("startDateTime":")" + at + R"(:00:00.000Z","endDateTime":")" + at + R"(:20:00.000Z",)"
                R"("slotCount":2,"activeSlotCount":1,"status":"ACTIVE","practitionerId":"d)" + practitioner +
                R"(","locationId":"r3","serviceId":"s)" + std::to_string(i % 15) + R"(",)"
                R"("practitioner":{"id":"d)" + practitioner + R"(","voided":false,"gender":"male",)"
                R"("name":[{"firstName":"Ганбат","lastName":"Болд","use":"official"}]},)"
                R"("service":{"id":"s)" + std::to_string(i % 15) + R"(","voided":false,"code":"X1",)"
                R"("name":"Үзлэг","price":15000.0,"type":"CONSULTATION"},)"
                R"("location":{"id":"r3","voided":false,"name":"Кабинет 204","type":"ROOM"},)"
                R"("specialityId":"sp1","reason":null})"));
        }
        his::Json page = {{"page", 1}, {"count", kPeriodSlots}, {"totalPage", 1}, {"totalCount", kPeriodSlots}};
        // Moving hands the 5,000 rows over without copying their trees.
        page["data"] = std::move(rows);
        return page.dump();
    }();
    return text;
}

// What the calendar does with the reply: the page read and every slot written to its row map.
void readSlotPageAndWrite(const std::string& text) {
    // The page and the rows are freed on return, so their release is part of the measured time, as
    // it is for the tree in the parse lambda.
    const auto page = his::readListPageText<his::AppointmentSlot>(text);
    his::Json rows = his::Json::array();
    for (const auto& slot : page.data) rows.push_back(slot.toJson());
    benchmark::DoNotOptimize(rows);
}

void BM_AppointmentSlotPage(benchmark::State& state) {
    const auto& text = periodSlotPageText();
    for (auto _ : state) readSlotPageAndWrite(text);
    state.SetItemsProcessed(state.iterations() * kPeriodSlots);
}

// The road and the parse in turn in one run, best of each.
void BM_AppointmentSlotPageRatio(benchmark::State& state) {
    const auto& text = periodSlotPageText();
    double read = 0, parse = 0;
    for (auto _ : state) {
        // Full round first, parse second, matching the tie; the fastest of ten rounds is kept for
        // each.
        std::tie(read, parse) = his::bench::bestAlternating([&] { readSlotPageAndWrite(text); },
                                                            [&] {
                                                                auto parsed = his::Json::parse(text);
                                                                // Marks the tree as used, so the compiler cannot
                                                                // drop the parse whose result nothing else reads.
                                                                benchmark::DoNotOptimize(parsed);
                                                            },
                                                            10);
    }
    state.counters["readMs"] = read * 1000;
    state.counters["parseMs"] = parse * 1000;
    state.counters["readOverParse"] = read / parse;
}

} // namespace

// A single pass, since the ten rounds inside already repeat the work.
BENCHMARK(BM_AppointmentSlotPageRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppointmentSlotPage)->Unit(benchmark::kMillisecond);
