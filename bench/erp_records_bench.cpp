// A search reply of 500 sale orders, and a read reply of 1,000 sale-order lines, parsed, decoded
// and written back, against parsing the same reply alone in the same run (target: parseOverRead
// >= 0.5, the decode and write at most twice the parse).
#include <benchmark/benchmark.h>

#include "core/erp/odoo_records.h"
#include "support/erp_replies.h"

#include "parse_ratio.h"

namespace {

const std::string& saleOrderPage() {
    static const std::string text = [] {
        const his::Json order = his::Json::parse(his::test::recordedSaleOrder());
        his::Json records = his::Json::array();
        for (int i = 0; i < 500; ++i) {
            his::Json one = order;
            one["id"] = 1000 + i;
            one["name"] = "S" + std::to_string(1000 + i);
            records.push_back(std::move(one));
        }
        return his::Json{{"records", std::move(records)}, {"length", 500}}.dump();
    }();
    return text;
}

void BM_SaleOrderPageDecodeAndWrite(benchmark::State& state) {
    his::bench::readOverParse(state, saleOrderPage(), [](const std::string& text) {
        const his::Json reply = his::Json::parse(text);
        std::size_t written = 0;
        for (const auto& record : reply.at("records")) written += his::SaleOrder::fromJson(record).toJson().size();
        benchmark::DoNotOptimize(written);
    });
}
BENCHMARK(BM_SaleOrderPageDecodeAndWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

// The lines a visit detail reads: the "read" reply is a plain list of records.
const std::string& saleOrderLines() {
    static const std::string text = [] {
        const his::Json line = his::Json::parse(his::test::recordedSaleOrderLine());
        his::Json records = his::Json::array();
        for (int i = 0; i < 1000; ++i) {
            his::Json one = line;
            one["id"] = 5000 + i;
            one["qty_invoiced"] = i % 3;
            records.push_back(std::move(one));
        }
        return records.dump();
    }();
    return text;
}

void BM_SaleOrderLinesDecodeAndWrite(benchmark::State& state) {
    his::bench::readOverParse(state, saleOrderLines(), [](const std::string& text) {
        const his::Json reply = his::Json::parse(text);
        std::size_t written = 0;
        for (const auto& record : reply) written += his::SaleOrderLine::fromJson(record).toJson().size();
        benchmark::DoNotOptimize(written);
    });
}
BENCHMARK(BM_SaleOrderLinesDecodeAndWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
