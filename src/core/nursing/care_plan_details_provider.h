#pragma once

// One care plan shown as a grid: the plan, its day strip and cells, the names of its services
// and practitioners, the plan's state changes, and the tasks chosen for a status change while
// editing. A plan load overtaken by a newer one changes nothing; a reply that does not read as a
// plan keeps the plan shown.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/net/ids_map.h"
#include "core/net/load_slot.h"
#include "core/nursing/care_plan_layout.h"
#include "core/nursing/nursing_records.h"

namespace his {

// The plan's state changes the action row offers.
enum class CarePlanAction { Start, Revoke, Finish, Hold, Resume };

// The actions of a plan status, in row order: "DRAFT" Start; "ACTIVE" Revoke, Finish and Hold;
// "ON_HOLD" Resume; "COMPLETED" none; any other status, or none, Hold.
std::vector<CarePlanAction> carePlanActions(const std::optional<std::string>& status);
// The button's translation key ("Start", "Revoke", "Finish", "Hold_visit", "Resume").
const char* carePlanActionKey(CarePlanAction action);
// The translated text of a failure whose reply has no message.
QString carePlanActionFailure(CarePlanAction action);

// The path of a plan's details page.
std::string carePlanDetailsPath(const std::string& planId);
// Opens the details of the plan that holds the task's activity, found among the patient's plans;
// an error toast when none does.
QCoro::Task<void> openCarePlanOfTask(std::optional<std::string> patientId, CarePlanTask task);

class CarePlanDetailsProvider : public QObject {
    Q_OBJECT
public:
    // Loads the plan at once; without an id nothing is asked.
    explicit CarePlanDetailsProvider(std::optional<std::string> planId, QObject* parent = nullptr);

    const std::optional<std::string>& planId() const { return planId_; }
    bool loading() const { return loading_; }
    const std::optional<CarePlan>& plan() const { return plan_; }
    const CarePlanLayout& layout() const { return layout_; }
    const IdsMapResponse::Records& services() const { return services_; }
    const IdsMapResponse::Records& practitioners() const { return practitioners_; }
    // The actions the plan's status offers.
    std::vector<CarePlanAction> actions() const;
    // A state change is under way: further presses send nothing.
    bool acting() const { return acting_; }

    // Grows whenever the grid changes: a plan laid out, names arrived, editing switched.
    int gridRevision() const { return gridRevision_; }
    bool editing() const { return editing_; }
    // The chosen tasks in the order they were chosen.
    const std::vector<CarePlanTask>& selectedTasks() const { return selected_; }
    bool isSelected(const CarePlanTask& task) const;

    // Leaving editing empties the selection.
    void setEditing(bool editing);
    // Ignored while not editing.
    void setTaskSelected(const CarePlanTask& task, bool selected);

    QCoro::Task<void> getCarePlan();
    // The names of the layout's services and practitioners; a failure changes nothing.
    QCoro::Task<void> getEntities();
    // Sends the change (no body); on success a toast and a new load, on failure the server's
    // message or the action's own text. Ignored while another change runs.
    QCoro::Task<void> runAction(CarePlanAction action);
    // The task status dialog took the change: load again and leave editing.
    void tasksChanged();

signals:
    void changed();

private:
    std::optional<std::string> planId_;
    bool loading_ = false;
    bool acting_ = false;
    bool editing_ = false;
    int gridRevision_ = 0;
    std::optional<CarePlan> plan_;
    CarePlanLayout layout_;
    IdsMapResponse::Records services_;
    IdsMapResponse::Records practitioners_;
    std::vector<CarePlanTask> selected_;
    LoadSlot load_{this};
    LoadSlot entities_{this};
};

} // namespace his
