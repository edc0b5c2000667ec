/*
 * Feeds the blood order grid and sends the changes made to orders. The grid's page source runs
 * orderPage(), which loads a page and then fetches the names of departments it has not met before.
 * Those names live in one shared map that the page source fills and that the department column and
 * departmentName() read. Creating and updating each run through their own load slot and hand over
 * getBloodOrder() as the reload step, while a cancellation is an update with a changed row.
 */
#include "core/blood_bank/blood_order_provider.h"

#include <algorithm>
#include <optional>
#include <vector>
#include <string>
#include <utility>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/blood_bank/blood_bank_calls.h"
#include "core/blood_bank/blood_bank_grid.h"
#include "core/blood_bank/blood_bank_repo.h"
#include "core/net/ids_map.h"
#include "core/net/pms_api.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"

namespace his {
namespace blood_order_provider_detail {

using K = EnumTableColumnType;
using O = BloodOrder;

// Wraps a reader of the nested patient into a reader of the order. An order without a patient
// gives none, while a patient who merely lacks the value gives the "" of the reader passed in.
template <class F> auto ofPatient(F read) {
    return [read](const O& o) { return o.patient ? std::optional<std::string>(read(*o.patient)) : std::nullopt; };
}

// Falls back to the stored text when the map has no entry, so an order still shows something
// before its name is known or after a failed look-up.
std::string shownDepartment(const BloodOrderProvider::DepartmentNames& names, const std::optional<std::string>& department) {
    if (!department) return {};
    const auto it = names.find(*department);
    return it == names.end() ? *department : it->second;
}

// The page's departments whose names are not known yet, each once.
CreateBodyIdsMap unnamedDepartments(const ListResponse<BloodOrder>& page, const BloodOrderProvider::DepartmentNames& names) {
    std::vector<std::string> ids;
    for (const BloodOrder& o : page.data)
        if (o.department && !o.department->empty() && !names.contains(*o.department) &&
            std::find(ids.begin(), ids.end(), *o.department) == ids.end())
            ids.push_back(*o.department);
    // organizationIds stays unset when there is nothing to look up, and orderPage() tests exactly
    // that to skip the second call. A page with departments 7, 7, 9 and none, where 9 is already
    // known, asks for 7 alone.
    CreateBodyIdsMap body;
    if (!ids.empty()) body.organizationIds = std::move(ids);
    return body;
}

// A record without a text "name" is passed over. Its id stays out of the map, so the next page
// that holds it asks for it again.
void takeNames(const IdsMapResponse& found, BloodOrderProvider::DepartmentNames& names) {
    for (const auto& [id, record] : found.organizations)
        if (record.is_object() && record.contains("name") && record["name"].is_string())
            names[id] = record["name"].get<std::string>();
}

// The department column captures the shared pointer rather than a copy of the map, so it sees
// names that later pages add. The numbers before the columns are not consecutive: 6, 12 and 14 are
// not used.
TableColumns orderColumns(std::shared_ptr<const BloodOrderProvider::DepartmentNames> names) {
    AppTableColumnMeta firstName = recordColumn<O>("patientFirstName", "First_name", &O::patientFirstName);
    firstName.disableSearch = true;  // derived here, unknown to the server's filter
    AppTableColumnMeta lastName = recordColumn<O>("patientLastName", "Last_name", &O::patientLastName);
    lastName.disableSearch = true;
    AppTableColumnMeta age = recordColumn<O>(
        "patient/age", "Age", [](const O& o) { return o.patient ? o.patient->ageValue() : Json(); }, K::string, 80);
    age.disableSearch = true;
    AppTableColumnMeta gender = recordColumn<O>(
        "patient/gender", "Gender", ofPatient([](const Patient& p) { return p.gender.value_or(""); }), K::string, 80);
    // The cell's value stays the code read from the patient; the labels are a separate table on
    // the column.
    gender.labels = genderMap();
    AppTableColumnMeta status = recordColumn<O>("status", "Status", &O::status, K::status);
    status.labels = statusMap();
    status.colors = bloodOrderStatusColor();
    return {
        {0, readOnlyColumn("", "№", K::rowIndex, 50)},
        {1, recordColumn<O>("dateCreated", "Ordered_date_time", &O::dateCreated, K::date)},
        {2, std::move(firstName)},
        {3, std::move(lastName)},
        {4, std::move(age)},
        {5, std::move(gender)},
        {7, recordColumn<O>("patient/rdNumber", "National_id",
                            ofPatient([](const Patient& p) { return p.rdNumber.value_or(""); }))},
        {8, recordColumn<O>("weight", "Weight", &O::weight)},
        {9, recordColumn<O>("emrNo", "EMR", &O::emrNo)},
        {10, recordColumn<O>("diagnosisCode", "Diagnosis_code", &O::diagnosisCode)},
        {11, recordColumn<O>("patient/bloodGroup", "Blood_group",
                             ofPatient([](const Patient& p) { return p.bloodGroup.value_or(""); }))},
        {13, recordColumn<O>("department", "Department",
                             [names](const O& o) { return shownDepartment(*names, o.department); })},
        {15, recordColumn<O>("practitioner/fullName", "Ordered_doctor",
                             [](const O& o) { return o.practitioner ? std::optional(o.practitioner->fullName()) : std::nullopt; })},
        {16, std::move(status)},
    };
}

} // namespace blood_order_provider_detail
using namespace blood_order_provider_detail;

BloodOrderProvider::BloodOrderProvider(QObject* parent) : QObject(parent) {}

std::shared_ptr<AppTableMeta> BloodOrderProvider::gridMeta() {
    // A local copy of the pointer lets the lambda capture the map without capturing the provider,
    // so the map lives as long as the grid's source needs it.
    std::shared_ptr<DepartmentNames> names = departmentNames_;
    return bloodBankGridMeta(kTableKey, EnumTableType::basic, true,
                             pageSource([names](BaseFilter filter) { return orderPage(std::move(filter), names); }),
                             orderColumns(names));
}

// Both parameters are taken by value because the coroutine uses them after it has been suspended;
// a reference could dangle by then.
QCoro::Task<ResponseHelper<ListResponse<BloodOrder>>> BloodOrderProvider::orderPage(BaseFilter filter,
                                                                                  std::shared_ptr<DepartmentNames> names) {
    ResponseHelper<ListResponse<BloodOrder>> page =
        co_await bloodBankPage(DivavEduvRepoImpl::instance().searchBloodOrder(filter), "Blood_order_list_not_read");
    // A failed or empty answer goes back as it is. Without a map there is nowhere to keep names,
    // so the look-up is skipped as well.
    if (!page.isSuccess || !page.result || !names) co_return page;
    const CreateBodyIdsMap unnamed = unnamedDepartments(*page.result, *names);
    if (!unnamed.organizationIds) co_return page;
    const ResponseHelper<IdsMapResponse> found = co_await guardedBloodBankCall(PmsApi::getEntityMap(unnamed));
    // The names go in before the page is returned, so they are there when its rows are drawn. A
    // failed look-up does not fail the page.
    if (found.isSuccess && found.result) takeNames(*found.result, *names);
    co_return page;
}

QString BloodOrderProvider::departmentName(const BloodOrder& order) const {
    return QString::fromStdString(shownDepartment(*departmentNames_, order.department));
}

// Works on its own copy of the row, so the caller's order keeps its old status if the update
// fails.
BloodOrder BloodOrderProvider::cancelled(BloodOrder row, const QString& reason) {
    row.status = toWireString(BloodOrderStatus::Cancelled);
    row.cancelReason = reason.toStdString();
    return row;
}

QCoro::Task<bool> BloodOrderProvider::createBloodOrder(BloodOrder order) {
    // Status and id are overwritten whatever the caller put there, so a copied order cannot carry
    // an old id or status into a create.
    order.status = toWireString(BloodOrderStatus::Ordered);
    order.id = std::string();
    co_return co_await applyBloodBankChange(create_, DivavEduvRepoImpl::createBloodOrder(order), this, &BloodOrderProvider::getBloodOrder);
}

QCoro::Task<bool> BloodOrderProvider::updateBloodOrder(QString id, BloodOrder order) {
    // An order without an id cannot be addressed, so nothing is sent and the caller gets false.
    if (id.isEmpty()) co_return false;
    co_return co_await applyBloodBankChange(update_, DivavEduvRepoImpl::updateBloodOrder(id.toStdString(), order),
                                            this, &BloodOrderProvider::getBloodOrder);
}

QCoro::Task<bool> BloodOrderProvider::cancelBloodOrder(BloodOrder row, QString reason) {
    // The id has to be read before the row is moved from in the next statement. A row without one
    // gives "", which updateBloodOrder() turns down.
    const QString id = QString::fromStdString(row.id.value_or(""));
    co_return co_await updateBloodOrder(id, cancelled(std::move(row), reason));
}

} // namespace his

#include "moc_blood_order_provider.cpp"
