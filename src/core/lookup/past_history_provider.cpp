/*
 * Collects a patient's past records for a date window and arranges them as a tree. fetchResults
 * awaits visits, laboratory results and radiology studies in turn and sorts them by speciality
 * name into grouped_, from which generateOutPatientVisit builds the first branch. getAdmissions
 * fills the second branch by itself under the same ticket. The ticket is tested after each await
 * of a run, before members are touched, and changed() tells the view to read the tree again.
 */
#include "core/lookup/past_history_provider.h"

#include <exception>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "core/app/ui_ports.h"
#include "core/appointment/appointment.h"
#include "core/appointment/appointment_repo.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/base/map_extensions.h"
#include "core/inpatient/ipd_repo.h"
#include "core/lab/lab_bodies.h"
#include "core/lab/lab_repo.h"
#include "core/net/endpoint.h"
#include "core/radiology/radiology_repo.h"
#include "core/reception/visit_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

std::string formatted(const std::optional<DateTime>& date) {
    return DateTimeFormatting::toStringFormatted(date, PastHistoryProvider::kDateFormat);
}

// A missing speciality and one without a name both give "", so their records share one group.
std::string specialityName(const std::optional<Specialty>& speciality) {
    return speciality ? speciality->name.value_or("") : std::string();
}

// The name the result's entity map gives the speciality of its visit.
std::string resultSpeciality(const LabOrderResult& result) {
    // The visit gives only the id of the speciality; its name is looked up in the entity map that
    // came with the result. Where a step of that way is missing, the result goes to the "" group.
    if (!result.visit || !result.visit->specialityId || !result.idsMapResponse) return {};
    const auto& specialities = result.idsMapResponse->specialities;
    const auto found = specialities.find(*result.visit->specialityId);
    if (found == specialities.end() || !found->second.is_object()) return {};
    const auto name = found->second.find("name");
    return name != found->second.end() && name->is_string() ? name->get<std::string>() : std::string();
}

std::string studySpeciality(const RadiologyStudy& study) {
    return study.order ? specialityName((*study.order)->speciality) : std::string();
}

// The text at the dotted path of an appointment's map; "null" when it is missing.
std::string textAt(const Json& map, std::string_view path) {
    const Json* value = MapExtensions::getObjectDataUsingStr(map, path);
    return value ? textForm(*value) : std::string("null");
}

PastHistoryGroup childGroup(const char* title, std::vector<PastHistoryItem> items) {
    PastHistoryGroup group;
    group.title = title;
    group.items = std::move(items);
    return group;
}

} // namespace HIS_LOCAL
} // namespace

PastHistoryProvider::PastHistoryProvider(std::string patientId, QObject* parent)
    : QObject(parent), patientId_(std::move(patientId)), histories_(PastHistoryGroup::initialGroups()) {
    // The clock is read once and the start is derived from the end, so the window is exactly
    // 604800 seconds, which is 7 days of 24 hours.
    pane_.endDate = Clock::now();
    pane_.startDate = pane_.endDate.addSeconds(-kWindowSeconds);
    // Not awaited: the fetch slot drops what arrives after the holder has gone.
    (void)fetchResults();
}

// Walks down one level per index: {0, 2} takes histories_[0], then the third of its groups. An
// empty path gives null, as does an index past the end of its level. The pointer leads into
// histories_, so it must not be kept across a fetch, which rebuilds the branches.
const PastHistoryGroup* PastHistoryProvider::group(const HistoryGroupPath& path) const {
    const std::vector<PastHistoryGroup>* level = &histories_;
    const PastHistoryGroup* found = nullptr;
    for (std::size_t index : path) {
        if (index >= level->size()) return nullptr;
        found = &(*level)[index];
        level = &found->groups;
    }
    return found;
}

// The const being cast away was only added by calling the const walk; this method is itself
// non-const, so histories_ may be changed through the result.
PastHistoryGroup* PastHistoryProvider::mutableGroup(const HistoryGroupPath& path) {
    return const_cast<PastHistoryGroup*>(group(path));
}

// Shared by the visit, admission and radiology searches. Each call makes a new filter, so the
// "baseType" term that fetchResults adds for outpatients does not reach the other two.
BaseFilter PastHistoryProvider::getBaseFilter() const {
    BaseFilter filter;
    filter.setFilterAnd("patientId", "EQ", Json(patientId_));
    filter.setFilterAnd("dateCreated", "BET", Json(Helper::dateToBaseFilterBet(pane_.startDate, pane_.endDate)));
    filter.setSort(false, "dateCreated");
    return filter;
}

// A linear search over a vector keeps the order in which names were first met, and that becomes
// the order of the groups. The reference holds only until the next call, since adding a name can
// move the elements.
SpecialityHistory& PastHistoryProvider::speciality(const std::string& name) {
    for (auto& [key, material] : grouped_)
        if (key == name) return material;
    return grouped_.emplace_back(name, SpecialityHistory()).second;
}

QCoro::Task<void> PastHistoryProvider::fetchResults() {
    const LoadSlot::Ticket ticket = fetch_.begin();
    // Emptied before the first await. An older run cannot add to it afterwards, because its ticket
    // no longer holds. The outpatient groups already on show stay in histories_ until this run
    // ends.
    grouped_.clear();
    try {
        BaseFilter outpatient = getBaseFilter();
        outpatient.setFilterAnd("baseType", "EQ", Json("OUTPATIENT"));
        auto visits = co_await VisitRepoImpl::instance().searchVisit(outpatient);
        // False once a newer fetch has begun or the holder has gone, so this must come before
        // grouped_ or any other member is used.
        if (!ticket) co_return;
        if (visits.isSuccess && visits.result && !visits.result->data.empty()) {
            patient_ = visits.result->data.front().patient;
            for (const Visit& visit : visits.result->data) {
                SpecialityHistory& material = speciality(HIS_LOCAL::specialityName(visit.speciality));
                // The same visit goes into both lists, because it later yields one notes item and
                // one orders item.
                material.notes.push_back(visit);
                material.orders.push_back(visit);
            }
        }
    } catch (const std::exception& e) {
        diag::print(std::string("Past visits not read: ") + e.what());
        // The exception jumped over the test above, so it is repeated here. A run that is still
        // current goes on to the next search, and one failure costs only its own part of the tree.
        if (!ticket) co_return;
    }
    try {
        // This search takes the two date-times of the window themselves, not the filter the other
        // searches share, and returns a plain list without a success flag.
        CreateBodyResultByDate body(pane_.startDate, pane_.endDate);
        body.patientId = patientId_;
        const std::vector<LabOrderResult> results = co_await LabRepoImpl::instance().resultByDate(std::move(body));
        if (!ticket) co_return;
        for (const LabOrderResult& result : results)
            speciality(HIS_LOCAL::resultSpeciality(result)).results.push_back(result);
    } catch (const std::exception& e) {
        diag::print(std::string("Past laboratory results not read: ") + e.what());
        if (!ticket) co_return;
    }
    try {
        auto studies = co_await RadiologyRepoImpl::instance().searchRadiologyStudy(getBaseFilter());
        if (!ticket) co_return;
        if (studies.isSuccess && studies.result)
            for (const RadiologyStudy& study : studies.result->data)
                speciality(HIS_LOCAL::studySpeciality(study)).studies.push_back(study);
    } catch (const std::exception& e) {
        diag::print(std::string("Past radiology studies not read: ") + e.what());
        if (!ticket) co_return;
    }
    (void)getAdmissions(ticket);
    // A QCoro task runs at once up to its first suspension, so getAdmissions has already emptied
    // the admission branch when this call emits changed(). The admissions then appear one by one.
    generateOutPatientVisit();
}

// Makes one search for the admissions and then one for the visits of each, one after another. The
// ticket is that of fetchResults, so a newer fetch also stops this loop between two admissions.
QCoro::Task<void> PastHistoryProvider::getAdmissions(LoadSlot::Ticket ticket) {
    histories_[1].groups.clear();
    try {
        auto admissions = co_await IpdRepoImpl::instance().searchAdmission(getBaseFilter());
        if (!ticket || !admissions.isSuccess || !admissions.result) co_return;
        for (const Admission& admission : admissions.result->data) {
            BaseFilter filter;
            filter.setFilterAnd("parentId", "EQ", Json(admission.visitId.value_or("")));
            filter.setSort(false, "dateCreated");
            auto visits = co_await VisitRepoImpl::instance().searchVisit(filter);
            if (!ticket) co_return;
            // A visit search that reports failure leaves out this admission altogether, its own
            // visit included, and the loop goes on with the next.
            if (!visits.isSuccess || !visits.result) continue;
            std::vector<Visit> stay;
            // The search by "parentId" finds the visits below the admission's visit, so that visit
            // is made here by hand and put first. Its id and dateCreated are what admissionGroup
            // reads.
            Visit own;
            own.id = admission.visitId.value_or("");
            own.dateCreated = admission.admissionDate;
            own.patientId = patientId_;
            stay.push_back(std::move(own));
            for (const Visit& visit : visits.result->data) stay.push_back(visit);
            histories_[1].groups.push_back(admissionGroup(admission, stay));
            emit changed();
        }
    } catch (const std::exception& e) {
        // An exception ends the whole loop, unlike a failed reply: admissions already added stay,
        // the later ones are not read.
        diag::print(std::string("Past admissions not read: ") + e.what());
    }
}

void PastHistoryProvider::generateOutPatientVisit() {
    auto& specialities = histories_[0].groups;
    // The groups are made anew from grouped_, so a fold the user changed in this branch is not
    // carried over a fetch.
    specialities.clear();
    for (const auto& [name, material] : grouped_) specialities.push_back(specialityGroup(name, material));
    emit changed();
}

PastHistoryItem PastHistoryProvider::item(std::string title, PastHistoryContent content) {
    PastHistoryItem made;
    // Counting starts at 1 and is not reset by a fetch, so a new item cannot take the key of an
    // item selected earlier.
    made.key = ++lastKey_;
    made.title = std::move(title);
    made.content = std::move(content);
    return made;
}

PastHistoryItem PastHistoryProvider::getNoteItemTemplates(const std::string& title, const std::string& visitId) {
    PastHistoryItem notes = item(title, {.kind = PastHistoryKind::notes, .visitId = visitId});
    // The hover summary needs the visit id outside the content; an orders item leaves this unset
    // and so has no summary.
    notes.summaryVisitId = visitId;
    notes.id = visitId;
    return notes;
}

PastHistoryItem PastHistoryProvider::ordersItem(const std::string& title, const std::string& visitId) {
    return item(title, {.kind = PastHistoryKind::orders, .visitId = visitId, .patientId = patientId_});
}

PastHistoryGroup PastHistoryProvider::specialityGroup(const std::string& name, const SpecialityHistory& material) {
    std::vector<PastHistoryItem> notes, orders, results, studies;
    for (const Visit& visit : material.notes)
        notes.push_back(getNoteItemTemplates(HIS_LOCAL::formatted(visit.visitDate), visit.id.value_or("")));
    for (const Visit& visit : material.orders)
        orders.push_back(ordersItem(HIS_LOCAL::formatted(visit.visitDate), visit.id.value_or("")));
    // The whole result, like the study below, is copied into its item, so the item stays complete
    // when the next fetch clears grouped_. A result without a visit gets no date and "" as its
    // visit id.
    for (const LabOrderResult& result : material.results) {
        const std::optional<DateTime> created = result.visit ? result.visit->dateCreated : std::nullopt;
        const std::string visitId = result.visit ? result.visit->id.value_or("") : std::string();
        results.push_back(item(HIS_LOCAL::formatted(created),
                               {.kind = PastHistoryKind::laboratory, .visitId = visitId, .result = result}));
    }
    for (const RadiologyStudy& study : material.studies)
        studies.push_back(item(study.getTitle(), {.kind = PastHistoryKind::radiology, .study = study}));
    PastHistoryGroup group;
    group.title = name;
    // The order is part of how paths are read: {0, n, 2} is the results of the n-th speciality,
    // counted from 0.
    group.groups = {HIS_LOCAL::childGroup(kNotes, std::move(notes)), HIS_LOCAL::childGroup(kOrders, std::move(orders)),
                    HIS_LOCAL::childGroup(kResults, std::move(results)),
                    HIS_LOCAL::childGroup(kImaging, std::move(studies))};
    return group;
}

PastHistoryGroup PastHistoryProvider::admissionGroup(const Admission& admission, const std::vector<Visit>& visits) {
    std::vector<PastHistoryItem> notes, orders;
    for (const Visit& visit : visits) {
        // Uses dateCreated where specialityGroup uses visitDate: the visit that getAdmissions
        // makes for the admission itself has no visitDate, and its title would lack a date.
        const std::string title = HIS_LOCAL::formatted(visit.dateCreated);
        notes.push_back(getNoteItemTemplates(title, visit.id.value_or("")));
        orders.push_back(ordersItem(title, visit.id.value_or("")));
    }
    PastHistoryGroup group;
    group.title = admission.getTitle();
    // Results and imaging stay empty here but keep their places, so an index means the same
    // sub-group in both branches.
    group.groups = {HIS_LOCAL::childGroup(kNotes, std::move(notes)), HIS_LOCAL::childGroup(kOrders, std::move(orders)),
                    HIS_LOCAL::childGroup(kResults, {}), HIS_LOCAL::childGroup(kImaging, {})};
    return group;
}

void PastHistoryProvider::onChangeStartDate(const std::optional<DateTime>& date) {
    if (!pane_.takeStartDate(date)) return;
    (void)fetchResults();
    // Shows the new date at once, while the outpatient groups still hold the old window until the
    // fetch ends.
    emit changed();
}

void PastHistoryProvider::onChangeEndDate(const std::optional<DateTime>& date) {
    if (!pane_.takeEndDate(date)) return;
    (void)fetchResults();
    emit changed();
}

void PastHistoryProvider::onUpdateListWidth(double drag) {
    if (pane_.dragListWidth(drag)) emit changed();
}

void PastHistoryProvider::onChangeExpansion(const HistoryGroupPath& path) {
    PastHistoryGroup* found = mutableGroup(path);
    if (!found) return;
    found->isExpanded = !found->isExpanded;
    emit changed();
}

void PastHistoryProvider::onClickHistoryItem(const PastHistoryItem& item) {
    // Kept as a copy, because a fetch replaces the items. The rebuilt ones have new keys, so
    // isSelected matches none of them until the next click.
    selectedItem_ = item;
    emit changed();
}

std::string PastHistoryProvider::getTableHeader(const std::string& key) {
    // The lookahead splits before each capital without consuming it: "dateCreated" gives "date"
    // and "Created", joined as "date_Created" and then cased as "Date_created". Each capital
    // counts by itself, so "patientID" becomes "Patient_i_d". Skipping empty parts keeps a key
    // such as "Name" from gaining a leading underscore.
    static const QRegularExpression beforeCapital(QStringLiteral("(?=[A-Z])"));
    const QString joined = QString::fromStdString(key).split(beforeCapital, Qt::SkipEmptyParts).join(QLatin1Char('_'));
    if (joined.isEmpty()) return {};
    return (joined.left(1).toUpper() + joined.mid(1).toLower()).toStdString();
}

// The slash leads into the nested map: "patient" holding {"fullName": ...} gives
// "patient/fullName". With both keys present "fullName" wins; a map with neither keeps the plain
// key.
std::string PastHistoryProvider::getTableKey(const std::string& key, const Json& value) {
    if (!value.is_object()) return key;
    if (value.contains("fullName")) return key + "/fullName";
    if (value.contains("name")) return key + "/name";
    return key;
}

TableColumns PastHistoryProvider::getTableData(const std::vector<Json>& rows) {
    TableColumns columns;
    // Only the first row decides: a key that first occurs in a later row gets no column, and a
    // value that is null here is not read through its name. No rows, or a first row that is no
    // map, gives no columns.
    if (rows.empty() || !rows.front().is_object()) return columns;
    int number = 1;
    for (auto it = rows.front().begin(); it != rows.front().end(); ++it)
        columns.push_back({number++, readOnlyColumn(getTableKey(it.key(), it.value()), getTableHeader(it.key()))});
    return columns;
}

QCoro::Task<void> PastHistoryProvider::openVisitRecord(std::string visitId) {
    // A slot of its own, so opening a record does not disturb a running fetch, while a second
    // request drops the reply to the first.
    const LoadSlot::Ticket ticket = opening_.begin();
    BaseFilter filter;
    filter.setFilterAnd("visitId", "EQ", Json(visitId));
    filter.setSort(false, "dateCreated");
    try {
        auto found = co_await AppointmentRepoImpl::instance().searchAppointment(filter);
        if (!ticket || !found.isSuccess || !found.result || found.result->data.empty()) co_return;
        // The search sorts newest first, so this is the visit's latest appointment. As a map it
        // can be read by dotted paths such as "speciality.name", and a missing value goes into the
        // link and the title as the text "null".
        const Json map = found.result->data.front().toJson();
        // Each value is encoded: a name holding "&" or "=" stays one value.
        const std::string path = withQuery("/emr-home", {{"visitId", HIS_LOCAL::textAt(map, "visitId")},
                                                         {"emrType", "opd"},
                                                         {"patientId", patientId_},
                                                         {"appointmentId", HIS_LOCAL::textAt(map, "id")},
                                                         {"speciality", HIS_LOCAL::textAt(map, "speciality.name")},
                                                         {"emd", HIS_LOCAL::textAt(map, "emd")},
                                                         {"specialityId", HIS_LOCAL::textAt(map, "specialityId")}});
        Ports::tabs().addTab("EMR (" + HIS_LOCAL::textAt(map, "patient.fullName") + ")", path);
    } catch (const std::exception& e) {
        diag::print(std::string("Visit record not opened: ") + e.what());
    }
}

} // namespace his

#include "moc_past_history_provider.cpp"
