#pragma once

// The admitted patients tab of the doctor's work list: the practitioner's admissions of the day
// range, paged by the grid; a row's consultation opens the nursing screen of its admission.

#include <memory>
#include <string>

#include "core/app/table/table_meta.h"

class QWidget;

namespace his {

class AppProvider;
class DayRangeTableTab;

// The grid's description over the range; the filter is built anew at every build.
std::shared_ptr<AppTableMeta> ipdPatientsMeta(const AppProvider& app, const std::string& dateRange);
DayRangeTableTab* makeIpdPatientsTab(AppProvider& app, std::string dateRange, QWidget* parent);

} // namespace his
