#pragma once

// The blood order list ("/blood-order"): the orders in one card, ten a page from the server,
// with "Create_order" in the card's title row. A row's menu shows or edits the order in the order
// form, or cancels it with a reason.

#include <memory>
#include <optional>

#include <QCoroTask>
#include <QWidget>

#include "core/blood_bank/blood_order.h"
#include "core/blood_bank/blood_order_provider.h"
#include "core/store/app_enums.h"

namespace his {

class AppCard;
class AppSolidButton;
class AppTable;
struct AppTableMeta;

class BloodOrdersScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/blood-order";

    explicit BloodOrdersScreen(QWidget* parent = nullptr);
    ~BloodOrdersScreen() override;

    BloodOrderProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }
    AppSolidButton* createButton() const { return create_; }

    // The toolbar's and the rows' actions.
    QCoro::Task<void> open(std::optional<BloodOrder> order, DialogType mode);
    QCoro::Task<void> cancel(BloodOrder order);

private:
    std::shared_ptr<AppTableMeta> tableMeta();

    BloodOrderProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
    AppSolidButton* create_ = nullptr;
};

} // namespace his
