#pragma once

// The card of a copied record of another hospital, by resource type: each layout is data (fields,
// rows, list blocks, notes, periods, code fields, status badges, component lists) that one reader
// turns into the card's lines from the record's JSON object. The type is matched exactly.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json.h"

namespace his {

enum class FhirCardValue {
    text,         // the value's text (a number in its text form, an object or list its texts)
    date,         // "yyyy-MM-dd HH:mm" as written; "" when no date-time
    capitalised,  // the text, each blank-separated part capitalised
    quantity,     // "value unit" of the object at the path
};

// One field: its label (a translation key; "" none) and where its value is. A step that meets a
// list goes on in every entry, and their texts are joined by ", ".
struct FhirCardField {
    const char* labelKey = "";
    std::vector<std::string> path;
    FhirCardValue value = FhirCardValue::text;
};

// A description table of status badges: code → tooltip.
using FhirBadgeDescriptions = std::map<std::string, std::string>;
const FhirBadgeDescriptions& fhirClinicalStatusDescriptions();
const FhirBadgeDescriptions& fhirVerificationStatusDescriptions();

struct FhirCardItem {
    enum class Kind {
        row,         // `fields` side by side
        list,        // one row of `fields` (paths inside the entry) per entry of `key`, `narrow` to the right
        notes,       // the list of "note": "Note" ← "text", narrow "Date" ← "time"
        period,      // "Period": the start and end dates of the object at `key`, joined by " - "
        code,        // the code fields of the coded concept at `key`
        badges,      // the allergy's clinical and verification status badges
        components,  // one field per entry of "component", labelled with its code's text
    };
    Kind kind = Kind::row;
    std::vector<FhirCardField> fields;
    std::optional<FhirCardField> narrow;
    std::string key;
    bool labelsOnEveryRow = false;
};

using FhirCardLayout = std::vector<FhirCardItem>;
// The layout of a resource type; empty for types without one ("ageOfMenopause", "Specimen").
const FhirCardLayout& fhirCardLayout(const std::string& resourceType);

// What the card shows, line by line.
struct FhirCardCell {
    std::string label;  // a translation key, or (translated false) a text of the record
    bool translated = true;
    std::string text;
    bool narrow = false;
};
struct FhirCardBadge {
    std::string text;     // the coding's display, else its code
    std::string tooltip;  // the code's description, else the text
    std::optional<std::string> link;  // the coding's system
};
struct FhirCardBadges {
    std::string labelKey;
    std::vector<FhirCardBadge> badges;
};
struct FhirCardLine {
    std::vector<FhirCardCell> cells;
    std::optional<Json> coded;  // code fields of this concept
    std::vector<FhirCardBadges> badgeGroups;
};

std::vector<FhirCardLine> fhirCardLines(const std::string& resourceType, const Json& record);

} // namespace his
