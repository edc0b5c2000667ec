#pragma once

// The patient list of the registry ("/search_profile") and the patient list drawer: their table
// descriptions over the active patients, the flag a row shows, and the list's holder with its
// row actions (profile tab, booking, delete, inactivation, merge request) and its reload on a
// refresh of its own tab.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/app/table/table_meta.h"
#include "core/net/load_slot.h"
#include "core/patient/patient.h"

namespace his {

class AppProvider;
class DelayTimer;

// The mark of a row's "Patient_flag" cell: an emergency patient, else one registered quickly
// ("verified" false), else none. Read from the row's map.
enum class PatientFlag { none, emergency, quick };
PatientFlag patientFlag(const Patient& patient);

// The list's filter: "status" EQ "ACTIVE", newest registration first.
std::shared_ptr<BaseFilter> patientListFilter();

// "main_patient_table": 15 rows of 34 with search, summary and paging over
// POST "BASE_URL/main/patient/search"; `flagCell` draws the flag column.
std::shared_ptr<AppTableMeta> patientListTable(std::shared_ptr<BaseFilter> filter, TableRowView flagCell);

// The drawer's table: 20 rows of 34 with search and paging, no stored settings, no summary,
// "status" EQ "ACTIVE" with the highest code first.
std::shared_ptr<AppTableMeta> patientDrawerTable(TableRowView flagCell);

// What the list needs of its screen.
class PatientListView {
public:
    virtual ~PatientListView() = default;
    // The "Warnings" popup with the message and, when withReason, the reason field holding
    // `reason`: the reason's text after "Continue", nothing after "Back" or a close.
    virtual QCoro::Task<std::optional<QString>> confirmWithReason(QString message, bool withReason,
                                                                  QString reason) = 0;
    // The merge choice popup over the two patients: the id marked when "Okay" was pressed,
    // nothing when it closed otherwise.
    virtual QCoro::Task<std::optional<std::string>> chooseMergePrimary(std::vector<Patient> patients) = 0;
};

class PatientListController : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/search_profile";
    static constexpr int kRowsPerPage = 15;

    // `app` may be null (no refresh marks are followed then).
    PatientListController(PatientListView& view, AppProvider* app, QObject* parent = nullptr);
    ~PatientListController() override;

    // The table's description for the current build: the shared filter with 15 rows of the
    // stored page; checks reported and pages changed come back here.
    std::shared_ptr<AppTableMeta> tableMeta(TableRowView flagCell);

    const std::shared_ptr<BaseFilter>& filter() const { return filter_; }
    int page() const { return page_; }
    int refreshKey() const { return refreshKey_; }
    const std::vector<std::string>& checkedIds() const { return checkedIds_; }
    const std::vector<std::string>& checkedCodes() const { return checkedCodes_; }
    const std::vector<std::string>& checkedNames() const { return checkedNames_; }
    const std::vector<Patient>& checkedPatients() const { return checkedPatients_; }
    const std::string& markedId() const { return markedId_; }
    const QString& reason() const { return reason_; }

    // Inputs of the table.
    void onChangeChecked(const TableRows& checked);
    void onChangePage(int page);
    // A new grid loads the stored page; the checks and the mark start empty with it.
    void reload();

    // Row actions.
    void openProfile(const Patient& patient);
    QCoro::Task<void> bookAppointment(Patient patient);
    QCoro::Task<void> deletePatient(Patient patient);
    QCoro::Task<void> inactivatePatient(Patient patient);
    // Exactly two checked: the marked one becomes the primary patient of the request.
    QCoro::Task<void> requestMerge();

    // Seen by the refresh observer; also run once when the list is made.
    void onAppChanged();

signals:
    void changed();
    // The grid is to be replaced (the refresh key rose).
    void reloadRequested();

private:
    void clearChecks();
    void removeOwnMark();

    PatientListView& view_;
    QPointer<AppProvider> app_;
    std::shared_ptr<BaseFilter> filter_;
    int page_ = 0;
    int refreshKey_ = 0;
    std::vector<std::string> checkedIds_, checkedCodes_, checkedNames_;
    std::vector<Patient> checkedPatients_;
    std::string markedId_;
    QString reason_;
    bool refreshPosted_ = false;
    DelayTimer* refreshDelay_;
    LoadSlot deleteSlot_{this};
    LoadSlot inactivateSlot_{this};
    LoadSlot mergeSlot_{this};
};

// The drawer's "Apply": with a callback and a ticked patient the callback gets the first; else
// the whole list, empty included, becomes the application's chosen patients.
void applyPatientChoice(const std::vector<Patient>& ticked, const std::function<void(const Patient&)>& onChosen);

} // namespace his
