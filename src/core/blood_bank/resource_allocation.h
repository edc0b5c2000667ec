#pragma once

// The resource allocation list's state. Allocations are neither loaded nor kept yet: the grid over
// the donation camps shows its layout without a row.

#include <memory>
#include <vector>

#include <QObject>

#include "core/app/table/table_meta.h"

namespace his {

class ResourceAllocationProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kTableKey = "blood_camp_list";

    explicit ResourceAllocationProvider(QObject* parent = nullptr);

    // The ten columns over no rows, ten a page with the header search; the last column shows
    // `actions`.
    std::shared_ptr<AppTableMeta> gridMeta(std::vector<AppTableCellActionMeta> actions) const;
};

} // namespace his
