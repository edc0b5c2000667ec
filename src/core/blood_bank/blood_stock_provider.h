#pragma once

// The stock list's state: the units paged by the server, sixteen a page, and the changes made from
// it: a new unit from the bank's own donations, an edit, and the discard, which sends the listed
// unit whole with the status DISCARDED. A row shows a change only after the server stored it (the
// grid loads again); a failure shows the server's message.

#include <memory>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/list_response.h"
#include "core/blood_bank/blood_stock.h"
#include "core/net/load_slot.h"
#include "core/net/response_helper.h"

namespace his {

struct AppTableMeta;

class BloodStockProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 16;
    static constexpr const char* kTableKey = "blood_stock_list";

    explicit BloodStockProvider(QObject* parent = nullptr);

    // The eleven columns over the stock page source.
    std::shared_ptr<AppTableMeta> gridMeta();
    static QCoro::Task<ResponseHelper<ListResponse<BloodStock>>> stockPage(BaseFilter filter);
    void getStocks() { emit reloadRequested(); }

    // Stores a unit of the bank's own (its origin set to BLOOD_DONATION); true once stored.
    QCoro::Task<bool> createBloodStock(BloodStock unit);
    QCoro::Task<bool> updateBloodStock(QString id, BloodStock unit);
    // The listed unit, whole, as DISCARDED.
    QCoro::Task<bool> discardBloodStock(BloodStock row);

signals:
    void reloadRequested();

private:
    LoadSlot create_{this};
    LoadSlot update_{this};
    LoadSlot discard_{this};
};

} // namespace his
