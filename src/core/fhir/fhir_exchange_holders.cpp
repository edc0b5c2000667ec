/*
 * Holds the state behind two dialogs and emits changed() when what they show alters. The hospital
 * holder loads a list, asks each usable address for the patient and keeps the ids found, and
 * confirm() uses those to decide whether createBatch() has to run. The batch holder has one query,
 * fetch(), shared by the poll and by getBatches(), which fills the list and the lookups by
 * patient. Calls to the server are covered by a LoadSlot ticket that is tested after the await and
 * before members are touched, so a late reply cannot overwrite newer state or reach a holder that
 * is gone.
 */
#include "core/fhir/fhir_exchange_holders.h"

#include <QUrl>

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/fhir/fhir_repo.h"
#include "core/net/plain_http.h"
#include "core/store/translator.h"
#include "core/templates/template_bodies.h"

namespace his {

// The host test is needed besides isValid(): a relative text such as "fhir/Patient" parses as a
// valid QUrl but names no host.
bool fhirLinkAskable(const std::optional<std::string>& fhirLink) {
    if (!fhirLink || fhirLink->empty()) return false;
    const QUrl url(QString::fromStdString(*fhirLink));
    return url.isValid() && !url.host().isEmpty() && secureOrLoopback(url);
}

namespace {
namespace HIS_LOCAL {

bool isTwoHundred(int status) { return status >= 200 && status < 300; }

} // namespace HIS_LOCAL
} // namespace

FhirChooseHospitalProvider::FhirChooseHospitalProvider(std::string nationalityId, QObject* parent)
    : QObject(parent), nationalityId_(std::move(nationalityId)) {}

// The pointer leads into hospitals_, so it holds only until the list is replaced. It is also null
// when the chosen id is not in the current list.
const FhirHospital* FhirChooseHospitalProvider::chosenHospital() const {
    if (!chosenHospitalId_) return nullptr;
    for (const auto& hospital : hospitals_)
        if (hospital.id == chosenHospitalId_) return &hospital;
    return nullptr;
}

QCoro::Task<void> FhirChooseHospitalProvider::getHospitals() {
    const LoadSlot::Ticket ticket = list_.begin();
    loading_ = true;
    emit changed();
    std::vector<FhirHospital> hospitals = co_await FhirRepoImpl::instance().getHospitals();
    if (!ticket) co_return;
    if (hospitals.empty()) {
        loading_ = false;
        emit changed();
        co_return;
    }
    // The rows appear before the checks start, while loading_ stays true until checkPatients()
    // ends. The member takes a copy because the local list is moved on below.
    hospitals_ = hospitals;
    emit changed();
    co_await checkPatients(std::move(hospitals));
}

QCoro::Task<void> FhirChooseHospitalProvider::checkPatients(std::vector<FhirHospital> hospitals) {
    const LoadSlot::Ticket ticket = list_.begin();
    FhirRepoImpl& repo = FhirRepoImpl::instance();
    const std::string nationalityId = nationalityId_;
    for (const auto& hospital : hospitals) {
        // Without an id there is no key to file the answer under, so such a hospital is not asked
        // at all.
        if (!hospital.id || !fhirLinkAskable(hospital.fhirLink)) continue;
        const auto reply = co_await repo.getPatientByNationalityId(*hospital.fhirLink, nationalityId);
        if (!ticket) co_return;
        // confirm() reads a missing entry as "patient not found there", so nothing is stored when
        // the reply yields no id.
        if (auto found = fhirFirstResourceId(reply)) patientIdsByHospital_[*hospital.id] = std::move(*found);
    }
    loading_ = false;
    emit changed();
}

// Unticking a row that is not the chosen one changes nothing, so moving from A to B works in
// either order: tick(B, true) followed by tick(A, false) still leaves B chosen.
void FhirChooseHospitalProvider::tick(const std::string& hospitalId, bool ticked) {
    if (ticked) chosenHospitalId_ = hospitalId;
    else if (chosenHospitalId_ == hospitalId) chosenHospitalId_.reset();
    emit changed();
}

QCoro::Task<std::optional<FhirHospital>> FhirChooseHospitalProvider::confirm() {
    const FhirHospital* chosen = chosenHospital();
    if (!chosen) co_return std::nullopt;
    // Copied before the first await, since the list that chosen points into may be replaced while
    // the job is being created.
    FhirHospital hospital = *chosen;
    if (!patientIdsByHospital_.contains(hospital.id.value_or(""))) co_return hospital;
    // The ticket inside createBatch() does not protect this frame, so the holder's life is checked
    // here before loading_ is written.
    QPointer<FhirChooseHospitalProvider> self(this);
    loading_ = true;
    emit changed();
    const bool created = co_await createBatch(hospital);
    if (!self) co_return std::nullopt;
    loading_ = false;
    emit changed();
    if (!created) co_return std::nullopt;
    co_return hospital;
}

QCoro::Task<bool> FhirChooseHospitalProvider::createBatch(FhirHospital hospital) {
    const LoadSlot::Ticket ticket = job_.begin();
    CreateBodyBatchJob body;
    const auto found = patientIdsByHospital_.find(hospital.id.value_or(""));
    if (found != patientIdsByHospital_.end()) body.patientId = found->second;
    body.hospitalId = hospital.id;
    body.patientRd = nationalityId_;
    const auto reply = co_await FhirRepoImpl::createBatchJob(body);
    // A ticket that no longer holds ends without a toast, and confirm() treats it like a refusal.
    if (!ticket) co_return false;
    if (!reply.isSuccess) {
        Notifier::error(translate("Failed to create batch job"));
        co_return false;
    }
    Notifier::success(translate("Batch job created"));
    co_return true;
}

FhirBatchListProvider::FhirBatchListProvider(std::optional<FhirPatient> patient, QObject* parent)
    : QObject(parent), patient_(std::move(patient)) {}

// Ignoring equal text keeps a field that writes back what it was given from setting off changed()
// again.
void FhirBatchListProvider::setNationalId(const QString& text) {
    if (patient_ || text == nationalId_) return;
    nationalId_ = text;
    emit changed();
}

// Entries are added to the map but not erased or replaced, so the pointer stays good across
// refreshes for as long as the holder lives.
const Patient* FhirBatchListProvider::patientOf(const std::string& batchPatientId) const {
    const auto found = patientsById_.find(batchPatientId);
    return found == patientsById_.end() ? nullptr : &found->second;
}

const FhirBatch* FhirBatchListProvider::firstBatchOf(const std::string& batchPatientId) const {
    const auto found = batchesByPatientId_.find(batchPatientId);
    return found == batchesByPatientId_.end() ? nullptr : &found->second;
}

// With patient id "p1" this gives {"patientId": "p1"}, and without a patient {"patientId": {"$ne":
// null}}. A patient lacking an id puts an explicit null there, so the key is present in each case.
Json FhirBatchListProvider::filter() const {
    Json filter = Json::object();
    if (patient_) filter["patientId"] = patient_->id ? Json(*patient_->id) : Json();
    else filter["patientId"] = Json{{"$ne", nullptr}};
    return filter;
}

QCoro::Task<LoadSlot::PollEnd> FhirBatchListProvider::start() {
    if (patient_) nationalId_ = QString::fromStdString(patient_->nationalityId.value_or(""));
    emit changed();
    GuardedPoll::Check check = [this](const LoadSlot::Ticket& ticket) { return fetch(ticket); };
    const LoadSlot::PollEnd end = co_await poll_.start(interval_, std::move(check));
    co_return end;
}

void FhirBatchListProvider::stop() {
    poll_.stop();
    refresh_.cancel();
}

// Only an unreadable page, reported as done, stops the poll from here. A failed call is dropped
// and does not count towards the poll's limit.
QCoro::Task<void> FhirBatchListProvider::getBatches() {
    QPointer<FhirBatchListProvider> self(this);
    const GuardedPoll::Step step = co_await fetch(refresh_.begin());
    if (!self || step.kind != GuardedPoll::Step::Kind::done) co_return;
    poll_.stop();
    emit changed();
}

QCoro::Task<GuardedPoll::Step> FhirBatchListProvider::fetch(LoadSlot::Ticket ticket) {
    const auto reply = co_await FhirRepoImpl::instance().query(kFhirLocalStore, kCollection, filter(), kCount);
    if (!ticket) co_return GuardedPoll::Step::again();
    if (!reply.isSuccess || !reply.result) {
        // A page that came but could not be read ends the refresh at once; other failures count
        // towards the poll's limit.
        if (!HIS_LOCAL::isTwoHundred(reply.statusCode)) co_return GuardedPoll::Step::failedCall(reply);
        Notifier::error(translate("Failed to get batches"));
        co_return GuardedPoll::Step::done();
    }
    std::vector<FhirBatch> batches;
    const auto& documents = reply.result->data;
    batches.reserve(documents.size());
    for (std::size_t i = 0; i < documents.size(); ++i) {
        // The catch sits inside the loop, so one unreadable document costs only its own row.
        try {
            batches.push_back(FhirBatch::fromJson(documents[i]));
        } catch (const RecordReadError& e) {
            diag::printError("Batch job document " + std::to_string(i) + " left out: " + e.what());
        }
    }
    // The first entry per key wins, also across refreshes, and jobs without a patient id share the
    // key "". If the first job of "p1" has no patient and the second has one, the batch kept is
    // the first and the patient comes from the second.
    for (const auto& batch : batches) {
        const std::string key = batch.patientId.value_or("");
        if (batch.patient && !patientsById_.contains(key)) patientsById_.emplace(key, *batch.patient);
        if (!batchesByPatientId_.contains(key)) batchesByPatientId_.emplace(key, batch);
    }
    batches_ = std::move(batches);
    emit changed();
    // Success also answers again, which is what keeps the list refreshing.
    co_return GuardedPoll::Step::again();
}

void FhirBatchListProvider::tapBatch(const FhirBatch& batch) {
    if (batch.batchStatus() != FhirBatchStatus::Completed || !batch.hospitalInfo) return;
    chosenHospital_ = batch.hospitalInfo;
    emit changed();
}

std::optional<std::string> FhirBatchListProvider::nationalIdForChoice() const {
    if (nationalId_.size() != kNationalIdLength) {
        Notifier::info(translate("Invalid_nationality_id"));
        return std::nullopt;
    }
    return nationalId_.toStdString();
}

// The body is built from the job's own fields, not from the typed national id. A refusal ends here
// without a toast or a refresh.
QCoro::Task<void> FhirBatchListProvider::fetchAgain(FhirBatch batch) {
    const LoadSlot::Ticket ticket = again_.begin();
    CreateBodyBatchJob body;
    body.patientId = batch.patientId;
    body.hospitalId = batch.hospitalId;
    body.patientRd = batch.patientRd;
    const auto reply = co_await FhirRepoImpl::createBatchJob(body);
    if (!ticket || !reply.isSuccess) co_return;
    co_await getBatches();
}

} // namespace his
