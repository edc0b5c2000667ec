/*
 * Turns one copied FHIR record into the lines of its card. A table built on first use maps a
 * resource type to a list of items. fhirCardLines walks that list in order and appends lines for
 * each item, so the table's order is the display order. Texts come from the record by following
 * key paths through nested objects and lists, then formatting each value found as text, date,
 * capitalised text or quantity. List blocks, notes and badges share the same helpers, while the
 * two status description tables supply badge tooltips. The resulting lines hold their own copies
 * of what they show.
 */
#include "core/fhir/fhir_resource_card.h"

#include <QString>

#include "core/fhir/fhir_record_texts.h"
#include "core/store/status_tables.h"

namespace his {

namespace {
namespace HIS_LOCAL {

using K = FhirCardItem::Kind;
using V = FhirCardValue;

// A field standing alone is a row with one entry, so the reader needs no separate kind for it.
FhirCardItem field(const char* labelKey, std::vector<std::string> path, V value = V::text) {
    return {.kind = K::row, .fields = {{labelKey, std::move(path), value}}};
}
FhirCardItem row(std::vector<FhirCardField> fields) { return {.kind = K::row, .fields = std::move(fields)}; }
// With labelsOnEveryRow off, only the first entry's line carries labels and the later ones read as
// a column under it. The narrow field, when given, becomes the last cell of each line.
FhirCardItem list(std::string key, std::vector<FhirCardField> fields, std::optional<FhirCardField> narrow = std::nullopt,
                  bool labelsOnEveryRow = false) {
    return {.kind = K::list, .fields = std::move(fields), .narrow = std::move(narrow), .key = std::move(key),
            .labelsOnEveryRow = labelsOnEveryRow};
}
// For kinds that need only the record key they read from; the fields stay empty because the reader
// builds the line itself.
FhirCardItem keyed(K kind, std::string key) { return {.kind = kind, .key = std::move(key)}; }
// Carries neither key nor fields: the reader supplies "note" and its two paths, so every layout
// shows notes alike.
FhirCardItem notes() { return {.kind = K::notes}; }

// The static is filled once, on the first call, and never changed afterwards, so references into
// it stay valid for as long as the program runs. Keys must be spelled exactly as callers pass
// them, including forms such as "diagnostic-report" beside "AllergyIntolerance"; a different case
// finds no layout.
const std::map<std::string, FhirCardLayout>& layouts() {
    static const std::map<std::string, FhirCardLayout> table = [] {
        std::map<std::string, FhirCardLayout> t;
        // Shared by the layouts that show the plain status as a row of its own; each gets a copy.
        // Observation builds its own because it capitalises the text.
        const FhirCardItem status = field("Status", {"status"});
        t["CarePlan"] = {field("Title", {"title"}), field("Description", {"description"}),
                         list("goal", {{.labelKey = "Goal", .path = {"display"}}}), notes()};
        // The badges item names no key, since the reader takes "clinicalStatus" and
        // "verificationStatus" directly.
        t["AllergyIntolerance"] = {field("Criticality", {"criticality"}), notes(),
                                   list("reaction", {{.labelKey = "Description", .path = {"description"}}},
                                        FhirCardField{.labelKey = "Severity", .path = {"severity"}}),
                                   {.kind = K::badges}};
        // Both lists pass nullopt for the narrow field only to reach the last argument, which
        // repeats the labels on each entry's line.
        t["diagnostic-report"] = {
            notes(),
            list("performer", {{.labelKey = "Performer", .path = {"reference"}}, {.labelKey = "Display", .path = {"display"}}},
                 std::nullopt, true),
            list("result", {{.labelKey = "Result Performer", .path = {"reference"}},
                            {.labelKey = "Result Display", .path = {"display"}}},
                 std::nullopt, true),
            field("Conclusion", {"conclusion"}),
            row({{.labelKey = "Issued", .path = {"issued"}, .value = V::date},
                 {.labelKey = "Effective_date_time", .path = {"effectiveDateTime"}, .value = V::date}})};
        t["Immunization"] = {field("Occurrence_date_time", {"occurrenceDateTime"}, V::date),
                             keyed(K::period, "occurrencePeriod"),
                             row({{.labelKey = "Site", .path = {"site", "display"}},
                                  {.labelKey = "Dose", .path = {"doseQuantity", "text"}}}),
                             field("Location", {"location", "text"}), notes(),
                             list("reaction", {{.labelKey = "Note", .path = {"detail", "display"}}},
                                  FhirCardField{.labelKey = "Reported", .path = {"reported"}, .value = V::date}),
                             status};
        t["Medication"] = {keyed(K::code, "code"), status};
        t["Observation"] = {list("category", {{.labelKey = "Category", .path = {"text"}}}), keyed(K::code, "code"), notes(),
                            field("Value", {"valueString"}), field("Effective_date_time", {"effectiveDateTime"}, V::date),
                            keyed(K::period, "effectivePeriod"), field("Status", {"status"}, V::capitalised)};
        t["Procedure"] = {keyed(K::code, "code"), list("basedOn", {{.labelKey = "Based_on", .path = {"display"}}}),
                          row({{.labelKey = "Recorder", .path = {"recorder", "display"}},
                               {.labelKey = "Date", .path = {"recorded"}, .value = V::date}}),
                          notes(), list("bodySite", {{.labelKey = "Body_site", .path = {"text"}}}),
                          field("Occurrence_date_time", {"occurrenceDateTime"}, V::date),
                          row({{.labelKey = "Status_reason", .path = {"statusReason", "text"}},
                               {.labelKey = "Status", .path = {"status"}}})};
        t["service-request"] = {field("Requisition", {"requisition", "value"}),
                                list("reason", {{.labelKey = "Reason", .path = {"concept", "text"}}}),
                                list("patientInstruction", {{.labelKey = "Patient_instruction", .path = {"instructionMarkdown"}}}),
                                notes(), field("Requester", {"requester", "display"}),
                                row({{.labelKey = "Performer", .path = {"performer", "display"}},
                                     {.labelKey = "Type", .path = {"performerType", "text"}},
                                     {.labelKey = "Duration", .path = {"collector", "duration"}, .value = V::quantity}}),
                                status};
        // The quantity path goes down to "value", so that cell shows the number alone, whereas the
        // duration path stops at the object and is formatted with its unit.
        t["specimen"] = {keyed(K::code, "type"), field("Received_time", {"receivedTime"}, V::date),
                         row({{.labelKey = "Collector", .path = {"collector", "display"}},
                              {.labelKey = "Date", .path = {"collector", "collectedDateTime"}, .value = V::date},
                              {.labelKey = "Duration", .path = {"collector", "duration"}, .value = V::quantity}}),
                         row({{.labelKey = "Quantity", .path = {"collector", "quantity", "value"}},
                              {.labelKey = "Procedure", .path = {"collector", "procedure", "display"}},
                              {.labelKey = "Body_site", .path = {"collector", "bodySite", "concept", "text"}}}),
                         status};
        // Paths inside a list item start at the entry, not at the record: {"type", "text"} is read
        // from each element of "input" or "output".
        const FhirCardItem taskRows[] = {
            list("input", {{.labelKey = "Value", .path = {"value"}}, {.labelKey = "Type", .path = {"type", "text"}}}),
            list("output", {{.labelKey = "Value", .path = {"value"}}, {.labelKey = "Type", .path = {"type", "text"}}})};
        t["Task"] = {notes(), taskRows[0], taskRows[1]};
        t["FamilyMemberHistory"] = {row({{.labelKey = "Name", .path = {"name"}},
                                         {.labelKey = "Relationship", .path = {"relationship", "text"}},
                                         {.labelKey = "Gender", .path = {"sex", "text"}}}),
                                    field("Birth_date", {"bornDate"}, V::date), notes(), status};
        t["Flag"] = {field("Text", {"code", "text"}), keyed(K::period, "period"), status};
        t["SubstanceUse"] = {field("Date", {"effectiveDateTime"}, V::date), {.kind = K::components}};
        // Must follow the SubstanceUse assignment: operator[] on a key not yet present would
        // insert an empty layout, and the copy would be empty too.
        t["AlcoholUse"] = t["SubstanceUse"];
        t["DietType"] = {keyed(K::code, "valueCodeableConcept")};
        t["HeadCircumference"] = {field("Date", {"effectiveDateTime"}, V::date),
                                  field("Size", {"valueQuantity"}, V::quantity)};
        return t;
    }();
    return table;
}

// Every value a path reaches: a step that meets a list goes on in each entry.
void collect(const Json* at, const std::vector<std::string>& path, std::size_t step, std::vector<const Json*>& out) {
    // A missing or null value at any depth ends this branch without adding anything, so the other
    // entries of a list still give their values.
    if (!at || at->is_null()) return;
    // Tested before the list case on purpose: a list at the very end of a path is handed over
    // whole, to be formatted as one value, and only lists met on the way are spread out.
    if (step == path.size()) {
        out.push_back(at);
        return;
    }
    // The step is not advanced, because a list uses up no key. For {"performer", "display"} with
    // two performers named A and B, step 0 reaches the list, step 1 is applied to both entries,
    // and out receives A and B in list order.
    if (at->is_array()) {
        for (const Json& entry : *at) collect(&entry, path, step, out);
        return;
    }
    collect(fhirValueAt(*at, {path[step]}), path, step + 1, out);
}

// An object such as {"value": 35, "unit": "cm"} gives "35 cm"; anything that is not an object
// falls back to its plain text.
std::string quantityText(const Json* quantity) {
    if (!quantity || !quantity->is_object()) return fhirValueText(quantity);
    return fhirValueText(fhirValueAt(*quantity, {"value"})) + " " + fhirValueText(fhirValueAt(*quantity, {"unit"}));
}

// Follows the field's path from the given record or list entry and joins what it finds. A path
// that reaches nothing gives the empty text.
std::string valueOf(const Json& from, const FhirCardField& f) {
    std::vector<const Json*> found;
    collect(&from, f.path, 0, found);
    std::string out;
    for (const Json* value : found) {
        std::string text;
        switch (f.value) {
        case V::text: text = fhirValueText(value); break;
        case V::date: text = fhirDateValueText(value); break;
        case V::capitalised: text = capitalizeCode(QString::fromStdString(fhirValueText(value))).toStdString(); break;
        case V::quantity: text = quantityText(value); break;
        }
        // Skipping empty texts before the separator is added keeps stray commas out: "A", "" and
        // "B" become "A, B".
        if (text.empty()) continue;
        if (!out.empty()) out += ", ";
        out += text;
    }
    return out;
}

// An unlabelled cell still takes its place in the line, with an empty label, so cells keep the
// same order in each line of a list.
FhirCardCell cellOf(const Json& from, const FhirCardField& f, bool labelled, bool narrow = false) {
    return {.label = labelled ? f.labelKey : "", .text = valueOf(from, f), .narrow = narrow};
}

// A missing key, or a value that is not a list, counts as no entries. The pointers refer into the
// record, which must outlive them unchanged.
std::vector<const Json*> entriesOf(const Json& record, const std::string& key) {
    std::vector<const Json*> out;
    const Json* list = fhirValueAt(record, {key});
    if (!list || !list->is_array()) return out;
    for (const Json& entry : *list) out.push_back(&entry);
    return out;
}

// Each entry gives a line even if its texts are empty. Two notes give a first line labelled "Note"
// and "Date" and a second with blank labels, unless the item asks for labels on every row.
void addList(std::vector<FhirCardLine>& lines, const Json& record, const FhirCardItem& item) {
    bool first = true;
    for (const Json* entry : entriesOf(record, item.key)) {
        const bool labelled = first || item.labelsOnEveryRow;
        FhirCardLine line;
        for (const FhirCardField& f : item.fields) line.cells.push_back(cellOf(*entry, f, labelled));
        if (item.narrow) line.cells.push_back(cellOf(*entry, *item.narrow, labelled, true));
        lines.push_back(std::move(line));
        first = false;
    }
}

// Gives one badge per entry of the concept's "coding" list. Without the concept or its codings the
// group is still returned, with its label and no badges.
FhirCardBadges badgesOf(const Json& record, const char* labelKey, const char* key, const FhirBadgeDescriptions& table) {
    FhirCardBadges group{.labelKey = labelKey};
    const Json* concept_ = fhirValueAt(record, {key});
    for (const Json* coding : concept_ ? entriesOf(*concept_, "coding") : std::vector<const Json*>()) {
        const std::string code = fhirValueText(fhirValueAt(*coding, {"code"}));
        std::string text = fhirValueText(fhirValueAt(*coding, {"display"}));
        // The fallback has to come before the badge is built, because the text also serves as
        // tooltip for a code the table lacks. A coding with only the code "active" shows "active"
        // and the table's description; an unlisted code with display "X" shows "X" in both places.
        if (text.empty()) text = code;
        const auto described = table.find(code);
        const Json* system = fhirValueAt(*coding, {"system"});
        group.badges.push_back({.text = text,
                                .tooltip = described != table.end() ? described->second : text,
                                .link = system && system->is_string() ? std::optional(system->get<std::string>()) : std::nullopt});
    }
    return group;
}

} // namespace HIS_LOCAL
} // namespace

// Looked up by the coding's exact code. The line breaks inside the texts are part of the tooltip
// and pass through unchanged.
const FhirBadgeDescriptions& fhirClinicalStatusDescriptions() {
    static const FhirBadgeDescriptions table = {
        {"active", "The subject is currently experiencing the\ncondition or situation, there is evidence of the condition or situation,\nor considered to be a significant risk."},
        {"recurrence", "The subject is experiencing a reoccurence or repeating of\na previously resolved condition or situation,\ne.g. urinary tract infection, food insecurity."},
        {"relapse", "The subject is experiencing a return of\na condition or situation after a period of\nimprovement or remission, e.g.\nrelapse of cancer, alcoholism."},
        {"inactive", "The subject is no longer experiencing the condition\nor situation and there is no longer\nevidence or appreciable risk of\nthe condition or situation."},
        {"remission", "The subject is not presently experiencing\nthe condition or situation, but there is a risk of\nthe condition or situation returning."},
        {"resolved", "The subject is not presently experiencing\nthe condition or situation and there is\na negligible perceived risk of the condition or situation returning."},
        {"unknown", "The authoring/source system does not know which of\nthe status values currently applies for\nthis condition. Note: This concept is not to be used for 'other' - one of the listed\nstatuses is presumed to apply, but the authoring/source system does not know which."},
    };
    return table;
}

// Has the same form as the clinical table, so badgesOf serves both and a new code needs only a new
// entry here.
const FhirBadgeDescriptions& fhirVerificationStatusDescriptions() {
    static const FhirBadgeDescriptions table = {
        {"unconfirmed", "There is not sufficient evidence to assert the presence of the subject's condition."},
        {"provisional", "This is a tentative diagnosis - still a candidate that is under consideration."},
        {"differential", "One of a set of potential (and typically mutually exclusive) diagnoses asserted to further guide the diagnostic process and preliminary treatment."},
        {"confirmed", "There is sufficient evidence to assert the presence of the subject's condition."},
        {"refuted", "This condition has been ruled out by subsequent diagnostic and clinical evidence."},
        {"entered-in-error", "The statement was entered in error and is not valid."},
    };
    return table;
}

// An unknown type gets a reference to a static empty layout, so the result can be kept like any
// other. The lookup uses find, which leaves the shared table unchanged.
const FhirCardLayout& fhirCardLayout(const std::string& resourceType) {
    static const FhirCardLayout none;
    const auto found = HIS_LOCAL::layouts().find(resourceType);
    return found == HIS_LOCAL::layouts().end() ? none : found->second;
}

// Calls the helpers item by item and appends to one result. A record that is not an object gives
// no lines, and neither does a type without a layout.
std::vector<FhirCardLine> fhirCardLines(const std::string& resourceType, const Json& record) {
    std::vector<FhirCardLine> lines;
    if (!record.is_object()) return lines;
    using K = FhirCardItem::Kind;
    for (const FhirCardItem& item : fhirCardLayout(resourceType)) {
        switch (item.kind) {
        // The line is added even when all its texts are empty, so the labels of absent values
        // remain on the card.
        case K::row: {
            FhirCardLine line;
            for (const FhirCardField& f : item.fields) line.cells.push_back(HIS_LOCAL::cellOf(record, f, true));
            lines.push_back(std::move(line));
            break;
        }
        case K::list: HIS_LOCAL::addList(lines, record, item); break;
        // Builds the note list here and sends it through addList, so notes follow the same label
        // rule as other lists.
        case K::notes:
            HIS_LOCAL::addList(lines, record,
                               HIS_LOCAL::list("note", {{.labelKey = "Note", .path = {"text"}}},
                                               FhirCardField{.labelKey = "Date", .path = {"time"}, .value = FhirCardValue::date}));
            break;
        case K::period: {
            FhirCardLine line;
            line.cells.push_back({.label = "Period", .text = fhirPeriodText(record, item.key)});
            lines.push_back(std::move(line));
            break;
        }
        // Unlike a row or a period, a concept that is missing or not an object leaves no line at
        // all. The concept is copied into the line, which therefore does not depend on the record
        // afterwards.
        case K::code: {
            const Json* coded = fhirValueAt(record, {item.key});
            if (!coded || !coded->is_object()) break;
            FhirCardLine line;
            line.coded = *coded;
            lines.push_back(std::move(line));
            break;
        }
        // Both groups go into a single line, clinical status first.
        case K::badges: {
            FhirCardLine line;
            line.badgeGroups.push_back(HIS_LOCAL::badgesOf(record, "Clinical_status", "clinicalStatus",
                                                           fhirClinicalStatusDescriptions()));
            line.badgeGroups.push_back(HIS_LOCAL::badgesOf(record, "Verification_status", "verificationStatus",
                                                           fhirVerificationStatusDescriptions()));
            lines.push_back(std::move(line));
            break;
        }
        // The labels are texts of the record rather than translation keys, hence translated is
        // false. The cells are gathered in one line first and then moved out, so three components
        // give three lines of one cell, and no components give none.
        case K::components: {
            FhirCardLine line;
            for (const Json* component : HIS_LOCAL::entriesOf(record, "component"))
                line.cells.push_back({.label = fhirValueText(fhirValueAt(*component, {"code", "text"})),
                                      .translated = false,
                                      .text = fhirValueText(fhirValueAt(*component, {"value"}))});
            // One field per entry, each on its own line.
            for (auto& cell : line.cells) lines.push_back({.cells = {std::move(cell)}});
            break;
        }
        }
    }
    return lines;
}

} // namespace his
