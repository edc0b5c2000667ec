/*
 * Turns the appointments of a date range into a spreadsheet of counts per practitioner, specialty
 * or service, and writes it to a file. exportTo drives the work: buildSheet searches the
 * appointments, has the encounter types counted if some were chosen, groups everything with
 * AppointmentReportData::of and lays it out with appointmentReportSheet; the file is then written
 * in the background. The type counts, age counts and rows are matched by group id, so all of them
 * must be made with the same grouping. The grouped data points into the appointment list, which
 * therefore has to outlive it.
 */
#include "core/lookup/appointment_report_export.h"

#include <algorithm>
#include <exception>

#include <QCoroFuture>
#include <QPointer>

#include "core/appointment/appointment_repo.h"
#include "core/base/background.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/log.h"
#include "core/directory/practitioner.h"
#include "core/patient/patient.h"
#include "core/store/option_lists.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Ninety days, in seconds.
constexpr std::int64_t kWindow = 7776000;
// Has to match the key under which countEncounterTypes keeps its sums, since the last row looks up
// both the type and the age counts with it.
constexpr const char* kTotal = "total";
constexpr const char* kPractitionerTitle = "Эмч";
constexpr const char* kDepartmentTitle = "Тасгийн нэр";
constexpr const char* kExamined = "Үзлэгт хамрагдсан хүний тоо";
constexpr const char* kEncounterType = "Үзлэгийн төрөл";
constexpr const char* kByAge = "Насны бүлгээр";
constexpr const char* kAll = "Нийт";

// Appointments without an id fall into the group "". countEncounterTypes uses the same key for
// them, so their type counts land in the same row.
const std::string& idOf(const std::optional<std::string>& id) {
    static const std::string none;
    return id ? *id : none;
}

// Groups appear in the order in which their keys are first met, and `index` remembers where each
// one is. Keys b, a, b give the groups b with two appointments and a with one. Only the address of
// the appointment is stored, so the caller's list must neither move nor be destroyed while the
// groups are used.
void addTo(AppointmentReportGroups& groups, std::map<std::string, std::size_t>& index, const std::string& key,
           const Appointment& appointment) {
    auto [at, isNew] = index.try_emplace(key, groups.size());
    if (isNew) groups.emplace_back(key, std::vector<const Appointment*>{});
    groups[at->second].second.push_back(&appointment);
}

// The first record's map under its id stays: a later one is not written out at all.
template <class R>
void nameOnce(std::map<std::string, Json>& names, const std::string& id, const std::optional<R>& record) {
    if (!names.contains(id)) names.emplace(id, record ? record->toJson() : Json::object());
}

std::string nameOf(const std::map<std::string, Json>& names, const std::string& key) {
    const auto found = names.find(key);
    if (found == names.end() || !found->second.is_object()) return {};
    // A non-empty "fullName" is preferred and "name" is the fallback; if neither is there, the row
    // gets an empty label.
    for (const char* field : {"fullName", "name"}) {
        const auto value = found->second.find(field);
        if (value != found->second.end() && value->is_string() && !value->get<std::string>().empty())
            return value->get<std::string>();
    }
    return {};
}

XlsxCell count(int value) { return XlsxCell(std::int64_t(value)); }

// The cells of a row of counts under a key: one per type, then men and women per band.
XlsxRow countRow(std::string label, const std::string& key, const AppointmentReportChoice& choice,
                 const AppointmentReportData& data, const EncounterTypeCounts& encounterCounts) {
    XlsxRow row{XlsxCell(std::move(label))};
    // A group without any counted form is absent from the map. Its types are then written as zeros
    // and not left out, so that every row keeps 1 + types + 2 × bands cells: 7 types and 3 bands
    // make 14.
    const auto types = encounterCounts.find(key);
    for (const auto& type : choice.encounterTypes) {
        int n = 0;
        if (types != encounterCounts.end() && type.value) {
            const auto found = types->second.find(type.value->toStdString());
            if (found != types->second.end()) n = found->second;
        }
        row.push_back(count(n));
    }
    for (const auto& band : choice.ageBands) {
        // Men before women, in the same order as the sex headings of appointmentReportSheet. A
        // band without a value has nothing to look up and shows 0.
        row.push_back(count(band.value ? ageSexCount(data.ageSex, key, band.value->toStdString(), kMenColumn) : 0));
        row.push_back(count(band.value ? ageSexCount(data.ageSex, key, band.value->toStdString(), kWomenColumn) : 0));
    }
    return row;
}

void merge(XlsxSheet& sheet, std::size_t firstRow, std::size_t firstColumn, std::size_t lastRow, std::size_t lastColumn) {
    // Drops ranges that are reversed or cover a single cell, so callers need not treat small
    // choices specially. With no types and no bands the title would run from column 1 to 0 and is
    // skipped; with one type its heading is one cell and is skipped too.
    if (lastRow < firstRow || lastColumn < firstColumn || (lastRow == firstRow && lastColumn == firstColumn)) return;
    sheet.merges.push_back({firstRow, firstColumn, lastRow, lastColumn});
}

// Items are the same when their values are equal; labels play no part, here or in remove.
bool chosen(const std::vector<DropdownItem>& list, const DropdownItem& item) {
    return std::find_if(list.begin(), list.end(), [&](const DropdownItem& i) { return i.value == item.value; }) != list.end();
}

void remove(std::vector<DropdownItem>& list, const DropdownItem& item) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const DropdownItem& i) { return i.value == item.value; }), list.end());
}

} // namespace HIS_LOCAL
} // namespace

const std::vector<DropdownItem>& reportEncounterTypes() {
    // The second argument is the code looked up in the counts, so it must equal the
    // consultation-type code of the forms. A counted code missing from this list gets no column.
    static const std::vector<DropdownItem> items = {
        DropdownItem(QStringLiteral("Анхан"), QStringLiteral("at0010")),
        DropdownItem(QStringLiteral("Давтан"), QStringLiteral("at0011")),
        DropdownItem(QStringLiteral("Урьдчилан сэргийлэх"), QStringLiteral("at0005")),
        DropdownItem(QStringLiteral("Идэвхтэй хяналт"), QStringLiteral("at0006")),
        DropdownItem(QStringLiteral("Тандалт"), QStringLiteral("at0007")),
        DropdownItem(QStringLiteral("Гэрийн эргэлтээр"), QStringLiteral("at0008")),
        DropdownItem(QStringLiteral("Дуудлагаар гэрийн"), QStringLiteral("at0009")),
    };
    return items;
}

// One pass fills the three groupings and the names, but the age counts for the given grouping
// alone. A sheet laid out with another grouping would look for ages under ids of the wrong kind.
// The result keeps pointers into `appointments`, so never pass a list that ends before the result
// does.
AppointmentReportData AppointmentReportData::of(const std::vector<Appointment>& appointments, EncounterTypeGrouping grouping) {
    AppointmentReportData data;
    std::map<std::string, std::size_t> practitioners, specialties, services;
    for (const Appointment& a : appointments) {
        const std::string& practitioner = HIS_LOCAL::idOf(a.practitionerId);
        const std::string& specialty = HIS_LOCAL::idOf(a.specialityId);
        const std::string& service = HIS_LOCAL::idOf(a.serviceId);
        HIS_LOCAL::nameOnce(data.names, practitioner, a.practitioner);
        HIS_LOCAL::nameOnce(data.names, specialty, a.speciality);
        HIS_LOCAL::nameOnce(data.names, service, a.service);
        HIS_LOCAL::addTo(data.byPractitioner, practitioners, practitioner, a);
        HIS_LOCAL::addTo(data.bySpecialty, specialties, specialty, a);
        HIS_LOCAL::addTo(data.byService, services, service, a);
        // An appointment without a patient, or whose patient gives no sex, stays in its groups and
        // so still produces a row, but adds nothing to the age columns.
        if (!a.patient) continue;
        const PatientAgeBand age = getAge(*a.patient);
        if (!age.sex) continue;
        const std::string& key = grouping == EncounterTypeGrouping::practitioner ? practitioner
                                 : grouping == EncounterTypeGrouping::specialty  ? specialty
                                                                                 : service;
        // Counted per appointment, unlike the encounter types, which are counted per visit: two
        // appointments of one visit add 2 here and at most 1 there.
        ++data.ageSex[key][age.band][*age.sex];
        ++data.ageSex[HIS_LOCAL::kTotal][age.band][*age.sex];
    }
    return data;
}

const AppointmentReportGroups& AppointmentReportData::groups(EncounterTypeGrouping grouping) const {
    switch (grouping) {
    case EncounterTypeGrouping::specialty: return bySpecialty;
    case EncounterTypeGrouping::service: return byService;
    // Leaves the switch for the return below, which also serves as the fallback.
    case EncounterTypeGrouping::practitioner: break;
    }
    return byPractitioner;
}

// Column 0 holds the names, then comes one column per type, then two per band. There are three
// heading rows, or four when bands are chosen, followed by one row per group and the totals. The
// choice must carry the grouping with which `data` and `encounterCounts` were made.
XlsxSheet appointmentReportSheet(const AppointmentReportData& data, const AppointmentReportChoice& choice,
                                 const EncounterTypeCounts& encounterCounts) {
    const std::size_t types = choice.encounterTypes.size();
    const std::size_t bands = choice.ageBands.size();
    XlsxSheet sheet;
    const bool byPractitioner = choice.grouping == EncounterTypeGrouping::practitioner;
    sheet.rows.push_back({XlsxCell(byPractitioner ? HIS_LOCAL::kPractitionerTitle : HIS_LOCAL::kDepartmentTitle),
                          XlsxCell(HIS_LOCAL::kExamined)});
    XlsxRow heading{XlsxCell("")};
    if (types > 0) {
        heading.emplace_back(HIS_LOCAL::kEncounterType);
        // Blank cells fill the columns under the type heading so that the age heading starts at
        // the first band: with 3 types the heading sits in column 1, blanks in 2 and 3, and the
        // ages begin in column 4.
        for (std::size_t i = 1; i < types; ++i) heading.emplace_back("");
    }
    if (bands > 0) heading.emplace_back(HIS_LOCAL::kByAge);
    sheet.rows.push_back(std::move(heading));
    XlsxRow labels{XlsxCell("")};
    for (const auto& type : choice.encounterTypes) labels.emplace_back(type.label.toStdString());
    for (const auto& band : choice.ageBands) {
        labels.emplace_back(band.label.toStdString());
        // Each band covers two columns, men and women, so a blank follows its label to keep the
        // next label in place.
        labels.emplace_back("");
    }
    sheet.rows.push_back(std::move(labels));
    // The sex row exists only with bands; the merge of the first column below reckons with the
    // same condition.
    if (bands > 0) {
        XlsxRow sexes{XlsxCell("")};
        for (std::size_t i = 0; i < types; ++i) sexes.emplace_back("");
        for (std::size_t i = 0; i < bands; ++i) {
            sexes.emplace_back(kMenColumn);
            sexes.emplace_back(kWomenColumn);
        }
        sheet.rows.push_back(std::move(sexes));
    }
    for (const auto& [key, appointments] : data.groups(choice.grouping))
        sheet.rows.push_back(HIS_LOCAL::countRow(HIS_LOCAL::nameOf(data.names, key), key, choice, data, encounterCounts));
    // Written even when there are no groups, so an empty range still gives headings and a row of
    // zeros.
    sheet.rows.push_back(HIS_LOCAL::countRow(HIS_LOCAL::kAll, HIS_LOCAL::kTotal, choice, data, encounterCounts));

    // The first column over the heading rows; the title over every count column; the second
    // heading over the types, else over the bands.
    HIS_LOCAL::merge(sheet, 0, 0, bands > 0 ? 3 : 2, 0);
    // With 2 types and 3 bands the title covers columns 1 to 8, and the type heading below it
    // columns 1 and 2.
    HIS_LOCAL::merge(sheet, 0, 1, 0, types + 2 * bands);
    if (types > 0) HIS_LOCAL::merge(sheet, 1, 1, 1, types);
    else if (bands > 0) HIS_LOCAL::merge(sheet, 1, 1, 1, 2 * bands);
    return sheet;
}

BaseFilter appointmentReportFilter(const DateTime& start, const DateTime& end) {
    BaseFilter filter;
    filter.setFilterAnd("dateTime", "BET", Json(Helper::dateToBaseFilterBet(start, end)));
    // One page from the start of the list is requested; the export asks for no second one.
    filter.setRange(AppointmentReportExportState::kPageSize, 0);
    filter.setSort(false, "dateTime");
    return filter;
}

// ---- The dialog's state.

AppointmentReportExportState::AppointmentReportExportState(QObject* parent)
    : QObject(parent), category_(categories().front()), startDate_(Clock::now().addSeconds(-HIS_LOCAL::kWindow)),
      endDate_(Clock::now()) {}

const std::vector<QString>& AppointmentReportExportState::categories() {
    // grouping() picks entries by position, so specialty must stay second and service third.
    static const std::vector<QString> list = {QStringLiteral("practitioner"), QStringLiteral("specialty"), QStringLiteral("service")};
    return list;
}

// Any text other than those two, including the default, means grouping by practitioner.
EncounterTypeGrouping AppointmentReportExportState::grouping() const {
    if (category_ == categories()[1]) return EncounterTypeGrouping::specialty;
    if (category_ == categories()[2]) return EncounterTypeGrouping::service;
    return EncounterTypeGrouping::practitioner;
}

bool AppointmentReportExportState::onStartDateChanged(const std::optional<DateTime>& date) {
    ReportDateRange range{startDate_, endDate_};
    const bool accepted = range.setStart(date);
    // Unchanged when the date was refused. The notice goes out all the same, so a view can return
    // to the kept date.
    startDate_ = range.start;
    notify();
    return accepted;
}

bool AppointmentReportExportState::onEndDateChanged(const std::optional<DateTime>& date) {
    ReportDateRange range{startDate_, endDate_};
    const bool accepted = range.setEnd(date);
    endDate_ = range.end;
    notify();
    return accepted;
}

void AppointmentReportExportState::onCategoryChanged(const std::optional<QString>& category) {
    category_ = category.value_or(categories().front());
    notify();
}

void AppointmentReportExportState::addEncounterType(const DropdownItem& item) {
    if (HIS_LOCAL::chosen(chosenTypes_, item)) return;
    chosenTypes_.push_back(item);
    notify();
}

void AppointmentReportExportState::removeEncounterType(const DropdownItem& item) {
    HIS_LOCAL::remove(chosenTypes_, item);
    notify();
}

void AppointmentReportExportState::addAge(const DropdownItem& item) {
    if (HIS_LOCAL::chosen(chosenAges_, item)) return;
    chosenAges_.push_back(item);
    notify();
}

void AppointmentReportExportState::removeAge(const DropdownItem& item) {
    HIS_LOCAL::remove(chosenAges_, item);
    notify();
}

void AppointmentReportExportState::toggleAllEncounterTypes(std::optional<bool> value) {
    // Replaces the whole choice, so ticking also puts the types back into the table's order,
    // whatever the order they were picked in. No value counts as unticked.
    chosenTypes_ = value.value_or(false) ? reportEncounterTypes() : std::vector<DropdownItem>{};
    notify();
}

void AppointmentReportExportState::toggleAllAges(std::optional<bool> value) {
    chosenAges_ = value.value_or(false) ? constAges() : std::vector<DropdownItem>{};
    notify();
}

void AppointmentReportExportState::setLoading(bool loading) {
    loading_ = loading;
    notify();
}

QCoro::Task<XlsxSheet> AppointmentReportExportState::buildSheet() {
    // The choice is copied before the first wait, so edits made in the dialog meanwhile cannot mix
    // two groupings in one sheet. After that wait no member is used any more.
    AppointmentReportChoice choice;
    choice.grouping = grouping();
    choice.encounterTypes = chosenTypes_;
    choice.ageBands = chosenAges_;
    std::vector<Appointment> found;
    try {
        auto reply = co_await AppointmentRepoImpl::instance().searchAppointment(appointmentReportFilter(startDate_, endDate_));
        // If the search fails, `found` stays empty and the sheet is still built, with its headings
        // and zero totals.
        if (reply.isSuccess && reply.result) found = std::move(reply.result->data);
    } catch (const std::exception& e) {
        diag::printError(std::string("appointment report: ") + e.what());
    }
    EncounterTypeCounts counts;
    // Without type columns the counts would not be shown, so the second request is saved. The call
    // takes its own copy because `found` is needed again below.
    if (!choice.encounterTypes.empty()) counts = co_await getEncounterTypesCount(found, choice.grouping);
    // The grouped data is used up within this statement, while `found`, into which it points, is
    // still alive.
    co_return appointmentReportSheet(AppointmentReportData::of(found, choice.grouping), choice, counts);
}

QCoro::Task<std::optional<QString>> AppointmentReportExportState::exportTo(QString path) {
    // The dialog may be closed during the export. The pointer turns null when the state is
    // destroyed, which is tested before loading is switched off.
    QPointer<AppointmentReportExportState> self(this);
    setLoading(true);
    XlsxSheet sheet = co_await buildSheet();
    // The task owns a copy of the path and the moved sheet, so the background work does not depend
    // on the state and the file is finished even if the state goes away.
    QFuture<std::optional<QString>> writing = runInBackground([path, sheet = std::move(sheet)] { return writeXlsx(path, sheet); });
    std::optional<QString> error = co_await writing;
    if (self) setLoading(false);
    co_return error;
}

} // namespace his

#include "moc_appointment_report_export.cpp"
