#pragma once

// The drug detail dialog the catalogue opens for one drug, nine tenths of the window wide: the
// product's name and dose, the editor of its service's supplies with "Save", its stock on hand
// per location and lot with the sums of the page, its outgoing moves with the patient they went
// to, and the product's ERP chatter once the product is read.

#include <memory>

#include <QCoroTask>

#include "core/erp/drug.h"
#include "core/pharmacy/pharmacy_item_detail_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppAutoCompleteAsync;
class AppSolidButton;
class AppTable;
struct AppTableMeta;

class PharmacyItemDetailScreen : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    PharmacyItemDetailScreen(QWidget* parent, Drug drug);
    ~PharmacyItemDetailScreen() override;

    // Opens the dialog over the parent; closed by its cross or a click outside it.
    static QCoro::Task<void> open(QWidget* parent, Drug drug);

    PharmacyItemDetailProvider& holder() { return holder_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* doseLabel() const { return dose_; }
    AppAutoCompleteAsync* supplySearch() const { return search_; }
    QWidget* supplyRows() const { return rows_; }
    AppSolidButton* saveButton() const { return save_; }
    AppTable* stockTable() const { return stock_; }
    AppTable* moveTable() const { return moves_; }
    QWidget* chatter() const { return chatter_; }

private:
    QWidget* buildHeader();
    QWidget* buildSupplies();
    QWidget* buildStock();
    QWidget* buildMoves();
    void buildSupplyRows();
    void render();

    Drug drug_;
    PharmacyItemDetailProvider holder_;
    QLabel* name_ = nullptr;
    QLabel* dose_ = nullptr;
    AppAutoCompleteAsync* search_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    int shownRevision_ = -1;
    AppSolidButton* save_ = nullptr;
    std::shared_ptr<AppTableMeta> stockMeta_;
    AppTable* stock_ = nullptr;
    std::shared_ptr<AppTableMeta> moveMeta_;
    AppTable* moves_ = nullptr;
    QWidget* chatter_ = nullptr;
};

} // namespace his
