#pragma once

// The outpatient report of a period: the appointments and the reception queue entries (emergency
// entries left out) of the period, optionally of one speciality and one practitioner, 50 of each
// to a page, with each visit's clinical facts and its newest insurance claim line.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/appointment/lc_appointment_queue.h"
#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/net/load_slot.h"
#include "core/orders/emd_records.h"

namespace his {

class ReportAmbulatoryProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;

    // Today as the period; starts the first load.
    explicit ReportAmbulatoryProvider(QObject* parent = nullptr);

    int page() const { return page_; }
    // Both lists' totals added together.
    int totalCount() const { return totalCount_; }
    // Pages until both lists have run out.
    int pageCount() const;
    bool loading() const { return loading_; }
    // Appointments first, then queue entries.
    const std::vector<LcAppointmentQueue>& rows() const { return rows_; }
    const DateTime& start() const { return start_; }
    const DateTime& end() const { return end_; }
    // The rows' visit ids once each, in row order ("" for a row without a visit).
    const std::vector<std::string>& visitIds() const { return visitIds_; }
    // Visit id → {"primaryDiagnosis", "note", "consultationType", ...}.
    const Json& clinicalData() const { return clinicalData_; }
    // Visit id → its newest claim line.
    const std::map<std::string, EmdDiagnosis>& claims() const { return claims_; }
    const std::optional<std::string>& specialityId() const { return specialityId_; }
    const std::optional<std::string>& practitionerId() const { return practitionerId_; }

    // A full reload: the two lists one after the other, then the facts and the claim lines side by
    // side. A newer reload drops every reply of this one. Never throws.
    QCoro::Task<void> fetch();
    void onChangePage(int page);
    // A new period starts at page 0.
    void onChangeDate(DateTime start, DateTime end);
    // None clears the choice; back to page 0.
    void onChooseSpecialty(std::optional<std::string> id);
    void onChoosePractitioner(std::optional<std::string> id);
    // The grid has no header search: nothing to do.
    void onChangeFilter(const BaseFilter&) {}

    // The search bodies of the current state.
    BaseFilter appointmentFilter() const;
    BaseFilter queueFilter() const;

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }
    void startFetch();
    void addVisitId(const std::optional<std::string>& id);
    QCoro::Task<void> searchAppointments(LoadSlot::Ticket ticket);
    QCoro::Task<void> searchQueue(LoadSlot::Ticket ticket);
    QCoro::Task<void> getOpenEhrData(LoadSlot::Ticket ticket);
    QCoro::Task<void> searchEmdDiagnoses(LoadSlot::Ticket ticket);

    int page_ = 0;
    int totalCount_ = 0;
    int appointmentTotal_ = 0;
    int queueTotal_ = 0;
    bool loading_ = false;
    std::vector<LcAppointmentQueue> rows_;
    DateTime start_;
    DateTime end_;
    std::vector<std::string> visitIds_;
    Json clinicalData_ = Json::object();
    std::map<std::string, EmdDiagnosis> claims_;
    std::optional<std::string> specialityId_;
    std::optional<std::string> practitionerId_;
    LoadSlot run_{this};
};

} // namespace his
