/*
 * Holds and loads what four cards of a booking show, each in a QObject that tells its view through
 * changed(). A setter compares new input with what it stored, keeps it, and starts a coroutine
 * without waiting for it. That coroutine takes a LoadSlot ticket before its request and tests it
 * afterwards, so a reply whose ticket has lapsed writes nothing. The two dialog coroutines of the
 * tile watch the state through a QPointer instead, and a saved patient reaches the caller only
 * after a timer.
 */
#include "core/lookup/booking_patient_cards.h"

#include <chrono>
#include <utility>

#include <QPointer>

#include "core/app/dialogs/patient_dialogs.h"
#include "core/app/dialogs/templates_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/appointment/booking_texts.h"
#include "core/base/delay_timer.h"
#include "core/emr/encounter_repo.h"
#include "core/lookup/patient_card_holder.h"
#include "core/lookup/visit_lookups.h"
#include "core/net/reply_message.h"
#include "core/orders/emd_records.h"
#include "core/orders/emd_repo.h"
#include "core/patient/patient_repo.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// An absent text and an empty one both count as missing. Ids are tested with this before they are
// dereferenced and sent.
bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

Json profileArguments(const std::string& patientId) {
    Json args = Json::object();
    args["id"] = patientId;
    args["startEditing"] = true;
    args["dismissible"] = true;
    return args;
}

// The mode is "create" even when red flags exist; the values loaded last travel along as
// initialValues. Unlike the profile, this dialog is not dismissible.
Json redFlagFormArguments(const std::string& patientId, const Json& values) {
    Json args = Json::object();
    args["mode"] = "create";
    args["isDialog"] = true;
    args["templateId"] = kRedFlagTemplateId;
    args["patientId"] = patientId;
    args["visitId"] = "";
    args["initialValues"] = values;
    args["dismissible"] = false;
    return args;
}

// Boolean true and any object, even an empty one, count as a save. No answer, false, null, a
// number or a string do not.
bool reportsSave(const std::optional<Json>& answer) {
    return answer && ((answer->is_boolean() && answer->get<bool>()) || answer->is_object());
}

// An answer that is no object, or that Patient::fromJson rejects with an exception, becomes none,
// so onTap just ends instead of failing.
std::optional<Patient> patientOf(const std::optional<Json>& answer) {
    if (!answer || !answer->is_object()) return std::nullopt;
    try {
        return Patient::fromJson(*answer);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Two absent slots are equal, an absent and a present one are not. The times are compared besides
// the id, so a slot moved from 09:00 to 10:00 under the same id is searched again.
bool sameSlot(const std::optional<AppointmentSlot>& a, const std::optional<AppointmentSlot>& b) {
    if (!a || !b) return !a && !b;
    return a->id == b->id && a->startDateTime == b->startDateTime && a->endDateTime == b->endDateTime;
}

QString errorText(const ResponseMeta& reply) { return replyMessageOr(reply, QStringLiteral("Error")); }

} // namespace HIS_LOCAL
} // namespace

// The patient tile.

BookingPatientTileState::BookingPatientTileState(std::function<void(const Patient&)> onChangePatient, QObject* parent)
    : QObject(parent), onChangePatient_(std::move(onChangePatient)), savedDelay_(new DelayTimer(this)) {
    savedDelay_->setSingleShot(true);
    savedDelay_->setInterval(std::chrono::milliseconds(kSavedPatientDelayMs));
    connect(savedDelay_, &DelayTimer::timeout, this, [this] {
        if (!savedPatient_) return;
        Patient saved = std::move(*savedPatient_);
        // A moved-from optional still holds a value, so it is emptied by hand, and before the
        // hand-over, which runs the caller's callback.
        savedPatient_.reset();
        takeSavedPatient(std::move(saved));
    });
}

BookingPatientTileState::~BookingPatientTileState() = default;

void BookingPatientTileState::setPatient(const Patient& patient) {
    // Without shown_, a first patient lacking an id would equal the empty loadedFor_ and pass for
    // one already loaded.
    const bool another = !shown_ || patient.id != loadedFor_;
    shown_ = true;
    localPatient_ = patient;
    if (another) {
        // Another patient's red flags are never shown under this one.
        loadedFor_ = patient.id;
        redFlags_.clear();
        redFlagValues_ = Json::object();
    }
    // Emitted ahead of the load, so the view has the new patient while the red flags are still on
    // their way. The same id with edited data also gets here, but asks for nothing.
    emit changed();
    if (another) (void)getPatientRedFlags();
}

QCoro::Task<void> BookingPatientTileState::getPatientRedFlags() {
    // The ticket is taken before the id is tested, so a patient without an id also takes the slot
    // over from a load still waiting for the patient before.
    const LoadSlot::Ticket ticket = flags_.begin();
    if (!HIS_LOCAL::hasText(localPatient_.id)) co_return;
    const std::string patientId = *localPatient_.id;
    EncounterRepoImpl::RedFlags flags = co_await EncounterRepoImpl::instance().getPatientRedFlags(patientId);
    if (!ticket) co_return;
    redFlags_ = std::move(flags.first);
    redFlagValues_ = std::move(flags.second);
    emit changed();
}

QCoro::Task<void> BookingPatientTileState::onTap() {
    if (!isQuickPatient() || !HIS_LOCAL::hasText(localPatient_.id)) co_return;
    // The card can be destroyed while the dialog is open. The QPointer then turns null, and no
    // member may be touched after the wait.
    QPointer<BookingPatientTileState> self(this);
    const Json args = HIS_LOCAL::profileArguments(*localPatient_.id);
    const std::optional<Json> answer = co_await openDialog(patient_dialogs::kProfile, args);
    if (!self) co_return;
    std::optional<Patient> saved = HIS_LOCAL::patientOf(answer);
    if (!saved) co_return;
    savedPatient_ = std::move(saved);
    savedDelay_->start();
}

// Stores the patient first, so the callback receives the tile's own copy. loadedFor_ stays as it
// is: if the callback leads to setPatient with that same id, the red flags are not loaded again.
void BookingPatientTileState::takeSavedPatient(Patient patient) {
    localPatient_ = std::move(patient);
    emit changed();
    if (onChangePatient_) onChangePatient_(localPatient_);
}

QCoro::Task<void> BookingPatientTileState::showTemplateDialog() {
    if (!HIS_LOCAL::hasText(localPatient_.id)) co_return;
    QPointer<BookingPatientTileState> self(this);
    const std::string patientId = *localPatient_.id;
    const Json args = HIS_LOCAL::redFlagFormArguments(patientId, redFlagValues_);
    const std::optional<Json> answer = co_await openDialog(templates_dialogs::kFormTemplate, args);
    if (!self || !HIS_LOCAL::reportsSave(answer)) co_return;
    // The tile may have been given another patient while the form was open. setPatient has then
    // started that patient's load itself, and this save concerns red flags no longer on show.
    if (localPatient_.id != patientId) co_return;
    co_await getPatientRedFlags();
}

// The duplicate warning.

DuplicatedAppointmentState::DuplicatedAppointmentState(QObject* parent) : QObject(parent) {}

// The first call passes even with both inputs absent, thanks to shown_, so changed() is emitted at
// least once.
void DuplicatedAppointmentState::setInput(std::optional<std::string> patientId, std::optional<AppointmentSlot> slot) {
    if (shown_ && patientId == patientId_ && HIS_LOCAL::sameSlot(slot, slot_)) return;
    shown_ = true;
    patientId_ = std::move(patientId);
    slot_ = std::move(slot);
    if (!HIS_LOCAL::hasText(patientId_) || !slot_) {
        // A search still running for the former input must not bring its duplicate back after the
        // reset below.
        search_.cancel();
        duplicate_.reset();
        emit changed();
        return;
    }
    (void)load(*patientId_, *slot_);
}

// Both arguments are taken by value: the caller passes the contents of patientId_ and slot_, which
// a later setInput may replace while this coroutine waits.
QCoro::Task<void> DuplicatedAppointmentState::load(std::string patientId, AppointmentSlot slot) {
    const LoadSlot::Ticket ticket = search_.begin();
    std::optional<Appointment> found = co_await Helper::getDuplicatedAppointment(std::move(patientId), std::move(slot));
    if (!ticket) co_return;
    duplicate_ = std::move(found);
    emit changed();
}

// A missing service or practitioner leaves its place empty and the separators stay: with neither,
// the text is the translated title followed by ": , ".
QString DuplicatedAppointmentState::warningText() const {
    if (!duplicate_) return {};
    const std::string service = duplicate_->service ? duplicate_->service->name.value_or(std::string()) : std::string();
    const std::string practitioner = duplicate_->practitioner ? duplicate_->practitioner->fullName() : std::string();
    return translate("Duplicated_appointment_found") + QStringLiteral(": ") + QString::fromStdString(service) +
           QStringLiteral(", ") + QString::fromStdString(practitioner);
}

// The care-service card.

EmdInfoState::EmdInfoState(QObject* parent) : QObject(parent) {}

bool EmdInfoState::shown() const { return patient_ && HIS_LOCAL::hasText(patient_->nationalityId); }

void EmdInfoState::setPatient(std::optional<Patient> patient) {
    const std::optional<std::string> nationalityId = patient ? patient->nationalityId : std::nullopt;
    // A changed patient record with the same national id is stored and announced but not asked
    // about again. Without a national id nothing is loaded, and shown() turns false.
    const bool another = !loaded_ || nationalityId != nationalityId_;
    loaded_ = true;
    patient_ = std::move(patient);
    nationalityId_ = nationalityId;
    emit changed();
    if (another && HIS_LOCAL::hasText(nationalityId)) (void)load(*nationalityId);
}

// The first row with the open status decides; later ones are not read. The flag is true when
// nothing is open, so missing details, an empty list and closed rows all give true with the fixed
// text. For hospital "A" and service number "12" the result is false with "A", kAtHospital, the
// status in lower case, kSealNumber and "12" joined.
std::pair<bool, QString> EmdInfoState::careServiceOf(const std::optional<EmdPatientDetails>& details) {
    if (details && details->details)
        for (const EmdPatientDetail& row : *details->details) {
            // The comparison is exact, case included, and a row without a status never matches.
            // Lower case is applied only to the text shown.
            if (row.status != std::optional<std::string>(booking_texts::kOpenCareStatus)) continue;
            const QString status = QString::fromStdString(row.status.value_or(std::string())).toLower();
            return {false, QString::fromStdString(row.hospitalName.value_or(std::string())) +
                               QString::fromUtf8(booking_texts::kAtHospital) + status +
                               QString::fromUtf8(booking_texts::kSealNumber) +
                               QString::fromStdString(row.serviceNumber.value_or(std::string()))};
        }
    return {true, QString::fromUtf8(booking_texts::kNoOpenCare)};
}

QCoro::Task<void> EmdInfoState::load(std::string nationalityId) {
    const LoadSlot::Ticket ticket = details_.begin();
    loading_ = true;
    emit changed();
    const ResponseHelper<EmdPatientDetails> reply = co_await EmdRepoImpl::instance().getEmdPatientDetails(nationalityId);
    // A lapsed load leaves loading_ set, because the load that took over the slot is the one to
    // clear it.
    if (!ticket) co_return;
    if (reply.isSuccess) {
        auto [none, text] = careServiceOf(reply.result);
        noOpenService_ = none;
        info_ = std::move(text);
    } else {
        // A failure goes to the popup only; info_ and noOpenService_ are not written.
        const QString message = HIS_LOCAL::errorText(reply);
        (void)Ports::popup().error(message);
    }
    loading_ = false;
    emit changed();
}

// The coverage card.

InsuranceInfoState::InsuranceInfoState(std::function<void(bool)> onResult, QObject* parent)
    : QObject(parent), onResult_(std::move(onResult)) {}

void InsuranceInfoState::setNationalityId(std::optional<std::string> nationalityId) {
    if (shown_ && nationalityId == nationalityId_) return;
    shown_ = true;
    nationalityId_ = std::move(nationalityId);
    if (!HIS_LOCAL::hasText(nationalityId_)) {
        // Stops a running check from setting hasInsurance_ after the id is gone. onResult_ is not
        // called on this path.
        check_.cancel();
        hasInsurance_ = false;
        emit changed();
        return;
    }
    (void)load(*nationalityId_);
}

QCoro::Task<void> InsuranceInfoState::load(std::string nationalityId) {
    const LoadSlot::Ticket ticket = check_.begin();
    const ResponseHelper<bool> reply = co_await PatientRepoImpl::instance().checkPatientEMD(nationalityId);
    if (!ticket) co_return;
    if (reply.isSuccess) {
        // The body is the text "true" or "false"; anything else is not insured.
        hasInsurance_ = reply.body == std::optional<std::string>("true");
    } else {
        const QString message = HIS_LOCAL::errorText(reply);
        (void)Ports::popup().error(message);
    }
    // The callback runs ahead of changed(), after a failed check as well as after a successful
    // one.
    if (onResult_) onResult_(hasInsurance_);
    emit changed();
}

} // namespace his

#include "moc_booking_patient_cards.cpp"
