#pragma once

// The transfer requests of a ward ("/idp-requests" for the inpatient wards, "/icu-request" for
// intensive care): a "Ward" tab of the requests into the route's base type, with each row's audit
// history, and a "Practitioner" tab of the change-of-doctor requests. A requested ward transfer
// is approved by naming the receiving doctor, an approved one confirmed into a room with a free
// bed, a change of doctor approved by naming the new doctor; each success reloads its tab. A
// refresh mark on the route's own path reloads both.

#include <memory>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/app/route_args.h"
#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/resolve_request_provider.h"

class QLabel;

namespace his {

class AppTable;
class TabsWidget;
struct AppTableMeta;

class AdmissionTransferRequestScreen : public QWidget {
    Q_OBJECT
public:
    AdmissionTransferRequestScreen(const TransferRequestArgs& args, QWidget* parent = nullptr);
    ~AdmissionTransferRequestScreen() override;

    ResolveRequestProvider& provider() { return provider_; }
    TabsWidget* tabs() const { return tabs_; }
    // The tab's grid, or null while the tab has not been shown.
    AppTable* table(TransferTab tab) const;

    // The row actions; each reloads its tab after a success.
    QCoro::Task<void> approveWard(TransferRequest request);
    QCoro::Task<void> confirmRoom(TransferRequest request);
    QCoro::Task<void> approvePractitioner(TransferRequest request);

private:
    std::shared_ptr<AppTableMeta> tableMeta(TransferTab tab);
    QWidget* buildTable(TransferTab tab, QWidget* parent);
    // A tab whose reload key moved fetches again.
    void reloadChangedTabs();

    ResolveRequestProvider provider_;
    QLabel* title_ = nullptr;
    TabsWidget* tabs_ = nullptr;
    QPointer<AppTable> ward_;
    QPointer<AppTable> practitioner_;
    int wardKey_ = 0;
    int practitionerKey_ = 0;
};

} // namespace his
