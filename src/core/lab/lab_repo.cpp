/*
 * Sends the laboratory's requests and turns the replies into records for the test catalogue,
 * orders and results. Result calls take a second step: the raw reply is scanned for user and
 * speciality ids, one entity-map request resolves them, and the map is attached to the results as
 * a shared pointer. Calls that return a ResponseHelper keep the failure and its message, while
 * those that return a bare list or pointer give an empty one instead. A wrong shape met while
 * scanning ids or reading a list is caught here and does not reach the caller as an exception.
 */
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
#include "core/net/reply_message.h"
#include "core/store/translator.h"

namespace his {
// Named rather than anonymous: coroutine frames hold these types.
namespace lab_repo_detail {

// Texts in order of first insertion, each once.
class OrderedIds {
public:
    // The set takes a copy and reports whether the id is new; only then is the original moved into
    // the list. Adding "a", "b", "a" leaves "a", "b".
    void add(std::string id) {
        if (seen_.insert(id).second) ids_.push_back(std::move(id));
    }
    // Hands over the list but leaves the set filled, so an id already taken would not be listed
    // again. Call it once, after the last add().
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
    // Empty exactly when collecting failed, and then `error` holds the reason; callers test this
    // member, not the text.
    std::optional<CreateBodyIdsMap> body;
    std::string error;
};

// Walks all replies and collects ids, turning an exception into `error` so that callers can branch
// on a value. One bad reply fails the whole collection.
ResultPeople resultPeopleOf(const Json& replies) {
    ResultPeople out;
    try {
        if (!replies.is_array()) throw RecordReadError("LabOrderResult", "", "list", jsonKindName(replies));
        OrderedIds specialities, users;
        for (const auto& reply : replies) {
            if (!reply.is_object()) throw RecordReadError("LabOrderResult", "", "object", jsonKindName(reply));
            // A visit that is absent or not an object is passed over, whereas specimens of the
            // wrong kind further down are an error.
            if (const auto visit = reply.find("visit"); visit != reply.end() && visit->is_object()) {
                const auto speciality = visit->find("specialityId");
                if (speciality != visit->end() && !speciality->is_null()) specialities.add(resultPersonId(*visit, "specialityId"));
            }
            const auto specimens = reply.find("specimens");
            if (specimens == reply.end() || specimens->is_null()) continue;
            if (!specimens->is_array()) throw RecordReadError("LabOrderResult", "specimens", "list", jsonKindName(*specimens));
            for (const auto& specimen : *specimens) {
                if (!specimen.is_object()) throw RecordReadError("Specimen", "", "object", jsonKindName(specimen));
                // A missing or null user id is added as "", and OrderedIds keeps that at most
                // once. The speciality above is checked for null first and left out.
                for (const char* key : {"confirmedUserId", "collectedUserId", "analyzedUserId"})
                    users.add(resultPersonId(specimen, key));
            }
        }
        CreateBodyIdsMap body;
        body.practitionerIds = users.take();
        body.specialityIds = specialities.take();
        // Set only after every reply has been walked, so a half-collected set of ids is never
        // requested.
        out.body = std::move(body);
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    return out;
}

// Takes the body by value so that the coroutine frame owns it while the request is pending. A
// failed request gives a null pointer, not an error, so results can still be shown without the
// map.
QCoro::Task<std::shared_ptr<const IdsMapResponse>> entityMapOf(CreateBodyIdsMap body) {
    auto reply = co_await PmsApi::getEntityMap(body);
    if (!reply.isSuccess || !reply.result) co_return std::shared_ptr<const IdsMapResponse>();
    co_return std::make_shared<const IdsMapResponse>(std::move(*reply.result));
}

// The reply text read as JSON; discarded when it is not JSON (an empty text included).
Json replyJson(const std::optional<std::string>& body) { return parseJsonOrDiscarded(body.value_or("")); }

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
        // All or nothing: if the third of five elements cannot be read, the two already read are
        // dropped as well.
        out.clear();
    }
    return out;
}

// A bulk update's reply: its records, or a failure with the request's message, or with the
// reading's when the reply is not a list of such records.
template <class T> ResponseHelper<std::vector<T>> bulkReply(const ResponseHelper<NoResult>& reply, const char* record) {
    // Starts from the request's meta data, so a failed request goes back as it came, without its
    // body being parsed.
    ResponseHelper<std::vector<T>> out(reply.meta());
    if (!reply.isSuccess) return out;
    const Json list = replyJson(reply.body);
    // Text that is not JSON is also caught here, since a discarded value is not an array.
    if (!list.is_array()) {
        out.fail(std::string("FormatException: the bulk update reply is not a list of ") + record);
        return out;
    }
    std::vector<T> records;
    try {
        records.reserve(list.size());
        for (const auto& e : list) records.push_back(T::fromJson(e));
    } catch (const std::exception& e) {
        out.fail(e.what());
        return out;
    }
    // Assigned only once every element has been read; a failure part way returns the message
    // without records.
    out.result = std::move(records);
    return out;
}

// A result call's reply with the entity map of the people it names.
QCoro::Task<ResponseHelper<LabOrderResult>> withResultPeople(ResponseHelper<LabOrderResult> found) {
    if (!found.isSuccess) co_return found;
    // resultPeopleOf expects a list, so the single reply is wrapped in an array of one.
    Json replies = Json::array();
    replies.push_back(replyJson(found.body));
    if (replies[0].is_discarded()) {
        // The result is cleared before failing, so a caller never gets a failure that still
        // carries a record.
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
    // A successful reply may hold no record, hence the check. The map may be null here when its
    // request failed, and the reply still counts as successful.
    if (found.result) found.result->idsMapResponse = std::move(map);
    co_return found;
}

} // namespace lab_repo_detail
using namespace lab_repo_detail;

LabRepoImpl& LabRepoImpl::instance() {
    // Built on the first call and shared by all callers afterwards; the language makes this
    // initialisation thread-safe.
    static LabRepoImpl repo;
    return repo;
}

// Test catalogue.
QCoro::Task<std::vector<LabAnalyze>> LabRepoImpl::paramsBulkUpdate(Json map) {
    diag::print("paramsBulkUpdate: " + textForm(map));
    const auto reply = co_await send(LabEndpoints::paramsBulkUpdate(map));
    if (!reply.isSuccess) {
        // The user is told of the failure here, because the empty list returned next looks the
        // same as a reply without records. A caller that must tell the two apart uses
        // paramsBulkUpdateReply.
        Notifier::error(replyMessageOr(reply, translate("Error")));
        co_return std::vector<LabAnalyze>();
    }
    co_return bareList<LabAnalyze>(reply.body);
}
QCoro::Task<std::vector<LabAnalyzeReference>> LabRepoImpl::referenceBulkUpdate(Json map) {
    const auto reply = co_await send(LabEndpoints::referenceBulkUpdate(map));
    // Unlike paramsBulkUpdate, a failure shows no message; referenceBulkUpdateReply gives the
    // caller the reason.
    if (!reply.isSuccess) co_return std::vector<LabAnalyzeReference>();
    co_return bareList<LabAnalyzeReference>(reply.body);
}
QCoro::Task<ResponseHelper<std::vector<LabAnalyze>>> LabRepoImpl::paramsBulkUpdateReply(Json map) {
    diag::print("paramsBulkUpdate: " + textForm(map));
    const auto reply = co_await send(LabEndpoints::paramsBulkUpdate(map));
    // Shows no notification itself: the message travels in the returned helper for the caller to
    // present.
    co_return bulkReply<LabAnalyze>(reply, "LabAnalyze");
}
QCoro::Task<ResponseHelper<std::vector<LabAnalyzeReference>>> LabRepoImpl::referenceBulkUpdateReply(Json map) {
    const auto reply = co_await send(LabEndpoints::referenceBulkUpdate(map));
    co_return bulkReply<LabAnalyzeReference>(reply, "LabAnalyzeReference");
}

// Orders.
LabRepoImpl::Page<LabMainOrder> LabRepoImpl::searchLabMainOrder(const BaseFilter& filter, bool getEntity) {
    // Not a coroutine: the flag picks the endpoint and the task made by send is returned directly.
    return send(getEntity ? LabEndpoints::searchLabMainOrder(filter) : LabEndpoints::searchLabMainOrderAsSent(filter));
}

// Results by visit.
LabRepoImpl::One<LabOrderResult> LabRepoImpl::getLaboratoryVisitResult(std::string visitId) {
    auto found = co_await send(LabEndpoints::getLaboratoryVisitResult(visitId));
    // The reply is moved on whole, because withResultPeople needs its raw body as well as the
    // parsed record.
    co_return co_await withResultPeople(std::move(found));
}
LabRepoImpl::One<LabOrderResult> LabRepoImpl::getResultWithIds(CreateBodyResultWithIds body) {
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
    // A single reply of the wrong shape empties the whole period, as do a failed request and a
    // reply that is not a list.
    if (!people.body) co_return results;
    // One entity-map request serves every visit of the period.
    const auto shared = co_await entityMapOf(*people.body);
    try {
        results.reserve(list.size());
        // Each result gets the same pointer, so thirty visits share one map and none copies it.
        // The pointer is null when the entity-map request failed.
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
// For callers that already hold the parsed replies. Null means either that the replies had the
// wrong shape or that the request failed; an empty list still sends a request, with no ids in it.
QCoro::Task<std::shared_ptr<const IdsMapResponse>> LabRepoImpl::getObjects(Json replies) {
    const ResultPeople people = resultPeopleOf(replies);
    if (!people.body) co_return std::shared_ptr<const IdsMapResponse>();
    co_return co_await entityMapOf(*people.body);
}

} // namespace his
