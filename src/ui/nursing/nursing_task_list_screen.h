#pragma once

// The nurse's task list: "today", the day stepper and "Setup_tasks" over the day's care-plan
// tasks; each row's status chip opens the menu that changes that one task.

#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/base/value_label_items.h"
#include "core/nursing/nurse_task_list_provider.h"
#include "ui/common/table/status_card.h"

namespace his {

class AppTable;
class AppTextButton;
class AppSolidButton;
class DateChange;

// A row's status: its label on its colour; a press offers the status menu below it.
class TaskStatusChip : public StatusCard {
    Q_OBJECT
public:
    TaskStatusChip(CarePlanTask task, QPointer<NurseTaskListProvider> list, QWidget* parent = nullptr);
    const CarePlanTask& task() const { return task_; }
    // The menu's entries: each word's label, a check mark before the task's own.
    std::vector<DropdownItem> menuItems() const;
    void openMenu();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CarePlanTask task_;
    QPointer<NurseTaskListProvider> list_;
};

class NursingTaskListScreen : public QWidget {
    Q_OBJECT
public:
    explicit NursingTaskListScreen(QWidget* parent = nullptr);

    NurseTaskListProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }
    DateChange* dayStepper() const { return day_; }

private:
    QWidget* buildToolbar(QWidget* parent);
    std::shared_ptr<AppTableMeta> tableMeta();
    void render();

    NurseTaskListProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppTable* table_ = nullptr;
    DateChange* day_ = nullptr;
};

} // namespace his
