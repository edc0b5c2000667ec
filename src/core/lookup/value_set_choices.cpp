/*
 * Maps the link text of a value set to a search function, and a chosen result to the coded map
 * that is stored. The searches are returned as closures that own what they need, so they can be
 * called long after the link is gone. Documents are turned into typed records only to get their
 * display text or to ask for the cost check; one that does not read is logged and treated as
 * having no text, or as refused.
 */
#include "core/lookup/value_set_choices.h"

#include <exception>

#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/orders/code_entries.h"
#include "core/orders/emd_records.h"
#include "core/orders/emd_repo.h"
#include "core/orders/solr_response.h"
#include "core/store/clinical_vocabularies.h"

namespace his::ValueSets {
namespace {
namespace HIS_LOCAL {

constexpr const char* kExternal = "external";

// Turns the exception of a document that does not read into none, so callers need no try of their
// own.
template <class Doc> std::optional<Doc> readAs(const Json& document) {
    try {
        return Doc::fromJson(document);
    } catch (const std::exception& e) {
        diag::print(std::string("Value set document not read: ") + e.what());
        return std::nullopt;
    }
}

// The link, not the document, decides which record type is tried. None means either a link without
// a text of its own or a document that did not read.
std::optional<std::string> displayText(const std::string& link, const Json& document) {
    if (isDrgLink(link)) {
        if (const auto drg = readAs<DrgDiagnose>(document)) return drg->getLabel();
    } else if (link == "ICDALL") {
        if (const auto icd = readAs<ICD10>(document)) return icd->getIcd10WithCode();
    } else if (link == "ICD9") {
        if (const auto icd = readAs<Icd9>(document)) return icd->getIcd9WithCode();
    }
    return std::nullopt;
}

// "code" is always present: JSON null when the document is not a map or has no "id". The second
// is_object() test keeps the end iterator of a non-map from being read.
Json codedId(const Json& document) {
    Json coded = Json::object();
    const auto id = document.is_object() ? document.find("id") : document.end();
    coded["code"] = document.is_object() && id != document.end() ? *id : Json();
    coded["terminology"] = kExternal;
    return coded;
}

// Empty text counts as missing, so that the caller's fallback label is used instead of a blank
// one.
std::optional<std::string> textAt(const Json& record, const char* key) {
    if (!record.is_object()) return std::nullopt;
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string() || it->get<std::string>().empty()) return std::nullopt;
    return it->get<std::string>();
}

} // namespace HIS_LOCAL
} // namespace

// An absent type equals none of the texts and falls through to none. The comparisons are exact,
// letter case included.
ValueSetKind kindOf(const std::optional<std::string>& valueSetType) {
    if (valueSetType == "solr" || valueSetType == "snowed") return ValueSetKind::terminology;
    if (valueSetType == "elasticsearch") return ValueSetKind::elasticsearch;
    if (valueSetType == "his") return ValueSetKind::records;
    if (valueSetType == "consent") return ValueSetKind::consent;
    return ValueSetKind::none;
}

// Links are compared exactly, so a link such as "Doctor" ends in the patient search at the bottom.
AutocompleteSearch recordSearch(const std::string& link) {
    using namespace AutoCompleteFunctions;
    if (link == "practitioner") return [](QString text) { return searchPractitioner(std::move(text)); };
    if (link == "doctor" || link == "nurse") {
        PractitionerScope scope;
        scope.role = link == "doctor" ? "DOCTOR" : "NURSE";
        // The scope is copied into the closure, because the search runs after this function has
        // returned.
        return [scope](QString text) { return searchPractitioner(std::move(text), scope); };
    }
    if (link == "location") return [](QString text) { return searchLocation(std::move(text)); };
    if (link == "service") return [](QString text) { return searchService(std::move(text)); };
    if (link == "organization") return [](QString text) { return searchOrganization(std::move(text)); };
    return [](QString text) { return searchPatient(std::move(text)); };
}

bool isDrgLink(const std::string& link) {
    return QString::fromStdString(link).contains(QLatin1String("drg"), Qt::CaseInsensitive);
}

// Narrower than isDrgLink(): "Drg8" passes both tests, "drg8" only the other one.
bool needsCostCheck(const std::string& link) { return link.find("Drg8") != std::string::npos; }

// The table holds numbers while the search takes texts, so each id is converted; the table's order
// is kept.
std::vector<std::string> drgServiceIds(const std::string& encounterType) {
    std::vector<std::string> ids;
    if (const auto found = diagnosisBaseTypeGroup().find(encounterType))
        for (const int id : *found) ids.push_back(std::to_string(id));
    return ids;
}

// The exact "ICDALL" is tested before the looser DRG test. The ids are moved into the closure once
// and passed on from there at each call, so repeated searches are narrowed alike.
AutocompleteSearch archTypeTerminologySearch(const std::string& link, std::vector<std::string> hicsServiceIds) {
    using namespace AutoCompleteFunctions;
    if (link == "ICDALL") return [](QString text) { return searchICD10(std::move(text)); };
    if (isDrgLink(link))
        return [ids = std::move(hicsServiceIds)](QString text) { return searchDrgDiagnose(std::move(text), std::nullopt, ids); };
    if (link == "ICD9") return [](QString text) { return searchICD9(std::move(text)); };
    return [link](QString text) { return searchSnoMed(link, std::move(text)); };
}

Json archTypeTerminologyChoice(const std::string& link, const Json& document) {
    Json coded = HIS_LOCAL::codedId(document);
    if (const std::optional<std::string> shown = HIS_LOCAL::displayText(link, document)) coded["value"] = *shown;
    return coded;
}

// A service record {"id": "7", "name": ""} shown as "Blood count" becomes code "7" with the value
// "Blood count", since its empty name is passed over.
Json archTypeRecordChoice(const std::string& link, const Json& record, const QString& shown) {
    Json coded = HIS_LOCAL::codedId(record);
    const bool named = link == "location" || link == "service" || link == "organization";
    coded["value"] = HIS_LOCAL::textAt(record, named ? "name" : "fullName").value_or(shown.toStdString());
    return coded;
}

// Lets a choice through only on a readable answer: a document that does not read, an exception or
// a reply that is no JSON object refuses it without a toast. The document is taken by value, so it
// outlives the awaits.
QCoro::Task<bool> hicsCostAllows(Json document) {
    const std::optional<DrgDiagnose> drg = HIS_LOCAL::readAs<DrgDiagnose>(document);
    if (!drg) co_return false;
    std::string body;
    try {
        const auto reply = co_await EmdRepoImpl::instance().getHicsCost(*drg);
        // A missing body becomes empty text, which is no JSON object and so ends in a refusal
        // below.
        body = reply.body.value_or("");
    } catch (const std::exception& e) {
        diag::printError(std::string("Insurance cost check: ") + e.what());
        co_return false;
    }
    const Json answer = parseJsonOrDiscarded(body);
    if (!answer.is_object()) co_return false;
    const auto code = answer.find("code");
    // The code must be there, be text and equal "400" for the refusal; an object without a code
    // lets the choice go on.
    if (code != answer.end() && code->is_string() && code->get<std::string>() == "400") {
        const auto description = answer.find("description");
        Notifier::error(description != answer.end() && description->is_string()
                            ? QString::fromStdString(description->get<std::string>())
                            : QString());
        co_return false;
    }
    co_return true;
}

} // namespace his::ValueSets
