/*
 * Maps one product map of the ERP to a Drug and back through a single key table, and builds
 * display texts from the filled members. Reading starts in fromJson, which drops the false
 * entries, lets the table fill the members, and then takes the type's name from the reference just
 * stored. A table row pairs a reader, which decides what a value of the wrong kind becomes, with a
 * writer that gives the stored member back. Rows of equal leniency share the small helpers placed
 * before the table, while derived rows have a writer alone.
 */
#include "core/erp/drug.h"

#include <charconv>

#include "core/base/body_schema.h"
#include "core/base/json_text.h"
#include "core/base/schema.h"
#include "core/store/env.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using TextMember = std::string Drug::*;
using NumberMember = Json Drug::*;
using ListMember = std::vector<Json> Drug::*;

// The value when it is text, else "".
void lenientText(Schema<Drug>& s, const char* key, TextMember member) {
    // The member pointer is captured by value, so both lambdas stay valid after this function has
    // returned.
    s.custom(
        key, [member](Drug& r, const Json& v) { r.*member = v.is_string() ? v.get<std::string>() : std::string(); },
        [member](const Drug& r, Json& out) {
            out = r.*member;
            return true;
        });
}

// The value when it is a number, else 0.
void lenientNumber(Schema<Drug>& s, const char* key, NumberMember member) {
    // The number is kept as Json, so an integer 5 stays 5 and a real 2.5 stays 2.5; a change to
    // double would lose that difference when the drug is written.
    s.custom(
        key, [member](Drug& r, const Json& v) { r.*member = v.is_number() ? v : Json(0); },
        [member](const Drug& r, Json& out) {
            out = r.*member;
            return true;
        });
}

// A copy when the value is a list, else an empty list.
void listOrEmpty(Schema<Drug>& s, const char* key, ListMember member) {
    // The elements are not checked, so a reference such as [3, "Tablet"] with its mixed kinds
    // passes whole.
    s.custom(
        key, [member](Drug& r, const Json& v) { r.*member = v.is_array() ? v.get<std::vector<Json>>() : std::vector<Json>(); },
        [member](const Drug& r, Json& out) {
            out = Json(r.*member);
            return true;
        });
}

// A reference that is a list copied, anything else absent, with its display name.
void optionalReference(Schema<Drug>& s, const char* key, std::optional<std::vector<Json>> Drug::*list,
                       std::optional<std::string> Drug::*name) {
    // The writer gives the list alone. The name needs no key of its own because it is the list's
    // second element and is taken from there again on the next read.
    s.custom(
        key,
        [list, name](Drug& r, const Json& v) {
            // Both members stay unset here, and the writer then gives null for the key.
            if (!v.is_array()) return;
            r.*list = v.get<std::vector<Json>>();
            // A list such as [7] is stored although it has no name, so a set list does not mean a
            // set name; uiName checks the name itself.
            if (v.size() >= 2 && v[1].is_string()) r.*name = v[1].get<std::string>();
        },
        [list](const Drug& r, Json& out) {
            out = r.*list ? Json(*(r.*list)) : Json();
            return true;
        });
}

// The second element of a non-empty reference as text; "" otherwise.
std::string referenceName(const std::vector<Json>& reference) {
    return reference.size() >= 2 && reference[1].is_string() ? reference[1].get<std::string>() : std::string();
}

// Gives one part more than the text has commas: "a, b" gives "a" and " b", "a,,b" has an empty
// part in the middle, and an empty text gives one empty part rather than an empty list.
std::vector<std::string> commaParts(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        parts.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) return parts;
        from = comma + 1;
    }
}

// A list keeps its elements (each in text form); only a text is cut at its commas, so the names
// a drug writes read back as they were.
std::vector<std::string> componentNames(const Json& v) {
    if (!v.is_array()) return commaParts(textForm(v));
    std::vector<std::string> names;
    names.reserve(v.size());
    for (const auto& e : v) names.push_back(textForm(e));
    return names;
}

// Strict, unlike the helpers for texts and references: a value that is no list, or one element
// that is no number, throws instead of reading as empty. An empty list passes.
std::vector<Json> numbers(const Json& v) {
    if (!v.is_array()) throw JsonTypeMismatch{"list"};
    for (const auto& e : v)
        if (!e.is_number()) throw JsonTypeMismatch{"list of numbers"};
    return v.get<std::vector<Json>>();
}

// The reply without the entries whose value is the ERP's false.
Json withoutFalse(const Json& json) {
    // A reply that is no map goes on unchanged, so readRecord decides what becomes of it.
    if (!json.is_object()) return json;
    Json out = Json::object();
    // Only entries at the top level with exactly false are left out; true, 0, "" and a false
    // inside a list stay. Without this step numbers() would be handed a plain false and throw.
    for (auto it = json.begin(); it != json.end(); ++it)
        if (!(it->is_boolean() && !it->get<bool>())) out[it.key()] = *it;
    return out;
}

// The strength with two decimals and every ".00" removed: 5 gives "5", 12.5 "12.50".
std::string percentText(double percent) {
    // The longest double in fixed form has 309 digits before the point; with a sign, the point and
    // two decimals that is 313 characters, so 400 are enough.
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, percent, std::chars_format::fixed, 2);
    std::string text(buffer, written.ec == std::errc() ? written.ptr : buffer);
    for (std::size_t at = text.find(".00"); at != std::string::npos; at = text.find(".00")) text.erase(at, 3);
    return text;
}

// The loaded check comes first, so no setting is asked for before there are any; names are then
// long. The match is exact: "TRUE" or "1" leaves them long too.
bool shortDrugNames() { return Env::isLoaded() && Env::get("SHORT_DRUG_NAMES") == "true"; }

} // namespace HIS_LOCAL
} // namespace

// The table follows the writer's order; "drugTypeName" and "category" are written, never read.
void Drug::describe(Schema<Drug>& s) {
    using D = Drug;
    // The base's bookkeeping keys are taken out of the table first, so a drug neither reads nor
    // writes them.
    for (const char* key : {"dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid"}) s.remove(key);
    // The id is written as text, or as null when unset; productId turns the text back into an
    // integer.
    s.custom(
        "id", [](D& r, const Json& v) { r.id = textForm(v); },
        [](const D& r, Json& out) {
            out = r.id ? Json(*r.id) : Json();
            return true;
        });
    // A plain field: a value of the wrong kind is left to the schema, not turned into "" as for
    // the texts below.
    s.field("name", &D::name);
    body::number(s, "qty_available", &D::qtyAvailable);
    HIS_LOCAL::lenientText(s, "name_en", &D::nameEn);
    HIS_LOCAL::lenientText(s, "name_mn", &D::nameMn);
    HIS_LOCAL::lenientText(s, "drug_storage_condition", &D::drugStorageCondition);
    HIS_LOCAL::lenientText(s, "drug_sell_condition", &D::drugSellCondition);
    s.field("drug_other_components", &D::drugOtherComponents);
    HIS_LOCAL::lenientText(s, "drug_otc_category", &D::drugOtcCategory);
    HIS_LOCAL::lenientText(s, "drug_dose_unit_text", &D::drugDoseUnitText);
    HIS_LOCAL::lenientNumber(s, "drug_dose_unit", &D::drugDoseUnit);
    s.custom(
        "drug_active_components_names",
        [](D& r, const Json& v) { r.drugActiveComponentsNames = HIS_LOCAL::componentNames(v); },
        [](const D& r, Json& out) {
            out = Json(r.drugActiveComponentsNames);
            return true;
        });
    s.custom(
        "drug_active_components", [](D& r, const Json& v) { r.drugActiveComponents = HIS_LOCAL::numbers(v); },
        [](const D& r, Json& out) {
            out = Json(r.drugActiveComponents);
            return true;
        });
    HIS_LOCAL::lenientText(s, "dose", &D::dose);
    HIS_LOCAL::lenientText(s, "atc_code", &D::atcCode);
    // Held as a double, so a sent 5 is written back as 5.0. The fallback 0 also means no strength
    // to uiName.
    s.custom(
        "dose_percent", [](D& r, const Json& v) { r.dosePercent = v.is_number() ? v.get<double>() : 0; },
        [](const D& r, Json& out) {
            out = r.dosePercent;
            return true;
        });
    HIS_LOCAL::lenientText(s, "package_type_text", &D::packageTypeText);
    s.custom(
        "package_size", [](D& r, const Json& v) { r.packageSize = textForm(v); },
        [](const D& r, Json& out) {
            out = r.packageSize;
            return true;
        });
    // Computed from the drugTypeId list at writing time, not from the drugTypeName member, so a
    // change to that member alone does not reach the output.
    s.derived("drugTypeName", [](const D& r) { return Json(HIS_LOCAL::referenceName(r.drugTypeId)); });
    HIS_LOCAL::lenientText(s, "service_code", &D::serviceCode);
    HIS_LOCAL::listOrEmpty(s, "categ_id", &D::categId);
    s.derived("category", [](const D& r) { return Json(r.category()); });
    HIS_LOCAL::lenientText(s, "latin_name", &D::latinName);
    HIS_LOCAL::lenientText(s, "rp", &D::rp);
    HIS_LOCAL::lenientNumber(s, "virtual_available", &D::virtualAvailable);
    HIS_LOCAL::optionalReference(s, "drug_usage", &D::drugUsage, &D::usageName);
    HIS_LOCAL::optionalReference(s, "drug_unit", &D::drugUnit, &D::unitName);
    HIS_LOCAL::listOrEmpty(s, "drug_type_id", &D::drugTypeId);
}

// The type's name is set after readRecord because its table row has no reader. A drug read by
// readRecord directly would have an empty drugTypeName.
Drug Drug::fromJson(const Json& json) {
    Drug r = readRecord<Drug>(HIS_LOCAL::withoutFalse(json));
    r.drugTypeName = HIS_LOCAL::referenceName(r.drugTypeId);
    return r;
}

Json Drug::toJson() const { return writeRecord(*this); }

// With name "A", strength 5, dose "500" and unit "ml" the result is "A 5% 500 - 500 ml"; with
// short names it is "A 5% - 500 ml", since the dose beside the unit does not depend on the
// setting.
std::string Drug::uiName() const {
    std::string out = nameMn;
    if (dosePercent > 0) out += " " + HIS_LOCAL::percentText(dosePercent) + "%";
    if (!HIS_LOCAL::shortDrugNames()) out += " " + dose;
    if (unitName && !unitName->empty()) out += " - " + dose + " " + *unitName;
    return out;
}

std::string Drug::category() const { return HIS_LOCAL::referenceName(categId); }

// The whole text must be a decimal integer within 64 bits: "12" gives 12 and "-3" gives -3, while
// " 12", "+12" and "12.0" give nothing.
std::optional<std::int64_t> Drug::productId() const {
    if (!id || id->empty()) return std::nullopt;
    std::int64_t value = 0;
    const char* end = id->data() + id->size();
    const auto [at, error] = std::from_chars(id->data(), end, value);
    // Both checks are needed: from_chars stops at the first character it cannot use without an
    // error, so "12a" yields 12 with `at` still on the "a".
    if (error != std::errc() || at != end) return std::nullopt;
    return value;
}

// Built once and shared by reference. A field added to the table needs its key here as well, or
// searches will not ask for it and the member keeps its default.
const std::vector<std::string>& Drug::getFields() {
    static const std::vector<std::string> fields{
        "name", "qty_available", "name_en", "name_mn", "drug_storage_condition", "drug_sell_condition",
        "drug_other_components", "drug_otc_category", "drug_dose_unit_text", "drug_dose_unit",
        "drug_active_components_names", "drug_active_components", "dose", "atc_code", "package_type_text",
        "package_size", "drug_type_id", "service_code", "categ_id", "latin_name", "virtual_available",
        "dose_percent", "drug_usage", "drug_unit", "rp"};
    return fields;
}

} // namespace his
