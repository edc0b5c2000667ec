/*
 * Turns search replies into records and back, at two levels of strictness. readSolrDocuments gives
 * nothing when the reply has the wrong shape, while readSolr throws RecordReadError naming the key
 * at fault. SolrResponse hands readSolr a callback that builds its documents, and the describe
 * methods give the keys those documents are read and written with. The terminology reply is read
 * by hand because its list sits one level down, under "expansion".
 */
#include "core/orders/solr_response.h"

#include "core/base/json_parse.h"
#include "core/base/schema.h"

namespace his {

namespace {
// "_version_" and the sub-type codes: any JSON number, kept as it came.
Json solrNumberValue(const Json& v) {
    // The value stays Json instead of becoming an int or a double, so a long version number is
    // written back with the digits it was read with.
    if (!v.is_number()) throw JsonTypeMismatch{"number"};
    return v;
}
} // namespace

void DrgDiagnose::describe(Schema<DrgDiagnose>& s) {
    using D = DrgDiagnose;
    // The codes are read as text, whichever form the index keeps them in.
    s.textOrNumber("hssubtypecode", &D::hssubtypecode)
        .textOrNumber("drgcode", &D::drgcode)
        .field("drgnamel", &D::drgnamel)
        .field("icd10code", &D::icd10code)
        .field("icd9code", &D::icd9code)
        .field("drgcost", &D::drgcost)
        .field("id", &D::id)
        .custom(
            "_version_", [](D& d, const Json& v) { d.version = solrNumberValue(v); },
            [](const D& d, Json& out) {
                // An absent version is written as null, and the writer returns true in both cases.
                out = d.version ? *d.version : Json();
                return true;
            })
        .field("amounthi", &D::amounthi)
        .field("amountcit", &D::amountcit)
        .field("amounttotal", &D::amounttotal)
        .field("specamounthi", &D::specamounthi)
        .field("specamountcit", &D::specamountcit)
        .field("specamounttotal", &D::specamounttotal);
}
HIS_RECORD_DEFAULTS(DrgDiagnose)

std::optional<SolrDocuments> readSolrDocuments(const std::optional<std::string>& body) {
    // An absent body takes the same path as an empty one. Each later step checks the kind before
    // going deeper, so a reply of another shape ends in nullopt and not in an exception.
    const JsonParsed parsed = parseJsonLimited(body.value_or(""));
    if (!parsed.ok() || !parsed.value.is_object()) return std::nullopt;
    const auto response = parsed.value.find("response");
    if (response == parsed.value.end() || !response->is_object()) return std::nullopt;
    const auto docs = response->find("docs");
    if (docs == response->end() || !docs->is_array()) return std::nullopt;
    SolrDocuments out;
    out.docs.assign(docs->begin(), docs->end());
    const auto found = response->find("numFound");
    // A count that is missing or written as a fraction leaves numFound empty but keeps the
    // documents: 12 is taken, 12.0 is not.
    if (found != response->end() && found->is_number_integer()) out.numFound = found->get<std::int64_t>();
    return out;
}

// The separator stays even when a part is missing: code "A09" without a name gives "A09 - ".
std::string DrgDiagnose::getLabel() const { return icd10code.value_or("") + " - " + drgnamel.value_or(""); }

void HsSubType::describe(Schema<HsSubType>& s) {
    using H = HsSubType;
    // The sub-type code is the one key registered as required; the other keys go through field or
    // custom.
    s.required("HsTypeSubTypeCode", &H::hsTypeSubTypeCode)
        .field("hsSubTypeNameL", &H::hsSubTypeNameL)
        .field("id", &H::id)
        .custom(
            "_HsTypeCode",
            [](H& h, const Json& v) {
                if (!v.is_array()) throw JsonTypeMismatch{"list"};
                // Clearing first makes a read replace the earlier codes instead of adding to them.
                // One element that is not a number throws, so the list is not accepted in part.
                h.hsTypeCode.clear();
                for (const auto& e : v) h.hsTypeCode.push_back(solrNumberValue(e));
            },
            [](const H& h, Json& out) {
                // Starting from an array makes a record without codes write [] and not null.
                out = Json::array();
                for (const auto& e : h.hsTypeCode) out.push_back(e);
                return true;
            })
        .custom(
            "_version_", [](H& h, const Json& v) { h.version = solrNumberValue(v); },
            [](const H& h, Json& out) {
                out = h.version ? *h.version : Json();
                return true;
            });
}
HIS_RECORD_DEFAULTS(HsSubType)

SolrDiagnose SolrDiagnose::fromJson(const Json& json) {
    // Only the outer kind is checked. The object is then copied whole, so keys that no record
    // names survive into toJson().
    if (!json.is_object()) throw RecordReadError(kRecordName, "", "object", jsonKindName(json));
    SolrDiagnose r;
    r.raw = json;
    return r;
}

namespace solr_detail {

// Documents are read before the counts, so when both are faulty the error about the document is
// the one thrown. An exception can leave `counts` partly filled; SolrResponse::fromJson builds its
// result locally, so such a result never reaches the caller.
void readSolr(const Json& json, bool knownKind, FunctionRef<void(const Json&)> doc,
              SolrCounts& counts) {
    static const char* kName = "SolrResponse";
    if (!json.is_object()) throw RecordReadError(kName, "", "object", jsonKindName(json));
    const auto response = json.find("response");
    // A null "response" counts as missing and is reported as "nothing", while another wrong kind
    // is reported by its own name.
    const bool hasResponse = response != json.end() && !response->is_null();
    if (hasResponse && response->is_object()) {
        const auto docs = response->find("docs");
        if (docs != response->end() && docs->is_array()) {
            // The kind is checked once a "docs" list is found, even an empty one. Without a list
            // the documents are skipped silently and the counts are still required.
            if (!knownKind) throw RecordReadError(kName, "docs", "known document kind", "Unknown type");
            for (const auto& d : *docs) doc(d);
        }
    }
    if (!hasResponse) throw RecordReadError(kName, "response", "object", "nothing");
    if (!response->is_object()) throw RecordReadError(kName, "response", "object", jsonKindName(*response));
    const auto number = [&](const char* key) -> int {
        const auto it = response->find(key);
        if (it == response->end()) throw RecordReadError(kName, key, "integer", "nothing");
        try {
            // The codec's mismatch does not know the key, so it is caught and thrown again with
            // the record and key names. When it carries no actual kind, the kind is taken from the
            // value itself.
            return JsonCodec<int>::read(*it);
        } catch (const JsonTypeMismatch& m) {
            throw RecordReadError(kName, key, m.expected, m.actual.empty() ? jsonKindName(*it) : m.actual);
        }
    };
    counts.numFound = number("numFound");
    counts.start = number("start");
    // Older index servers leave it out: the count is exact then.
    const auto exact = response->find("numFoundExact");
    if (exact == response->end() || exact->is_null()) {
        counts.numFoundExact = true;
    } else if (exact->is_boolean()) {
        counts.numFoundExact = exact->get<bool>();
    } else {
        throw RecordReadError(kName, "numFoundExact", "boolean", jsonKindName(*exact));
    }
}

// The keys are written at the top level without "response", so this output cannot be fed back to
// readSolr, which would throw for the missing level.
Json writeSolr(const SolrCounts& counts, Json docs) {
    Json out = Json::object();
    out["numFound"] = counts.numFound;
    out["start"] = counts.start;
    out["numFoundExact"] = counts.numFoundExact;
    out["docs"] = std::move(docs);
    return out;
}

} // namespace solr_detail

// A missing level gives an empty answer, but one element of "contains" that is not an object fails
// the whole read.
SnomedResponse SnomedResponse::fromJson(const Json& json) {
    if (!json.is_object()) throw RecordReadError(kRecordName, "", "object", jsonKindName(json));
    SnomedResponse r;
    const auto expansion = json.find("expansion");
    if (expansion == json.end() || !expansion->is_object()) return r;
    const auto contains = expansion->find("contains");
    if (contains == expansion->end() || !contains->is_array()) return r;
    r.contains.reserve(contains->size());
    for (const auto& item : *contains) {
        if (!item.is_object()) throw RecordReadError(kRecordName, "contains", "object", jsonKindName(item));
        r.contains.push_back(SnomedItem::fromJson(item));
    }
    return r;
}

// Reading this output back with fromJson gives an empty list, because fromJson looks for
// "contains" under "expansion".
Json SnomedResponse::toJson() const {
    Json list = Json::array();
    for (const auto& item : contains) list.push_back(item.toJson());
    Json out = Json::object();
    out["contains"] = std::move(list);
    return out;
}

// Clearing `read` drops only the reader of an inherited key and leaves its other settings alone.
// The result of fieldFor is dereferenced at once, so the loop may only name keys the base has
// registered.
void ElasticSearchGeneral::describe(Schema<ElasticSearchGeneral>& s) {
    using E = ElasticSearchGeneral;
    // Only "id" of the base keys is read.
    for (const char* key : {"dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid"})
        s.fieldFor(key)->read = nullptr;
    s.field("name", &E::name).field("modelType", &E::modelType);
}
HIS_RECORD_DEFAULTS(ElasticSearchGeneral)

void ElasticGeneral::describe(Schema<ElasticGeneral>& s) {
    // The same base keys are cut off from reading as in ElasticSearchGeneral; the document's
    // content goes into `data`.
    for (const char* key : {"dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid"})
        s.fieldFor(key)->read = nullptr;
    s.object("data", &ElasticGeneral::data);
}
HIS_RECORD_DEFAULTS(ElasticGeneral)

} // namespace his
