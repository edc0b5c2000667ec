/*
 * Sends the requests of the emd area and turns their replies into what the screens need. Most
 * methods only build a request with EmdEndpoints and return the task of send, so the caller gets
 * the whole response and handles failure itself. The others await the reply and pass it to a
 * helper of the local namespace, which decodes it and reduces it to a list, an optional value or
 * nothing. The two cancel methods also run a dialog: they ask for a reason, send the request, then
 * report the outcome, and the screen may be destroyed at either wait.
 */
#include "core/orders/emd_repo.h"

#include <string>

#include <QPointer>

#include "core/base/clock.h"
#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/net/reply_lists.h"
#include "core/net/reply_message.h"
#include "core/orders/emd_bodies.h"
#include "core/orders/emd_popups.h"
#include "core/orders/emd_records.h"
#include "core/orders/orders_endpoints.h"
#include "core/orders/solr_response.h"
#include "core/patient/citizen_notice.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Builds a request body with a single text entry: "visitId" and "7" give {"visitId": "7"}.
Json oneKey(const char* key, const std::string& value) {
    Json body = Json::object();
    body[key] = value;
    return body;
}

// The receiptType is fixed here and sent as text, not as a number; callers choose only the
// diagnosis and the citizen.
Json tabletsForDiagnosis(const std::string& diagCode, const std::string& regNo) {
    Json body = Json::object();
    body["diagCode"] = diagCode;
    body["regNo"] = regNo;
    body["receiptType"] = "1";
    return body;
}

// The search text is sent empty, so the category is the only thing the caller can narrow by.
Json tabletsInCategory(const std::string& category) {
    Json body = Json::object();
    body["category"] = category;
    body["search"] = "";
    return body;
}

// The text under a key of a decoded reply; empty when absent, null or empty.
std::string textAt(const Json& reply, const char* key) {
    // A reply that is not an object, such as an array or a bare number, has no keys to look up and
    // counts as having no text.
    if (!reply.is_object()) return {};
    const auto it = reply.find(key);
    if (it == reply.end() || it->is_null()) return {};
    // A string is returned as it is, without JSON quotes; any other kind goes through textForm.
    return it->is_string() ? it->get<std::string>() : textForm(*it);
}

// The service's own success mark: the text form of its "code" holds "200".
bool codeSaysDone(const Json& reply) {
    // A reply that is not an object, or has no "code", counts as not done, so a true result also
    // proves that the reply is an object.
    if (!reply.is_object()) return false;
    const auto code = reply.find("code");
    return code != reply.end() && textForm(*code).find("200") != std::string::npos;
}

// The first of the texts that is not empty, else the translation of the key.
QString firstOr(std::initializer_list<std::string> texts, const char* key) {
    // The order of the texts is their priority, and the translation is used only when all of them
    // are empty.
    for (const auto& text : texts)
        if (!text.empty()) return QString::fromStdString(text);
    return translate(key);
}

// Prefers the service's own description, then the message of the response, then the translated
// "Error", so the user sees a text even when the reply could not be decoded.
QString failureText(const Json& reply, const ResponseMeta& meta) {
    return firstOr({textAt(reply, "description"), meta.ownMessage().value_or("")}, "Error");
}

// The success text of cancelService: the service's description when it sent one, else the
// translation.
QString canceledText(const Json& reply) { return firstOr({textAt(reply, "description")}, "Emd_service_canceled"); }

// The response's message, else the translation of the key.
QString messageOr(const ResponseMeta& meta, const char* key) { return firstOr({meta.ownMessage().value_or("")}, key); }

// Picks the three codes of a DRG entry that the cost request needs; getHicsCost turns the result
// into JSON.
CreateBodyHicsCost hicsCostOf(const DrgDiagnose& drg) {
    CreateBodyHicsCost body;
    body.serviceId = drg.hssubtypecode;
    body.drgCode = drg.drgcode;
    body.icdCode = drg.icd10code;
    return body;
}

// Shared by both cancel methods. They differ in the date and the visit: cancelService passes the
// current time and a visit id, cancelForce the caller's date and no visit.
CreateBodyEmdServiceCancel cancelBody(DateTime canceledDate, const EmdCancelReason& answer, std::string regNo,
                                      std::string serviceNumber, std::optional<std::string> visitId) {
    CreateBodyEmdServiceCancel body(canceledDate);
    body.serviceNumber = std::move(serviceNumber);
    body.reason = answer.reason;
    body.regNo = std::move(regNo);
    body.visitId = std::move(visitId);
    body.isBudgetExceed = answer.budgetExceeded;
    return body;
}

// A failed call and an undecodable reply both give an empty list without a message, so the caller
// can't tell them from a citizen without organisations.
std::vector<EmdOrgItem> orgItemsOf(const ResponseHelper<>& reply) {
    if (!reply.isSuccess) return {};
    const Json decoded = parseReplyText(reply.body);
    // value() may only be called on an object; on other kinds of JSON it throws.
    if (!decoded.is_object()) return {};
    return readEach<EmdOrgItem>(decoded.value("resultData", Json()), readerOf<EmdOrgItem>());
}

// A failed call returns an empty list silently; the toast is only for a reply that arrived without
// a usable list.
std::vector<EmdDrugTablet> allowedTabletsOf(const ResponseHelper<>& reply) {
    if (!reply.isSuccess) return {};
    const Json decoded = parseReplyText(reply.body);
    // The key must be known to exist before it is indexed, because decoded is const and indexing a
    // const object by an absent key is not allowed. An empty array passes this test and raises no
    // toast.
    if (decoded.is_object() && decoded.contains("listTabletModel") && decoded["listTabletModel"].is_array())
        return readEach<EmdDrugTablet>(decoded["listTabletModel"], readerOf<EmdDrugTablet>());
    Notifier::error(failureText(decoded, reply));
    return {};
}

// The items of a coded answer: under "result", or "result" -> "content" for drugs. An answer
// whose code is not 200 opens the error popup over the current screen.
template <class T> std::vector<T> codedItemsOf(const ResponseHelper<>& reply, bool underContent) {
    // No popup here for a call that failed; the popup below is for an answer that arrived with
    // another code.
    if (!reply.isSuccess) return {};
    const Json decoded = parseReplyText(reply.body);
    if (!codeSaysDone(decoded)) {
        EmdPopups::showError(nullptr, failureText(decoded, reply));
        return {};
    }
    // Calling value() needs an object, which codeSaysDone has already established.
    const Json result = decoded.value("result", Json());
    // For drugs, {"result": {"content": [...]}} yields the inner array. When result is not an
    // object it is used directly, even if underContent is set.
    const Json items = underContent && result.is_object() ? result.value("content", Json()) : result;
    return readEach<T>(items, readerOf<T>());
}

std::optional<Money> paymentOf(const ResponseHelper<>& reply) {
    if (!reply.isSuccess) return std::nullopt;
    // The whole body is the amount, not a JSON object with a key; a missing body is tried as empty
    // text.
    const auto amount = Money::tryParse(reply.body.value_or(""));
    // The log line leaves out the reply's text.
    if (!amount) diag::printError("getPayment: the reply is not a decimal number");
    return amount;
}

std::optional<DrgDiagnose> firstDrgOf(const ResponseHelper<SolrResponse<DrgDiagnose>>& reply) {
    // The checks run from left to right: result must be present before docs is read, and docs must
    // not be empty before front() is called below.
    if (!reply.isSuccess || !reply.result || reply.result->docs.empty()) return std::nullopt;
    return reply.result->docs.front();
}

} // namespace HIS_LOCAL
} // namespace

// The one shared object is built at the first call and lives until the program ends.
EmdRepoImpl& EmdRepoImpl::instance() {
    static EmdRepoImpl repo;
    return repo;
}

EmdRepo::One<EmdPatientDetails> EmdRepoImpl::getEmdPatientDetails(std::string regNo) {
    return send(EmdEndpoints::getEmdPatientDetails(regNo));
}
EmdRepo::Page<EmdProcess> EmdRepoImpl::searchInsurance(const BaseFilter& filter) {
    return send(EmdEndpoints::searchInsurance(filter));
}
EmdRepo::Page<EmdDiagnosis> EmdRepoImpl::searchEmdDiagnosis(const BaseFilter& filter) {
    return send(EmdEndpoints::searchEmdDiagnosis(filter));
}
QCoro::Task<bool> EmdRepoImpl::sendNotification(Json data) { return sendCitizenNotice(std::move(data)); }
EmdRepo::One<EmdList> EmdRepoImpl::createEmdList(const CreateBodyEmdList& body) {
    return send(EmdEndpoints::createEmdList(body));
}

EmdRepo::List<EmdOrgItem> EmdRepoImpl::getOrgList(std::string regNum) {
    const auto reply = co_await send(EmdEndpoints::getOrgList(HIS_LOCAL::oneKey("regNum", regNum)));
    co_return HIS_LOCAL::orgItemsOf(reply);
}

EmdRepo::Page<EmdList> EmdRepoImpl::searchEmdList(const BaseFilter& filter) { return send(EmdEndpoints::searchEmdList(filter)); }
EmdRepo::Page<EmdApproval> EmdRepoImpl::getEmdApprovalList(std::string regNo) {
    return send(EmdEndpoints::getEmdApprovalList(regNo));
}
EmdRepo::Page<EmdHicsCost> EmdRepoImpl::getHicsCost(const DrgDiagnose& drg) {
    // The entry is reduced to JSON before the request is made, so nothing later depends on the
    // caller's drg.
    return send(EmdEndpoints::getHicsCost(HIS_LOCAL::hicsCostOf(drg).toJson()));
}

QCoro::Task<std::optional<Money>> EmdRepoImpl::getPayment(std::string id) {
    const auto reply = co_await send(EmdEndpoints::getPayment(id));
    co_return HIS_LOCAL::paymentOf(reply);
}

EmdRepo::One<EmdDiagnosis> EmdRepoImpl::getEmdDiagnosis(std::string id) { return send(EmdEndpoints::getEmdDiagnosis(id)); }
EmdRepo::One<EmdList> EmdRepoImpl::updateEmdList(std::string id, const CreateBodyEmdList& body) {
    return send(EmdEndpoints::updateEmdList(id, body));
}
EmdRepo::One<NoResult> EmdRepoImpl::sendEpisode(const CreateBodyEmdSendEpisode& body) {
    return send(EmdEndpoints::sendEpisode(body));
}

QCoro::Task<bool> EmdRepoImpl::cancelService(QObject* screen, std::string regNo, std::string serviceNumber,
                                             std::string visitId) {
    // The screen may be destroyed while the dialog or the request is awaited. The QPointer turns
    // null then, so after a wait it must be tested and used in place of the raw pointer.
    const QPointer<QObject> open(screen);
    const auto answer = co_await EmdPopups::askCancelReason(screen);
    // Closing the dialog without an answer ends here, before anything is sent.
    if (!answer) co_return false;
    // The service number is copied into the body, not moved, because the log line after the
    // request still needs it.
    const auto body = HIS_LOCAL::cancelBody(Clock::now(), *answer, regNo, serviceNumber, visitId);
    const auto reply = co_await send(EmdEndpoints::cancelService(body));
    // The body names the citizen: only the service number goes to the log.
    diag::print("CANCEL REQUEST: service " + serviceNumber);
    // The insurer's answer may name the citizen too: its status only.
    diag::print("CANCEL RESPONSE: status " + std::to_string(reply.statusCode));
    // Decoded before success is tested, since both the success text and the failure text may come
    // from the reply's description.
    const Json decoded = parseReplyText(reply.body);
    // Both marks are needed: the call itself must have succeeded and the service's code must say
    // so too.
    if (reply.isSuccess && HIS_LOCAL::codeSaysDone(decoded)) {
        // The screen decides only whether a message is shown; the result is true even when it has
        // closed meanwhile.
        if (open) EmdPopups::showInfo(open, HIS_LOCAL::canceledText(decoded));
        co_return true;
    }
    if (open) EmdPopups::showError(open, HIS_LOCAL::failureText(decoded, reply));
    co_return false;
}

// Works like cancelService up to the request, but judges the outcome by the call alone, without
// decoding the reply, and takes its texts from the response's message.
QCoro::Task<bool> EmdRepoImpl::cancelForce(DateTime canceledDate, QObject* screen, std::string regNo,
                                           std::string serviceNumber) {
    const QPointer<QObject> open(screen);
    const auto answer = co_await EmdPopups::askCancelReason(screen);
    if (!answer) co_return false;
    const auto body = HIS_LOCAL::cancelBody(canceledDate, *answer, regNo, serviceNumber, std::nullopt);
    const auto reply = co_await send(EmdEndpoints::cancelForce(body));
    // Unlike in cancelService, a closed screen ends the method with false whatever the reply was,
    // so here false does not prove that the service is still active.
    if (!open) co_return false;
    if (reply.isSuccess) {
        EmdPopups::showInfo(open, HIS_LOCAL::messageOr(reply, "Emd_service_canceled"));
        co_return true;
    }
    EmdPopups::showError(open, HIS_LOCAL::messageOr(reply, "Error"));
    co_return false;
}

EmdRepo::One<EmdProcess> EmdRepoImpl::saveComplete(const CreateBodyEmdInsuranceComplete& body) {
    return send(EmdEndpoints::saveComplete(body));
}
EmdRepo::One<NoResult> EmdRepoImpl::addVisit(const CreateBodyEmdInsuranceComplete& body) {
    return send(EmdEndpoints::addVisit(body));
}

QCoro::Task<std::optional<DrgDiagnose>> EmdRepoImpl::getDrgDiagnose(std::string code) {
    // This lookup goes through PmsApi and not through send, and its reply carries a typed list of
    // documents, of which firstDrgOf keeps the first.
    const auto reply = co_await PmsApi::getDrgDiagnose(EmdEndpoints::drgByCodeQuery(code));
    co_return HIS_LOCAL::firstDrgOf(reply);
}

EmdRepo::One<EmdSaveServiceResponse> EmdRepoImpl::saveService(const CreateBodyEmdService& body) {
    return send(EmdEndpoints::saveService(body));
}
EmdRepo::One<EmdApproval> EmdRepoImpl::setApproval(const CreateBodyEmdZaalt& body) {
    return send(EmdEndpoints::setApproval(body));
}
EmdRepo::One<EmdDiagnosis> EmdRepoImpl::createEmdDiagnosis(const CreateBodyEmdDiagnose& body) {
    return send(EmdEndpoints::createEmdDiagnosis(body));
}
EmdRepo::Page<EmdHicsExam> EmdRepoImpl::getHicsExam() { return send(EmdEndpoints::getHicsExam()); }
EmdRepo::One<NoResult> EmdRepoImpl::sendEmdListDisability(std::string visitId) {
    return send(EmdEndpoints::sendEmdListDisability(HIS_LOCAL::oneKey("visitId", visitId)));
}
EmdRepo::One<EmdSaveServiceResponse> EmdRepoImpl::sendService(const CreateBodyEmdSendService& body) {
    return send(EmdEndpoints::sendService(body));
}

EmdRepo::List<EmdDrugTablet> EmdRepoImpl::getTabletByDiagnosis(std::string diagCode, std::string regNo) {
    const auto reply = co_await send(EmdEndpoints::getTabletByDiagnosis(HIS_LOCAL::tabletsForDiagnosis(diagCode, regNo)));
    co_return HIS_LOCAL::allowedTabletsOf(reply);
}

EmdRepo::List<EmdTabletCategory> EmdRepoImpl::tabletCategories() {
    const auto reply = co_await send(EmdEndpoints::tabletCategories());
    // Categories lie directly under "result", hence false; the drugs of a category lie one level
    // deeper, hence true in the method below.
    co_return HIS_LOCAL::codedItemsOf<EmdTabletCategory>(reply, false);
}

EmdRepo::List<EmdDrugTablet> EmdRepoImpl::tabletsByCategory(std::string category) {
    const auto reply = co_await send(EmdEndpoints::tabletsByCategory(HIS_LOCAL::tabletsInCategory(category)));
    co_return HIS_LOCAL::codedItemsOf<EmdDrugTablet>(reply, true);
}

EmdRepo::One<NoResult> EmdRepoImpl::savePrescription(const CreateBodyEmdPrescription& body) {
    return send(EmdEndpoints::savePrescription(body));
}

} // namespace his
