#pragma once

// The inpatient stays of one status ("ADMITTED" or "DISCHARGED"), sixteen to a page, newest
// admission first, optionally of one ward. Each page's rows get their request's primary
// diagnosis, the patient's allergies and red flags, and the insurance claim line of their visit.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/value_label_items.h"
#include "core/directory/location.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/load_slot.h"
#include "core/orders/emd_records.h"

namespace his {

// What a row's record-number cell is coloured for: red flags first, then allergies.
enum class PatientAlertLevel { None, Allergy, RedFlag };

class IPDAdmittedListProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 16;

    // Loads the ward options and the first page at once.
    explicit IPDAdmittedListProvider(std::string status, QObject* parent = nullptr);

    const std::string& status() const { return status_; }
    const BaseFilter& searchBody() const { return searchBody_; }
    int page() const { return page_; }
    int totalPage() const { return totalPage_; }
    int totalCount() const { return totalCount_; }
    const std::vector<Admission>& admissions() const { return admissions_; }
    bool isLoading() const { return isLoading_; }
    const std::vector<DropdownItem>& wardOptions() const { return wardOptions_; }
    const std::optional<Location>& ward() const { return ward_; }
    // The claim line of each listed visit, by visit id.
    const std::map<std::string, EmdDiagnosis>& emdDiagnoses() const { return emdDiagnoses_; }
    const EmdDiagnosis* emdDiagnosisOf(const Admission& admission) const;

    // The wards of base type "IPD"; a failed search leaves the options empty.
    QCoro::Task<void> searchLocation();
    // The current page with the fixed terms (base type, status, the ward), newest admission
    // first. A failed search keeps the rows and shows the server's message. The rows' red flags
    // and allergies are read before the loading flag clears; their diagnoses and claim lines
    // arrive when they do.
    QCoro::Task<void> searchAdmission();
    // A ward option's value (the ward's map as text); back to page 0. An absent or unreadable
    // value changes nothing.
    void onChangeWard(const std::optional<QString>& value);
    // The header search's filter; back to page 0, the chosen ward kept.
    void setSearchBody(BaseFilter filter);
    void onChangePage(int page);

    // Opens the stay's details in a tab.
    static void openDetails(const Admission& admission);
    // "IPD (" + the patient's full name + ")".
    static std::string detailsTabTitle(const Admission& admission);
    // "/idp-details?id=" + the admission id, encoded.
    static std::string detailsTabPath(const Admission& admission);
    static PatientAlertLevel alertLevel(const Admission& admission);

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }
    void prepareSearchBody();
    QCoro::Task<void> getIcds(LoadSlot::Ticket ticket);
    QCoro::Task<void> getPatientAllergyAndRedFlags(LoadSlot::Ticket ticket);
    QCoro::Task<void> getRowAlerts(LoadSlot::Ticket ticket, std::size_t row, std::string patientId);
    QCoro::Task<void> getEmdDiagnoses(LoadSlot::Ticket ticket);

    std::string status_;
    BaseFilter searchBody_;
    int page_ = 0;
    int totalPage_ = 0;
    int totalCount_ = 0;
    std::vector<Admission> admissions_;
    bool isLoading_ = false;
    std::vector<DropdownItem> wardOptions_;
    std::optional<Location> ward_;
    std::map<std::string, EmdDiagnosis> emdDiagnoses_;
    LoadSlot wards_{this};
    LoadSlot search_{this};
};

} // namespace his
