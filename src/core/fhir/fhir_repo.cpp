/*
 * Builds requests to record stores, sends them and turns the replies into slots, hospitals or raw
 * JSON objects. The endpoint functions only assemble a request, with the base address given by the
 * caller, and the repository methods send it. Some methods hand back the whole reply, so the
 * caller can see a failure; the list methods return an empty list for a failed call, which looks
 * the same as a call that found nothing.
 */
#include "core/fhir/fhir_repo.h"

#include "core/base/log.h"
#include "core/fhir/fhir_appointment.h"
#include "core/fhir/fhir_endpoints.h"
#include "core/fhir/fhir_records.h"
#include "core/net/reply_lists.h"
#include "core/store/env.h"
#include "core/templates/template_bodies.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// An address at a base that the hospital list supplied (or "BASE_URL"); unusable when the base
// is empty or would take a path argument itself.
std::string atBase(const std::string& base, std::string_view pathTemplate, std::initializer_list<UrlArg> segments) {
    // Arguments fill the "{}" marks of the template, so a mark inside the base would take the
    // collection name meant for the path.
    if (base.empty() || base.find("{}") != std::string::npos) return endpoint("{}", {""});
    return endpoint(base + std::string(pathTemplate), segments);
}

Json activeSlotsOf(const std::string& scheduleReference) {
    Json query = Json::object();
    // The dot is part of one flat key; this is not a nested "schedule" object.
    query["schedule.reference"] = scheduleReference;
    query["status"] = "ACTIVE";
    return query;
}

// The page's slots in order; a document that does not read is left out with a line saying why,
// so one bad document costs only its own slot.
std::vector<FhirSlot> slotsOf(const ResponseHelper<FhirQueryResponse>& answer) {
    std::vector<FhirSlot> out;
    if (!answer.isSuccess || !answer.result) return out;
    const auto& documents = answer.result->data;
    out.reserve(documents.size());
    for (std::size_t i = 0; i < documents.size(); ++i) {
        // The try block sits inside the loop so that a failed read skips one document and the loop
        // goes on; around the loop it would lose all later slots.
        try {
            out.push_back(FhirSlot::fromJson(documents[i]));
        } catch (const RecordReadError& e) {
            // The number is the document's position in the page, counted from 0, not its place in
            // the returned list.
            diag::printError("Slot document " + std::to_string(i) + " left out: " + e.what());
        }
    }
    return out;
}

} // namespace HIS_LOCAL
} // namespace

RequestHelper<FhirQueryResponse> FhirEndpoints::query(const std::string& base, const std::string& collection,
                                                      Json query, int count, bool withAuth) {
    // Page 0 is the only page asked for, so count is also the upper limit of what a caller can
    // expect back.
    const std::string path = withQuery(HIS_LOCAL::atBase(base, "/report/api/query/execute/{}", {collection}),
                                       {{"page", 0}, {"count", count}});
    return buildRequest<FhirQueryResponse>("POST", resolveEndpoint(path), std::move(query), BodyRule::cleaned,
                                           std::nullopt, withAuth);
}

RequestHelper<NoResult> FhirEndpoints::patientByNationalityId(const std::string& base, const std::string& nationalId,
                                                              const std::string& identifierSystem) {
    const std::string path = withQuery(HIS_LOCAL::atBase(base, "/Patient/_search", {}),
                                       {{"identifier", nationalId}, {"identifier-system", identifierSystem}});
    // The search carries all its input in the address, so there is no body, and it is sent without
    // authentication. No typed result is read from the reply.
    return buildRequest<NoResult>("GET", resolveEndpoint(path), std::nullopt, BodyRule::asGiven, std::nullopt,
                                  false, Reply::ignored);
}

FhirRepoImpl& FhirRepoImpl::instance() {
    // The one instance is created on the first call, and the language makes that creation happen
    // once even with several threads.
    static FhirRepoImpl repo;
    return repo;
}

FhirRepoImpl::One<FhirQueryResponse> FhirRepoImpl::query(std::string base, std::string collection, Json query, int count,
                                                     bool withAuth) {
    return send(FhirEndpoints::query(base, collection, std::move(query), count, withAuth));
}

// The parameters are taken by value because this is a coroutine: its frame then owns them across
// the co_await, where references could outlive the caller's strings.
QCoro::Task<std::vector<FhirSlot>> FhirRepoImpl::findSlotsSchedules(std::string hospitalBase,
                                                                    std::string scheduleReference) {
    const auto answer = co_await send(
        FhirEndpoints::query(hospitalBase, "slot", HIS_LOCAL::activeSlotsOf(scheduleReference), 10, false));
    co_return HIS_LOCAL::slotsOf(answer);
}

QCoro::Task<std::vector<Json>> FhirRepoImpl::search(std::string resourceType, std::optional<std::string> patientId) {
    // Only a missing patient id widens the search to all resources of the type; an empty text
    // still counts as an id.
    auto request = patientId ? FhirEndpoints::searchPatientResources(resourceType, *patientId)
                             : FhirEndpoints::searchAllResources(resourceType);
    const auto reply = co_await send(std::move(request));
    if (!reply.isSuccess) co_return std::vector<Json>();
    co_return replyObjects(reply.body);
}

FhirRepoImpl::One<NoResult> FhirRepoImpl::getPatientByNationalityId(std::string fhirBase, std::string nationalId) {
    // The identifier system comes from the environment settings, which are asked only once loaded;
    // before that the search goes out with an empty system.
    const std::string system = Env::isLoaded() ? Env::value(kFhirNationalIdSystemKey) : std::string();
    return send(FhirEndpoints::patientByNationalityId(fhirBase, nationalId, system));
}

QCoro::Task<std::vector<FhirHospital>> FhirRepoImpl::getHospitals() {
    const auto reply = co_await send(FhirEndpoints::getHospitals());
    // The body of a failed reply is not read as a list, since it may hold an error instead of
    // hospitals.
    if (!reply.isSuccess) co_return std::vector<FhirHospital>();
    co_return replyList<FhirHospital>(reply.body);
}


} // namespace his
