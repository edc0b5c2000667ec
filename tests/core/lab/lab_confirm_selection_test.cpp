// The confirmation dialog's lines and ticks: groups by type in first-seen order, the set of
// ticked lines, their ids in ticking order and one specimen id per ticked line.
#include <gtest/gtest.h>

#include "core/lab/lab_confirm_selection.h"

using namespace his;

namespace lab_confirm_selection_test {

// Exercises the confirmation selection without a server: lines go in through setLines, are grouped
// by type, get ticked by line, by group or all at once, and come out as the two id lists of the
// request body. Ticks are matched by id and kept apart from the loaded lines, so replacing the
// lines does not clear them. This helper leaves an id, specimen or type unset when it is given
// null, while the status is set on each line.
SpecimenDetail line(const char* id, const char* specimenId, const char* type, const char* status = "$analyzed") {
    SpecimenDetail d;
    if (id) d.id = id;
    if (specimenId) d.specimenId = specimenId;
    if (type) d.type = type;
    d.status.emplace();
    d.status->id = status;
    return d;
}

using Ids = std::vector<std::string>;


TEST(LabConfirmSelection, GroupsByTypeInTheOrderTypesFirstOccur) {
    LabConfirmSelection selection;
    // The two lines of the first type are separated by another one, so c has to join the group
    // that a opened and not start a new one.
    selection.setLines({line("a", "s1", "ЦУС"), line("b", "s2", nullptr), line("c", "s1", "ЦУС"), line("d", "s3", "ШЭЭС")});
    const LabConfirmGroups& groups = selection.groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].first, "ЦУС");
    EXPECT_EQ(groups[1].first, "") << "a line without a type";
    EXPECT_EQ(groups[2].first, "ШЭЭС");
    ASSERT_EQ(groups[0].second.size(), 2u);
    EXPECT_EQ(groups[0].second[1].id, "c");
    selection.clearLines();
    EXPECT_TRUE(selection.groups().empty());
}

TEST(LabConfirmSelection, EachLineOnceAndOneSpecimenIdPerTickedLine) {
    LabConfirmSelection selection;
    selection.setLines({line("a", "s1", "A"), line("b", "s1", "A"), line("c", "s2", "B")});
    // This reference is used to the end of the test, which relies on ticking leaving the groups in
    // place.
    const auto& groups = selection.groups();
    selection.setLineTicked(groups[0].second[1], true);
    selection.setLineTicked(groups[0].second[1], true);
    EXPECT_FALSE(selection.isGroupTicked(0)) << "partly ticked";
    EXPECT_TRUE(selection.isAnyTicked());
    selection.setGroupTicked(0, true);
    // b was ticked by hand, the group then adds a, and this call adds c, which gives b, a, c.
    // Since a and b share a specimen, s1 is listed twice.
    selection.setAllTicked(true);
    EXPECT_TRUE(selection.isGroupTicked(0));
    EXPECT_EQ(selection.selectedAnalyzeIds(), (Ids{"b", "a", "c"})) << "ticking order, each once";
    EXPECT_EQ(selection.selectedSpecimenIds(), (Ids{"s1", "s1", "s2"}));
    EXPECT_EQ(selection.selectedLines().size(), 3u);

    // Only a's own s1 is taken out; the one that belongs to b stays.
    selection.setLineTicked(groups[0].second[0], false);
    EXPECT_EQ(selection.selectedAnalyzeIds(), (Ids{"b", "c"}));
    EXPECT_EQ(selection.selectedSpecimenIds(), (Ids{"s1", "s2"})) << "one occurrence goes";
    selection.setLineTicked(groups[0].second[0], false);
    EXPECT_EQ(selection.selectedSpecimenIds(), (Ids{"s1", "s2"})) << "an unticked line changes nothing";
    // c is ticked at this point, so flipping removes it together with s2 and leaves b alone for
    // the body.
    selection.flipLine(groups[1].second[0]);
    EXPECT_EQ(selection.selectedAnalyzeIds(), (Ids{"b"}));

    const Json body = selection.body("$confirmed").toJson();
    EXPECT_EQ(body, Json::parse(R"({"analyzeIds":["b"],"specimenIds":["s1"],"statusId":"$confirmed"})"));
    selection.setAllTicked(false);
    EXPECT_TRUE(selection.isEmpty());
    EXPECT_TRUE(selection.selectedSpecimenIds().empty());
}

TEST(LabConfirmSelection, MissingIdsCountAsEmptyTextAndTicksOutliveAReload) {
    LabConfirmSelection selection;
    selection.setLines({line(nullptr, nullptr, "A"), line("b", "s1", "A")});
    selection.setAllTicked(true);
    EXPECT_EQ(selection.selectedAnalyzeIds(), (Ids{"", "b"}));
    EXPECT_EQ(selection.selectedSpecimenIds(), (Ids{"", "s1"}));
    // The reloaded line b has another status and the line without an id is gone. b still counts as
    // ticked because the id decides, and the empty id of the vanished line still goes into the
    // body.
    selection.setLines({line("b", "s1", "A", "$confirmed")});
    EXPECT_TRUE(selection.isTicked(selection.groups()[0].second[0]));
    EXPECT_EQ(selection.body("$retested").analyzeIds, (Ids{"", "b"}));
}

TEST(LabConfirmSelection, AllConfirmedNeedsLinesAndEveryOneConfirmed) {
    LabConfirmSelection selection;
    EXPECT_FALSE(selection.allConfirmed()) << "no lines";
    selection.setLines({line("a", "s", "A", "$confirmed"), line("b", "s", "A", "$confirmed")});
    EXPECT_TRUE(selection.allConfirmed());
    // The second status differs only in letter case, and that is enough for the line not to count
    // as confirmed.
    selection.setLines({line("a", "s", "A", "$confirmed"), line("b", "s", "A", "$CONFIRMED")});
    EXPECT_FALSE(selection.allConfirmed()) << "the exact status id";
}

} // namespace lab_confirm_selection_test
