// The appointment calendar's grid of a week: 500 practitioner slots (20 practitioners) and 1,500
// appointments built into columns, day rows and chip cells, against grouping the same two lists
// by slot and by owner in the same run. Target: at most four times the grouping
// (BM_AppointmentCalendarGridRatio's buildOverGrouping <= 4).
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_timing.h"

#include "core/appointment/appointment_calendar_model.h"
#include "core/base/json.h"
#include "core/lookup/visit_lookups.h"

namespace {

// Builds one week of calendar data and times laying it out as a grid against two plain groupings
// of the same lists. The week is generated once from index arithmetic and shared read-only by both
// benchmarks, which fetch it before their loops so that its making is not timed. The counts fit
// together: 1,500 appointments over 500 slots put three on each, equal to the slotCount written in
// the slots.
constexpr int kSlots = 500;
constexpr int kAppointments = 1500;

struct Week {
    std::vector<his::AppointmentSlot> slotList;
    std::vector<his::Appointment> appointments;
};

const Week& week() {
    static const Week w = [] {
        Week out;
        for (int i = 0; i < kSlots; ++i) {
            const std::string doctor = "d" + std::to_string(i % 20);
            // Days run from 1 to 7, so the fixed "0" in front is enough, and hours from 8 to 17.
            // Slot 100 falls to d0 on 2024-05-03T12. The pattern repeats for a doctor every 140
            // slots: sl0, sl140, sl280 and sl420 share doctor, day and hour.
            const int day = 1 + i % 7;
            const int hour = 8 + (i / 7) % 10;
            const std::string at = "2024-05-0" + std::to_string(day) + "T" + (hour < 10 ? "0" : "") + std::to_string(hour);
            out.slotList.push_back(his::AppointmentSlot::fromJson(his::Json::parse(
                R"({"id":"sl)" + std::to_string(i) + R"(","voided":false,"status":"ACTIVE","slotCount":3,"activeSlotCount":1,)"
                R"("startDateTime":")" + at + R"(:00:00","endDateTime":")" + at + R"(:30:00","practitionerId":")" + doctor +
                R"(","locationId":"r3","practitioner":{"id":")" + doctor + R"(","voided":false,"code":"X1",)"
                R"("name":[{"firstName":"Ганбат","lastName":"Болд","use":"official"}]},)"
                R"("location":{"id":"r3","voided":false,"name":"Кабинет 204","type":"ROOM"}})")));
        }
        for (int i = 0; i < kAppointments; ++i)
            out.appointments.push_back(his::Appointment::fromJson(his::Json::parse(
                R"({"id":"a)" + std::to_string(i) + R"(","voided":false,"status":"BOOKED","appointmentSlotId":"sl)" +
                std::to_string(i % kSlots) + R"(","practitionerId":"d)" + std::to_string(i % 20) +
                R"(","patient":{"id":"p)" + std::to_string(i) + R"(","voided":false,"firstName":"Сараа","lastName":"Бат"}})")));
        return out;
    }();
    return w;
}

// The two bounds must cover the generated days; slots start between 08:00 and 17:00 on 1 to 7 May,
// so none falls outside.
void buildGrid(const Week& w) {
    auto grid = his::AppointmentCalendar::build(w.slotList, w.appointments, his::DateTime::local(2024, 5, 1, 0, 0),
                                                his::DateTime::local(2024, 5, 7, 23, 59), his::DateTime::local(2024, 5, 1, 9, 0));
    benchmark::DoNotOptimize(grid);
}

// The plain groupings: appointments by slot, slots by owner.
void groupLists(const Week& w) {
    auto bySlot = his::Helper::groupAppointmentBy("slot", w.appointments);
    std::map<std::string, std::vector<his::AppointmentSlot>> byOwner;
    // Slots without a practitioner would share the empty key. Here it gives 20 owners with 25
    // copied slots each.
    for (const auto& s : w.slotList) byOwner[s.practitionerId.value_or("")].push_back(s);
    benchmark::DoNotOptimize(bySlot);
    benchmark::DoNotOptimize(byOwner);
}

void BM_AppointmentCalendarGrid(benchmark::State& state) {
    const Week& w = week();
    for (auto _ : state) buildGrid(w);
    state.SetItemsProcessed(state.iterations() * (kSlots + kAppointments));
}

void BM_AppointmentCalendarGridRatio(benchmark::State& state) {
    const Week& w = week();
    double build = 0, group = 0;
    for (auto _ : state)
        std::tie(build, group) = his::bench::bestAlternating([&] { buildGrid(w); }, [&] { groupLists(w); }, 10);
    state.counters["buildMs"] = build * 1000;
    state.counters["groupMs"] = group * 1000;
    // Both are the fastest of ten rounds in seconds, so 0.008 over 0.002 would read 4.
    state.counters["buildOverGrouping"] = build / group;
}

} // namespace

BENCHMARK(BM_AppointmentCalendarGridRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppointmentCalendarGrid)->Unit(benchmark::kMillisecond);
