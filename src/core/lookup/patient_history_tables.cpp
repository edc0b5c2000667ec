/*
 * Builds the descriptions of two history tables, visits and laboratory orders; no rows are asked
 * for here. Each function starts from patientTable, which sets the patient term and the first
 * page, then adds its columns, whose getters read typed records, and a fetch function that passes
 * the table's current filter to a repository.
 */
#include "core/lookup/patient_history_tables.h"

#include "core/base/json_record.h"
#include "core/emr/encounter.h"
#include "core/emr/encounter_repo.h"
#include "core/lab/lab_records.h"
#include "core/lab/lab_repo.h"
#include "core/store/color_tables.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The settings both tables share: the patient's term, page 0, 10 rows of 34, search and paging.
std::shared_ptr<AppTableMeta> patientTable(const std::string& patientId, TableColumns columns) {
    // The range is taken from the itemCount that pagedTableMeta set, so the first request asks for
    // as many rows as a page shows. The columns are moved in and must not be used by the caller
    // afterwards.
    auto meta = pagedTableMeta(std::move(columns));
    meta->filter = std::make_shared<BaseFilter>();
    meta->filter->setFilterAnd("patientId", "EQ", Json(patientId));
    meta->filter->setRange(meta->itemCount, 0);
    return meta;
}

// Shows the row's number; nothing reads its key.
NumberedColumn rowNumberColumn() { return {1, readOnlyColumn("id", "№", EnumTableColumnType::rowIndex, 40)}; }

} // namespace HIS_LOCAL
} // namespace

std::shared_ptr<AppTableMeta> encounterHistoryTable(const std::string& patientId) {
    using K = EnumTableColumnType;
    using E = Encounter;
    // Makes a column getter from a pointer to a Practitioner member: doctor(&Practitioner::code)
    // gives a function that reads the code through the visit's nested practitioner. The auto
    // parameter lets one helper serve members of different types.
    auto doctor = [](auto member) { return [member](const E& e) { return nested(e.practitioner, member); }; };
    auto meta = HIS_LOCAL::patientTable(patientId, {
        HIS_LOCAL::rowNumberColumn(),
        {2, recordColumn<E>("id", "Visit_id", &E::id)},
        {3, recordColumn<E>("actualStartDateTime", "Date_time_visit", &E::actualStartDateTime, K::datetime)},
        {4, recordColumn<E>("practitioner/code", "Doctor_id", doctor(&Practitioner::code))},
        {5, recordColumn<E>("practitioner/fullName", "Doctor", doctor(&Practitioner::fullName))},
        // A visit carries no service of its own: the column stays empty, as its map has no "service".
        {6, recordColumn<E>("service/name", "Service", [](const E&) { return std::string(); })},
    });
    // Settings are stored under this key, so changing it would detach the table from what users
    // have saved.
    meta->tableKey = "patient_encounter_history_table";
    meta->fetch = pageSource([](BaseFilter filter) { return EncounterRepoImpl::instance().searchEncounter(filter); });
    return meta;
}

std::shared_ptr<AppTableMeta> labOrderHistoryTable(const std::string& patientId) {
    using K = EnumTableColumnType;
    using L = LabMainOrder;
    // Walks from the order to its specimen, then to the status and its name. A missing link at any
    // step gives no value, so an order without a specimen shows an empty state.
    AppTableColumnMeta state = recordColumn<L>("specimen/status/nameMn", "Test_result_status", [](const L& order) {
        const auto status = order.specimen ? order.specimen->status : std::nullopt;
        return status ? status->writtenNameMn() : std::nullopt;
    }, K::statusText);
    // The colours are set on the finished column here, before it is moved into the table below.
    state.colors = labOrderStatusColor();
    AppTableColumnMeta resultDate = readOnlyColumn("", "Test_result_date");
    resultDate.disableSearch = true;  // no key to search by
    // The ordering user comes joined as a map of its own.
    auto creator = [](const char* key) {
        // The getter keeps only the pointer to the key and runs long after this function has
        // returned. That works because the keys passed below are string literals; a pointer into a
        // local string would dangle.
        return [key](const L& order) { return order.creatorUser ? keptText(*order.creatorUser, key) : std::nullopt; };
    };
    auto meta = HIS_LOCAL::patientTable(patientId, {
        HIS_LOCAL::rowNumberColumn(),
        {2, recordColumn<L>("dateCreated", "Date", &L::dateCreated, K::datetime)},
        {3, recordColumn<L>("creatorUser/code", "Doctor_id", creator("code"))},
        {4, recordColumn<L>("creatorUser/fullName", "Doctor", creator("fullName"))},
        {5, recordColumn<L>("service/type/nameMn", "Type_of_test", [](const L& order) {
             // The type is reached through the order's service; an order lacking either one leaves
             // the cell empty.
             const auto type = order.service ? order.service->type : std::nullopt;
             return type ? type->writtenNameMn() : std::nullopt;
         })},
        {6, std::move(resultDate)},
        {7, std::move(state)},
    });
    // No tableKey is set for this table, unlike the visits, so its settings are not stored.
    meta->fetch = pageSource([](BaseFilter filter) { return LabRepoImpl::instance().searchLabMainOrder(filter); });
    return meta;
}

} // namespace his
