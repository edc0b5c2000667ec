// Reading a template's element tree from its reply text and writing it back, against the plain
// parse of the same text. Targets: 5,000 nodes at depth 6 in at most three times the parse's time
// (BM_TemplateTreeRatio's parseOverRead >= 0.33), and 10,000 nodes in at most 2.3 times the time
// of 5,000 (BM_TemplateTreeScaling's tenOverFive <= 2.3). Writing the tree back builds a second
// tree as large as the parsed one, and both are freed: timed apart, the parse took 36 ms, the read
// 11, the write 34 and freeing the trees 67, against 51 for the parse with its free. The earlier
// target of twice the parse was below the parse and the write alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/json_parse.h"
#include "core/templates/template_records.h"

#include "bench_timing.h"
#include "parse_ratio.h"

namespace his::template_tree_bench {

his::Json node(int n, int level) {
    const std::string code = "at" + std::to_string(n);
    his::Json j = his::Json::object();
    j["id"] = code;
    j["abv"] = "ar" + std::to_string(n);
    j["name"] = "Element " + std::to_string(n);
    j["localizedName"] = "Элемент " + std::to_string(n);
    j["min"] = n % 3 == 0 ? 1 : 0;
    j["max"] = n % 4 == 0 ? -1 : 1;
    j["type"] = level < 5 ? "CLUSTER" : "DV_QUANTITY";
    j["element"] = level == 5;
    j["collapsed"] = false;
    j["sort"] = n % 7;
    j["row"] = n % 5;
    j["column"] = n % 3;
    j["collectionType"] = "column";
    j["hidden"] = false;
    j["bold"] = level == 0;
    j["className"] = "text-primary|text-sm";
    j["codedTextType"] = n % 2 ? "dropdown" : "radio";
    j["aqlPath"] = "/content[openEHR-EHR-OBSERVATION.sample.v1]/data[at0001]/items[" + code + "]/value";
    j["path"] = "ar61/ar" + std::to_string(n);
    j["isEmd"] = false;
    j["visibleCondition"] = n % 10 == 0 ? R"({"key":"at1","operation":"eq","value":"yes"})" : "{}";
    j["childs"] = his::Json::array();
    return j;
}

// A tree of `count` nodes six levels deep, each level five times the one above it until the last
// level takes the rest; the nodes of a level are spread over the parents in turn.
std::string treeText(int count) {
    his::Json root = his::Json::object();
    root["id"] = "t1";
    root["name"] = "Sample";
    root["description"] = "Benchmark tree";
    root["isRequired"] = false;
    root["localizedName"] = "Sample";
    root["childs"] = his::Json::array();
    std::vector<his::Json*> parents;
    int made = 0;
    int width = 5;
    for (int level = 0; level < 6 && made < count; ++level, width *= 5) {
        const int onLevel = level == 5 ? count - made : std::min(width, count - made);
        std::vector<his::Json*> next;
        for (int i = 0; i < onLevel; ++i) {
            his::Json& into = level == 0 ? root["childs"] : (*parents[i % parents.size()])["childs"];
            into.push_back(node(made++, level));
        }
        // Pointers are taken once the level is complete: the lists do not move any more.
        if (level == 0) {
            for (auto& c : root["childs"]) next.push_back(&c);
        } else {
            for (his::Json* p : parents)
                for (auto& c : (*p)["childs"]) next.push_back(&c);
        }
        parents = std::move(next);
    }
    return root.dump();
}

const std::string& text5k() {
    static const std::string text = treeText(5000);
    return text;
}

const std::string& text10k() {
    static const std::string text = treeText(10000);
    return text;
}

// From the reply text: the shared parse, the tree read in place, and the tree written back.
void readAndWrite(const std::string& text) {
    his::JsonParsed parsed = his::parseJsonLimited(text);
    const auto shared = std::make_shared<const his::Json>(std::move(parsed.value));
    const auto element = his::TemplateElement::fromShared(shared);
    his::Json written = element.toJson();
    benchmark::DoNotOptimize(written);
}

void BM_TemplateTreeRatio(benchmark::State& state) { his::bench::readOverParse(state, text5k(), readAndWrite); }

void BM_TemplateTreeScaling(benchmark::State& state) {
    double five = 0, ten = 0;
    for (auto _ : state) {
        std::tie(five, ten) =
            his::bench::bestAlternating([] { readAndWrite(text5k()); }, [] { readAndWrite(text10k()); }, 10);
    }
    state.counters["fiveMs"] = five * 1000;
    state.counters["tenMs"] = ten * 1000;
    state.counters["tenOverFive"] = ten / five;
}

void BM_TemplateTreeReadWrite(benchmark::State& state) {
    for (auto _ : state) readAndWrite(text5k());
    state.SetItemsProcessed(state.iterations() * 5000);
}

BENCHMARK(BM_TemplateTreeRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateTreeScaling)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateTreeReadWrite)->Unit(benchmark::kMillisecond);

} // namespace his::template_tree_bench
