// The landing dashboard's countings over 10,000 appointments of 300 practitioners: the points per
// speciality and the income rows, against reading the same appointment reply alone, in turn in
// one run (target: countOverRead <= 1.3).
#include <string>
#include <tuple>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/appointment/appointment.h"
#include "core/base/json.h"
#include "core/base/schema.h"
#include "core/directory/reference_records.h"
#include "core/lookup/main_dashboard_provider.h"

#include "bench_timing.h"

namespace {

// Writes 10,000 appointments as one JSON reply, then times two jobs in turn: reading it and
// running the dashboard's countings, and reading it alone. Because the reading is in both jobs,
// whatever countOverRead shows above 1 is the cost of the countings. The appointments and the
// speciality list are made separately and meet only through their ids.
constexpr int kDashboardAppointments = 10000;
constexpr int kDashboardPractitioners = 300;
constexpr int kDashboardSpecialities = 40;

const std::string& dashboardAppointments() {
    static const std::string text = [] {
        his::Json data = his::Json::array();
        for (int i = 0; i < kDashboardAppointments; ++i) {
            // The remainders decide the groups. Since 300 is a multiple of 25, a practitioner
            // keeps one service, so there are 300 pairs of 33 or 34 appointments. Since it is not
            // a multiple of 40, each practitioner falls in two specialities: appointments 0 and
            // 300 are both p0, but in sp0 and sp20.
            const std::string practitioner = "p" + std::to_string(i % kDashboardPractitioners);
            const std::string service = "s" + std::to_string(i % 25);
            data.push_back({{"id", "a" + std::to_string(i)},
                            {"visitId", "v" + std::to_string(i)},
                            {"practitionerId", practitioner},
                            {"practitioner", {{"id", practitioner}, {"firstName", "Dr " + practitioner}}},
                            {"serviceId", service},
                            {"service", {{"id", service}, {"name", "Service " + service}, {"price", 15000.5 + i % 25}}},
                            {"specialityId", "sp" + std::to_string(i % kDashboardSpecialities)},
                            {"dateTime", "2025-05-02T09:00:00"},
                            {"status", "FULFILLED"}});
        }
        return his::Json{{"data", data}, {"totalCount", kDashboardAppointments}}.dump();
    }();
    return text;
}

std::vector<his::Specialty> dashboardSpecialities() {
    std::vector<his::Specialty> out;
    // The ids must follow the same pattern as specialityId in the reply, where each of the 40 gets
    // 250 appointments.
    for (int i = 0; i < kDashboardSpecialities; ++i)
        out.emplace_back("sp" + std::to_string(i), "Speciality " + std::to_string(i), std::nullopt);
    return out;
}

void BM_MainDashboardCountRatio(benchmark::State& state) {
    // Made outside the timed jobs, as the reading job has no counterpart for it.
    const std::vector<his::Specialty> specialities = dashboardSpecialities();
    double counting = 0, reading = 0;
    for (auto _ : state) {
        std::tie(counting, reading) = his::bench::bestAlternating(
            [&] {
                const auto appointments = his::readListPageText<his::Appointment>(dashboardAppointments()).data;
                // The counts feed the series on the next line, while the income rows go over the
                // appointments again.
                const auto counts = his::MainDashboardProvider::countBySpeciality(appointments);
                benchmark::DoNotOptimize(his::MainDashboardProvider::seriesOf(specialities, counts));
                benchmark::DoNotOptimize(his::MainDashboardProvider::doctorIncomeRows(appointments, {}));
            },
            [] { benchmark::DoNotOptimize(his::readListPageText<his::Appointment>(dashboardAppointments())); }, 10);
    }
    // Seconds become milliseconds here; the ratio needs no conversion.
    state.counters["countMs"] = counting * 1000;
    state.counters["readMs"] = reading * 1000;
    state.counters["countOverRead"] = counting / reading;
}

} // namespace

// The 10 rounds inside the single iteration do the repeating.
BENCHMARK(BM_MainDashboardCountRatio)->Unit(benchmark::kMillisecond)->Iterations(1);
