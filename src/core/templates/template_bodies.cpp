/*
 * Sets out how the bodies for templates, archetype results, the template library, batch jobs, chat
 * messages and dashboard blocks become JSON. A describe function binds JSON keys to members of its
 * struct, and where a key has no member of its own or needs another form, a derived entry computes
 * the value from the whole body. Nested values are written from inside such entries: a result list
 * calls the toJson of its items, and a dashboard block calls that of its rows. The key names are
 * part of the wire format, so renaming a member leaves them alone.
 */
#include "core/templates/template_bodies.h"

#include "core/base/schema.h"

namespace his {

void CreateBodyEncounterComposition::describe(Schema<CreateBodyEncounterComposition>& s) {
    using B = CreateBodyEncounterComposition;
    s.field("templateId", &B::templateId).field("visitId", &B::visitId).object("data", &B::data);
}
HIS_BODY_DEFAULTS(CreateBodyEncounterComposition)

CreateBodyEncounterComposition CreateBodyEncounterComposition::of(std::string templateId,
                                                                  std::optional<std::string> visitId, Json data) {
    // The arguments are taken by value and moved on, so a caller that passes temporaries hands
    // over a large map without copying it. A missing visitId stays missing in the body.
    CreateBodyEncounterComposition body;
    body.templateId = std::move(templateId);
    body.visitId = std::move(visitId);
    body.data = std::move(data);
    return body;
}

// Items have no schema; this hand-written form is what the "results" entry below puts under the
// element key. The date goes out as ISO text.
Json CreateBodyArchTypeResultItem::toJson() const {
    Json out = Json::object();
    out["dateCreated"] = dateCreated.toIsoString();
    out["value"] = value;
    return out;
}

void CreateBodyArchTypeResult::describe(Schema<CreateBodyArchTypeResult>& s) {
    using B = CreateBodyArchTypeResult;
    s.field("archetypeId", &B::archetypeId)
        .field("patientId", &B::patientId)
        .field("episodeId", &B::episodeId)
        .field("visitId", &B::visitId)
        .field("practitionerId", &B::practitionerId)
        .field("serviceId", &B::serviceId)
        .field("serviceRequestId", &B::serviceRequestId)
        .field("sequence", &B::sequence)
        .field("resultType", &B::resultType)
        .derived("resultDate", [](const B& b) { return Json(b.resultDate.toIsoString()); })
        .derived("results", [](const B& b) {
            // A key may occur more than once, so every entry gets a map of its own: the pairs (a,
            // 1) and (a, 2) become [{a: 1}, {a: 2}], where a single map would keep one of them. No
            // results give an empty list, not null.
            Json out = Json::array();
            for (const auto& [key, item] : b.results) {
                Json one = Json::object();
                one[key] = item.toJson();
                out.push_back(std::move(one));
            }
            return out;
        });
}
HIS_BODY_DEFAULTS(CreateBodyArchTypeResult)

void TemplateResultSearch::describe(Schema<TemplateResultSearch>& s) {
    using B = TemplateResultSearch;
    // The struct has no member for the keys bound to this function; it supplies null as their
    // value whatever the search holds.
    const auto null = [](const B&) { return Json(); };
    s.field("archetypeIds", &B::archetypeIds)
        .field("patientIds", &B::patientIds)
        .derived("episodeIds", null)
        .field("visitIds", &B::visitIds)
        .derived("practitionerIds", null)
        .field("serviceIds", &B::serviceIds)
        .derived("templateIds", null)
        .field("description", &B::description)
        .field("fhirResourceType", &B::fhirResourceType)
        .derived("dateCreatedStartDate", null)
        .derived("dateCreatedEndDate", null)
        .derived("resultStartDate", null)
        .derived("resultEndDate", null)
        .field("code", &B::code)
        .field("label", &B::label)
        .field("version", &B::version)
        .field("emd", &B::emd)
        .field("required", &B::required)
        .field("summary", &B::summary)
        .field("page", &B::page)
        .field("size", &B::size)
        .field("sortBy", &B::sortBy)
        .field("sortDir", &B::sortDir);
}
HIS_BODY_DEFAULTS(TemplateResultSearch)

void TemplateSearchBody::describe(Schema<TemplateSearchBody>& s) {
    using B = TemplateSearchBody;
    s.field("code", &B::code)
        .field("name", &B::name)
        .field("mandatory", &B::mandatory)
        .field("archetypeId", &B::archetypeId)
        .field("page", &B::page)
        .field("size", &B::size)
        .field("sortBy", &B::sortBy)
        .field("sortDir", &B::sortDir)
        .field("label", &B::label)
        .field("deleted", &B::deleted);
}
HIS_BODY_DEFAULTS(TemplateSearchBody)

void CreateBodyTemplateIds::describe(Schema<CreateBodyTemplateIds>& s) {
    using B = CreateBodyTemplateIds;
    s.field("templateIds", &B::templateIds)
        .field("encounterId", &B::encounterId)
        .field("patientId", &B::patientId)
        .field("encounterIds", &B::encounterIds);
}
HIS_BODY_DEFAULTS(CreateBodyTemplateIds)

void CreateBodyTemplateLibrary::describe(Schema<CreateBodyTemplateLibrary>& s) {
    using B = CreateBodyTemplateLibrary;
    // Missing data gives a JSON null, while data that is present goes out as a string, so an empty
    // map becomes the text "{}" rather than a nested map.
    s.field("name", &B::name)
        .field("description", &B::description)
        .field("templateId", &B::templateId)
        .field("practitionerId", &B::practitionerId)
        // JSON text of the map; an encoding failure (invalid UTF-8) propagates.
        .derived("data", [](const B& b) { return b.data ? Json(b.data->dump()) : Json(); });
}
HIS_BODY_DEFAULTS(CreateBodyTemplateLibrary)

void CreateBodyBatchJob::describe(Schema<CreateBodyBatchJob>& s) {
    using B = CreateBodyBatchJob;
    s.field("patientId", &B::patientId).field("hospitalId", &B::hospitalId).field("patientRd", &B::patientRd);
}
HIS_BODY_DEFAULTS(CreateBodyBatchJob)

void CreateBodyMessage::describe(Schema<CreateBodyMessage>& s) {
    using B = CreateBodyMessage;
    // The keys are in snake case and differ from the member names. The message type, the signature
    // flag and the model are constants that a caller cannot set; the channel is chosen through
    // res_id.
    s.field("author_id", &B::authorId)
        .field("email_from", &B::emailFrom)
        .field("body", &B::body)
        .derived("message_type", [](const B&) { return Json("comment"); })
        .field("res_id", &B::resId)
        .derived("email_add_signature", [](const B&) { return Json(true); })
        .derived("model", [](const B&) { return Json("mail.channel"); })
        .field("subtype_id", &B::subtypeId);
}
HIS_BODY_DEFAULTS(CreateBodyMessage)

void StartEndDateBody::describe(Schema<StartEndDateBody>& s) {
    s.field("startDate", &StartEndDateBody::startDate).field("endDate", &StartEndDateBody::endDate);
}
HIS_BODY_DEFAULTS(StartEndDateBody)

void Datum::describe(Schema<Datum>& s) {
    s.field("count", &Datum::count).field("triageCategory", &Datum::triageCategory);
}
HIS_BODY_DEFAULTS(Datum)

void DashBlockModel::describe(Schema<DashBlockModel>& s) {
    using B = DashBlockModel;
    s.field("page", &B::page)
        .field("count", &B::count)
        .field("totalPage", &B::totalPage)
        .field("totalCount", &B::totalCount)
        .derived("data", [](const B& b) {
            // A block without data is written as null and a block with an empty list as [], so the
            // two states stay distinct in the JSON.
            if (!b.data) return Json();
            Json out = Json::array();
            for (const auto& d : *b.data) out.push_back(d.toJson());
            return out;
        });
}
HIS_BODY_DEFAULTS(DashBlockModel)

} // namespace his
