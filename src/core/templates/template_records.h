#pragma once

// Records of the clinical templates that the encounter repository reads.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// A template filled in an encounter, kept whole with its own keys typed.
struct EncounterTemplate : JsonRecordBase {
    HIS_RECORD(EncounterTemplate, void)
    std::optional<std::string> id, name, abv, description, templateId, version, language, treeId, treeName,
        localizedName, rmType, nodeId;
};

// The templates filled in encounters, in named groups (an encounter id, for the visits'
// reply), in the order of the reply; a key whose value is not a list is no group. The reply is
// kept whole and given back as it came.
struct EncounterTemplateGrouped : JsonRecordBase {
    static constexpr const char* kRecordName = "EncounterTemplateGrouped";
    static EncounterTemplateGrouped fromJson(const Json& json);
    std::vector<std::pair<std::string, std::vector<EncounterTemplate>>> groups;
};
HIS_JSON_STAND_IN(OpenEhrForm)
// A clinical template. The server's map is kept whole and given back as it came; its own keys
// are typed.
struct Template : JsonRecordBase {
    HIS_RECORD(Template, void)
    std::optional<std::string> id, name, abv, description;
    std::optional<bool> isRequired;
    std::optional<std::string> openehrTemplateId, version, language;
    std::vector<std::string> languages;  // empty when absent
    std::optional<std::string> treeId, treeName, localizedName, rmType, nodeId;
    std::optional<bool> isEmd;
};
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
