#pragma once

// The planned-surgery list: the surgeries of a date range that have left the queue, filtered by
// status tab, the surgery whose details are open, the ones ticked for confirmation, and every
// step that moves a surgery along: confirm, register for planning, start, complete, cancel and
// the four recorded times. The list holds shared surgeries, so the details screen and the dialogs
// change the same objects it shows; each accepted step is mirrored into them without a reload.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/base/delay_timer.h"
#include "core/base/value_label_items.h"
#include "core/net/load_slot.h"
#include "core/net/response_helper.h"
#include "core/theatre/theatre_records.h"

namespace his {

class OTSurgeryListProvider : public QObject {
    Q_OBJECT
public:
    using SurgeryPtr = std::shared_ptr<Surgery>;
    // The tab that shows every status.
    static constexpr const char* kAllTab = "All";
    // How many pages one search reads at most before it marks the list cut.
    static constexpr int kMaxPages = 50;

    // Starts with today as both dates and loads at once (the option lists, then the list).
    explicit OTSurgeryListProvider(BaseFilter filter, QObject* parent = nullptr);

    const BaseFilter& filter() const { return filter_; }
    // Every loaded surgery, in reply order.
    const std::vector<SurgeryPtr>& surgeries() const { return surgeries_; }
    // The loaded surgeries of the chosen tab's status; all of them on the tab "All".
    std::vector<SurgeryPtr> getSurgeriesList() const;
    const std::vector<DropdownItem>& cancelReasons() const { return cancelReasons_; }
    // The server's total of matching surgeries.
    int count() const { return count_; }
    bool isLoading() const { return isLoading_; }
    // The search stopped before it had every matching surgery (a later page failed, or there
    // were more than kMaxPages pages).
    bool isListCut() const { return isListCut_; }
    const std::optional<std::string>& selectedStatus() const { return selectedStatus_; }
    // "All", then every status but "QUEUED", in the status table's order.
    const std::vector<std::string>& statusTabs() const { return statusTabs_; }
    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }
    // The surgery whose details are open; null when none is.
    const SurgeryPtr& selectedSurgery() const { return selectedSurgery_; }
    // The value of the date term: "yyyy-MM-dd 00:00:00 - yyyy-MM-dd 23:59:59".
    const std::string& dateRange() const { return dateRange_; }
    // The surgeries ticked for confirmation, in the order ticked.
    const std::vector<SurgeryPtr>& selectedSurgeries() const { return selectedSurgeries_; }
    bool isTableShown() const { return isTableShown_; }

    // The date term from the two dates, then a new search.
    void onChangeDateValue();
    void onChangeDate(DateTime start, DateTime end);
    // Every page of the surgeries of the range that are not "QUEUED", with the filter's own terms.
    // Only the latest search fills the list; a failed one leaves it empty.
    QCoro::Task<void> getSurgeries();
    // Appends the theatre's cancellation reasons, labelled by their translated title-case text.
    QCoro::Task<void> getEnums();
    // The table's filter (header searches, sort, page), then a new search.
    void onChangeFilter(BaseFilter filter);
    void onChangeTab(int index);
    void toggleCollapse();
    // Closes the details, then opens them on the surgery 10 ms later (so they are built anew, also
    // for the surgery already open); a "QUEUED" surgery is ignored.
    void selectSurgery(SurgeryPtr surgery);
    void clearSelectedSurgery();
    // Ticks the surgery for confirmation, or unticks it when it is ticked.
    void onChangeSelectedSurgeries(const SurgeryPtr& surgery);

    // Confirms the ticked surgeries; on success they turn "CONFIRMED" and the ticks are cleared.
    // Nothing is sent with nothing ticked.
    QCoro::Task<void> confirmSurgery();
    // Registers the surgery's procedure as an order of its visit; the success or error popup tells
    // the outcome. The list is not reloaded.
    QCoro::Task<void> surgeryPlan(SurgeryPtr surgery);
    // Cancels the surgery with the reason code; on success it turns "CANCELLED" with a toast, a
    // failure shows the server's message.
    QCoro::Task<void> cancelSurgery(SurgeryPtr surgery, std::string reasonCode);
    // The status of the listed surgery with the same id; nothing when none is listed.
    void changeSurgeryStatus(const Surgery& surgery, const std::string& status);

    // Record the anaesthesia start or end; on success the surgery gets the time. Each update
    // carries the surgery's current team, so no member is lost.
    QCoro::Task<ResponseHelper<Surgery>> startAnesthesia(SurgeryPtr surgery, DateTime at);
    QCoro::Task<ResponseHelper<Surgery>> endAnesthesia(SurgeryPtr surgery, DateTime at);
    // Starts the surgery: on success it turns "IN_PROGRESS" and its theatre "OCCUPIED". A failed
    // start changes nothing and sends no room state.
    QCoro::Task<ResponseHelper<NoResult>> startSurgery(SurgeryPtr surgery, DateTime at);
    // Completes the surgery: on success it turns "COMPLETED" and its theatre "TURNOVER_CLEANING".
    QCoro::Task<ResponseHelper<NoResult>> completeSurgery(SurgeryPtr surgery, DateTime at);
    // Corrects one recorded time: "anesthesiaStart", "anesthesiaEnd", "actualStart" or
    // "actualEnd". The status stays; any other key sends nothing.
    QCoro::Task<ResponseHelper<Surgery>> updateSurgeryTime(SurgeryPtr surgery, std::string timeKey, DateTime at);

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }
    void onInit();
    void showPendingSelection();
    QCoro::Task<ResponseHelper<NoResult>> surgeryStep(SurgeryPtr surgery, DateTime at, bool start);

    BaseFilter filter_;
    std::vector<SurgeryPtr> surgeries_;
    std::vector<DropdownItem> cancelReasons_;
    int count_ = 0;
    bool isLoading_ = false;
    bool isListCut_ = false;
    std::optional<std::string> selectedStatus_;
    std::vector<std::string> statusTabs_;
    DateTime startDate_;
    DateTime endDate_;
    SurgeryPtr selectedSurgery_;
    SurgeryPtr pendingSelection_;
    std::string dateRange_;
    std::vector<SurgeryPtr> selectedSurgeries_;
    bool isTableShown_ = true;
    DelayTimer reselect_{this};
    LoadSlot search_{this};
    LoadSlot enums_{this};
};

} // namespace his
