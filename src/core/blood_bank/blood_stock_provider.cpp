/*
 * Feeds the grid of stock units and sends the three changes made from it. The grid pulls its pages
 * through the static stockPage, and each change goes through applyBloodBankChange with a slot of
 * its own and getStocks as the follow-up, whose signal makes the grid load again. The listed rows
 * are not edited here: the changes work on copies, and new values reach the grid through that
 * reload.
 */
#include "core/blood_bank/blood_stock_provider.h"

#include <utility>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/blood_bank/blood_bank_calls.h"
#include "core/blood_bank/blood_bank_grid.h"
#include "core/blood_bank/blood_bank_repo.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"

namespace his {
namespace blood_stock_provider_detail {

using K = EnumTableColumnType;
using S = BloodStock;

TableColumns stockColumns() {
    // The status column is completed first and then moved into the list. It takes its labels from
    // a status table, while the three columns that hold server codes go through
    // bloodBankCodeColumn instead.
    AppTableColumnMeta status = recordColumn<S>("status", "Status", &S::status, K::status);
    status.labels = statusMap();
    status.colors = bloodStockStatusColor();
    return {
        {0, readOnlyColumn("", "№", K::rowIndex, 40)},
        {1, recordColumn<S>("barCode", "Barcode", &S::barCode)},
        {2, bloodBankCodeColumn(recordColumn<S>("componentType", "Component_type", &S::componentType))},
        {3, recordColumn<S>("sequence", "Sequence", &S::sequence)},
        {5, recordColumn<S>("volume", "Volume", &S::volume)},
        {7, recordColumn<S>("hoodCode", "Hood_code", &S::hoodCode)},
        {9, recordColumn<S>("manufacturedDate", "Manufactured_date", &S::manufacturedDate, K::date)},
        {10, bloodBankCodeColumn(recordColumn<S>("kellGroup", "Kell_group", &S::kellGroup))},
        {11, bloodBankCodeColumn(recordColumn<S>("bloodGroup", "Blood_group", &S::bloodGroup))},
        {12, recordColumn<S>("expiryDate", "Expiry_date", &S::expiryDate, K::date)},
        {13, recordColumn<S>("storageTemperature", "Store_temperature", &S::storageTemperature)},
        {15, std::move(status)},
    };
}

} // namespace blood_stock_provider_detail
using namespace blood_stock_provider_detail;

BloodStockProvider::BloodStockProvider(QObject* parent) : QObject(parent) {}

std::shared_ptr<AppTableMeta> BloodStockProvider::gridMeta() {
    auto meta = bloodBankGridMeta(kTableKey, EnumTableType::basic, false,
                                  pageSource([](BaseFilter filter) { return stockPage(std::move(filter)); }),
                                  stockColumns());
    // Set on the finished meta so that the grid works with this list's own page size of 16.
    meta->itemCount = kRowsPerPage;
    return meta;
}

QCoro::Task<ResponseHelper<ListResponse<BloodStock>>> BloodStockProvider::stockPage(BaseFilter filter) {
    // The second argument is the text key for a list that could not be read.
    co_return co_await bloodBankPage(DivavEduvRepoImpl::instance().searchBloodStock(filter), "Stock_list_not_read");
}

QCoro::Task<bool> BloodStockProvider::createBloodStock(BloodStock unit) {
    // Overwrites whatever origin the unit came with, and has to happen before the unit is handed
    // to the call below. Units that arrive on a request do not pass through here;
    // BloodRequestProvider stores them with its own origin.
    unit.addedFrom = kStockFromDonation;
    co_return co_await applyBloodBankChange(create_, DivavEduvRepoImpl::createBloodStock(unit), this, &BloodStockProvider::getStocks);
}

QCoro::Task<bool> BloodStockProvider::updateBloodStock(QString id, BloodStock unit) {
    // The id names the record to update, so without one nothing is sent and the result is false.
    if (id.isEmpty()) co_return false;
    co_return co_await applyBloodBankChange(update_, DivavEduvRepoImpl::updateBloodStock(id.toStdString(), unit),
                                            this, &BloodStockProvider::getStocks);
}

// The row is taken by value: setting the status changes this copy and not the row on screen.
QCoro::Task<bool> BloodStockProvider::discardBloodStock(BloodStock row) {
    if (!row.id || row.id->empty()) co_return false;
    // Only the status differs from the listed unit. The other members must stay filled, because
    // the update carries the whole unit and an absent value is written as null.
    row.status = toWire(BloodStockStatus::Discarded);
    co_return co_await applyBloodBankChange(discard_, DivavEduvRepoImpl::updateBloodStock(*row.id, row),
                                            this, &BloodStockProvider::getStocks);
}

} // namespace his

#include "moc_blood_stock_provider.cpp"
