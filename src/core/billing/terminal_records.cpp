/*
 * Maps the terminal services' requests and answers to and from JSON. Most records only declare
 * their keys in describe, and the shared schema code does the reading and writing from that list.
 * Two answers need more: the Golomt one is unpacked from JSON text inside JSON, and the Databank
 * one has its error message picked out of the raw reply. The constructors that take Money convert
 * it from hundredths into the form each service expects, a number for TDB and text for Databank.
 */
#include "core/billing/terminal_records.h"

#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/base/schema.h"
#include "core/billing/desk_amounts.h"

namespace his {

void CreateBodyGolomtPostRequest::describe(Schema<CreateBodyGolomtPostRequest>& s) {
    using G = CreateBodyGolomtPostRequest;
    // These strings are the wire spelling, which differs between services: requestID and
    // terminalID here, requestId in the TDB request. Renaming a member is harmless, changing a
    // string is not.
    s.field("requestID", &G::requestID)
        .field("portNo", &G::portNo)
        .field("timeout", &G::timeout)
        .field("terminalID", &G::terminalID)
        .field("amount", &G::amount)
        .field("currencyCode", &G::currencyCode)
        .field("operationCode", &G::operationCode)
        .field("bandWidth", &G::bandWidth)
        .field("cMode", &G::cMode)
        .field("cMode2", &G::cMode2)
        .field("additionalData", &G::additionalData)
        .field("cardEntryMode", &G::cardEntryMode)
        .field("fileData", &G::fileData);
}
HIS_BODY_DEFAULTS(CreateBodyGolomtPostRequest)

void GolomtPosResponse::describe(Schema<GolomtPosResponse>& s) {
    using G = GolomtPosResponse;
    s.field("data", &G::data).field("responseCode", &G::responseCode).field("responseDesc", &G::responseDesc);
}

GolomtPosResponse GolomtPosResponse::fromJson(const Json& json) {
    // Each failed step throws with the key, what was expected and what was found, so the error
    // tells a missing PosResult from one of the wrong kind or with broken text inside.
    if (!json.is_object()) throw RecordReadError(kRecordName, "", "object", jsonKindName(json));
    const auto at = json.find("PosResult");
    if (at == json.end() || at->is_null()) throw RecordReadError(kRecordName, "PosResult", "value", "nothing");
    if (!at->is_string()) throw RecordReadError(kRecordName, "PosResult", "text", jsonKindName(*at));
    // PosResult holds a string that is itself JSON, so it is parsed a second time. For example
    // {"PosResult": "{\"responseCode\":\"0\"}"} gives a record whose responseCode is "0".
    const JsonParsed inner = parseJsonLimited(at->get_ref<const std::string&>());
    if (!inner.ok()) throw RecordReadError(kRecordName, "PosResult", "JSON text", "unreadable text");
    // Reads the inner object straight through the schema; calling fromJson again would look for
    // another PosResult inside it.
    return readRecord<GolomtPosResponse>(inner.value);
}

// Writes the three keys without the PosResult wrapper, so this output cannot be given back to
// fromJson, which would throw for the missing key.
Json GolomtPosResponse::toJson() const { return writeRecord(*this); }

void TdbTerminalInfo::describe(Schema<TdbTerminalInfo>& s) {
    using T = TdbTerminalInfo;
    // All four keys are required, unlike those of the purchase answer below, where the fields may
    // be absent.
    s.required("terminalId", &T::terminalId)
        .required("deviceName", &T::deviceName)
        .required("appName", &T::appName)
        .required("version", &T::version);
}
HIS_RECORD_DEFAULTS(TdbTerminalInfo)

void TdbPosTerminal::describe(Schema<TdbPosTerminal>& s) {
    using T = TdbPosTerminal;
    // info is a nested record with required keys of its own, so a terminal entry has to satisfy
    // both lists.
    s.required("serialNumber", &T::serialNumber).required("info", &T::info).required("portName", &T::portName);
}
HIS_RECORD_DEFAULTS(TdbPosTerminal)

CreateBodyTdbPosRequest::CreateBodyTdbPosRequest(std::string requestId, Money amount)
    : requestId(std::move(requestId)), amount1(double(amount.minorUnits()) / 100.0) {}

// Both amounts are sent as numbers. The Money constructor fills amount1 only: 1500050 hundredths
// becomes 15000.5, while amount2 stays 0.0, originalId 0 and transactionCode "NormalPurchase".
void CreateBodyTdbPosRequest::describe(Schema<CreateBodyTdbPosRequest>& s) {
    using T = CreateBodyTdbPosRequest;
    s.field("requestId", &T::requestId)
        .field("amount1", &T::amount1)
        .field("amount2", &T::amount2)
        .field("transactionCode", &T::transactionCode)
        .field("originalId", &T::originalId);
}
HIS_BODY_DEFAULTS(CreateBodyTdbPosRequest)

void TdbPosResponse::describe(Schema<TdbPosResponse>& s) {
    using T = TdbPosResponse;
    // The members are optional, so code that uses this answer must allow for a missing value,
    // success included.
    s.field("success", &T::success)
        .field("requestId", &T::requestId)
        .field("reversed", &T::reversed)
        .field("amount1", &T::amount1)
        .field("amount2", &T::amount2)
        .field("discountAmount", &T::discountAmount)
        .field("invoiceId", &T::invoiceId)
        .field("originalId", &T::originalId)
        .field("transactionCode", &T::transactionCode)
        .field("terminalId", &T::terminalId)
        .field("merchantId", &T::merchantId)
        .date("date", &T::date, DateRead::LocalLenient)
        .field("issuer", &T::issuer)
        .field("pan", &T::pan)
        .field("cardOwner", &T::cardOwner)
        .field("approvalCode", &T::approvalCode)
        .field("rrn", &T::rrn)
        .field("transactionNumber", &T::transactionNumber)
        .field("transactionId", &T::transactionId)
        .field("cvmType", &T::cvmType)
        .field("responseCode", &T::responseCode)
        .field("error", &T::error);
}
HIS_RECORD_DEFAULTS(TdbPosResponse)

void CreateBodyDatabankParam::describe(Schema<CreateBodyDatabankParam>& s) {
    using P = CreateBodyDatabankParam;
    s.field("db_ref_no", &P::db_ref_no).field("amount", &P::amount);
}
HIS_BODY_DEFAULTS(CreateBodyDatabankParam)

CreateBodyDatabank::CreateBodyDatabank(std::string refNo, Money amount) {
    // The moved reference number and the amount go into the nested parameters; service_name keeps
    // its default.
    service_params.db_ref_no = std::move(refNo);
    // This service takes the amount as text, so the number passes through realText, which keeps a
    // decimal part even for whole amounts.
    service_params.amount = realText(double(amount.minorUnits()) / 100.0);  // 15000 as "15000.0"
}

void CreateBodyDatabank::describe(Schema<CreateBodyDatabank>& s) {
    using D = CreateBodyDatabank;
    s.field("service_name", &D::service_name)
        .custom("service_params", nullptr, [](const D& d, Json& out) {
            // The nested record writes itself, which puts a JSON object under the key rather than
            // text.
            out = d.service_params.toJson();
            return true;
        });
}
HIS_BODY_DEFAULTS(CreateBodyDatabank)

void DatabankSendRequestResponse::describe(Schema<DatabankSendRequestResponse>& s) {
    using D = DatabankSendRequestResponse;
    // field gives the camel-case key used for writing, and the readFrom after it names the
    // snake-case key the device sends: "db_ref_no" comes in and "dbRefNo" goes out. model and
    // version are spelled alike in both styles and need no second name.
    s.field("dbRefNo", &D::dbRefNo)
        .readFrom("dbRefNo", {"db_ref_no"})
        .field("model", &D::model)
        .field("posFirmware", &D::posFirmware)
        .readFrom("posFirmware", {"pos_firmware"})
        .field("readerId", &D::readerId)
        .readFrom("readerId", {"reader_id"})
        .field("responseCode", &D::responseCode)
        .readFrom("responseCode", {"response_code"})
        .field("responseMsg", &D::responseMsg)
        .readFrom("responseMsg", {"response_msg"})
        .field("termAppName", &D::termAppName)
        .readFrom("termAppName", {"term_app_name"})
        .field("terminalDate", &D::terminalDate)
        .readFrom("terminalDate", {"terminal_date"})
        .field("version", &D::version);
}
HIS_RECORD_DEFAULTS(DatabankSendRequestResponse)

std::string DatabankSendRequestResponse::toString() const { return toJson().dump(); }

void DatabankBaseResponse::describe(Schema<DatabankBaseResponse>& s) {
    using D = DatabankBaseResponse;
    s.field("status", &D::status).field("response", &D::response);
}

DatabankBaseResponse DatabankBaseResponse::fromJson(const Json& json) {
    auto r = readRecord<DatabankBaseResponse>(json);
    // An optional compared with false is equal only when it holds false, so an answer without
    // "status" skips this block.
    if (r.status == false) {
        // The record read above has no member for "Exception", so the message has to come from the
        // raw JSON.
        const auto response = json.find("response");
        std::string message;
        // Each level is checked for presence and kind before going deeper; a gap at any of them
        // leaves the message empty instead of throwing.
        if (response != json.end() && response->is_object()) {
            const auto exception = response->find("Exception");
            if (exception != response->end() && exception->is_object()) {
                const auto text = exception->find("ErrorMessage");
                if (text != exception->end() && text->is_string()) message = text->get<std::string>();
            }
        }
        // Set even when no text was found, so after a false status errorMessage always holds a
        // value, possibly "".
        r.errorMessage = message;
        diag::print("errorMessage: " + message);
    }
    return r;
}

Json DatabankBaseResponse::toJson() const { return writeRecord(*this); }

std::string DatabankBaseResponse::toString() const {
    Json out = Json::object();
    out["status"] = status ? Json(*status) : Json();
    // The inner record goes in as a string, not an object, so its quotes are escaped in the
    // result. An absent status or response is written as null, and errorMessage is left out.
    out["response"] = response ? Json(response->toString()) : Json();
    return out.dump();
}

} // namespace his
