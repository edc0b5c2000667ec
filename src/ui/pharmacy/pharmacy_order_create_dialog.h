#pragma once

// The creation of a ward's drug-order collection: the period, the ward (of the logged
// practitioner's assignments), the preview of the ward's prescribed drugs as a grid of lines
// against patients, the two warehouses and "Order". Answers true once a collection was made;
// "Cancel" and the close cross answer nothing.

#include <optional>

#include <QCoroTask>

#include "core/base/date_time.h"
#include "core/pharmacy/order_collection_draft.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;

namespace his {

class AppAutoCompleteAsync;
class AppDatePicker;
class AppDropdown;
class AppLoading;
class AppNotfound;
class AppSolidButton;
class DialogRegistry;
class OrderPreviewGrid;

class PharmacyOrderCreateDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    // Asks the practitioner's wards at once.
    PharmacyOrderCreateDialog(QWidget* parent, std::optional<DateTime> start, std::optional<DateTime> end);

    static QCoro::Task<std::optional<bool>> open(QWidget* parent, std::optional<DateTime> start,
                                                 std::optional<DateTime> end);

    OrderCollectionDraft& draft() { return draft_; }
    AppDatePicker* startField() const { return start_; }
    AppDatePicker* endField() const { return end_; }
    AppDropdown* wardField() const { return ward_; }
    AppAutoCompleteAsync* sourceField() const { return source_; }
    AppAutoCompleteAsync* targetField() const { return target_; }
    OrderPreviewGrid* grid() const { return grid_; }
    QLabel* totalLabel() const { return total_; }
    AppSolidButton* orderButton() const { return order_; }

    // "Order": closes with true once the collection was made.
    QCoro::Task<void> order();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildFieldRow();
    AppAutoCompleteAsync* buildWarehouseField(const char* name, const QString& label, bool target);
    void render();

    OrderCollectionDraft draft_;
    QWidget* fields_ = nullptr;
    AppDatePicker* start_ = nullptr;
    AppDatePicker* end_ = nullptr;
    AppDropdown* ward_ = nullptr;
    AppAutoCompleteAsync* source_ = nullptr;
    AppAutoCompleteAsync* target_ = nullptr;
    AppLoading* loading_ = nullptr;
    AppNotfound* notFound_ = nullptr;
    OrderPreviewGrid* grid_ = nullptr;
    QLabel* total_ = nullptr;
    AppSolidButton* order_ = nullptr;
};

// Registers the dialog under its key.
void registerPharmacyOrderCreateDialog(DialogRegistry& dialogs);

} // namespace his
