#pragma once

// Records of the clinical templates that the encounter repository reads.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_record.h"

namespace his {

// The reply of the composition-result endpoints: template id → that template's saved results,
// newest first, each a flat map from node path to value. Kept whole; only a reply that is not an
// object fails to read.
struct TemplateResult : JsonRecordBase {
    HIS_JSON_STAND_IN_READER(TemplateResult)

    bool empty() const { return raw.empty(); }
    bool holds(std::string_view templateId) const;
    // The template's first result; null when the template is absent or has no result. A value that
    // is not a list of maps throws RecordReadError.
    const Json* firstResult(std::string_view templateId) const;
};

HIS_JSON_STAND_IN(TemplateGrouped)
HIS_JSON_STAND_IN(EncounterTemplateGrouped)
HIS_JSON_STAND_IN(OpenEhrForm)
HIS_JSON_STAND_IN(Template)
HIS_JSON_STAND_IN(TemplateLibrary)
HIS_JSON_STAND_IN(OpenEhrAqlResponse)

// An archetype template of the system's own forms. Only these six keys are read, so an object
// without them gives an empty template.
struct ArchTypeTemplate : BaseBody {
    HIS_RECORD(ArchTypeTemplate, BaseBody)
    std::optional<std::string> id, code, name;
    std::optional<bool> mandatory;
    std::vector<Json> archetypes;     // archetype elements; empty when absent
    std::optional<Json> documentMap;  // code -> template document
};

HIS_JSON_STAND_IN(ArchType)

// One saved filling of an archetype form, kept whole with the keys the diagnosis readers use.
struct ArcheTypeResult : JsonRecordBase {
    HIS_RECORD(ArcheTypeResult, void)
    std::optional<std::string> id;
    std::optional<std::string> dateCreated;  // as sent: the diagnosis history shows it so
    std::optional<std::string> creatorUserId, archetypeId, patientId, visitId;
    // The list of element code -> item maps, as sent: the readers check its shape only for
    // the archetypes they read.
    std::optional<Json> results;
};

// One line of a visit's summary: its label and its value (text, number, list, or a map whose
// "value" is shown).
struct ArcheTypeSummary : JsonRecordBase {
    HIS_RECORD(ArcheTypeSummary, void)
    std::optional<std::string> archetypeId, archetypeCode, type, label, code;
    std::optional<Json> value;
};

} // namespace his
