#pragma once

// A patient's appointments, newest first, sixteen a page: the health summary (with each visit's
// clinical texts) and the order history (with the patient's card and one chosen appointment).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/appointment/appointment.h"
#include "core/base/base_filter.h"
#include "core/base/json.h"
#include "core/net/load_slot.h"
#include "core/patient/patient.h"

namespace his {

class PatientAppointmentPages : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 16;

    const std::string& patientId() const { return patientId_; }
    const std::vector<Appointment>& appointments() const { return appointments_; }
    const BaseFilter& filter() const { return filter_; }
    int page() const { return page_; }
    int totalPage() const { return totalPage_; }
    int total() const { return total_; }
    bool isLoading() const { return loading_; }
    int pageSize() const { return kPageSize; }

    // Asks the page the holder wants (requestedPage) with the kept filter.
    virtual QCoro::Task<void> searchAppointment() = 0;
    // The page view's change: the kept filter, the new page.
    QCoro::Task<void> onChangePage(int page);

signals:
    void changed();

protected:
    PatientAppointmentPages(std::string patientId, QObject* parent);

    struct Outcome {
        bool current = false;  // not overtaken and the holder still there
        bool succeeded = false;
        std::string message;   // the server's message of a failure
    };
    // Empties the list and asks for page `page` with the patient condition (replacing the earlier
    // one in the kept filter); the reply's list and counters, else an empty list. Loading ends
    // either way. Never throws.
    QCoro::Task<Outcome> searchPage(int page);
    // The terms the next pages search by besides the patient (a table's header search).
    void setSearchTerms(std::vector<BaseFilter::Group> groups) { filter_.filter = std::move(groups); }
    int requestedPage() const { return requestedPage_; }
    void setRequestedPage(int page) { requestedPage_ = page; }

private:
    std::string patientId_;
    std::vector<Appointment> appointments_;
    BaseFilter filter_;
    int page_ = 0;
    int requestedPage_ = 0;
    int totalPage_ = 0;
    int total_ = 0;
    bool loading_ = true;
    LoadSlot searchSlot_{this};
};

// The health summary of a patient: the appointments, then each visit's diagnosis, consultation
// type, complaint and note by visit id.
class EmrHealthSummaryState : public PatientAppointmentPages {
    Q_OBJECT
public:
    // Starts searchAppointment at once.
    explicit EmrHealthSummaryState(std::string patientId, QObject* parent = nullptr);

    const Json& openEhrData() const { return openEhrData_; }

    // A failure empties the table and shows the server's message (or "Error").
    QCoro::Task<void> searchAppointment() override;
    QCoro::Task<void> searchDiagnosis();
    // The table's header search: its terms and the patient's, from the first page.
    QCoro::Task<void> onHeaderFilter(BaseFilter filter);

private:
    Json openEhrData_ = Json::object();
    LoadSlot diagnosisSlot_{this};
};

// The order history of a patient: the patient's card and the pages of appointments, one of
// which may be chosen and continued with.
class OrderHistoryState : public PatientAppointmentPages {
    Q_OBJECT
public:
    // Starts getPatient and searchAppointment side by side.
    OrderHistoryState(std::string patientId, std::function<void(const Appointment&)> onContinue,
                      QObject* parent = nullptr);

    const std::optional<Patient>& patient() const { return patient_; }
    const std::optional<Appointment>& selected() const { return selected_; }

    QCoro::Task<void> getPatient();
    // A failure leaves the page empty.
    QCoro::Task<void> searchAppointment() override;
    // Chooses the appointment; the chosen one again clears the choice.
    void onSelectOrder(const Appointment& appointment);
    // Hands the chosen appointment on; false without one.
    bool onContinue();

private:
    std::function<void(const Appointment&)> onContinue_;
    std::optional<Patient> patient_;
    std::optional<Appointment> selected_;
    LoadSlot patientSlot_{this};
};

} // namespace his
