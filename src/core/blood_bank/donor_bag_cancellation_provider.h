#pragma once

// The bag cancellation list's state: the cancelled bags, a list no call fills yet, and the grid
// over it (ten rows a page with the search row and paging, its columns empty).

#include <memory>
#include <vector>

#include <QObject>

#include "core/app/table/table_meta.h"
#include "core/blood_bank/donor_records.h"

namespace his {

class DonorBagCancellationProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kTableKey = "blood_bag_cancellation";

    explicit DonorBagCancellationProvider(QObject* parent = nullptr) : QObject(parent) {}

    const std::vector<BloodBag>& bags() const { return bags_; }
    // The grid over `bags`; `actions` are the two buttons of each row's "Action" cell.
    std::shared_ptr<AppTableMeta> gridMeta(std::vector<AppTableCellActionMeta> actions) const;

signals:
    void changed();

private:
    std::vector<BloodBag> bags_;
};

} // namespace his
