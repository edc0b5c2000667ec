#include "core/templates/template_records.h"

#include "core/base/schema.h"

namespace his {

bool TemplateResult::holds(std::string_view templateId) const { return raw.contains(templateId); }

const Json* TemplateResult::firstResult(std::string_view templateId) const {
    const auto it = raw.find(templateId);
    if (it == raw.end() || it->is_null()) return nullptr;
    const std::string key(templateId);
    if (!it->is_array()) throw RecordReadError(kRecordName, key, "list", jsonKindName(*it));
    if (it->empty()) return nullptr;
    const Json& first = it->front();
    if (!first.is_object()) throw RecordReadError(kRecordName, key, "list of maps", jsonKindName(first));
    return &first;
}

void ArchTypeTemplate::describe(Schema<ArchTypeTemplate>& s) {
    using T = ArchTypeTemplate;
    s.field("id", &T::id)
        .field("code", &T::code)
        .field("name", &T::name)
        .field("mandatory", &T::mandatory)
        .field("archetypes", &T::archetypes)
        .object("documentMap", &T::documentMap);
}
HIS_RECORD_DEFAULTS(ArchTypeTemplate)

void ArcheTypeResult::describe(Schema<ArcheTypeResult>& s) {
    using A = ArcheTypeResult;
    s.keepWhole(&A::raw)
        .field("id", &A::id)
        .field("dateCreated", &A::dateCreated)
        .field("creatorUserId", &A::creatorUserId)
        .field("archetypeId", &A::archetypeId)
        .field("patientId", &A::patientId)
        .field("visitId", &A::visitId)
        .field("results", &A::results);
}
HIS_RECORD_DEFAULTS(ArcheTypeResult)

void ArcheTypeSummary::describe(Schema<ArcheTypeSummary>& s) {
    using A = ArcheTypeSummary;
    s.keepWhole(&A::raw)
        .field("archetypeId", &A::archetypeId)
        .field("archetypeCode", &A::archetypeCode)
        .field("type", &A::type)
        .field("label", &A::label)
        .field("code", &A::code)
        .field("value", &A::value);
}
HIS_RECORD_DEFAULTS(ArcheTypeSummary)

void EncounterTemplate::describe(Schema<EncounterTemplate>& s) {
    using E = EncounterTemplate;
    s.keepWhole(&E::raw)
        .field("id", &E::id)
        .field("name", &E::name)
        .field("abv", &E::abv)
        .field("description", &E::description)
        .field("templateId", &E::templateId)
        .field("version", &E::version)
        .field("language", &E::language)
        .field("treeId", &E::treeId)
        .field("treeName", &E::treeName)
        .field("localizedName", &E::localizedName)
        .field("rmType", &E::rmType)
        .field("nodeId", &E::nodeId);
}
HIS_RECORD_DEFAULTS(EncounterTemplate)

EncounterTemplateGrouped EncounterTemplateGrouped::fromJson(const Json& json) {
    EncounterTemplateGrouped r;
    r.raw = keepObject(json, kRecordName);
    for (auto it = r.raw.begin(); it != r.raw.end(); ++it) {
        if (!it->is_array()) continue;  // not a group
        try {
            r.groups.emplace_back(it.key(), JsonCodec<std::vector<EncounterTemplate>>::read(*it));
        } catch (const JsonTypeMismatch& m) {
            throw RecordReadError(kRecordName, it.key(), m.expected, m.actual.empty() ? jsonKindName(*it) : m.actual);
        }
    }
    return r;
}

void Template::describe(Schema<Template>& s) {
    using T = Template;
    s.keepWhole(&T::raw)
        .field("id", &T::id)
        .field("name", &T::name)
        .field("abv", &T::abv)
        .field("description", &T::description)
        .field("isRequired", &T::isRequired)
        .field("openehrTemplateId", &T::openehrTemplateId)
        .field("version", &T::version)
        .field("language", &T::language)
        .field("languages", &T::languages)
        .field("treeId", &T::treeId)
        .field("treeName", &T::treeName)
        .field("localizedName", &T::localizedName)
        .field("rmType", &T::rmType)
        .field("nodeId", &T::nodeId)
        .field("isEmd", &T::isEmd);
}
HIS_RECORD_DEFAULTS(Template)

} // namespace his
