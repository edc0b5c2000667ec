// The susceptibility entry on the stub: the two start-up loads, the panel, its removal and the
// results sent per line; the susceptibility line record.
#include <chrono>
#include <memory>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/lab/lab_bacteria_entry_state.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace lab_bacteria_entry_state_test {

constexpr const char* kClasses = "/laboratory/bacteria_class/search";
constexpr const char* kDetail = "/laboratory/specimen/ast-detail/sp1";
constexpr const char* kSetPanel = "/laboratory/specimen/set-ast-bacteria";
constexpr const char* kEmpty = "/laboratory/specimen/empty-ast-bacteria";
constexpr const char* kInput = "/laboratory/specimen/input-ast-result";

constexpr const char* kLines = R"({"data":[
    {"id":"l1","antibioticName":"Ampicillin","resultSIR":"S","resultAmount":"12","reference":"R<13"},
    {"id":"l2","antibioticName":"Ampicillin","resultSIR":"R"},
    {"id":"l3","antibioticName":"Gentamicin"}]})";

class LabBacteriaEntryStateTest : public test::ServerFixture {
protected:
    test::RecordingPopupPort popups;
    std::unique_ptr<LabBacteriaEntryState> state = std::make_unique<LabBacteriaEntryState>("sp1");

    bool started() {
        state->start();
        return test::waitFor([&] { return !state->isLoading(); }, 5000) && waitForReplies();
    }
    Json sent(const char* path, std::size_t at = 0) const { return Json::parse(stub->requestsTo("POST", path).at(at).body); }
};


TEST_F(LabBacteriaEntryStateTest, StartAsksOnceForEachAndLoadingEndsWithTheLastReply) {
    StubReply classes = StubReply::json(R"({"data":[{"id":"c1","name":"Gram-"},{"id":"c2"}]})");
    classes.delay = std::chrono::milliseconds(300);
    stub->on("POST", kClasses, classes);
    stub->on("GET", kDetail, StubReply::json(kLines));
    state->start();
    ASSERT_TRUE(test::waitFor([&] { return state->lines().has_value(); }, 5000));
    EXPECT_TRUE(state->isLoading()) << "the class search still runs";
    ASSERT_TRUE(test::waitFor([&] { return !state->isLoading(); }, 5000));
    ASSERT_EQ(stub->requestsTo("POST", kClasses).size(), 1u);
    const Json filter = sent(kClasses);
    EXPECT_EQ(filter["range"], Json::parse(R"({"count":100,"page":0})"));
    EXPECT_TRUE(!filter.contains("filter") || filter["filter"].empty() || filter["filter"][0].empty()) << filter.dump();
    EXPECT_EQ(stub->requestsTo("GET", kDetail).size(), 1u);
    ASSERT_EQ(state->panels().size(), 2u);
    EXPECT_EQ(state->panels()[0], DropdownItem("Gram-", QStringLiteral("c1")));
    EXPECT_EQ(state->panels()[1], DropdownItem("", QStringLiteral("c2")));
    ASSERT_EQ(state->lines()->size(), 3u);
    EXPECT_EQ(state->interpretation((*state->lines())[1]), "R");
}

TEST_F(LabBacteriaEntryStateTest, APanelIsSetOnlyWhenChosenAndTheLinesStay) {
    stub->on("GET", kDetail, StubReply::json(kLines));
    ASSERT_TRUE(started());
    QCoro::waitFor(state->setAstBacteria());
    EXPECT_TRUE(stub->requestsTo("POST", kSetPanel).empty());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, "Please_choose_panel");
    state->choosePanel(QStringLiteral("c1"));
    stub->on("POST", kSetPanel, StubReply::json(R"({"data":[{"id":"other"}]})"));
    QCoro::waitFor(state->setAstBacteria());
    EXPECT_EQ(sent(kSetPanel), Json::parse(R"({"bacteriaId":"c1","specimenId":"sp1"})"));
    EXPECT_EQ(popups.shown.back().kind, "success");
    EXPECT_EQ(popups.shown.back().text, "Success");
    EXPECT_EQ(state->lines()->front().id, "l1") << "the reply's lines are not shown";
    EXPECT_EQ(stub->requestsTo("GET", kDetail).size(), 1u);
    stub->on("POST", kSetPanel, StubReply::json(R"({"message":"Locked"})", 400));
    QCoro::waitFor(state->setAstBacteria());
    EXPECT_EQ(popups.shown.back().text, "Locked");
}

TEST_F(LabBacteriaEntryStateTest, RemovingThePanelGoesThroughTheFirstLineAndRebuildsWithoutAsking) {
    stub->on("GET", kDetail, StubReply::json(R"({"message":"down"})", 500));
    ASSERT_TRUE(started());
    QCoro::waitFor(state->emptyBacteria());
    EXPECT_TRUE(stub->requestsTo("POST", kEmpty).empty()) << "no lines, nothing sent";
    QCoro::waitFor(state->inputResult());
    EXPECT_EQ(sent(kInput), Json::parse(R"({"results":[],"specimenId":"sp1"})"));

    state = std::make_unique<LabBacteriaEntryState>("sp1");
    stub->on("GET", kDetail, StubReply::json(kLines));
    ASSERT_TRUE(started());
    stub->on("POST", kEmpty, StubReply::json("{}"));
    QCoro::waitFor(state->emptyBacteria());
    EXPECT_EQ(sent(kEmpty), Json::parse(R"({"bacteriaId":"l1","specimenId":"sp1"})"));
    EXPECT_EQ(state->reloadCount(), 1);
    EXPECT_EQ(state->lines()->size(), 3u);
    EXPECT_EQ(stub->requestsTo("GET", kDetail).size(), 2u) << "one fetch per table";
    stub->on("POST", kEmpty, StubReply::json("{}", 500));
    QCoro::waitFor(state->emptyBacteria());
    EXPECT_EQ(state->reloadCount(), 1);
    EXPECT_EQ(popups.shown.back().text, "Failed");
}

TEST_F(LabBacteriaEntryStateTest, ResultsGoOutPerLineAsTyped) {
    stub->on("GET", kDetail, StubReply::json(R"({"data":[
        {"id":"l1","antibioticName":"Ampicillin","resultSIR":"S","resultAmount":"12"},
        {"id":"l2","antibioticName":"Ampicillin","resultSIR":"R"},
        {"id":"l3","antibioticName":"Gentamicin","resultSIR":"I","resultAmount":"4"},
        {"antibioticName":"Vancomycin"}]})"));
    ASSERT_TRUE(started());
    const auto& lines = *state->lines();
    state->setInterpretation(lines[1], "resistant?");
    state->setAmount(lines[1], "30 mm");
    state->setAmount(lines[2], "");
    state->setInterpretation(lines[3], "S");
    EXPECT_EQ(state->interpretation(lines[0]), "S") << "the same antibiotic of another isolate keeps its own";
    stub->on("POST", kInput, StubReply::json("{}"));
    QCoro::waitFor(state->inputResult());
    EXPECT_EQ(sent(kInput), Json::parse(R"({"results":[
        {"id":"l1","resultAmount":"12","resultSIR":"S"},
        {"id":"l2","resultAmount":"30 mm","resultSIR":"resistant?"},
        {"id":"l3","resultAmount":"","resultSIR":"I"},
        {"id":"","resultAmount":"","resultSIR":"S"}],"specimenId":"sp1"})"));
    EXPECT_EQ(popups.shown.back().text, "Success");
}

TEST(LabBacteriaRecord, ReadsTheBaseThenItsKeysAndWritesOnlyItsTen) {
    const LabBacteria line = LabBacteria::fromJson(Json::parse(
        R"({"id":"l1","voided":false,"dateCreated":"2024-01-02T03:04:05","parentId":"p","code":"AMP","antibioticName":"Ampicillin",
            "reference":"R<13","resultAmount":"12","resultSIR":"S","status":"done","low":"13","high":"17"})"));
    EXPECT_EQ(line.id, "l1");
    EXPECT_TRUE(line.dateCreated.has_value());
    const Json written = line.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"parentId", "id", "code", "antibioticName", "reference", "resultAmount",
                                              "resultSIR", "status", "low", "high"}));
    EXPECT_EQ(written["resultSIR"], "S");
    EXPECT_THROW(LabBacteria::fromJson(Json::parse(R"({"resultSIR":5})")), RecordReadError);
}

} // namespace lab_bacteria_entry_state_test
