#pragma once

// The blood stock ("/blood-stock"): the bank's units in one card, sixteen a page from the server,
// with "Add" beside the title for a unit of the bank's own donations. A row's menu edits the
// unit, adds a new one or discards the unit after a confirmation; the row shows a change once
// the server stored it.

#include <memory>
#include <optional>

#include <QCoroTask>
#include <QWidget>

#include "core/blood_bank/blood_stock.h"
#include "core/blood_bank/blood_stock_provider.h"
#include "core/store/app_enums.h"

namespace his {

class AppCard;
class AppSolidButton;
class AppTable;
struct AppTableMeta;

class BloodStockScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/blood-stock";

    explicit BloodStockScreen(QWidget* parent = nullptr);
    ~BloodStockScreen() override;

    BloodStockProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }
    AppSolidButton* addButton() const { return add_; }

    // The row actions and the Add button.
    QCoro::Task<void> edit(BloodStock unit);
    QCoro::Task<void> add();
    QCoro::Task<void> discard(BloodStock unit);

private:
    std::shared_ptr<AppTableMeta> tableMeta();

    BloodStockProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppSolidButton* add_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
