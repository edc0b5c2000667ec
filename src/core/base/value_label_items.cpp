/*
 * Looks a choice up by its value and writes a chart point as JSON.
 */
#include "core/base/value_label_items.h"

namespace his {

// The result points into `items`, so it is valid only while that vector lives and is not changed.
const DropdownItem* findDropdownItem(const std::vector<DropdownItem>& items, const std::optional<QString>& value) {
    if (!value) return nullptr;
    for (const DropdownItem& item : items)
        if (item.value == value) return &item;
    return nullptr;
}

Json ChartData::toJson() const {
    const auto text = [](const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(); };
    Json out = Json::object();
    out["x"] = x;
    out["y"] = y;
    out["stringValue"] = text(stringValue);
    out["dateValue"] = dateValue ? Json(dateValue->toIsoString()) : Json();
    out["seriesLabel"] = text(seriesLabel);
    return out;
}

} // namespace his
