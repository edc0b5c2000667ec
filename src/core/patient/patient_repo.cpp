/*
 * Turns patient operations into requests and hands them to send. Most methods take one step: they
 * call a constant from the endpoint tables with ids and a body, and return the task that send
 * gives. A few do more: checkPatientEMD screens its number and changes the result type,
 * createPatient marks a replayed registration, readNotify composes a notice, and
 * generateNationalityId unwraps the reply.
 */
#include "core/patient/patient_repo.h"

#include "core/patient/patient_endpoints.h"
#include "core/patient/citizen_notice.h"
#include "core/base/base_bodies.h"
#include "core/patient/patient_bodies.h"
#include "core/patient/patient_bodies.h"
#include "core/patient/patient.h"
#include "core/directory/practitioner.h"
#include "core/directory/reference_records.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"

namespace his {

namespace PatientRequests = RequestHelperFactory;

PatientRepoImpl& PatientRepoImpl::instance() {
    // Built on the first call and shared by every caller after that; the language makes this first
    // construction happen once even with several threads.
    static PatientRepoImpl repo;
    return repo;
}

namespace {
namespace HIS_LOCAL {
// A register number that a proxy could read as more than one path segment is not sent.
bool fitsOneSegment(const std::string& number) {
    // The unsigned type matters for letters outside ASCII. The UTF-8 byte 0xD0 is 208 here and
    // passes, but as a signed char it would be -48, fall below 0x20 and get a Cyrillic number
    // refused. Empty text passes the loop.
    for (const unsigned char c : number)
        if (c == '/' || c == '?' || c == '#' || c < 0x20 || c == 0x7f) return false;
    return true;
}
} // namespace HIS_LOCAL
} // namespace

PatientRepoImpl::One<bool> PatientRepoImpl::checkPatientEMD(std::string nationalityId) {
    // An empty segment makes the address unusable: the call fails without being sent.
    auto d = PatientRequests::checkPatientEMD(HIS_LOCAL::fitsOneSegment(nationalityId) ? nationalityId : std::string());
    // Copies the description into a request with a bool result, since the endpoint constant names
    // none. A field left out of this list would not reach send.
    return send(RequestHelper<bool>{d.method, d.url, d.body, {}, d.hiveBoxName, d.withAuth});
}
PatientRepoImpl::One<Patient> PatientRepoImpl::createPatient(const CreateBodyPatient& body,
                                                             std::optional<std::string> queuedAs) {
    // This is no coroutine, so the request is built from the body reference before the call
    // returns to its caller.
    auto d = PatientRequests::createPatient(body);
    // Has to be set before the request is moved into send. For a first attempt it stays empty.
    d.queuedAs = std::move(queuedAs);
    return send(std::move(d));
}
PatientRepoImpl::One<Patient> PatientRepoImpl::inactivePatient(std::string id) { return send(PatientRequests::inactivePatient(id)); }
PatientRepoImpl::One<Patient> PatientRepoImpl::activePatient(std::string id) { return send(PatientRequests::activePatient(id)); }

namespace {
namespace HIS_LOCAL {
// The logged organization's name; empty without one.
std::string loggedOrganizationName() {
    // The preferences may not be registered yet, so this is asked before sharedPref() is used.
    // Each later check also ends in empty text: no organization, a value that is no object, a
    // missing name or a name that is not text.
    if (!Injector::instance().hasSharedPref()) return {};
    const auto organization = sharedPref().getLoggedOrganization();
    if (!organization || !organization->is_object()) return {};
    const auto name = organization->find("name");
    return name != organization->end() && name->is_string() ? name->get<std::string>() : std::string();
}
} // namespace HIS_LOCAL
} // namespace

QCoro::Task<bool> PatientRepoImpl::readNotify(const Practitioner& practitioner, std::string registerNumber) {
    // Composed before the first suspension: the practitioner is a reference.
    Json notice = citizenNotice(registerNumber, citizenNoticeText(HIS_LOCAL::loggedOrganizationName(), practitioner));
    co_return co_await sendCitizenNotice(std::move(notice));
}

PatientRepoImpl::One<Patient> PatientRepoImpl::getPatient(std::string id) { return send(PatientRequests::getPatient(id)); }
PatientRepoImpl::Page<ConsentFormBody> PatientRepoImpl::searchConsentForm(const BaseFilter& filter) {
    return send(PatientRequests::searchConsentForm(filter));
}
PatientRepoImpl::One<Patient> PatientRepoImpl::publicPatientQuickRegister(std::string url, const CreateBodyQuickCreate& body) {
    return send(PatientEndpoints::publicPatientQuickRegister(url, body));
}
PatientRepoImpl::Page<Patient> PatientRepoImpl::searchPatient(const BaseFilter& filter) {
    return send(PatientRequests::searchPatient(filter));
}
PatientRepoImpl::One<RegisterResponse> PatientRepoImpl::postRegister(const CreateBodyRegister& body) {
    return send(PatientRequests::postRegister(body));
}
QCoro::Task<std::optional<std::string>> PatientRepoImpl::generateNationalityId() {
    // Waits here, unlike the one-step methods, because the caller gets the bare text and not the
    // reply. A failure becomes nullopt, so its message does not reach the caller.
    const auto reply = co_await send(PatientEndpoints::generateNationalityId());
    if (!reply.isSuccess) co_return std::nullopt;
    co_return reply.body;
}
PatientRepoImpl::One<NoResult> PatientRepoImpl::deletePatient(std::string id, const DeleteBody& body) {
    return send(PatientRequests::deletePatient(id, body));
}
PatientRepoImpl::One<MergeRequest> PatientRepoImpl::approveMergeRequest(std::string id) {
    return send(PatientRequests::approveMergeRequest(id));
}
PatientRepoImpl::One<MergeRequest> PatientRepoImpl::changeMergeRequest(std::string id, const UpdateMergeRequest& body) {
    return send(PatientRequests::changeMergeRequest(id, body));
}
PatientRepoImpl::One<NoResult> PatientRepoImpl::deleteMergeRequest(std::string id, const DeleteBody& body) {
    return send(PatientRequests::deleteMergeRequest(id, body));
}
PatientRepoImpl::Page<City> PatientRepoImpl::fetchCity() {
    // The city list takes no filter from the caller, so an empty object goes as the body.
    return send(PatientEndpoints::fetchCity(Json::object()));
}

} // namespace his
