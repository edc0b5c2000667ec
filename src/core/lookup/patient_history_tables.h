#pragma once

// The two tables of a patient's history: the visits and the laboratory orders, each fetched
// page by page for that one patient.

#include <memory>
#include <string>

#include "core/app/table/table_meta.h"

namespace his {

// Visits (POST "BASE_URL/encounter/encounter/search"), starting from "patientId" EQ the id,
// 10 rows of 34; settings under "patient_encounter_history_table".
std::shared_ptr<AppTableMeta> encounterHistoryTable(const std::string& patientId);

// Laboratory orders (POST "BASE_URL/laboratory/main_order/search") with their state coloured by
// the order-state colours, starting from "patientId" EQ the id, 10 rows of 34; no stored
// settings. "Test_result_date", "Doctor_id" and "Doctor" have no value in the order lines and
// stay empty.
std::shared_ptr<AppTableMeta> labOrderHistoryTable(const std::string& patientId);

} // namespace his
