#pragma once

// The theatre plan calendar's state: the theatres (one column each), the surgeries of the chosen
// range that have left the queue, laid out as empty cells and surgery blocks, and the queued
// surgery the calendar was opened to plan. The list view shows the same surgeries.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/net/load_slot.h"
#include "core/theatre/ot_calendar_model.h"
#include "core/theatre/theatre_records.h"

namespace his {

class OTPlanCalendarProvider : public QObject {
    Q_OBJECT
public:
    using SurgeryPtr = std::shared_ptr<Surgery>;

    // Loads the theatres at once. Without a surgery id: today as a single day, in the list view.
    // With one: the calendar view, on the day of that surgery once it is read.
    explicit OTPlanCalendarProvider(std::optional<std::string> surgeryId, QObject* parent = nullptr);

    bool isListView() const { return isListView_; }
    // Raised each time the rows are worked out anew.
    int layoutVersion() const { return layoutVersion_; }
    const std::vector<OperationTheatre>& theatres() const { return theatres_; }
    // The column titles: the theatres' names.
    std::vector<std::string> headers() const;
    const std::vector<SurgeryPtr>& surgeries() const { return surgeries_; }
    const DateTime& rangeStart() const { return rangeStart_; }
    const DateTime& rangeEnd() const { return rangeEnd_; }
    const OtCalendarRows& rows() const { return rows_; }
    const std::vector<std::string>& rowLabels() const { return rows_.labels; }
    const std::vector<DateTime>& rowDays() const { return rows_.days; }
    const std::vector<OtEmptyCell>& emptyCells() const { return cells_; }
    const std::vector<OtSurgeryBlock>& blocks() const { return blocks_; }
    // Raised each time the cells or the blocks are laid out anew.
    int slotsVersion() const { return slotsVersion_; }
    const std::optional<std::string>& surgeryId() const { return surgeryId_; }
    // The surgery to plan, once read; null before.
    const SurgeryPtr& planSurgery() const { return planSurgery_; }
    // The free cell under a point of the grid (column, row, sixtieths from the row's top).
    const OtEmptyCell* emptyCellAt(int column, int row, int sixtieth) const;
    // The theatre of a column; null outside the columns.
    const OperationTheatre* theatreOf(int column) const;

    // The range chooser's report: rows, empty cells, then the range's surgeries.
    void onChangeDate(DateTime start, DateTime end);
    void calculateRowLabels();
    void generatePlainSlot();
    void generateSlots();
    // Every page of the range's surgeries that are not "QUEUED". Only the latest search is laid
    // out; a failed one changes nothing and shows its message.
    QCoro::Task<void> searchSurgeries();
    // Starts the team look-up of every surgery without awaiting it; the names fill in place.
    void getPractitioners();
    QCoro::Task<void> getSurgery();
    QCoro::Task<void> searchOt();
    void changeIsListView();
    // The carried surgery goes to the cell's theatre and time (kept also when the plan dialog is
    // closed without saving); false without a carried surgery.
    bool placePlanSurgery(const OtEmptyCell& cell);

    // The search of the range as sent.
    BaseFilter surgeryFilter() const;

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }

    bool isListView_ = true;
    int layoutVersion_ = 0;
    int slotsVersion_ = 0;
    std::vector<OperationTheatre> theatres_;
    std::vector<SurgeryPtr> surgeries_;
    DateTime rangeStart_;
    DateTime rangeEnd_;
    bool rangeApplied_ = false;
    OtCalendarRows rows_;
    std::vector<OtEmptyCell> cells_;
    std::vector<OtSurgeryBlock> blocks_;
    std::optional<std::string> surgeryId_;
    SurgeryPtr planSurgery_;
    LoadSlot theatreSearch_{this};
    LoadSlot surgerySearch_{this};
    LoadSlot surgeryRead_{this};
};

} // namespace his
