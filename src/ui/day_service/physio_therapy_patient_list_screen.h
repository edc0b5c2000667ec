#pragma once

// The physiotherapy patient list ("/physio-therapy-patient-list"): the episodes in a grid whose
// rows are added and edited in place, the side panel that sets a row's status for the day, the
// plan update dialog and the cancel and discharge dialog. Patients handed over by the patient
// search open the enrolment dialog. Every change stays on this screen.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/day_service/physio_therapy_list_providers.h"
#include "core/store/color_tables.h"
#include "ui/common/app_widgets.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/json_form/form_description.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppCircleAvatar;
class AppDatePicker;
class AppDropdown;
class AppFormGenerator;
class AppInputField;
class AppSolidButton;
class AppTable;
class HandOverWatcher;
struct AppTableMeta;
class TableRow;

// The colours of the episode-of-care statuses, keyed in lower case.
ColorTable physioEpisodeStatusColours();

// The selected row's patient and the day's status, date and notes; only the status leaves it.
class PhysioTherapyPatientInfoSidebar : public AppCard {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;

    PhysioTherapyPatientInfoSidebar(std::function<void(const std::string& status)> onSave,
                                    std::function<void()> onClose, QWidget* parent = nullptr);

    // A new row: its patient shows and the status, date and notes start again.
    void showRow(const PhysioTherapy& row);
    AppDropdown* status() const { return status_; }
    AppDatePicker* date() const { return date_; }
    AppInputField* notes() const { return notes_; }
    AppSolidButton* saveButton() const { return save_; }
    QLabel* nameLabel() const { return name_; }
    // The chosen status, or DONE.
    std::string chosenStatus() const;

private:
    std::function<void(const std::string&)> onSave_;
    std::function<void()> onClose_;
    AppCircleAvatar* avatar_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* rdNumber_ = nullptr;
    QLabel* age_ = nullptr;
    AppDropdown* status_ = nullptr;
    AppDatePicker* date_ = nullptr;
    AppInputField* notes_ = nullptr;
    AppSolidButton* save_ = nullptr;
    std::optional<std::string> chosen_;
    QVBoxLayout* fields_ = nullptr;
};

// The plan of a row's patient with its service rows; "Save" only closes it.
class PhysioTherapyUpdateAppointmentDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    PhysioTherapyUpdateAppointmentDialog(QWidget* parent, PhysioTherapyModelDemoModel plan,
                                         std::function<void()> onSaved = {});

    PhysioTherapyAppointmentUpdateProvider& provider() { return provider_; }
    AppFormGenerator* form() const { return form_; }
    AppFormGenerator* rowForm(int row) const;
    const FormDescriptions& fields() const { return fields_; }

    static QCoro::Task<std::optional<bool>> open(QWidget* parent, PhysioTherapyModelDemoModel plan);

private:
    struct Line {
        QWidget* widget = nullptr;
        AppFormGenerator* form = nullptr;
    };
    void render();
    Line makeLine(int key);

    PhysioTherapyAppointmentUpdateProvider provider_;
    std::function<void()> onSaved_;
    FormDescriptions fields_;
    AppFormGenerator* form_ = nullptr;
    QVBoxLayout* linesLayout_ = nullptr;
    std::map<int, Line> lines_;
};

class PhysioTherapyPatientListScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/physio-therapy-patient-list";
    static constexpr const char* kTableKey = "PhysioTherapyPatientList";
    static constexpr int kRowsPerPage = 10;

    explicit PhysioTherapyPatientListScreen(QWidget* parent = nullptr);
    ~PhysioTherapyPatientListScreen() override;

    PhysioTherapyAppointmentListProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }
    PhysioTherapyPatientInfoSidebar* sidebar() const { return sidebar_; }

    // The row menu's actions.
    void viewDetails(const PhysioTherapy& row);
    QCoro::Task<void> showUpdateDialog(const PhysioTherapy& row);
    // Cancel (CANCELLED) or discharge: the finish dialog; once saved the row takes CANCELLED, or
    // FINISHED for a discharge whose outcome is "finished".
    QCoro::Task<void> showCancelDialog(const PhysioTherapy& row, bool discharge);
    void makeAppointment(const PhysioTherapy& row);
    QCoro::Task<void> showEnrollDialog(std::vector<Patient> patients);

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void render();

    PhysioTherapyAppointmentListProvider provider_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
    PhysioTherapyPatientInfoSidebar* sidebar_ = nullptr;
    HandOverWatcher* handOver_ = nullptr;
};

} // namespace his
