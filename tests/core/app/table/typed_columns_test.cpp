// Typed table columns: cell values from accessors, rows that make their JSON map only when
// something reads it by path, and rules, grouping and summaries that find their column by key.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app/table/app_table_provider.h"
#include "core/app/table/table_meta.h"
#include "core/base/money.h"
#include "core/patient/patient.h"

using namespace his;

namespace {
namespace HIS_LOCAL {

// A row record that counts how often its map is made.
struct TypedRowRecord : BaseBody {
    std::optional<std::string> id;
    std::optional<std::string> name;
    std::optional<std::int64_t> visits;
    std::optional<Patient> patient;
    // Held by shared pointer so that copies of a record add to the same counter, and so that the
    // const toJson can still raise it.
    std::shared_ptr<int> mapsMade = std::make_shared<int>(0);

    // Unset members are written as null. "note" has no member behind it, so a cell that shows it
    // proves that the map was read. The patient is left out, so its code can only come through an
    // accessor.
    Json toJson() const override {
        ++*mapsMade;
        Json out = Json::object();
        out["id"] = id ? Json(*id) : Json();
        out["name"] = name ? Json(*name) : Json();
        out["visits"] = visits ? Json(*visits) : Json();
        out["note"] = "only in the map";
        return out;
    }
};

// The patient stays unset, and each call starts a counter of its own at 0.
TypedRowRecord typedRow(std::string id, std::string name, std::int64_t visits) {
    TypedRowRecord r;
    r.id = std::move(id);
    r.name = std::move(name);
    r.visits = visits;
    return r;
}

using C = TypedRowRecord;

// The third key looks like a path, but its value comes from the accessor, which goes through the
// optional patient.
TableColumns typedRowColumns() {
    return {
        {1, recordColumn<C>("name", "Name", &C::name)},
        {2, recordColumn<C>("visits", "Visits", &C::visits)},
        {3, recordColumn<C>("patient/code", "Code", [](const C& r) { return nested(r.patient, &Patient::code); })},
    };
}

} // namespace HIS_LOCAL
} // namespace

using HIS_LOCAL::typedRow;
using HIS_LOCAL::typedRowColumns;
using C = HIS_LOCAL::TypedRowRecord;

TEST(TypedColumnsTest, CellValuesComeFromTheAccessorsInTheFormCellsRead) {
    EXPECT_EQ(toCellValue(std::optional<std::string>("Bold")), Json("Bold"));
    EXPECT_TRUE(toCellValue(std::optional<std::string>()).is_null());
    EXPECT_EQ(toCellValue(std::optional<std::int64_t>(42)), Json(42));
    // A set false must stay false and not turn into null, which stands for an unset value.
    EXPECT_EQ(toCellValue(std::optional<bool>(false)), Json(false));
    EXPECT_EQ(toCellValue(QStringLiteral("Сараа")), Json("Сараа"));
    EXPECT_EQ(toCellValue(Money::read(Json::parse("12500.50"))), Json::parse("12500.50"));
    // Date-times as the record's map writes them.
    const DateTime when = DateTime::local(2025, 3, 7, 9, 15);
    EXPECT_EQ(toCellValue(std::optional<DateTime>(when)), writeDateTime(when));
    EXPECT_EQ(toCellValue(Json::array({1, 2})), Json::array({1, 2}));
}

TEST(TypedColumnsTest, NestedReadsThroughAnOptionalRecord) {
    C withPatient = typedRow("r1", "A", 1);
    Patient p;
    p.code = "P-7";
    withPatient.patient = p;
    const TableRow row = TableRow::of(withPatient);
    const TableRow without = TableRow::of(typedRow("r2", "B", 2));
    const TableColumns columns = typedRowColumns();
    // A reference into the local list, so columns has to outlive it. Index 2 is the "patient/code"
    // column.
    const AppTableColumnMeta& code = columns[2].column;
    EXPECT_EQ(code.valueOf(row), Json("P-7"));
    // With no patient set, the nested read gives null instead of reaching into an empty optional.
    EXPECT_TRUE(code.valueOf(without).is_null());
    // A row of another kind reads nothing.
    EXPECT_TRUE(code.valueOf(TableRow::of(Patient(std::string("p1")))).is_null());
}

TEST(TypedColumnsTest, ATypedRowMakesItsMapOnlyWhenSomethingReadsItByPath) {
    const C record = typedRow("r1", "Bold", 3);
    // Taken before the row is made, this handle shows toJson calls on the record and on any copy
    // of it.
    const std::shared_ptr<int> made = record.mapsMade;
    const TableRow row = TableRow::of(record);
    const TableColumns columns = typedRowColumns();
    // Reads the three columns through their accessors. None of them may raise the counter, which
    // is checked below.
    for (const auto& entry : columns) (void)entry.column.valueOf(row);
    EXPECT_EQ(row.idText(), "r1");  // the id member, not the map
    EXPECT_EQ(*made, 0);
    // A key no column reads goes by path into the map, made once.
    EXPECT_EQ(tableCellValue(row, columns, "note"), Json("only in the map"));
    // The second read must reuse the first read's map. Building it again would bring the counter
    // to 2.
    EXPECT_EQ(tableCellValue(row, columns, "note"), Json("only in the map"));
    EXPECT_EQ(*made, 1);
}

TEST(TypedColumnsTest, RulesGroupingAndSummariesFindTheirColumnByKey) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->columns = typedRowColumns();
    // A row-number column under the same key reads nothing: the reading one answers.
    meta->columns.insert(meta->columns.begin(), {0, readOnlyColumn("visits", "№", EnumTableColumnType::rowIndex)});
    TableRows rows{TableRow::of(typedRow("a", "Bold", 3)), TableRow::of(typedRow("b", "Sara", 5)),
                   TableRow::of(typedRow("c", "Bold", 1))};

    AppTableRowColorCondition many;
    many.key = "visits";
    // The rule asks for more than 2 visits. The second row has 5 and gets the colour, the third
    // has 1 and gets none.
    many.operation = "gr";
    many.value = 2;
    many.selectedColor = 0xFF112233u;
    EXPECT_EQ(rowConditionColor({many}, rows[1], meta->columns), std::optional<Argb>(0xFF112233u));
    EXPECT_EQ(rowConditionColor({many}, rows[2], meta->columns), std::nullopt);

    AppTableProvider holder(meta, rows);
    // Values come back in row order, one for each row.
    EXPECT_EQ(holder.getColumnDataByKey("visits"), (std::vector<Json>{3, 5, 1}));
    // Rows are gathered by value, not by neighbourhood: "a" and "c" share the group "Bold"
    // although "b" stands between them.
    holder.onChangeGroupBy(DropdownItem(QStringLiteral("Name"), QStringLiteral("name")), holder.rows(), false);
    ASSERT_EQ(holder.groupedRows().size(), 2u);
    EXPECT_EQ(holder.groupedRows()[0].value, Json("Bold"));
    EXPECT_EQ(holder.groupedRows()[0].rows.size(), 2u);
    EXPECT_EQ(holder.groupedRows()[1].value, Json("Sara"));
}

TEST(TypedColumnsTest, RowsOfValuesStillReadTheirKeysAsPaths) {
    // This row is made from plain JSON, so the slash in the key is followed as a path into the
    // nested object. The numeric id 7 is given as text, and asking for a typed record yields null
    // because the row holds none.
    const TableRow row(Json::parse(R"({"id":7,"patient":{"fullName":"Bold Dorj"}})"));
    const AppTableColumnMeta column = readOnlyColumn("patient/fullName", "Patient");
    EXPECT_EQ(column.valueOf(row), Json("Bold Dorj"));
    EXPECT_EQ(row.idText(), "7");
    EXPECT_EQ(row.as<Patient>(), nullptr);
}
