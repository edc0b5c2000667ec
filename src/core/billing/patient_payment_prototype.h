#pragma once

// The billing tab's two tables with their fixed sample rows: the patient's insurances and
// discounts. No request fills them and nothing changes them.

#include <memory>
#include <string>

#include "core/app/table/table_meta.h"

namespace his {

// Four insurance rows on InsuranceAgency carriers: `name` the insurer, `email` the insurance
// type, `phoneNumber` the coverage plan, `dateCreated` the expiry date, `address` the status.
TableRows patientInsuranceRows();
// Three DiscountModel rows, each with an amount, a percentage and a status.
TableRows patientDiscountRows();

// The status chip of both tables: "Active", "Expired" and "Inactive" translated in their colours,
// "" as "N/A".
AppTableColumnMeta billingStatusColumn(std::string key);

// Given rows, 10 per page of 34, search and paging shown; the insurance table keeps no settings,
// the discount table under "patient_discount_table".
std::shared_ptr<AppTableMeta> patientInsuranceTable();
std::shared_ptr<AppTableMeta> patientDiscountTable();

} // namespace his
