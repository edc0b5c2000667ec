#include "core/orders/order_detail_lines.h"

namespace his {

std::string toStringLine(const OrderDetails& line) {
    const Json& map = line.raw;
    return lineDate(map, "dateCreated", "yyyy-MM-dd") + ", " + lineText(map, "service.code") + ", " +
           lineText(map, "serviceName") + ", " + lineText(map, "paymentStatus");
}

std::vector<EmrTableRowItem> toStringLineList(const OrderDetails& line) { return splitEmrTableLine(toStringLine(line)); }

} // namespace his
