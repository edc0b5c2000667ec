#pragma once

// The shift list: the period chooser with "Add_shift" and "Request_leave" over the paged grid of
// the period's shifts, each with its delete; and the leave request form, which sends nothing.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/base/date_time.h"
#include "core/base/value_label_items.h"
#include "core/nursing/shift_list_provider.h"
#include "ui/common/pop_ups.h"

class QHBoxLayout;
class QLabel;

namespace his {

class AppCheckbox;
class AppDatePicker;
class AppSimpleCalendar;
class AppTable;

// From and to (each with "All_day"), the leave type, a comment and the manager. Its option lists
// are fixed placeholders; it stores nothing.
class RequestLeaveForm : public QWidget {
    Q_OBJECT
public:
    explicit RequestLeaveForm(QWidget* parent = nullptr);

    // The four placeholders of each list, whatever is typed; values "0" to "3".
    static std::vector<AutocompleteItem> leaveTypes();
    static std::vector<AutocompleteItem> managers();

    bool fromAllDay() const { return fromAllDay_; }
    bool toAllDay() const { return toAllDay_; }
    const std::optional<DateTime>& fromDate() const { return from_; }
    const std::optional<DateTime>& toDate() const { return to_; }
    AppCheckbox* fromAllDayBox() const { return fromAllDayBox_; }
    AppDatePicker* fromDatePicker() const { return fromPicker_; }

private:
    QWidget* dateRow(bool first);

    bool fromAllDay_ = false;
    bool toAllDay_ = false;
    std::optional<DateTime> from_;
    std::optional<DateTime> to_;
    AppCheckbox* fromAllDayBox_ = nullptr;
    AppDatePicker* fromPicker_ = nullptr;
};

// The form in its dialog: "Clear" and "Submit" have no call, so both are disabled under the
// note "Not_available"; the close icon closes it.
class RequestLeave : public CustomPopUp {
    Q_OBJECT
public:
    static constexpr int kWidth = 500;
    explicit RequestLeave(QWidget* parent);
    RequestLeaveForm* form() const { return form_; }

private:
    RequestLeaveForm* form_ = nullptr;
};

class ShiftListScreen : public QWidget {
    Q_OBJECT
public:
    explicit ShiftListScreen(QWidget* parent = nullptr);

    NurseShiftListProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }
    AppSimpleCalendar* periodChooser() const { return period_; }

    // The add-shift form; a save searches again.
    QCoro::Task<void> addShift();
    QCoro::Task<void> requestLeave();
    // Asks the reason in "Delete_shift", then deletes the shift.
    QCoro::Task<void> deleteShift(std::string shiftId);

private:
    void buildToolbar(QHBoxLayout* line);
    std::shared_ptr<AppTableMeta> tableMeta();
    void render();

    NurseShiftListProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppTable* table_ = nullptr;
    AppSimpleCalendar* period_ = nullptr;
};

} // namespace his
