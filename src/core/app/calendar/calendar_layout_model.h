#pragma once

// The geometry of the time-grid calendar: columns side by side, one row per hour (or per row
// label), items placed by column, hour and minute and as tall as their length. Sizes are real
// pixels; the widgets round them.

#include <optional>
#include <string>
#include <vector>

#include <QObject>

namespace his {

// Where an item starts: the column (0 for the first header), the hour on the scale of the grid's
// start hour, and the minutes after the start of that row.
struct CalendarDateTimeModel {
    int day = 0;
    int hour = 0;
    int minute = 0;
    friend bool operator==(const CalendarDateTimeModel&, const CalendarDateTimeModel&) = default;
};

// The sizes one calendar hands to its slots.
struct CalendarConfig {
    int cellHeight = 250;
    int cellWidth = 300;
    double totalRow = 0;
    int totalDays = 0;
    int startHour = 0;
};

namespace CalendarGeometry {
inline constexpr int kDefaultCellHeight = 250;
inline constexpr int kDefaultCellWidth = 300;

double left(const CalendarConfig& config, const CalendarDateTimeModel& position);
double top(const CalendarConfig& config, const CalendarDateTimeModel& position);
double height(const CalendarConfig& config, int minutes);
// The given width, or the column's less one pixel.
double slotWidth(const CalendarConfig& config, std::optional<double> width);
// The box the item's view is centred in: the column less one pixel, never wider than the slot.
double childWidth(const CalendarConfig& config, std::optional<double> width);
double totalWidth(const CalendarConfig& config);
double totalHeight(const CalendarConfig& config);
} // namespace CalendarGeometry

// An item on the grid as the calendar's look-ups see it.
struct CalendarSlotPlacement {
    CalendarDateTimeModel position;
    int duration = 0;  // minutes
    std::optional<double> width;
    double offset = 0;
    bool isAvailable = false;
};

// What the calendar is built from; the cell sizes not given take 250 by 300.
struct CalendarLayoutInput {
    int startHour = 0;
    int endHour = 0;
    int headerCount = 0;
    std::vector<CalendarSlotPlacement> items;
    std::optional<int> cellHeight;
    std::optional<int> cellWidth;
    // The number of row labels; 0 lets the hours count the rows.
    int rowCount = 0;
};

// The calendar's holder: checks the input, fills in the sizes and answers where a position lies.
// Built once per calendar; a new calendar is built for new headers, slots or labels.
class CalendarLayoutProvider : public QObject {
    Q_OBJECT
public:
    explicit CalendarLayoutProvider(CalendarLayoutInput input, QObject* parent = nullptr);

    // The first refusal of the input, checked in order; nothing when the grid can be drawn.
    static std::optional<std::string> checkInputValue(int startHour, int endHour, int headerCount);

    const std::optional<std::string>& error() const { return error_; }
    const CalendarConfig& config() const { return config_; }
    int startHour() const { return startHour_; }
    int endHour() const { return endHour_; }
    // The items kept, in drawing order (those shorter than a minute are refused).
    const std::vector<CalendarSlotPlacement>& items() const { return items_; }
    double getCalendarTotalWidth() const { return CalendarGeometry::totalWidth(config_); }
    double totalHeight() const { return CalendarGeometry::totalHeight(config_); }

    // "8:00", "13:00".
    static std::string formattedTime(int hour);
    // The time-column texts: the row labels, or one label per hour from start to end hour.
    std::vector<std::string> labels(const std::vector<std::string>& rowLabels) const;

    // The first item in the position's column and hour that starts at the position's minute
    // rounded down to a whole multiple of the item's length.
    const CalendarSlotPlacement* getTargetSlot(const CalendarDateTimeModel& position) const;
    // The top of the matching item's start, or of the position itself when none matches.
    double getTargetTop(const CalendarDateTimeModel& position) const;
    bool isSlotAvailable(const CalendarDateTimeModel& position) const;

private:
    int startHour_;
    int endHour_;
    std::optional<std::string> error_;
    CalendarConfig config_;
    std::vector<CalendarSlotPlacement> items_;
};

// One item's own holder: its position and length and its edges on the grid.
class CalendarSlotProvider : public QObject {
    Q_OBJECT
public:
    CalendarSlotProvider(CalendarConfig config, CalendarDateTimeModel position, int duration,
                         QObject* parent = nullptr);

    const CalendarDateTimeModel& position() const { return position_; }
    const CalendarDateTimeModel& settledPosition() const { return settled_; }
    int duration() const { return duration_; }
    int givenDuration() const { return givenDuration_; }
    double top() const { return top_; }
    double left() const { return left_; }
    double height() const { return CalendarGeometry::height(config_, duration_); }

    void initSlot();
    void resetPosition(double top);
    void onDoneChangePosition(int duration, double top);
    // A drag over the item ended: it is seated again where it was settled.
    void dragEnded(const CalendarLayoutProvider& layout);

signals:
    void changed();

private:
    CalendarConfig config_;
    CalendarDateTimeModel position_;
    CalendarDateTimeModel settled_;
    int duration_;
    int givenDuration_;
    double top_ = 0;
    double left_ = 0;
};

} // namespace his
