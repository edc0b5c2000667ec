/*
 * Builds the table description of a ten-column list without rows. The provider holds no data of
 * its own, so each gridMeta call assembles the columns afresh around the caller's actions and
 * hands them to bloodBankGridMeta with an empty page source.
 */
#include "core/blood_bank/resource_allocation.h"

#include <utility>

#include "core/app/table/table_row.h"
#include "core/blood_bank/blood_bank_grid.h"

namespace his {

ResourceAllocationProvider::ResourceAllocationProvider(QObject* parent) : QObject(parent) {}

std::shared_ptr<AppTableMeta> ResourceAllocationProvider::gridMeta(std::vector<AppTableCellActionMeta> actions) const {
    using K = EnumTableColumnType;
    // Built apart from the list below because its actions must be set before the column is moved
    // into the last place, 9.
    AppTableColumnMeta action = readOnlyColumn("", "Action", K::action);
    action.actions = std::move(actions);
    TableColumns columns{
        {0, readOnlyColumn("", "№", K::string)},
        {1, readOnlyColumn("", "Date", K::date)},
        {2, readOnlyColumn("", "Camp_name", K::string)},
        {3, readOnlyColumn("", "Organizer", K::string)},
        {4, readOnlyColumn("", "Incharge", K::string)},
        {5, readOnlyColumn("", "Expected_donor", K::string)},
        {6, readOnlyColumn("", "End_date/time", K::string)},
        {7, readOnlyColumn("", "Employee", K::string)},
        {8, readOnlyColumn("", "Allocation_status", K::string)},
        {9, std::move(action)},
    };
    return bloodBankGridMeta(kTableKey, EnumTableType::full, true, localPageSource({}), std::move(columns));
}

} // namespace his

#include "moc_resource_allocation.cpp"
