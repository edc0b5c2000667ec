/*
 * Builds the grid over the cancelled bags: each bag held becomes a row, the rows become a local
 * page source, and that source goes with nine columns into the shared blood-bank grid builder.
 * Nothing is fetched here. The rows are gathered during the call, so a bag added to the list later
 * needs a new call to appear.
 */
#include "core/blood_bank/donor_bag_cancellation_provider.h"

#include <utility>

#include "core/app/table/table_row.h"
#include "core/blood_bank/blood_bank_grid.h"

namespace his {

std::shared_ptr<AppTableMeta> DonorBagCancellationProvider::gridMeta(std::vector<AppTableCellActionMeta> actions) const {
    using K = EnumTableColumnType;
    AppTableColumnMeta action = readOnlyColumn("", "Action", K::action, 90);
    // The buttons go in before the column itself is moved into the list below.
    action.actions = std::move(actions);
    TableColumns columns{
        {0, readOnlyColumn("", "№", K::string, 50)},
        {1, readOnlyColumn("", "Date", K::date)},
        {2, readOnlyColumn("", "Blood_order_id", K::string)},
        {3, readOnlyColumn("", "Age", K::string)},
        {4, readOnlyColumn("", "Gender", K::string)},
        {5, readOnlyColumn("", "Blood_group", K::string)},
        {6, readOnlyColumn("", "Procedure", K::string)},
        {7, readOnlyColumn("", "Department", K::string)},
        {8, std::move(action)},
    };
    TableRows rows;
    for (const BloodBag& bag : bags_) rows.push_back(TableRow::of(bag));
    return bloodBankGridMeta(kTableKey, EnumTableType::full, true, localPageSource(std::move(rows)), std::move(columns));
}

} // namespace his

#include "moc_donor_bag_cancellation_provider.cpp"
