#pragma once

// The patient's past history in the record explorer: the outpatient visits, the admissions with
// their visits, the laboratory results and the radiology studies of a date window (the last
// seven days at first), arranged in an "OPD" branch of speciality groups and an "IPD" branch of
// admission groups, each with four sub-groups. Items describe what they show; the view makes
// their widgets when one is clicked.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/app/table/table_meta.h"
#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/emr/record_explorer_provider.h"
#include "core/inpatient/inpatient_records.h"
#include "core/lab/specimen.h"
#include "core/net/load_slot.h"
#include "core/patient/patient.h"
#include "core/radiology/radiology_records.h"
#include "core/reception/visit.h"

namespace his {

// The titles of the groups the holder makes; the view shows them translated.
inline constexpr const char* kPastHistoryGroupTextKeys[] = {"OPD", "IPD", "Doctor_notes", "Doctor_orders",
                                                            "Laboratory_results", "Diagnostic_imaging_results"};

enum class PastHistoryKind { notes, orders, laboratory, radiology };

// What an item shows when clicked.
struct PastHistoryContent {
    PastHistoryKind kind = PastHistoryKind::notes;
    std::string visitId;    // notes, orders; the result's visit for laboratory ("" when none)
    std::string patientId;  // orders
    std::optional<LabOrderResult> result;
    std::optional<RadiologyStudy> study;
};

struct PastHistoryItem {
    std::uint64_t key = 0;  // tells the items apart: no two the holder made share one
    std::string title;
    std::optional<std::string> summaryVisitId;  // the hover summary is this visit's encounter
    HistoryItemType type = HistoryItemType::widget;
    std::vector<Json> tableRows;  // the `table` kind
    PastHistoryContent content;   // the `widget` kind
    std::optional<std::string> id;
};

using PastHistoryGroup = HistoryGroup<PastHistoryItem>;
// The indices leading from the top groups to a group: {0} is "OPD", {0, 2} its third child.
using HistoryGroupPath = std::vector<std::size_t>;

// What one speciality gathered in a fetch.
struct SpecialityHistory {
    std::vector<Visit> notes;
    std::vector<Visit> orders;
    std::vector<LabOrderResult> results;
    std::vector<RadiologyStudy> studies;
};

// Speciality name ("" for none) in the order first met.
using SpecialityHistories = std::vector<std::pair<std::string, SpecialityHistory>>;

class PastHistoryProvider : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kWindowSeconds = 604800;
    static constexpr const char* kNotes = "Doctor_notes";
    static constexpr const char* kOrders = "Doctor_orders";
    static constexpr const char* kResults = "Laboratory_results";
    static constexpr const char* kImaging = "Diagnostic_imaging_results";
    static constexpr const char* kDateFormat = "yyyy/MM/dd HH:mm";

    // The window ends now and starts seven days before; starts fetchResults without waiting.
    explicit PastHistoryProvider(std::string patientId, QObject* parent = nullptr);

    const std::string& patientId() const { return patientId_; }
    // "OPD" then "IPD".
    const std::vector<PastHistoryGroup>& histories() const { return histories_; }
    const std::optional<PastHistoryItem>& selectedItem() const { return selectedItem_; }
    bool isSelected(const PastHistoryItem& item) const { return selectedItem_ && selectedItem_->key == item.key; }
    double listWidth() const { return pane_.listWidth; }
    const DateTime& startDate() const { return pane_.startDate; }
    const DateTime& endDate() const { return pane_.endDate; }
    const SpecialityHistories& groupedBySpeciality() const { return grouped_; }
    // The patient of the first outpatient visit of the latest fetch that found any.
    const std::optional<Patient>& patient() const { return patient_; }
    // The group at the path; null when there is none.
    const PastHistoryGroup* group(const HistoryGroupPath& path) const;

    // Reloads the window: outpatient visits, laboratory results, radiology studies, then (not
    // awaited) the admissions one by one. A newer fetch drops every later reply of this one.
    // Every failed search adds nothing and shows nothing. Never throws.
    QCoro::Task<void> fetchResults();

    // A date strictly before the end (after the start) is taken and fetched; others are ignored.
    void onChangeStartDate(const std::optional<DateTime>& date);
    void onChangeEndDate(const std::optional<DateTime>& date);
    // Adds a drag's movement; kept only strictly between 100 and 500.
    void onUpdateListWidth(double drag);
    // Flips the group's fold; a path that leads nowhere changes nothing.
    void onChangeExpansion(const HistoryGroupPath& path);
    void onClickHistoryItem(const PastHistoryItem& item);

    // The columns of a `table` item's rows, from the first row's map: numbered from 1, text columns.
    static TableColumns getTableData(const std::vector<Json>& rows);
    // "dateCreated" → "Date_created" (a translation key).
    static std::string getTableHeader(const std::string& key);
    // A map value is read through its "fullName", else its "name"; other keys as they are.
    static std::string getTableKey(const std::string& key, const Json& value);

    // The notes item of a visit.
    PastHistoryItem getNoteItemTemplates(const std::string& title, const std::string& visitId);
    // The patient's terms and the window as whole days, newest first.
    BaseFilter getBaseFilter() const;

    // The "View" of a notes item: the visit's record in a new tab, opened as an outpatient record
    // from the visit's appointment; nothing when it has none or the search fails.
    QCoro::Task<void> openVisitRecord(std::string visitId);

signals:
    void changed();

private:
    QCoro::Task<void> getAdmissions(LoadSlot::Ticket ticket);
    void generateOutPatientVisit();
    SpecialityHistory& speciality(const std::string& name);
    PastHistoryGroup specialityGroup(const std::string& name, const SpecialityHistory& material);
    PastHistoryGroup admissionGroup(const Admission& admission, const std::vector<Visit>& visits);
    PastHistoryItem ordersItem(const std::string& title, const std::string& visitId);
    PastHistoryItem item(std::string title, PastHistoryContent content);
    PastHistoryGroup* mutableGroup(const HistoryGroupPath& path);

    std::string patientId_;
    std::vector<PastHistoryGroup> histories_;
    std::optional<PastHistoryItem> selectedItem_;
    HistoryPane pane_;
    SpecialityHistories grouped_;
    std::optional<Patient> patient_;
    std::uint64_t lastKey_ = 0;
    LoadSlot fetch_{this};
    LoadSlot opening_{this};
};

} // namespace his
