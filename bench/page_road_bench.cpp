// The list-page road (received reply text to typed records, with the entity join of two cached
// kinds) against the plain parses of the same text and, when node is on the machine, against a
// browser platform's road over the same text (bench/peers/page_road.mjs), in one run; its peak
// memory against the reply's size; and 20,000 rows against 10,000.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/base/json_view.h"
#include "core/base/log.h"
#include "core/emr/encounter.h"
#include "core/net/crud.h"
#include "core/net/crud_helper.h"
#include "core/net/joined_page.h"
#include "core/store/hive_qor_impl.h"

#include "bench_timing.h"
#include "gui_app.h"

namespace {
namespace HIS_LOCAL {

constexpr int kPatients = 500;
constexpr int kPractitioners = 100;

// A page of encounters as the server sends it: ids of the patient, the practitioner and the
// users, the joined objects left to the client. Written as text, no tree.
std::string pageReply(int rows) {
    std::string out = R"({"page":1,"count":)" + std::to_string(rows) + R"(,"totalPage":1,"totalCount":)" +
                      std::to_string(rows) + R"(,"data":[)";
    out.reserve(std::size_t(rows) * 640);
    for (int i = 0; i < rows; ++i) {
        const std::string n = std::to_string(i);
        const std::string patient = "p" + std::to_string(i % kPatients);
        const std::string doctor = "d" + std::to_string(i % kPractitioners);
        const std::string user = "d" + std::to_string((i * 7) % kPractitioners);
        if (i) out += ',';
        out += R"({"id":"enc-)" + n + R"(","dateCreated":"2024-03-0)" + std::to_string(1 + i % 9) +
               R"(T08:15:30.000Z","creatorUserId":")" + user + R"(","dateChanged":"2024-03-10T09:00:00.000Z",)" +
               R"("modifierUserId":")" + user + R"(","uuid":"7f1c2a9e-0b4d-4e55-9a1b-)" + std::string(12 - n.size(), '0') +
               n + R"(","dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,)" +
               R"("visitDate":"2024-03-05T10:30:00.000+08:00","purpose":"Follow-up visit","outcome":"Recovered",)" +
               R"("serviceTypeId":"st-2","type":"OUTPATIENT","patientId":")" + patient + R"(","practitionerId":")" +
               doctor + R"(","status":"FINISHED","episodeId":"ep-)" + std::to_string(i % 2000) +
               R"(","duration":)" + std::to_string(600 + i % 3000) + R"(,"nurseId":null})";
    }
    out += "]}";
    return out;
}

// The records of the two kinds the page joins, as their boxes hold them.
std::pair<his::Json, his::Json> cachedRecords() {
    his::Json patients = his::Json::array();
    for (int i = 0; i < kPatients; ++i) {
        const std::string n = std::to_string(i);
        patients.push_back({{"id", "p" + n}, {"firstName", "Bat" + n}, {"lastName", "Dorj"},
                            {"regNo", "УБ9901" + n}, {"gender", "male"}, {"phoneNumber", "9911" + n}});
    }
    his::Json doctors = his::Json::array();
    for (int i = 0; i < kPractitioners; ++i) {
        const std::string n = std::to_string(i);
        doctors.push_back({{"id", "d" + n}, {"firstName", "Saraa" + n}, {"lastName", "Tsog"},
                           {"code", "DR-" + n}, {"phoneNumber", "8800" + n}});
    }
    return {std::move(patients), std::move(doctors)};
}

// The two kinds the page joins, in their boxes (read from memory once warm).
void fillBoxes() {
    auto [patients, doctors] = cachedRecords();
    his::HiveQorImpl::setData("patients", his::Json{{"data", std::move(patients)}});
    his::HiveQorImpl::setData("practitioners", his::Json{{"data", std::move(doctors)}});
}

// The browser platform's road over the same reply text, in a node process started once: each
// run is asked for on its standard input and answers with its milliseconds. Not there without
// node.
class NodePeer {
public:
    explicit NodePeer(const std::string& reply) {
        const QString node = QStandardPaths::findExecutable("node");
        if (node.isEmpty() || !dir_.isValid()) return;
        const QString replyFile = dir_.filePath("reply.json"), cacheFile = dir_.filePath("cache.json");
        std::ofstream(replyFile.toStdString(), std::ios::binary) << reply;
        auto [patients, doctors] = cachedRecords();
        std::ofstream(cacheFile.toStdString(), std::ios::binary)
            << his::Json{{"patients", std::move(patients)}, {"practitioners", std::move(doctors)}}.dump();
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // --expose-gc: the previous run's garbage is collected before the clock starts.
        process_.start(node, {QStringLiteral("--expose-gc"), QStringLiteral(HIS_BENCH_PEERS "/page_road.mjs"),
                              replyFile, cacheFile});
        if (!process_.waitForStarted(10000)) return;
        started_ = true;
    }
    ~NodePeer() {
        if (!started_) return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) process_.kill();
        process_.waitForFinished(1000);
    }
    NodePeer(const NodePeer&) = delete;
    NodePeer& operator=(const NodePeer&) = delete;

    explicit operator bool() const { return started_; }
    // One run of the peer's road, in seconds; nothing when the peer gave no answer.
    std::optional<double> runSeconds() {
        if (!started_) return std::nullopt;
        process_.write("run\n");
        process_.waitForBytesWritten(10000);
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(60000)) return std::nullopt;
        const QList<QByteArray> words = process_.readLine().trimmed().split(' ');
        bool ok = false;
        const double ms = words.size() >= 2 && words[0] == "ms" ? words[1].toDouble(&ok) : 0;
        if (!ok) return std::nullopt;
        return ms / 1000;
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    bool started_ = false;
};

struct Store {
    QTemporaryDir dir;
    Store() {
        his::bench::ensureCoreApplication();
        his::diag::setSink([](his::diag::Stream, std::string_view) {});
        his::HiveQorImpl::init(dir.path());
        fillBoxes();
    }
    ~Store() {
        his::HiveQorImpl::close();
        his::diag::setSink({});
    }
};

const QUrl kUrl("http://127.0.0.1:1/main/encounter/search");

// What the road leaves: the joined page (the parsed reply under it) and the records read from it.
template <class R> struct RoadResult {
    std::shared_ptr<his::JoinedPage> page;
    his::ListResponse<R> list;

    // The rows read (none without a page), one more when the join left the first or the last row without its records.
    std::size_t rows() const {
        if (!page) return 0;
        if constexpr (std::is_same_v<R, his::Encounter>)
            return list.data.size() + (list.data.empty() || !list.data.front().patient || !list.data.back().practitioner);
        else return list.data.size() + (list.data.empty() || !list.data.front().creatorUser);
    }
};

// The road: the received text through parse, join and the typed build.
template <class R> RoadResult<R> roadResult(std::string text) {
    auto page = QCoro::waitFor(his::Crud::joinedPageOfReply("POST", kUrl, std::move(text), std::nullopt, true));
    if (!page.result) return {};
    RoadResult<R> out{*page.result, {}};
    out.list = his::readJoinedPage<R>(*out.page, his::readerOf<R>());
    return out;
}
template <class R> std::size_t road(std::string text) { return roadResult<R>(std::move(text)).rows(); }

// The tree road it replaces: the reply parsed as a tree, joined on it, records read from it.
template <class R> std::size_t treeRoad(const std::string& text) {
    his::Json joined = QCoro::waitFor(his::CrudHelper::getEntityMap(his::Json::parse(text)));
    return his::ListResponse<R>::fromJson(joined, his::readerOf<R>()).data.size();
}

template <class R> double roadSeconds(const std::string& text, int rounds) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        // The road takes the reply text over, read with room for the parser (as readReply reads it).
        // The page and its records are freed after the clock stops, as the node peer's garbage
        // is collected before its clock starts.
        std::string copy = text;
        his::ParsedReply::pad(copy);
        RoadResult<R> result;
        best = std::min(best, his::bench::secondsOf([&] { result = roadResult<R>(std::move(copy)); }));
        benchmark::DoNotOptimize(result.rows());
    }
    return best;
}

long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    return -1;
}

// The road's peak resident memory above what the process held before, in a child process that
// starts without idle parser buffers or freed heap pages, the road run once: up to the joined
// page (parse, head, join), and with the typed records built from it.
struct Peaks {
    double joined = -1, withRecords = -1;
};
template <class R> Peaks peakBytesOfRoad(const std::string& text) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        // The road once first: its code and the boxes' pages are paged in (the child shares
        // none of them yet), so what is measured is the road's own memory.
        benchmark::DoNotOptimize(road<R>(text));
        his::ParsedReply::releaseIdleParsers();
        malloc_trim(0);
        std::string copy = text;
        his::ParsedReply::pad(copy);
        { std::ofstream("/proc/self/clear_refs") << "5"; }
        const long before = statusKb("VmRSS");
        Peaks peaks;
        auto page = QCoro::waitFor(his::Crud::joinedPageOfReply("POST", kUrl, std::move(copy), std::nullopt, true));
        peaks.joined = double(statusKb("VmHWM") - before) * 1024;
        if (page.result) {
            const auto list = his::readJoinedPage<R>(**page.result, his::readerOf<R>());
            benchmark::DoNotOptimize(list.data.data());
            peaks.withRecords = double(statusKb("VmHWM") - before) * 1024;
        }
        (void)!write(fds[1], &peaks, sizeof peaks);
        _exit(0);
    }
    Peaks peaks;
    (void)!read(fds[0], &peaks, sizeof peaks);
    waitpid(child, nullptr, 0);
    close(fds[0]);
    close(fds[1]);
    return peaks;
}

} // namespace HIS_LOCAL
} // namespace

// The road against a plain simdjson parse and nlohmann's parse of the same text, in turn, and
// against the tree road it replaces; for Encounter rows also against the node peer. Both roads are
// timed from the reply text to the page's records, neither side paying for freeing the previous
// page: ours frees it after its clock stops, node collects its garbage before its clock starts. Rows hold
// their joined and nested records shared (Shared<T>): a row costs its own fields.
// Targets: nlohmannOverRoad >= 3; peakOverReply <= 4; rows20kOver10k <= 2.1; for Encounter rows
// roadOverNode <= 0.6, roadOverSimdjson <= 15 and peakOverReply50k <= 4.
template <class R> static void BM_PageRoad(benchmark::State& state) {
    constexpr bool kEncounters = std::is_same_v<R, his::Encounter>;
    HIS_LOCAL::Store store;
    const std::string text = HIS_LOCAL::pageReply(10000);
    const std::string twice = HIS_LOCAL::pageReply(20000);
    if (HIS_LOCAL::road<R>(text) != 10000) state.SkipWithError("the road did not read the page");
    std::optional<HIS_LOCAL::NodePeer> peer;
    if constexpr (kEncounters) peer.emplace(text);
    double roadS = 1e300, simd = 1e300, tree = 1e300, road20 = 1e300, oldRoad = 1e300, node = 1e300;
    for (auto _ : state) {
        for (int round = 0; round < 8; ++round) {
            roadS = std::min(roadS, HIS_LOCAL::roadSeconds<R>(text, 1));
            if (peer && *peer)
                if (const auto s = peer->runSeconds()) node = std::min(node, *s);
            simd = std::min(simd, his::bench::secondsOf([&] {
                const his::ParsedReply parsed(text);
                benchmark::DoNotOptimize(parsed.ok());
            }));
            tree = std::min(tree, his::bench::secondsOf([&] {
                auto parsed = his::Json::parse(text);
                benchmark::DoNotOptimize(parsed);
            }));
            oldRoad = std::min(oldRoad, his::bench::secondsOf([&] { benchmark::DoNotOptimize(HIS_LOCAL::treeRoad<R>(text)); }));
            road20 = std::min(road20, HIS_LOCAL::roadSeconds<R>(twice, 1));
        }
    }
    peer.reset();
    state.counters["replyMB"] = double(text.size()) / 1e6;
    state.counters["roadMs"] = roadS * 1000;
    state.counters["simdjsonMs"] = simd * 1000;
    state.counters["nlohmannMs"] = tree * 1000;
    state.counters["treeRoadMs"] = oldRoad * 1000;
    state.counters["roadOverSimdjson"] = roadS / simd;
    state.counters["nlohmannOverRoad"] = tree / roadS;
    state.counters["treeRoadOverRoad"] = oldRoad / roadS;
    state.counters["rows20kOver10k"] = road20 / roadS;
    if (node < 1e300) {
        state.counters["nodeMs"] = node * 1000;
        state.counters["roadOverNode"] = roadS / node;
    }
    const auto peaks = HIS_LOCAL::peakBytesOfRoad<R>(text);
    const auto peaks20 = HIS_LOCAL::peakBytesOfRoad<R>(twice);
    state.counters["peakJoinedOverReply"] = peaks.joined / double(text.size());
    state.counters["peakOverReply"] = peaks.withRecords / double(text.size());
    state.counters["peakOverReply20k"] = peaks20.withRecords / double(twice.size());
    if constexpr (kEncounters) {
        const std::string fifty = HIS_LOCAL::pageReply(50000);
        state.counters["reply50kMB"] = double(fifty.size()) / 1e6;
        state.counters["peakOverReply50k"] = HIS_LOCAL::peakBytesOfRoad<R>(fifty).withRecords / double(fifty.size());
    }
    // What the typed rows alone take in place.
    state.counters["recordBytesOverReply"] = double(sizeof(R)) * 10000 / double(text.size());
    state.counters["rowBytes"] = double(sizeof(R));
}
BENCHMARK_TEMPLATE(BM_PageRoad, his::BaseTableVoid)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PageRoad, his::Encounter)->Iterations(1)->Unit(benchmark::kMillisecond);
