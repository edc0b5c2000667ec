// The print panel's ticks without widgets: entry order, the select-all toggle, the box's count
// rule and the ids that go to the printer.
#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "core/lab/lab_print_ticks.h"

using namespace his;

namespace lab_print_ticks_test {

// Reads each element through SpecimenDetail::fromJson, so the tests use lines built as from a
// reply. An empty array gives no lines.
std::vector<SpecimenDetail> lines(const char* json) {
    std::vector<SpecimenDetail> out;
    for (const Json& line : parseJsonOrThrow(json)) out.push_back(SpecimenDetail::fromJson(line));
    return out;
}

// Two lines are confirmed, a1 and a3; a2 has another status and a4 has none at all. Full ticking
// therefore means a count of 2.
constexpr const char* kLines = R"([
  {"id":"a1","status":{"id":"$confirmed"}},
  {"id":"a2","status":{"id":"$analyzed"}},
  {"id":"a3","status":{"id":"$confirmed"}},
  {"id":"a4"}])";

// A line without a status counts as not confirmed and must not fail the check.
TEST(LabPrintTicks, OnlyConfirmedLinesTakeATick) {
    const auto shown = lines(kLines);
    const bool expected[] = {true, false, true, false};
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(LabPrintTicks::isConfirmed(shown[i]), expected[i]) << i;
}

TEST(LabPrintTicks, IdsGoInTheOrderTheirEntriesWereMadeAndOnlyWhileTrue) {
    LabPrintTicks ticks;
    ticks.set("a3", true);
    ticks.set("a1", true);
    EXPECT_EQ(ticks.idsToPrint(), (std::vector<std::string>{"a3", "a1"}));
    ticks.set("a3", false);
    EXPECT_EQ(ticks.idsToPrint(), (std::vector<std::string>{"a1"}));
    EXPECT_FALSE(ticks.isTicked("a3"));
    ticks.set("a3", true);  // the entry keeps its place
    EXPECT_EQ(ticks.idsToPrint(), (std::vector<std::string>{"a3", "a1"}));
    EXPECT_EQ(ticks.tickedCount(), 2);
}

TEST(LabPrintTicks, ToggleTicksEveryConfirmedLineThenRemovesTheirEntries) {
    const auto shown = lines(kLines);
    LabPrintTicks ticks;
    // Gives a3 an entry before the toggle. The toggle adds a1 behind it and does not remake a3,
    // hence the order a3, a1.
    ticks.set("a3", true);
    ticks.toggle(shown);
    EXPECT_TRUE(ticks.allTicked());
    EXPECT_EQ(ticks.idsToPrint(), (std::vector<std::string>{"a3", "a1"}));
    EXPECT_TRUE(ticks.allShownTicked(shown));
    ticks.set("a1", false);  // a single change between two toggles
    EXPECT_FALSE(ticks.allShownTicked(shown));
    // The direction follows the flag of the last toggle, not what is ticked now. The flag is still
    // set although a1 was unticked by hand, so this call removes entries instead of ticking a1
    // again.
    ticks.toggle(shown);
    EXPECT_FALSE(ticks.allTicked());
    EXPECT_TRUE(ticks.idsToPrint().empty());
    ticks.toggle(shown);
    EXPECT_EQ(ticks.idsToPrint(), (std::vector<std::string>{"a1", "a3"})) << "removed entries are made again";
}

TEST(LabPrintTicks, TheBoxCountsTickedAgainstConfirmedLines) {
    const struct {
        const char* lines;
        // Applied in order, so setting a1 to true and then false leaves an entry that exists but
        // does not count as ticked.
        std::vector<std::pair<std::string, bool>> set;
        bool ticked;
    } cases[] = {
        {R"([{"id":"b1","status":{"id":"$analyzed"}}])", {}, true},  // no confirmed lines
        {R"([])", {}, true},
        {kLines, {}, false},
        {kLines, {{"a1", true}, {"a1", false}}, false},
        {kLines, {{"a1", true}}, false},
        {kLines, {{"a1", true}, {"a3", true}}, true},
    };
    for (const auto& c : cases) {
        LabPrintTicks ticks;
        for (const auto& [id, value] : c.set) ticks.set(id, value);
        // Ticked and confirmed lines are compared as counts. With no confirmed line, 0 equals 0
        // and the box shows ticked; with a1 alone it is 1 against 2 and does not.
        EXPECT_EQ(ticks.allShownTicked(lines(c.lines)), c.ticked) << c.lines;
    }
}

TEST(LabPrintTicks, ClearDropsEveryEntryAndTheFlag) {
    const auto shown = lines(kLines);
    LabPrintTicks ticks;
    ticks.toggle(shown);
    ticks.clear();
    EXPECT_FALSE(ticks.allTicked());
    EXPECT_EQ(ticks.tickedCount(), 0);
    // Had clear() kept the flag, this toggle would remove entries and leave a count of 0.
    ticks.toggle(shown);
    EXPECT_EQ(ticks.tickedCount(), 2) << "the first toggle after a clear ticks";
}

} // namespace lab_print_ticks_test
