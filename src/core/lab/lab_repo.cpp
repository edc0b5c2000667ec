#include "core/lab/lab_repo.h"

#include <unordered_set>

#include "core/base/base_bodies.h"
#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/schema.h"
#include "core/lab/lab_bodies.h"
#include "core/lab/lab_endpoints.h"
#include "core/lab/lab_records.h"
#include "core/lab/specimen.h"
#include "core/net/ids_map.h"

namespace his {
// Named rather than anonymous: coroutine frames hold these types.
namespace lab_repo_detail {

// Texts in order of first insertion, each once.
class OrderedIds {
public:
    void add(std::string id) {
        if (seen_.insert(id).second) ids_.push_back(std::move(id));
    }
    std::vector<std::string> take() { return std::move(ids_); }

private:
    std::vector<std::string> ids_;
    std::unordered_set<std::string> seen_;
};

// The id under the key as text: "" when absent or null; another kind is a type error.
std::string resultPersonId(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return "";
    if (!it->is_string()) throw RecordReadError("LabOrderResult", key, "text", jsonKindName(*it));
    return it->get<std::string>();
}

// The entity-map request for the people and specialities of result replies, or the type error of
// a reply of the wrong shape.
struct ResultPeople {
    std::optional<CreateBodyIdsMap> body;
    std::string error;
};

ResultPeople resultPeopleOf(const Json& replies) {
    ResultPeople out;
    try {
        if (!replies.is_array()) throw RecordReadError("LabOrderResult", "", "list", jsonKindName(replies));
        OrderedIds specialities, users;
        for (const auto& reply : replies) {
            if (!reply.is_object()) throw RecordReadError("LabOrderResult", "", "object", jsonKindName(reply));
            if (const auto visit = reply.find("visit"); visit != reply.end() && visit->is_object()) {
                const auto speciality = visit->find("specialityId");
                if (speciality != visit->end() && !speciality->is_null()) specialities.add(resultPersonId(*visit, "specialityId"));
            }
            const auto specimens = reply.find("specimens");
            if (specimens == reply.end() || specimens->is_null()) continue;
            if (!specimens->is_array()) throw RecordReadError("LabOrderResult", "specimens", "list", jsonKindName(*specimens));
            for (const auto& specimen : *specimens) {
                if (!specimen.is_object()) throw RecordReadError("Specimen", "", "object", jsonKindName(specimen));
                for (const char* key : {"confirmedUserId", "collectedUserId", "analyzedUserId"})
                    users.add(resultPersonId(specimen, key));
            }
        }
        CreateBodyIdsMap body;
        body.practitionerIds = users.take();
        body.specialityIds = specialities.take();
        out.body = std::move(body);
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    return out;
}

QCoro::Task<std::shared_ptr<const IdsMapResponse>> entityMapOf(CreateBodyIdsMap body) {
    auto reply = co_await PmsApi::getEntityMap(body);
    if (!reply.isSuccess || !reply.result) co_return std::shared_ptr<const IdsMapResponse>();
    co_return std::make_shared<const IdsMapResponse>(std::move(*reply.result));
}

// The reply text read as JSON; discarded when it is not JSON (an empty text included).
Json replyJson(const std::optional<std::string>& body) { return Json::parse(body.value_or(""), nullptr, false); }

// The elements of a bare-list reply, each read by T::fromJson; empty when the text is not a list
// of such records.
template <class T> std::vector<T> bareList(const std::optional<std::string>& body) {
    std::vector<T> out;
    const Json list = replyJson(body);
    if (!list.is_array()) return out;
    try {
        out.reserve(list.size());
        for (const auto& e : list) out.push_back(T::fromJson(e));
    } catch (const std::exception&) {
        out.clear();
    }
    return out;
}

// A result call's reply with the entity map of the people it names.
QCoro::Task<ResponseHelper<LabOrderResult>> withResultPeople(ResponseHelper<LabOrderResult> found) {
    if (!found.isSuccess) co_return found;
    Json replies = Json::array();
    replies.push_back(replyJson(found.body));
    if (replies[0].is_discarded()) {
        found.result.reset();
        found.fail("FormatException: the laboratory result reply is not JSON");
        co_return found;
    }
    const ResultPeople people = resultPeopleOf(replies);
    if (!people.body) {
        found.result.reset();
        found.fail(people.error);
        co_return found;
    }
    auto map = co_await entityMapOf(*people.body);
    if (found.result) found.result->idsMapResponse = std::move(map);
    co_return found;
}

} // namespace lab_repo_detail
using namespace lab_repo_detail;

LabRepoImpl& LabRepoImpl::instance() {
    static LabRepoImpl repo;
    return repo;
}

// Test catalogue.
LabRepo::Page<LabAnalyze> LabRepoImpl::searchLabTestAnalyze(const BaseFilter& filter) {
    return send(LabEndpoints::searchLabTestAnalyze(filter));
}
LabRepo::One<LabAnalyze> LabRepoImpl::getLabTestAnalyze(std::string id) { return send(LabEndpoints::getLabTestAnalyze(id)); }
LabRepo::One<LabAnalyze> LabRepoImpl::changeLabTestAnalyze(std::string id, const CreateBodyLabAnalyze& body) {
    return send(LabEndpoints::changeLabTestAnalyze(id, body));
}
LabRepo::One<NoResult> LabRepoImpl::deleteLabTestAnalyze(std::string id, const DeleteBody& body) {
    return send(LabEndpoints::deleteLabTestAnalyze(id, body));
}
QCoro::Task<std::vector<LabAnalyze>> LabRepoImpl::paramsBulkUpdate(Json map) {
    diag::print("paramsBulkUpdate: " + textForm(map));
    const auto reply = co_await send(LabEndpoints::paramsBulkUpdate(map));
    if (!reply.isSuccess) {
        Notifier::error(QString::fromStdString(reply.message.value_or("")));
        co_return std::vector<LabAnalyze>();
    }
    co_return bareList<LabAnalyze>(reply.body);
}
QCoro::Task<std::vector<LabAnalyzeReference>> LabRepoImpl::referenceBulkUpdate(Json map) {
    const auto reply = co_await send(LabEndpoints::referenceBulkUpdate(map));
    if (!reply.isSuccess) co_return std::vector<LabAnalyzeReference>();
    co_return bareList<LabAnalyzeReference>(reply.body);
}
LabRepo::Page<LabAnalyzeReference> LabRepoImpl::searchLabTestAnalyzePanic(const BaseFilter& filter) {
    return send(LabEndpoints::searchLabTestAnalyzePanic(filter));
}
LabRepo::One<LabAnalyzeReference> LabRepoImpl::createLabTestAnalyzePanic(const CreateBodyLabAnalyzePanic& body) {
    return send(LabEndpoints::createLabTestAnalyzePanic(body));
}
LabRepo::Page<LabTestType> LabRepoImpl::searchLabTestType(const BaseFilter& filter) { return send(LabEndpoints::searchLabTestType(filter)); }
LabRepo::One<LabTestType> LabRepoImpl::addLabTestType(const CreateBodyLabType& body) { return send(LabEndpoints::addLabTestType(body)); }
LabRepo::One<LabTestType> LabRepoImpl::changeLabTestType(std::string id, const CreateBodyLabType& body) {
    return send(LabEndpoints::changeLabTestType(id, body));
}
LabRepo::One<NoResult> LabRepoImpl::deleteLabTestType(std::string id, const DeleteBody& body) {
    return send(LabEndpoints::deleteLabTestType(id, body));
}
LabRepo::Page<LabTestType> LabRepoImpl::searchLabTestSample(const BaseFilter& filter) {
    return send(LabEndpoints::searchLabTestSample(filter));
}
LabRepo::One<LabTestType> LabRepoImpl::addLabTestSample(const CreateBodyLabType& body) { return send(LabEndpoints::addLabTestSample(body)); }
LabRepo::One<LabTestType> LabRepoImpl::changeLabTestSample(std::string id, const CreateBodyLabType& body) {
    return send(LabEndpoints::changeLabTestSample(id, body));
}
LabRepo::One<NoResult> LabRepoImpl::deleteLabTestSample(std::string id, const DeleteBody& body) {
    return send(LabEndpoints::deleteLabTestSample(id, body));
}
LabRepo::Page<LabTestTube> LabRepoImpl::searchLabTestTube(const BaseFilter& filter) { return send(LabEndpoints::searchLabTestTube(filter)); }
LabRepo::One<LabTestTube> LabRepoImpl::addLabTestTube(const CreateBodyLabTube& body) { return send(LabEndpoints::addLabTestTube(body)); }
LabRepo::One<LabTestTube> LabRepoImpl::changeLabTestTube(std::string id, const CreateBodyLabTube& body) {
    return send(LabEndpoints::changeLabTestTube(id, body));
}
LabRepo::One<NoResult> LabRepoImpl::deleteLabTestTube(std::string id, const DeleteBody& body) {
    return send(LabEndpoints::deleteLabTestTube(id, body));
}
LabRepo::Page<LabTestTube> LabRepoImpl::searchLabTestUnit(const BaseFilter& filter) { return send(LabEndpoints::searchLabTestUnit(filter)); }
LabRepo::One<LabTestTube> LabRepoImpl::addLabTestUnit(const CreateBodyLabTube& body) { return send(LabEndpoints::addLabTestUnit(body)); }
LabRepo::One<LabTestTube> LabRepoImpl::changeLabTestUnit(std::string id, const CreateBodyLabTube& body) {
    return send(LabEndpoints::changeLabTestUnit(id, body));
}
LabRepo::One<NoResult> LabRepoImpl::deleteLabTestUnit(std::string id, const DeleteBody& body) {
    return send(LabEndpoints::deleteLabTestUnit(id, body));
}
LabRepo::Page<LabTestEquipment> LabRepoImpl::searchLabTestEquipment(const BaseFilter& filter) {
    return send(LabEndpoints::searchLabTestEquipment(filter));
}
LabRepo::One<LabTestEquipment> LabRepoImpl::addLabTestEquipment(const CreateBodyLabEquipment& body) {
    return send(LabEndpoints::addLabTestEquipment(body));
}
LabRepo::One<LabTestEquipment> LabRepoImpl::changeLabTestEquipment(std::string id, const CreateBodyLabEquipment& body) {
    return send(LabEndpoints::changeLabTestEquipment(id, body));
}
LabRepo::One<NoResult> LabRepoImpl::deleteLabTestEquipment(std::string id, const DeleteBody& body) {
    return send(LabEndpoints::deleteLabTestEquipment(id, body));
}
LabRepo::Page<LabTestMaker> LabRepoImpl::searchLabTestMaker(const BaseFilter& filter) { return send(LabEndpoints::searchLabTestMaker(filter)); }
LabRepo::One<LabTestTube> LabRepoImpl::addLabTestMaker(const CreateBodyLabTube& body) { return send(LabEndpoints::addLabTestMaker(body)); }
LabRepo::One<LabTestTube> LabRepoImpl::changeLabTestMaker(std::string id, const CreateBodyLabTube& body) {
    return send(LabEndpoints::changeLabTestMaker(id, body));
}
LabRepo::One<NoResult> LabRepoImpl::deleteLabTestMaker(std::string id, const DeleteBody& body) {
    return send(LabEndpoints::deleteLabTestMaker(id, body));
}
LabRepo::Page<LabResultValue> LabRepoImpl::searchResultValue(const BaseFilter& filter) { return send(LabEndpoints::searchResultValue(filter)); }
LabRepo::One<LabResultValue> LabRepoImpl::createResultValue(const LabResultValue& value) {
    return send(LabEndpoints::createResultValue(value));
}

// Microbiology catalogue.
LabRepo::Page<LabBacteriaList> LabRepoImpl::getBacteriaList(const BaseFilter& filter) { return send(LabEndpoints::getBacteriaList(filter)); }
LabRepo::One<LabBacteriaList> LabRepoImpl::createLabBacteriaClass(const CreateBodyLabBacteriaClass& body) {
    return send(LabEndpoints::createLabBacteriaClass(body));
}
LabRepo::One<LabBacteriaList> LabRepoImpl::changeLabBacteriaClass(std::string id, const CreateBodyLabBacteriaClass& body) {
    return send(LabEndpoints::changeLabBacteriaClass(id, body));
}
LabRepo::One<NoResult> LabRepoImpl::deleteLabBacteriaClass(std::string id, const DeleteBody& body) {
    return send(LabEndpoints::deleteLabBacteriaClass(id, body));
}
LabRepo::Page<LabBacteriaList> LabRepoImpl::searchBacteria(const BaseFilter& filter) { return send(LabEndpoints::searchBacteria(filter)); }
LabRepo::One<LabBacteriaList> LabRepoImpl::createLabBacteria(const CreateBodyLabBacteriaClass& body) {
    return send(LabEndpoints::createLabBacteria(body));
}
LabRepo::One<LabBacteriaList> LabRepoImpl::changeLabBacteria(std::string id, const CreateBodyLabBacteriaClass& body) {
    return send(LabEndpoints::changeLabBacteria(id, body));
}
LabRepo::One<NoResult> LabRepoImpl::deleteLabBacterias(std::string id, const DeleteBody& body) {
    return send(LabEndpoints::deleteLabBacterias(id, body));
}
LabRepo::Page<LabAntibiotics> LabRepoImpl::searchLabAntibiotics(const BaseFilter& filter) {
    return send(LabEndpoints::searchLabAntibiotics(filter));
}
LabRepo::One<LabAntibiotics> LabRepoImpl::createLabAntibiotics(const CreateBodyLabAntibiotics& body) {
    return send(LabEndpoints::createLabAntibiotics(body));
}
LabRepo::One<LabAntibiotics> LabRepoImpl::changeLabAntibiotics(std::string id, const CreateBodyLabAntibiotics& body) {
    return send(LabEndpoints::changeLabAntibiotics(id, body));
}
LabRepo::One<NoResult> LabRepoImpl::deleteLabAntibiotics(std::string id, const DeleteBody& body) {
    return send(LabEndpoints::deleteLabAntibiotics(id, body));
}

// Orders.
LabRepo::Page<LabMainOrder> LabRepoImpl::searchLabMainOrder(const BaseFilter& filter, bool getEntity) {
    return send(getEntity ? LabEndpoints::searchLabMainOrder(filter) : LabEndpoints::searchLabMainOrderAsSent(filter));
}
LabRepo::One<NoResult> LabRepoImpl::createLabOrder(const CreateBodyLabOrder& body) { return send(LabEndpoints::createLabOrder(body)); }
LabRepo::One<NoResult> LabRepoImpl::deleteLabOrder(std::string id, const DeleteBody& body) {
    return send(LabEndpoints::deleteLabOrder(id, body));
}

// Specimens.
LabRepo::Page<Specimen> LabRepoImpl::searchSpecimen(const BaseFilter& filter) { return send(LabEndpoints::searchSpecimen(filter)); }
LabRepo::One<ResponseBody> LabRepoImpl::sendSms(std::string visitId) { return send(LabEndpoints::sendSms(visitId)); }
LabRepo::Page<LabBacteria> LabRepoImpl::labBacteriaDetail(std::string specimenId) {
    return send(LabEndpoints::labBacteriaDetail(specimenId));
}
LabRepo::One<ResponseBody> LabRepoImpl::addLabBacteria(const LabBacteriaBody& body) { return send(LabEndpoints::addLabBacteria(body)); }
LabRepo::One<ResponseBody> LabRepoImpl::deleteLabBacteria(const LabBacteriaBody& body) {
    return send(LabEndpoints::deleteLabBacteria(body));
}
LabRepo::Page<LabBacteria> LabRepoImpl::getLabBacteria(const LabBacteriaBody& body) { return send(LabEndpoints::getLabBacteria(body)); }
LabRepo::One<ResponseBody> LabRepoImpl::emptyAstBacteria(const LabBacteriaBody& body) {
    return send(LabEndpoints::emptyAstBacteria(body));
}
LabRepo::One<ResponseBody> LabRepoImpl::inputLabBacteriaResult(const CreateBodyInputBacResult& body) {
    return send(LabEndpoints::inputLabBacteriaResult(body));
}

// Results by visit.
LabRepo::Page<LabResultSimple> LabRepoImpl::getLabPatientMatrix(std::string patientId) {
    return send(LabEndpoints::getLabPatientMatrix(patientId));
}
LabRepo::One<LabOrderResult> LabRepoImpl::getLaboratoryVisitResult(std::string visitId) {
    auto found = co_await send(LabEndpoints::getLaboratoryVisitResult(visitId));
    co_return co_await withResultPeople(std::move(found));
}
LabRepo::One<LabOrderResult> LabRepoImpl::getResultWithIds(CreateBodyResultWithIds body) {
    auto found = co_await send(LabEndpoints::getResultWithIds(body));
    co_return co_await withResultPeople(std::move(found));
}
QCoro::Task<std::vector<LabOrderResult>> LabRepoImpl::resultByDate(CreateBodyResultByDate body) {
    const auto reply = co_await send(LabEndpoints::resultByDate(body));
    std::vector<LabOrderResult> results;
    if (!reply.isSuccess) co_return results;
    const Json list = replyJson(reply.body);
    if (!list.is_array()) co_return results;
    const ResultPeople people = resultPeopleOf(list);
    if (!people.body) co_return results;
    // One entity-map request serves every visit of the period.
    const auto shared = co_await entityMapOf(*people.body);
    try {
        results.reserve(list.size());
        for (const auto& e : list) results.push_back(LabOrderResult::fromJson(e, shared));
    } catch (const std::exception&) {
        results.clear();
    }
    co_return results;
}
QCoro::Task<std::vector<SpecimenDetails>> LabRepoImpl::getDetails(CreateBodyLabTypes body) {
    const auto reply = co_await send(LabEndpoints::getDetails(body));
    if (!reply.isSuccess) co_return std::vector<SpecimenDetails>();
    co_return bareList<SpecimenDetails>(reply.body);
}
QCoro::Task<std::shared_ptr<const IdsMapResponse>> LabRepoImpl::getObjects(Json replies) {
    const ResultPeople people = resultPeopleOf(replies);
    if (!people.body) co_return std::shared_ptr<const IdsMapResponse>();
    co_return co_await entityMapOf(*people.body);
}

// Dashboard counts.
LabRepo::Page<LabDashboardService> LabRepoImpl::labDashboardService(Json map) {
    return send(LabEndpoints::labDashboardService(map));
}
LabRepo::Page<LabDashboardPriority> LabRepoImpl::labDashboardPriority(Json map) {
    return send(LabEndpoints::labDashboardPriority(map));
}
LabRepo::Page<LabDashboardType> LabRepoImpl::labDashboardType(Json map) { return send(LabEndpoints::labDashboardType(map)); }

} // namespace his
