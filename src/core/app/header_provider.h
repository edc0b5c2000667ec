#pragma once

#include <vector>

#include <QObject>

#include "core/net/failed_request.h"

namespace his {

// The header's own state: the requests waiting in the offline queue, read once when the header
// is created. Owned by the header; every change notifies.
class HeaderProvider : public QObject {
    Q_OBJECT
public:
    explicit HeaderProvider(QObject* parent = nullptr);

    const std::vector<FailedRequest>& failedRequests() const { return failedRequests_; }
    int failedRequestCount() const { return int(failedRequests_.size()); }

    // Reads every value of the local "failedRequests" box; one that does not read as a request
    // is left out. The store answers at once, so no reply can arrive late.
    void loadFailedRequests();

signals:
    void changed();

private:
    std::vector<FailedRequest> failedRequests_;
};

} // namespace his
