#pragma once

// The nurse dashboard: the period chooser over three cards side by side: the period's shifts,
// its care-plan tasks in scheduled order, and a box of two built-in sample messages.

#include <memory>
#include <vector>

#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/nursing/nurse_dashboard_provider.h"

class QVBoxLayout;

namespace his {

class AppSimpleCalendar;
class AppTable;
class NurseActivityListTile;
class NurseCard;

// The full English name of the shift's start day ("Monday"), "" without a start.
QString shiftWeekDay(const DutyRoster& shift);

class NurseDashboard : public QWidget {
    Q_OBJECT
public:
    explicit NurseDashboard(QWidget* parent = nullptr);

    NurseDutyDashboardProvider& provider() { return provider_; }
    AppSimpleCalendar* periodChooser() const { return period_; }
    AppTable* shiftTable() const { return shifts_; }
    std::vector<NurseActivityListTile*> taskTiles() const;
    NurseCard* messageCard() const { return messages_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    NurseCard* buildShiftCard(QWidget* parent);
    NurseCard* buildTaskCard(QWidget* parent);
    NurseCard* buildMessageCard(QWidget* parent);
    std::shared_ptr<AppTableMeta> shiftMeta() const;
    void render();

    NurseDutyDashboardProvider provider_;
    AppSimpleCalendar* period_ = nullptr;
    std::shared_ptr<AppTableMeta> shiftMeta_;
    AppTable* shifts_ = nullptr;
    QWidget* taskArea_ = nullptr;
    QWidget* taskList_ = nullptr;
    QVBoxLayout* taskLayout_ = nullptr;
    NurseCard* messages_ = nullptr;
};

} // namespace his
