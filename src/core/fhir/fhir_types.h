#pragma once

// The base of the FHIR resource records and the data types they share. Read strictly by the
// FHIR profile of the field tables (fhir_schema.h): a value of the wrong kind fails the record.

#include <optional>
#include <string>
#include <vector>

#include "core/base/date_time.h"
#include "core/base/record.h"

namespace his {

// The `text` of each entry of a list, in list order, joined by ", "; an entry without one stands
// as the empty text.
template <class E> std::string joinedTexts(const std::vector<E>& list, std::optional<std::string> E::*text) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ", ";
        if (const auto& t = list[i].*text) out += *t;
    }
    return out;
}

struct FhirCoding : BaseBody {
    HIS_RECORD(FhirCoding, BaseBody)
    std::optional<std::string> system, code, display;
};

// A CodeableConcept.
struct FhirCode : BaseBody {
    HIS_RECORD(FhirCode, BaseBody)
    std::vector<FhirCoding> coding;
    std::optional<std::string> text;

    // The codings' display texts in order, joined by ", "; codings without one are left out.
    std::string getAllDisplay() const;
    // The concept's text when not empty, else its first coding's display; "" when neither.
    std::string shownText() const;
};

struct FhirReference : BaseBody {
    HIS_RECORD(FhirReference, BaseBody)
    std::optional<std::string> reference, display;
};

struct FhirPeriod : BaseBody {
    HIS_RECORD(FhirPeriod, BaseBody)
    std::optional<DateTime> start, end;
};

// An Identifier with a rank.
struct FhirBaseIdentifier : BaseBody {
    HIS_RECORD(FhirBaseIdentifier, BaseBody)
    std::optional<std::string> system, value, use;
    std::optional<FhirPeriod> period;
    std::optional<Json> rank;  // a number as sent
};

// An Address; "line" is one text.
struct FhirAddress : BaseBody {
    HIS_RECORD(FhirAddress, BaseBody)
    std::optional<std::string> use, city, line, district, state, country, postalCode, text;
    std::optional<FhirPeriod> period;
};

// A HumanName; "prefix" and "suffix" are one text each.
struct FhirBaseName : BaseBody {
    HIS_RECORD(FhirBaseName, BaseBody)
    std::optional<std::string> use, family;
    std::vector<std::string> given;
    std::optional<std::string> text, prefix, suffix;
    std::optional<FhirPeriod> period;
};

// A ContactPoint; its "period" is one text, not a Period.
struct FhirBaseTelecom : BaseBody {
    HIS_RECORD(FhirBaseTelecom, BaseBody)
    std::optional<std::string> system, value, use;
    std::optional<Json> rank;  // a number as sent
    std::optional<std::string> period;
};

struct FhirAttachment : BaseBody {
    HIS_RECORD(FhirAttachment, BaseBody)
    std::optional<std::string> contentType, language;
    std::optional<std::string> data;  // the encoded content as sent
    std::optional<std::string> url;
    std::optional<Json> size;  // a number as sent
    std::optional<std::string> hash, title;
    std::optional<DateTime> creation;
};

// A CodeableReference.
struct FhirCodableReference : BaseBody {
    HIS_RECORD(FhirCodableReference, BaseBody)
    std::optional<FhirReference> reference;
    std::optional<FhirCode> concept_;  // "concept"
};

// The types below are checked by the base reader and kept by no record.
struct FhirBaseMeta : BaseBody {
    HIS_RECORD(FhirBaseMeta, BaseBody)
    std::vector<std::string> profile;
    std::vector<FhirCoding> security, tag;
};

// A Narrative.
struct FhirBaseText : BaseBody {
    HIS_RECORD(FhirBaseText, BaseBody)
    std::optional<std::string> status, div;
};

// Any JSON object; nothing of it is kept.
struct Value : BaseBody {
    HIS_RECORD(Value, BaseBody)
};

// One extension entry.
struct Contained : BaseBody {
    HIS_RECORD(Contained, BaseBody)
    std::optional<std::string> url;
    std::optional<Value> value;
};

// The base of the FHIR resource records (FhirPatient is not one). Which of these a record
// writes, and where, its table says (fhir::Table::writeBase).
struct FhirBase : BaseBody {
    std::optional<std::string> id;  // "_id" when that holds a value, else "id"
    std::vector<FhirBaseIdentifier> identifier;
    std::optional<std::string> status;
};

} // namespace his
