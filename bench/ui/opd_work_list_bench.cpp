// The outpatient work list's grid over a page of 100 appointments and 100 queue tickets, every
// row with all its own cells (call, record, insurance, claim line with its hover card, consultation
// type, primary diagnosis), built and drawn as the tab builds it, against the same description
// whose own-cell columns show the same contents as plain painted text, in turn in one run.
// Target: ratio <= 2. Also the grid built again from memory after a call (one row "CALLING")
// against its first build: ratio <= 1.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QTableView>

#include "../bench_timing.h"
#include "core/appointment/appointment.h"
#include "core/appointment/appointment_slot.h"
#include "core/lookup/opd_work_list_controller.h"
#include "ui/common/table/app_table.h"
#include "ui/emr/opd_appointments_tab.h"

namespace {
namespace HIS_LOCAL {

constexpr int kEach = 100;
const QSize kSize(1600, 900);

std::string personJson(const std::string& n) {
    return R"({"id":"p)" + n + R"(","firstName":"Bold )" + n + R"(","lastName":"Dorj","gender":"MALE","age":)" +
           std::to_string(20 + std::stoi(n) % 60) + "}";
}

std::string sourceJson(const std::string& id, const std::string& n) {
    return R"("id":")" + id + R"(","visitId":"v)" + id + R"(","status":"BOOKED","paymentStatus":"PAID","emd":true,)"
           R"("patientId":"p)" + n + R"(","patient":)" + personJson(n) +
           R"(,"service":{"id":"s1","name":"Cardiology consultation"},"speciality":{"id":"sp1","name":"Cardiology"},)"
           R"("organization":{"id":"o1","name":"Outpatient"},"visit":{"id":"v)" + id + R"(","status":"IN_PROGRESS"},)"
           R"("lastNote":{"note":"Follow-up in a week"})";
}

std::vector<his::LcAppointmentQueue> pageRows() {
    std::vector<his::LcAppointmentQueue> rows;
    for (int i = 0; i < kEach; ++i) {
        const std::string n = std::to_string(i);
        rows.push_back(his::LcAppointmentQueue::of(his::Appointment::fromJson(his::Json::parse(
            "{" + sourceJson("a" + n, n) + R"(,"appointmentSlot":{"startDateTime":"2025-05-02T01:30:00.000Z"}})"))));
    }
    for (int i = 0; i < kEach; ++i) {
        const std::string n = std::to_string(kEach + i);
        rows.push_back(his::LcAppointmentQueue::of(his::QueueEntry::fromJson(
            his::Json::parse("{" + sourceJson("q" + n, n) + R"(,"priority":2,"checkInAt":"2025-05-02T01:00:00.000Z"})"))));
    }
    return rows;
}

// What the lookups answer for every visit of the page.
struct Lookups {
    his::Json facts = his::Json::object();
    std::map<std::string, his::EmdDiagnosis> claims;
};

Lookups lookupsOf(const std::vector<his::LcAppointmentQueue>& rows) {
    Lookups out;
    for (const auto& row : rows) {
        const std::string visit = row.visitId.value_or("");
        out.facts[visit] = his::Json{{"consultationType", "Initial"}, {"primaryDiagnosis", "I10 - Essential hypertension"}};
        out.claims[visit] = his::EmdDiagnosis::fromJson(
            his::Json{{"id", "d" + visit}, {"visitId", visit}, {"parentServiceNumber", "HS-" + visit}});
    }
    return out;
}

his::OpdRowActions noActions() {
    his::OpdRowActions actions;
    actions.call = [](const his::LcAppointmentQueue&) {};
    actions.endCall = [](const his::LcAppointmentQueue&) {};
    actions.openRecord = [](const his::TableRow&) {};
    actions.encounterHistory = [](const his::LcAppointmentQueue&) {};
    return actions;
}

// The same description with every own cell shown as the text it holds, painted by the delegate.
std::shared_ptr<his::AppTableMeta> plainMeta(const Lookups& lookups) {
    auto meta = his::opdAppointmentsMeta({&lookups.facts, &lookups.claims}, noActions());
    for (auto& [number, column] : meta->columns) {
        if (!column.cellBuilder) continue;
        column.cellBuilder = {};
        column.type = his::EnumTableColumnType::string;
        column.cellText = [&lookups, number = number](const his::TableRow& row) -> QString {
            const auto* q = row.as<his::LcAppointmentQueue>();
            if (!q) return {};
            const std::string visit = q->visitId.value_or("");
            switch (number) {
            case 22: return QStringLiteral("Call");
            case 12: return QStringLiteral("Open");
            case 17: return QStringLiteral("EMD");
            case 16: return QString::fromStdString(lookups.claims.at(visit).parentServiceNumber.value_or(""));
            case 21: return QString::fromStdString(lookups.facts[visit].value("consultationType", ""));
            default: return QString::fromStdString(lookups.facts[visit].value("primaryDiagnosis", ""));
            }
        };
    }
    return meta;
}

his::TableRows tableRows(const std::vector<his::LcAppointmentQueue>& rows) {
    his::TableRows out;
    out.reserve(rows.size());
    for (const auto& row : rows) out.push_back(his::TableRow::of(row));
    return out;
}

// One build as the tab makes it: the grid made over the rows, shown, grouped a frame later, one
// frame drawn; then the grid goes.
void drawAndDrop(his::AppTable* made, QImage& frame) {
    std::unique_ptr<his::AppTable> table(made);
    table->resize(kSize);
    table->show();
    QApplication::processEvents();  // the initial grouping
    table->view()->viewport()->render(&frame);
    // Hidden first: a table window closed while shown asks its gone holder for its rows.
    table->hide();
    table.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

his::AppTable::Options optionsOf(const std::vector<his::LcAppointmentQueue>& rows) {
    his::AppTable::Options options;
    options.rows = tableRows(rows);
    return options;
}

// The grid with its own cells, as the tab builds it.
void ownBuild(const Lookups& lookups, const std::vector<his::LcAppointmentQueue>& rows, QImage& frame) {
    his::OpdTableSources sources;
    sources.openEhrData = &lookups.facts;
    sources.claimLines = &lookups.claims;
    drawAndDrop(his::buildOpdAppointmentsTable(sources, noActions(), optionsOf(rows), {}, nullptr), frame);
}

void plainBuild(const Lookups& lookups, const std::vector<his::LcAppointmentQueue>& rows, QImage& frame) {
    drawAndDrop(new his::AppTable(plainMeta(lookups), optionsOf(rows)), frame);
}

void BM_OpdWorkListOwnCells(benchmark::State& state) {
    const std::vector<his::LcAppointmentQueue> rows = pageRows();
    const Lookups lookups = lookupsOf(rows);
    QImage frame(kSize, QImage::Format_ARGB32_Premultiplied);
    auto own = [&] { ownBuild(lookups, rows, frame); };
    auto plain = [&] { plainBuild(lookups, rows, frame); };
    own();  // warm both (fonts, pictures, glyph caches)
    plain();
    double ownSeconds = 0, plainSeconds = 0;
    for (auto _ : state) std::tie(ownSeconds, plainSeconds) = his::bench::bestAlternating(own, plain, 5);
    state.counters["own_ms"] = ownSeconds * 1000;
    state.counters["plain_ms"] = plainSeconds * 1000;
    state.counters["ratio"] = ownSeconds / plainSeconds;
}
BENCHMARK(BM_OpdWorkListOwnCells)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_OpdWorkListRebuildAfterACall(benchmark::State& state) {
    const std::vector<his::LcAppointmentQueue> first = pageRows();
    std::vector<his::LcAppointmentQueue> called = first;
    called[0].status = "CALLING";
    const Lookups lookups = lookupsOf(first);
    QImage frame(kSize, QImage::Format_ARGB32_Premultiplied);
    auto build = [&](const std::vector<his::LcAppointmentQueue>& rows) { ownBuild(lookups, rows, frame); };
    build(first);
    double rebuildSeconds = 0, firstSeconds = 0;
    for (auto _ : state)
        std::tie(rebuildSeconds, firstSeconds) =
            his::bench::bestAlternating([&] { build(called); }, [&] { build(first); }, 5);
    state.counters["rebuild_ms"] = rebuildSeconds * 1000;
    state.counters["first_ms"] = firstSeconds * 1000;
    state.counters["ratio"] = rebuildSeconds / firstSeconds;
}
BENCHMARK(BM_OpdWorkListRebuildAfterACall)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace HIS_LOCAL
} // namespace
