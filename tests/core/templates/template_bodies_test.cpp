/*
 * Pins down the JSON that the template request bodies write through toJson, with no repository or
 * network involved. Each test builds a body, sets a few fields and compares the output by key
 * list, by single value or as a full dump. The key names and their order are part of the contract,
 * and a field left unset is still written, as null. Dropping such nulls is therefore a separate
 * step for whoever sends the body.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/templates/template_bodies.h"
#include "support/record_keys.h"
#include "support/time_zone.h"

using namespace his;
using his::test::keysOf;
using his::test::ScopedTimeZone;

namespace {

TEST(TemplateBodies, KeysInOrder) {
    const DateTime at = DateTime::local(2025, 3, 3, 14, 5);
    struct Case {
        const char* name;
        Json written;
        std::vector<std::string> keys;
    };
    // The bodies are left as constructed, so a key must appear even when nothing was assigned to
    // it. Adding, renaming or moving a key in a body means changing its row here.
    const Case cases[] = {
        {"composition", CreateBodyEncounterComposition().toJson(), {"templateId", "visitId", "data"}},
        {"archetype result", CreateBodyArchTypeResult(at).toJson(),
         {"archetypeId", "patientId", "episodeId", "visitId", "practitionerId", "serviceId", "serviceRequestId",
          "sequence", "resultType", "resultDate", "results"}},
        {"result search", TemplateResultSearch().toJson(),
         {"archetypeIds", "patientIds", "episodeIds", "visitIds", "practitionerIds", "serviceIds", "templateIds",
          "description", "fhirResourceType", "dateCreatedStartDate", "dateCreatedEndDate", "resultStartDate",
          "resultEndDate", "code", "label", "version", "emd", "required", "summary", "page", "size", "sortBy",
          "sortDir"}},
        {"template search", TemplateSearchBody().toJson(),
         {"code", "name", "mandatory", "archetypeId", "page", "size", "sortBy", "sortDir", "label", "deleted"}},
        {"template ids", CreateBodyTemplateIds().toJson(), {"templateIds", "encounterId", "patientId", "encounterIds"}},
        {"library", CreateBodyTemplateLibrary().toJson(),
         {"name", "description", "templateId", "practitionerId", "data"}},
        {"batch job", CreateBodyBatchJob().toJson(), {"patientId", "hospitalId", "patientRd"}},
        {"message", CreateBodyMessage(7, 12).toJson(),
         {"author_id", "email_from", "body", "message_type", "res_id", "email_add_signature", "model", "subtype_id"}},
        {"dates", StartEndDateBody().toJson(), {"startDate", "endDate"}},
        {"dash block", DashBlockModel().toJson(), {"page", "count", "totalPage", "totalCount", "data"}},
    };
    for (const auto& c : cases) EXPECT_EQ(keysOf(c.written), c.keys) << c.name;
}

TEST(TemplateBodies, ArchetypeResultsAreOneSingleKeyObjectPerValue) {
    // Set before the first local time is built and kept in a named variable, so the zone holds for
    // the whole test.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const DateTime at = DateTime::local(2025, 3, 3, 14, 5, 7, 120000);
    CreateBodyArchTypeResult r(at);
    r.archetypeId = "openEHR-EHR-OBSERVATION.pulse.v1";
    r.patientId = "p1";
    r.visitId = "v1";
    r.resultType = "EPISODE";
    r.results.emplace_back("rate", CreateBodyArchTypeResultItem(at, 72));
    r.results.emplace_back("rhythm", CreateBodyArchTypeResultItem(at, "regular"));
    const Json j = r.toJson();
    // The fraction has three digits when the microseconds are whole milliseconds: 120000 gives
    // .120. A value such as 123456 needs all six digits.
    EXPECT_EQ(j["resultDate"], "2025-03-03T14:05:07.120");
    ASSERT_EQ(j["results"].size(), 2u);
    EXPECT_EQ(j["results"][0].dump(), R"({"rate":{"dateCreated":"2025-03-03T14:05:07.120","value":72}})");
    EXPECT_EQ(j["results"][1].size(), 1u);
    EXPECT_EQ(j["results"][1]["rhythm"]["value"], "regular");
    EXPECT_TRUE(j["sequence"].is_null());
}

TEST(TemplateBodies, LibraryDataIsJsonText) {
    CreateBodyTemplateLibrary b;
    b.name = "Pulse";
    b.templateId = "";
    // The data is written as a string containing JSON, not as a nested object, so the receiver has
    // to parse it a second time.
    b.data = Json::parse(R"({"a/b|magnitude":1})");
    const Json j = b.toJson();
    ASSERT_TRUE(j["data"].is_string());
    EXPECT_EQ(j["data"], R"({"a/b|magnitude":1})");
    // An empty string counts as set: it stays "" and does not turn into null.
    EXPECT_EQ(j["templateId"], "");
}

TEST(TemplateBodies, SearchBodiesCarryOnlyWhatIsSet) {
    TemplateResultSearch s;
    s.visitIds = std::vector<std::string>{"v1"};
    const Json j = s.toJson();
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "visitIds") { EXPECT_TRUE(it->is_null()) << it.key(); }
    }
    EXPECT_EQ(j["visitIds"].dump(), R"(["v1"])");

    TemplateSearchBody t;
    t.mandatory = true;
    // False is a real value here and must be written as false, which keeps it distinct from an
    // unset flag.
    t.deleted = false;
    const Json tj = t.toJson();
    EXPECT_TRUE(tj["page"].is_null());
    EXPECT_TRUE(tj["size"].is_null());
    EXPECT_EQ(tj["deleted"], false);
}

TEST(TemplateBodies, MessageConstants) {
    // The first argument ends up in author_id and the second in res_id. The message type,
    // signature flag and model are filled in without being set by the caller.
    CreateBodyMessage m(3, 44);
    m.body = "Сайн байна уу";
    EXPECT_EQ(m.toJson().dump(),
              Json::parse(R"({"author_id":3,"email_from":null,"body":"Сайн байна уу","message_type":"comment",)"
                          R"("res_id":44,"email_add_signature":true,"model":"mail.channel","subtype_id":null})")
                  .dump());
}

TEST(TemplateBodies, DashBlockWritesRows) {
    DashBlockModel d;
    d.page = 1;
    d.count = 2;
    d.totalPage = 1;
    d.totalCount = 2;
    // The second row has no category, and its key must still be written, as null. A count of 0
    // stays a number.
    d.data = std::vector<Datum>{Datum(3, "I"), Datum(0)};
    EXPECT_EQ(d.toJson().dump(), R"({"page":1,"count":2,"totalPage":1,"totalCount":2,)"
                                 R"("data":[{"count":3,"triageCategory":"I"},{"count":0,"triageCategory":null}]})");
}

} // namespace
