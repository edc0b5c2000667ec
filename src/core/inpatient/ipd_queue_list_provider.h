#pragma once

// The ward's admission queue: one page of the requests of one base type ("IPD" or "ICU") that are
// not completed, newest first, sixteen to a page, with the header search's terms; the
// cancellation of a request with its reason, and the marks of an admitted one, both in place.

#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/load_slot.h"

namespace his {

class IPDQueueListProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 16;

    // Searches at once.
    explicit IPDQueueListProvider(std::string baseType = "IPD", QObject* parent = nullptr);

    const BaseFilter& searchBody() const { return searchBody_; }
    const std::string& baseType() const { return baseType_; }
    int page() const { return page_; }
    int totalPage() const { return totalPage_; }
    int totalCount() const { return totalCount_; }
    const std::vector<AdmissionQueue>& admissionQueues() const { return admissionQueues_; }
    bool isLoading() const { return isLoading_; }
    // Raised after each change of a row in place.
    int refreshKey() const { return refreshKey_; }

    // The current page with the fixed terms (status not "COMPLETED", the base type), the sort by
    // "dateCreated" descending and the range. A failed search keeps the rows and counters.
    QCoro::Task<void> searchAdmissionQueue();
    // The header search's filter; back to page 0.
    void setSearchBody(BaseFilter filter);
    void onChangePage(int page);
    // Puts the request's status to "CANCELLED" with the reason; on success the row changes in
    // place (no new search) and the success toast shows; a failure shows the server's message and
    // changes nothing. True on success.
    QCoro::Task<bool> cancelQueueItem(AdmissionQueue admissionQueue, QString reason);
    // The request was admitted: its row turns "APPROVED" in place.
    void admitted(const std::string& admissionQueueId);

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }
    void prepareSearchBody();
    // The listed row of that id, or null.
    AdmissionQueue* listed(const std::string& id);

    std::string baseType_;
    BaseFilter searchBody_;
    int page_ = 0;
    int totalPage_ = 0;
    int totalCount_ = 0;
    std::vector<AdmissionQueue> admissionQueues_;
    bool isLoading_ = false;
    int refreshKey_ = 0;
    LoadSlot search_{this};
    LoadSlot cancel_{this};
};

} // namespace his
