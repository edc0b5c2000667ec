/*
 * Counts the admissions of a period by practitioner, specialty or diagnosis, split by sex and age
 * band, and writes the counts to a spreadsheet. exportTo drives the steps: it searches by the
 * filter, builds groups and counts, lays them out as a sheet and writes that in the background.
 * Groups and counts are separate: the groups decide which rows appear and in what order, the
 * counts are looked up by group key. The grouping and layout functions hold no state, so they can
 * be used without the QObject.
 */
#include "core/inpatient/admission_report_export.h"

#include <exception>
#include <map>

#include <QCoroFuture>
#include <QPointer>

#include "core/base/background.h"
#include "core/base/date_extensions.h"
#include "core/base/notifier.h"
#include "core/directory/practitioner.h"
#include "core/directory/reference_records.h"
#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/ipd_repo.h"
#include "core/net/reply_message.h"
#include "core/patient/patient.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A key reserved in the counts for the sum over all groups. count and diagnosisGroups must agree
// on it, and diagnosisGroups also uses it as the name shown in the sheet.
constexpr const char* kTotal = "total";
constexpr const char* kSexHeading = "Хүйс";
constexpr const char* kEveryone = "Бүгд";

const char* titleOf(AdmissionReportCategory category) {
    switch (category) {
    case AdmissionReportCategory::Specialty: return "Тасаг";
    case AdmissionReportCategory::Diagnoses: return "Өвчний нэршил";
    // Unknown shares the practitioner title because admissionGroups also groups by practitioner
    // for every category except Specialty.
    case AdmissionReportCategory::Practitioner:
    case AdmissionReportCategory::Unknown: break;
    }
    return "Эмч";
}

// Groups kept in the order first met, each key once.
class GroupList {
public:
    explicit GroupList(AdmissionReportGroups& out) : out_(out) {}
    void add(const std::string& key, std::string name) {
        // try_emplace reports whether the key is new, so a repeated key adds no row and the name
        // given first stays. The groups live in the caller's object, which must outlive this list.
        if (index_.try_emplace(key, out_.groups.size()).second) out_.groups.push_back({key, std::move(name)});
    }

private:
    AdmissionReportGroups& out_;
    std::map<std::string, std::size_t> index_;
};

// One more admission under the key and under "total": by the gender code, so the counts do not
// follow the interface language; a patient of unknown age in no band. None for another gender.
bool count(AgeSexCounts& counts, const std::string& key, const Patient& patient) {
    // Decided before any count is raised, so a patient without a column leaves no trace in the
    // total either. The false result keeps diagnosisGroups from adding a total row on that
    // patient's account.
    const std::optional<std::string> sex = sexColumnOf(patient.gender);
    if (!sex) return false;
    const std::optional<std::int64_t> years = ageDurationYears(patient);
    const std::string band = years ? ageBandOf(*years) : std::string(kUnknownAgeBand);
    ++counts[key][band][*sex];
    ++counts[kTotal][band][*sex];
    return true;
}

XlsxCell number(int value) { return XlsxCell(std::int64_t(value)); }

// Men, women or (both null) everyone under the key: the sum over the chosen bands and those of
// unknown age, then one count per chosen band.
XlsxRow countRow(std::string first, const char* sexLabel, const AgeSexCounts& counts, const std::string& key,
                 const std::vector<DropdownItem>& bands, const char* sex) {
    auto in = [&](const std::string& band) {
        return sex ? ageSexCount(counts, key, band, sex)
                   : ageSexCount(counts, key, band, kMenColumn) + ageSexCount(counts, key, band, kWomenColumn);
    };
    // Starts from the unknown ages, which have no column of their own. With 1 of unknown age and
    // bands of 3 and 4, the row reads 8, 3, 4, so the sum may exceed the bands shown.
    int sum = in(kUnknownAgeBand);
    for (const DropdownItem& band : bands)
        if (band.value) sum += in(band.value->toStdString());
    XlsxRow row{XlsxCell(std::move(first)), XlsxCell(sexLabel), number(sum)};
    // A band without a value still gets a cell, holding 0, so that the cells stay under the
    // headings of admissionReportSheet.
    for (const DropdownItem& band : bands) row.push_back(number(band.value ? in(band.value->toStdString()) : 0));
    return row;
}

// Turns an exception into a failed reply, so exportTo has a single failure branch. The filter is
// taken by value and so lives in the coroutine frame across the wait.
QCoro::Task<ResponseHelper<ListResponse<Admission>>> searchPeriod(BaseFilter filter) {
    ResponseHelper<ListResponse<Admission>> found;
    try {
        found = co_await IpdRepoImpl::instance().searchAdmission(filter);
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    co_return found;
}

// Gives one entry per admission in the same order, duplicates included; an admission without a
// queue entry gives nullopt.
std::vector<std::optional<std::string>> diagnosisCodes(const std::vector<Admission>& admissions) {
    std::vector<std::optional<std::string>> codes;
    codes.reserve(admissions.size());
    for (const Admission& a : admissions) codes.push_back(a.admissionQueue ? a.admissionQueue->primaryDiagnosisIcd10 : std::nullopt);
    return codes;
}

} // namespace HIS_LOCAL
} // namespace

AdmissionReportGroups admissionGroups(const std::vector<Admission>& admissions, AdmissionReportCategory category) {
    AdmissionReportGroups out;
    HIS_LOCAL::GroupList groups(out);
    const bool byDoctor = category != AdmissionReportCategory::Specialty;
    for (const Admission& a : admissions) {
        const std::string doctor = a.practitioner ? a.practitioner->id.value_or("") : std::string();
        const std::string specialty = a.specialityId.value_or("");
        if (byDoctor && a.practitioner) groups.add(doctor, a.practitioner->fullNAME.value_or(""));
        if (!byDoctor && a.speciality) groups.add(specialty, a.speciality->name.value_or(""));
        if (!a.patient) continue;
        // Counting does not depend on a group having been added: an admission without a
        // practitioner or specialty is counted under the empty key and in the total. In turn, a
        // group whose admissions have no patient still gets its rows, with zeros.
        HIS_LOCAL::count(out.counts, byDoctor ? doctor : specialty, *a.patient);
    }
    return out;
}

AdmissionReportGroups diagnosisGroups(const std::vector<Admission>& admissions,
                                      const std::unordered_map<std::string, ICD10>& diagnoses) {
    AdmissionReportGroups out;
    HIS_LOCAL::GroupList groups(out);
    for (const Admission& a : admissions) {
        const std::string code = a.admissionQueue ? a.admissionQueue->primaryDiagnosisIcd10.value_or("") : std::string();
        const auto found = diagnoses.find(code);
        // A code missing from the looked-up diagnoses drops the admission altogether, from the
        // total as well, unlike in admissionGroups.
        if (found == diagnoses.end()) continue;
        // The label serves as both key and name, so codes that yield the same label share one
        // group.
        const std::string label = found->second.getIcd10WithCode();
        groups.add(label, label);
        if (!a.patient) continue;
        // The total row appears only once a patient has really been counted; repeated calls change
        // nothing, as GroupList keeps each key once.
        if (HIS_LOCAL::count(out.counts, label, *a.patient)) groups.add(HIS_LOCAL::kTotal, HIS_LOCAL::kTotal);
    }
    return out;
}

// The result has two heading rows and three rows per group, so 2 groups give 8 rows. The group
// name stands on the men's row alone. Headings and counts walk ageBands in the same order, which
// keeps the columns aligned.
XlsxSheet admissionReportSheet(const AdmissionReportGroups& groups, AdmissionReportCategory category,
                               const std::vector<DropdownItem>& ageBands) {
    XlsxSheet sheet;
    sheet.rows.push_back({XlsxCell(HIS_LOCAL::titleOf(category))});
    XlsxRow heading{XlsxCell(""), XlsxCell(HIS_LOCAL::kSexHeading), XlsxCell(HIS_LOCAL::kEveryone)};
    for (const DropdownItem& band : ageBands) heading.emplace_back(band.label.toStdString());
    sheet.rows.push_back(std::move(heading));
    for (const auto& group : groups.groups) {
        sheet.rows.push_back(HIS_LOCAL::countRow(group.name, kMenColumn, groups.counts, group.key, ageBands, kMenColumn));
        sheet.rows.push_back(HIS_LOCAL::countRow("", kWomenColumn, groups.counts, group.key, ageBands, kWomenColumn));
        sheet.rows.push_back(HIS_LOCAL::countRow("", HIS_LOCAL::kEveryone, groups.counts, group.key, ageBands, nullptr));
    }
    return sheet;
}

BaseFilter admissionReportFilter(const DateTime& start, const DateTime& end) {
    BaseFilter filter;
    filter.setFilterAnd("dateCreated", "BET", Json(Helper::dateToBaseFilterBet(start, end)));
    filter.setRange(AdmissionReportExport::kPageSize, 0);
    // The sort also shapes the sheet: rows by practitioner or specialty follow the order in which
    // the groups are first met in the reply.
    filter.setSort(false, "dateCreated");
    return filter;
}

AdmissionReportExport::AdmissionReportExport(QObject* parent) : QObject(parent) {}

void AdmissionReportExport::setBusy(bool busy) {
    busy_ = busy;
    emit changed();
}

// choice and path are taken by value because the coroutine uses them after its waits, when the
// caller's own objects may be gone.
QCoro::Task<AdmissionReportOutcome> AdmissionReportExport::exportTo(AdmissionReportChoice choice, QString path) {
    // This object may be destroyed during a wait. The QPointer then turns null, so each setBusy
    // after a wait tests it first; the rest of the work uses locals and continues without the
    // object.
    QPointer<AdmissionReportExport> self(this);
    setBusy(true);
    auto found = co_await HIS_LOCAL::searchPeriod(admissionReportFilter(choice.startDate, choice.endDate));
    AdmissionReportOutcome outcome;
    if (!found.isSuccess || !found.result) {
        outcome.kind = AdmissionReportOutcome::Kind::Failed;
        outcome.message = replyMessageOr(found, translate("Error"));
        if (self) setBusy(false);
        Notifier::error(outcome.message);
        co_return outcome;
    }
    const std::vector<Admission> admissions = std::move(found.result->data);
    AdmissionReportGroups groups;
    if (choice.category == AdmissionReportCategory::Diagnoses) {
        std::unordered_map<std::string, ICD10> diagnoses;
        // With no admissions there are no codes to look up, so the request is left out and the
        // groups stay empty.
        if (!admissions.empty())
            diagnoses = co_await IpdRepoImpl::instance().icd10ByCodes(HIS_LOCAL::diagnosisCodes(admissions));
        groups = diagnosisGroups(admissions, diagnoses);
    } else {
        groups = admissionGroups(admissions, choice.category);
    }
    XlsxSheet sheet = admissionReportSheet(groups, choice.category, choice.ageBands);
    // The task owns a copy of the path and the moved sheet and touches no member, so it shares no
    // data with this object while it runs.
    QFuture<std::optional<QString>> writing = runInBackground([path, sheet = std::move(sheet)] { return writeXlsx(path, sheet); });
    const std::optional<QString> error = co_await writing;
    if (self) setBusy(false);
    // A write error outranks an empty result. For an empty period the file is still written, with
    // its heading rows alone, and the outcome is then NoData.
    if (error) {
        outcome.kind = AdmissionReportOutcome::Kind::Failed;
        outcome.message = *error;
        Notifier::error(outcome.message);
    } else if (admissions.empty()) {
        outcome.kind = AdmissionReportOutcome::Kind::NoData;
        Notifier::info(translate("No_data"));
    }
    co_return outcome;
}

} // namespace his

#include "moc_admission_report_export.cpp"
