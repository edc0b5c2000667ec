#pragma once

// The intensive-care unit's queue ("/icu-queue"): every request of base type "ICU", whatever its
// status, newest first, sixteen to a page at the pager's page. A request still "REQUESTED" can be
// admitted, edited or cancelled; a cancellation sends only the status and the reason and loads
// the same page again.

#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/load_slot.h"

namespace his {

// What a queue row offers, in the row menu's order.
enum class ICUQueueAction { confirm, edit, cancel };

class ICUQueueProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 16;

    // Searches at once.
    explicit ICUQueueProvider(QObject* parent = nullptr);

    const BaseFilter& searchBody() const { return searchBody_; }
    int page() const { return page_; }
    int totalPage() const { return totalPage_; }
    int totalCount() const { return totalCount_; }
    const std::vector<AdmissionQueue>& admissionQueues() const { return admissionQueues_; }
    bool isLoading() const { return isLoading_; }

    // The current page: base type "ICU", newest "dateCreated" first, sixteen rows. A failed
    // search keeps the rows and counters; the latest search sets them.
    QCoro::Task<void> searchAdmissionQueue();
    void onChangePage(int page);
    // The header search's filter; back to page 0, the fixed terms added again.
    void setSearchBody(BaseFilter filter);
    // Puts the request to "CANCELLED" with the reason (an empty one is allowed and not sent);
    // success loads the same page again, a failure shows the server's message in the error toast
    // and keeps the row. True on success.
    QCoro::Task<bool> cancelQueue(AdmissionQueue request, QString reason);

    // Only a request still "REQUESTED" can be admitted, edited or cancelled.
    static std::vector<ICUQueueAction> actionsFor(const std::optional<std::string>& status);
    static const char* labelKey(ICUQueueAction action);

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }

    BaseFilter searchBody_;
    int page_ = 0;
    int totalPage_ = 0;
    int totalCount_ = 0;
    std::vector<AdmissionQueue> admissionQueues_;
    bool isLoading_ = false;
    LoadSlot search_{this};
};

} // namespace his
