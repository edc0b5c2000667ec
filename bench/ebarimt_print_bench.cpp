// The e-receipt of fifty services with its two QR codes (the receipt's and the feedback
// address's), against the same page with the rows only and no code. Target: at most twice the
// page without codes.
#include <string>
#include <tuple>

#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include "gui_app.h"

#include "core/base/json_parse.h"
#include "ui/billing/ebarimt_print.h"
#include "ui/common/print/print_fonts.h"

namespace {

// Renders one fixed receipt to PDF bytes in two ways and compares the times. benchInputs decodes
// the records once per benchmark, ahead of the loop, so decoding stays out of the timing.
// withCodes goes through ebarimtPdf, while rowsOnly puts the page together itself from the header
// and body builders.
constexpr int kServices = 50;

his::print::EBarimtPrintInputs benchInputs() {
    using his::parseJsonOrThrow;
    his::print::EBarimtPrintInputs in;
    his::Json receipt = parseJsonOrThrow(R"({"id":"e1","ddtd":"000123456789","lottery":"ЖЖ 12345678","invoiceId":77})");
    receipt["qrData"] = std::string(120, '7');
    in.receipt = his::EBarimt::fromJson(receipt);
    in.invoice = his::AccountMove::fromJson(parseJsonOrThrow(R"({"id":77,"name":"INV/77","amount_total":312500,
        "invoice_payments_widget":{"content":[{"journal_name":"Cash","amount":300000},{"journal_name":"Bank","amount":12500}]}})"));
    // The lines add up to the invoice: 50 times 6,250 is 312,500, the amount_total above, and so
    // do the two payments, 300,000 + 12,500. Changing kServices breaks that sum.
    for (int i = 0; i < kServices; ++i) {
        his::Json line = parseJsonOrThrow(R"({"price_subtotal":6250})");
        line["id"] = 100 + i;
        // The [id, name] pair in which Odoo sends a linked record; the first line gets 1 and a
        // name ending in 1.
        line["product_id"] = his::Json::array({i + 1, "Үйлчилгээ " + std::to_string(i + 1)});
        in.invoiceLines.push_back(his::AccountMoveLine::fromJson(line));
    }
    in.patient = his::Patient::fromJson(parseJsonOrThrow(R"({"id":"p1","code":"PC-0001","gender":"FEMALE",
        "name":[{"lastName":"Батсүх","firstName":"Дорж"}]})"));
    in.organization = his::Organization::fromJson(parseJsonOrThrow(R"({"id":"o1","name":"Qorvane Clinic"})"));
    in.feedbackUrl = QStringLiteral("https://feedback.example/hospital?id=7");
    return in;
}

QByteArray withCodes(const his::print::EBarimtPrintInputs& in) { return his::print::ebarimtPdf(in).bytes; }

// The same header and body laid out and written, without the two codes.
QByteArray rowsOnly(const his::print::EBarimtPrintInputs& in) {
    using namespace his::print;
    // Loaded on each call, so the loading counts towards the rows' time. It is held to the end of
    // the function because header and body get the bare pointer.
    const auto fonts = PrintFonts::load();
    const El header = EBarimtHeaderPrint{&in.receipt, fonts.get(), in.patient, in.logo, in.organization, in.diagnosis,
                                         in.appointment}
                          .build();
    // Dereferences the invoice, which benchInputs sets. in.feedbackUrl is passed to neither the
    // header nor the body.
    const El body = EBarimtPrint{&*in.invoice, &in.invoiceLines, &in.receipt, fonts.get(), in.cashier, QString(), {}, {}}.build();
    PdfDocument document(QStringLiteral("E-receipt"));
    document.addPage(PageFormat::receiptRoll(), column({header, body}, CrossAlign::center));
    return document.save().bytes;
}

void BM_EBarimtWithCodes(benchmark::State& state) {
    // Must come before any drawing: an earlier core benchmark may have left a plain application,
    // which this replaces with the offscreen widget one.
    his::bench::ensureGuiApplication();
    const auto in = benchInputs();
    for (auto _ : state) benchmark::DoNotOptimize(withCodes(in).data());
}

void BM_EBarimtRowsOnly(benchmark::State& state) {
    his::bench::ensureGuiApplication();
    const auto in = benchInputs();
    for (auto _ : state) benchmark::DoNotOptimize(rowsOnly(in).data());
}

// Both in one run, alternating, best of each: "codesOverRows" is the figure (target ≤ 2).
void BM_EBarimtRatio(benchmark::State& state) {
    his::bench::ensureGuiApplication();
    // Read by both sides, so the quotient compares pages of the same content.
    const auto in = benchInputs();
    double codes = 0, rows = 0;
    for (auto _ : state) {
        std::tie(codes, rows) = his::bench::bestAlternating([&] { benchmark::DoNotOptimize(withCodes(in).data()); },
                                                            [&] { benchmark::DoNotOptimize(rowsOnly(in).data()); }, 15);
    }
    state.counters["codesMs"] = codes * 1000;
    state.counters["rowsMs"] = rows * 1000;
    state.counters["codesOverRows"] = codes / rows;
}

} // namespace

BENCHMARK(BM_EBarimtRowsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EBarimtWithCodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EBarimtRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
