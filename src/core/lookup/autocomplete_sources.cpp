/*
 * Turns what a user types into suggestion lists for autocomplete fields, each suggestion pairing a
 * shown label with a value. Most searches build a filter from the typed text and an optional
 * scope, pass it with a search call and a label maker to one shared coroutine, and get back a page
 * of records turned into items. Searches on the Solr index build a query address instead and read
 * documents, one page or a whole core, while short fixed lists are matched in memory. A failed or
 * empty reply ends as an empty list, so a caller cannot tell an error from no match.
 */
#include "core/lookup/autocomplete_sources.h"

#include <algorithm>
#include <functional>

#include "core/appointment/appointment_repo.h"
#include "core/appointment/appointment_slot.h"
#include "core/base/base_bodies.h"
#include "core/base/base_filter.h"
#include "core/base/date_extensions.h"
#include "core/base/json_parse.h"
#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/diet/diet_endpoints.h"
#include "core/diet/diet_records.h"
#include "core/diet/diet_repo.h"
#include "core/directory/directory_endpoints.h"
#include "core/directory/location.h"
#include "core/directory/organization.h"
#include "core/directory/practitioner.h"
#include "core/directory/practitioner_repo.h"
#include "core/directory/reference_records.h"
#include "core/directory/registry_records.h"
#include "core/directory/service.h"
#include "core/directory/service_repo.h"
#include "core/emr/encounter_repo.h"
#include "core/erp/drug.h"
#include "core/inpatient/bed_repo.h"
#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/ipd_repo.h"
#include "core/lab/lab_endpoints.h"
#include "core/lab/lab_records.h"
#include "core/lab/lab_repo.h"
#include "core/net/endpoint.h"
#include "core/nursing/nursing_records.h"
#include "core/nursing/nursing_repo.h"
#include "core/orders/orders_endpoints.h"
#include "core/orders/solr_response.h"
#include "core/patient/patient.h"
#include "core/patient/patient_repo.h"
#include "core/pharmacy/pharmacy_repo.h"
#include "core/store/option_lists.h"
#include "core/store/translator.h"
#include "core/templates/template_records.h"
#include "core/theatre/ot_repo.h"

namespace his {

// Held by the frames of the search coroutines, so not file-local.
namespace autocomplete_detail {

// Type-erased so that a path lookup, a member read and a plain function can all serve as the label
// maker of the same search coroutine.
template <class R> using LabelOf = std::function<std::string(const R&)>;
// The filter is passed by reference; searchPage keeps it in its own frame until the reply has
// arrived, so a search may read it across its suspensions.
template <class R> using PageSearch = std::function<QCoro::Task<ResponseHelper<ListResponse<R>>>(const BaseFilter&)>;
// What a suggestion carries besides its label: json is the whole record as text, from which it can
// be rebuilt, id is just the text under the record's "id".
enum class ValueOf { json, id };

// The text at a "/"-joined path of a record map; empty when a step is missing or not text.
inline std::string textAt(const Json& map, std::string_view path) {
    const Json* at = &map;
    std::size_t from = 0;
    // Each pass takes one key. For "location/name" the first pass finds the slash at 8, steps into
    // "location" and sets from to 9; the second finds no slash, takes "name" and leaves the loop.
    while (true) {
        const std::size_t slash = path.find('/', from);
        const std::string key(path.substr(from, slash == std::string_view::npos ? path.size() - from : slash - from));
        // A path that runs through a text, a list or null ends here with an empty result instead
        // of an error.
        if (!at->is_object()) return {};
        const auto it = at->find(key);
        if (it == at->end()) return {};
        // Moves a pointer into the caller's map and copies nothing, so the map must live until the
        // text has been read out at the end.
        at = &*it;
        if (slash == std::string_view::npos) break;
        from = slash + 1;
    }
    // Numbers are not converted: an "id" held as the number 7 gives an empty text, not "7".
    return at->is_string() ? at->get<std::string>() : std::string();
}

// Compact, on one line. Bytes that are not valid UTF-8 are replaced, because the default handler
// of dump would throw on them and lose the whole suggestion list.
inline std::string jsonText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The path is moved into the returned function, which outlives this call: it is run when the reply
// arrives. A record's map is built anew for each label.
template <class R> LabelOf<R> labelAt(std::string path) {
    return [path = std::move(path)](const R& record) { return textAt(record.toJson(), path); };
}

// The label is made from the record itself and the value from its map, so a label may show text
// the value lacks. With ValueOf::id, a record whose "id" is missing or not text gets an empty
// value.
template <class R> AutocompleteItem itemOf(const R& record, const LabelOf<R>& label, ValueOf value) {
    const Json map = record.toJson();
    return {QString::fromStdString(label(record)),
            QString::fromStdString(value == ValueOf::id ? textAt(map, "id") : jsonText(map))};
}

// Keeps the order of the reply. Success alone is not enough, since a successful reply may still
// come without a result, and reading that would be undefined.
template <class R>
std::vector<AutocompleteItem> pageItems(const ResponseHelper<ListResponse<R>>& reply, const LabelOf<R>& label,
                                        ValueOf value) {
    std::vector<AutocompleteItem> items;
    if (!reply.isSuccess || !reply.result) return items;
    items.reserve(reply.result->data.size());
    for (const R& record : reply.result->data) items.push_back(itemOf(record, label, value));
    return items;
}

// The parameters are taken by value on purpose: the callers return the task at once, and their
// locals are gone by the time a suspended search resumes. References here would dangle.
template <class R>
QCoro::Task<std::vector<AutocompleteItem>> searchPage(BaseFilter filter, PageSearch<R> search, LabelOf<R> label,
                                                      ValueOf value) {
    const auto reply = co_await search(filter);
    co_return pageItems(reply, label, value);
}

// The counterpart of searchPage for index replies, whose records sit in docs instead of data. It
// gets a request already made, so the caller has fixed the query beforehand, and the value is the
// whole document.
template <class Doc>
QCoro::Task<std::vector<AutocompleteItem>> searchIndex(QCoro::Task<ResponseHelper<SolrResponse<Doc>>> request,
                                                       LabelOf<Doc> label) {
    const auto reply = co_await std::move(request);
    std::vector<AutocompleteItem> items;
    if (!reply.isSuccess || !reply.result) co_return items;
    for (const Doc& doc : reply.result->docs) items.push_back(itemOf(doc, label, ValueOf::json));
    co_return items;
}

// One page of a search-index reply: its documents and how many the core holds (the page's own
// count when the reply does not say).
struct IndexPage {
    std::vector<Json> docs;
    std::int64_t numFound = 0;
};

// Nothing when the text is not JSON or lacks "response" → "docs" as a list.
inline std::optional<IndexPage> indexPage(const std::optional<std::string>& body) {
    std::optional<SolrDocuments> read = readSolrDocuments(body);
    if (!read) return std::nullopt;
    IndexPage page;
    // Must come before the documents are moved out on the next line, as the fallback counts them:
    // a reply with 30 documents and no count gives 30.
    page.numFound = read->numFound.value_or(std::int64_t(read->docs.size()));
    page.docs = std::move(read->docs);
    return page;
}

// The documents whose "his_value_mn" holds the text, without regard to case.
inline std::vector<AutocompleteItem> indexValueItems(const std::vector<Json>& docs, const QString& typed) {
    // Lowered once here, then compared with each document's lowered text.
    const QString wanted = typed.toLower();
    std::vector<AutocompleteItem> items;
    for (const Json& doc : docs) {
        const auto value = doc.is_object() ? doc.find("his_value_mn") : doc.end();
        // A value that is not text is still shown in its text form. A document without the field
        // gets an empty label, which passes the test below only when nothing was typed.
        const QString shown = doc.is_object() && value != doc.end() ? QString::fromStdString(textForm(*value)) : QString();
        if (!shown.toLower().contains(wanted)) continue;
        items.push_back({shown, QString::fromStdString(jsonText(doc))});
    }
    return items;
}

// The address of the page of an index query that starts at a document.
using IndexAddress = std::function<std::string(std::int64_t start)>;

// Reads the first page, or with wholeCore every page until the core's count is reached; any
// failed or unreadable page gives no suggestions.
inline QCoro::Task<std::vector<AutocompleteItem>> searchIndexValues(IndexAddress address, QString typed,
                                                                    bool wholeCore) {
    // Collects the documents of all pages read; the typed text is applied once, after the last
    // page.
    std::vector<Json> docs;
    std::int64_t start = 0;
    while (true) {
        // The start is the number of documents read so far, not a page number. With 250 documents
        // in pages of 100 the addresses start at 0, 100 and 200, and the loop ends when the start
        // reaches 250.
        const std::string at = address(start);
        const auto reply = co_await PmsApi::getSolr(at);
        // A failure on a later page also drops the pages already read, so a partial list is never
        // shown as if it were complete.
        if (!reply.isSuccess) co_return std::vector<AutocompleteItem>();
        auto page = indexPage(reply.body);
        if (!page) {
            // An unreadable reply is logged with its address, unlike a failed request, which
            // returns without a message here.
            diag::printError("search index reply without response docs: " + at);
            co_return std::vector<AutocompleteItem>();
        }
        start += std::int64_t(page->docs.size());
        // The elements are moved, not the list itself, so page->docs keeps its length and the
        // emptiness test below still tells whether this page brought anything.
        docs.insert(docs.end(), std::make_move_iterator(page->docs.begin()), std::make_move_iterator(page->docs.end()));
        // The test for an empty page is needed besides the count: if the core reports more
        // documents than it delivers, the start would stop growing and the same page would be
        // asked for without end.
        if (!wholeCore || page->docs.empty() || start >= page->numFound) break;
    }
    co_return indexValueItems(docs, typed);
}

} // namespace autocomplete_detail

namespace AutoCompleteFunctions {
namespace {
namespace HIS_LOCAL {

using namespace autocomplete_detail;
using Term = BaseFilterMapRequest;
using Group = BaseFilter::Group;

// Puts the wildcard on both sides, so "bat" becomes "%bat%" and may stand anywhere in the value.
std::string like(const QString& typed) { return "%" + typed.toStdString() + "%"; }

// Each group is an alternative of its own, and the terms inside one group apply together. A
// condition meant for all results therefore has to be repeated in every group.
BaseFilter groups(std::vector<Group> alternatives, int count) {
    BaseFilter filter;
    filter.filter = std::move(alternatives);
    filter.setRange(count, 0);
    return filter;
}
// With no terms the filter gets no group at all, not an empty one. Searches that list everything
// up to a count rely on this by passing {}.
BaseFilter terms(Group all, int count) {
    std::vector<Group> one;
    if (!all.empty()) one.push_back(std::move(all));
    return groups(std::move(one), count);
}
// The operator goes out exactly as spelled by the caller; both "LI" and "li" are used by the
// searches below.
BaseFilter nameLike(const QString& typed, int count, const char* op = "LI") {
    return terms({Term("name", op, like(typed))}, count);
}
// An unset value adds no term and so does not restrict the search, while a set but empty text is
// still compared. The last argument names the related object that the key belongs to, and without
// it the key is the record's own.
void addWhenGiven(Group& group, const char* key, const std::optional<std::string>& value, std::optional<std::string> obj = {}) {
    if (value) group.emplace_back(key, "EQ", *value, std::move(obj));
}

// Reads "name" from the record's map, where nameField reads the member directly, so it also suits
// record types without such an optional member.
template <class R> LabelOf<R> byName() { return labelAt<R>("name"); }
// The typed name of a record that has one.
template <class R> LabelOf<R> nameField() {
    return [](const R& record) { return record.name.value_or(std::string()); };
}
template <class R> LabelOf<R> byFullName() {
    return [](const R& person) { return person.fullName(); };
}

// An admission without its patient is still listed, under an empty label.
std::string admittedPatientName(const Admission& admission) {
    return admission.patient ? admission.patient->fullName() : std::string();
}

std::string mongolianName(const LabTestType& type) { return type.nameMn.value_or(""); }

std::string slotStart(const AppointmentSlot& slot) {
    return DateTimeFormatting::toStringFormatted(slot.startDateTime, "yyyy-MM-dd HH:mm");
}

// Takes the member to read as an argument, so both bed labels share the handling of a missing bed
// type and of an unset name; either gives an empty text.
std::string bedTypeText(const Bed& bed, std::optional<std::string> BedType::*name) {
    return bed.bedType ? ((*bed.bedType).*name).value_or("") : std::string();
}
// The separator stays even when a part is missing: a bed with code "12" and no type is shown as "
// - 12".
std::string bedLabel(const Bed& bed) { return bedTypeText(bed, &BedType::name) + " - " + bed.code.value_or(""); }
std::string bedDisplayName(const Bed& bed) { return bedTypeText(bed, &BedType::displayName); }

// The names are a list that may be empty, and front() on an empty list would be undefined.
std::string firstSubTypeName(const HsSubType& subType) {
    return subType.hsSubTypeNameL.empty() ? std::string() : subType.hsSubTypeNameL.front();
}

// Finds a practitioner by full name or by code. The scope terms are built once and copied into
// both groups, because the groups are alternatives: left out of one, that one would bring in
// practitioners outside the scope.
std::vector<Group> practitionerGroups(const QString& typed, const PractitionerScope& scope) {
    Group scoped;
    addWhenGiven(scoped, "code", scope.role, "practitionerRole");
    addWhenGiven(scoped, "organizationId", scope.organizationId);
    // This term and the next share the key "id" and are told apart by their related object alone,
    // as is the role's "code" from the practitioner's own code below.
    addWhenGiven(scoped, "id", scope.specialityId, "speciality");
    addWhenGiven(scoped, "id", scope.serviceId, "services");
    Group nameGroup = scoped, codeGroup = scoped;
    nameGroup.emplace_back("fullName", "LI", like(typed));
    codeGroup.emplace_back("code", "LI", like(typed));
    return {nameGroup, codeGroup};
}

Group locationTerms(const QString& typed, const LocationScope& scope) {
    Group all;
    addWhenGiven(all, "baseType", scope.baseType);
    addWhenGiven(all, "type", scope.type);
    addWhenGiven(all, "parentId", scope.parentId);
    // Added only when warehouses are asked for. A false flag does not exclude them, it leaves the
    // search open to all locations.
    if (scope.warehouse) all.emplace_back("isWh", "EQ", true);
    all.emplace_back("name", "LI", like(typed));
    return all;
}

BaseFilter mongolianNameLike(const QString& typed, int count) { return terms({Term("nameMn", "LI", like(typed))}, count); }

// Two groups of one term each, so a match in either language is enough; both terms in one group
// would demand both.
std::vector<Group> mongolianOrEnglishName(const QString& typed) {
    return {Group{Term("nameMn", "LI", like(typed))}, Group{Term("nameEn", "LI", like(typed))}};
}

// The text goes without percent signs, unlike in the other filters, since Odoo's ilike looks for
// it anywhere in the name by itself.
BaseOdooFilter drugsNamed(const QString& typed) {
    BaseOdooFilter filter;
    filter.setRange(15, 0);
    filter.setFilterAnd("name", "ilike", typed.toStdString());
    return filter;
}

std::string drgQuery(const QString& typed, const std::optional<std::string>& hicsServiceId,
                     const std::vector<std::string>& hicsServiceIds) {
    // The star is added after escaping, so it stays a wildcard while special characters typed by
    // the user are taken literally. Typing "j18" gives icd10code:J18*, as the text is raised to
    // upper case first.
    std::string query = "icd10code:" + solrEscape(typed.toUpper().toStdString()) + "*";
    if (hicsServiceId) query += " AND hssubtypecode:" + solrEscape(*hicsServiceId);
    if (!hicsServiceIds.empty()) {
        std::string joined;
        for (const auto& id : hicsServiceIds) joined += (joined.empty() ? "" : " ") + solrEscape(id);
        query += " AND hssubtypecode:(" + joined + ")";
    }
    return withQuery("/drg1/select",
                     {{"indent", "true"}, {"q.op", "AND"}, {"q", query}, {"start", 0}, {"rows", 50}, {"useParams", ""}});
}

std::string subTypeQuery(const QString& typed, const std::optional<std::string>& code,
                         const std::optional<std::string>& typeCode) {
    // The first one given decides: the exact sub type code, then the type code, and the typed text
    // only when both are absent. With code "12" and type code "3" the query is
    // HsTypeSubTypeCode:12, and neither the type nor the text plays a part.
    const std::string query = code       ? "HsTypeSubTypeCode:" + solrEscape(*code)
                              : typeCode ? "_HsTypeCode:" + solrEscape(*typeCode)
                                         : "hsSubTypeNameL:" + solrEscape(typed.toStdString()) + "*";
    return withQuery("/Constant_hsSubType/select",
                     {{"indent", "true"}, {"q.op", "OR"}, {"q", query}, {"start", 0}, {"rows", 200}, {"useParams", ""}});
}

// Compares the UTF-8 bytes, not a language's alphabet, so capitals come before small letters:
// "Zebra" stands before "apple". Equal labels keep the order of the reply.
std::vector<AutocompleteItem> sortedByLabel(std::vector<AutocompleteItem> items) {
    std::stable_sort(items.begin(), items.end(), [](const AutocompleteItem& a, const AutocompleteItem& b) {
        return a.label.toStdString() < b.label.toStdString();
    });
    return items;
}

// Pages of 100 documents of an index core; the query goes as one encoded value.
autocomplete_detail::IndexAddress indexCoreAddress(std::string core, std::string query) {
    // Core and query are held by the function itself, because it is called again for each page,
    // after the search that made it has returned. Only the start differs between calls.
    return [core = std::move(core), query = std::move(query)](std::int64_t start) {
        return withQuery(endpoint("BASE_URL/solr/{}/select", {core}), {{"indent", "true"},
                                                                       {"q.op", "OR"},
                                                                       {"q", query},
                                                                       {"useParams", ""},
                                                                       {"start", std::to_string(start)},
                                                                       {"rows", 100}});
    };
}

// The text is matched against the key, without regard to case, while the label shows the key's
// translation. The value is the untranslated key, so it does not change with the language.
std::vector<AutocompleteItem> listItems(const QStringList& keys, const QString& typed) {
    const QString wanted = typed.toLower();
    std::vector<AutocompleteItem> items;
    for (const QString& key : keys)
        if (key.toLower().contains(wanted)) items.push_back({translate(key), key});
    return items;
}

} // namespace HIS_LOCAL
} // namespace

using autocomplete_detail::LabelOf;
using autocomplete_detail::ValueOf;
using autocomplete_detail::searchPage;

// The typed text plays no part: the list is up to 30 active slots, ordered by their start.
Suggestions searchAppointmentSlot(QString) {
    BaseFilter filter = HIS_LOCAL::terms({HIS_LOCAL::Term("status", "EQ", "ACTIVE")}, 30);
    filter.setSort(true, "startDateTime");
    // The search is a member of the repository instance and so needs a lambda around it; the
    // PmsApi functions below are passed as they are.
    return searchPage<AppointmentSlot>(
        filter, [](const BaseFilter& f) { return AppointmentRepoImpl::instance().searchAppointmentSlot(f); },
        HIS_LOCAL::slotStart, ValueOf::json);
}

// The count of 10 covers both alternatives together, matches by name and matches by code.
Suggestions searchPractitioner(QString text, PractitionerScope scope) {
    return searchPage<Practitioner>(HIS_LOCAL::groups(HIS_LOCAL::practitionerGroups(text, scope), 10),
                                    [](const BaseFilter& f) { return PractitionerRepoImpl::instance().searchPractitioner(f); },
                                    HIS_LOCAL::byFullName<Practitioner>(), ValueOf::json);
}

// Looks at the full name alone, with neither the code alternative nor any scope.
Suggestions searchPractitionerNoRole(QString text) {
    return searchPage<Practitioner>(HIS_LOCAL::terms({HIS_LOCAL::Term("fullName", "LI", HIS_LOCAL::like(text))}, 10),
                                    [](const BaseFilter& f) { return PractitionerRepoImpl::instance().searchPractitioner(f); },
                                    HIS_LOCAL::byFullName<Practitioner>(), ValueOf::json);
}

Suggestions searchPatient(QString text) {
    return searchPage<Patient>(
        HIS_LOCAL::terms({HIS_LOCAL::Term("fullName", "li", HIS_LOCAL::like(text)), HIS_LOCAL::Term("status", "EQ", "ACTIVE")}, 10),
        [](const BaseFilter& f) { return PatientRepoImpl::instance().searchPatient(f); }, HIS_LOCAL::byFullName<Patient>(),
        ValueOf::json);
}

Suggestions searchPatientByAnyField(QString text) {
    // Lowered here, before the wildcards are added, whereas searchPatient passes the text as
    // typed.
    const std::string typed = HIS_LOCAL::like(text.toLower());
    // Repeated in each of the four groups below, as each is an alternative by itself. A group
    // without it would also bring in patients who are not active.
    const HIS_LOCAL::Term active("status", "EQ", "ACTIVE");
    std::vector<HIS_LOCAL::Group> alternatives{
        {HIS_LOCAL::Term("fullName", "li", typed), active},
        {HIS_LOCAL::Term("code", "li", typed), active},
        {HIS_LOCAL::Term("nationalityId", "li", typed), active},
        {HIS_LOCAL::Term("phone", "li", typed, "contact"), active}};
    return searchPage<Patient>(HIS_LOCAL::groups(std::move(alternatives), 20),
                               [](const BaseFilter& f) { return PatientRepoImpl::instance().searchPatient(f); },
                               HIS_LOCAL::byFullName<Patient>(), ValueOf::json);
}

// Lists the admitted patients whatever is typed, hence the large count of 1000.
Suggestions searchAdmissionPatient(QString) {
    return searchPage<Admission>(HIS_LOCAL::terms({HIS_LOCAL::Term("status", "EQ", "ADMITTED")}, 1000),
                                 [](const BaseFilter& f) { return IpdRepoImpl::instance().searchAdmission(f); },
                                 HIS_LOCAL::admittedPatientName, ValueOf::json);
}

Suggestions searchSpeciality(QString text) {
    return searchPage<Specialty>(HIS_LOCAL::nameLike(text, 20, "li"), PmsApi::searchSpeciality,
                                 HIS_LOCAL::byName<Specialty>(), ValueOf::json);
}

Suggestions searchOrganization(QString text, std::optional<std::string> type) {
    BaseFilter::Group all{HIS_LOCAL::Term("name", "LI", HIS_LOCAL::like(text))};
    HIS_LOCAL::addWhenGiven(all, "type", type);
    return searchPage<Organization>(HIS_LOCAL::terms(std::move(all), 10), PmsApi::searchOrganization,
                                    HIS_LOCAL::byName<Organization>(), ValueOf::json);
}

Suggestions searchLocation(QString text, LocationScope scope) {
    return searchPage<Location>(HIS_LOCAL::terms(HIS_LOCAL::locationTerms(text, scope), 15), PmsApi::searchLocation,
                                HIS_LOCAL::byName<Location>(), ValueOf::json);
}

// The records found link a service to a location, so every term is set on the related "location"
// and the label is read through the path "location/name".
Suggestions searchLocationService(QString text, std::string baseType, std::optional<std::string> parentId) {
    BaseFilter::Group all{HIS_LOCAL::Term("name", "LI", HIS_LOCAL::like(text), "location"),
                          HIS_LOCAL::Term("type", "EQ", "ROOM", "location"),
                          HIS_LOCAL::Term("baseType", "EQ", baseType, "location")};
    HIS_LOCAL::addWhenGiven(all, "parentId", parentId, "location");
    return searchPage<LocationService>(HIS_LOCAL::terms(std::move(all), 30),
                                       [](const BaseFilter& f) { return ServiceRepoImpl::instance().searchLocationService(f); },
                                       autocomplete_detail::labelAt<LocationService>("location/name"), ValueOf::json);
}

// All three terms must hold: the bed belongs to the location, is available and has the typed text
// in its code. The type name shown in the label is not searched.
Suggestions searchBed(QString text, std::string locationId) {
    return searchPage<Bed>(HIS_LOCAL::terms({HIS_LOCAL::Term("locationId", "EQ", locationId),
                                             HIS_LOCAL::Term("status", "EQ", "AVAILABLE"),
                                             HIS_LOCAL::Term("code", "LI", HIS_LOCAL::like(text))},
                                            15),
                           [](const BaseFilter& f) { return BedRepoImpl::instance().searchBed(f); }, HIS_LOCAL::bedLabel,
                           ValueOf::json);
}

// Lists up to 150 beds without any condition, occupied ones included, and hands back the bed's id
// where searchBed hands back the whole record.
Suggestions searchIpdBed(QString) {
    return searchPage<Bed>(HIS_LOCAL::terms({}, 150), [](const BaseFilter& f) { return BedRepoImpl::instance().searchBed(f); },
                           HIS_LOCAL::bedDisplayName, ValueOf::id);
}

Suggestions searchEquipment(QString text, std::optional<std::string> type, std::optional<std::string> serviceId) {
    BaseFilter::Group all{HIS_LOCAL::Term("name", "li", HIS_LOCAL::like(text))};
    HIS_LOCAL::addWhenGiven(all, "type", type);
    // Compares the id of the related service; without the object name the key would mean the
    // equipment's own id.
    HIS_LOCAL::addWhenGiven(all, "id", serviceId, "service");
    return searchPage<Equipment>(HIS_LOCAL::terms(std::move(all), 10), PmsApi::searchEquipment,
                                 HIS_LOCAL::nameField<Equipment>(), ValueOf::json);
}

Suggestions searchService(QString text, std::optional<std::string> baseType, std::optional<std::string> serviceTypeId) {
    BaseFilter::Group all{HIS_LOCAL::Term("name", "LI", HIS_LOCAL::like(text))};
    HIS_LOCAL::addWhenGiven(all, "baseType", baseType);
    HIS_LOCAL::addWhenGiven(all, "serviceTypeId", serviceTypeId);
    return searchPage<Service>(HIS_LOCAL::terms(std::move(all), 30),
                               [](const BaseFilter& f) { return ServiceRepoImpl::instance().searchService(f); },
                               HIS_LOCAL::nameField<Service>(), ValueOf::json);
}

Suggestions searchPhysioTherapyServices(QString text) {
    // The service type is fixed to id "11" through the related serviceType object, and the typed
    // name narrows the services within it.
    return searchPage<Service>(
        HIS_LOCAL::terms({HIS_LOCAL::Term("id", "EQ", "11", "serviceType"), HIS_LOCAL::Term("name", "LI", HIS_LOCAL::like(text))}, 30),
        [](const BaseFilter& f) { return ServiceRepoImpl::instance().searchService(f); }, HIS_LOCAL::nameField<Service>(),
        ValueOf::json);
}

Suggestions searchOperationTheatre(QString text) {
    return searchPage<OperationTheatre>(HIS_LOCAL::nameLike(text, 15),
                                        [](const BaseFilter& f) { return OtRepoImpl::instance().searchOt(f); },
                                        HIS_LOCAL::nameField<OperationTheatre>(), ValueOf::json);
}

Suggestions searchTemplate(QString text) {
    return searchPage<Template>(HIS_LOCAL::nameLike(text, 10, "li"),
                                [](const BaseFilter& f) { return EncounterRepoImpl::instance().searchTemplate(f); },
                                HIS_LOCAL::nameField<Template>(), ValueOf::json);
}

Suggestions searchDutyType(QString text) {
    return searchPage<DutyType>(HIS_LOCAL::nameLike(text, 10),
                                [](const BaseFilter& f) { return NursingRepoImpl::instance().searchDutyType(f); },
                                HIS_LOCAL::nameField<DutyType>(), ValueOf::json);
}

// Units are read into the same record type as tubes, so this and searchTube differ in the
// repository call alone.
Suggestions searchUnit(QString text) {
    return searchPage<LabTestTube>(HIS_LOCAL::nameLike(text, 1000),
                                   [](const BaseFilter& f) { return LabRepoImpl::instance().searchLabTestUnit(f); },
                                   HIS_LOCAL::nameField<LabTestTube>(), ValueOf::json);
}

Suggestions searchTube(QString text) {
    return searchPage<LabTestTube>(HIS_LOCAL::nameLike(text, 1000),
                                   [](const BaseFilter& f) { return LabRepoImpl::instance().searchLabTestTube(f); },
                                   HIS_LOCAL::nameField<LabTestTube>(), ValueOf::json);
}

Suggestions searchLabEquipment(QString text) {
    return searchPage<LabTestEquipment>(HIS_LOCAL::nameLike(text, 1000),
                                        [](const BaseFilter& f) { return LabRepoImpl::instance().searchLabTestEquipment(f); },
                                        HIS_LOCAL::nameField<LabTestEquipment>(), ValueOf::json);
}

// Finds a sample by either name but labels it with the Mongolian one, so a match by English name
// has an empty label when nameMn is unset.
Suggestions searchSample(QString text) {
    return searchPage<LabTestType>(HIS_LOCAL::groups(HIS_LOCAL::mongolianOrEnglishName(text), 1000),
                                   [](const BaseFilter& f) { return LabRepoImpl::instance().searchLabTestSample(f); },
                                   HIS_LOCAL::mongolianName, ValueOf::json);
}

Suggestions searchType(QString text) {
    return searchPage<LabTestType>(HIS_LOCAL::groups(HIS_LOCAL::mongolianOrEnglishName(text), 1000),
                                   [](const BaseFilter& f) { return LabRepoImpl::instance().searchLabTestType(f); },
                                   HIS_LOCAL::mongolianName, ValueOf::json);
}

Suggestions searchMaker(QString) {
    return searchPage<LabTestMaker>(HIS_LOCAL::terms({}, 1000),
                                    [](const BaseFilter& f) { return LabRepoImpl::instance().searchLabTestMaker(f); },
                                    HIS_LOCAL::nameField<LabTestMaker>(), ValueOf::id);
}

// The argument is the id of an analysis, not typed text, and is compared exactly. The label is the
// result's "value" and stays empty unless that is text in the record's map.
Suggestions searchLabResult(QString analysisId) {
    return searchPage<LabResult>(HIS_LOCAL::terms({HIS_LOCAL::Term("analyzeId", "EQ", analysisId.toStdString())}, 15),
                                 PmsApi::getLabResult, autocomplete_detail::labelAt<LabResult>("value"), ValueOf::json);
}

Suggestions searchDietCategory(QString text, std::optional<std::string>) {
    return searchPage<FoodCategory>(HIS_LOCAL::nameLike(text, 100),
                                    [](const BaseFilter& f) { return DietRepoImpl::instance().searchFoodCategory(f); },
                                    HIS_LOCAL::byName<FoodCategory>(), ValueOf::id);
}

Suggestions searchFeedingType(QString) {
    return searchPage<AllergyModel>(HIS_LOCAL::terms({}, 100),
                                    [](const BaseFilter& f) { return DietRepoImpl::instance().searchFeedingType(f); },
                                    HIS_LOCAL::byName<AllergyModel>(), ValueOf::id);
}

// Rooms and wards share one record type and both ignore the typed text; they differ in the call
// and in the count, 150 here and 15 for wards.
Suggestions searchDietRoom(QString) {
    return searchPage<DietBed>(HIS_LOCAL::terms({}, 150),
                               [](const BaseFilter& f) { return DietRepoImpl::instance().searchDietRoom(f); },
                               HIS_LOCAL::byName<DietBed>(), ValueOf::id);
}

Suggestions searchDietWard(QString) {
    return searchPage<DietBed>(HIS_LOCAL::terms({}, 15),
                               [](const BaseFilter& f) { return DietRepoImpl::instance().searchDietWard(f); },
                               HIS_LOCAL::byName<DietBed>(), ValueOf::id);
}

Suggestions searchDrug(QString text) {
    // Awaited here because this repository takes an Odoo filter, which searchPage cannot pass on.
    // The temporary filter lives until the whole awaited expression is done, so the search may
    // refer to it meanwhile.
    const auto reply = co_await PharmacyRepoImpl::instance().searchDrug(HIS_LOCAL::drugsNamed(text));
    co_return autocomplete_detail::pageItems<Drug>(reply, HIS_LOCAL::nameField<Drug>(), ValueOf::json);
}

// The request is made from the typed text right here and then handed over; searchIndex sees just
// the reply and the label maker.
Suggestions searchICD9(QString text) {
    return autocomplete_detail::searchIndex<Icd9>(OtRepoImpl::instance().searchICD9(text.toStdString()),
                                                  [](const Icd9& doc) { return doc.getIcd9WithCode(); });
}

Suggestions searchICD10(QString text) {
    return autocomplete_detail::searchIndex<ICD10>(OtRepoImpl::instance().searchICD10(text.toStdString()),
                                                   [](const ICD10& doc) { return doc.getIcd10WithCode(); });
}

Suggestions searchDrgDiagnose(QString text, std::optional<std::string> hicsServiceId, std::vector<std::string> hicsServiceIds) {
    const std::string path = HIS_LOCAL::drgQuery(text, hicsServiceId, hicsServiceIds);
    diag::print("url: " + path);
    return autocomplete_detail::searchIndex<DrgDiagnose>(PmsApi::getDrgDiagnose(path),
                                                         [](const DrgDiagnose& doc) { return doc.getLabel(); });
}

Suggestions searchHsTypeSubTypeCode(QString text, std::optional<std::string> code, std::optional<std::string> typeCode) {
    // Awaited instead of returned directly, since the items can be sorted only once they are all
    // there.
    const auto items = co_await autocomplete_detail::searchIndex<HsSubType>(
        PmsApi::getHsSubType(HIS_LOCAL::subTypeQuery(text, code, typeCode)), HIS_LOCAL::firstSubTypeName);
    co_return HIS_LOCAL::sortedByLabel(items);
}

Suggestions searchSnoMed(std::string core, QString text) {
    // The query matches every document, so each call reads the whole core in pages of 100 and the
    // typed text is applied afterwards in memory. The cost grows with the core, not with the
    // number of matches.
    return autocomplete_detail::searchIndexValues(HIS_LOCAL::indexCoreAddress(core, "*:*"), text, true);
}

Suggestions searchSolrWithField(std::string core, QString text) {
    // The index itself narrows the documents here, so one page of up to 100 is read; the same text
    // is then checked again in memory without regard to case. Escaping keeps typed stars literal
    // between the two wildcards.
    const std::string query = "his_value_mn:*" + solrEscape(text.toStdString()) + "*";
    return autocomplete_detail::searchIndexValues(HIS_LOCAL::indexCoreAddress(core, query), text, false);
}

// Nothing is awaited; co_return merely wraps the ready list in the same task type as the searches
// that go over the network.
Suggestions searchMaritalStatus(QString text) { co_return HIS_LOCAL::listItems(maritalStatus(), text); }

Suggestions searchCountries(QString text) { co_return HIS_LOCAL::listItems(countries(), text); }

// Returns the records themselves, not label and value pairs, and looks only at the Mongolian name,
// up to 20 matches. A failed reply gives an empty list, as in the other searches.
QCoro::Task<std::vector<LabTestType>> searchLabTestType(QString text) {
    const BaseFilter filter = HIS_LOCAL::mongolianNameLike(text, 20);
    const auto reply = co_await LabRepoImpl::instance().searchLabTestType(filter);
    if (!reply.isSuccess || !reply.result) co_return std::vector<LabTestType>();
    co_return reply.result->data;
}

} // namespace AutoCompleteFunctions
} // namespace his
