/*
 * Answers small questions about visits, audits, invoices and appointments by asking a repository
 * and reducing the reply. A coroutine builds the request body with a local helper, awaits the
 * reply and, for clinical forms, hands it to a plain reader function that works without the
 * network. The readers throw RecordReadError when a value has the wrong JSON kind, and the
 * coroutines that call them log it and return an empty result. The functions keep no state between
 * calls: form ids and paths are gathered anew for each form lookup.
 */
#include "core/lookup/visit_lookups.h"

#include <algorithm>
#include <set>

#include <QString>

#include "core/appointment/appointment_repo.h"
#include "core/base/base_filter.h"
#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/odoo_filter.h"
#include "core/base/schema.h"
#include "core/emr/encounter_repo.h"
#include "core/erp/odoo_records.h"
#include "core/erp/odoo_repo.h"
#include "core/erp/sale_repo.h"
#include "core/net/ids_map.h"
#include "core/net/pms_api.h"
#include "core/orders/elastic_repo.h"
#include "core/orders/solr_response.h"
#include "core/store/clinical_vocabularies.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "core/templates/report_repo.h"
#include "core/templates/template_bodies.h"
#include "core/templates/template_records.h"

namespace his::Helper {
namespace {
namespace HIS_LOCAL {

// Marks inside the configured form paths: the first stands where a repeat's number goes, the
// second where an attribute such as "|value" or "|code" goes.
constexpr const char* kReplaceIndex = ":replaceIndex";
constexpr const char* kReplaceThis = ":replaceThis";

// The search goes on behind the inserted text, so a replacement that contains the mark is not
// replaced again. `what` must not be empty, as an empty text is found at every position and the
// loop would not end.
std::string replaced(std::string text, std::string_view what, std::string_view with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}
// A repeated path at its first repeat, pointing at the value.
std::string firstRepeatValue(const std::string& key) { return replaced(key, kReplaceIndex, ":0") + "|value"; }
// "a/b:replaceThis" becomes "a/b|value"; a key without the mark comes back unchanged, with no
// suffix added.
std::string valueSuffixed(const std::string& key) { return replaced(key, kReplaceThis, "|value"); }

std::string keyOrDefault(const char* key, std::string fallback) { return Env::value(key, std::move(fallback)); }

std::string chiefComplaintPath(const char* entry) {
    return chiefComplaintKeyMap().find(entry).value_or(std::string());
}

[[noreturn]] void wrongKind(const std::string& key, const char* expected, const Json& value) {
    throw RecordReadError("TemplateResult", key, expected, jsonKindName(value));
}

// The compositions of a form: none when the form is absent or has none.
const Json* compositions(const Json& forms, const std::string& templateId) {
    const auto it = forms.find(templateId);
    if (it == forms.end() || it->is_null()) return nullptr;
    if (!it->is_array()) wrongKind(templateId, "list", *it);
    // An empty list counts as an absent form, so callers can take front() or back() of the result
    // without asking.
    if (it->empty()) return nullptr;
    // All elements are checked here, because the path lookups that follow call find() on them as
    // maps.
    for (const Json& c : *it)
        if (!c.is_object()) wrongKind(templateId, "list of maps", c);
    return &*it;
}
// The pointer leads into `forms`, so the reply must outlive its use.
const Json* lastComposition(const Json& forms, const std::string& templateId) {
    const Json* list = compositions(forms, templateId);
    return list ? &list->back() : nullptr;
}

// None means that the path is missing. A path that holds JSON null returns that null, which a
// caller's value_or() does not replace.
std::optional<Json> valueAt(const Json& composition, const std::string& path) {
    const auto it = composition.find(path);
    if (it == composition.end()) return std::nullopt;
    return *it;
}

// The text forms of the values whose path ends with the part of `key` after its last repeat.
Json valuesEndingLike(const Json& composition, const std::string& key) {
    // For the key "a:replaceIndex/b" the suffix is "/b", so "a:0/b" and "a:1/b" both match and
    // every repeat is collected. Whatever stands before the suffix is not compared. A key without
    // the mark is itself the suffix.
    const std::size_t repeat = key.rfind(kReplaceIndex);
    const std::string suffix = repeat == std::string::npos ? key : key.substr(repeat + std::string_view(kReplaceIndex).size());
    Json texts = Json::array();
    for (const auto& [path, value] : composition.items())
        if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            texts.push_back(textForm(value));
    return texts;
}

// The diagnosis under "a5" of a result's item maps: its value's "value", empty text when missing.
std::optional<std::string> diagnosisOf(const std::vector<ArcheTypeResultMap>& results) {
    for (const ArcheTypeResultMap& items : results) {
        const auto a5 = std::find_if(items.begin(), items.end(), [](const auto& entry) { return entry.first == "a5"; });
        if (a5 == items.end()) continue;
        // The first item map with an "a5" decides, even when its text is missing. Callers depend
        // on the difference: empty text says that the entry exists without a text, none at the end
        // says that no map has it.
        const std::optional<Json>& value = a5->second.value;
        if (!value) return std::string();
        if (!value->is_object()) throw RecordReadError("ArcheTypeResult", "a5", "map", jsonKindName(*value));
        const auto text = value->find("value");
        if (text == value->end() || text->is_null()) return std::string();
        if (!text->is_string()) throw RecordReadError("ArcheTypeResult", "a5", "text", jsonKindName(*text));
        return text->get<std::string>();
    }
    return std::nullopt;
}

// Asks for several visits at once, so the body names no patient.
CreateBodyTemplateIds manyEncountersBody(std::vector<std::string> templateIds, std::vector<std::string> encounterIds) {
    CreateBodyTemplateIds body;
    body.templateIds = std::move(templateIds);
    body.encounterIds = std::move(encounterIds);
    return body;
}
CreateBodyTemplateIds visitFormsBody(const ClinicalFormKeys& keys, std::vector<std::string> encounterIds) {
    return manyEncountersBody({keys.diagnoseId, keys.chiefComplaintId, keys.progressNoteId}, std::move(encounterIds));
}
// The one-visit counterpart of visitFormsBody(): it names a single encounter and its patient, and
// also asks for the advice form.
CreateBodyTemplateIds mainFormsBody(const ClinicalFormKeys& keys, std::string patientId, std::string encounterId) {
    CreateBodyTemplateIds body;
    body.templateIds = std::vector<std::string>{keys.chiefComplaintId, keys.progressNoteId, keys.diagnoseId, keys.adviceId};
    body.encounterId = std::move(encounterId);
    body.patientId = std::move(patientId);
    return body;
}
// Both diagnosis archetypes are asked for, because the readers fall back to the other one when the
// main one gives nothing before them.
TemplateResultSearch diagnosisSearch(std::string visitId) {
    return visitResultSearch(std::move(visitId), {kDiagnosisArchetype, kOtherDiagnosisArchetype});
}
// The index is asked for this many ids at once: one page of as many documents answers them.
constexpr std::size_t kDocumentsPerSearch = 100;

// The ids from `from` on, at most one search's worth.
std::vector<std::string> idsFrom(const std::vector<std::string>& ids, std::size_t from) {
    // With 250 ids and `from` at 200, the end is min(250, 300) = 250, so the last batch holds 50.
    // `from` must not lie beyond the end of the list.
    const std::size_t to = std::min(ids.size(), from + kDocumentsPerSearch);
    return std::vector<std::string>(ids.begin() + std::ptrdiff_t(from), ids.begin() + std::ptrdiff_t(to));
}
BaseFilter documentsWithIds(const std::vector<std::string>& ids) {
    BaseFilter filter;
    filter.setFilterAnd("id", "EQ", Json(ids));
    // The page is as large as a full batch, so page 0 has room for one document per id.
    filter.setRange(int(kDocumentsPerSearch), 0);
    return filter;
}
CreateBodyIdsMap practitionersWithIds(std::vector<std::string> ids) {
    CreateBodyIdsMap body;
    body.practitionerIds = std::move(ids);
    return body;
}
BaseOdooFilter saleOrderNamed(const Json& name) {
    BaseOdooFilter filter;
    // Only the id is requested, as the caller needs nothing else of the order.
    filter.fields = {"id"};
    filter.setFilterAnd("name", "=", name);
    return filter;
}
// The search of the sale order the invoice names; null when it names none.
BaseOdooFilter saleOrderOf(const AccountMove& invoice) {
    const auto origin = invoice.invoiceOrigin();
    return saleOrderNamed(origin ? Json(*origin) : Json());
}
// The sale order's id is sent in the place of a visit id, and the caller looks it up again among
// the reply's visits.
CreateBodyHisIds hisIdsOf(std::int64_t partnerId, std::int64_t orderId) {
    CreateBodyHisIds body;
    body.patientIds = std::vector<std::int64_t>{partnerId};
    body.visitIds = std::vector<std::int64_t>{orderId};
    return body;
}
BaseFilter bookingsWithin(const std::string& patientId, const AppointmentSlot& slot) {
    // An open end of the slot is written as the word "null", so the range text keeps its two parts
    // around " - ".
    const auto at = [](const std::optional<DateTime>& t) {
        return t ? DateTimeFormatting::toStringFormatted(*t, "yyyy-MM-dd HH:mm:ss") : std::string("null");
    };
    BaseFilter filter;
    filter.setRange(100, 0);
    filter.setFilterAnd("patientId", "EQ", patientId);
    filter.setFilterAnd("dateTime", "BET", at(slot.startDateTime) + " - " + at(slot.endDateTime));
    return filter;
}

// The partner id of the ERP's [id, name] pair.
std::int64_t partnerOf(const AccountMove& invoice) {
    const Json& partner = invoice.partnerId();
    // front() needs a value to return, so a null or an empty list is turned into a read error
    // first. A boolean is not empty, but fails the integer test below.
    if (partner.empty()) throw RecordReadError("AccountMove", "partner_id", "list", "nothing");
    const Json& id = partner.front();
    if (!id.is_number_integer()) throw RecordReadError("AccountMove", "partner_id", "integer", jsonKindName(id));
    return id.get<std::int64_t>();
}

// A null pointer means an unknown key; a pointer to an empty optional means that the appointment
// has no such id. The pointer leads into the appointment and is valid as long as that is.
const std::optional<std::string>* groupIdOf(std::string_view key, const Appointment& a) {
    if (key == "practitioner") return &a.practitionerId;
    if (key == "specialty") return &a.specialityId;
    if (key == "service") return &a.serviceId;
    if (key == "slot") return &a.appointmentSlotId;
    return nullptr;
}

void lookupFailed(const char* what, const std::exception& e) { diag::printError(std::string(what) + ": " + e.what()); }

} // namespace HIS_LOCAL
} // namespace

// The form ids come from functions shared with other code, except for the advice form, and each
// path can be replaced through the environment. The fallbacks apply when a setting is absent.
ClinicalFormKeys ClinicalFormKeys::fromEnv() {
    ClinicalFormKeys k;
    k.diagnoseId = diagnosisTemplateId();
    k.chiefComplaintId = chiefComplaintTemplateId();
    k.progressNoteId = progressNoteTemplateId();
    k.adviceId = HIS_LOCAL::keyOrDefault("ADVICE_ID", "");
    // The fallback has its repeat numbers filled in already, so firstRepeatValue() only adds the
    // suffix: "gb1:0/gb2:0/gb7/gb88/gb90|value".
    k.diagnosePrimaryKey = HIS_LOCAL::keyOrDefault("DIAGNOSE_PRIMARY_KEY", "gb1:0/gb2:0/gb7/gb88/gb90");
    k.diagnoseSecondaryKey = HIS_LOCAL::keyOrDefault("DIAGNOSE_SECONDARY_KEY", "gb1:0/gb565:0/gb590/gb636/gb639");
    k.chiefComplaintTypeKey = HIS_LOCAL::keyOrDefault("CHIEF_COMPLAINT_TYPE_KEY", HIS_LOCAL::chiefComplaintPath("consultationType"));
    k.chiefComplaintKey = HIS_LOCAL::keyOrDefault("CHIEF_COMPLAINT_KEY", HIS_LOCAL::chiefComplaintPath("chiefComplaint"));
    k.progressNoteKey = HIS_LOCAL::keyOrDefault("PROGRESS_NOTE_KEY", "fo5:0/fo20/fo22:0/fo27/fo32:0/fo34");
    k.adviceKey = HIS_LOCAL::keyOrDefault("ADVICE_KEY", "");
    return k;
}

// Gives each visit one flat map: the paths of its forms' first compositions, then the few named
// values that screens read directly. The named ones come from the last composition of their form.
// A named value is missing altogether when its form is, and blank when only the path is.
Json readVisitsFormValues(const TemplateResult& reply, const ClinicalFormKeys& keys) {
    Json out = Json::object();
    for (const auto& [encounterId, forms] : reply.raw.items()) {
        // A visit without forms gets no entry in the result, rather than an empty one.
        if (!forms.is_object() || forms.empty()) continue;
        Json& values = out[encounterId];
        // A new entry starts as JSON null and has to become a map before paths are stored in it.
        if (!values.is_object()) values = Json::object();
        for (const auto& form : forms.items()) {
            const Json* all = HIS_LOCAL::compositions(forms, form.key());
            if (!all) continue;
            // Forms share one map, so where two of them use the same path, the form read later
            // wins.
            for (const auto& [path, value] : all->front().items()) values[path] = value;
        }
        if (const Json* last = HIS_LOCAL::lastComposition(forms, keys.diagnoseId))
            values["primaryDiagnosis"] =
                HIS_LOCAL::valueAt(*last, HIS_LOCAL::firstRepeatValue(keys.diagnosePrimaryKey)).value_or(Json(""));
        if (const Json* last = HIS_LOCAL::lastComposition(forms, keys.chiefComplaintId)) {
            // A missing path gives empty text here, whereas a missing note below gives null.
            values["consultationType"] =
                HIS_LOCAL::valueAt(*last, HIS_LOCAL::valueSuffixed(keys.chiefComplaintTypeKey)).value_or(Json(""));
            values["chiefComplaint"] =
                HIS_LOCAL::valueAt(*last, HIS_LOCAL::valueSuffixed(keys.chiefComplaintKey)).value_or(Json(""));
        }
        if (const Json* last = HIS_LOCAL::lastComposition(forms, keys.progressNoteId))
            values["note"] = HIS_LOCAL::valueAt(*last, HIS_LOCAL::replaced(keys.progressNoteKey, HIS_LOCAL::kReplaceIndex, ":0"))
                                 .value_or(Json());
    }
    return out;
}

// Reads the reply for a single visit, whose top level is the forms themselves and not a map of
// visits. Unlike readVisitsFormValues() it copies no raw paths, gives null for a missing single
// value and collects notes and advices as lists over all repeats.
Json readMainFormValues(const TemplateResult& reply, const ClinicalFormKeys& keys) {
    Json out = Json::object();
    const Json& forms = reply.raw;
    if (const Json* last = HIS_LOCAL::lastComposition(forms, keys.chiefComplaintId)) {
        out["type"] = HIS_LOCAL::valueAt(*last, HIS_LOCAL::valueSuffixed(keys.chiefComplaintTypeKey)).value_or(Json());
        out["complaint"] = HIS_LOCAL::valueAt(*last, HIS_LOCAL::valueSuffixed(keys.chiefComplaintKey)).value_or(Json());
    }
    if (const Json* last = HIS_LOCAL::lastComposition(forms, keys.progressNoteId))
        out["note"] = HIS_LOCAL::valuesEndingLike(*last, keys.progressNoteKey);
    if (const Json* last = HIS_LOCAL::lastComposition(forms, keys.adviceId))
        out["advices"] = HIS_LOCAL::valuesEndingLike(*last, keys.adviceKey);
    if (const Json* last = HIS_LOCAL::lastComposition(forms, keys.diagnoseId)) {
        out["primary_diagnosis"] =
            HIS_LOCAL::valueAt(*last, HIS_LOCAL::firstRepeatValue(keys.diagnosePrimaryKey)).value_or(Json());
        out["secondary_diagnosis"] =
            HIS_LOCAL::valueAt(*last, HIS_LOCAL::firstRepeatValue(keys.diagnoseSecondaryKey)).value_or(Json());
    }
    return out;
}

// Stops at the first diagnosis found. For an other-diagnosis A followed by a main diagnosis B it
// returns A; only when the first has no "a5" does it go on to B. The main archetype ends the
// search even when it holds nothing, so results after it are not looked at.
std::optional<std::string> readPrimaryDiagnosis(const std::vector<ArcheTypeResult>& results, bool onlyCode) {
    std::optional<std::string> diagnosis;
    for (const auto& result : results) {
        if (!result.archetypeId) continue;
        const std::string& id = *result.archetypeId;
        if (id != kDiagnosisArchetype && id != kOtherDiagnosisArchetype) continue;
        diagnosis = HIS_LOCAL::diagnosisOf(result.results);
        if (diagnosis || id == kDiagnosisArchetype) break;
    }
    if (diagnosis && onlyCode) {
        // Cuts at the first " - ": "A1 - Some text" becomes "A1". A text without that separator is
        // kept whole.
        const std::size_t dash = diagnosis->find(" - ");
        if (dash != std::string::npos) diagnosis->resize(dash);
    }
    return diagnosis;
}

// Prefers the main diagnosis where readPrimaryDiagnosis() takes the first: for an other-diagnosis
// A followed by a main B it returns B. A main result without "a5" leaves A in place, and reading
// still stops there.
std::optional<std::string> readVisitDiagnosis(const std::vector<ArcheTypeResult>& results) {
    std::optional<std::string> diagnosis;
    for (const auto& result : results) {
        if (!result.archetypeId) continue;
        const std::string& id = *result.archetypeId;
        if (id != kDiagnosisArchetype && id != kOtherDiagnosisArchetype) continue;
        if (auto found = HIS_LOCAL::diagnosisOf(result.results)) diagnosis = std::move(found);
        if (id == kDiagnosisArchetype) break;
    }
    return diagnosis;
}

TemplateResultSearch visitResultSearch(std::string visitId, std::vector<std::string> archetypeIds) {
    TemplateResultSearch body;
    body.archetypeIds = std::move(archetypeIds);
    body.visitIds = std::vector<std::string>{std::move(visitId)};
    return body;
}

// Gathers the record ids an audit trail mentions, in the order of their first appearance, so that
// getAudits() can look each up once. Entries whose data is missing or is not a map are passed
// over.
std::vector<std::string> referencedIds(const std::vector<BaseAudit>& entries) {
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const auto& entry : entries) {
        if (!entry.data || !entry.data->is_object()) continue;
        for (const auto& [key, value] : entry.data->items()) {
            // The ending is compared with its letter case: "patientId" counts, "id" does not.
            if (key.size() < 2 || key.compare(key.size() - 2, 2, "Id") != 0) continue;
            std::string id = textForm(value);
            // Only texts of exactly 26 characters are taken as ids, which drops nulls and short
            // values under such keys. The length is measured on the QString, not in bytes.
            if (QString::fromStdString(id).size() != 26) continue;
            // The set takes a copy and the list then takes the text itself, so the order of these
            // two steps matters.
            if (seen.insert(id).second) ids.push_back(std::move(id));
        }
    }
    return ids;
}

// Returns an empty map for no ids, for a failed reply and for one that does not read, so a caller
// cannot tell these apart. One malformed form empties the answer for all the visits asked, because
// the reader throws before anything is returned.
QCoro::Task<Json> getOpenEhrDataByVisit(std::vector<std::string> encounterIds) {
    if (encounterIds.empty()) co_return Json::object();
    try {
        const ClinicalFormKeys keys = ClinicalFormKeys::fromEnv();
        const auto reply = co_await EncounterRepoImpl::instance().getResultsMany(HIS_LOCAL::visitFormsBody(keys, encounterIds));
        if (!reply.isSuccess || !reply.result) co_return Json::object();
        co_return readVisitsFormValues(*reply.result, keys);
    } catch (const std::exception& e) {
        HIS_LOCAL::lookupFailed("visit form values", e);
    }
    co_return Json::object();
}

// Returns an empty map on failure, just as for a visit without forms.
QCoro::Task<Json> getVisitMainOpenEhrData(std::string patientId, std::string encounterId) {
    try {
        const ClinicalFormKeys keys = ClinicalFormKeys::fromEnv();
        const auto reply = co_await EncounterRepoImpl::instance().getTemplateResults(
            HIS_LOCAL::mainFormsBody(keys, patientId, encounterId));
        if (!reply.isSuccess || !reply.result || reply.result->empty()) co_return Json::object();
        co_return readMainFormValues(*reply.result, keys);
    } catch (const std::exception& e) {
        HIS_LOCAL::lookupFailed("main form values", e);
    }
    co_return Json::object();
}

// Without a visit no request is made. When `onlyCode` is absent, the whole text is returned.
QCoro::Task<std::optional<std::string>> getPrimaryDiagnose(std::string visitId, std::optional<bool> onlyCode) {
    if (visitId.empty()) co_return std::nullopt;
    const auto results = co_await ReportRepoImpl::instance().searchResult(HIS_LOCAL::diagnosisSearch(visitId));
    try {
        co_return readPrimaryDiagnosis(results, onlyCode.value_or(false));
    } catch (const std::exception& e) {
        HIS_LOCAL::lookupFailed("primary diagnosis", e);
    }
    co_return std::nullopt;
}

// Works in steps that each add to the history: the entries, then the index documents for the ids
// they mention, then the practitioners. A failing later step keeps what the earlier ones found, so
// the entries may come back with only some of their records.
QCoro::Task<AuditHistory> getAudits(std::string auditPath) {
    AuditHistory history;
    const auto audits = co_await PmsApi::searchAudit(auditPath);
    if (!audits.isSuccess || !audits.result) co_return history;
    history.entries = *audits.result;
    const std::vector<std::string> ids = referencedIds(history.entries);
    if (ids.empty()) co_return history;

    // With 250 ids this makes three searches, starting at 0, 100 and 200, one after the other.
    for (std::size_t from = 0; from < ids.size(); from += HIS_LOCAL::kDocumentsPerSearch) {
        const BaseFilter search = HIS_LOCAL::documentsWithIds(HIS_LOCAL::idsFrom(ids, from));
        const auto documents = co_await ElasticRepoImpl::instance().searchElasticGeneral(search);
        // A failed batch is skipped, and the remaining ones are still asked.
        if (!documents.isSuccess || !documents.result) continue;
        for (const auto& doc : documents.result->data)
            history.records[doc.id.value_or("")] = doc.data && !doc.data->is_null() ? *doc.data : Json::object();
    }

    // Nothing tells which ids belong to practitioners, so all of them are sent. This comes after
    // the documents, so a practitioner's record replaces a document stored under the same id.
    const auto practitioners = co_await PmsApi::getEntityMap(HIS_LOCAL::practitionersWithIds(ids));
    if (practitioners.isSuccess && practitioners.result)
        for (const auto& [id, record] : practitioners.result->practitioners) history.records[id] = record;
    co_return history;
}

// Goes from the invoice to its sale order by name, then from the partner and order ids to the
// hospital's own ids. An empty result stands for any step that did not succeed.
QCoro::Task<HisPatientVisit> getPatientAndVisitIdByOdooId(AccountMove invoice) {
    const BaseOdooFilter named = HIS_LOCAL::saleOrderOf(invoice);
    const auto orders = co_await SaleRepoImpl::instance().searchSaleOrder(named);
    // A reply without a result counts as zero orders, so a failed search shows the same message as
    // an unknown order.
    const std::size_t found = orders.result ? orders.result->data.size() : 0;
    if (found == 0) {
        Notifier::info(translate("Sale_order_not_found"));
        co_return HisPatientVisit();
    }
    // With several orders of one name the visit would be a guess, so none is chosen.
    if (found > 1) {
        Notifier::info(translate("Sale_order_not_unique"));
        co_return HisPatientVisit();
    }
    // partnerOf() throws when the invoice names no usable partner; the handler below turns that
    // into an empty result.
    try {
        const std::int64_t partnerId = HIS_LOCAL::partnerOf(invoice);
        const std::int64_t orderId = orders.result->data.front().id;
        const auto ids = co_await OdooRepoImpl::instance().getHisIds(HIS_LOCAL::hisIdsOf(partnerId, orderId));
        if (!ids.isSuccess || !ids.result) co_return HisPatientVisit();
        HisPatientVisit out;
        out.patientId = HisIdsMapResponse::hisIdOf(ids.result->patients(), partnerId);
        // A visit is not returned without its patient, but a patient may be returned without a
        // visit.
        if (!out.patientId) co_return HisPatientVisit();
        out.visitId = HisIdsMapResponse::hisIdOf(ids.result->visits(), orderId);
        co_return out;
    } catch (const std::exception& e) {
        HIS_LOCAL::lookupFailed("invoice patient and visit", e);
    }
    co_return HisPatientVisit();
}

// The search names only the patient and the slot's times, so a booking with another practitioner
// counts as well. Of several matches the first in the reply is returned, and a failed search looks
// like no duplicate.
QCoro::Task<std::optional<Appointment>> getDuplicatedAppointment(std::string patientId, AppointmentSlot slot) {
    const auto reply = co_await AppointmentRepoImpl::instance().searchAppointment(HIS_LOCAL::bookingsWithin(patientId, slot));
    if (!reply.isSuccess || !reply.result || reply.result->data.empty()) co_return std::nullopt;
    co_return reply.result->data.front();
}

// Keeps the groups in the order in which their ids first appear: appointments with the ids b, a, b
// give b with two and a with one. Appointments without the id share a group under empty text.
AppointmentGroups groupAppointmentBy(std::string_view key, const std::vector<Appointment>& appointments) {
    AppointmentGroups groups;
    // Holds each group's position in the list; a pointer to a group could be left dangling when
    // the list grows.
    std::map<std::string, std::size_t> at;
    for (const auto& appointment : appointments) {
        const auto* id = HIS_LOCAL::groupIdOf(key, appointment);
        // The key is the same for every appointment, so an unknown one already ends here at the
        // first.
        if (!id) return {};
        const std::string group = id->value_or("");
        const auto [it, fresh] = at.emplace(group, groups.size());
        if (fresh) groups.emplace_back(group, std::vector<Appointment>());
        groups[it->second].second.push_back(appointment);
    }
    return groups;
}

// Counts, for each practitioner, how many visits carry each consultation type code. The forms of
// all visits are fetched in one request, and the appointments are then matched to the reply.
QCoro::Task<EncounterTypeCounts> getAppointmentsEncounterTypes(std::vector<Appointment> appointments) {
    EncounterTypeCounts counts;
    std::vector<std::string> visitIds;
    // Several appointments can share a visit, so each visit id is sent only once.
    std::set<std::string> seenVisits;
    for (const auto& a : appointments)
        if (a.visitId && !a.visitId->empty() && seenVisits.insert(*a.visitId).second) visitIds.push_back(*a.visitId);
    if (visitIds.empty()) co_return counts;
    try {
        const ClinicalFormKeys keys = ClinicalFormKeys::fromEnv();
        const auto reply = co_await EncounterRepoImpl::instance().getCompositionResults(
            HIS_LOCAL::manyEncountersBody(std::vector<std::string>(1, keys.chiefComplaintId), visitIds));
        if (!reply.isSuccess || !reply.result) co_return counts;
        // Fills the same path as the readers above, but with "|code", because the counts are kept
        // by code and not by the shown text.
        const std::string codePath = HIS_LOCAL::replaced(keys.chiefComplaintTypeKey, HIS_LOCAL::kReplaceThis, "|code");
        std::set<std::pair<std::string, std::string>> counted;  // (practitioner, visit)
        for (const auto& a : appointments) {
            // A pair counts once: two appointments of one practitioner in one visit add 1, while
            // two practitioners in that visit add 1 each. The set is reached only when both ids
            // are present.
            if (!a.practitionerId || !a.visitId || !counted.emplace(*a.practitionerId, *a.visitId).second) continue;
            const auto forms = reply.result->raw.find(*a.visitId);
            if (forms == reply.result->raw.end() || !forms->is_object()) continue;
            const Json* last = HIS_LOCAL::lastComposition(*forms, keys.chiefComplaintId);
            const auto code = last ? HIS_LOCAL::valueAt(*last, codePath) : std::nullopt;
            // Both map lookups create a missing entry, with the count starting at 0. A visit whose
            // form or code is missing adds nothing.
            if (code && code->is_string()) ++counts[*a.practitionerId][code->get<std::string>()];
        }
    } catch (const std::exception& e) {
        HIS_LOCAL::lookupFailed("encounter types", e);
        // Counts gathered before the exception are dropped, so that a partial table is not taken
        // for a full one.
        co_return EncounterTypeCounts();
    }
    co_return counts;
}

} // namespace his::Helper
