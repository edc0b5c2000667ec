#pragma once

// The drug catalogue ("/pharmacy-items"): one page of the ERP's drug products at a time, 16 a
// page. Created, it loads page 0; every page change loads again. A page that comes back empty
// (an ERP error or a page past the end) shows no rows and keeps the counts of the last page that
// held drugs. Only the latest load applies its answer.

#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/odoo_filter.h"
#include "core/erp/drug.h"
#include "core/net/load_slot.h"

namespace his {

class PharmacyItemsProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kItemsPerPage = 16;

    explicit PharmacyItemsProvider(QObject* parent = nullptr);

    const std::vector<Drug>& items() const { return items_; }
    int page() const { return page_; }
    int totalPage() const { return totalPage_; }
    int totalCount() const { return totalCount_; }
    // True until the first load has ended; never again.
    bool isLoading() const { return loading_; }

    // Loads the page on screen.
    QCoro::Task<void> search();
    void onChangePage(int page);

signals:
    void changed();

private:
    BaseOdooFilter filter_;
    std::vector<Drug> items_;
    int page_ = 0;
    int totalPage_ = 0;
    int totalCount_ = 0;
    bool loading_ = true;
    LoadSlot pageLoad_{this};
};

} // namespace his
