/*
 * Maps archetypes, their templates and their results between JSON and records, and decides which
 * form elements show. Each describe function lists a record's keys for the schema, with custom
 * readers and writers where a JSON map becomes an ordered list. Elements nest: reading an
 * element's "elements" key comes back to readElements, and the key in the map becomes the
 * element's code. Visibility rules take the answers as a flat JSON object, reduce the named
 * element's answer to text and compare that with the rule's value.
 */
#include "core/templates/archetype_records.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "core/base/json_text.h"
#include "core/base/schema.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Calls ArchTypeElement::fromJson for each entry, which comes back here for nested elements, so
// one call reads the whole tree. The order of the map is the order of the list.
ArchTypeElements readElements(const Json& v) {
    if (!v.is_object()) throw JsonTypeMismatch{"map of elements"};
    ArchTypeElements out;
    out.reserve(v.size());
    for (auto it = v.begin(); it != v.end(); ++it) {
        // One entry that is not an object fails the whole map; the mismatch carries the kind that
        // was found.
        if (!it->is_object()) throw JsonTypeMismatch{"map of elements", jsonKindName(*it)};
        out.push_back(ArchTypeElement::fromJson(*it, it.key()));
    }
    return out;
}

Json writeElements(const std::optional<ArchTypeElements>& elements) {
    // No list gives null and an empty list gives {}, so the two stay apart in the output.
    if (!elements) return Json();
    Json out = Json::object();
    auto& entries = objectEntries(out);
    entries.reserve(elements->size());
    // Entries are appended in list order without a search for an equal code. An element without a
    // code is written under the empty key.
    for (const ArchTypeElement& e : *elements) entries.emplace_back(e.code.value_or(std::string()), e.toJson());
    return out;
}

// The value's text, none for an absent or null value.
std::optional<std::string> textOf(const Json* value) {
    if (!value || value->is_null()) return std::nullopt;
    return textForm(*value);
}

const Json* valueAt(const Json& values, const std::string& key) {
    // Anything but an object, null included, counts as holding no values. The pointer leads into
    // `values` and must not outlive it.
    if (!values.is_object()) return nullptr;
    const auto it = values.find(key);
    return it == values.end() ? nullptr : &*it;
}

// The value a rule compares: a choice by its code (a list of choices joined by ","), a
// quantity by its magnitude.
std::optional<std::string> comparedValue(const ArchTypeElement& named, const Json& values) {
    const std::string code = named.code.value_or(std::string());
    if (named.type == "SELECT") {
        // A choice may be stored in three forms: a list, an object with a "code", or the bare
        // code.
        const Json* v = valueAt(values, code);
        if (!v || v->is_null()) return std::nullopt;
        if (v->is_array()) {
            // ["a", "b"] becomes "a,b". An empty list becomes an empty text, which still counts as
            // a present value, unlike null.
            std::string joined;
            for (std::size_t i = 0; i < v->size(); ++i) {
                if (i) joined += ',';
                joined += textForm((*v)[i]);
            }
            return joined;
        }
        if (v->is_object()) return textOf(valueAt(*v, "code"));
        return textForm(*v);
    }
    // The number of a quantity is stored under its own key: for the element "weight" it is
    // "weight|magnitude".
    if (named.type == "DV_QUANTITY") return textOf(valueAt(values, code + "|magnitude"));
    return textOf(valueAt(values, code));
}

// The whole text as a finite number.
std::optional<double> numberOf(const std::string& text) {
    double out = 0;
    const char* end = text.data() + text.size();
    // from_chars ignores the locale and takes neither leading spaces nor a plus sign. With the
    // check on `stop`, "12 kg" is no number; the finite check is needed because "inf" and "nan" do
    // parse.
    const auto [stop, error] = std::from_chars(text.data(), end, out);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(out)) return std::nullopt;
    return out;
}

// Below zero, zero or above: as numbers when both read as numbers, else as text.
int compared(const std::string& v, const std::string& o) {
    const auto a = numberOf(v);
    const auto b = numberOf(o);
    // "10" against "9" gives 1 as numbers, where text order would give -1. If only one side is a
    // number, both are compared as text.
    if (a && b) return *a < *b ? -1 : *a > *b ? 1 : 0;
    const int c = v.compare(o);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

} // namespace HIS_LOCAL
} // namespace

// --- Options, limits, rules

void ArchTypeOption::describe(Schema<ArchTypeOption>& s) {
    using T = ArchTypeOption;
    s.field("value", &T::value)
        .field("label", &T::label)
        .field("description", &T::description)
        .field("iconUrl", &T::iconUrl)
        .field("disabled", &T::disabled)
        .field("link", &T::link);
}
HIS_RECORD_DEFAULTS(ArchTypeOption)

void ArchTypeValidation::describe(Schema<ArchTypeValidation>& s) {
    using T = ArchTypeValidation;
    // The limits go through the number codec, while the pattern and its message are plain fields.
    s.codec("min", &schema_detail::numberCodec, &T::min)
        .codec("max", &schema_detail::numberCodec, &T::max)
        .field("regex", &T::regex)
        .codec("maxLength", &schema_detail::numberCodec, &T::maxLength)
        .codec("minLength", &schema_detail::numberCodec, &T::minLength)
        .field("patternMessage", &T::patternMessage);
}
HIS_RECORD_DEFAULTS(ArchTypeValidation)

void ArchtypeVisibleCondition::describe(Schema<ArchtypeVisibleCondition>& s) {
    using T = ArchtypeVisibleCondition;
    s.field("key", &T::key)
        .field("value", &T::value)
        .custom(
            "operation",
            [](T& r, const Json& v) {
                // An operation that is not a string is turned into text first, so the look-up by
                // name always gets a string.
                r.operation = enumOperationFromString(v.is_string() ? v.get_ref<const std::string&>() : textForm(v));
            },
            [](const T& r, Json& out) {
                out = std::string(enumOperationName(r.operation));
                return true;
            });
}
HIS_RECORD_DEFAULTS(ArchtypeVisibleCondition)

bool ArchtypeVisibleCondition::check(const ArchTypeElement* named, const Json& values) const {
    // A rule that is incomplete or names no known element hides nothing.
    if (!key || !value || value->is_null() || !named) return true;
    const std::optional<std::string> v = HIS_LOCAL::comparedValue(*named, values);
    const std::string o = textForm(*value);
    switch (operation) {
    // A missing answer takes part in eq and neq as the text "null": it equals a rule value of
    // "null" and differs from any other.
    case EnumOperation::eq: return v.value_or("null") == o;
    case EnumOperation::neq: return v.value_or("null") != o;
    // li and nli are plain substring tests on the joined text, so "a,b" contains "b". Without an
    // answer both give false, unlike neq, which shows the element.
    case EnumOperation::li: return v && v->find(o) != std::string::npos;
    case EnumOperation::nli: return v && v->find(o) == std::string::npos;
    // The order comparisons need an answer; without one the element is hidden.
    case EnumOperation::gr: return v && HIS_LOCAL::compared(*v, o) > 0;
    case EnumOperation::egr: return v && HIS_LOCAL::compared(*v, o) >= 0;
    case EnumOperation::le: return v && HIS_LOCAL::compared(*v, o) <= 0;
    case EnumOperation::ele: return v && HIS_LOCAL::compared(*v, o) < 0;
    case EnumOperation::inn: return v.has_value();
    // Membership is not decided yet: any present value shows.
    case EnumOperation::IN: return v.has_value();
    // These operations are not evaluated: the element shows whatever the answer is.
    case EnumOperation::date:
    case EnumOperation::bet:
    case EnumOperation::day:
    case EnumOperation::month:
    case EnumOperation::year: return true;
    }
    // Reached only by a value outside the listed operations, which shows the element as well.
    return true;
}

// --- Elements

void ArchTypeElement::describe(Schema<ArchTypeElement>& s) {
    using T = ArchTypeElement;
    // One codec shared by the keys whose JSON value is a number.
    const auto number = &schema_detail::numberCodec;
    s.field("label", &T::label)
        .field("type", &T::type)
        .field("options", &T::options)
        .field("validation", &T::validation)
        .field("unit", &T::unit)
        .codec("sort", number, &T::sort)
        .field("valueSetType", &T::valueSetType)
        .field("valueSetLink", &T::valueSetLink)
        .field("collectionType", &T::collectionType)
        .codec("x", number, &T::x)
        .field("y", &T::y)
        .field("rowSpan", &T::rowSpan)
        .field("row", &T::row)
        .field("tableRowLength", &T::tableRowLength)
        .field("columnSpan", &T::columnSpan)
        .field("column", &T::column)
        .field("componentType", &T::componentType)
        .field("hidden", &T::hidden)
        .field("className", &T::className)
        .field("defaultValue", &T::defaultValue)
        .field("codedTextType", &T::codedTextType)
        .codec("textLineCount", number, &T::textLineCount)
        .field("confirmationText", &T::confirmationText)
        .field("visibleCondition", &T::visibleCondition)
        .field("compute", &T::compute)
        .field("slipKey", &T::slipKey)
        .field("divType", &T::divType)
        .field("required", &T::required)
        .field("repeatable", &T::repeatable)
        .field("emd", &T::emd)
        .codec("code", &schema_detail::memberCodec<std::optional<std::string>>, &T::code, false)
        .field("value", &T::value)
        .custom(
            "elements", [](T& r, const Json& v) { r.elements = HIS_LOCAL::readElements(v); },
            [](const T& r, Json& out) {
                out = HIS_LOCAL::writeElements(r.elements);
                return true;
            });
}

// The code is set after the fields are read, so the key the element had in its map wins over any
// "code" inside the object.
ArchTypeElement ArchTypeElement::fromJson(const Json& json, std::string code) {
    ArchTypeElement e;
    readFields(json, e);
    e.code = std::move(code);
    return e;
}

Json ArchTypeElement::toJson() const { return writeFields(*this); }

// `sort` holds a JSON value, so its kind is checked before the conversion. A missing or
// non-numeric one counts as 0.
double ArchTypeElement::sortOrZero() const { return sort && sort->is_number() ? sort->get<double>() : 0.0; }

// Splits the class text at "|" and keeps empty pieces: "a||b" gives "a", "" and "b", and "a|"
// gives "a" and "". A missing or empty text gives no names at all.
std::vector<std::string> ArchTypeElement::classNames() const {
    std::vector<std::string> out;
    if (!className || className->empty()) return out;
    std::size_t from = 0;
    while (true) {
        const std::size_t bar = className->find('|', from);
        out.push_back(className->substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos) return out;
        // Continues behind the bar. When the bar is the last character, the next search starts at
        // the end of the text, which is allowed and finds nothing.
        from = bar + 1;
    }
}

// Gives one item per option, in the same order. A missing label or description becomes an empty
// text, but a missing value stays absent, so it differs from an option whose value is an empty
// text.
std::vector<DropdownItem> ArchTypeElement::dropdownItems() const {
    std::vector<DropdownItem> items;
    items.reserve(options.size());
    for (const ArchTypeOption& option : options)
        items.emplace_back(QString::fromStdString(option.label.value_or("")),
                           option.value ? std::optional<QString>(QString::fromStdString(*option.value)) : std::nullopt,
                           QString::fromStdString(option.description.value_or("")));
    return items;
}

// The link is compared in lower case. "drg" may stand anywhere in it, while the other two names
// must be the whole link: "ICD9" passes, "icd9-x" does not.
bool ArchTypeElement::canShowDiagnoseDialog() const {
    if (!valueSetLink) return false;
    const QString link = QString::fromStdString(*valueSetLink).toLower();
    return link.contains(QLatin1String("drg")) || link == QLatin1String("icdall") || link == QLatin1String("icd9");
}

// Gives a pointer into `elements`, valid only while that list is not changed. An element without a
// code never matches.
const ArchTypeElement* findArchTypeElement(const ArchTypeElements& elements, std::string_view code) {
    for (const ArchTypeElement& e : elements)
        if (e.code == code) return &e;
    // Nested lists are searched only after the whole current level, so an outer element wins over
    // a nested one with the same code. Below that the search goes depth first, in list order.
    for (const ArchTypeElement& e : elements)
        if (e.elements)
            if (const ArchTypeElement* found = findArchTypeElement(*e.elements, code)) return found;
    return nullptr;
}

// --- Archetypes

void ArchType::describe(Schema<ArchType>& s) {
    using T = ArchType;
    // The audit keys as this record writes them: the void keys first, no uuid and no joined users.
    s.moveToEnd({"dateCreated", "creatorUserId", "dateChanged", "modifierUserId"});
    // Clearing the writer leaves these keys readable but keeps them out of the output. The result
    // of fieldFor is used unchecked, so each name must already be in the schema at this point.
    for (const char* readOnly : {"uuid", "creatorUser", "modifierUser"}) s.fieldFor(readOnly)->write = nullptr;
    s.field("code", &T::code)
        .field("label", &T::label)
        .field("emd", &T::emd)
        .codec("version", &schema_detail::numberCodec, &T::version)
        .field("description", &T::description)
        .custom(
            "elements", [](T& r, const Json& v) { r.elements = HIS_LOCAL::readElements(v); },
            [](const T& r, Json& out) {
                out = HIS_LOCAL::writeElements(r.elements);
                return true;
            })
        .field("fhirResourceType", &T::fhirResourceType)
        .field("required", &T::required)
        .field("summary", &T::summary)
        .field("patientId", &T::patientId)
        .field("episodeId", &T::episodeId)
        .field("visitId", &T::visitId)
        .field("practitionerId", &T::practitionerId)
        .field("serviceId", &T::serviceId)
        .field("uniqueId", &T::uniqueId)
        .date("resultDate", &T::resultDate);
}
HIS_RECORD_DEFAULTS(ArchType)

ArchTypeElements ArchType::getSortedElements() const {
    if (!elements) return {};
    // Sorts a copy, so the record keeps the order it was read in. Only this level is sorted;
    // nested elements stay as they are.
    ArchTypeElements sorted = *elements;
    // Stable, so elements with an equal sort keep their order. Those without one count as 0: sorts
    // of 2, none and 1 come out as none, 1, 2.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ArchTypeElement& a, const ArchTypeElement& b) {
        return a.sortOrZero() < b.sortOrZero();
    });
    return sorted;
}

// --- Templates

void ArchTypeTemplateDocument::describe(Schema<ArchTypeTemplateDocument>& s) {
    s.field("code", &ArchTypeTemplateDocument::code).field("label", &ArchTypeTemplateDocument::label);
}
HIS_RECORD_DEFAULTS(ArchTypeTemplateDocument)

void ArchetypeElement::describe(Schema<ArchetypeElement>& s) {
    using T = ArchetypeElement;
    s.field("archetypeId", &T::archetypeId)
        .field("collectionType", &T::collectionType)
        .field("sort", &T::sort)
        .field("archetype", &T::archetype);
}
HIS_RECORD_DEFAULTS(ArchetypeElement)

void ArchTypeTemplate::describe(Schema<ArchTypeTemplate>& s) {
    using T = ArchTypeTemplate;
    s.field("id", &T::id)
        .field("code", &T::code)
        .field("name", &T::name)
        .field("mandatory", &T::mandatory)
        .field("archetypes", &T::archetypes)
        .custom(
            "documentMap",
            [](T& r, const Json& v) {
                if (!v.is_object()) throw JsonTypeMismatch{"map of documents"};
                // Filled apart from the record and moved in at the end, so a document that fails
                // to read leaves the record's own map untouched.
                ArchTypeTemplateDocuments documents;
                for (auto it = v.begin(); it != v.end(); ++it)
                    documents.emplace_back(it.key(), JsonCodec<ArchTypeTemplateDocument>::read(*it));
                r.documentMap = std::move(documents);
            },
            nullptr);
}
HIS_RECORD_DEFAULTS(ArchTypeTemplate)

// --- Results

void ArcheTypeResultItem::describe(Schema<ArcheTypeResultItem>& s) {
    using T = ArcheTypeResultItem;
    // The nested "results" of an item are read through its own schema, so items can hold further
    // items.
    s.field("meta", &T::meta)
        .field("value", &T::value)
        .field("results", &T::results)
        .date("dateCreated", &T::dateCreated, DateRead::LocalLenient);
}

ArcheTypeResultItem ArcheTypeResultItem::fromJson(const Json& json) {
    // A null entry is accepted and gives an item with its default values. Any other kind that is
    // not an object is an error that names the record.
    if (json.is_null()) return {};
    if (!json.is_object()) throw RecordReadError(kRecordName, "", "map or null", jsonKindName(json));
    return readRecord<ArcheTypeResultItem>(json);
}

Json ArcheTypeResultItem::toJson() const { return writeFields(*this); }

void ArcheTypeResult::describe(Schema<ArcheTypeResult>& s) {
    using T = ArcheTypeResult;
    constexpr DateRead lenient = DateRead::LocalLenient;
    s.field("id", &T::id)
        .date("dateVoided", &T::dateVoided, lenient)
        .field("invalidatorUserId", &T::invalidatorUserId)
        .field("voidReason", &T::voidReason)
        .field("voided", &T::voided)
        .date("dateCreated", &T::dateCreated, lenient)
        .field("creatorUserId", &T::creatorUserId)
        .date("dateChanged", &T::dateChanged, lenient)
        .field("modifierUserId", &T::modifierUserId)
        .field("archetypeId", &T::archetypeId)
        .field("patientId", &T::patientId)
        .field("episodeId", &T::episodeId)
        .field("visitId", &T::visitId)
        .field("practitionerId", &T::practitionerId)
        .field("serviceId", &T::serviceId)
        .field("serviceRequestId", &T::serviceRequestId)
        .field("sequence", &T::sequence)
        .field("uniqueId", &T::uniqueId)
        .field("code", &T::code)
        .field("label", &T::label)
        .field("emd", &T::emd)
        .codec("version", &schema_detail::numberCodec, &T::version)
        .field("description", &T::description)
        .custom(
            "results",
            [](T& r, const Json& v) {
                // The results are a list of maps from element code to item. Both levels become
                // vectors, which keeps the order in the JSON, and the record is changed only after
                // every map has been read.
                if (!v.is_array()) throw JsonTypeMismatch{"list of maps"};
                std::vector<ArcheTypeResultMap> results;
                results.reserve(v.size());
                for (const Json& map : v) {
                    if (!map.is_object()) throw JsonTypeMismatch{"list of maps", jsonKindName(map)};
                    ArcheTypeResultMap items;
                    items.reserve(map.size());
                    for (auto it = map.begin(); it != map.end(); ++it)
                        items.emplace_back(it.key(), ArcheTypeResultItem::fromJson(*it));
                    results.push_back(std::move(items));
                }
                r.results = std::move(results);
            },
            [](const T& r, Json& out) {
                // Starts from an empty array, so a record without results writes [] and not null.
                out = Json::array();
                for (const ArcheTypeResultMap& items : r.results) {
                    Json map = Json::object();
                    auto& entries = objectEntries(map);
                    // Appended in the order of the list, which gives the maps back in the order
                    // they were read.
                    for (const auto& [code, item] : items) entries.emplace_back(code, item.toJson());
                    out.push_back(std::move(map));
                }
                return true;
            })
        .field("fhirResourceType", &T::fhirResourceType)
        .field("required", &T::required)
        .field("summary", &T::summary)
        .date("resultDate", &T::resultDate, lenient)
        .field("resultType", &T::resultType)
        .field("specialities", &T::specialities);
}
HIS_RECORD_DEFAULTS(ArcheTypeResult)

void ArcheTypeSummary::describe(Schema<ArcheTypeSummary>& s) {
    using T = ArcheTypeSummary;
    s.field("archetypeId", &T::archetypeId)
        .field("archetypeCode", &T::archetypeCode)
        .field("type", &T::type)
        .field("label", &T::label)
        .field("code", &T::code)
        .codec("sort", &schema_detail::numberCodec, &T::sort)
        .field("unit", &T::unit)
        .field("repeatable", &T::repeatable)
        .field("emd", &T::emd)
        .field("value", &T::value)
        .custom(
            "results",
            [](T& r, const Json& v) {
                // Unlike in ArcheTypeResult, the maps stay raw JSON. Only their being objects is
                // checked, so whoever uses the items must check their contents.
                if (!v.is_array()) throw JsonTypeMismatch{"list of maps"};
                std::vector<Json> results;
                results.reserve(v.size());
                for (const Json& map : v) {
                    if (!map.is_object()) throw JsonTypeMismatch{"list of maps", jsonKindName(map)};
                    results.push_back(map);
                }
                r.results = std::move(results);
            },
            [](const T& r, Json& out) {
                // The maps go out as they were read, without a pass through a schema, so keys
                // unknown to this code survive.
                out = Json::array();
                for (const Json& map : r.results) out.push_back(map);
                return true;
            })
        .date("dateCreated", &T::dateCreated, DateRead::LocalLenient);
}
HIS_RECORD_DEFAULTS(ArcheTypeSummary)

} // namespace his
