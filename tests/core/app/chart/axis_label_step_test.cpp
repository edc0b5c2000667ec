/*
 * Checks which axis labels shownAxisLabels keeps, given each label's centre and extent and the
 * axis length. even() builds regular rows of labels, upTo() lists the indices expected to survive,
 * and one table of named cases runs through a single loop with a gap of 8. A case passes when the
 * two index lists match exactly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/app/chart/axis_label_step.h"

namespace his {
namespace axis_label_step_test {

namespace {
// `count` labels of one width, `spacing` pixels from centre to centre, the first `start` in.
std::vector<AxisLabelSpan> even(int count, double spacing, double width, double start = 50) {
    std::vector<AxisLabelSpan> out;
    for (int i = 0; i < count; ++i) out.push_back({.centre = start + spacing * i, .extent = width});
    return out;
}
std::vector<int> upTo(int count, int step, int first = 0) {
    std::vector<int> out;
    for (int i = first; i < count; i += step) out.push_back(i);
    return out;
}
} // namespace

TEST(AxisLabelStep, ShowsEveryLabelThatHasRoomAndThinsTheRest) {
    struct Case {
        const char* name;
        std::vector<AxisLabelSpan> labels;
        double length;
        std::vector<int> shown;
    };
    const std::vector<Case> cases{
        {"no labels", {}, 500, {}},
        {"roomy", even(10, 60, 40), 700, upTo(10, 1)},
        {"exactly the gap apart", even(10, 48, 40), 700, upTo(10, 1)},
        {"a pixel short", even(10, 47, 40), 700, upTo(10, 2)},
        {"three slots a label", even(30, 20, 50), 700, upTo(30, 3)},
        {"no two fit beside each other", even(5, 10, 100), 700, {0}},
        {"one wide label among narrow ones", {{50, 10}, {80, 10}, {110, 60}, {140, 10}, {170, 10}}, 300, {0, 2, 4}},
        {"uneven ticks: the closest pair decides", {{50, 30}, {150, 30}, {170, 30}, {270, 30}}, 300, {0, 2}},
        // A label centred on the axis's start hangs half over it; the count starts after it.
        {"first label over the start", even(6, 100, 80, 0), 600, upTo(6, 1, 1)},
        {"a pixel of overhang is allowed", {{19, 40}, {80, 40}}, 99, {0, 1}},
        {"last label over the end", even(4, 100, 80, 50), 380, {0, 1, 2}},
        {"none within the axis", {{0, 300}}, 200, {}},
    };
    for (const Case& c : cases) {
        // With extents of 40 and a gap of 8, centres 48 apart leave just enough room, while 47
        // leaves 7 and forces a step of 2. Extents of 50 at a spacing of 20 need 58, so the step
        // becomes 3 (60 pixels).
        EXPECT_EQ(shownAxisLabels(c.labels, c.length, 8), c.shown) << c.name;
    }
}

} // namespace axis_label_step_test
} // namespace his
