/*
 * Loads one inpatient stay with its insurance claim, visits and main diagnosis, and sends the
 * changes made to it. getAdmission() is the root: it cancels the dependent reads, fetches the
 * stay, waits for the claim, then starts the visit and diagnosis reads without waiting; the visit
 * read goes on to the child visits. Tickets from one slot per read keep replies of an earlier load
 * out of the state. Bed transfer, discharge extension and discharge cancellation share
 * sendAndReload(), which loads the stay again after a success. A second, separate class files the
 * request for a change of doctor.
 */
#include "core/inpatient/ipd_patient_details_provider.h"

#include <utility>

#include <QPointer>

#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/notifier.h"
#include "core/directory/practitioner_bodies.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/ipd_repo.h"
#include "core/net/endpoint.h"
#include "core/net/guarded_reply.h"
#include "core/net/reply_message.h"
#include "core/orders/emd_repo.h"
#include "core/orders/orders_endpoints.h"
#include "core/orders/solr_response.h"
#include "core/reception/visit_repo.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

// The signed-in user's practitioner id; empty without one.
std::string loggedPractitionerId() {
    // The preferences are asked for only once they are registered; before that, the user counts as
    // not signed in.
    if (!Injector::instance().hasSharedPref()) return {};
    const std::optional<Json> user = sharedPref().getLoggedInUser();
    if (!user || !user->is_object()) return {};
    const auto id = user->find("practitionerId");
    // An id stored as anything but a string is treated as missing.
    return id != user->end() && id->is_string() ? id->get<std::string>() : std::string();
}

} // namespace HIS_LOCAL
} // namespace

IPDPatientDetailsProvider::IPDPatientDetailsProvider(std::string admissionId, QObject* parent)
    : QObject(parent), admissionId_(std::move(admissionId)) {}

// The id becomes part of a request path, where "/", "?" or "#" would change which address is
// asked: "12" passes, "12/bed" and an empty id do not.
bool IPDPatientDetailsProvider::isUsableId(const std::string& id) {
    return !id.empty() && id.find_first_of("/?#") == std::string::npos;
}

QCoro::Task<void> IPDPatientDetailsProvider::getAdmission() {
    const LoadSlot::Ticket ticket = admissionSlot_.begin();
    // What the reads of an earlier load still bring belongs to the stay shown before.
    claimSlot_.cancel();
    visitSlot_.cancel();
    childSlot_.cancel();
    icdSlot_.cancel();
    // The old stay is dropped and announced before the request, so listeners do not go on showing
    // it while the new one loads.
    admission_.reset();
    visitsRead_ = false;
    loadError_.clear();
    emit changed();
    if (!isUsableId(admissionId_)) {
        loadError_ = translate("Admission_not_found");
        emit changed();
        co_return;
    }
    const auto reply = co_await guardedReply(IpdRepoImpl::instance().getAdmission(admissionId_));
    // Tested before any member is written: a reply overtaken by another load must not replace the
    // newer state.
    if (!ticket) co_return;
    if (!reply.isSuccess || !reply.result) {
        loadError_ = replyMessageOr(reply, translate("Admission_not_found"));
        emit changed();
        co_return;
    }
    admission_ = reply.result;
    emdDiagnosis_.reset();
    visits_.clear();
    selectedVisitId_.reset();
    // Without a visit id getVisits() returns at once and never sets the flag, so the visits count
    // as read already here.
    visitsRead_ = !admission_->visitId || admission_->visitId->empty();
    ++loadCount_;
    co_await getEmdDiagnosis();
    // The wait for the claim gave another load time to start; the reads below must then not be
    // started for this one.
    if (!ticket) co_return;
    (void)getVisits();
    (void)getIcd10();
    emit changed();
}

// Does nothing for a stay without a visit id, because the claim is looked up by visit.
QCoro::Task<void> IPDPatientDetailsProvider::getEmdDiagnosis() {
    if (!admission_ || !admission_->visitId || admission_->visitId->empty()) co_return;
    const LoadSlot::Ticket ticket = claimSlot_.begin();
    const auto reply = co_await guardedReply(EmdRepoImpl::instance().getEmdDiagnosis(*admission_->visitId));
    if (!ticket || !reply.isSuccess) co_return;
    // A failed read keeps the present claim, but a successful one without a result clears it.
    emdDiagnosis_ = reply.result;
    emit changed();
}

// Rebuilds the list with the stay's own visit first and selects it; the child visits are appended
// after it.
QCoro::Task<void> IPDPatientDetailsProvider::getVisits() {
    if (!admission_ || !admission_->visitId || admission_->visitId->empty()) co_return;
    const LoadSlot::Ticket ticket = visitSlot_.begin();
    visits_.clear();
    const auto reply = co_await guardedReply(VisitRepoImpl::instance().getVisit(*admission_->visitId));
    if (!ticket) co_return;
    // Set for a failure too: it says that the read has ended, not that a visit was found.
    visitsRead_ = true;
    if (!reply.isSuccess || !reply.result) {
        emit changed();
        co_return;
    }
    selectedVisitId_ = reply.result->id;
    visits_.push_back(*reply.result);
    // The main visit is announced on its own, so it can be shown before the child visits arrive.
    emit changed();
    co_await getChildVisit();
}

// Appends to visits_ without clearing it, so it relies on getVisits() having just rebuilt the
// list; run twice in a row, it would add the same visits again.
QCoro::Task<void> IPDPatientDetailsProvider::getChildVisit() {
    if (!admission_ || !admission_->visitId) co_return;
    const LoadSlot::Ticket ticket = childSlot_.begin();
    BaseFilter filter;
    // Children are the visits whose "parentId" is the stay's visit id.
    filter.setFilterAnd("parentId", "EQ", Json(*admission_->visitId));
    filter.setSort(false, "visitDate");
    filter.setRange(100, 0);
    const auto reply = co_await guardedReply(VisitRepoImpl::instance().searchVisit(filter));
    if (!ticket || !reply.isSuccess) co_return;
    if (reply.result)
        for (const Visit& visit : reply.result->data) visits_.push_back(visit);
    emit changed();
}

// Looks up the record of the queue entry's main diagnosis code and stores it beside the code; a
// stay without a queue entry or code sends nothing.
QCoro::Task<void> IPDPatientDetailsProvider::getIcd10() {
    if (!admission_ || !admission_->admissionQueue) co_return;
    const std::string code = admission_->admissionQueue->primaryDiagnosisIcd10.value_or("");
    if (code.empty()) co_return;
    const LoadSlot::Ticket ticket = icdSlot_.begin();
    std::vector<std::string> ids;
    ids.push_back(code);
    const auto reply = co_await guardedReply(PmsApi::searchICD10ByIds(std::move(ids)));
    if (!ticket || !reply.isSuccess || !reply.result || reply.result->docs.empty()) co_return;
    // The stay is tested again because the wait lies between the first test and this write. The
    // first document is taken, as a single code was asked for.
    if (admission_ && admission_->admissionQueue) admission_->admissionQueue->primaryDiagnosis = reply.result->docs.front();
}

void IPDPatientDetailsProvider::onChangeVisit(std::optional<std::string> visitId) {
    // Choosing nothing, or the visit already selected, emits no signal.
    if (!visitId || visitId == selectedVisitId_) return;
    selectedVisitId_ = std::move(visitId);
    emit changed();
}

// Sends one change and, if the server took it, starts a fresh load of the stay without waiting for
// it. True therefore means that the change was accepted, not that the new stay is already here.
// After a failure the stay on screen is kept and the server's message shown.
template <class T>
QCoro::Task<bool> IPDPatientDetailsProvider::sendAndReload(QCoro::Task<ResponseHelper<T>> call, bool successPopup) {
    // Needed because the call can outlast this object, whose members are used right after the
    // wait.
    const QPointer<IPDPatientDetailsProvider> self(this);
    ++sending_;
    emit changed();
    const auto reply = co_await guardedReply(std::move(call));
    // A reply to a closed screen is dropped.
    if (!self) co_return false;
    // Lowered before the outcome is looked at, so a failure also ends the sending state.
    --sending_;
    emit changed();
    if (!reply.isSuccess) {
        (void)Ports::popup().error(replyMessageOr(reply, QString()));
        co_return false;
    }
    (void)getAdmission();
    // The flag only chooses how success is told: a popup, or a passing notification with the
    // translated text.
    if (successPopup) (void)Ports::popup().success(QStringLiteral("Successfully"));
    else Notifier::success(translate("Successfully"));
    co_return true;
}

QCoro::Task<bool> IPDPatientDetailsProvider::saveBed(std::string bedId) {
    // An empty bed or a change still under way is refused without a message, which keeps a second
    // click from sending twice.
    if (bedId.empty() || isSending()) co_return false;
    CreateBodyBedTransfer body(Clock::now());
    body.bedId = bedId;
    body.admissionId = admissionId_;
    co_return co_await sendAndReload(IpdRepoImpl::instance().bedTransfer(body), false);
}

QCoro::Task<bool> IPDPatientDetailsProvider::extendDischargeDate(DateTime date) {
    if (isSending()) co_return false;
    // The extension names who asked for it, so it is not sent when no practitioner id is stored
    // for the user.
    const std::string practitionerId = HIS_LOCAL::loggedPractitionerId();
    if (practitionerId.empty()) {
        (void)Ports::popup().error(QStringLiteral("Practitioner_not_found"));
        co_return false;
    }
    // Only the day counts: 14:30 becomes 00:00 of the same day.
    CreateBodyAdmission body(date.startOfDay());
    body.requestedBy = practitionerId;
    co_return co_await sendAndReload(IpdRepoImpl::instance().updateAdmission(admissionId_, body), true);
}

QCoro::Task<bool> IPDPatientDetailsProvider::cancelDischargeDialog(QString notes) {
    if (isSending()) co_return false;
    CreateBodyCancelDischarge body;
    body.admissionId = admissionId_;
    body.notes = notes.toStdString();
    // The practitioner comes from the loaded stay; while none is loaded the field is left as the
    // body has it.
    if (admission_) body.practitionerId = admission_->admittingPractitionerId;
    co_return co_await sendAndReload(IpdRepoImpl::instance().cancelDischarge(body), false);
}

// "ADMITTED" gives eight actions: the four changes, the three common ones and discharge.
// "DISCHARGED" gives four, ending in cancelDischarge; any other status, or none, gives the common
// three and discharge.
std::vector<StayAction> IPDPatientDetailsProvider::actionsFor(const std::optional<std::string>& status) {
    using A = StayAction;
    std::vector<StayAction> actions;
    const std::string s = status.value_or("");
    if (s == "ADMITTED") actions = {A::changeDoctor, A::transferWard, A::transferBed, A::extendDischargeDate};
    actions.insert(actions.end(), {A::history, A::sealHistory, A::surgery});
    actions.push_back(s == "DISCHARGED" ? A::cancelDischarge : A::discharge);
    return actions;
}

const char* IPDPatientDetailsProvider::labelKey(StayAction action) {
    switch (action) {
    case StayAction::changeDoctor: return "Change_doctor";
    case StayAction::transferWard: return "Transfer_ward";
    case StayAction::transferBed: return "Transfer_bed";
    case StayAction::extendDischargeDate: return "Extend_discharge_date";
    case StayAction::history: return "History";
    case StayAction::sealHistory: return "Битүүмжийн түүх";
    case StayAction::surgery: return "Surgery_a";
    case StayAction::discharge: return "Discharge";
    case StayAction::cancelDischarge: return "Discharge_cancellation";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new action lacks a label.
    return "";
}

// The visit's own date wins over its creation date; with neither, the label is empty.
QString IPDPatientDetailsProvider::visitLabel(const Visit& visit) {
    if (visit.visitDate) return QString::fromStdString(visit.visitDate->toDateString());
    if (visit.dateCreated) return QString::fromStdString(visit.dateCreated->toDateString());
    return {};
}

// Pairs of title key and text in display order. Without a loaded stay the list is empty; with one,
// each row is present and a missing part only leaves its text empty.
std::vector<std::pair<const char*, QString>> IPDPatientDetailsProvider::headerFacts() const {
    std::vector<std::pair<const char*, QString>> facts;
    if (!admission_) return facts;
    const Admission& a = *admission_;
    // The priority belongs to the request the stay came from, so a stay without a queue entry has
    // none to look up.
    const std::string priority = a.admissionQueue ? a.admissionQueue->priority.value_or("") : std::string();
    facts = {
        {"EMR_number", HIS_LOCAL::text(a.emrNo)},
        {"Attending_doctor", a.practitioner ? QString::fromStdString(a.practitioner->fullName()) : QString()},
        {"List_code", QString()},
        {"13A", QString()},
        {"Priority", priorityMap().label(priority).value_or(QString())},
        {"Date", QString::fromStdString(a.date())},
        {"Ward", a.ward ? HIS_LOCAL::text(a.ward->name) : QString()},
        {"Room_number", a.location ? HIS_LOCAL::text(a.location->name) : QString()},
        {"Bed", a.bed ? HIS_LOCAL::text(a.bed->code) : QString()},
        {"Day_of_stay", a.dayOfStay ? QString::number(*a.dayOfStay) : QString()},
        {"Emd_service_number", emdDiagnosis_ ? HIS_LOCAL::text(emdDiagnosis_->parentServiceNumber) : QString()},
    };
    return facts;
}

// Counts from the planned discharge when there is one, otherwise from tomorrow.
DateTime IPDPatientDetailsProvider::extensionStart() const {
    if (admission_ && admission_->dischargeDate) return *admission_->dischargeDate;
    return Clock::today().addDays(1);
}

// Built from the id given at construction, so it does not depend on the stay being loaded.
std::string IPDPatientDetailsProvider::admissionAuditPath() const {
    return endpoint("ipd/admission-audit/entity/audit/{}", {admissionId_});
}

// The seal's history is filed under the visit, not under the admission, so this path takes the
// loaded stay's visit id.
std::string IPDPatientDetailsProvider::sealAuditPath() const {
    return endpoint("emd/diagnosis-audit/entity/audit/{}", {admission_ ? admission_->visitId.value_or("") : std::string()});
}

// The doctor change.

IPDDoctorProvider::IPDDoctorProvider(Admission admission, QObject* parent)
    : QObject(parent), admission_(std::move(admission)) {}

void IPDDoctorProvider::setReason(QString text) {
    reason_ = std::move(text);
    emit changed();
}

void IPDDoctorProvider::setTransferDate(std::optional<DateTime> date) {
    // The time of day is cut off, and passing none clears the chosen date.
    transferDate_ = date ? std::optional<DateTime>(date->startOfDay()) : std::nullopt;
    emit changed();
}

// Sends the request with the reason and date held at that moment. A failure is told in a popup;
// success shows nothing here and is left to the caller through the returned true.
QCoro::Task<bool> IPDDoctorProvider::save() {
    const LoadSlot::Ticket ticket = save_.begin();
    CreateBodyTransferPractitionerRequest body;
    body.admissionId = admission_.id.value_or("");
    body.transferDateTime = transferDate_;
    body.reason = reason_.toStdString();
    const auto reply = co_await guardedReply(IpdRepoImpl::instance().ipdTransferPractitionerRequest(body));
    // A reply whose ticket no longer holds counts as not saved and shows no message.
    if (!ticket) co_return false;
    if (!reply.isSuccess) {
        (void)Ports::popup().error(replyMessageOr(reply, QString()));
        co_return false;
    }
    co_return true;
}

} // namespace his

#include "moc_ipd_patient_details_provider.cpp"
