#pragma once

// One drug of the catalogue, opened in its detail dialog: the ERP product, its stock on hand
// with quantity above 0 and its outgoing move lines (16 a page each), the hospital service that
// stands for the product, and the supplies of that service being edited. Created, it starts the
// product, stock, move and id-map loads together; the supplies are searched for the drug's own
// service once the id map has named it, so a save never overwrites another service's list.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/value_label_items.h"
#include "core/erp/odoo_records.h"
#include "core/net/load_slot.h"
#include "core/orders/service_supply.h"

namespace his {

class PharmacyItemDetailProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kItemsPerPage = 16;

    // drugId: the ERP product id as decimal text.
    explicit PharmacyItemDetailProvider(std::string drugId, QObject* parent = nullptr);

    const std::string& drugId() const { return drugId_; }
    const std::optional<ProductTemplate>& productTemplate() const { return productTemplate_; }
    const std::vector<StockQuant>& stockQuants() const { return stockQuants_; }
    int quantPage() const { return quantPage_; }
    int quantTotalPage() const { return quantTotalPage_; }
    int quantTotalCount() const { return quantTotalCount_; }
    const std::vector<StockMoveLine>& stockMoveLines() const { return stockMoveLines_; }
    int movePage() const { return movePage_; }
    int moveTotalPage() const { return moveTotalPage_; }
    int moveTotalCount() const { return moveTotalCount_; }
    const std::optional<std::string>& serviceId() const { return serviceId_; }
    const std::vector<ServiceSupply>& supplies() const { return supplies_; }
    bool isLoading() const { return loading_; }
    // The id map has answered and the supplies of its service are not loading.
    bool showsSupplies() const { return idMapAnswered_ && !loading_; }
    bool isSaving() const { return saving_; }
    // Moves on when the rows are loaded, added or removed; an edit of a row leaves it.
    int suppliesRevision() const { return suppliesRevision_; }

    QCoro::Task<void> getDrug();
    QCoro::Task<void> getQuantity();
    QCoro::Task<void> getStockMoveLine();
    // The supplies of the drug's service; none is asked while the service is not known.
    QCoro::Task<void> searchServiceSupplies();
    // The service of the product from the id map, then its supplies.
    QCoro::Task<void> getServiceId();

    void onChangePage(int page);
    void onChangePageStockMoveLine(int page);
    // item: a service suggestion whose value is the service's JSON text.
    void onChooseDrug(const AutocompleteItem& item);
    void onChangeQuantity(int index, const QString& text);
    void onChangeSize(int index, const QString& text);
    void onRemoveSupply(int index);
    // Sends the rows under the drug's service and loads them again after a success; one save
    // at a time.
    QCoro::Task<void> saveSupplies();

signals:
    void changed();

private:
    std::int64_t productNumber() const;

    std::string drugId_;
    std::optional<ProductTemplate> productTemplate_;
    std::vector<StockQuant> stockQuants_;
    int quantPage_ = 0, quantTotalPage_ = 0, quantTotalCount_ = 0;
    std::vector<StockMoveLine> stockMoveLines_;
    int movePage_ = 0, moveTotalPage_ = 0, moveTotalCount_ = 0;
    std::optional<std::string> serviceId_;
    bool idMapAnswered_ = false;
    std::vector<ServiceSupply> supplies_;
    int suppliesRevision_ = 0;
    bool loading_ = false;
    bool saving_ = false;
    LoadSlot drugLoad_{this};
    LoadSlot quantLoad_{this};
    LoadSlot moveLoad_{this};
    LoadSlot supplyLoad_{this};
    LoadSlot idMapLoad_{this};
    LoadSlot saveSlot_{this};
};

} // namespace his
