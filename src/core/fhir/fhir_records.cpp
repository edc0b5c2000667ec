/*
 * Binds the exchange records to their JSON keys and picks single facts out of raw FHIR replies:
 * the id of a search's first resource and the message of an error outcome. The reply readers parse
 * the body themselves and check the type of each level before going down, so an unexpected shape
 * ends in nothing instead of an exception from a wrong type. fhirErrorMessage ties them to the
 * server's own message as the fallback.
 */
#include "core/fhir/fhir_records.h"

#include "core/base/schema.h"
#include "core/net/reply_lists.h"

namespace his {

void FhirQueryResponse::describe(Schema<FhirQueryResponse>& s) {
    using F = FhirQueryResponse;
    s.field("page", &F::page)
        .field("count", &F::count)
        .field("totalRecords", &F::totalRecords)
        .field("totalPages", &F::totalPages)
        .field("data", &F::data);
}
HIS_RECORD_DEFAULTS(FhirQueryResponse)

void FhirHospital::describe(Schema<FhirHospital>& s) {
    using H = FhirHospital;
    // The secret and the key are readOnly rows: they are taken in from a reply but left out when
    // the hospital is written. Turning them into field rows would send them out with the record.
    s.field("id", &H::id)
        .field("name", &H::name)
        .field("code", &H::code)
        .field("logo", &H::logo)
        .field("address", &H::address)
        .field("phone", &H::phone)
        .field("email", &H::email)
        .field("fhirLink", &H::fhirLink)
        .field("authType", &H::authType)
        .field("clientId", &H::clientId)
        .readOnly("clientSecret", &H::clientSecret)
        .readOnly("apiKey", &H::apiKey)
        .field("active", &H::active);
}
HIS_RECORD_DEFAULTS(FhirHospital)

void FhirBatch::describe(Schema<FhirBatch>& s) {
    using B = FhirBatch;
    // LocalLenient lets a batch with an unreadable date still load, just without that date. The
    // hospital has two keys, "hospital" for writing and "hospitalInfo" for reading, both bound to
    // the one member.
    s.field("id", &B::id)
        .field("patientId", &B::patientId)
        .field("hospitalId", &B::hospitalId)
        .field("hospitalFhirUrl", &B::hospitalFhirUrl)
        .field("status", &B::status)
        .date("createdAt", &B::createdAt, DateRead::LocalLenient)
        .date("updatedAt", &B::updatedAt, DateRead::LocalLenient)
        .field("patientRd", &B::patientRd)
        .field("patient", &B::patient)
        .field("hospital", &B::hospitalInfo)
        .readFrom("hospital", {"hospitalInfo"});
}
HIS_RECORD_DEFAULTS(FhirBatch)

std::optional<std::string> fhirFirstResourceId(const ResponseHelper<>& reply) {
    if (!reply.isSuccess) return std::nullopt;
    const Json bundle = parseReplyText(reply.body);
    if (!bundle.is_object()) return std::nullopt;
    const auto entries = bundle.find("entry");
    // Only the first entry is looked at, and an empty list must be ruled out before front() is
    // called.
    if (entries == bundle.end() || !entries->is_array() || entries->empty()) return std::nullopt;
    const Json& first = entries->front();
    if (!first.is_object()) return std::nullopt;
    const auto resource = first.find("resource");
    if (resource == first.end() || !resource->is_object()) return std::nullopt;
    const auto id = resource->find("id");
    // An empty id counts as none, so a caller that gets a value can rely on it having characters.
    if (id == resource->end() || !id->is_string() || id->get_ref<const std::string&>().empty()) return std::nullopt;
    return id->get<std::string>();
}

namespace {
namespace HIS_LOCAL {

// A missing key and a value that is not a string both give the empty text, which the callers treat
// as absent.
std::string textAt(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

} // namespace HIS_LOCAL
} // namespace

// The reply's success flag is not looked at; the body alone decides. An error with diagnostics
// "A", a warning "B" and a fatal issue whose details text is "C" give "A; C".
std::optional<std::string> fhirOutcomeMessage(const ResponseMeta& reply) {
    const Json outcome = parseReplyText(reply.body);
    if (!outcome.is_object() || HIS_LOCAL::textAt(outcome, "resourceType") != "OperationOutcome") return std::nullopt;
    const auto issues = outcome.find("issue");
    if (issues == outcome.end() || !issues->is_array()) return std::nullopt;
    std::string message;
    bool failed = false;
    for (const Json& issue : *issues) {
        if (!issue.is_object()) continue;
        const std::string severity = HIS_LOCAL::textAt(issue, "severity");
        // Warnings and information may accompany a request that worked, so they do not count as
        // errors.
        if (severity != "error" && severity != "fatal") continue;
        failed = true;
        std::string text = HIS_LOCAL::textAt(issue, "diagnostics");
        // The details are used only when the diagnostics are empty; an issue with neither adds
        // nothing to the message.
        if (const auto details = issue.find("details"); text.empty() && details != issue.end() && details->is_object())
            text = HIS_LOCAL::textAt(*details, "text");
        if (text.empty()) continue;
        if (!message.empty()) message += "; ";
        message += text;
    }
    if (!failed || message.empty()) return std::nullopt;
    return message;
}

std::optional<std::string> fhirErrorMessage(const ResponseMeta& reply) {
    // The outcome goes first because it names the issues themselves; whether the call failed is
    // for the caller to decide.
    if (auto outcome = fhirOutcomeMessage(reply)) return outcome;
    return reply.ownMessage();
}

} // namespace his
