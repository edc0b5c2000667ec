// The susceptibility table's state on the stub: the record, the start-up loads and their loading
// count, the entries per line, the panel choice and removal and the sending of the results; and
// the result entry's header columns.
#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include "core/base/schema.h"
#include "core/lab/examination_detail.h"
#include "core/lab/lab_bacteria_entry_state.h"
#include "core/lab/lab_records.h"
#include "support/delayed_replies.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace lab_bacteria_entry_test {

// Drives one LabBacteriaEntryState for specimen s1 against a stub server and checks the requests
// it sends, the popups it shows and the notices it emits. Replies have to be registered on the
// stub before start(), which sends the class search and the line fetch; the lines can be read once
// isLoading() has dropped. The later actions are coroutines run to their end with QCoro::waitFor,
// after which the recorded request bodies are compared. The record test and the header column test
// need no server: they map JSON straight into records and columns.
constexpr const char* kDetail = "/laboratory/specimen/ast-detail/s1";
constexpr const char* kClasses = "/laboratory/bacteria_class/search";
constexpr const char* kSetPanel = "/laboratory/specimen/set-ast-bacteria";
constexpr const char* kEmptyPanel = "/laboratory/specimen/empty-ast-bacteria";
constexpr const char* kInput = "/laboratory/specimen/input-ast-result";
// Two isolates with the same antibiotic, and a line without an id.
constexpr const char* kLines = R"({"data":[
    {"id":"l1","antibioticName":"Ampicillin","reference":"13-17","resultSIR":"S","resultAmount":"15"},
    {"id":"l2","antibioticName":"Ampicillin","reference":"13-17"},
    {"antibioticName":"Oxacillin","resultSIR":"R"}]})";
// The second class has no name, so the panel choices can be checked for an entry that has only an
// id.
constexpr const char* kClassPage = R"({"data":[{"id":"c1","name":"Gram negative"},{"id":"c2"}]})";

// Gives each test a fresh state for s1 plus records of its popups and notices. The state is held
// by pointer so that a test can destroy it while replies are still on their way.
class LabBacteriaEntryStateTest : public test::ServerFixture {
protected:
    test::RecordingPopupPort popups;
    std::unique_ptr<LabBacteriaEntryState> state = std::make_unique<LabBacteriaEntryState>("s1");
    // Holds the changeNotice values in order of emission, so comparing with {true} checks both
    // that there was one notice and what it carried.
    std::vector<bool> notices;

    void SetUp() override {
        ServerFixture::SetUp();
        // The connection has no context object and therefore lasts until the state is destroyed.
        // Capturing this is sound because the fixture owns the state.
        QObject::connect(state.get(), &LabBacteriaEntryState::changeNotice, [this](bool c) { notices.push_back(c); });
    }
    // Registers both replies, starts the state and returns once loading is over. A failed ASSERT
    // in here leaves only this helper, so the calling test still runs on.
    void startWith(const std::string& lines, const std::string& classes = kClassPage) {
        stub->on("GET", kDetail, StubReply::json(lines));
        stub->on("POST", kClasses, StubReply::json(classes));
        state->start();
        ASSERT_TRUE(test::waitFor([&] { return !state->isLoading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
    }
    // Takes the newest POST to the path. With no such request it returns a null Json, so a
    // comparison with an expected object fails as an ordinary mismatch instead of reading an empty
    // list.
    Json lastBody(const char* path) const {
        const auto sent = stub->requestsTo("POST", path);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
    // Needs loaded lines, since lines() is dereferenced without a check; after a failed fetch it
    // has no value.
    const LabBacteria& line(std::size_t i) const { return state->lines()->at(i); }
};

// Fourteen keys go in and ten come out: dateCreated, voided, uuid and creatorUser are read into
// the record but are not written back, while id is.
TEST(LabBacteriaRecordTest, ReadsTheBaseThenItsOwnKeysAndWritesOnlyTheTen) {
    const Json map = Json::parse(R"({"id":"l1","dateCreated":"2026-03-04T08:00:00","voided":true,"uuid":"u",
        "creatorUser":{"fullName":"Bold"},"parentId":"p1","code":"AMP","antibioticName":"Ampicillin",
        "reference":"13-17","resultAmount":"15","resultSIR":"S","status":"new","low":"13","high":"17"})");
    const LabBacteria line = LabBacteria::fromJson(map);
    EXPECT_TRUE(line.voided);
    EXPECT_EQ(line.uuid, "u");
    ASSERT_TRUE(line.dateCreated);
    const Json written = line.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    // The vectors are compared in order, so a key written in another position fails just as a
    // missing or extra one does.
    EXPECT_EQ(keys, (std::vector<std::string>{"parentId", "id", "code", "antibioticName", "reference", "resultAmount",
                                              "resultSIR", "status", "low", "high"}));
    EXPECT_EQ(written["id"], "l1");
    EXPECT_EQ(written["resultSIR"], "S");
    // An empty object is accepted and its absent name reads back as null, whereas a number where
    // text is expected raises RecordReadError.
    EXPECT_TRUE(LabBacteria::fromJson(Json::object()).toJson()["antibioticName"].is_null());
    EXPECT_THROW((void)LabBacteria::fromJson(Json::parse(R"({"resultSIR":5})")), RecordReadError);
}

// The line reply is held back by 400 ms while the class reply comes at once. That opens a window
// in which the choices are filled but loading must still be on, which would fail if either reply
// alone ended it.
TEST_F(LabBacteriaEntryStateTest, StartsWithOneClassSearchAndOneLineFetchAndStaysLoadingUntilBothEnd) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("GET", kDetail, test::slowFirstReply(kLines, kLines, calls, std::chrono::milliseconds(400)));
    stub->on("POST", kClasses, StubReply::json(kClassPage));
    state->start();
    EXPECT_TRUE(state->isLoading());
    // The class list answers first; the lines are still on their way.
    ASSERT_TRUE(test::waitFor([&] { return state->panelChoices().size() == 2u; }, 5000));
    EXPECT_TRUE(state->isLoading());
    EXPECT_FALSE(state->lines());
    ASSERT_TRUE(test::waitFor([&] { return !state->isLoading(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestsTo("GET", kDetail).size(), 1u);
    // This has to be an ASSERT: without a recorded search, lastBody() gives null and the key
    // lookups below would have nothing to read.
    ASSERT_EQ(stub->requestsTo("POST", kClasses).size(), 1u);
    const Json search = lastBody(kClasses);
    EXPECT_EQ(search["range"], Json::parse(R"({"count":100,"page":0})"));
    // Three shapes count as an unfiltered search: no filter key, an empty filter, or a filter list
    // holding a single empty entry.
    EXPECT_TRUE(!search.contains("filter") || search["filter"].empty() ||
                (search["filter"].size() == 1 && search["filter"][0].empty()))
        << search.dump();
    EXPECT_EQ(state->panelChoices()[0], DropdownItem(QStringLiteral("Gram negative"), QStringLiteral("c1"), QString()));
    // A class without a name keeps its place in the list, with an empty label and its id as the
    // value.
    EXPECT_EQ(state->panelChoices()[1], DropdownItem(QString(), QStringLiteral("c2"), QString()));
    ASSERT_EQ(state->lines()->size(), 3u);
}

// Entries belong to a line and not to an antibiotic name, so l1 and l2, both Ampicillin, must not
// overwrite each other.
TEST_F(LabBacteriaEntryStateTest, EveryLineKeepsItsOwnEntriesAndIsSentAsTyped) {
    startWith(kLines);
    // The same antibiotic of two isolates: two entries.
    EXPECT_EQ(state->interpretationOf(line(0)), QStringLiteral("S"));
    EXPECT_EQ(state->interpretationOf(line(1)), QString());
    state->setInterpretation(line(1), QStringLiteral("R"));
    state->setAmount(line(1), QStringLiteral("9 mm"));
    // The loaded amount was 15. Clearing it has to send an empty text, not fall back to the loaded
    // value, and must leave the interpretation S alone.
    state->setAmount(line(0), QString());  // cleared
    EXPECT_EQ(state->interpretationOf(line(0)), QStringLiteral("S"));
    stub->on("POST", kInput, StubReply::json("{}"));
    QCoro::waitFor(state->inputResult());
    const Json sent = lastBody(kInput);
    // Line l1 keeps its loaded S and loses its amount, l2 carries the two typed values, and the
    // line without an id is still sent, with an empty id and its loaded R. Absent values go out as
    // empty texts, not as null.
    EXPECT_EQ(sent, Json::parse(R"({"results":[
        {"id":"l1","resultAmount":"","resultSIR":"S"},
        {"id":"l2","resultAmount":"9 mm","resultSIR":"R"},
        {"id":"","resultAmount":"","resultSIR":"R"}],"specimenId":"s1"})"))
        << sent.dump();
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "success");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Success"));
    EXPECT_EQ(notices, std::vector<bool>{true});
    // The count is still the one fetch from start(), so sending results does not reload the lines.
    EXPECT_EQ(stub->requestsTo("GET", kDetail).size(), 1u);
}

TEST_F(LabBacteriaEntryStateTest, AChosenPanelIsSetWithItsClassAndNoneIsRefusedWithoutARequest) {
    startWith(kLines);
    // Nothing has been chosen yet, so the call ends at the warning, before a request or a notice.
    QCoro::waitFor(state->setAstBacteria());
    EXPECT_TRUE(stub->requestsTo("POST", kSetPanel).empty());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "warning");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Please_choose_panel"));
    EXPECT_TRUE(notices.empty());

    // The reply holds one line, x9, unlike the three loaded ones, so the size check below would
    // show it if the state took the reply over.
    stub->on("POST", kSetPanel, StubReply::json(R"({"data":[{"id":"x9"}]})"));
    state->choosePanel(QStringLiteral("c1"));
    QCoro::waitFor(state->setAstBacteria());
    EXPECT_EQ(lastBody(kSetPanel), Json::parse(R"({"bacteriaId":"c1","specimenId":"s1"})"));
    ASSERT_EQ(popups.shown.size(), 2u);
    EXPECT_EQ(popups.shown[1].kind, "success");
    EXPECT_EQ(popups.shown[1].text, QStringLiteral("Success"));
    EXPECT_EQ(notices, std::vector<bool>{true});
    // The reply's lines are not shown, nor are the lines fetched again.
    EXPECT_EQ(state->lines()->size(), 3u);
    EXPECT_EQ(stub->requestsTo("GET", kDetail).size(), 1u);
    EXPECT_FALSE(state->isLoading());
}

// The bacteriaId sent here is the id of the first loaded line, l1, not a chosen class. The rebuild
// shows only in reloadCounter(), which goes from 0 to 1 while the lines and the fetch count stay
// as they were.
TEST_F(LabBacteriaEntryStateTest, RemovingThePanelSendsTheFirstLineAndRebuildsOverTheSameLines) {
    startWith(kLines);
    stub->on("POST", kEmptyPanel, StubReply::json("{}"));
    QCoro::waitFor(state->emptyBacteria());
    EXPECT_EQ(lastBody(kEmptyPanel), Json::parse(R"({"bacteriaId":"l1","specimenId":"s1"})"));
    EXPECT_EQ(state->reloadCounter(), 1);
    EXPECT_EQ(state->lines()->size(), 3u);
    EXPECT_EQ(stub->requestsTo("GET", kDetail).size(), 1u);
    EXPECT_EQ(notices, std::vector<bool>{true});
}

// A failed fetch still ends loading but leaves lines() without a value. With no first line to
// name, emptyBacteria() sends nothing and the counter stays 0, while inputResult() still posts,
// with an empty results list.
TEST_F(LabBacteriaEntryStateTest, AFailedLineFetchLeavesNoLinesAndRemovingSendsNothing) {
    stub->on("GET", kDetail, StubReply::json(R"({"message":"Down"})", 500));
    stub->on("POST", kClasses, StubReply::json(kClassPage));
    state->start();
    ASSERT_TRUE(test::waitFor([&] { return !state->isLoading(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    EXPECT_FALSE(state->lines());
    QCoro::waitFor(state->emptyBacteria());
    EXPECT_TRUE(stub->requestsTo("POST", kEmptyPanel).empty());
    EXPECT_EQ(state->reloadCounter(), 0);
    QCoro::waitFor(state->inputResult());
    EXPECT_EQ(lastBody(kInput), Json::parse(R"({"results":[],"specimenId":"s1"})"));
}

// Each pass runs three actions against the same refusal and expects one error popup from each,
// hence three per case. The popups are cleared between passes, but the notices are not, so the
// final check covers both cases.
TEST_F(LabBacteriaEntryStateTest, RefusedRequestsShowWhatTheServerSaidAndChangeNothing) {
    struct Case {
        const char* reply;
        int status;
        QString shown;
    };
    // A refusal without a message of its own shows the holder's text, not its status text.
    const Case cases[] = {{R"({"message":"Panel is locked"})", 400, QStringLiteral("Panel is locked")},
                          {"{}", 500, QStringLiteral("Failed")}};
    startWith(kLines);
    // Without a chosen panel setAstBacteria() would stop at its own warning and never reach the
    // server's refusal.
    state->choosePanel(QStringLiteral("c1"));
    for (const Case& c : cases) {
        popups.shown.clear();
        stub->on("POST", kSetPanel, StubReply::json(c.reply, c.status));
        stub->on("POST", kEmptyPanel, StubReply::json(c.reply, c.status));
        stub->on("POST", kInput, StubReply::json(c.reply, c.status));
        QCoro::waitFor(state->setAstBacteria());
        QCoro::waitFor(state->emptyBacteria());
        QCoro::waitFor(state->inputResult());
        ASSERT_EQ(popups.shown.size(), 3u) << c.status;
        for (const auto& shown : popups.shown) {
            EXPECT_EQ(shown.kind, "error");
            EXPECT_EQ(shown.text, c.shown);
        }
    }
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(state->reloadCounter(), 0);
    EXPECT_FALSE(state->isLoading());
}

// The state is destroyed right after start(), with the slowed line reply still pending. Waiting
// for the replies afterwards gives a late one the chance to touch the dead state or raise a popup.
TEST_F(LabBacteriaEntryStateTest, AReplyAfterTheStateIsGoneChangesNothing) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("GET", kDetail, test::slowFirstReply(kLines, kLines, calls));
    stub->on("POST", kClasses, StubReply::json(kClassPage));
    state->start();
    state.reset();
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(popups.shown.empty());
}

// The header of the result entry.

Specimen withSteps(const char* json) { return Specimen::fromJson(Json::parse(json)); }

// Takes the column first, then the row.
QString valueOf(const ExaminationColumns& columns, std::size_t column, std::size_t row) {
    return columns.at(column).at(row).value;
}

TEST(ExaminationDetailTest, TakesTheFirstStepOfEachTypeAndLeavesMissingValuesEmpty) {
    const Specimen two = withSteps(R"({"id":"s1","barcode":"B1",
        "processes":[{"type":"$collected","dateCreated":"2026-03-04T08:15:00","practitioner":{"id":"p1","lastName":"Bat","firstName":"Anu"}},
                     {"type":"$collected","dateCreated":"2026-03-04T09:00:00","practitioner":{"id":"p2","lastName":"Dorj","firstName":"Saran"}}],
        "patient":{"id":"pt","lastName":"Mönkh","firstName":"Nomin","gender":"FEMALE","ageDuration":{"years":68}},
        "equipment":{"name":"Cobas"},"sample":{"nameMn":"Ийлдэс"}})");
    // Both steps are of type $collected; the one listed first, 08:15 by p1, must win over 09:00 by
    // p2. No other type is present, so ordered stays unset.
    const ExaminationSteps steps = ExaminationSteps::of(two);
    ASSERT_TRUE(steps.collected);
    EXPECT_FALSE(steps.ordered);
    const ExaminationColumns columns = examinationDetailColumns(two, steps);
    EXPECT_EQ(columns[0].size(), 5u);
    EXPECT_EQ(columns[1].size(), 4u);
    EXPECT_EQ(columns[2].size(), 5u);
    EXPECT_EQ(columns[0][0].label, QStringLiteral("Ordered date :"));
    // The step's 2026-03-04T08:15:00 is shown to the minute, with a space in place of the T.
    EXPECT_EQ(valueOf(columns, 2, 0), QStringLiteral("2026-03-04 08:15"));
    // The expected name comes from the record's own fullName(), so the order of its parts is not
    // fixed here. The next check rules out that both sides match by being empty.
    EXPECT_EQ(valueOf(columns, 1, 3), QString::fromStdString(steps.collected->practitioner->fullName()));
    EXPECT_NE(valueOf(columns, 1, 3), QString());
    EXPECT_EQ(valueOf(columns, 0, 3), QStringLiteral("68"));
    EXPECT_EQ(valueOf(columns, 0, 4), QStringLiteral("Female"));
    EXPECT_EQ(valueOf(columns, 1, 0), QStringLiteral("B1"));
    EXPECT_EQ(valueOf(columns, 1, 1), QStringLiteral("Cobas"));
    EXPECT_EQ(valueOf(columns, 1, 2), QStringLiteral("Ийлдэс"));

    // No steps and no patient: every step item, the name, the age and the gender are empty.
    const Specimen bare = withSteps(R"({"id":"s2"})");
    const ExaminationColumns empty = examinationDetailColumns(bare, ExaminationSteps::of(bare));
    for (const auto& column : empty)
        for (const SpecimenHeaderItem& item : column) EXPECT_EQ(item.value, QString()) << item.label.toStdString();
}

} // namespace lab_bacteria_entry_test
