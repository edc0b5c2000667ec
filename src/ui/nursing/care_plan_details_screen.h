#pragma once

// One care plan ("/care-plan-details?id="): the patient's card, the plan's state changes with
// its status, and the grid of its activities down the left and one column per day across, each
// cell listing that day's tasks. In editing mode tasks are ticked and "Save" changes their
// status together.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QWidget>

#include "core/app/route_args.h"
#include "core/nursing/care_plan_details_provider.h"

class QLabel;

namespace his {

class AppCheckbox;
class AppLoadingAnimation;
class AppOutlinedButton;
class AppSolidButton;
class CareplanTaskCard;
class FrozenGridView;
class RebuildHost;
class SimpleProfileCard;
class StatusCard;

class CarePlanDetailsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kActivityWidth = 200;
    static constexpr int kDayWidth = 250;
    static constexpr int kCornerHeight = 40;
    static constexpr int kDayHeaderHeight = 30;
    static constexpr int kTaskGap = 4;
    static constexpr int kEmptyCellHeight = 40;

    explicit CarePlanDetailsScreen(const OptionalRecordIdArgs& args, QWidget* parent = nullptr);

    CarePlanDetailsProvider& provider() { return provider_; }
    // The action buttons in row order: Start, Revoke, Finish, and Hold_visit or Resume.
    const std::vector<AppOutlinedButton*>& actionButtons() const { return actions_; }
    StatusCard* statusChip() const { return status_; }
    AppOutlinedButton* editButton() const { return edit_; }
    AppOutlinedButton* cancelButton() const { return cancel_; }
    AppSolidButton* saveButton() const { return save_; }
    QLabel* selectedBadge() const { return badge_; }
    // Shown when the plan runs longer than the year the grid lays out.
    QLabel* firstYearNote() const { return firstYearNote_; }
    // The grid now shown; none before the first plan.
    FrozenGridView* grid() const;

    // What "Save" runs: the task status dialog over the chosen tasks.
    QCoro::Task<void> changeTaskStatus();

private:
    QWidget* buildActions();
    QWidget* buildTasks();
    QWidget* buildGrid(QWidget* parent);
    QWidget* buildDayCell(const CarePlanActivity& activity, const std::vector<std::size_t>& tasks, QWidget* parent);
    QWidget* buildTaskSlot(const CarePlanActivity& activity, const CarePlanTask& task, QWidget* parent);
    void render();
    void renderSelection();

    CarePlanDetailsProvider provider_;
    AppLoadingAnimation* loading_ = nullptr;
    SimpleProfileCard* profile_ = nullptr;
    std::vector<AppOutlinedButton*> actions_;
    StatusCard* status_ = nullptr;
    AppOutlinedButton* edit_ = nullptr;
    AppOutlinedButton* cancel_ = nullptr;
    AppSolidButton* save_ = nullptr;
    QWidget* saveBox_ = nullptr;
    QLabel* badge_ = nullptr;
    QLabel* firstYearNote_ = nullptr;
    RebuildHost* gridHost_ = nullptr;
    std::vector<std::pair<CarePlanTask, AppCheckbox*>> checks_;
    bool patientShown_ = false;
    std::optional<std::string> shownPatientId_;
};

} // namespace his
