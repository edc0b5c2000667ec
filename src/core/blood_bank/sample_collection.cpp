/*
 * Builds the table description of an eight-column list over the samples the provider holds. The
 * constructor makes the sample, gridMeta turns what samples_ holds into rows, and rows and columns
 * go to bloodBankGridMeta together.
 */
#include "core/blood_bank/sample_collection.h"

#include <utility>

#include "core/app/table/table_row.h"
#include "core/base/schema.h"
#include "core/blood_bank/blood_bank_grid.h"

namespace his {

void BloodSample::describe(Schema<BloodSample>& s) { s.field("name", &BloodSample::name); }
HIS_RECORD_DEFAULTS(BloodSample)

SampleCollectionProvider::SampleCollectionProvider(QObject* parent) : QObject(parent), samples_(1) {}

std::shared_ptr<AppTableMeta> SampleCollectionProvider::gridMeta(std::vector<AppTableCellActionMeta> actions) const {
    using K = EnumTableColumnType;
    TableRows rows;
    // The constructor sized samples_ with (1), so the loop adds exactly one row, from a sample
    // whose name is unset.
    for (const BloodSample& s : samples_) rows.push_back(TableRow::of(s));
    AppTableColumnMeta action = readOnlyColumn("", "Action", K::action);
    // The actions are moved in, so the vector parameter must not be read after this.
    action.actions = std::move(actions);
    TableColumns columns{
        {0, readOnlyColumn("", "№", K::string)},
        {1, readOnlyColumn("", "Date", K::date)},
        {2, readOnlyColumn("", "Blood_order_id", K::string)},
        {3, readOnlyColumn("", "Age", K::string)},
        {4, readOnlyColumn("", "Gender", K::string)},
        {5, readOnlyColumn("", "Sample_collection_status", K::string)},
        {6, readOnlyColumn("", "Blood_unit_requested", K::string)},
        {7, std::move(action)},
    };
    return bloodBankGridMeta(kTableKey, EnumTableType::full, true, localPageSource(std::move(rows)), std::move(columns));
}

} // namespace his

#include "moc_sample_collection.cpp"
