#pragma once

// The care-plan dialog: a new plan's title, type, room, dates and description, then one row per
// chosen service (start, room, frequency, repeat count), saved in one request; opened on an
// existing plan it shows that plan read-only with its task list.

#include <optional>

#include <QCoroTask>

#include "core/base/json.h"
#include "core/nursing/care_plan_draft.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QVBoxLayout;

namespace his {

class AppAutoCompleteAsync;
class AppDatePicker;
class AppDropdown;
class AppFormField;
class AppSolidButton;
class AppTable;
class DialogRegistry;
class FormScope;
class RebuildHost;
class TextController;

class NursingCarePlanDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    NursingCarePlanDialog(QWidget* parent, NursingCarePlanArgs args);

    // True after a save; nothing after "Cancel" or the close cross.
    static QCoro::Task<std::optional<bool>> open(QWidget* parent, NursingCarePlanArgs args);

    NursingCarePlanHolder& holder() { return holder_; }
    AppFormField* titleField() const { return title_; }
    AppFormField* descriptionField() const { return description_; }
    AppDatePicker* startField() const { return start_; }
    AppDatePicker* endField() const { return end_; }
    // The service search; none in view mode.
    AppAutoCompleteAsync* serviceField() const;
    // The activity rows, rebuilt with every change of them.
    QWidget* activities() const;
    // The task list; none without a plan id.
    AppTable* taskTable() const { return tasks_; }
    // None in view mode.
    AppSolidButton* saveButton() const { return save_; }

    // What a suggestion of the service field runs with its JSON text.
    void addService(const QString& json);
    void onStartDateChanged(const std::optional<DateTime>& date);
    void onEndDateChanged(const std::optional<DateTime>& date);
    QCoro::Task<void> save();

private:
    QWidget* buildForm();
    QWidget* buildServiceSearch(QWidget* parent);
    QWidget* buildActivities(QWidget* parent);
    QWidget* buildActivityRow(const std::string& serviceId, const CreateCarePlanActivity& activity, bool first,
                              QWidget* parent);
    AppTable* buildTaskTable();
    void render();

    NursingCarePlanHolder holder_;
    FormScope* scope_ = nullptr;
    TextController* titleText_ = nullptr;
    TextController* descriptionText_ = nullptr;
    AppFormField* title_ = nullptr;
    AppFormField* description_ = nullptr;
    AppDropdown* type_ = nullptr;
    AppDatePicker* start_ = nullptr;
    AppDatePicker* end_ = nullptr;
    RebuildHost* serviceHost_ = nullptr;
    RebuildHost* activitiesHost_ = nullptr;
    AppTable* tasks_ = nullptr;
    AppSolidButton* save_ = nullptr;
    int activitiesRevision_ = 0;
    int shownRevision_ = 0;
};

// Registers the care-plan dialog by name, in place of the record's stand-in.
void registerNursingCarePlanDialog(DialogRegistry& dialogs);

} // namespace his
