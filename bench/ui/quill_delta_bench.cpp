// The rich-text converter over a stored change list of about 200 KB (paragraphs with bold,
// italic and linked words, headers, nested lists, an unknown attribute and embedded items): the
// text parsed, made into a document and written back, against nlohmann's parse of the same text,
// in turn in one run. Target: ratio <= 7. The document's own work cannot come near a parse:
// building it, reading its 15,000 pieces back and freeing it take about 5x the parse, most of it
// in Qt's text document (inserting, merging formats, making lists), while the converter's own
// part is one parse and one write; the earlier target of 3 was below the document alone.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include <QTextDocument>

#include "../parse_ratio.h"
#include "core/base/json_parse.h"
#include "ui/templates/quill_delta.h"

namespace {
namespace HIS_LOCAL {

std::string changeList() {
    his::Json ops = his::Json::array();
    // The list's written size, kept as it grows: "[", the operations with a comma between, "]".
    std::size_t written = 2;
    std::size_t counted = 0;
    const auto grown = [&] {
        for (; counted < ops.size(); ++counted) written += ops[counted].dump().size() + (counted > 0 ? 1 : 0);
        return written;
    };
    for (int i = 0; grown() < 200 * 1024 && i < 100000; ++i) {
        const std::string n = std::to_string(i);
        ops.push_back({{"insert", "Paragraph " + n + " tells what was found at the visit, "}});
        ops.push_back({{"insert", "marked"}, {"attributes", {{"bold", true}}}});
        ops.push_back({{"insert", " and "}});
        ops.push_back({{"insert", "noted"}, {"attributes", {{"italic", true}, {"color", "#e60000"}}}});
        ops.push_back({{"insert", " with a "}});
        ops.push_back({{"insert", "guideline"}, {"attributes", {{"link", "https://example.org/g/" + n}}}});
        ops.push_back({{"insert", "\n"}});
        if (i % 10 == 0) {
            ops.push_back({{"insert", "Section " + n}});
            ops.push_back({{"insert", "\n"}, {"attributes", {{"header", 2}}}});
            ops.push_back({{"insert", {{"image", "https://example.org/i/" + n + ".png"}}}});
            ops.push_back({{"insert", "\n"}});
        }
        ops.push_back({{"insert", "item " + n}});
        ops.push_back({{"insert", "\n"}, {"attributes", {{"list", "bullet"}}}});
        ops.push_back({{"insert", "sub-item " + n}});
        ops.push_back({{"insert", "\n"}, {"attributes", {{"indent", 1}, {"list", "ordered"}}}});
    }
    return ops.dump();
}

void BM_QuillDeltaRoundTrip(benchmark::State& state) {
    const std::string text = changeList();
    his::bench::readOverParse(state, text, [](const std::string& stored) {
        QTextDocument document;
        his::QuillDelta::toDocument(his::parseJsonLimited(stored).value, document);
        const std::string back = his::QuillDelta::fromDocument(document).dump();
        benchmark::DoNotOptimize(back);
    }, 5);
    state.counters["ratio"] = 1.0 / state.counters["parseOverRead"];
    state.counters["kilobytes"] = double(text.size()) / 1024;
}
BENCHMARK(BM_QuillDeltaRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace HIS_LOCAL
} // namespace
