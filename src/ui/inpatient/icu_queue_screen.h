#pragma once

// The intensive-care unit's queue ("/icu-queue"): every "ICU" request in one card, newest first,
// sixteen to a page, completed ones tinted green. A request still "REQUESTED" is admitted to a
// unit bed ("Confirm"), edited or cancelled with a reason from its row menu; each of these loads
// the same page again. A refresh mark on the path searches again.

#include <memory>

#include <QCoroTask>
#include <QWidget>

#include "core/inpatient/icu_queue_provider.h"
#include "core/inpatient/inpatient_records.h"

namespace his {

class AppCard;
class AppTable;
struct AppTableMeta;

class ICUQueueScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/icu-queue";

    explicit ICUQueueScreen(QWidget* parent = nullptr);
    ~ICUQueueScreen() override;

    ICUQueueProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }

    // The row actions.
    QCoro::Task<void> showAdmitDialog(AdmissionQueue request);
    QCoro::Task<void> showQueueDialog(AdmissionQueue request);
    QCoro::Task<void> showCancelDialog(AdmissionQueue request);

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void showRows();

    ICUQueueProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
