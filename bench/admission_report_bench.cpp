// The inpatient admission report over 10,000 admissions: grouping them by doctor, counting them
// by sex into 12 age bands and writing the sheet, against only reading the same admission reply,
// in the same run (target: "exportOverParse" ≤ 1.5; BM_AdmissionReportRatio).
#include <string>
#include <tuple>
#include <vector>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_timing.h"

#include "core/base/json.h"
#include "core/base/list_response.h"
#include "core/base/schema.h"
#include "core/inpatient/admission_report_export.h"
#include "core/inpatient/inpatient_records.h"
#include "core/store/option_lists.h"

namespace {
namespace HIS_LOCAL {

// Times the export of a doctor-by-doctor admission report against reading the JSON it comes from.
// One generated reply is read once before the loop, and the export rounds work from those records,
// while the baseline rounds read the text again and drop the result. The sheet goes to a temporary
// directory that is removed when the benchmark returns.
std::string admissionPage(int count) {
    static const char* genders[] = {"MALE", "FEMALE", "OTHER"};
    his::Json data = his::Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string doctor = "d" + std::to_string(i % 40);
        // Eight divides 40, so a doctor keeps one specialty: d9 comes from rows 9, 49, 89 and so
        // on, which all give sp1. With 10,000 rows a doctor gets 250 admissions.
        const std::string specialty = "sp" + std::to_string(i % 8);
        data.push_back({{"id", "a" + std::to_string(i)},
                        {"voided", false},
                        {"practitioner", {{"id", doctor}, {"fullName", "Dr " + doctor}}},
                        {"specialityId", specialty},
                        {"speciality", {{"id", specialty}, {"name", "Dept " + specialty}}},
                        {"dateCreated", "2025-05-02T09:00:00"},
                        {"patient", {{"id", "p" + std::to_string(i)}, {"gender", genders[i % 3]},
                                     {"ageDuration", {{"years", i % 90}}}}}});
    }
    return his::Json{{"data", data}, {"totalCount", count}}.dump();
}

std::vector<his::Admission> read(const std::string& page) { return his::readListPageText<his::Admission>(page).data; }

// Twelve of the bands, in the order of the list.
std::vector<his::DropdownItem> twelveBands() {
    // The list must hold at least twelve bands, because begin() + 12 is not checked against its
    // end.
    const auto& all = his::constAges();
    return {all.begin(), all.begin() + 12};
}

// Grouping counts as export time. The groups and the sheet must be given the same category.
void exportSheet(const std::vector<his::Admission>& admissions, const std::vector<his::DropdownItem>& bands, const QString& path) {
    const his::AdmissionReportGroups groups = his::admissionGroups(admissions, his::AdmissionReportCategory::Practitioner);
    benchmark::DoNotOptimize(his::writeXlsx(path, his::admissionReportSheet(groups, his::AdmissionReportCategory::Practitioner, bands)));
}

} // namespace HIS_LOCAL

void BM_AdmissionReportRatio(benchmark::State& state) {
    const std::string page = HIS_LOCAL::admissionPage(10000);
    const std::vector<his::Admission> admissions = HIS_LOCAL::read(page);
    const std::vector<his::DropdownItem> bands = HIS_LOCAL::twelveBands();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("admissions.xlsx"));
    double parsed = 0, exported = 0;
    for (auto _ : state) {
        // The pair comes back in the order of the two lambdas, so swapping one side alone would
        // turn the ratio over. Each pass overwrites both figures: of 3 × 5 rounds, the counters
        // show the best of the last five.
        std::tie(parsed, exported) = his::bench::bestAlternating([&] { benchmark::DoNotOptimize(HIS_LOCAL::read(page)); },
                                                                 [&] { HIS_LOCAL::exportSheet(admissions, bands, path); }, 5);
    }
    state.counters["parseMs"] = parsed * 1000;
    state.counters["exportMs"] = exported * 1000;
    state.counters["exportOverParse"] = exported / parsed;
}

} // namespace

BENCHMARK(BM_AdmissionReportRatio)->Iterations(3)->Unit(benchmark::kMillisecond);
