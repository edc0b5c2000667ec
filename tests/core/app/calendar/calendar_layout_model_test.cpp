/*
 * Tests the arithmetic and the look-ups behind the calendar grid: which hour ranges are accepted,
 * how many rows and labels they give, and where an item lands in pixels. CalendarLayoutProvider
 * checks the input and holds the configuration and the items, CalendarGeometry turns a day, time
 * and duration into coordinates, and CalendarSlotProvider gives the same coordinates for a single
 * item. Most expected values are written out by hand, so a change of formula shows up as a changed
 * number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/calendar/calendar_layout_model.h"
#include "core/base/log.h"

namespace his::calendar_layout_model_test {

namespace {
// A rowCount of 0 leaves the number of rows to the hours.
CalendarLayoutInput grid(int startHour, int endHour, int headers, int cellHeight, int cellWidth, int rowCount = 0) {
    CalendarLayoutInput input;
    input.startHour = startHour;
    input.endHour = endHour;
    input.headerCount = headers;
    input.cellHeight = cellHeight;
    input.cellWidth = cellWidth;
    input.rowCount = rowCount;
    return input;
}
CalendarSlotPlacement slot(int day, int hour, int minute, int duration, bool available = true) {
    CalendarSlotPlacement s;
    s.position = {day, hour, minute};
    s.duration = duration;
    s.isAvailable = available;
    return s;
}
} // namespace

TEST(CalendarLayoutModel, RefusesTheGridSettingsInOrderWithTheirMessages) {
    struct Case {
        int start, end, headers;
        const char* message;  // nullptr: accepted
    };
    // Each refused case also breaks later rules, down to the last one, so the message shows which
    // check comes first. For -1 to 24 without headers, the negative start is reported and not the
    // end or the headers. Equal hours and the full 0 to 23 are accepted.
    for (const Case& c : {Case{10, 9, 0, "Start hour should be lower than end hour"},
                          Case{-1, 24, 0, "Start hour should be larger than 0"},
                          Case{0, 24, 0, "Start hour should be lower than 23"},
                          Case{8, 17, 0, "header can't be empty"},
                          Case{8, 8, 1, nullptr}, Case{0, 23, 3, nullptr}}) {
        const auto error = CalendarLayoutProvider::checkInputValue(c.start, c.end, c.headers);
        CalendarLayoutProvider provider(grid(c.start, c.end, c.headers, 250, 300));
        if (c.message) {
            EXPECT_EQ(error, std::string(c.message)) << c.start << ".." << c.end;
            // The constructor runs the same check and keeps its message instead of throwing.
            EXPECT_EQ(provider.error(), error);
        } else {
            EXPECT_EQ(error, std::nullopt) << c.start << ".." << c.end;
        }
    }
}

TEST(CalendarLayoutModel, RowsComeFromTheLabelsOrTheHours) {
    struct Case {
        int start, end, rowLabels;
        double rows;
        std::vector<std::string> labels;
    };
    const std::vector<std::string> five{"a", "b", "c", "d", "e"};
    // From 8 to 17 there are nine rows but ten labels, as both end hours are labelled; 8 to 8
    // gives no row and one label. Where five row labels are given, they set the row count and the
    // hours 0 to 23 do not.
    for (const Case& c : {Case{8, 17, 0, 9, {"8:00", "9:00", "10:00", "11:00", "12:00", "13:00", "14:00", "15:00",
                                            "16:00", "17:00"}},
                          Case{0, 23, 5, 5, five}, Case{8, 8, 0, 0, {"8:00"}}}) {
        CalendarLayoutProvider provider(grid(c.start, c.end, 4, 250, 170, c.rowLabels));
        ASSERT_FALSE(provider.error());
        EXPECT_DOUBLE_EQ(provider.config().totalRow, c.rows);
        // Nine rows of 250 make 2250 high, and four headers of 170 make 680 wide.
        EXPECT_DOUBLE_EQ(provider.totalHeight(), c.rows * 250);
        EXPECT_DOUBLE_EQ(provider.getCalendarTotalWidth(), 4 * 170);
        EXPECT_EQ(provider.labels(c.rowLabels ? five : std::vector<std::string>{}), c.labels);
    }
}

// Cell sizes left out of the input become 250 high and 300 wide, and each header counts as one
// day.
TEST(CalendarLayoutModel, FillsInTheDefaultCellSizes) {
    CalendarLayoutInput input;
    input.startHour = 8;
    input.endHour = 12;
    input.headerCount = 2;
    CalendarLayoutProvider provider(input);
    EXPECT_EQ(provider.config().cellHeight, 250);
    EXPECT_EQ(provider.config().cellWidth, 300);
    EXPECT_EQ(provider.config().totalDays, 2);
    EXPECT_EQ(provider.config().startHour, 8);
}

TEST(CalendarLayoutModel, PlacesItemsInFractionalPixels) {
    struct Case {
        int startHour, cellHeight, cellWidth;
        CalendarDateTimeModel position;
        int duration;
        std::optional<double> width;
        double left, top, height, slotWidth, childWidth;
    };
    // First case: day 2 times 170 gives left 340, 9:30 is 1.5 hours after 8:00 and gives top 375,
    // and 45 minutes take 187.5. Without a width both widths are the cell less one pixel, 169. A
    // given width of 400 is kept as the slot width, but the child width is capped at 299 in a cell
    // of 300.
    for (const Case& c : {Case{8, 250, 170, {2, 9, 30}, 45, {}, 340, 375, 187.5, 169, 169},
                          Case{8, 250, 300, {0, 9, 15}, 30, {}, 0, 312.5, 125, 299, 299},
                          Case{1, 250, 170, {1, 1, 0}, 20, 50, 170, 0, 250.0 / 3, 50, 50},
                          Case{0, 160, 300, {3, 23, 59}, 1, 400, 900, 23 * 160 + 59 * 160 / 60.0, 160 / 60.0, 400,
                               299}}) {
        CalendarConfig config;
        config.startHour = c.startHour;
        config.cellHeight = c.cellHeight;
        config.cellWidth = c.cellWidth;
        EXPECT_DOUBLE_EQ(CalendarGeometry::left(config, c.position), c.left);
        EXPECT_DOUBLE_EQ(CalendarGeometry::top(config, c.position), c.top);
        EXPECT_DOUBLE_EQ(CalendarGeometry::height(config, c.duration), c.height);
        EXPECT_DOUBLE_EQ(CalendarGeometry::slotWidth(config, c.width), c.slotWidth);
        EXPECT_DOUBLE_EQ(CalendarGeometry::childWidth(config, c.width), c.childWidth);
        // The provider for one item must agree with the static functions for the same input.
        CalendarSlotProvider slotProvider(config, c.position, c.duration);
        EXPECT_DOUBLE_EQ(slotProvider.left(), c.left);
        EXPECT_DOUBLE_EQ(slotProvider.top(), c.top);
        EXPECT_DOUBLE_EQ(slotProvider.height(), c.height);
    }
}

TEST(CalendarLayoutModel, FindsTheItemStartingAtTheRoundedMinute) {
    CalendarLayoutInput input = grid(8, 17, 3, 250, 170);
    input.items = {slot(1, 9, 0, 20), slot(1, 9, 20, 20, false), slot(1, 9, 40, 20), slot(2, 10, 0, 60)};
    CalendarLayoutProvider provider(input);
    struct Case {
        CalendarDateTimeModel position;
        int foundIndex;  // -1: none
        double top;
        bool available;
    };
    // The minute is rounded down to a multiple of the item's duration and then compared with the
    // item's start. For 9:25 and 20 minutes that gives 9:20, the second item; for 10:45 and 60
    // minutes it gives 10:00. With no match the top comes from the asked minute itself, so 9:25 on
    // day 0 lies 25 minutes below the 9:00 line.
    for (const Case& c : {Case{{1, 9, 25}, 1, 250 + 250 * 20 / 60.0, false}, Case{{1, 9, 59}, 2, 250 + 250 * 40 / 60.0, true},
                          Case{{1, 9, 0}, 0, 250, true}, Case{{2, 10, 45}, 3, 500, true},
                          Case{{0, 9, 25}, -1, 250 + 250 * 25 / 60.0, false},
                          Case{{1, 11, 0}, -1, 750, false}}) {
        // The result points into the provider's own items, so addresses are compared and not
        // contents.
        const CalendarSlotPlacement* found = provider.getTargetSlot(c.position);
        if (c.foundIndex < 0)
            EXPECT_EQ(found, nullptr) << c.position.day << " " << c.position.hour << ":" << c.position.minute;
        else
            EXPECT_EQ(found, &provider.items()[c.foundIndex]) << c.position.minute;
        EXPECT_DOUBLE_EQ(provider.getTargetTop(c.position), c.top);
        // False has two causes here: the item found is marked unavailable, or there is no item.
        EXPECT_EQ(provider.isSlotAvailable(c.position), c.available);
    }
}

TEST(CalendarLayoutModel, AnItemShorterThanAMinuteIsRefusedWithALoggedError) {
    std::vector<std::string> errors;
    // The sink holds a reference to the local vector, so it has to be removed before this test
    // returns.
    diag::setSink([&](diag::Stream stream, std::string_view line) {
        if (stream == diag::Stream::Error) errors.emplace_back(line);
    });
    CalendarLayoutInput input = grid(8, 17, 2, 250, 170);
    input.items = {slot(0, 9, 0, 0), slot(0, 9, 0, -15), slot(0, 9, 0, 30)};
    CalendarLayoutProvider provider(input);
    // Reset ahead of the assertions, since a failing ASSERT leaves the test at once and would skip
    // a later reset.
    diag::setSink({});
    ASSERT_EQ(provider.items().size(), 1u);
    EXPECT_EQ(provider.items()[0].duration, 30);
    // One logged error for each refused item, the zero and the negative duration.
    EXPECT_EQ(errors.size(), 2u);
    // The look-up finds the one kept and divides by nothing else.
    EXPECT_EQ(provider.getTargetSlot({0, 9, 10}), &provider.items()[0]);
}

TEST(CalendarLayoutModel, ADragThatEndsLeavesTheItemWhereItWas) {
    CalendarLayoutInput input = grid(8, 17, 3, 250, 170);
    input.items = {slot(2, 9, 30, 45)};
    CalendarLayoutProvider provider(input);
    CalendarSlotProvider item(provider.config(), {2, 9, 30}, 45);
    int notified = 0;
    QObject::connect(&item, &CalendarSlotProvider::changed, [&] { ++notified; });
    item.dragEnded(provider);
    // Ending the drag notifies once even though position, offsets and duration stay the same.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(item.position(), (CalendarDateTimeModel{2, 9, 30}));
    EXPECT_DOUBLE_EQ(item.left(), 340);
    EXPECT_DOUBLE_EQ(item.top(), 375);
    EXPECT_EQ(item.duration(), 45);
}

} // namespace his::calendar_layout_model_test
