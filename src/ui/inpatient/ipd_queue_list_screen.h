#pragma once

// The ward's admission queue ("/idp-queue-list"): the open inpatient requests in one card, newest
// first, sixteen to a page, admitted rows green and cancelled ones red. A request still
// "REQUESTED" is admitted to a bed, edited or cancelled with a reason from its row. A patient
// another screen leaves behind opens a new request for them once; a refresh mark on the path
// searches again.

#include <memory>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/ipd_queue_list_provider.h"

namespace his {

class AppCard;
class AppTable;
struct AppTableMeta;

class IPDQueueListScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/idp-queue-list";

    explicit IPDQueueListScreen(QWidget* parent = nullptr);
    ~IPDQueueListScreen() override;

    IPDQueueListProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }

    // The row actions.
    QCoro::Task<void> admit(AdmissionQueue entry);
    QCoro::Task<void> edit(AdmissionQueue entry);
    QCoro::Task<void> cancel(AdmissionQueue entry);

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void showRows();
    // The first patient another screen left behind gets a new request, once.
    void takePendingPatient();

    IPDQueueListProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
    bool patientPosted_ = false;
};

} // namespace his
