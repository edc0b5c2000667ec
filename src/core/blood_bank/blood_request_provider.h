#pragma once

// The list of blood requests to other hospitals: the requests paged by the server, ten a page,
// their deletion with a reason and the booking of a received unit: the unit is stored with the
// request's id, then the request is sent back IN_STOCK (built from the listed request, which needs
// both hospitals). One booking runs at a time; a failure of either step shows its message, and the
// list loads again once the unit is stored.

#include <memory>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/list_response.h"
#include "core/blood_bank/blood_request.h"
#include "core/blood_bank/blood_stock.h"
#include "core/net/load_slot.h"
#include "core/net/response_helper.h"

namespace his {

struct AppTableMeta;

class BloodRequestProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 10;
    static constexpr const char* kTableKey = "blood_request_list";

    explicit BloodRequestProvider(QObject* parent = nullptr);

    // The seven columns over the request page source.
    std::shared_ptr<AppTableMeta> gridMeta();
    static QCoro::Task<ResponseHelper<ListResponse<BloodRequest>>> requestPage(BaseFilter filter);
    void getBloodRequest() { emit reloadRequested(); }

    // Units are booked only from requests still waiting for them or already partly in stock.
    static bool offersAddStock(const BloodRequest& request);
    bool isAddingStock() const { return addingStock_; }

    QCoro::Task<bool> deleteBloodRequest(QString id, QString reason);
    // Books `unit` from `request`; true once the unit is stored, whatever became of the request.
    // Nothing is sent while another booking runs.
    QCoro::Task<bool> addStock(BloodStock unit, BloodRequest request);

signals:
    void reloadRequested();
    void addingStockChanged();

private:
    void setAddingStock(bool on);

    LoadSlot delete_{this};
    LoadSlot stock_{this};
    LoadSlot request_{this};
    bool addingStock_ = false;
};

} // namespace his
