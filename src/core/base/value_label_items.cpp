#include "core/base/value_label_items.h"

namespace his {

const DropdownItem* findDropdownItem(const std::vector<DropdownItem>& items, const std::optional<QString>& value) {
    if (!value) return nullptr;
    for (const DropdownItem& item : items)
        if (item.value == value) return &item;
    return nullptr;
}

} // namespace his
