// The indication's sub-types from the search index and the save rule.
#include <QTest>

#include <gtest/gtest.h>

#include "core/lookup/zaalt_state.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"

namespace his {
namespace {

using test::StubReply;

// Checks how choosing an indication type loads its sub-types from the search index, and when the
// pair may be saved. A chosen type's first code becomes the query, and the documents found become
// options sorted by label. Saving is a local step after both choices: it returns an answer only if
// both codes read as whole numbers, and otherwise shows one error popup.
constexpr const char* kIndex = "/solr/Constant_hsSubType/select";

HsSubType typeOf(const char* json) { return HsSubType::fromJson(Json::parse(json)); }

class ZaaltStateTest : public test::ServerFixture {
protected:
    // Kept in the fixture so that it exists before any state of a test is built; its entries add
    // up until cleared.
    test::RecordingPopupPort popups;
};

TEST_F(ZaaltStateTest, ChoosingATypeListsTheSubTypesOfItsFirstCodeSorted) {
    stub->on("GET", kIndex,
             StubReply::json(R"({"response":{"numFound":2,"start":0,"numFoundExact":true,"docs":[)"
                             R"({"HsTypeSubTypeCode":"12","hsSubTypeNameL":["Zeta"],"_HsTypeCode":[3]},)"
                             R"({"HsTypeSubTypeCode":"11","hsSubTypeNameL":["Alpha"],"_HsTypeCode":[3]}]}})"));
    ZaaltState state(std::string("typed before"));
    EXPECT_EQ(state.description(), "typed before");
    // The type carries the codes 7 and 8 and its own code 3; the query must use 7 alone.
    QCoro::waitFor(state.choose(typeOf(R"({"HsTypeSubTypeCode":"3","_HsTypeCode":[7,8]})")));
    const auto sent = stub->requestsTo("GET", kIndex);
    ASSERT_EQ(sent.size(), 1u);
    // The first code, as one encoded query value.
    EXPECT_EQ(sent[0].params.find("q")->second, "_HsTypeCode:7");
    EXPECT_EQ(sent[0].params.find("q.op")->second, "OR");
    EXPECT_EQ(sent[0].params.find("rows")->second, "200");
    EXPECT_EQ(sent[0].params.find("start")->second, "0");
    // The index answers Zeta before Alpha, so the order below can only come from sorting by label.
    // Each label is the first name in the document's list and each value its own code, not the
    // parent code 3.
    ASSERT_EQ(state.subTypes().size(), 2u);
    EXPECT_EQ(state.subTypes()[0].label, "Alpha");
    EXPECT_EQ(state.subTypes()[0].value, "11");
    EXPECT_EQ(state.subTypes()[1].value, "12");
}

// Each half is left out in turn, then a type code with a trailing letter is tried: "3x" must be
// refused as a whole, not read as 3.
TEST_F(ZaaltStateTest, SavingNeedsBothChoicesAsWholeNumbers) {
    struct Case {
        std::optional<const char*> type;
        std::optional<std::string> subType;
        bool saved;
    } cases[] = {
        {std::nullopt, std::nullopt, false},
        {R"({"HsTypeSubTypeCode":"3"})", std::nullopt, false},
        {std::nullopt, std::string("11"), false},
        {R"({"HsTypeSubTypeCode":"3x"})", std::string("11"), false},
        {R"({"HsTypeSubTypeCode":"3"})", std::string("11"), true},
    };
    for (const Case& c : cases) {
        // The port is shared by all cases, and the failing ones expect exactly one popup, so
        // earlier entries must go.
        popups.shown.clear();
        ZaaltState state(std::nullopt);
        // The type goes through the same choose call as in the form; for a case without a type it
        // is never called.
        if (c.type) QCoro::waitFor(state.choose(typeOf(*c.type)));
        state.chooseSubType(c.subType);
        state.setDescription("note");
        const auto answer = state.save();
        EXPECT_EQ(answer.has_value(), c.saved);
        if (c.saved) {
            EXPECT_EQ(answer->typeCode, 3);
            EXPECT_EQ(answer->subTypeCode, 11);
            EXPECT_EQ(answer->description, "note");
            EXPECT_TRUE(popups.shown.empty());
        } else {
            ASSERT_EQ(popups.shown.size(), 1u);
            EXPECT_EQ(popups.shown[0].kind, "error");
            EXPECT_EQ(popups.shown[0].text, "Please select both subtypes");
        }
    }
}

} // namespace
} // namespace his
