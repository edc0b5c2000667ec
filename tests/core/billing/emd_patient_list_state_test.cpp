// The insured patient list's state: the period's first filter, a new period, and a new grid
// description with a filter of its own each time.
#include <gtest/gtest.h>

#include "core/app/table/table_meta.h"
#include "core/base/clock.h"
#include "core/billing/emd_patient_list.h"

namespace his {
namespace {

TEST(EmdPatientListState, TodaysFilterThenANewPeriod) {
    ScopedClock clock(DateTime::local(2024, 5, 1, 9, 30));
    EmdPatientListState state;
    EXPECT_EQ(state.filterValue(), "2024-05-01 00:00:00 - 2024-05-01 23:59:59");
    EXPECT_EQ(state.initialFilter().toJson().dump(),
              R"({"filter":[[{"key":"dateCreated","operation":"BET","value":"2024-05-01 00:00:00 - 2024-05-01 23:59:59",)"
              R"("obj":null}]],"range":{"count":100,"page":0},"sort":[{"ascending":false,"name":"dateCreated"}]})");

    int changes = 0;
    QObject::connect(&state, &EmdPatientListState::changed, [&] { ++changes; });
    state.onChangeDateValue(DateTime::local(2024, 4, 29), DateTime::local(2024, 5, 5));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(state.filterValue(), "2024-04-29 00:00:00 - 2024-05-05 23:59:59");
}

TEST(EmdPatientListState, EveryGridGetsAFilterOfItsOwn) {
    EmdPatientListState state;
    const auto first = state.gridMeta();
    first->filter->setFilterAnd("icdCode", "LI", Json("%J%"));
    const auto second = state.gridMeta();
    EXPECT_NE(first->filter, second->filter);
    EXPECT_EQ(second->filter->toJson(), state.initialFilter().toJson());
    EXPECT_EQ(second->auditPath, std::optional<std::string>("emd/emdDiagnosis-audit/entity/audit"));
    EXPECT_TRUE(second->fetch);
    EXPECT_EQ(second->columns.size(), 12u);
}

} // namespace
} // namespace his
