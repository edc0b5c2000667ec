/*
 * Fetches filled templates, compositions and patients for the clinical record and turns the
 * replies into typed values. Each coroutine builds a request body, awaits the reply and hands it
 * to a plain function in encounter_detail that does the reading, so the reading needs no network.
 * Flat composition maps are searched by the tail of their keys, and sibling values are found by
 * rebuilding the path with the same repeat index. Most readers that return plain values log
 * unreadable data and return an empty result. Template ids come from the environment, with fixed
 * ids as fallback.
 */
#include "core/emr/encounter_repo.h"

#include <cstdint>
#include <exception>
#include <string_view>

#include "core/base/base_filter.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/base/schema.h"
#include "core/base/string_extensions.h"
#include "core/emr/emr_endpoints.h"
#include "core/emr/encounter.h"
#include "core/emr/encounter_bodies.h"
#include "core/patient/patient.h"
#include "core/store/env.h"
#include "core/templates/template_bodies.h"
#include "core/templates/template_records.h"

namespace his {
// Named rather than anonymous: unity batches share one anonymous namespace per batch.
namespace encounter_detail {

using Summary = EncounterRepoImpl::SummaryData;
using RedFlags = EncounterRepoImpl::RedFlags;

// Names the patient and leaves the encounter unset, the counterpart of visitTemplateBody, which
// names the visit and leaves the patient unset.
CreateBodyTemplateIds patientTemplatesBody(std::string patientId, std::vector<std::string> templateIds) {
    CreateBodyTemplateIds body;
    body.templateIds = std::move(templateIds);
    body.patientId = std::move(patientId);
    return body;
}

CreateBodyTemplateIds patientTemplateBody(std::string patientId, std::string templateId) {
    return patientTemplatesBody(std::move(patientId), std::vector<std::string>{templateId});
}

// One page of a query: `limit` is sent as "fetch" and the text as "q", so page 3 of 20 rows has
// offset 40 and fetch 20.
Json aqlBody(std::string query, int limit, std::int64_t offset) {
    Json body = Json::object();
    body["offset"] = offset;
    body["fetch"] = limit;
    body["q"] = std::move(query);
    return body;
}

// The repeated group a flat-map key belongs to: its first ":<digits>" piece when that is the
// second piece of the key, else nothing.
std::string repeatIndexOf(std::string_view key) {
    const auto pieces = StringExtensions::splitOpenEhrKeyByNumber(key);
    // An empty answer is usable as it stands: callers paste it between two path parts, and a key
    // without an index leads to siblings without one.
    if (pieces.size() > 1 && pieces[1].starts_with(':')) return pieces[1];
    return {};
}

bool endsWith(std::string_view text, std::string_view tail) { return text.ends_with(tail); }

// The throw is meant to be caught by the reader of the whole reply, which logs it and gives up
// that reply.
std::string requiredText(const Json& value, const std::string& key) {
    if (!value.is_string()) throw RecordReadError("TemplateResult", key, "text", jsonKindName(value));
    return value.get<std::string>();
}

// A missing key and a null both mean no value; a number, list or map under the key throws.
std::optional<std::string> optionalText(const Json& result, const std::string& key) {
    const auto it = result.find(key);
    if (it == result.end() || it->is_null()) return std::nullopt;
    return requiredText(*it, key);
}

// The match is exact and case-sensitive. Unlike the text readers, a status of another kind does
// not throw but counts as not active.
bool isActive(const Json& result, const std::string& statusKey) {
    const auto it = result.find(statusKey);
    return it != result.end() && it->is_string() && it->get_ref<const std::string&>() == "Active";
}

// Where a red-flag template keeps a group's flag text and its status.
struct FlagPaths {
    // The flag's key is recognised by its tail; head, repeat index and status tail together give
    // the key of its status.
    std::string_view flagTail;
    std::string_view statusHead;
    std::string_view statusTail;
};
constexpr FlagPaths kPatientFlagPaths{"/bg55/bg63/bg64", "bg27", "/bg55/bg68/bg71|value"};
constexpr FlagPaths kSummaryFlagPaths{"/dp16/dp30/dp33", "dp6", "/dp16/dp17/dp21|value"};

std::vector<std::string> activeFlags(const Json& result, const FlagPaths& paths) {
    std::vector<std::string> flags;
    for (auto it = result.begin(); it != result.end(); ++it) {
        if (!endsWith(it.key(), paths.flagTail)) continue;
        // For the patient paths, "bg27:1/bg55/bg63/bg64" has index ":1", so its status is looked
        // up at "bg27:1/bg55/bg68/bg71|value".
        const std::string status =
            std::string(paths.statusHead) + repeatIndexOf(it.key()) + std::string(paths.statusTail);
        // The text is read only once the status is active, so a value of the wrong kind in an
        // inactive group does no harm.
        if (isActive(result, status)) flags.push_back(requiredText(*it, it.key()));
    }
    return flags;
}

std::vector<Allergy> allergiesOf(const Json& result) {
    std::vector<Allergy> allergies;
    for (auto it = result.begin(); it != result.end(); ++it) {
        // The name's key is what makes an allergy: a group that has other values but no name adds
        // nothing.
        if (!endsWith(it.key(), "/do83/do86/do90")) continue;
        // The prefix shared by the group's values. A name at "do27/do31:2/do83/do86/do90" gives
        // "do27/do31:2/do83", so its reaction is read at "do27/do31:2/do83/do135/do138" and not
        // from another allergy.
        const std::string group = "do27/do31" + repeatIndexOf(it.key()) + "/do83";
        Allergy a;
        a.name = requiredText(*it, it.key());
        a.criticality = optionalText(result, group + "/do110/do111|value");
        a.reaction = optionalText(result, group + "/do135/do138");
        a.category = optionalText(result, group + "/do116/do118|value");
        a.comment = optionalText(result, group + "/do125/do129");
        allergies.push_back(std::move(a));
    }
    return allergies;
}

// Callers may dereference the result only after this returns true; a successful reply can still
// come without one.
bool hasResults(const ResponseHelper<TemplateResult>& reply) {
    return reply.isSuccess && reply.result && !reply.result->empty();
}

void reportUnreadable(const char* what, const std::exception& error) {
    diag::printError(std::string("Unreadable ") + what + ": " + error.what());
}

// The raw part is an empty object rather than a null, so it can be searched like a filled one.
RedFlags noRedFlags() { return {{}, Json::object()}; }

RedFlags redFlagsOf(const ResponseHelper<TemplateResult>& reply) {
    if (!hasResults(reply)) return noRedFlags();
    try {
        // The whole raw reply goes along with the flags and is kept even when the template has no
        // first result and the flags stay empty.
        RedFlags out{{}, reply.result->raw};
        if (const Json* first = reply.result->firstResult(kRedFlagTemplateId))
            out.first = activeFlags(*first, kPatientFlagPaths);
        return out;
    } catch (const std::exception& e) {
        // One unreadable value drops the whole answer, including flags already collected, rather
        // than showing a partial list.
        reportUnreadable("red flags", e);
        return noRedFlags();
    }
}

// The template id decides which type the summary value holds; a template without a reader of its
// own is passed on as its raw map. The checks run in order, so if settings give two templates the
// same id the earlier one wins.
EncounterRepoImpl::SummaryValue summaryValueOf(const std::string& templateId, const Json& first) {
    if (templateId == allergyTemplateId()) return allergiesOf(first);
    if (templateId == kRedFlagTemplateId) return activeFlags(first, kSummaryFlagPaths);
    if (templateId == diagnosisTemplateId()) return LcDiagnose::fromJson(first);
    return first;
}

EncounterRepoImpl::ReadSummary readSummary(const ResponseHelper<TemplateResult>& reply) {
    if (!reply.isSuccess) return {};
    // A successful reply without results is a valid, empty summary, marked true; a failed or
    // unreadable one returns the default value instead.
    if (!hasResults(reply)) return {true, {}};
    try {
        Summary out;
        const Json& map = reply.result->raw;
        for (auto it = map.begin(); it != map.end(); ++it) {
            // A template without a first result gets no entry, so users of the summary must expect
            // missing ids.
            if (const Json* first = reply.result->firstResult(it.key()))
                out.emplace(it.key(), summaryValueOf(it.key(), *first));
        }
        return {true, std::move(out)};
    } catch (const std::exception& e) {
        reportUnreadable("patient summary", e);
        return {};
    }
}

// Drops the success mark, so here a failed reply and an empty summary look the same;
// getPatientSummary keeps it.
Summary summaryOf(const ResponseHelper<TemplateResult>& reply) { return readSummary(reply).data; }

std::optional<LcOpenEhrVitalSign> vitalSignOf(const ResponseHelper<TemplateResult>& reply,
                                              const std::string& templateId) {
    if (!hasResults(reply)) return std::nullopt;
    // No results, no first result and an unreadable composition all give nothing; only the last is
    // logged.
    try {
        const Json* first = reply.result->firstResult(templateId);
        if (!first) return std::nullopt;
        return LcOpenEhrVitalSign::fromJson(*first);
    } catch (const std::exception& e) {
        reportUnreadable("vital signs", e);
        return std::nullopt;
    }
}

CreateBodyTemplateIds visitTemplateBody(std::string templateId, std::string visitId) {
    CreateBodyTemplateIds body;
    body.templateIds = std::vector<std::string>{std::move(templateId)};
    // The visit's id is sent as the encounter's id.
    body.encounterId = std::move(visitId);
    return body;
}

ResponseHelper<StoredComposition> storedOf(const ResponseHelper<>& reply) {
    ResponseHelper<StoredComposition> out(reply.meta());
    // The save itself may succeed while its body holds no readable composition; the reply then
    // stays successful with an empty result.
    if (reply.isSuccess) out.result = StoredComposition::fromSaveReply(reply.body.value_or(""));
    return out;
}

// The last map of the template's list.
ResponseHelper<StoredComposition> currentFillOf(const ResponseHelper<TemplateResult>& reply,
                                                const std::string& templateId) {
    ResponseHelper<StoredComposition> out(reply.meta());
    if (!reply.isSuccess || !reply.result) return out;
    // An absent template, a null or an empty list means nothing was filled yet: the reply stays
    // successful without a result. Only a value of the wrong shape turns it into a failure.
    const auto it = reply.result->raw.find(templateId);
    if (it == reply.result->raw.end() || it->is_null()) return out;
    if (!it->is_array()) {
        out.fail(RecordReadError(TemplateResult::kRecordName, templateId, "list", jsonKindName(*it)).what());
        return out;
    }
    if (it->empty()) return out;
    // Only the last entry is checked, as it is the only one used; `back` needs the test for an
    // empty list before it.
    if (!it->back().is_object()) {
        out.fail(RecordReadError(TemplateResult::kRecordName, templateId, "list of maps", jsonKindName(it->back())).what());
        return out;
    }
    out.result = StoredComposition{it->back()};
    return out;
}

std::vector<Patient> patientsOf(const ResponseHelper<>& reply) {
    if (!reply.isSuccess) return {};
    try {
        const Json list = parseJsonOrThrow(reply.body.value_or(""));
        if (!list.is_array()) throw RecordReadError(Patient::kRecordName, "", "list", jsonKindName(list));
        std::vector<Patient> patients;
        patients.reserve(list.size());
        for (const auto& item : list) {
            // One entry of the wrong kind rejects the whole list, so callers get either every
            // patient of the reply or none.
            if (!item.is_object()) throw RecordReadError(Patient::kRecordName, "", "object", jsonKindName(item));
            patients.push_back(Patient::fromJson(item));
        }
        return patients;
    } catch (const std::exception& e) {
        reportUnreadable("patients", e);
        return {};
    }
}

} // namespace encounter_detail

using namespace encounter_detail;

namespace {
// A setting from the environment when set and not empty.
std::optional<std::string> configuredSetting(const char* key) {
    // The environment is asked only once it is loaded; before that every setting counts as not set
    // and the fixed ids apply. Nothing is cached, so a later call can give another id.
    std::optional<std::string> configured = Env::isLoaded() ? Env::get(key) : std::nullopt;
    return configured && !configured->empty() ? configured : std::nullopt;
}

// A template id from the environment: the setting when set and not empty, else the fixed id.
std::string configuredTemplateId(const char* key, const char* fallback) {
    return configuredSetting(key).value_or(fallback);
}
} // namespace

std::string vitalSignTemplateId() { return configuredTemplateId("VITAL_SIGN_ID", kVitalSignTemplateId); }

std::string allergyTemplateId() { return configuredTemplateId("ALLERGY_ID", kAllergyTemplateId); }

std::string diagnosisTemplateId() { return configuredTemplateId("DIAGNOSE_ID", kDiagnosisTemplateId); }

std::string progressNoteTemplateId() { return configuredTemplateId("PROGRESS_NOTE_ID", kProgressNoteTemplateId); }

std::optional<std::string> progressNoteKey() { return configuredSetting("PROGRESS_NOTE_KEY"); }

// Compares with the configured ids, not the fixed ones, so a changed setting moves this answer
// too.
bool isHandBuiltTemplate(std::string_view templateId) {
    return templateId == progressNoteTemplateId() || templateId == diagnosisTemplateId();
}

std::string chiefComplaintTemplateId() { return configuredTemplateId("CHIEF_COMPLAINT_ID", kChiefComplaintTemplateId); }

std::optional<StoredComposition> StoredComposition::fromSaveReply(std::string_view text) {
    // Anything but a list starting with a map gives nothing, and the parse result is tested before
    // its value is touched. Entries after the first are ignored.
    const JsonParsed parsed = parseJsonLimited(text);
    if (!parsed.ok() || !parsed.value.is_array() || parsed.value.empty() || !parsed.value.front().is_object())
        return std::nullopt;
    return StoredComposition{parsed.value.front()};
}

EncounterRepoImpl& EncounterRepoImpl::instance() {
    // Built on the first call and shared by all callers; the language makes this initialisation
    // happen once even across threads.
    static EncounterRepoImpl repo;
    return repo;
}

// Arguments of the coroutines here are taken by value, because the coroutine's frame must own them
// across the wait; a reference could outlive the caller's object.
QCoro::Task<EncounterRepoImpl::RedFlags> EncounterRepoImpl::getPatientRedFlags(std::string patientId) {
    const auto reply = co_await getTemplateResults(patientTemplateBody(std::move(patientId), kRedFlagTemplateId));
    co_return redFlagsOf(reply);
}
QCoro::Task<EncounterRepoImpl::SummaryData> EncounterRepoImpl::getDataByParsed(std::string patientId,
                                                                           std::vector<std::string> templateIds) {
    const auto reply = co_await getTemplateResults(patientTemplatesBody(std::move(patientId), std::move(templateIds)));
    co_return summaryOf(reply);
}
QCoro::Task<EncounterRepoImpl::ReadSummary> EncounterRepoImpl::getPatientSummary(std::string patientId,
                                                                             std::vector<std::string> templateIds) {
    // Same request as getDataByParsed, but the caller can also tell whether the summary was read.
    const auto reply = co_await getTemplateResults(patientTemplatesBody(std::move(patientId), std::move(templateIds)));
    co_return readSummary(reply);
}
QCoro::Task<std::optional<LcOpenEhrVitalSign>> EncounterRepoImpl::getLastVitalSign(std::string patientId) {
    // Taken once, so the id asked for and the id looked up in the reply are the same even if the
    // setting changes during the wait.
    const std::string templateId = vitalSignTemplateId();
    const auto reply = co_await getTemplateResults(patientTemplateBody(std::move(patientId), templateId));
    co_return vitalSignOf(reply, templateId);
}
EncounterRepoImpl::One<StoredComposition> EncounterRepoImpl::createEncounterComposition(
    CreateBodyEncounterComposition body) {
    const auto reply = co_await send(EncounterEndpoints::createEncounterComposition(body));
    co_return storedOf(reply);
}
EncounterRepoImpl::One<StoredComposition> EncounterRepoImpl::getCurrentFill(std::string templateId,
                                                                           std::string visitId) {
    // The template id is copied into the body, not moved, since it is needed after the wait to
    // find its list in the reply.
    const auto reply = co_await getCompositionResults(visitTemplateBody(templateId, std::move(visitId)));
    co_return currentFillOf(reply, templateId);
}
QCoro::Task<std::vector<Patient>> EncounterRepoImpl::getPatientByIhrIds(std::vector<std::string> ehrIds) {
    // The body is the bare list of ids, not a map with a key.
    const auto reply = co_await send(EncounterEndpoints::getPatientByIhrIds(Json(std::move(ehrIds))));
    co_return patientsOf(reply);
}
EncounterRepoImpl::One<OpenEhrAqlResponse> EncounterRepoImpl::aqlQuery(std::string query, int limit,
                                                                        std::int64_t offset) {
    // Not a coroutine itself: the task from `send` is returned as it is, so the reply reaches the
    // caller without further reading here.
    return send(EncounterEndpoints::aqlQuery(aqlBody(std::move(query), limit, offset)));
}

} // namespace his
