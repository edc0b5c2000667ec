/*
 * Builds the adverse reaction grid and carries out the changes to its records. The grid's page
 * source passes the table's filter to adversePage, which runs the search. Create, update and
 * delete each hand their own slot, their server call and getAdverseList to one shared helper. The
 * grid therefore reloads through the provider's signal and not by a direct call.
 */
#include "core/blood_bank/blood_adverse_provider.h"

#include <optional>
#include <string>
#include <utility>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/base/base_bodies.h"
#include "core/blood_bank/blood_bank_calls.h"
#include "core/blood_bank/blood_bank_grid.h"
#include "core/blood_bank/blood_bank_repo.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"

namespace his {
namespace blood_adverse_provider_detail {

using K = EnumTableColumnType;
using A = BloodAdverse;

// The numbers are keys and not a running count: 3 and 6 are left out, so the eight columns end at
// 9. The patient and the location may be absent from a row, so their getters test for them first
// and give an empty value instead.
TableColumns adverseColumns() {
    AppTableColumnMeta name = recordColumn<A>(
        "patient/fullName", "Last_and_first_name",
        [](const A& a) { return a.patient ? std::optional(a.patient->fullName()) : std::nullopt; }, K::string, 180);
    AppTableColumnMeta age = recordColumn<A>(
        "patient/age", "Age", [](const A& a) { return a.patient ? a.patient->ageValue() : Json(); }, K::string, 60);
    age.disableSearch = true;
    AppTableColumnMeta gender = recordColumn<A>(
        "patient/gender", "Gender", [](const A& a) { return a.patient ? a.patient->gender : std::nullopt; }, K::string, 90);
    gender.labels = genderMap();
    AppTableColumnMeta status = recordColumn<A>("status", "Adverse_reaction_status", &A::status, K::status, 140);
    status.labels = statusMap();
    status.colors = bloodAdverseStatusColor();
    return {
        {0, readOnlyColumn("", "№", K::rowIndex, 40)},
        {1, recordColumn<A>("dateCreated", "Date", &A::dateCreated, K::date, 120)},
        {2, std::move(name)},
        {4, std::move(age)},
        {5, std::move(gender)},
        {7, recordColumn<A>("transfusionDate", "Date_of_transfusion", &A::transfusionDate, K::date, 140)},
        {8, recordColumn<A>("location/name", "Department",
                            [](const A& a) { return a.location ? a.location->name : std::nullopt; })},
        {9, std::move(status)},
    };
}

// The filter is taken by value, so it lives in the coroutine for as long as the search runs.
QCoro::Task<ResponseHelper<ListResponse<BloodAdverse>>> adversePage(BaseFilter filter) {
    co_return co_await bloodBankPage(DivavEduvRepoImpl::instance().searchBloodAdverse(filter), "Adverse_list_not_read");
}

} // namespace blood_adverse_provider_detail
using namespace blood_adverse_provider_detail;

std::shared_ptr<AppTableMeta> BloodAdverseReactionProvider::gridMeta() {
    return bloodBankGridMeta(kTableKey, EnumTableType::full, true,
                             pageSource([](BaseFilter filter) { return adversePage(std::move(filter)); }), adverseColumns());
}

QCoro::Task<bool> BloodAdverseReactionProvider::createBloodAdverse(BloodAdverse record) {
    // A create goes out with an empty id even when the record passed in was filled from a stored
    // one.
    record.id = std::string();
    co_return co_await applyBloodBankChange(create_, DivavEduvRepoImpl::createBloodAdverse(record), this, &BloodAdverseReactionProvider::getAdverseList);
}

QCoro::Task<bool> BloodAdverseReactionProvider::updateBloodAdverse(QString id, BloodAdverse record) {
    // An empty id ends the call with false before anything is sent, so the grid isn't asked to
    // reload. Deletion below does the same.
    if (id.isEmpty()) co_return false;
    co_return co_await applyBloodBankChange(update_, DivavEduvRepoImpl::updateBloodAdverse(id.toStdString(), record),
                                            this, &BloodAdverseReactionProvider::getAdverseList);
}

QCoro::Task<bool> BloodAdverseReactionProvider::deleteAdverse(QString id, QString reason) {
    if (id.isEmpty()) co_return false;
    // Held as a local, the body stays alive until the awaited call is done.
    const DeleteBody body(reason.toStdString());
    co_return co_await applyBloodBankChange(delete_, DivavEduvRepoImpl::deleteBloodAdverse(id.toStdString(), body),
                                            this, &BloodAdverseReactionProvider::getAdverseList);
}

} // namespace his

#include "moc_blood_adverse_provider.cpp"
