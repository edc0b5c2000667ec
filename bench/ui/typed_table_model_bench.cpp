// Filling a data table's model with 10,000 patients and reading every visible cell once (30
// rows of ten columns), three ways in the same run: the table's typed columns, which read the
// record through accessors; the slash-path road, where each row makes its record's JSON map and
// every cell walks a path into it; and a plain QAbstractTableModel over a copy of the same
// vector. Targets: typed / path <= 0.3, typed / plain <= 1.5.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <QAbstractTableModel>

#include "../bench_timing.h"
#include "core/app/table/app_table_provider.h"
#include "core/app/table/table_meta.h"
#include "core/patient/patient.h"
#include "ui/common/table/app_table_model.h"

namespace {
namespace HIS_LOCAL {

constexpr int kRows = 10000;
constexpr int kVisibleRows = 30;
constexpr int kColumns = 10;

const std::vector<his::Patient>& patients() {
    static const std::vector<his::Patient> records = [] {
        std::vector<his::Patient> out;
        out.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            const std::string n = std::to_string(i);
            out.push_back(his::Patient::fromJson(his::Json::parse(
                R"({"id":"p)" + n + R"(","dateCreated":"2024-05-01T02:00:00.000Z","code":"P)" + n +
                R"(","firstName":"Bold )" + n + R"(","lastName":"Dorj","nationalityId":"УБ9001)" + n +
                R"(","phone":"9911)" + n + R"(","age":)" + std::to_string(20 + i % 60) + R"(,"gender":")" +
                (i % 2 ? "MALE" : "FEMALE") + R"(","status":"ACTIVE","birthdate":"1990-06-15T00:00:00",)"
                R"("verified":true,"isEmergency":false,"occupation":"Teacher","work":"School 5"})")));
        }
        return out;
    }();
    return records;
}

using K = his::EnumTableColumnType;
using P = his::Patient;

his::TableColumns typedColumns() {
    return {
        {1, his::recordColumn<P>("code", "Patient_ID", &P::code)},
        {2, his::recordColumn<P>("firstLastName", "Last_name", &P::shownLastName)},
        {3, his::recordColumn<P>("firstFirstName", "First_name", &P::shownFirstName)},
        {4, his::maskedRecordColumn<P>("nationalityId", "National_ID", &P::nationalityId)},
        {5, his::recordColumn<P>("phone", "Contact", &P::phone)},
        {6, his::recordColumn<P>("age", "Age", &P::ageValue)},
        {7, his::recordColumn<P>("gender", "Gender", &P::gender)},
        {8, his::recordColumn<P>("dateCreated", "Registration_date", &P::dateCreated, K::datetime)},
        {9, his::recordColumn<P>("status", "Status", &P::status, K::status)},
        {10, his::recordColumn<P>("birthdate", "Birthdate", &P::birthdate, K::date)},
    };
}

// The same columns without accessors: their keys are read as paths into each row's map.
his::TableColumns pathColumns() {
    his::TableColumns columns = typedColumns();
    for (auto& entry : columns) entry.column.read = nullptr;
    return columns;
}

std::shared_ptr<his::AppTableMeta> metaOf(his::TableColumns columns) {
    auto meta = std::make_shared<his::AppTableMeta>();
    meta->columns = std::move(columns);
    meta->itemCount = kRows;
    return meta;
}

// Reads each visible cell's text; returns their total length so nothing is left unread.
long long readVisible(const QAbstractItemModel& model) {
    long long length = 0;
    for (int r = 0; r < kVisibleRows; ++r)
        for (int c = 0; c < model.columnCount(); ++c) length += model.index(r, c).data().toString().size();
    return length;
}

long long fillTyped() {
    his::TableRows rows;
    rows.reserve(kRows);
    for (const auto& patient : patients()) rows.push_back(his::TableRow::of(patient));
    his::AppTableProvider holder(metaOf(typedColumns()), std::move(rows));
    his::AppTableModel model(&holder);
    return readVisible(model);
}

// Each row makes its record's map when it is made, as the path road needs.
long long fillByPath() {
    his::TableRows rows;
    rows.reserve(kRows);
    for (const auto& patient : patients()) rows.emplace_back(patient.toJson());
    his::AppTableProvider holder(metaOf(pathColumns()), std::move(rows));
    his::AppTableModel model(&holder);
    return readVisible(model);
}

class PlainPatientModel : public QAbstractTableModel {
public:
    explicit PlainPatientModel(std::vector<P> rows) : rows_(std::move(rows)) {}
    int rowCount(const QModelIndex& = {}) const override { return int(rows_.size()); }
    int columnCount(const QModelIndex& = {}) const override { return kColumns; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        const P& p = rows_[std::size_t(index.row())];
        auto text = [](const std::optional<std::string>& v) { return QString::fromStdString(v.value_or("")); };
        switch (index.column()) {
        case 0: return text(p.code);
        case 1: return QString::fromStdString(p.shownLastName());
        case 2: return QString::fromStdString(p.shownFirstName());
        case 3: return text(p.nationalityId);
        case 4: return text(p.phone);
        case 5: return QString::number(p.shownAge().value_or(0));
        case 6: return text(p.gender);
        case 7: return p.dateCreated ? QString::fromStdString(p.dateCreated->toIsoString()) : QString();
        case 8: return text(p.status);
        default: return p.birthdate ? QString::fromStdString(p.birthdate->toIsoString()) : QString();
        }
    }

private:
    std::vector<P> rows_;
};

long long fillPlain() {
    PlainPatientModel model(patients());
    return readVisible(model);
}

void BM_TypedTableModelFill(benchmark::State& state) {
    patients();
    long long sink = 0;
    double typed = 0, path = 0, plain = 0;
    for (auto _ : state) {
        const auto [t, p] = his::bench::bestAlternating([&] { sink += fillTyped(); }, [&] { sink += fillByPath(); }, 3);
        typed = t;
        path = p;
        plain = his::bench::bestSeconds([&] { sink += fillPlain(); }, 3);
    }
    benchmark::DoNotOptimize(sink);
    state.counters["typed_ms"] = typed * 1e3;
    state.counters["path_ms"] = path * 1e3;
    state.counters["plain_ms"] = plain * 1e3;
    state.counters["ratio_path"] = path > 0 ? typed / path : 0;
    state.counters["ratio_plain"] = plain > 0 ? typed / plain : 0;
}
BENCHMARK(BM_TypedTableModelFill)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace HIS_LOCAL
} // namespace
