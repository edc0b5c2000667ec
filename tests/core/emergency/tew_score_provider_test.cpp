// The TEW score card's holder: the score table of the patient's age group, choices, the total
// and its colour, a hand-picked colour, the range toast, and the save against the loopback stub.
#include <memory>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/emergency/emergency_records.h"
#include "core/emergency/tew_score_provider.h"
#include "core/store/color_tables.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/stub_server.h"
#include "support/wait_for.h"

namespace tew_score_provider_test {

using his::EmergencyCase;
using his::Json;
using his::TewScoreProvider;
using his::test::StubReply;

// Checks the holder behind the TEW score card from reading the score table to posting the
// assessment. The table read is put off to the event loop, or done at once by calling
// getScoreData, and the rows depend on the patient's age group. Choosing cells changes the total
// and the colour, a hand-picked colour overrides the colour until the next choice, and a save
// needs both a readable table and at least one choice. Popups are collected in the fixture's port.
constexpr const char* kCreate = "/emergency/emergency-triage-queue/";

// An empty age leaves the patient's age unset, which is how the tests get a patient of unknown
// age.
EmergencyCase caseAged(std::optional<std::int64_t> age) {
    EmergencyCase c;
    c.id = "case-1";
    if (age) c.patient.edit().age = age;
    return c;
}

class TewScoreProviderTest : public his::test::ServerFixture {
protected:
    his::test::RecordingPopupPort popups;

    // A holder for an adult with the application's score table read.
    std::unique_ptr<TewScoreProvider> adult(std::optional<std::int64_t> nextTriage = {}) {
        // Age 40 falls in the "Older than 12 age" group. Reading the table directly means that a
        // test can choose cells without running the event loop first.
        auto holder = std::make_unique<TewScoreProvider>(caseAged(40), nextTriage);
        holder->getScoreData();
        return holder;
    }
};

TEST_F(TewScoreProviderTest, TheAgeGroupFollowsThePatientAndItsRowsAreRead) {
    struct Row {
        std::optional<std::int64_t> age;
        const char* group;
    };
    // The ages sit on the group borders: 3 is still in the first group, 12 still in the second and
    // 13 already in the third. An unknown age uses the youngest group.
    for (const Row row : {Row{3, "0-3 age"}, Row{12, "3-12 age"}, Row{13, "Older than 12 age"}, Row{std::nullopt, "0-3 age"}}) {
        TewScoreProvider holder(caseAged(row.age));
        EXPECT_EQ(holder.ageGroup(), row.group);
        EXPECT_TRUE(holder.rows().empty()) << "read once the event loop runs";
        ASSERT_TRUE(his::test::waitFor([&] { return !holder.rows().empty(); }));
        EXPECT_TRUE(holder.loadError().isEmpty());
        ASSERT_EQ(holder.rows().size(), 9u);
        EXPECT_EQ(holder.rows()[0].first, "Mobility");
        // The row name is written with the subscript two, U+2082; a plain "SpO2" would be another
        // key.
        EXPECT_EQ(holder.rows()[7].first, "SpO" + QString(QChar(0x2082)));
        // Seven cells match the column numbers 0 to 6 that changeSelection takes.
        for (const auto& [name, cells] : holder.rows()) EXPECT_EQ(cells.size(), 7) << name.toStdString();
    }
    TewScoreProvider holder(caseAged(40));
    EXPECT_EQ(holder.ageGroups().size(), 3u);
    EXPECT_EQ(holder.ageGroups()[2].value, "Older than 12 age");
    holder.getScoreData();
    holder.changeSelection("RR", 6, "more than 29");
    // Changing the age drops the rows of the old group at once, while the choice made for "RR" is
    // kept.
    holder.setAge(std::nullopt);
    EXPECT_TRUE(holder.rows().empty());
    EXPECT_EQ(holder.choices().size(), 1u) << "the choices stay";
}

TEST_F(TewScoreProviderTest, AMissingOrBrokenTableShowsItsErrorAndCannotBeSaved) {
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.json");
    const QString shortRow = dir.filePath("short.json");
    const QString noGroup = dir.filePath("no-group.json");
    {
        // The end of this block destroys the three QFile objects, which flushes and closes them
        // before a holder reads the files.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Cut off in the middle, so the JSON cannot be parsed.
        f.write("{\"scoreData\": [");
        QFile g(shortRow);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        // The right group, but with two cells in a row where seven are needed.
        g.write(R"({"scoreData":{"Older than 12 age":{"RR":["a","b"]}}})");
        QFile h(noGroup);
        ASSERT_TRUE(h.open(QIODevice::WriteOnly));
        // Valid JSON without the group of a 40-year-old patient.
        h.write(R"({"scoreData":{"0-3 age":{}}})");
    }
    for (const QString& file : {dir.filePath("missing.json"), broken, shortRow, noGroup}) {
        TewScoreProvider holder(caseAged(40));
        holder.getScoreData(file);
        EXPECT_FALSE(holder.loadError().isEmpty()) << file.toStdString();
        EXPECT_TRUE(holder.rows().empty());
        // With a choice made, only the unreadable table is left as the reason why saving is
        // refused.
        holder.changeSelection("RR", 6, "x");
        EXPECT_FALSE(holder.canSave());
    }
}

TEST_F(TewScoreProviderTest, ChoicesMoveTheTotalAndTheColour) {
    auto holder = adult();
    EXPECT_EQ(holder->totalScore(), 0);
    // No colour while nothing is chosen, although a total of 0 by itself would belong to level 5.
    EXPECT_EQ(holder->triageColor(), std::nullopt);
    EXPECT_FALSE(holder->canSave()) << "no row chosen";
    holder->changeSelection("RR", 6, "more than 29");
    holder->changeSelection("HR", 5, "111 - 129");
    // Column 6 gives 3 points and column 5 gives 2, and a total of 5 lies in level 4.
    EXPECT_EQ(holder->totalScore(), 5);
    EXPECT_EQ(holder->triageColor(), his::triagePointColor().find(4));
    EXPECT_TRUE(holder->canSave());
    // Another cell of a row replaces its choice.
    holder->changeSelection("HR", 3, "51 - 100");
    // Column 3 is worth 0 points, so the total falls from 5 to the 3 points of "RR", which is
    // level 5.
    EXPECT_EQ(holder->choices().at("HR"), (his::ScoreKey{3, "51 - 100", 0}));
    EXPECT_EQ(holder->totalScore(), 3);
    EXPECT_EQ(holder->triageColor(), his::triagePointColor().find(5));

    // A hand-picked colour keeps the total and is saved as its level, until the next choice.
    holder->onChoseColor(*his::triagePointColor().find(2));
    EXPECT_EQ(holder->totalScore(), 3);
    EXPECT_EQ(holder->pickedLevel(), 2);
    EXPECT_EQ(holder->triageColor(), his::triagePointColor().find(2));
    // Column 0 adds 3 points: RR 3 + HR 0 + SBP 3 = 6, level 4 again. The choice also drops the
    // picked level.
    holder->changeSelection("SBP", 0, "less than 71");
    EXPECT_EQ(holder->totalScore(), 6);
    EXPECT_EQ(holder->pickedLevel(), std::nullopt);
    EXPECT_EQ(holder->triageColor(), his::triagePointColor().find(4));
}

TEST_F(TewScoreProviderTest, AnOutOfRangeNumberShowsTheToast) {
    auto holder = adult();
    const QString ring = QString(QChar(0x02DA));
    // The cell text must match a known range exactly, ring signs included; 39 lies above its upper
    // bound of 38.4.
    EXPECT_FALSE(holder->validateInput("39", "35" + ring + " - 38.4" + ring));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Value must be between 35.0 and 38.4");
    EXPECT_FALSE(holder->validateInput("abc", "less than 41"));
    // "Alert" has no number range, so free text is accepted there, while the same text is refused
    // under "less than 41".
    EXPECT_TRUE(holder->validateInput("abc", "Alert"));
    EXPECT_EQ(popups.shown.size(), 1u) << "a text that is not a number gets no toast";
}

TEST_F(TewScoreProviderTest, TheSaveSendsTheChoicesAndReturnsTheRecord) {
    stub->on("POST", kCreate, StubReply::json(R"({"id":"t1","voided":false,"totalScore":4})"));
    const his::ScopedClock clock(his::DateTime::local(2024, 3, 5, 2, 14));
    // The value is in seconds: -60 means that the next triage was due a minute ago, which gives
    // overDued true and overdueMin 1 below.
    auto holder = adult(-60);
    holder->changeSelection("Mobility", 5, "Stretcher/immobile");
    holder->changeSelection("RR", 1, "less than 9");
    // Picked after the choices, because a later choice would drop the pick. The total of 2 + 2 = 4
    // would give level 4, so the 1 in the body can only come from this pick.
    holder->onChoseColor(*his::triagePointColor().find(1));
    const auto saved = QCoro::waitFor(holder->updatePatient());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id, "t1");
    const auto sent = stub->requests();
    // Counts requests to any path, so it also shows that reading the score table sends none.
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    EXPECT_EQ(body["emergencyCaseId"], "case-1");
    EXPECT_EQ(body["mobility"], "Stretcher/immobile");
    EXPECT_EQ(body["mobilityScore"], 2);
    EXPECT_EQ(body["respiratoryRate"], "less than 9");
    EXPECT_EQ(body["respiratoryRateScore"], 2);
    EXPECT_EQ(body["totalScore"], 4) << "the sum of the choices";
    EXPECT_EQ(body["triageLevel"], 1) << "the hand-picked colour";
    EXPECT_EQ(body["overDued"], true);
    EXPECT_EQ(body["overdueMin"], 1);
    EXPECT_FALSE(body.contains("hearthRate")) << "null parameters are dropped";
    EXPECT_FALSE(holder->saving());
}

TEST_F(TewScoreProviderTest, AFailedSaveShowsTheServersMessageAndKeepsTheChoices) {
    stub->on("POST", kCreate, StubReply::json(R"({"message":"Case is closed"})", 400));
    auto holder = adult();
    holder->changeSelection("RR", 6, "more than 29");
    EXPECT_FALSE(QCoro::waitFor(holder->updatePatient()));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, "Case is closed");
    EXPECT_EQ(holder->choices().size(), 1u);
    // The kept choices make a second try possible without filling in the card again.
    EXPECT_TRUE(holder->canSave());

    // Without a row chosen nothing is sent.
    TewScoreProvider empty(caseAged(40));
    // The table is read here, so the missing choice is the only thing that stops the save.
    empty.getScoreData();
    EXPECT_FALSE(QCoro::waitFor(empty.updatePatient()));
    // Still the single request of the failed save above.
    EXPECT_EQ(stub->requests().size(), 1u);
}

} // namespace tew_score_provider_test
