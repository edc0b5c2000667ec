#include "core/lookup/patient_history_tables.h"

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
    auto meta = pagedTableMeta(std::move(columns));
    meta->filter = std::make_shared<BaseFilter>();
    meta->filter->setFilterAnd("patientId", "EQ", Json(patientId));
    meta->filter->setRange(meta->itemCount, 0);
    return meta;
}

NumberedColumn rowNumberColumn() { return {1, readOnlyColumn("id", "№", EnumTableColumnType::rowIndex, 40)}; }

} // namespace HIS_LOCAL
} // namespace

std::shared_ptr<AppTableMeta> encounterHistoryTable(const std::string& patientId) {
    using K = EnumTableColumnType;
    auto meta = HIS_LOCAL::patientTable(patientId, {
        HIS_LOCAL::rowNumberColumn(),
        {2, readOnlyColumn("id", "Visit_id")},
        {3, readOnlyColumn("actualStartDateTime", "Date_time_visit", K::datetime)},
        {4, readOnlyColumn("practitioner/code", "Doctor_id")},
        {5, readOnlyColumn("practitioner/fullName", "Doctor")},
        {6, readOnlyColumn("service/name", "Service")},
    });
    meta->tableKey = "patient_encounter_history_table";
    meta->fetch = pageSource([](BaseFilter filter) { return EncounterRepoImpl::instance().searchEncounter(filter); });
    return meta;
}

std::shared_ptr<AppTableMeta> labOrderHistoryTable(const std::string& patientId) {
    using K = EnumTableColumnType;
    AppTableColumnMeta state = readOnlyColumn("specimen/status/nameMn", "Test_result_status", K::statusText);
    state.colors = labOrderStatusColor();
    AppTableColumnMeta resultDate = readOnlyColumn("", "Test_result_date");
    resultDate.disableSearch = true;  // no key to search by
    auto meta = HIS_LOCAL::patientTable(patientId, {
        HIS_LOCAL::rowNumberColumn(),
        {2, readOnlyColumn("dateCreated", "Date", K::datetime)},
        {3, readOnlyColumn("creatorUser/code", "Doctor_id")},
        {4, readOnlyColumn("creatorUser/fullName", "Doctor")},
        {5, readOnlyColumn("service/type/nameMn", "Type_of_test")},
        {6, std::move(resultDate)},
        {7, std::move(state)},
    });
    meta->fetch = pageSource([](BaseFilter filter) { return LabRepoImpl::instance().searchLabMainOrder(filter); });
    return meta;
}

} // namespace his
