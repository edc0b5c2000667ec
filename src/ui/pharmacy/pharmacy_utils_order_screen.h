#pragma once

// The supplies order ("/pharmacy-utils-order"): the orders grid, empty while the server offers no
// supplies-order endpoint, and "Create" opening the drug-choosing dialog. The dialog searches the
// ERP's drugs and keeps the chosen ones with their quantities; it sends nothing, so it has no
// "Save".

#include <QWidget>

#include <QCoroTask>

#include "core/pharmacy/supplies_order_model.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QVBoxLayout;

namespace his {

class AppFormField;
class AppSolidButton;
class AppTable;
class RebuildHost;

class PharmacyUtilsOrderCreateDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    explicit PharmacyUtilsOrderCreateDialog(QWidget* parent);

    SuppliesOrderModel& model() { return model_; }
    AppFormField* searchField() const { return search_; }
    // The lists as built for the model's state now.
    QWidget* itemsList() const;
    QWidget* selectedList() const;

private:
    QWidget* buildItems(QWidget* parent);
    QWidget* buildSelected(QWidget* parent);

    SuppliesOrderModel model_;
    AppFormField* search_ = nullptr;
    RebuildHost* items_ = nullptr;
    RebuildHost* selected_ = nullptr;
    int revision_ = 0;
};

class PharmacyUtilsOrderScreen : public QWidget {
    Q_OBJECT
public:
    explicit PharmacyUtilsOrderScreen(QWidget* parent = nullptr);

    AppSolidButton* createButton() const { return create_; }
    AppTable* table() const { return table_; }
    // Opens the dialog; its answer changes nothing here.
    QCoro::Task<void> showCreateDialog();

private:
    AppSolidButton* create_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
