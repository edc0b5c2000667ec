#pragma once

// The blood requests to other hospitals ("/blood-requests"): the requests in one card, ten a page
// from the server, with "Create_request" beside the title. A row's menu shows or edits the
// request, books a received unit into the stock (for requests still REQUESTED or IN_STOCK, one
// booking at a time) or deletes the request with a reason.

#include <memory>

#include <QCoroTask>
#include <QWidget>

#include "core/blood_bank/blood_request.h"
#include "core/blood_bank/blood_request_provider.h"
#include "core/store/app_enums.h"

namespace his {

class AppCard;
class AppSolidButton;
class AppTable;
struct AppTableMeta;

class BloodRequestScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/blood-requests";

    explicit BloodRequestScreen(QWidget* parent = nullptr);
    ~BloodRequestScreen() override;

    BloodRequestProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }
    AppSolidButton* createButton() const { return create_; }

    // The row actions and the Create_request button.
    QCoro::Task<void> showRequestDialog(std::optional<BloodRequest> request, DialogType mode);
    QCoro::Task<void> showBloodStockDialog(BloodRequest request);
    QCoro::Task<void> showDeleteDialog(BloodRequest request);

private:
    std::shared_ptr<AppTableMeta> tableMeta();

    BloodRequestProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppSolidButton* create_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
