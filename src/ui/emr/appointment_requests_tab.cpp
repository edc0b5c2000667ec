/*
 * Lists appointment requests for a range of days and gives each row a confirm and a cancel action.
 * The base class decides when the table is built and calls metaFor for its description; the rows
 * come page by page from the appointment repository. Both actions end in the holder, whose changed
 * signal makes the base class build the table again.
 */
#include "ui/emr/appointment_requests_tab.h"

#include <QPointer>

#include "core/appointment/appointment.h"
#include "core/appointment/appointment_repo.h"
#include "ui/common/popup_factory.h"

namespace his {
namespace {
namespace HIS_LOCAL {

namespace C = WorkListColumns;
using A = Appointment;

// The numbers are given by hand and are not consecutive; numbered passes them on unchanged along
// with the order of the list, so moving an entry does not alter its number.
TableColumns columns() {
    return C::numbered({
        {0, C::rowNumber()},
        {1, recordColumn<A>("dateOrPriority", "Date", &A::dateOrPriority)},
        {2, C::sized(recordColumn<A>("patient/fullName", "Patient", [](const A& a) { return nested(a.patient, &Patient::fullName); }), 200)},
        {6, recordColumn<A>("externalHospitalId", "From", &A::externalHospitalId)},
        {3, recordColumn<A>("location/name", "To", [](const A& a) { return nested(a.location, &Location::name); })},
        {8, recordColumn<A>("lastNote/note", "Request_note", [](const A& a) { return nested(a.lastNote, &AppointmentNote::note); })},
        {15, recordColumn<A>("pracNameSm", "Practitioner", &A::pracNameSm)},
        {5, C::status(recordColumn<A>("status", "Status", &A::status))},
    });
}

// The reason, then the cancel; nothing when the dialog closes without one.
QCoro::Task<void> askAndCancel(QPointer<AppointmentRequestsTab> tab, Appointment appointment) {
    // The coroutine has its own copy of the appointment and a guarded pointer to the tab, because
    // both the row and the tab may be gone by the time the user answers.
    const std::optional<QString> reason =
        co_await PopupFactory::showCreateNotes(tab, nullptr, std::nullopt, std::nullopt, QStringLiteral("Cancel_reason"));
    // The tab is checked first, since its holder is needed next. An empty reason counts as no
    // reason, and the appointment is left as it is.
    if (!tab || !reason || reason->isEmpty()) co_return;
    co_await tab->holder().cancelAppointment(std::move(appointment), *reason);
}

} // namespace HIS_LOCAL
} // namespace

// The base gets a callback into this object before holder_ exists. That works because the base
// constructor just stores it and the first build waits until the tab is shown.
AppointmentRequestsTab::AppointmentRequestsTab(std::string dateRange, QWidget* parent)
    : DayRangeTableTab(std::move(dateRange), [this](const std::string& r) { return metaFor(r); }, parent), holder_(this) {
    setObjectName(QStringLiteral("appointmentRequestsTab"));
    setBuiltAfreshWhenShown(true);
    // A hidden tab is merely marked for rebuilding; a visible one is rebuilt at once.
    connect(&holder_, &AppointmentRequestsHolder::changed, this, &DayRangeTableTab::reload);
}

// Runs for each build of the table, so the filter carries the range valid at that moment.
std::shared_ptr<AppTableMeta> AppointmentRequestsTab::metaFor(const std::string& dateRange) {
    auto meta = WorkListColumns::tableMeta(EnumTableType::full, HIS_LOCAL::columns());
    meta->filter = std::make_shared<BaseFilter>(appointmentRequestsFilter(dateRange));
    meta->fetch = pageSource([](BaseFilter f) { return AppointmentRepoImpl::instance().searchAppointment(f); });
    meta->itemCount = 10;
    meta->showSearch = false;
    // The row actions are kept by the table's meta, so they check that the tab still exists before
    // calling it.
    QPointer<AppointmentRequestsTab> self(this);
    meta->rowActions = [self](const TableRow&) {
        return std::vector<AppTableCellActionMeta>{
            WorkListColumns::consultationAction("Confirm", onRow<Appointment>([self](const Appointment& a) {
                if (self) self->makeAppointment(a);
            })),
            WorkListColumns::consultationAction("Cancel", onRow<Appointment>([self](const Appointment& a) {
                if (self) self->cancelAppointment(a);
            })),
        };
    };
    return meta;
}

void AppointmentRequestsTab::makeAppointment(const Appointment& appointment) {
    // Not awaited: the holder guards its end.
    (void)holder_.makeAppointment(appointment);
}

// Not awaited: the pointer to this tab becomes a guarded one as it is passed, and the coroutine
// checks it after the question.
void AppointmentRequestsTab::cancelAppointment(const Appointment& appointment) {
    (void)HIS_LOCAL::askAndCancel(this, appointment);
}

} // namespace his

#include "moc_appointment_requests_tab.cpp"
