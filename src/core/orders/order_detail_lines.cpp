#include "core/orders/order_detail_lines.h"

#include "core/base/date_extensions.h"

namespace his {

std::string toStringLine(const OrderDetails& line) {
    const std::string day = line.dateCreated ? DateTimeFormatting::formatPattern(*line.dateCreated, "yyyy-MM-dd") : "";
    const std::string code = line.service ? line.service->code.value_or("") : "";
    return day + ", " + code + ", " + line.serviceName.value_or("") + ", " + line.paymentStatus.value_or("");
}

std::vector<EmrTableRowItem> toStringLineList(const OrderDetails& line) {
    const std::string text = toStringLine(line);
    std::vector<EmrTableRowItem> cells;
    std::string_view rest = text;
    for (;;) {
        const std::size_t at = rest.find(kEmrTableCellMarker);
        cells.push_back(EmrTableRowItem{std::string(rest.substr(0, at)), 1, std::nullopt});
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + kEmrTableCellMarker.size());
    }
    return cells;
}

} // namespace his
