#pragma once

// The blood order list's state: the grid of orders paged by the server, the order's create (as
// "ORDERED") and update, and its cancellation with a reason. Failures show the server's message
// in an error toast and change nothing; a change that succeeded asks the grid to load again, so
// a row shows a new status only once the server took it. A department is stored as the ordering
// organisation's id: each page looks the names of its departments up once, and the list and the
// form show the name (an order stored with a name shows it as it is).

#include <memory>
#include <string>
#include <unordered_map>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/list_response.h"
#include "core/blood_bank/blood_order.h"
#include "core/net/load_slot.h"
#include "core/net/response_helper.h"

namespace his {

struct AppTableMeta;

class BloodOrderProvider : public QObject {
    Q_OBJECT
public:
    // Organisation id → name, of the departments the loaded pages named.
    using DepartmentNames = std::unordered_map<std::string, std::string>;

    static constexpr int kRowsPerPage = 10;
    static constexpr int kRowHeight = 34;
    static constexpr const char* kTableKey = "blood_order_list";

    explicit BloodOrderProvider(QObject* parent = nullptr);

    // The fourteen columns over the order page source, ten rows a page from the server; no row
    // actions (the screen adds them).
    std::shared_ptr<AppTableMeta> gridMeta();
    // One page of orders; the names of its departments not yet in `names` are added to it (a
    // failed look-up leaves them out).
    static QCoro::Task<ResponseHelper<ListResponse<BloodOrder>>> orderPage(BaseFilter filter,
                                                                         std::shared_ptr<DepartmentNames> names);
    // The order's department as the list and the form show it: its organisation's name when known,
    // else the stored text.
    QString departmentName(const BloodOrder& order) const;
    void getBloodOrder() { emit reloadRequested(); }

    // The order as a cancellation sends it: the whole row with "CANCELLED" and the reason.
    static BloodOrder cancelled(BloodOrder row, const QString& reason);

    // True once stored, after which the grid loads again.
    QCoro::Task<bool> createBloodOrder(BloodOrder order);
    QCoro::Task<bool> updateBloodOrder(QString id, BloodOrder order);
    QCoro::Task<bool> cancelBloodOrder(BloodOrder row, QString reason);

signals:
    void reloadRequested();

private:
    std::shared_ptr<DepartmentNames> departmentNames_ = std::make_shared<DepartmentNames>();
    LoadSlot create_{this};
    LoadSlot update_{this};
};

} // namespace his
