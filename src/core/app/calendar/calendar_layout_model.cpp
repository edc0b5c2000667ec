/*
 * Converts columns, hours and minutes into pixels and keeps the state of a time grid and its
 * items. CalendarLayoutProvider checks its input once, then answers look-ups from a fixed
 * configuration and item list. CalendarSlotProvider holds one item's position, length and edges;
 * when a drag ends it asks the layout for the top edge, takes its settled place again and emits
 * changed.
 */
#include "core/app/calendar/calendar_layout_model.h"

#include <algorithm>

#include "core/base/log.h"

namespace his {

namespace CalendarGeometry {

double left(const CalendarConfig& config, const CalendarDateTimeModel& position) {
    return static_cast<double>(position.day) * config.cellWidth;
}

// Rows count from the start hour and minutes take their share of a row. With a start hour of 8 and
// rows of 250, 9:30 lies at 250 + 125 = 375.
double top(const CalendarConfig& config, const CalendarDateTimeModel& position) {
    return static_cast<double>((position.hour - config.startHour) * config.cellHeight) +
           position.minute * static_cast<double>(config.cellHeight) / 60.0;
}

double height(const CalendarConfig& config, int minutes) {
    return minutes * static_cast<double>(config.cellHeight) / 60.0;
}

double slotWidth(const CalendarConfig& config, std::optional<double> width) {
    return width.value_or(config.cellWidth - 1.0);
}

// In a column of 300, a given width of 400 is cut to 299 and one of 120 stays 120.
double childWidth(const CalendarConfig& config, std::optional<double> width) {
    return std::min(config.cellWidth - 1.0, slotWidth(config, width));
}

double totalWidth(const CalendarConfig& config) { return static_cast<double>(config.cellWidth) * config.totalDays; }

double totalHeight(const CalendarConfig& config) { return config.totalRow * config.cellHeight; }

} // namespace CalendarGeometry

CalendarLayoutProvider::CalendarLayoutProvider(CalendarLayoutInput input, QObject* parent)
    : QObject(parent), startHour_(input.startHour), endHour_(input.endHour),
      error_(checkInputValue(input.startHour, input.endHour, input.headerCount)) {
    // After a refusal the configuration keeps its default sizes with no rows or columns, and the
    // item list stays empty, so error() has to be asked before drawing.
    if (error_) return;
    config_.cellHeight = input.cellHeight.value_or(CalendarGeometry::kDefaultCellHeight);
    config_.cellWidth = input.cellWidth.value_or(CalendarGeometry::kDefaultCellWidth);
    // Without row labels the hours count the rows: 8 to 17 gives 9.
    config_.totalRow = input.rowCount != 0 ? input.rowCount : input.endHour - input.startHour;
    config_.totalDays = input.headerCount;
    config_.startHour = input.startHour;
    items_.reserve(input.items.size());
    for (CalendarSlotPlacement& slot : input.items) {
        // The look-ups divide by an item's length.
        if (slot.duration < 1) {
            diag::printError("CalendarLayout: an item of " + std::to_string(slot.duration) +
                             " minutes at column " + std::to_string(slot.position.day) + ", " +
                             std::to_string(slot.position.hour) + ":" + std::to_string(slot.position.minute) +
                             " is refused; items last at least one minute");
            continue;
        }
        items_.push_back(slot);
    }
}

// The checks build on each other: once start is known not to exceed end, a lower bound on start
// and an upper bound on end keep both within 0..23. Equal hours pass.
std::optional<std::string> CalendarLayoutProvider::checkInputValue(int startHour, int endHour, int headerCount) {
    if (startHour > endHour) return "Start hour should be lower than end hour";
    if (startHour < 0) return "Start hour should be larger than 0";
    if (endHour > 23) return "Start hour should be lower than 23";
    if (headerCount == 0) return "header can't be empty";
    return std::nullopt;
}

std::string CalendarLayoutProvider::formattedTime(int hour) { return std::to_string(hour) + ":00"; }

std::vector<std::string> CalendarLayoutProvider::labels(const std::vector<std::string>& rowLabels) const {
    if (!rowLabels.empty()) return rowLabels;
    std::vector<std::string> hours;
    for (int hour = startHour_; hour <= endHour_; ++hour) hours.push_back(formattedTime(hour));
    return hours;
}

// The pointer leads into items_, which only the constructor fills, so it stays valid as long as
// this provider lives. Null means that no item matches.
const CalendarSlotPlacement* CalendarLayoutProvider::getTargetSlot(const CalendarDateTimeModel& position) const {
    for (const CalendarSlotPlacement& slot : items_) {
        if (slot.position.day != position.day || slot.position.hour != position.hour) continue;
        // Integer division rounds down: with a length of 20, minute 50 becomes 50 / 20 * 20 = 40,
        // so the item starting at minute 40 is found. The constructor keeps lengths below 1 out,
        // which rules out a division by zero.
        if (slot.position.minute == position.minute / slot.duration * slot.duration) return &slot;
    }
    return nullptr;
}

double CalendarLayoutProvider::getTargetTop(const CalendarDateTimeModel& position) const {
    const CalendarSlotPlacement* slot = getTargetSlot(position);
    return CalendarGeometry::top(config_, slot ? slot->position : position);
}

bool CalendarLayoutProvider::isSlotAvailable(const CalendarDateTimeModel& position) const {
    const CalendarSlotPlacement* slot = getTargetSlot(position);
    return slot && slot->isAvailable;
}

CalendarSlotProvider::CalendarSlotProvider(CalendarConfig config, CalendarDateTimeModel position, int duration,
                                           QObject* parent)
    : QObject(parent), config_(config), position_(position), settled_(position), duration_(duration),
      givenDuration_(duration) {
    initSlot();
}

void CalendarSlotProvider::initSlot() {
    top_ = CalendarGeometry::top(config_, position_);
    left_ = CalendarGeometry::left(config_, position_);
}

// The settled position goes back first, because onDoneChangePosition derives the left edge from
// position_ and settles whatever it finds there. The length returns to the one given at
// construction.
void CalendarSlotProvider::resetPosition(double top) {
    position_ = settled_;
    onDoneChangePosition(givenDuration_, top);
}

// The top is taken as given, while the left edge is worked out from the column. The signal comes
// last so that listeners read the finished state.
void CalendarSlotProvider::onDoneChangePosition(int duration, double top) {
    top_ = top;
    left_ = CalendarGeometry::left(config_, position_);
    settled_ = position_;
    duration_ = duration;
    emit changed();
}

void CalendarSlotProvider::dragEnded(const CalendarLayoutProvider& layout) {
    // Asked as the calendar asks it; the answer does not move the item.
    (void)layout.isSlotAvailable(position_);
    resetPosition(layout.getTargetTop(settled_));
}

} // namespace his

#include "moc_calendar_layout_model.cpp"
