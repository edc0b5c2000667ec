/*
 * Turns parts of a FHIR record's JSON into display texts without failing on missing or oddly
 * shaped data. Everything rests on fhirValueAt, which walks nested objects and gives null at the
 * first step it cannot take; the text functions accept that null and answer with an empty text, so
 * lookups can be nested without checks between them. Dates pass through one formatter, so single
 * dates and period ends look alike.
 */
#include "core/fhir/fhir_record_texts.h"

#include "core/base/date_extensions.h"
#include "core/base/json_text.h"
#include "core/fhir/fhir_date_time.h"

namespace his {

const Json* fhirValueAt(const Json& record, std::initializer_list<std::string_view> path) {
    // The result points into the record and is valid only as long as the record lives unchanged;
    // an empty path gives the record itself.
    const Json* at = &record;
    for (std::string_view key : path) {
        if (!at->is_object()) return nullptr;
        const auto found = at->find(std::string(key));
        // A key holding null is treated like a missing key, so callers never get a JSON null from
        // a path with steps.
        if (found == at->end() || found->is_null()) return nullptr;
        at = &*found;
    }
    return at;
}

std::string fhirValueText(const Json* value) {
    if (!value || value->is_null()) return {};
    if (value->is_string()) return value->get<std::string>();
    if (value->is_object()) {
        for (const char* key : {"text", "display"})
            if (const Json* named = fhirValueAt(*value, {key}); named && named->is_string()) return named->get<std::string>();
    }
    if (value->is_object() || value->is_array()) {
        std::string out;
        // Each entry goes through the same rules again, and entries without text leave no stray
        // comma: [{"text":"A"}, null, {"display":"B"}] gives "A, B". For an object the loop runs
        // over its values, not its keys.
        for (const Json& entry : *value) {
            const std::string text = fhirValueText(&entry);
            if (text.empty()) continue;
            if (!out.empty()) out += ", ";
            out += text;
        }
        return out;
    }
    return textForm(*value);
}

std::string fhirShownDateTime(const DateTime& value) {
    return DateTimeFormatting::formatPattern(value.toLocal(), "yyyy-MM-dd HH:mm");
}

std::string fhirDateValueText(const Json* value) {
    // The string check must come first, because get_ref throws on any other type.
    if (!value || !value->is_string()) return {};
    const std::optional<DateTime> at = FhirDateTime::parse(value->get_ref<const std::string&>());
    return at ? fhirShownDateTime(*at) : std::string();
}

std::string fhirPeriodText(const Json& record, std::string_view key) {
    const Json* period = fhirValueAt(record, {key});
    const Json* start = period ? fhirValueAt(*period, {"start"}) : nullptr;
    const Json* end = period ? fhirValueAt(*period, {"end"}) : nullptr;
    // The dash stays when an end is missing, so an open period reads like "2024-01-05 08:00 - ".
    return fhirDateValueText(start) + " - " + fhirDateValueText(end);
}

std::string fhirConceptText(const Json* coded) {
    if (!coded || !coded->is_object()) return {};
    // An empty "text" is passed over, so the first coding still gets its chance.
    if (const Json* text = fhirValueAt(*coded, {"text"}); text && text->is_string() && !text->get_ref<const std::string&>().empty())
        return text->get<std::string>();
    const Json* coding = fhirValueAt(*coded, {"coding"});
    // The empty check guards front(), which must not be called on an empty list.
    if (!coding || !coding->is_array() || coding->empty()) return {};
    const Json* display = fhirValueAt(coding->front(), {"display"});
    return display && display->is_string() ? display->get<std::string>() : std::string();
}

std::string fhirComponent(const Json& record, std::string_view name) {
    const Json* components = fhirValueAt(record, {"component"});
    if (!components || !components->is_array()) return {};
    for (const Json& component : *components) {
        const Json* text = fhirValueAt(component, {"code", "text"});
        if (!text || !text->is_string() || text->get_ref<const std::string&>() != name) continue;
        // The first component with the name ends the search, even when it has no "valueString" and
        // so gives the empty text.
        return fhirValueText(fhirValueAt(component, {"valueString"}));
    }
    return {};
}

} // namespace his
