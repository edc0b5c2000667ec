/*
 * Holds the field tables of the shared FHIR data types and the codecs for members whose JSON form
 * needs more than a plain field. The tables name keys and members, while the functions in
 * namespace fhir read or write one member through an untyped pointer. The readers throw
 * JsonTypeMismatch on a value of the wrong kind, and the list readers add the index of the bad
 * entry. FhirCodableReference is the one type here that decides by hand how to read itself, since
 * it accepts older shapes beside its table.
 */
#include "core/fhir/fhir_types.h"

#include "core/fhir/fhir_schema.h"

namespace his {

void FhirCoding::describe(Schema<FhirCoding>& s) {
    using T = FhirCoding;
    fhir::Table(s).field("system", &T::system).field("code", &T::code).field("display", &T::display);
}
HIS_RECORD_DEFAULTS(FhirCoding)

void FhirCode::describe(Schema<FhirCode>& s) {
    fhir::Table(s).field("coding", &FhirCode::coding).field("text", &FhirCode::text);
}
HIS_RECORD_DEFAULTS(FhirCode)

std::string FhirCode::getAllDisplay() const {
    std::string out;
    for (const auto& c : coding) {
        if (!c.display) continue;
        // The separator depends on the text built so far, not on the position, so codings skipped
        // at the front leave no leading ", ": displays none, "A", "B" give "A, B".
        if (!out.empty()) out += ", ";
        out += *c.display;
    }
    return out;
}

std::string FhirCode::shownText() const {
    if (text && !text->empty()) return *text;
    // Looks at the first coding alone: when that has no display the result is "", even if a later
    // coding has one.
    if (!coding.empty() && coding.front().display) return *coding.front().display;
    return {};
}

void FhirReference::describe(Schema<FhirReference>& s) {
    fhir::Table(s).field("reference", &FhirReference::reference).field("display", &FhirReference::display);
}
HIS_RECORD_DEFAULTS(FhirReference)

void FhirPeriod::describe(Schema<FhirPeriod>& s) {
    fhir::Table(s).field("start", &FhirPeriod::start).field("end", &FhirPeriod::end);
}
HIS_RECORD_DEFAULTS(FhirPeriod)

void FhirBaseIdentifier::describe(Schema<FhirBaseIdentifier>& s) {
    using T = FhirBaseIdentifier;
    fhir::Table(s)
        .field("system", &T::system)
        .field("value", &T::value)
        .field("use", &T::use)
        .field("period", &T::period)
        .number("rank", &T::rank);
}
HIS_RECORD_DEFAULTS(FhirBaseIdentifier)

void FhirAddress::describe(Schema<FhirAddress>& s) {
    using T = FhirAddress;
    fhir::Table(s)
        .field("use", &T::use)
        .field("city", &T::city)
        .textOrList("line", &T::line, fhir::TextJoin::lines)
        .field("district", &T::district)
        .field("state", &T::state)
        .field("country", &T::country)
        .field("postalCode", &T::postalCode)
        .field("text", &T::text)
        .field("period", &T::period);
}
HIS_RECORD_DEFAULTS(FhirAddress)

void FhirBaseName::describe(Schema<FhirBaseName>& s) {
    using T = FhirBaseName;
    fhir::Table(s)
        .field("use", &T::use)
        .field("family", &T::family)
        .field("given", &T::given)
        .field("text", &T::text)
        .textOrList("prefix", &T::prefix, fhir::TextJoin::words)
        .textOrList("suffix", &T::suffix, fhir::TextJoin::words)
        .field("period", &T::period);
}
HIS_RECORD_DEFAULTS(FhirBaseName)

void FhirBaseTelecom::describe(Schema<FhirBaseTelecom>& s) {
    using T = FhirBaseTelecom;
    fhir::Table(s)
        .field("system", &T::system)
        .field("value", &T::value)
        .field("use", &T::use)
        .number("rank", &T::rank)
        .periodText("period", &T::period);
}
HIS_RECORD_DEFAULTS(FhirBaseTelecom)

void FhirAttachment::describe(Schema<FhirAttachment>& s) {
    using T = FhirAttachment;
    fhir::Table(s)
        .field("contentType", &T::contentType)
        .field("language", &T::language)
        .field("data", &T::data)
        .field("url", &T::url)
        .number("size", &T::size)
        .field("hash", &T::hash)
        .field("title", &T::title)
        .field("creation", &T::creation);
}
HIS_RECORD_DEFAULTS(FhirAttachment)

void FhirCodableReference::describe(Schema<FhirCodableReference>& s) {
    fhir::Table(s).field("reference", &FhirCodableReference::reference).field("concept", &FhirCodableReference::concept_);
}

FhirCodableReference FhirCodableReference::fromJson(const Json& json) {
    // The R4 forms the CodeableReference took the place of: a bare Reference (its "reference" a
    // text, or a "display" alone) and a bare CodeableConcept.
    if (json.is_object() && !json.contains("concept")) {
        const auto reference = json.find("reference");
        FhirCodableReference out;
        // A "reference" that is a text marks a bare Reference, as in {"reference": "Patient/1"};
        // if the key is absent, a "display" does. When "reference" holds an object, as in the
        // CodeableReference form, the test fails and the table reads it below.
        if (reference != json.end() ? reference->is_string() : json.contains("display")) {
            out.reference = FhirReference::fromJson(json);
            return out;
        }
        // Tested after the Reference shapes, so an object with both "display" and "text" is read
        // as a Reference. It also requires "reference" to be absent, which leaves a "reference" of
        // another kind to the strict check of the table.
        if (reference == json.end() && (json.contains("coding") || json.contains("text"))) {
            out.concept_ = FhirCode::fromJson(json);
            return out;
        }
    }
    return readRecord<FhirCodableReference>(json);
}

// Writes by the table whatever shape was read: a bare {"reference": "Patient/1"} comes back out as
// an object nested under "reference".
Json FhirCodableReference::toJson() const { return writeRecord(*this); }

void FhirBaseMeta::describe(Schema<FhirBaseMeta>& s) {
    using T = FhirBaseMeta;
    fhir::Table(s).field("profile", &T::profile).field("security", &T::security).field("tag", &T::tag);
}
HIS_RECORD_DEFAULTS(FhirBaseMeta)

void FhirBaseText::describe(Schema<FhirBaseText>& s) {
    fhir::Table(s).field("status", &FhirBaseText::status).field("div", &FhirBaseText::div);
}
HIS_RECORD_DEFAULTS(FhirBaseText)

void Value::describe(Schema<Value>&) {}
HIS_RECORD_DEFAULTS(Value)

void Contained::describe(Schema<Contained>& s) {
    fhir::Table(s).field("url", &Contained::url).field("value", &Contained::value);
}
HIS_RECORD_DEFAULTS(Contained)

namespace fhir {

// The member must be a std::vector<std::string>, since the cast cannot check it. Entries are
// gathered in a local list and moved in at the end, so a bad entry leaves the member as it was.
// For ["a", 5] the mismatch carries the position "[1]".
void readTextList(void* member, const Json& v) {
    if (!v.is_array()) throw JsonTypeMismatch{"list"};
    std::vector<std::string> out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_string()) throw JsonTypeMismatch{"text", jsonKindName(v[i]), "[" + std::to_string(i) + "]"};
        out.push_back(v[i].get<std::string>());
    }
    *static_cast<std::vector<std::string>*>(member) = std::move(out);
}

namespace {
namespace HIS_LOCAL {

void readTextOrJoined(void* member, const Json& v, const char* separator) {
    auto& text = *static_cast<std::optional<std::string>*>(member);
    if (v.is_string()) {
        text = v.get<std::string>();
        return;
    }
    // Checked here although readTextList checks again, so that the error names "text" as the
    // expected kind and not "list".
    if (!v.is_array()) throw JsonTypeMismatch{"text", jsonKindName(v)};
    std::vector<std::string> entries;
    readTextList(&entries, v);
    std::string joined;
    for (const auto& entry : entries) {
        // An empty entry adds neither text nor separator: ["A", "", "B"] joined by ", " gives "A,
        // B". A list with no text in it still sets the member, to the empty text and not to
        // nullopt.
        if (entry.empty()) continue;
        if (!joined.empty()) joined += separator;
        joined += entry;
    }
    text = std::move(joined);
}

} // namespace HIS_LOCAL
} // namespace

// Turns a Period object into one text and leaves any other kind to the ordinary text codec, which
// also decides what is an error there.
void readPeriodText(void* member, const Json& v) {
    auto& text = *static_cast<std::optional<std::string>*>(member);
    if (!v.is_object()) {
        schema_detail::memberCodec<std::optional<std::string>>.read(member, v);
        return;
    }
    (void)readNested<FhirPeriod>(v, {});  // type-checked as a Period
    std::string joined;
    // Takes the texts as sent, not the parsed dates, so their precision is kept: "2024-01" and
    // "2024-03" give "2024-01/2024-03". With one end missing the other stands alone without a
    // slash, so the text does not tell which end it was.
    for (const char* key : {"start", "end"}) {
        const auto part = v.find(key);
        if (part == v.end() || !part->is_string()) continue;
        if (!joined.empty()) joined += "/";
        joined += part->get<std::string>();
    }
    text = joined.empty() ? std::nullopt : std::optional<std::string>(joined);
}

void readTextOrLines(void* member, const Json& v) { HIS_LOCAL::readTextOrJoined(member, v, ", "); }
void readTextOrWords(void* member, const Json& v) { HIS_LOCAL::readTextOrJoined(member, v, " "); }

void writeTextList(const void* member, Json& out) {
    out = Json::array();
    for (const auto& t : *static_cast<const std::vector<std::string>*>(member)) out.push_back(t);
}

// Wrong kinds throw, but a text that parse cannot read only leaves the member empty. readDateList
// is stricter, as a list of plain DateTime values has no place for an empty one.
void readDate(void* member, const Json& v) {
    if (!v.is_string()) throw JsonTypeMismatch{"date-time text"};
    *static_cast<std::optional<DateTime>*>(member) = FhirDateTime::parse(v.get_ref<const std::string&>());
}

// An empty member gives JSON null here; leaving the key out is not decided in this function.
void writeDate(const void* member, Json& out) {
    const auto& value = *static_cast<const std::optional<DateTime>*>(member);
    out = value ? Json(FhirDateTime::format(*value)) : Json();
}

// Reads as readDate does, then converts to local time; an empty value is passed over because there
// is nothing to convert.
void readLocalDate(void* member, const Json& v) {
    readDate(member, v);
    auto& value = *static_cast<std::optional<DateTime>*>(member);
    if (value) value = value->toLocal();
}

void readDateList(void* member, const Json& v) {
    if (!v.is_array()) throw JsonTypeMismatch{"list"};
    std::vector<DateTime> out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        const std::string at = "[" + std::to_string(i) + "]";
        if (!v[i].is_string() && !v[i].is_null()) throw JsonTypeMismatch{"date-time text", jsonKindName(v[i]), at};
        // A null entry passes the kind check and is parsed as empty text. If that gives no date,
        // the error below reports null instead of a quoted text, so the two cases can be told
        // apart.
        const std::string text = v[i].is_null() ? std::string() : v[i].get<std::string>();
        const auto date = FhirDateTime::parse(text);
        if (!date) throw JsonTypeMismatch{"date-time", v[i].is_null() ? "null" : "\"" + text + "\"", at};
        out.push_back(*date);
    }
    *static_cast<std::vector<DateTime>*>(member) = std::move(out);
}

void writeDateList(const void* member, Json& out) {
    out = Json::array();
    for (const auto& d : *static_cast<const std::vector<DateTime>*>(member)) out.push_back(FhirDateTime::format(d));
}

// Checks every entry before the member is touched, then keeps the numbers as Json values, so no
// conversion to a C++ number type can round them.
void readNumberList(void* member, const Json& v) {
    if (!v.is_array()) throw JsonTypeMismatch{"list"};
    for (std::size_t i = 0; i < v.size(); ++i)
        if (!v[i].is_number()) throw JsonTypeMismatch{"number", jsonKindName(v[i]), "[" + std::to_string(i) + "]"};
    *static_cast<std::vector<Json>*>(member) = v.get<std::vector<Json>>();
}

void writeNumberList(const void* member, Json& out) { out = Json(*static_cast<const std::vector<Json>*>(member)); }

// Any value by its text form: a number exactly, text as it stands; a flag or anything else is
// no decimal.
void readDecimal(void* member, const Json& v) {
    try {
        if (v.is_number() || v.is_string()) {
            *static_cast<std::optional<Money>*>(member) = Money::read(v);
            return;
        }
    } catch (const MoneyError& e) {
        // Money reports its errors in its own terms. They are rethrown as JsonTypeMismatch, the
        // error the other readers here use, with "amount" reworded to "decimal number" and other
        // expectations passed on unchanged.
        throw JsonTypeMismatch{e.expected() == "amount" ? "decimal number" : e.expected(), e.actual()};
    }
    // Reached just for values that are neither number nor text, since the branch above returns or
    // throws. The value itself is reported, so a flag shows as "true".
    throw JsonTypeMismatch{"decimal number", v.dump()};
}

void writeDecimal(const void* member, Json& out) {
    const auto& value = *static_cast<const std::optional<Money>*>(member);
    out = value ? value->realJson() : Json();
}

} // namespace fhir
} // namespace his
