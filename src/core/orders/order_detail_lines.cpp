/*
 * Builds the one-line text of an order line and cuts that text into table cells. A line with no
 * creation date and only the service code "A1" reads ", A1, , ".
 */
#include "core/orders/order_detail_lines.h"

#include "core/base/date_extensions.h"

namespace his {

std::string toStringLine(const OrderDetails& line) {
    const std::string day = line.dateCreated ? DateTimeFormatting::formatPattern(*line.dateCreated, "yyyy-MM-dd") : "";
    const std::string code = line.service ? line.service->code.value_or("") : "";
    return day + ", " + code + ", " + line.serviceName.value_or("") + ", " + line.paymentStatus.value_or("");
}

std::vector<EmrTableRowItem> toStringLineList(const OrderDetails& line) { return splitEmrTableLine(toStringLine(line)); }

} // namespace his
