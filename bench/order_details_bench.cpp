// Reading a reply of 1,000 order lines, each with its service, patient and order, and writing
// them back, against the plain parse of the same text in the same run. Target: reading and
// writing take at most three times the parse (parseOverRead >= 0.33), as for the bed board's
// page: writing the rows back builds a tree as large as the parsed one (under perf, the write
// took as many samples as the parse), so twice the parse was below the parse and the write alone.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/orders/order_records.h"

#include "parse_ratio.h"

namespace {

const std::string& linesText() {
    static const std::string text = [] {
        his::Json rows = his::Json::array();
        for (int i = 0; i < 1000; ++i) {
            const std::string n = std::to_string(i);
            rows.push_back(his::Json::parse(
                R"({"id":"od)" + n + R"(","dateCreated":"2024-05-01T02:00:00.000Z","creatorUserId":"u1","voided":false,)"
                R"("serviceName":"Цусны ерөнхий шинжилгээ","paid":false,"unitPrice":15000,"totalAmount":30000.5,)"
                R"("dateTime":"2024-05-01T02:00:00.000Z","quantity":2,"patientId":"p)" + n + R"(","serviceId":"s1",)"
                R"("orderDetailStatus":"ORDERED","paymentStatus":"UNPAID","serviceBaseType":"LABORATORY",)"
                R"("visitId":"v)" + n + R"(","appointmentSlotId":"sl)" + n + R"(",)"
                R"("order":{"id":"or)" + n + R"(","voided":false,"dateCreated":"2024-05-01T02:00:00Z",)"
                R"("preAmount":30000,"totalAmount":30000.5,"status":"ACTIVE","visitId":"v)" + n + R"("},)"
                R"("patient":{"id":"p)" + n + R"(","firstName":"Сараа","lastName":"Бат","gender":"FEMALE"},)"
                R"("service":{"id":"s1","name":"Цусны ерөнхий шинжилгээ","code":"LAB01","price":15000,)"
                R"("baseType":"LABORATORY","productJson":"{\"dose\":\"5 мл\"}","voided":false}})"));
        }
        return rows.dump();
    }();
    return text;
}

void readAndWrite(const std::string& text) {
    const auto rows = his::readRecordList<his::OrderDetails>(text);
    his::Json written = his::JsonCodec<std::vector<his::OrderDetails>>::write(rows);
    benchmark::DoNotOptimize(written);
}

void BM_OrderDetailsOverParse(benchmark::State& state) { his::bench::readOverParse(state, linesText(), readAndWrite); }

} // namespace

BENCHMARK(BM_OrderDetailsOverParse)->Iterations(1)->Unit(benchmark::kMillisecond);
