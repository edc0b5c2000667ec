#pragma once

// The two tables of the payment order detail: the ordered services of one invoice and the
// order's payment history. Both show the rows they are given, 10 to a page of rows 34 high,
// without header search, pager, summary or toolbar; each stores its settings under its own key.

#include <memory>
#include <vector>

#include "core/app/table/table_meta.h"

namespace his {

struct OrderDetails;
struct Payment;

inline constexpr const char* kPaymentOrderServicesTableKey = "payment_order_detail_services";
inline constexpr const char* kPaymentOrderPaymentsTableKey = "payment_order_detail_payments";

// "№", "date_created", "Service_name", "Service_code", "Quantity", "Unit_price", "Total_amount",
// "Payment_status" (a status cell in the payment status colours).
std::shared_ptr<AppTableMeta> paymentOrderServicesTable();
// "№", "Date_created", "Payment_number", "Payment_method", "Amount", "Status" (a status cell in
// the payment status colours).
std::shared_ptr<AppTableMeta> paymentOrderPaymentsTable();

TableRows orderDetailRows(const std::vector<OrderDetails>& details);
TableRows paymentRows(const std::vector<Payment>& payments);

} // namespace his
