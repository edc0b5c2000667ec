#pragma once

// One task of a care-plan activity in its day cell: when it is scheduled, who is assigned, its
// status, and the practitioner picker while nobody is. A long press starts dragging the task.

#include <optional>

#include <QPixmap>
#include <QWidget>

#include "core/directory/practitioner.h"
#include "core/net/ids_map.h"
#include "core/nursing/nursing_records.h"

class QDrag;
class QLabel;

namespace his {

class DelayTimer;
class TaskAssignPractitioner;

class CareplanTaskCard : public QWidget {
    Q_OBJECT
public:
    // The drag's picture: 250 wide, 80 high.
    static constexpr QSize kDragSize{250, 80};
    // How long a press is held before the drag starts.
    static constexpr int kLongPressMs = 500;
    // What the drag carries: the task's id.
    static constexpr const char* kTaskMime = "application/x-careplan-task";

    CareplanTaskCard(CarePlanActivity activity, CarePlanTask task, const IdsMapResponse::Records& practitioners,
                     QWidget* parent = nullptr);

    const CarePlanTask& task() const { return task_; }
    // The assigned practitioner: the screen's record of the task's practitioner id, else the
    // one the reply joined; none while neither is known.
    const std::optional<Practitioner>& practitioner() const { return practitioner_; }
    // The screen's practitioners arrived or changed: the Assigned line follows them.
    void setPractitioners(const IdsMapResponse::Records& practitioners);

    QLabel* scheduledLine() const { return scheduled_; }
    QLabel* assignedLine() const { return assigned_; }
    QLabel* statusLine() const { return status_; }
    TaskAssignPractitioner* picker() const { return picker_; }
    // The border's colour: the status's, or the neutral one.
    QColor borderColor() const;
    // The picture dragged under the pointer.
    QPixmap dragPixmap() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Runs the drag (the platform's drag loop); a test replaces it.
    virtual void runDrag(QDrag* drag);

private:
    void startDrag();
    void renderTexts();

    CarePlanActivity activity_;
    CarePlanTask task_;
    std::optional<Practitioner> practitioner_;
    QLabel* scheduled_ = nullptr;
    QLabel* assigned_ = nullptr;
    QLabel* status_ = nullptr;
    TaskAssignPractitioner* picker_ = nullptr;
    DelayTimer* longPress_ = nullptr;
    QPoint pressedAt_;
};

} // namespace his
