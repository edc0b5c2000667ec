/*
 * Checks both directions of an id lookup: request bodies turned into JSON text with a fixed key
 * order, and replies read into one map per record kind, keyed by id. A list that was not given is
 * written as null and an empty one as [], and isEmpty tells the two apart. Replies are read by two
 * routes, fromJson on a parsed tree and fromText on raw text, which have to agree on the records
 * and on the error for a kind of the wrong shape.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/net/ids_map.h"
#include "core/base/schema.h"

using namespace his;

namespace {

using IdList = std::vector<std::string>;

TEST(CreateBodyIdsMap, WritesNineKeysInOrder) {
    CreateBodyIdsMap body(IdList{"p1", "p2"}, IdList{}, std::nullopt, IdList{"l"}, IdList{}, IdList{"s"},
                          IdList{}, IdList{}, IdList{"v"});
    // Comparing the dumped text makes the key order part of the check; the fourth argument lands
    // in locationIds and the ninth in visitIds.
    EXPECT_EQ(body.toJson().dump(),
              R"({"patientIds":["p1","p2"],"practitionerIds":[],"organizationIds":null,"locationIds":["l"],)"
              R"("equipmentIds":[],"serviceIds":["s"],"specialityIds":[],"orderDetailIds":[],"visitIds":["v"]})");
}

TEST(CreateBodyIdsMap, IsEmptyOnlyWhenAllNineListsArePresentAndEmpty) {
    const IdList e;
    EXPECT_TRUE(CreateBodyIdsMap(e, e, e, e, e, e, e, e, e).isEmpty());
    // One list not given is enough to make the body non-empty, which is why the
    // default-constructed body below is not empty either.
    EXPECT_FALSE(CreateBodyIdsMap(e, e, e, e, std::nullopt, e, e, e, e).isEmpty());
    EXPECT_FALSE(CreateBodyIdsMap(e, e, e, e, e, e, e, e, IdList{"v"}).isEmpty());
    EXPECT_FALSE(CreateBodyIdsMap().isEmpty());
}

TEST(IdsMapResponse, ReadsEveryKindIntoHashedMaps) {
    const auto r = IdsMapResponse::fromJson(Json::parse(
        R"({"patients":{"p1":{"id":"p1","name":"A"}},"visits":{"v1":{"id":"v1"},"v2":{"id":"v2"}},"services":null})"));
    ASSERT_EQ(r.patients.count("p1"), 1u);
    EXPECT_EQ(r.patients.at("p1").dump(), R"({"id":"p1","name":"A"})");
    EXPECT_EQ(r.visits.size(), 2u);
    // A null kind reads as an empty map, just like a kind the reply leaves out.
    EXPECT_TRUE(r.services.empty());

    const auto empty = IdsMapResponse::fromJson(Json::object());
    for (const auto* m : {&empty.patients, &empty.practitioners, &empty.organizations, &empty.locations,
                          &empty.services, &empty.equipments, &empty.specialities, &empty.orderDetails,
                          &empty.visits})
        EXPECT_TRUE(m->empty());

    Json moved = Json::parse(R"({"orderDetails":{"o":{"id":"o"}}})");
    EXPECT_EQ(IdsMapResponse::fromJson(std::move(moved)).orderDetails.at("o")["id"], "o");
}

TEST(IdsMapResponse, KindThatIsNotAMapFails) {
    EXPECT_THROW(IdsMapResponse::fromJson(Json::parse(R"({"patients":[]})")), RecordReadError);
    EXPECT_THROW(IdsMapResponse::fromJson(Json::parse(R"({"locations":"x"})")), RecordReadError);
}

TEST(CreateBodyHisIds, PractitionerIdsAlwaysNull) {
    // The 9 is given as a practitioner id yet the key is written as null, while 4 and 5 pass
    // through to serviceIds.
    CreateBodyHisIds body(std::nullopt, std::vector<std::int64_t>{9}, std::vector<std::int64_t>{4, 5},
                          std::nullopt, std::nullopt);
    EXPECT_EQ(body.toJson().dump(),
              R"({"patientIds":null,"practitionerIds":null,"serviceIds":[4,5],"visitIds":null,"orderDetailIds":null})");
}

} // namespace

namespace {

TEST(IdsMapResponse, FromTextMatchesFromJson) {
    const char* text =
        R"({"patients":{"p1":{"id":"p1","name":{"given":"A","parts":[1,{"x":null}]},"tags":[]}},)"
        R"("unknown":{"a":[1,{"b":2}]},"visits":{"v1":{"id":"v1"},"v2":5},"services":null,"locations":{}})";
    const auto a = IdsMapResponse::fromText(text);
    const auto b = IdsMapResponse::fromJson(Json::parse(text));
    EXPECT_EQ(a.patients.at("p1").dump(), b.patients.at("p1").dump());
    EXPECT_EQ(a.patients.at("p1").dump(), R"({"id":"p1","name":{"given":"A","parts":[1,{"x":null}]},"tags":[]})");
    EXPECT_EQ(a.visits.size(), 2u);
    // Only the kind itself must be a map: an entry such as the bare number 5 is kept as it is.
    EXPECT_EQ(a.visits.at("v2"), 5);
    EXPECT_TRUE(a.services.empty() && a.locations.empty() && a.practitioners.empty());
}

TEST(IdsMapResponse, FromTextFailures) {
    EXPECT_THROW(IdsMapResponse::fromText(R"({"patients":[]})"), RecordReadError);
    EXPECT_THROW(IdsMapResponse::fromText(R"({"visits":"x"})"), RecordReadError);
    EXPECT_THROW(IdsMapResponse::fromText(R"([])"), RecordReadError);
    // Text that breaks off surfaces as the JSON library's parse_error, so a caller that catches
    // only RecordReadError does not see it.
    EXPECT_THROW(IdsMapResponse::fromText(R"({"patients":{)"), Json::parse_error);
    // The same wrong shape under an unknown key is ignored.
    EXPECT_NO_THROW(IdsMapResponse::fromText(R"({"other":[1,2]})"));
}

} // namespace
