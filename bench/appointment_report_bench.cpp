// The appointment report export over 10,000 appointments with their visits' forms: counting them
// (groupings, ages, encounter types) and writing the sheet, against reading the same two replies
// (the appointment page and the results-many reply) in the same run (target: "exportOverParse"
// ≤ 1.5; BM_AppointmentReportRatio).
#include <string>
#include <tuple>
#include <vector>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_timing.h"

#include "core/base/json.h"
#include "core/base/list_response.h"
#include "core/base/schema.h"
#include "core/lookup/appointment_report_export.h"
#include "core/store/option_lists.h"

namespace {

// Measures turning parsed appointments and their visits' forms into a spreadsheet on disk, against
// parsing the two replies that carry them. The replies are generated as text and parsed once for
// the export rounds, and the baseline repeats that same parse, so the export starts from just what
// the baseline yields. The report choice is made once as well, before timing starts.
struct ExportInput {
    std::string page;     // the appointment search's reply
    std::string results;  // the visits' forms
};

// The visit id stands both in the appointment and as the key of its form, and the two must stay
// equal. Row 100 gets visit v100, practitioner p20, service s10, speciality sp4, a FEMALE patient
// aged 10 and code at0005.
ExportInput exportInput(int count) {
    static const char* codes[] = {"at0010", "at0011", "at0005", "at0006", "at0007", "at0008", "at0009"};
    static const char* genders[] = {"MALE", "FEMALE", "OTHER"};
    his::Json data = his::Json::array();
    // Starting as an object makes a count of zero dump as {} and not as null.
    his::Json results = his::Json::object();
    for (int i = 0; i < count; ++i) {
        const std::string visit = "v" + std::to_string(i);
        const std::string practitioner = "p" + std::to_string(i % 40);
        const std::string service = "s" + std::to_string(i % 15);
        data.push_back({{"id", "a" + std::to_string(i)},
                        {"visitId", visit},
                        {"practitionerId", practitioner},
                        {"practitioner", {{"id", practitioner}, {"fullName", "Dr " + practitioner}}},
                        {"serviceId", service},
                        {"service", {{"id", service}, {"name", "Service " + service}}},
                        {"specialityId", "sp" + std::to_string(i % 6)},
                        {"dateTime", "2025-05-02T09:00:00"},
                        {"patient", {{"id", "pa" + std::to_string(i)}, {"gender", genders[i % 3]},
                                     {"ageDuration", {{"years", i % 90}}}}}});
        his::Json complaint = his::Json::object();
        complaint[his::consultationTypeCodeKey()] = codes[i % 7];
        // The explicit array keeps the single form inside a list, while the braces around the key
        // and that list make an object.
        results[visit] = {{"01JJK8B0NXDYAFZ5Z6X9RCXSZH", his::Json::array({complaint})}};
    }
    return {his::Json{{"data", data}, {"totalCount", count}}.dump(), results.dump()};
}

struct Parsed {
    std::vector<his::Appointment> appointments;
    his::Json results;
};

Parsed parse(const ExportInput& in) {
    Parsed out;
    out.appointments = his::readListPageText<his::Appointment>(in.page).data;
    out.results = his::Json::parse(in.results);
    return out;
}

// Takes the full lists of encounter types and age bands, so the sheet is asked for all of them.
// The grouping is left as the type initialises it.
his::AppointmentReportChoice everything() {
    his::AppointmentReportChoice choice;
    choice.encounterTypes = his::reportEncounterTypes();
    choice.ageBands = his::constAges();
    return choice;
}

// Counting and the sheet written to disk.
void exportSheet(const Parsed& parsed, const his::AppointmentReportChoice& choice, const QString& path) {
    // The counts come first because the sheet needs them, and both calls take choice.grouping so
    // that counts and rows are split the same way.
    const his::EncounterTypeCounts counts = his::countEncounterTypes(parsed.appointments, choice.grouping, parsed.results);
    const his::XlsxSheet sheet =
        his::appointmentReportSheet(his::AppointmentReportData::of(parsed.appointments, choice.grouping), choice, counts);
    benchmark::DoNotOptimize(his::writeXlsx(path, sheet));
}

void BM_AppointmentReportRatio(benchmark::State& state) {
    const ExportInput in = exportInput(10000);
    const Parsed parsed = parse(in);
    const his::AppointmentReportChoice choice = everything();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    double read = 0, exported = 0;
    for (auto _ : state) {
        // Rounds overwrite one file at the same path. The result order follows the lambdas, parse
        // first, and each of the three passes replaces the last one's figures.
        std::tie(read, exported) = his::bench::bestAlternating([&] { benchmark::DoNotOptimize(parse(in)); },
                                                               [&] { exportSheet(parsed, choice, path); }, 5);
    }
    state.counters["parseMs"] = read * 1000;
    state.counters["exportMs"] = exported * 1000;
    state.counters["exportOverParse"] = exported / read;
}

} // namespace

BENCHMARK(BM_AppointmentReportRatio)->Iterations(3)->Unit(benchmark::kMillisecond);
