// The TEW score card's rules: column points, total to level and colour, the value ranges with
// their toast, the age groups and the assessment body.
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include <gtest/gtest.h>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/emergency/emergency_records.h"
#include "core/emergency/tew_score.h"
#include "core/store/color_tables.h"
#include "support/language_pref.h"

namespace tew_score_test {

namespace tew = his::tew_score;
using his::DateTime;
using his::Json;
using his::ScoreKey;

// Checks the scoring rules as plain functions, without a server or a holder. A column gives
// points, the sum of points gives a level and the level gives a colour; separately, a typed value
// is checked against the range belonging to its cell text. The last test builds the request body
// from a case and an assessment and reads it back as JSON. Cell texts and row names act as lookup
// keys, so their special characters must match exactly.
const QString kRing = QString(QChar(0x02DA));
const QString kTemperature = QStringLiteral("35") + kRing + QStringLiteral(" - 38.4") + kRing;

TEST(TewScore, PointsPerColumn) {
    // The points mirror around column 3: the middle is worth 0 and both outer columns are worth 3.
    const std::vector<int> expected = {3, 2, 1, 0, 1, 2, 3};
    for (int column = 0; column < 7; ++column) EXPECT_EQ(tew::pointsOf(column), expected[std::size_t(column)]) << column;
    // Columns outside 0 to 6 give 0 points instead of failing.
    EXPECT_EQ(tew::pointsOf(-1), 0);
    EXPECT_EQ(tew::pointsOf(7), 0);
    // Eight headers for seven columns: the blank first one stands above the row names.
    EXPECT_EQ(tew::headers(), QStringList({"", "3", "2", "1", "0", "1", "2", "3"}));
}

TEST(TewScore, TotalToLevelAndColour) {
    struct Row {
        int total, level;
    };
    // The totals lie on the edges of the bands: 0 to 3 is level 5, 4 to 6 level 4, 7 to 9 level 3,
    // 10 to 12 level 2, and from 13 on level 1. The last total, 27, is the maximum of nine rows
    // with 3 points each.
    for (const Row row : {Row{0, 5}, Row{3, 5}, Row{4, 4}, Row{6, 4}, Row{7, 3}, Row{9, 3}, Row{10, 2}, Row{12, 2},
                          Row{13, 1}, Row{16, 1}, Row{20, 1}, Row{27, 1}}) {
        EXPECT_EQ(tew::levelOf(row.total), row.level) << row.total;
        EXPECT_EQ(tew::colorOf(row.level), his::triagePointColor().find(row.level)) << row.total;
    }
    EXPECT_EQ(tew::colorOf(1), 0xFFDA3831u);
    EXPECT_EQ(tew::colorOf(5), 0xFF4262D5u);
    EXPECT_EQ(tew::colorOf(7), std::nullopt);
    EXPECT_EQ(tew::levelOfColor(0xFFE36B02u), 2);
    // Level 6 has a colour of its own, although none of the totals above leads to it.
    EXPECT_EQ(tew::levelOfColor(0xEA191F33u), 6);
    EXPECT_EQ(tew::levelOfColor(0xFF000000u), std::nullopt);
}

TEST(TewScore, RangesAndTheirToast) {
    // Fixes the size of the range table, so adding or removing a range has to be matched here.
    EXPECT_EQ(tew::rangeCount(), 49u);
    struct Row {
        QString typed, cell;
        bool ok;
        QString toast;
    };
    // Both bounds belong to the range, as 35 and 38.4 pass. An open cell such as "50 or more"
    // still has a far bound, 300, which its toast names. Text that is not a number, "24%"
    // included, is refused without a toast, while empty input is accepted in a range cell.
    const std::vector<Row> rows = {
        {"38.4", kTemperature, true, ""},
        {"35", kTemperature, true, ""},
        {"39", kTemperature, false, "Value must be between 35.0 and 38.4"},
        {"55", "50 or more", true, ""},
        {"10", "50 or more", false, "Value must be between 50.0 and 300.0"},
        {"165", "160 or more", true, ""},
        {"210", "more than 199", true, ""},
        {"24%", "24%" + QString(QChar(0x2013)) + "40%", false, ""},
        {"30", "24%" + QString(QChar(0x2013)) + "40%", true, ""},
        {"abc", "less than 41", false, ""},
        {"abc", "Alert", true, ""},
        {"", "less than 41", true, ""},
        {"-1", "less than 9", false, "Value must be between 0.0 and 9.0"},
    };
    for (const Row& row : rows) {
        const auto outcome = tew::validateInput(row.typed, row.cell);
        EXPECT_EQ(outcome.ok, row.ok) << row.typed.toStdString() << " in " << row.cell.toStdString();
        EXPECT_EQ(outcome.toast, row.toast) << row.typed.toStdString() << " in " << row.cell.toStdString();
    }
    // The degree sign must be the ring above: a plain degree sign is another text.
    EXPECT_FALSE(tew::rangeOf(QStringLiteral("35\u00B0 - 38.4\u00B0")));
    // True only for text that is neither empty nor a number, in a cell that has a range; the other
    // three calls each break one of these conditions.
    EXPECT_TRUE(tew::needsNumber("abc", "less than 41"));
    EXPECT_FALSE(tew::needsNumber("abc", "Alert"));
    EXPECT_FALSE(tew::needsNumber("", "less than 41"));
    EXPECT_FALSE(tew::needsNumber("12", "less than 41"));
}

TEST(TewScore, BoundsPrintShortestWithAPointZeroWhenIntegral) {
    EXPECT_EQ(tew::boundText(35), "35.0");
    EXPECT_EQ(tew::boundText(38.4), "38.4");
    EXPECT_EQ(tew::boundText(0), "0.0");
    EXPECT_EQ(tew::boundText(300), "300.0");
}

// A saved cell text is shown in the interface language; a typed number is shown as typed.
TEST(TewScore, SavedChoicesAreShownInTheInterfaceLanguage) {
    // The translation is looked up by the whole cell text and applies while this object lives.
    const his::test::ScopedLanguage mongolian("mn", {{"mn", {{"more than 29", "29-аас их"}}}});
    EXPECT_EQ(tew::shownChoice("more than 29"), QStringLiteral("29-аас их"));
    EXPECT_EQ(tew::shownChoice("24"), "24");
    EXPECT_EQ(tew::shownChoice(""), "");
}

TEST(TewScore, AgeGroups) {
    // The upper ages 3 and 12 belong to the lower group, and a missing age counts as the youngest
    // group.
    EXPECT_EQ(tew::ageGroupOf(3), "0-3 age");
    EXPECT_EQ(tew::ageGroupOf(0), "0-3 age");
    EXPECT_EQ(tew::ageGroupOf(4), "3-12 age");
    EXPECT_EQ(tew::ageGroupOf(12), "3-12 age");
    EXPECT_EQ(tew::ageGroupOf(13), "Older than 12 age");
    EXPECT_EQ(tew::ageGroupOf(std::nullopt), "0-3 age");
}

TEST(TewScore, TheBodyCarriesTheNineRowsTheSumAndThePickedLevel) {
    his::EmergencyCase emergencyCase;
    emergencyCase.id = "case-1";
    emergencyCase.arrivalTime = DateTime::local(2024, 3, 5, 1, 50);
    tew::Assessment a;
    // A ScoreKey holds column, value text and points. "Other" is none of the card's nine rows, so
    // nothing in the body is expected for it.
    a.choices = {{"Mobility", ScoreKey{5, "Stretcher/immobile", 2}},
                 {"RR", ScoreKey{6, "35", 3}},
                 {"SpO" + QString(QChar(0x2082)), ScoreKey{2, "92", 1}},
                 {"Other", ScoreKey{0, "x", 3}}};
    // The four choices' points add up to this, 2 + 3 + 1 + 3, with the "Other" row included.
    a.totalScore = 9;
    // Differs from level 3, which a total of 9 would give, so the body shows which of the two is
    // sent.
    a.pickedLevel = 2;
    a.triageTime = DateTime::local(2024, 3, 5, 2, 14);
    // 150 seconds late is two and a half minutes; overdueMin counts whole minutes and becomes 2.
    a.nextTriageSeconds = -150;
    const Json body = tew::buildBody(emergencyCase, a).toJson();
    EXPECT_EQ(body["emergencyCaseId"], "case-1");
    EXPECT_EQ(body["mobility"], "Stretcher/immobile") << "the value text, not the points";
    EXPECT_EQ(body["mobilityScore"], 2);
    EXPECT_EQ(body["respiratoryRate"], "35");
    EXPECT_EQ(body["respiratoryRateScore"], 3);
    EXPECT_EQ(body["spo2"], "92");
    // A row without a choice is present here as null; such nulls are dropped only when the body is
    // sent.
    EXPECT_TRUE(body["hearthRate"].is_null());
    EXPECT_TRUE(body["hearthRateScore"].is_null());
    EXPECT_EQ(body["totalScore"], 9);
    EXPECT_EQ(body["triageLevel"], 2);
    EXPECT_EQ(body["overDued"], true);
    EXPECT_EQ(body["overdueMin"], 2);
    EXPECT_EQ(body["arrivalTime"], "2024-03-05T01:50:00.000");

    // Not yet due, or no countdown known: not overdue, and no level without a hand pick.
    a.pickedLevel.reset();
    // The first value is two minutes ahead, the second is an unknown countdown; both must count as
    // not overdue.
    for (const std::optional<std::int64_t> next : {std::optional<std::int64_t>(120), std::optional<std::int64_t>()}) {
        a.nextTriageSeconds = next;
        const Json notDue = tew::buildBody(emergencyCase, a).toJson();
        EXPECT_EQ(notDue["overDued"], false);
        EXPECT_TRUE(notDue["overdueMin"].is_null());
        // Without a pick the level stays null, even though one could be worked out from the total
        // of 9.
        EXPECT_TRUE(notDue["triageLevel"].is_null());
    }
}

} // namespace tew_score_test
