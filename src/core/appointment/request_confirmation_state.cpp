/*
 * Keeps a doctor's edits beside the appointment request itself, which stays as it was passed in
 * and is the baseline for comparisons. The change handlers here update the edited copies and emit
 * changed(); getChangedFields() and hasSavedChanges() compare those copies with the baseline.
 * confirm() runs the whole sequence: list the differences, wait for agreement, save through
 * updateAppointment() if needed, then book. Since it suspends between these steps, it checks after
 * each wait that the object or its ticket still holds before it touches a member.
 */
#include "core/appointment/request_confirmation_state.h"

#include <QPointer>

#include "core/appointment/appointment_repo.h"
#include "core/appointment/appointment_statuses.h"
#include "core/appointment/choice_values.h"
#include "core/base/date_extensions.h"
#include "core/base/notifier.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Empty text counts as missing too, so notes that were cleared read "old -> —".
QString shown(const std::optional<std::string>& value) {
    if (!value || value->empty()) return QStringLiteral("—");
    return QString::fromStdString(*value);
}

std::optional<std::string> fullName(const std::optional<Practitioner>& p) {
    if (!p) return std::nullopt;
    return p->fullName();
}

template <class R> std::optional<std::string> nameOf(const std::optional<R>& record) {
    return record ? record->name : std::nullopt;
}

std::optional<std::string> startOf(const std::optional<AppointmentSlot>& slot) {
    if (!slot || !slot->startDateTime) return std::nullopt;
    return DateTimeFormatting::formatPattern(*slot->startDateTime, "yyyy-MM-dd HH:mm");
}

template <class R> std::optional<std::string> idOf(const std::optional<R>& record) {
    return record ? record->id : std::nullopt;
}

// The request's id of a record it names: its own key, else the nested record's id (the request's
// map, as the work list hands it on, carries no "appointmentSlotId").
template <class R>
std::optional<std::string> requestId(const std::optional<std::string>& key, const std::optional<R>& record) {
    return key ? key : idOf(record);
}

QString line(const char* labelKey, const std::optional<std::string>& before, const std::optional<std::string>& after) {
    return translate(labelKey) + QStringLiteral(": ") + shown(before) + QStringLiteral(" -> ") + shown(after);
}

} // namespace HIS_LOCAL
} // namespace

// The view is held by reference and must outlive its use here. The edited fields start as copies
// of the request's nested records, so a fresh state shows no changes as long as the request's own
// keys agree with those records.
RequestConfirmationState::RequestConfirmationState(Appointment request, RequestConfirmationView& view, QObject* parent)
    : QObject(parent), request_(std::move(request)), view_(view) {
    notes_ = initialNotes();
    service_ = request_.service;
    specialityId_ = HIS_LOCAL::requestId(request_.specialityId, request_.speciality);
    specialty_ = request_.speciality;
    practitioner_ = request_.practitioner;
    slot_ = request_.appointmentSlot;
}

// Also the baseline for the notes: a missing note is empty text, so leaving the field empty is not
// a change.
QString RequestConfirmationState::initialNotes() const {
    if (request_.lastNote && request_.lastNote->note) return QString::fromStdString(*request_.lastNote->note);
    return {};
}

bool RequestConfirmationState::confirmable() const {
    return fromWire<AppointmentStatus>(request_.status.value_or(std::string())) == AppointmentStatus::Pending;
}

// Text that yields no specialty leaves the state alone and emits nothing. The id is copied out
// before the record is moved from.
void RequestConfirmationState::onChangeSpecialty(const QString& value) {
    auto specialty = recordOfChoice<Specialty>(value);
    if (!specialty) return;
    specialityId_ = specialty->id;
    specialty_ = std::move(specialty);
    emit changed();
}

void RequestConfirmationState::onChangePractitioner(const QString& value) {
    auto practitioner = recordOfChoice<Practitioner>(value);
    if (!practitioner) return;
    practitioner_ = std::move(practitioner);
    // A service the new doctor does not offer cannot be booked with him.
    if (service_) {
        bool offered = false;
        // Services are matched by id. One without an id never matches, so a chosen service that
        // has none is dropped on a change of doctor.
        for (const Service& s : practitioner_->services) offered = offered || (s.id && s.id == service_->id);
        if (!offered) {
            service_.reset();
            emd_ = false;
        }
    }
    emit changed();
}

// The old service is cleared before the lookup, so an unknown id, or no practitioner to search in,
// ends with no service and emd_ false.
void RequestConfirmationState::onChangeService(const std::optional<QString>& value) {
    service_.reset();
    emd_ = false;
    if (value && !value->isEmpty() && practitioner_) {
        for (const Service& s : practitioner_->services)
            if (s.id && QString::fromStdString(*s.id) == *value) service_ = s;
        // An unset emd flag on the service counts as false here, just as in showEmdCheckBox().
        emd_ = service_ && service_->emd == std::optional<bool>(true);
    }
    emit changed();
}

void RequestConfirmationState::onSelectedSlot(const AppointmentSlot& slot) {
    slot_ = slot;
    emit changed();
}

void RequestConfirmationState::setEmd(bool emd) {
    emd_ = emd;
    emit changed();
}

void RequestConfirmationState::setInsured(bool insured) {
    insured_ = insured;
    emit changed();
}

bool RequestConfirmationState::showEmdCheckBox() const {
    const bool registered = request_.patient && request_.patient->nationalityId;
    return registered && service_ && service_->emd == std::optional<bool>(true) && insured_;
}

// Ids decide whether a line appears and names are only shown, so the same id under another name
// gives no line. With practitioner "p1" in the request and "p2" chosen, the doctor line shows both
// full names; a service that was cleared ends in "—".
QStringList RequestConfirmationState::getChangedFields() const {
    QStringList lines;
    if (HIS_LOCAL::requestId(request_.practitionerId, request_.practitioner) != HIS_LOCAL::idOf(practitioner_))
        lines << HIS_LOCAL::line("Doctor", HIS_LOCAL::fullName(request_.practitioner), HIS_LOCAL::fullName(practitioner_));
    if (HIS_LOCAL::requestId(request_.specialityId, request_.speciality) != specialityId_)
        lines << HIS_LOCAL::line("Specialty", HIS_LOCAL::nameOf(request_.speciality), HIS_LOCAL::nameOf(specialty_));
    if (HIS_LOCAL::requestId(request_.serviceId, request_.service) != HIS_LOCAL::idOf(service_))
        lines << HIS_LOCAL::line("Service", HIS_LOCAL::nameOf(request_.service), HIS_LOCAL::nameOf(service_));
    if (HIS_LOCAL::requestId(request_.appointmentSlotId, request_.appointmentSlot) != HIS_LOCAL::idOf(slot_))
        lines << HIS_LOCAL::line("Datetime", HIS_LOCAL::startOf(request_.appointmentSlot), HIS_LOCAL::startOf(slot_));
    if (notes_ != initialNotes())
        lines << HIS_LOCAL::line("Notes", initialNotes().toStdString(), notes_.toStdString());
    return lines;
}

// Repeats the tests of getChangedFields() without the specialty, so a change to one belongs in the
// other too. If only the specialty differs, the doctor is still asked to agree, but confirm() goes
// straight to booking.
bool RequestConfirmationState::hasSavedChanges() const {
    return HIS_LOCAL::requestId(request_.practitionerId, request_.practitioner) != HIS_LOCAL::idOf(practitioner_) || HIS_LOCAL::requestId(request_.serviceId, request_.service) != HIS_LOCAL::idOf(service_) ||
           HIS_LOCAL::requestId(request_.appointmentSlotId, request_.appointmentSlot) != HIS_LOCAL::idOf(slot_) || notes_ != initialNotes();
}

// Carries the current value of all four items, changed or not; a cleared service leaves serviceId
// unset.
UpdateBodyAppointment RequestConfirmationState::updateBody() const {
    UpdateBodyAppointment out;
    out.appointmentSlotId = HIS_LOCAL::idOf(slot_);
    out.description = notes_.toStdString();
    out.serviceId = HIS_LOCAL::idOf(service_);
    out.practitionerId = HIS_LOCAL::idOf(practitioner_);
    return out;
}

QCoro::Task<bool> RequestConfirmationState::updateAppointment() {
    // Body and id are taken into locals before the wait, so later edits do not alter what is sent.
    const UpdateBodyAppointment body = updateBody();
    const std::string id = request_.id.value_or(std::string());
    const LoadSlot::Ticket ticket = confirmation_.begin();
    const auto reply = co_await AppointmentRepoImpl::instance().updateAppointment(id, body);
    // False covers both a ticket that no longer holds, which stays silent, and a refused update,
    // which is notified below.
    if (!ticket) co_return false;
    if (reply.isSuccess) {
        Notifier::success(translate("Appointment_updated"));
    } else {
        Notifier::error(translate("Failed_to_update_appointment"));
    }
    co_return reply.isSuccess;
}

QCoro::Task<void> RequestConfirmationState::confirm() {
    if (busy_ || !confirmable()) co_return;
    // The guard is taken before the first wait, because the drawer's state can be destroyed while
    // the popup or the update is pending.
    QPointer<RequestConfirmationState> self(this);
    const QStringList lines = getChangedFields();
    if (!lines.isEmpty()) {
        const bool agreed = co_await view_.confirmChanges(lines);
        if (!self || !agreed) co_return;
    }
    // Set only after the doctor agreed, so a refusal has nothing to restore. From here each path
    // that still has a live object must clear it again, or confirm() would return at once from
    // then on.
    busy_ = true;
    emit changed();
    // Saving comes before booking, and a failed save stops here, so the request is not booked
    // without the agreed changes.
    if (hasSavedChanges()) {
        const bool updated = co_await updateAppointment();
        if (!self) co_return;
        if (!updated) {
            busy_ = false;
            emit changed();
            co_return;
        }
    }
    const std::string id = request_.id.value_or(std::string());
    const LoadSlot::Ticket ticket = confirmation_.begin();
    const auto reply = co_await AppointmentRepoImpl::instance().book(id);
    // The ticket takes the place of the self check here: nothing below may touch a member unless
    // it holds.
    if (!ticket) co_return;
    busy_ = false;
    emit changed();
    if (!reply.isSuccess) {
        const bool hasMessage = reply.message && !reply.message->empty();
        Notifier::error(hasMessage ? QString::fromStdString(*reply.message) : translate("Failed_to_confirm_appointment"));
        co_return;
    }
    // The drawer closes on this call, so nothing after it uses a member.
    view_.confirmed();
    Notifier::success(translate("Appointment_confirmed"));
}

} // namespace his

#include "moc_request_confirmation_state.cpp"
