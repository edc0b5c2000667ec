#pragma once

// The outpatient tab of the doctor's work list: the practitioner's appointments and queue entries
// of a day range, merged into one list (appointments first), with each visit's form texts and
// insurance claim line looked up for the rows afterwards; the call of a patient and its end.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/appointment/lc_appointment_queue.h"
#include "core/base/base_filter.h"
#include "core/base/string_extensions.h"
#include "core/base/json.h"
#include "core/net/load_slot.h"
#include "core/net/response_helper.h"
#include "core/orders/emd_records.h"

namespace his {

class AppProvider;

// The button of a row's call cell: the end of a running call, a call, or none (a row that is
// served, closed or being booked, and one without an id to address).
enum class OpdCallButton { none, call, endCall };
OpdCallButton opdCallButton(const LcAppointmentQueue& row);

class OpdWorkListController : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultPageSize = 50;
    static constexpr int kClaimLineLimit = 100;

    explicit OpdWorkListController(AppProvider& app, QObject* parent = nullptr);

    const std::string& dateRange() const { return dateRange_; }
    int page() const { return page_; }
    int pageSize() const { return pageSize_; }
    // Both sources' totals added together.
    int total() const { return total_; }
    // Pages until both sources have run out (each page asks `pageSize` of each source).
    int pageCount() const;
    bool loading() const { return loading_; }
    int tableRevision() const { return tableRevision_; }
    const std::vector<LcAppointmentQueue>& rows() const { return rows_; }
    const std::vector<BaseFilterMapRequest>& headerFilters() const { return headerFilters_; }
    // Visit id → {"primaryDiagnosis", "consultationType", "chiefComplaint", "note", ...}.
    const Json& openEhrData() const { return openEhrData_; }
    // Visit id → its most recently created claim line.
    const std::map<std::string, EmdDiagnosis>& emdDiagnoses() const { return emdDiagnoses_; }
    const std::vector<std::string>& locationIds() const { return locationIds_; }

    // The tab's start: takes the range, reads the practitioner's locations, then searches.
    QCoro::Task<void> start(std::string dateRange);
    // The host's rebuild with a range: page 0, rows and header terms emptied, a new search.
    void setDateRange(std::string dateRange);
    void onChangePage(int page);
    void onItemCountChange(int count);
    // Every condition of every group of the header search's filter, in order; back to page 0.
    void setAppointmentSearchBody(const BaseFilter& filter);
    void raiseTableRevision();

    // Calls the row's patient in (an appointment or a queue entry by its id, without a body). On
    // success the first row with that id becomes "CALLING" and the table revision rises; the toast
    // says "Called". A failure shows the reply's message and leaves the rows as they were.
    QCoro::Task<void> callNextPatient(LcAppointmentQueue row);
    // Puts the row back to "BOOKED" (an update carrying only that status), then as the call does,
    // with "Call ended".
    QCoro::Task<void> endCall(LcAppointmentQueue row);

    // The logged practitioner's location ids (empty without a practitioner).
    QCoro::Task<void> init();
    // One run: appointments, then queue entries, then the two lookups started without waiting.
    // A newer run drops every reply of this one, its lookups' included. Never throws.
    QCoro::Task<void> search();
    // The steps of a run; called on their own they belong to the latest run.
    QCoro::Task<void> searchAppointments(std::optional<LoadSlot::Ticket> run = std::nullopt);
    QCoro::Task<void> searchQueue(std::optional<LoadSlot::Ticket> run = std::nullopt);
    QCoro::Task<void> getOpenEhrData(std::optional<LoadSlot::Ticket> run = std::nullopt);
    QCoro::Task<void> searchEmdDiagnoses(std::optional<LoadSlot::Ticket> run = std::nullopt);

    // The search bodies of the current state.
    BaseFilter appointmentFilter() const;
    BaseFilter queueFilter() const;

signals:
    void changed();

private:
    void notify() { emit changed(); }
    LoadSlot::Ticket ticketOf(std::optional<LoadSlot::Ticket> run);
    void startSearch();
    std::string practitionerId() const;
    // The first row with that id takes the status; false when no row has it.
    bool setRowStatus(const std::string& id, const std::string& status);
    void finishCall(const ResponseMeta& reply, const std::string& id, const std::string& status, const char* doneKey);

    AppProvider& app_;
    std::string dateRange_;
    int page_ = 0;
    int total_ = 0;
    int appointmentTotal_ = 0;
    int queueTotal_ = 0;
    bool loading_ = false;
    int tableRevision_ = 0;
    int pageSize_ = kDefaultPageSize;
    std::vector<LcAppointmentQueue> rows_;
    std::vector<BaseFilterMapRequest> headerFilters_;
    Json openEhrData_ = Json::object();
    std::map<std::string, EmdDiagnosis> emdDiagnoses_;
    std::vector<std::string> locationIds_;
    LoadSlot run_{this};
    std::optional<LoadSlot::Ticket> latestRun_;
    LoadSlot init_{this};
};

} // namespace his
