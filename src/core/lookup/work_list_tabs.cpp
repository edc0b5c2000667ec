/*
 * Supplies the work list's table tabs with what they query, open and colour, and holds the small
 * states behind two of them. The filter and tab address functions are pure builders: they turn a
 * date range, an id or a row's record into a BaseFilter or a title with a query path. The two
 * QObject holders share one pattern: a change first updates the state and raises an integer key,
 * then emits changed(), so a listener reading back in its slot sees the new values. Request
 * decisions run as coroutines that may outlive their holder, so they check for it after the
 * awaited call before touching it.
 */
#include "core/lookup/work_list_tabs.h"

#include <algorithm>

#include <QPointer>

#include "core/app/app_provider.h"
#include "core/app/dialogs/appointment_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/appointment/appointment.h"
#include "core/appointment/appointment_bodies.h"
#include "core/appointment/appointment_repo.h"
#include "core/directory/practitioner.h"
#include "core/emr/encounter.h"
#include "core/inpatient/inpatient_records.h"
#include "core/lab/lab_records.h"
#include "core/lab/lab_repo.h"
#include "core/net/endpoint.h"
#include "core/net/reply_message.h"
#include "core/nursing/nursing_records.h"
#include "core/nursing/nursing_repo.h"
#include "core/radiology/radiology_records.h"
#include "core/radiology/radiology_repo.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr const char* kNursingPath = "/nursing-main/";
constexpr const char* kEpisodePath = "/preventive-episode-details";

// The practitioner's term; none without a practitioner, so no row is asked for "practitionerId" null.
void addPractitioner(BaseFilter& filter, const std::optional<std::string>& practitionerId) {
    if (practitionerId) filter.setFilterAnd("practitionerId", "EQ", Json(*practitionerId));
}

Json drawerArguments(const Appointment& appointment) {
    Json arguments = Json::object();
    arguments["appointment"] = appointment.toJson();
    return arguments;
}

QString cancelFailure(const ResponseMeta& reply) {
    return replyMessageOr(reply, QStringLiteral("Failed to cancel appointment"));
}

} // namespace HIS_LOCAL
} // namespace

std::optional<std::string> loggedPractitionerId(const AppProvider& app) {
    const auto& practitioner = app.loggedPractitioner();
    // An empty id counts as no id, so a caller testing the optional never builds a term that
    // compares with "".
    if (!practitioner || !practitioner->id || practitioner->id->empty()) return std::nullopt;
    return practitioner->id;
}

BaseFilter ipdPatientsFilter(const std::string& dateRange, const std::optional<std::string>& practitionerId) {
    BaseFilter filter;
    filter.setFilterAnd("admissionDate", "BET", Json(dateRange));
    HIS_LOCAL::addPractitioner(filter, practitionerId);
    // The false asks for descending order, which puts the newest admission first.
    filter.setSort(false, "admissionDate");
    return filter;
}

BaseFilter appointmentRequestsFilter(const std::string& dateRange) {
    BaseFilter filter;
    filter.setFilterAnd("status", "EQ", Json("PENDING"));
    filter.setFilterAnd("dateTime", "BET", Json(dateRange));
    return filter;
}

// Unlike the other practitioner filters, this one takes a plain id and always writes the term, so
// the caller must settle the case of a missing practitioner first.
BaseFilter myOrdersFilter(const std::string& dateRange, const std::string& practitionerId) {
    BaseFilter filter;
    filter.setFilterAnd("creatorUserId", "EQ", Json(practitionerId));
    filter.setSort(false, "dateCreated");
    filter.setFilterAnd("dateCreated", "BET", Json(dateRange));
    return filter;
}

BaseFilter episodesFilter(const std::optional<std::string>& practitionerId) {
    BaseFilter filter;
    HIS_LOCAL::addPractitioner(filter, practitionerId);
    filter.setSort(false, "dateCreated");
    return filter;
}

// A missing patient gives an empty name and a missing id an empty "visitId"; the address is built
// either way.
WorkListTabAddress nursingTabOf(const Admission& admission) {
    const std::string name = admission.patient ? admission.patient->fullName() : std::string();
    return {translate("Nurse_ipd_tab").arg(QString::fromStdString(name)).toStdString(),
            withQuery(HIS_LOCAL::kNursingPath, {{"visitId", admission.id.value_or("")}, {"type", "ipd"}})};
}

WorkListTabAddress nursingOpdTabOf(const Appointment& appointment) {
    const std::string name = appointment.patient ? appointment.patient->fullName() : std::string();
    return {translate("Nurse_opd_tab").arg(QString::fromStdString(name)).toStdString(),
            withQuery(HIS_LOCAL::kNursingPath, {{"visitId", appointment.id.value_or("")}, {"type", "opd"}})};
}

// The title is the bare first name without a translated frame, so it is empty when the patient or
// the first name is missing.
WorkListTabAddress episodeTabOf(const Episode& episode) {
    const std::string name = episode.patient ? episode.patient->firstName.value_or("") : std::string();
    return {name, withQuery(HIS_LOCAL::kEpisodePath, {{"id", episode.id.value_or("")}})};
}

const ColorTable& myOrdersStatusColors() {
    static FrozenTable<ColorTable> table;
    return table.get([] {
        std::vector<ColorTable::Row> rows;
        for (const ColorTable* part : {&appointmentStatusColor(), &labOrderStatusColor(), &radiologyStudyStatusColor(),
                                       &queueEntryColorMap()})
            for (const auto& [code, color] : part->rows()) {
                // A repeated code keeps the place of its first row and takes the latest colour: A
                // red, B blue, then A green gives A green, B blue. The init-capture is needed
                // because C++17 lambdas cannot capture a structured binding directly.
                auto same = std::find_if(rows.begin(), rows.end(),
                                         [&code = code](const ColorTable::Row& r) { return r.first == code; });
                if (same != rows.end()) same->second = color;
                else rows.emplace_back(code, color);
            }
        return ColorTable(std::move(rows));
    });
}

// Rows are carried over one for one in their order; codes that differ only in case are not merged
// here.
ColorTable lowerCaseCodes(const ColorTable& table) {
    std::vector<ColorTable::Row> rows;
    rows.reserve(table.size());
    for (const auto& [code, color] : table.rows()) rows.emplace_back(QString::fromStdString(code).toLower().toStdString(), color);
    return ColorTable(std::move(rows));
}

// ---- Own orders.

std::vector<DropdownItem> MyOrdersTabState::kindItems() {
    return {DropdownItem(translate("Radiology"), QString::fromLatin1(kRadiology)),
            DropdownItem(translate("Lab"), QString::fromLatin1(kLab)),
            DropdownItem(translate("Care_plan"), QString::fromLatin1(kCarePlan))};
}

TablePageSource MyOrdersTabState::fetchOf(const QString& kind) {
    if (kind == QLatin1String(kRadiology))
        return pageSource([](BaseFilter f) { return RadiologyRepoImpl::instance().searchRadiologyOrder(f); });
    if (kind == QLatin1String(kCarePlan))
        return pageSource([](BaseFilter f) { return NursingRepoImpl::instance().searchNursingCarePlan(f); });
    // Every kind other than radiology and care plan, an unknown one included, ends at the
    // laboratory search.
    return pageSource([](BaseFilter f) { return LabRepoImpl::instance().searchLabMainOrder(f); });
}

// Choosing the current kind again still raises the key and emits.
void MyOrdersTabState::onChanged(const std::optional<QString>& value) {
    if (!value) return;
    orderKind_ = *value;
    ++tableKey_;
    emit changed();
}

// ---- Appointment requests.

void AppointmentRequestsHolder::raise() {
    ++tableKey_;
    emit changed();
}

// The appointment is taken by value so that the coroutine's frame owns it while suspended; the
// frame does not keep the holder alive, hence the QPointer.
QCoro::Task<void> AppointmentRequestsHolder::makeAppointment(Appointment appointment) {
    QPointer<AppointmentRequestsHolder> self(this);
    const Json arguments = HIS_LOCAL::drawerArguments(appointment);
    const std::optional<bool> confirmed = co_await openDialog(appointment_dialogs::kConfirmRequest, arguments);
    // No result and a result of false both leave the key alone. The holder is tested first, since
    // raise() uses its members.
    if (!self || !confirmed || !*confirmed) co_return;
    raise();
}

QCoro::Task<void> AppointmentRequestsHolder::cancelAppointment(Appointment appointment, QString reason) {
    if (reason.isEmpty()) co_return;
    QPointer<AppointmentRequestsHolder> self(this);
    const CreateBodyCancelAppointment body(appointment.id, reason.toStdString());
    const auto reply = co_await AppointmentRepoImpl::instance().cancelAppointment(body);
    // With the holder gone, neither the key nor a failure message follows, though the request has
    // already been sent.
    if (!self) co_return;
    if (reply.isSuccess) {
        raise();
        co_return;
    }
    const QString message = HIS_LOCAL::cancelFailure(reply.meta());
    // No member is used after this await, so the holder needs no second check.
    co_await Ports::popup().error(message);
}

} // namespace his

#include "moc_work_list_tabs.cpp"
