// The result table's state on the stub: the lines and their entries, the references of the "TEXT"
// analyses, the selection, the focus order, the send and the receipt; and the stored value record.
#include <memory>

#include <gtest/gtest.h>

#include "core/lab/lab_records.h"
#include "core/lab/lab_result_entry_state.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace lab_result_entry_test {

// The last path segment is the default id of specimen(), so the two must change together: the
// fixture's state asks for the details of "s1".
constexpr const char* kDetail = "/laboratory/specimen/detail/s1";
constexpr const char* kInput = "/laboratory/specimen/input-result";
constexpr const char* kReceive = "/laboratory/specimen/collect-receive-multiple";
constexpr const char* kAnalyses = "/laboratory/analyze/search";
// A received line without a result, a confirmed line and an analysed line.
constexpr const char* kThreeLines = R"({"data":[
    {"id":"a1","nameEn":"HGB","status":{"id":"$received","nameMn":"хүлээн авсан"}},
    {"id":"a2","nameEn":"WBC","result":"4.2","status":{"id":"$confirmed","nameMn":"баталгаажсан"}},
    {"id":"a3","nameEn":"PLT","result":"7","status":{"id":"$analyzed","nameMn":"хийсэн"}}]})";

// Only the id is filled in; passing "" builds the specimen without an id that makes getDetails()
// return without a request.
Specimen specimen(const char* id = "s1") {
    Specimen s;
    s.id = id;
    return s;
}

// The state is held by pointer so that a test can replace it or destroy it while requests are
// still open. Members are destroyed in reverse order, so the state goes before the two recorders
// declared above it.
class LabResultEntryStateTest : public test::ServerFixture {
protected:
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    std::unique_ptr<LabResultEntryState> state = std::make_unique<LabResultEntryState>(specimen());

    // Sets the reply before asking, then blocks until getDetails() is done. Each call on a state
    // with an id costs one GET on kDetail, which the tests that count fetches have to include.
    void fetch(const std::string& lines) {
        stub->on("GET", kDetail, StubReply::json(lines));
        QCoro::waitFor(state->getDetails());
    }
    // The body of the latest send, or a null Json when nothing was sent, so a missing request
    // fails the comparison instead of calling back() on an empty list.
    Json sentResults() const {
        const auto sent = stub->requestsTo("POST", kInput);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
};

TEST_F(LabResultEntryStateTest, SendsEveryLineInFirstSeenOrderAsTypedThenFetchesAgain) {
    fetch(kThreeLines);
    ASSERT_FALSE(state->isLoading());
    ASSERT_EQ(state->lines().size(), 3u);
    // Received and analysed lines take input, the confirmed one in the middle does not.
    EXPECT_TRUE(state->lines()[0].canInputResult());
    EXPECT_FALSE(state->lines()[1].canInputResult());
    EXPECT_TRUE(state->lines()[2].canInputResult());
    state->setResult(0, QStringLiteral("5.5 g/L"));
    EXPECT_EQ(state->lines()[0].result, "5.5 g/L");
    stub->on("POST", kInput, StubReply::json(R"({"message":"ok"})"));
    QCoro::waitFor(state->inputResult());
    // The whole table goes out, not just the edited line: a2 is included although it refuses
    // input, and "5.5 g/L" stays text with its unit.
    EXPECT_EQ(sentResults(), Json::parse(R"({"results":[{"id":"a1","result":"5.5 g/L"},{"id":"a2","result":"4.2"},
                                             {"id":"a3","result":"7"}],"specimenId":"s1"})"));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "success");
    EXPECT_EQ(popups.shown[0].text, "Successful");
    // The fetch that follows a send may still be running when inputResult() returns, so the test
    // polls for the end of loading. The count of 2 below is the opening fetch plus this one.
    ASSERT_TRUE(test::waitFor([this] { return !state->isLoading(); }, 5000));
    EXPECT_EQ(stub->requestsTo("GET", kDetail).size(), 2u);
}

TEST_F(LabResultEntryStateTest, ALineNeverGivenAResultIsSentWithoutOne) {
    fetch(R"({"data":[{"id":"a1"}]})");
    stub->on("POST", kInput, StubReply::json("{}"));
    QCoro::waitFor(state->inputResult());
    // The key stays in the body with null; it is neither left out nor sent as an empty string.
    EXPECT_EQ(sentResults(), Json::parse(R"({"results":[{"id":"a1","result":null}],"specimenId":"s1"})"));
}

TEST_F(LabResultEntryStateTest, ReferencesComeFromTheRangeTheAnalysisOrTheLine) {
    stub->on("POST", kAnalyses, StubReply::json(R"({"data":[{"id":"t1","referenceText":"Negative"},{"id":"t2","referenceText":null}],
                                                 "totalCount":2})"));
    fetch(R"({"data":[{"id":"d1","rtype":"DETAIL","reference":"3.5-5.0","referenceText":"unused"},
                      {"id":"t1","rtype":"TEXT","referenceText":"own 1"},{"id":"t2","rtype":"TEXT","referenceText":"own 2"},
                      {"id":"t3","rtype":"TEXT","referenceText":"own 3"},{"id":"x1","referenceText":"plain"}]})");
    const auto searches = stub->requestsTo("POST", kAnalyses);
    // All "TEXT" lines share one search: their three ids travel as an array in a single filter,
    // and d1 and x1 are left out of it.
    ASSERT_EQ(searches.size(), 1u);
    const Json body = Json::parse(searches[0].body);
    EXPECT_EQ(body["range"], Json::parse(R"({"count":100,"page":0})"));
    ASSERT_EQ(body["filter"][0].size(), 1u);
    EXPECT_EQ(body["filter"][0][0]["key"], "id");
    EXPECT_EQ(body["filter"][0][0]["operation"], "EQ");
    EXPECT_EQ(body["filter"][0][0]["value"], Json::parse(R"(["t1","t2","t3"])"));
    const auto& lines = state->lines();
    ASSERT_EQ(lines.size(), 5u);
    // One case per line: d1 is "DETAIL" and shows its range, not its text; t1 takes the analysis
    // text over its own; t2 was found with a null text, so it shows empty and not "own 2"; t3 is
    // absent from the reply and keeps its own text; x1 has no rtype and shows its own text.
    const QStringList shown{state->referenceOf(lines[0]), state->referenceOf(lines[1]), state->referenceOf(lines[2]),
                            state->referenceOf(lines[3]), state->referenceOf(lines[4])};
    EXPECT_EQ(shown, (QStringList{"3.5-5.0", "Negative", "", "own 3", "plain"}));

    // The same id t1 is loaded again on the same state, so "own 1" also proves that "Negative"
    // from the earlier search is not carried over.
    stub->on("POST", kAnalyses, StubReply::json(R"({"message":"down"})", 500));
    fetch(R"({"data":[{"id":"t1","rtype":"TEXT","referenceText":"own 1"}]})");
    EXPECT_EQ(state->referenceOf(state->lines()[0]), "own 1") << "a failed search falls back to the line";
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(LabResultEntryStateTest, NoTextLinesSearchNoAnalyses) {
    fetch(kThreeLines);
    EXPECT_TRUE(stub->requestsTo("POST", kAnalyses).empty());
}

TEST_F(LabResultEntryStateTest, AReceiptFetchesAgainAndTheServersValueIsSentNext) {
    fetch(kThreeLines);
    state->setResult(0, QStringLiteral("9"));
    stub->on("POST", kReceive, StubReply::json(R"({"message":"ok"})"));
    // The new reply must be in place before the receipt, because a successful receipt fetches the
    // lines by itself.
    stub->on("GET", kDetail, StubReply::json(R"({"data":[{"id":"a1","result":"4.0","status":{"id":"$received"}}]})"));
    QCoro::waitFor(state->receiveSpecimen());
    const auto received = stub->requestsTo("POST", kReceive);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(Json::parse(received[0].body), Json::parse(R"({"type":"$received","specimenIds":["s1"]})"));
    // A receipt reports success through the notifier, whereas a successful send uses a popup.
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");
    EXPECT_EQ(toasts.entries[0].description, translate("Successfully_received"));
    // Both conditions are needed: loading may be false before the second fetch starts, and the
    // request is counted before its reply has been taken in.
    ASSERT_TRUE(test::waitFor([this] { return stub->requestsTo("GET", kDetail).size() == 2 && !state->isLoading(); }, 5000));
    stub->on("POST", kInput, StubReply::json("{}"));
    QCoro::waitFor(state->inputResult());
    // The typed "9" gives way to the fetched "4.0", and a2 and a3 leave the body, so a fetch
    // rebuilds the entries instead of merging into them.
    EXPECT_EQ(sentResults(), Json::parse(R"({"results":[{"id":"a1","result":"4.0"}],"specimenId":"s1"})"))
        << "the lines the server no longer returns and the typed value are gone";
}

TEST_F(LabResultEntryStateTest, RefusedRequestsShowTheMessageAndKeepWhatWasTyped) {
    fetch(kThreeLines);
    state->setResult(0, QStringLiteral("abc"));
    // The server's message is shown as it is; an empty one is replaced by "Failed".
    for (const auto& [reply, shown] : {std::pair{R"({"message":"Locked"})", "Locked"}, std::pair{R"({"message":""})", "Failed"}}) {
        // Cleared in each round so that the count of 2 means one popup from the send and one from
        // the receipt.
        popups.shown.clear();
        stub->on("POST", kInput, StubReply::json(reply, 500));
        stub->on("POST", kReceive, StubReply::json(reply, 500));
        QCoro::waitFor(state->inputResult());
        QCoro::waitFor(state->receiveSpecimen());
        ASSERT_EQ(popups.shown.size(), 2u);
        for (const auto& popup : popups.shown) {
            EXPECT_EQ(popup.kind, "error");
            EXPECT_EQ(popup.text, QString::fromLatin1(shown));
        }
        EXPECT_FALSE(state->isLoading());
        EXPECT_EQ(state->resultOf("a1"), "abc");
        EXPECT_EQ(state->lines()[0].result, "abc");
    }
    // Only the opening fetch: a refused request does not fetch again, which would overwrite the
    // typed text.
    EXPECT_EQ(stub->requestsTo("GET", kDetail).size(), 1u);
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(LabResultEntryStateTest, LinesOfOneIdShareAnEntryAndASlot) {
    fetch(R"({"data":[{"id":"a"},{"id":"b","result":"1"},{"id":"a","result":"2"},{"result":"3"}]})");
    // Four lines give three ids in first-seen order; the line without an id is kept under "".
    EXPECT_EQ(state->lineIds(), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(state->resultOf("a"), std::nullopt) << "the first line of the id gives the entry";
    // Index 2 is the second line of "a". Entries are kept by id, so typing there changes the value
    // that both lines share.
    state->setResult(2, QStringLiteral("x"));
    EXPECT_EQ(state->resultOf("a"), "x");
    // True looks forward and false backward through "a", "b", "". The order does not wrap at
    // either end, and an unknown id has no neighbour.
    EXPECT_EQ(state->neighbourOf("a", true), "b");
    EXPECT_EQ(state->neighbourOf("", false), "b");
    EXPECT_EQ(state->neighbourOf("a", false), std::nullopt);
    EXPECT_EQ(state->neighbourOf("", true), std::nullopt);
    EXPECT_EQ(state->neighbourOf("zz", true), std::nullopt);
    EXPECT_EQ(state->inputResultBody().results.size(), 3u);
}

TEST_F(LabResultEntryStateTest, SelectAllTicksOnlyTheAnalysedLines) {
    fetch(kThreeLines);
    EXPECT_FALSE(state->isAllTicked());
    state->toggleAll(true);
    EXPECT_FALSE(state->isSelected("a1"));
    EXPECT_TRUE(state->isSelected("a3"));
    // Select all skips a1 (received) and a2 (confirmed), yet isAllTicked() counts them too, so it
    // turns true only after both are ticked one by one.
    EXPECT_FALSE(state->isAllTicked());
    state->toggle("a1");
    state->toggle("a2");
    EXPECT_TRUE(state->isAllTicked());
    state->toggle("a2");
    EXPECT_FALSE(state->isSelected("a2"));
    state->toggleAll(false);
    EXPECT_FALSE(state->isSelected("a3"));
}

TEST_F(LabResultEntryStateTest, NoIdFetchesNothingAndAFailedFetchShowsNoLines) {
    state = std::make_unique<LabResultEntryState>(specimen(""));
    QCoro::waitFor(state->getDetails());
    // Without an id the state still reports loading after getDetails() returns, so waiting for
    // loading to end would time out here.
    EXPECT_TRUE(state->isLoading());
    EXPECT_EQ(stub->requestCount(), 0u);

    state = std::make_unique<LabResultEntryState>(specimen());
    fetch(kThreeLines);
    stub->on("GET", kDetail, StubReply::json(R"({"message":"down"})", 500));
    QCoro::waitFor(state->getDetails());
    EXPECT_FALSE(state->isLoading());
    // The three lines fetched before are dropped, not kept as stale data, and the failure raises
    // no popup.
    EXPECT_TRUE(state->lines().empty());
    EXPECT_TRUE(state->inputResultBody().results.empty());
    // An empty table does not count as fully ticked.
    EXPECT_FALSE(state->isAllTicked());
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(LabResultEntryStateTest, RepliesToAGoneTableChangeAndShowNothing) {
    fetch(kThreeLines);
    StubReply slow = StubReply::json(R"({"message":"ok"})");
    // The delay leaves time to destroy the state while both replies are still pending.
    slow.delay = std::chrono::milliseconds(200);
    stub->on("POST", kInput, slow);
    stub->on("POST", kReceive, slow);
    (void)state->inputResult();
    // Waits until the stub has the request; otherwise the state could be gone before anything was
    // sent and the test would prove nothing.
    ASSERT_TRUE(test::waitFor([this] { return stub->requestsTo("POST", kInput).size() == 1; }, 5000));
    (void)state->receiveSpecimen();
    ASSERT_TRUE(test::waitFor([this] { return stub->requestsTo("POST", kReceive).size() == 1; }, 5000));
    state.reset();
    // The late replies must have come in before the checks, or the empty recorders would say
    // nothing about how they are handled.
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(popups.shown.empty());
    EXPECT_TRUE(toasts.entries.empty());
    EXPECT_EQ(stub->requestsTo("GET", kDetail).size(), 1u);
}

TEST(LabResultValueTest, ReadsDatesInTheirZoneAndWritesTwelveKeys) {
    const auto value = LabResultValue::fromJson(Json::parse(R"({"id":"v1","dateCreated":"2026-03-04T10:30:00Z","dateChanged":"",
        "dateVoided":"soon","voided":true,"analyzeId":"a1","value":"Positive","creatorUser":{"id":"u1"}})"));
    ASSERT_TRUE(value.dateCreated);
    EXPECT_FALSE(value.dateChanged);
    // An empty date and an unreadable one such as "soon" both read as no date, without an error.
    EXPECT_FALSE(value.dateVoided);
    const Json written = value.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, v] : written.items()) keys.push_back(key);
    // The order of the keys is checked as well as their names. The creator is read from a nested
    // object but written under the flat key creatorUserId.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid",
                                              "dateVoided", "invalidatorUserId", "voidReason", "voided", "analyzeId", "value"}));
    EXPECT_EQ(written["dateCreated"], "2026-03-04T10:30:00.000Z") << "no conversion to local time";
    EXPECT_TRUE(written["dateChanged"].is_null());
    EXPECT_EQ(written["voided"], true);
    // Unlike a bad date, a number where text is expected makes the whole read fail.
    EXPECT_THROW(LabResultValue::fromJson(Json::parse(R"({"value":3})")), RecordReadError);
}

} // namespace lab_result_entry_test
