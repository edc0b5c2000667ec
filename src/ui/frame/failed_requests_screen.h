#pragma once

#include <QWidget>

#include "core/app/failed_request_provider.h"

class QVBoxLayout;

namespace his {

// The writes waiting in the offline queue: one section per kind with a row per request (open,
// delete, resend) and, apart, the stored entries that cannot be read, which can be deleted. A
// registration opens in the registration drawer the patient area registers as
// "CreateProfileDrawer", with the entry's id as its "queuedRequestId".
class FailedRequestsScreen : public QWidget, public FailedRequestView {
    Q_OBJECT
public:
    explicit FailedRequestsScreen(QWidget* parent = nullptr);
    FailedRequestProvider& holder() { return holder_; }

    QCoro::Task<std::optional<bool>> confirmDelete(QString messageKey) override;

private:
    void render();
    QWidget* buildRow(int position, const QString& title, const std::string& id, bool resendable,
                      const FailedRequest* request);
    // A registration opens in the registration drawer, which takes it out of the queue once it
    // is registered; the list follows when the drawer closes.
    QCoro::Task<void> open(FailedRequest request);

    FailedRequestProvider holder_;
    QVBoxLayout* sections_;
};

} // namespace his
